/*
 * Runs a ship part that hangs at a hardpoint, with two looks and hit points of its own. The file
 * constructor reads the part's data, finds the hardpoint in the parent's appearance and only then
 * joins the parent; after a failed check it returns without joining. From then on alter handles
 * the delayed death and keeps side and velocity equal to the ship's.
 */
#include "game/flight/ChildObject.h"

#include <cfloat>
#include <cmath>

#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/Random.h"
#include "game/flight/HardpointList.h"

namespace {

constexpr uint32_t kDataChunk = iffTag("DATA");

// The reports print this with %s, which must not be given a null pointer.
const char* orNone(const char* fileName) { return fileName != nullptr ? fileName : "(no file)"; }

}  // namespace

ChildObject::ChildObject(int32_t objectType, int32_t kind) : SpaceObject(objectType, nullptr), partKind(kind) {
  setMass(FLT_MAX);
}

ChildObject::ChildObject(int32_t objectType, int32_t kind, Iff& iff, Object* parent, const char* fileName)
    : SpaceObject(objectType, nullptr), partKind(kind), parentShip(parent) {
  setMass(FLT_MAX);
  if (!iff.seek(kDataChunk, Iff::kChunkOnly | Iff::kEnter)) {
    char location[kNameRoom];
    Fatal("ChildObject::ChildObject %s - (DB) no CHUNK DATA (%s)", orNone(fileName),
          iff.describeLocation(location, kNameRoom));
    return;
  }
  char hardpointName[kNameRoom];
  char intactName[kNameRoom];
  char destroyedName[kNameRoom];
  // The strings are read in file order, and the first failure skips the rest. The chunk is left on
  // this path too, so the Iff is back in the part's form.
  if (iff.readString(hardpointName, kNameRoom) == nullptr || iff.readString(intactName, kNameRoom) == nullptr ||
      iff.readString(destroyedName, kNameRoom) == nullptr) {
    iff.exitChunk();
    return;
  }
  const float points = iff.readFloat();
  iff.exitChunk();

  const Appearance* shipLook = parent != nullptr ? parent->getAppearance() : nullptr;
  const HardpointList* hardpoints = shipLook != nullptr ? shipLook->getHardpoints() : nullptr;
  int32_t index = 0;
  // A null parent, or one without an appearance, also ends here, so parent is known to be non-null
  // when addChild is reached.
  if (hardpoints == nullptr || !hardpoints->find(hardpointName, &index)) {
    Fatal("CapitalShip::loadComponents %s: can't find hardpoint %s", orNone(fileName), hardpointName);
    return;
  }
  // A part that cannot die (or dies at once) would stall the ship's end.
  if (!std::isfinite(points)) {
    Fatal("ChildObject::ChildObject %s - (DB) hit points that are not finite", orNone(fileName));
    return;
  }
  // An empty name means no look of that kind; one of the two is enough to go on.
  Appearance* intactLook = intactName[0] != 0 ? Appearance::loadNamed(intactName, 1.0f, false) : nullptr;
  Appearance* destroyedLook = destroyedName[0] != 0 ? Appearance::loadNamed(destroyedName, 1.0f, false) : nullptr;
  hitPoints = points;
  maxHitPoints = points;
  if (intactLook == nullptr && destroyedLook == nullptr) {
    Fatal("ChildObject::ChildObject no componentn meshes in %s", orNone(fileName));
    return;
  }
  setAppearances(intactLook, destroyedLook);

  // The hardpoint's transform becomes the part's local one, so the part sits relative to its ship.
  localTransform() = hardpoints->get(index).transform;
  updateWorldTransform();
  parent->addChild(this, true);
}

ChildObject::~ChildObject() {
  Appearance::release(intact);
  Appearance::release(destroyed);
  intact = nullptr;
  destroyed = nullptr;
}

void ChildObject::setAppearances(Appearance* intactLook, Appearance* destroyedLook) {
  // The new references are taken before the old ones are released, so passing a look the part
  // already holds can't drop its last reference in between.
  Appearance::addRef(intactLook);
  Appearance::addRef(destroyedLook);
  Appearance::release(intact);
  Appearance::release(destroyed);
  intact = intactLook;
  destroyed = destroyedLook;
  setAppearance(intact != nullptr ? intact : destroyed);
}

void ChildObject::showDestroyed() { setAppearance(destroyed); }

bool ChildObject::alter(float dt) {
  // The first step at 0 hit points or less only draws the delay; counting starts with the next
  // step. A draw of 6500 gives 6500 % 4000 = 2500, so 2.5 seconds, and even a delay of 0 needs a
  // second step before dead is set.
  if (!dead && hitPoints <= 0.0f) {
    if (!timerStarted) {
      destructionDelay = float(randomNumber() % kDelayModulo) * kDelayUnit;
      destructionElapsed = 0.0f;
      timerStarted = 1;
    } else {
      destructionElapsed += dt;
      if (destructionElapsed >= destructionDelay) {
        destructionElapsed = 0.0f;
        dead = 1;
      }
    }
  }
  // Copied every step, so a ship that changes side or speed takes its parts along; without a
  // parent both keep their values.
  if (SpaceObject* ship = SpaceObject::from(parentShip)) {
    setSide(ship->getSide());
    setVelocity(ship->getVelocity());
  }
  return true;
}
