/*
 * Carries a flight object through its life in the world: side, damage, death, sleep, collision and
 * storage. Each step, alter advances a running death, then obeys the messages in the control's
 * input queue, then moves the object. Lost hit points lead from takeDamage to destroyed, which
 * starts a timer that alter later ends through finishDying. Dormant objects take inactiveAlter
 * instead, which handles waking, removal and the return to a sphere. The registry's side counters
 * are shared by all objects, so setSide moves an object's entry whenever its side changes.
 */
#include "game/flight/SpaceObject.h"

#include <cmath>
#include <cstring>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/ExtentTree.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Random.h"
#include "engine/graphics/Xform.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "game/flight/AIQ.h"
#include "game/flight/AIRules.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CollisionQuery.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/mission/CMcp.h"

namespace {

constexpr uint32_t kSpacTag = iffTag("SPAC");
constexpr uint32_t kHitpTag = iffTag("HITP");

const char* nameOf(const Object* object) {
  return object != nullptr && object->getName() != nullptr ? object->getName() : "(unnamed)";
}

// An object without a physical body counts as standing still, so hitTest can subtract velocities
// without a special case.
Vector velocityOf(Object* object) {
  auto* body = static_cast<PhysicalObject*>(object->asType(OBJECT_PHYSICAL));
  return body != nullptr ? body->getVelocity() : Vector::zero;
}

// The byte is one above the whole hit points, and load takes the one off again: 41.7, if inside
// the limits, becomes 41, is stored as 42 and comes back as 41. The fraction survives only in the
// HITP chunk.
uint8_t hitPointByte(float hitPoints) {
  // Clamped as a float first: the truncation of a huge value has no int.
  int32_t whole = SpaceObject::kHitPointMin;
  if (hitPoints >= float(SpaceObject::kHitPointMax)) {
    whole = SpaceObject::kHitPointMax;
  } else if (hitPoints > float(SpaceObject::kHitPointMin)) {
    whole = floatToInt(hitPoints);
  }
  return uint8_t(whole + 1);
}

// Shifts the bits out lowest byte first, so the result does not depend on the machine's byte
// order: 1.0 is 0x3F800000 and gives 00 00 80 3F.
void putLeFloat(uint8_t* out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int32_t i = 0; i < 4; ++i) out[i] = uint8_t(bits >> (8 * i));
}

}  // namespace

SpaceObject::SpaceObject(int32_t type, Control* control) : PhysicalObject(type, nullptr), target(this) {
  if (control != nullptr) {
    Fatal("PB : Illegal call to create an object with Control pointer.");
    // Should the report return, the object takes the control as if bound.
    setControl(control);
  }
}

SpaceObject::~SpaceObject() {
  // Needs both a control and a death under way; an object deleted for another reason skips this
  // call.
  if (getControl() != nullptr && dying) CMcp::removePersistentObject(this);
  Material::release(picture);
  picture = nullptr;
  // No step may reach an object that is going.
  SpaceflightWorld::objectDestroyed(this);
}

SpaceObject* SpaceObject::from(Object* object) {
  return object != nullptr ? static_cast<SpaceObject*>(object->asType(OBJECT_SPACE)) : nullptr;
}

Object* SpaceObject::asType(int32_t code) { return code == OBJECT_SPACE ? this : PhysicalObject::asType(code); }

float SpaceObject::distanceSquaredTo(const Vector& point) const {
  const Xform& world = getWorld();
  // The world position is the fourth column of the matrix, elements 3, 7 and 11. Vector::distance
  // gives the square of the distance, which is why hitTest takes roots of it.
  return Vector::distance(Vector(world.m[3], world.m[7], world.m[11]), point);
}

// Null both without a control and with a control of another class, so callers test the result.
SpaceControl* SpaceObject::getSpaceControl() const { return dynamic_cast<SpaceControl*>(getControl()); }

int32_t SpaceObject::getFlag(int32_t index) const {
  switch (index) {
    case kFlagVulnerable:
      return vulnerable;
    case kFlagScript1:
      return flag1;
    case kFlagScript2:
      return flag2;
    case kFlagSide:
      return side;
    case kFlagCollides:
      return collidesFlag;
    default:
      return 0;
  }
}

void SpaceObject::setFlag(int32_t index, int32_t value) {
  // Reduced to 0 or 1 before it is narrowed: 256 stored straight into a byte would read as 0.
  const uint8_t on = value != 0 ? 1 : 0;
  switch (index) {
    case kFlagVulnerable:
      vulnerable = on;
      break;
    case kFlagScript1:
      flag1 = on;
      break;
    case kFlagScript2:
      flag2 = on;
      break;
    case kFlagSide:
      setSide(value);
      break;
    case kFlagCollides:
      collidesFlag = on;
      break;
    default:
      break;
  }
}

void SpaceObject::setSide(int32_t newSide) {
  if (newSide < 0 || newSide >= kSideCount) {
    Warning("SpaceObject::setSide (%s) - side %d is not one of 0 to %d; the side stays %d\n", nameOf(this), newSide,
            kSideCount - 1, side);
    return;
  }
  // Only an object that the counters hold moves between them.
  if (getObjectType() > ObjectRegistry::kFirstRegisteredKind && SpaceflightWorld::isCounted(this)) {
    // Runs before side is overwritten, because it needs the old side as well as the new one.
    ObjectRegistry::moveSideCount(side, newSide);
  }
  side = newSide;
}

bool SpaceObject::isHostileTo(const SpaceObject* observer) const { return isHostile(this, observer); }

void SpaceObject::setPicture(uint32_t materialId) {
  // Found before the old one is released, so that choosing the same material again does not first
  // give up the hold on it.
  Material* found = Material::find(materialId);
  Material::release(picture);
  picture = found;
}

// The callsign id asks the pilot hook, the name id asks the ship type hook when the object is a
// ship, and other ids are string numbers themselves. A hook that is not installed leaves -1, which
// falls back to the object's own name. A missing section or string gives an empty text.
String SpaceObject::getDisplayedVDUId(int32_t id) const {
  if (id < kNameVduId || id > kMaxVduId) {
    Fatal("SpaceObject::getDisplayedVDUId (%s) bogus target id %i", nameOf(this), id);
    return String("");
  }
  int32_t number = id;
  if (id == kCallsignVduId) {
    if (const_cast<SpaceObject*>(this)->asType(OBJECT_POWERED) == nullptr || getControl() == nullptr) {
      Fatal("SpaceObject::getDisplayedVDUId (%s) used TARGSTR_UseCallsign on non-powered object!", nameOf(this));
      return String("");
    }
    number = FlightHooks::services().pilotCallsignId != nullptr ? FlightHooks::services().pilotCallsignId(this) : -1;
  } else if (id == kNameVduId) {
    number = -1;
    if (getObjectType() == OBJECT_SHIP && FlightHooks::services().shipTypeNameId != nullptr) {
      number = FlightHooks::services().shipTypeNameId(this);
    }
  }
  // Until ships and pilots name their strings, the object's name stands in.
  if (number < 0) return String(getName() != nullptr ? getName() : "");
  LanguageSection* section = LanguageManager::loadSection(kTargetIdFile, kTargetIdSection, 0, false, true);
  if (section == nullptr) return String("");
  String* text = section->getStr(number);
  return text != nullptr ? *text : String("");
}

void SpaceObject::displayVDUId(int32_t id, Font* font) const {
  // Checked here as well as in getDisplayedVDUId, so a bad id is reported even without a font and
  // no empty string reaches PutStr.
  if (id < kNameVduId || id > kMaxVduId) {
    Fatal("SpaceObject::displayVDUId (%s) bogus target id %i", nameOf(this), id);
    return;
  }
  if (id == kCallsignVduId &&
      (const_cast<SpaceObject*>(this)->asType(OBJECT_POWERED) == nullptr || getControl() == nullptr)) {
    Fatal("SpaceObject::displayVDUId (%s) used TARGSTR_UseCallsign on non-powered object!", nameOf(this));
    return;
  }
  if (font != nullptr) font->PutStr(getDisplayedVDUId(id));
}

// Adds the sides from 1 up to kNeutralSide, leaving out the object's own. Sides 13 and 14 are
// hostile to objects below kNeutralSide, count as neutral for a neutral object and as friendly for
// one above it. The counter of side 0 enters none of the three totals.
int32_t SpaceObject::hostileCount() const {
  int32_t total = 0;
  for (int32_t s = 1; s < kNeutralSide; ++s) {
    if (s != side) total += ObjectRegistry::getSideCount(s);
  }
  if (side < kNeutralSide) total += ObjectRegistry::getSideCount(13) + ObjectRegistry::getSideCount(14);
  return total;
}

// The object's own entry is part of the total when it is counted. Neutral objects and those of
// side 0 get 0.
int32_t SpaceObject::friendlyCount() const {
  if (side >= 1 && side < kNeutralSide) return ObjectRegistry::getSideCount(side);
  if (side > kNeutralSide) return ObjectRegistry::getSideCount(13) + ObjectRegistry::getSideCount(14);
  return 0;
}

int32_t SpaceObject::neutralCount() const {
  int32_t total = ObjectRegistry::getSideCount(kNeutralSide);
  if (side == kNeutralSide) total += ObjectRegistry::getSideCount(13) + ObjectRegistry::getSideCount(14);
  return total;
}

void SpaceObject::beginFrame(float dt) {
  PhysicalObject::beginFrame(dt);
  target.revalidate();
  SpaceObject* aimedAt = target.getTarget();
  if (aimedAt == nullptr) return;
  // Repeated every frame, because think empties the threat list of the object aimed at.
  if (SpaceControl* control = aimedAt->getSpaceControl()) control->addThreat(this);
}

void SpaceObject::takeDamage(const Vector&, const DamageRecord& record) {
  if (!vulnerable) return;
  hitPoints -= record.amount;
  // A dying object still loses hit points but is not destroyed again, so the timer and the death
  // script are not started twice.
  if (hitPoints > 0.0f || dying) return;
  if (record.source == nullptr) {
    destroyed(nullptr);
    return;
  }
  // The killer is looked up by pilot index and may be gone, which gives null. Its onKill comes
  // after destroyed, so it sees this object already dying.
  SpaceObject* killer = SpaceObject::from(ObjectRegistry::findByExtraId(record.source->pilotIndex));
  destroyed(killer);
  if (killer != nullptr) {
    if (SpaceControl* control = killer->getSpaceControl()) control->onKill(this);
  }
}

void SpaceObject::hit(Object*, const Vector&) {}

void SpaceObject::destroyed(SpaceObject* killer) {
  dying = 1;
  FlightHooks::createExplosion(deathExplosion, this);
  // Stays 0 for an object without a control, whose death then ends at its next alter.
  dyingTimer.period = 0.0f;
  SpaceControl* control = getSpaceControl();
  if (getControl() != nullptr) {
    // Multiplied in 64 bits so the product cannot overflow. If there were ten steps, a draw at
    // half of kRandomMax would give k = 5.
    const int32_t k = int32_t(int64_t(randomNumber()) * kDyingSteps / kRandomMax);
    dyingTimer.period = kDyingBase + kDyingStep * float(k);
  }
  if (control != nullptr) control->onDestroyed(killer);
}

void SpaceObject::finishDying() {
  // The children, velocity and identity of the object are still used below, so the removal has to
  // leave it alive.
  SpaceflightWorld::removeObjectFromOwnList(this, false);
  FlightHooks::createDebris(this);
  Object* explosion = FlightHooks::createExplosion(finalExplosion, this);
  if (explosion != nullptr && this == FlightHooks::playerShip()) FlightHooks::showDeathView(explosion);
  // Explosions riding on the object fly on by themselves.
  Object* riding[64];
  int32_t count = 0;
  // Collected first and detached in a second loop, since detaching would change the child list
  // while it is walked by index. The array limits this to 64 explosions.
  for (int32_t i = 0; i < getChildCount() && count < 64; ++i) {
    Object* child = getChild(i);
    if (child->getObjectType() == OBJECT_EXPLOSION) riding[count++] = child;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (auto* body = static_cast<PhysicalObject*>(riding[i]->asType(OBJECT_PHYSICAL))) body->setVelocity(getVelocity());
    riding[i]->detach();
    // A detached explosion that the world refuses has no other holder, so it is deleted here.
    if (!SpaceflightWorld::addObject(riding[i], SpaceflightWorld::kEffects)) delete riding[i];
  }
}

// Answers false only after a removal, which makes alter stop before it moves the object. Without a
// queue there is nothing to obey and the step goes on.
bool SpaceObject::handleActiveMessages() {
  ControlMessageQueue* queue = getControl() != nullptr ? getControl()->getInputQueue() : nullptr;
  if (queue == nullptr) return true;
  for (queue->rewind(); !queue->atEnd(); queue->next()) {
    int32_t id = 0;
    float value = 0.0f;
    intptr_t data = 0;
    queue->get(&id, &value, &data);
    if (data != 0) continue;
    switch (id) {
      case kMessageSleep:
        // The object is deactivated only once the move has succeeded, so its active state and its
        // list stay in agreement.
        if (isActive() && SpaceflightWorld::moveObject(this, getListIndex(), SpaceflightWorld::kDormant)) {
          deactivate();
          if (value > 0.0f) FlightHooks::createEffect(kWakeEffect, this);
        }
        break;
      case kMessageRemove:
        SpaceflightWorld::removeObject(this, SpaceflightWorld::kDormant, false);
        return false;
      case kMessageReturnToSphere: {
        CActionSphere* sphere = SpaceflightWorld::getSphere(sphereIndex);
        if (isActive() && sphere != nullptr && !sphere->isActive()) {
          Fatal("SpaceObject::alter (%s) - active object tried to switch to inactive action sphere %s", nameOf(this),
                nameOf(sphere));
        }
        break;
      }
      case kMessageDamage: {
        DamageRecord record;
        record.amount = value;
        takeDamage(Vector::zero, record);
        break;
      }
      default:
        break;
    }
  }
  return true;
}

bool SpaceObject::handleInactiveMessages() {
  ControlMessageQueue* queue = getControl() != nullptr ? getControl()->getInputQueue() : nullptr;
  if (queue == nullptr) return true;
  for (queue->rewind(); !queue->atEnd(); queue->next()) {
    int32_t id = 0;
    float value = 0.0f;
    intptr_t data = 0;
    queue->get(&id, &value, &data);
    if (data != 0) continue;
    switch (id) {
      case kMessageWakeUp:
        // getListIndex names the object's own list even while it is dormant, so it is the
        // destination here as it was the source when going to sleep.
        if (!isActive() && SpaceflightWorld::moveObject(this, SpaceflightWorld::kDormant, getListIndex())) {
          activate();
          if (value > 0.0f) FlightHooks::createEffect(kWakeEffect, this);
        }
        break;
      case kMessageRemove:
        SpaceflightWorld::removeObjectFromOwnList(this, false);
        return false;
      case kMessageReturnToSphere: {
        CActionSphere* sphere = sphereIndex >= 1 ? SpaceflightWorld::getSphere(sphereIndex) : nullptr;
        if (sphere != nullptr && !sphere->isActive()) {
          // Out of the AI queue and the counts too: the sphere's activation
          // brings it back into both. A wake-up earlier in this step put it
          // in its own list, which it leaves then.
          const int32_t from = isActive() ? getListIndex() : int32_t(SpaceflightWorld::kDormant);
          if (SpaceflightWorld::storeInSphere(this, from, sphere, isActive())) {
            // It has left the flight: the rest of this step's messages (a
            // wake-up, a removal) would put back or delete what the sphere
            // now holds.
            return true;
          }
        }
        break;
      }
      default:
        break;
    }
  }
  return true;
}

bool SpaceObject::alter(float dt) {
  // Until the period has run out, a dying object goes on obeying messages and moving like any
  // other.
  if (dying) {
    dyingTimer.elapsed += dt;
    if (dyingTimer.elapsed >= dyingTimer.period) {
      dyingTimer.elapsed = 0.0f;
      finishDying();
      return false;
    }
  }
  if (!handleActiveMessages()) return false;
  return integrate(dt);
}

bool SpaceObject::inactiveAlter(float dt) {
  // The dying timer is not advanced on this path, and damage messages are ignored by the handler.
  if (!handleInactiveMessages()) return false;
  return Object::inactiveAlter(dt);
}

int32_t SpaceObject::hitTest(CollisionQuery* query) {
  if (query == nullptr || query->other == nullptr) return 0;
  Object* other = query->other;
  if (other->getObjectType() == OBJECT_CAPITAL_SHIP) {
    // The roles are swapped so that the capital ship tests its own shape against this object; the
    // query then keeps this object as its other.
    query->other = this;
    return other->hitTest(query);
  }
  const ExtentTree* extent = getExtent();
  if (extent == nullptr) return 0;
  // The other's sphere, moved relative to this object over the last step,
  // in this object's frame around its extent centre.
  Vector otherCenter;
  other->getWorld().transformPoint(other->getCenter(), otherCenter);
  const Vector relative = velocityOf(other) - getVelocity();
  // Subtracting the relative motion makes this object stand still for the test. With a relative
  // speed of 50 along x and a step of 0.1, the segment starts 5 units behind the other's present
  // centre.
  const Vector startWorld = otherCenter - relative * query->stepTime;
  Vector start;
  Vector end;
  getWorld().inverseTransformPoint(startWorld, start);
  getWorld().inverseTransformPoint(otherCenter, end);
  start -= extent->center;
  end -= extent->center;
  const float otherRadius = other->getRadius() > 0.0f ? other->getRadius() : 0.0f;
  Vector hit;
  if (!extent->hitsSegment(&start, &end, otherRadius, &hit)) return 0;
  // How far along the swept segment the contact lies; a pair at rest
  // relative to each other touched from the start of the step.
  const float length = std::sqrt(Vector::distance(start, end));
  const float ratio = length > 0.0f ? std::sqrt(Vector::distance(start, hit)) / length : 0.0f;
  query->firstHit = this;
  query->secondHit = other;
  query->mode = CollisionQuery::kResolveMotion;
  // Counted back from the end of the step, so it is zero or negative: contact a quarter of the way
  // along a step of 0.1 gives (0.25 - 1) * 0.1 = -0.075. A pair at rest has ratio 0 and gives the
  // whole step, -0.1.
  query->timeOfContact = (ratio - 1.0f) * query->stepTime;
  return 1;
}

void SpaceObject::save(Iff& iff, bool asChunk) {
  // Opened empty and then filled by appending the byte and the PhysicalObject body, the order in
  // which load reads them. Without asChunk the same bytes go into the chunk the caller has open,
  // and no HITP follows.
  if (asChunk) iff.insertChunk(kSpacTag, nullptr, 0);
  const uint8_t byte = hitPointByte(hitPoints);
  iff.insertChunkData(&byte, 1);
  PhysicalObject::save(iff, false);
  if (!asChunk) return;
  uint8_t full[kHitpBytes];
  putLeFloat(full, hitPoints);
  putLeFloat(full + 4, maxHitPoints);
  iff.insertChunk(kHitpTag, full, kHitpBytes);
}

bool SpaceObject::load(Iff& iff, bool asChunk) {
  if (asChunk && !iff.seek(kSpacTag, Iff::kChunkOnly | Iff::kEnter)) return false;
  const int32_t left = iff.getChunkBytesLeft();
  bool read = false;
  // Measured before the first read, so a short chunk is reported with the object still unchanged.
  if (left < kSpacBytes) {
    Fatal("SpaceObject::load (%s) - chunk SPAC holds %d bytes of the body, fewer than its %d\n", nameOf(this), left,
          kSpacBytes);
  } else {
    const uint8_t byte = iff.readUint8();
    read = readBody(iff, "SpaceObject::load", "SPAC");
    if (read) hitPoints = float(int32_t(byte) - 1);
  }
  if (!asChunk) return read;
  // SPAC has to be left before the next tag can be looked at. A file without HITP still loads,
  // with the whole hit points from the byte.
  iff.exitChunk();
  // The full hit points, right after SPAC in files that have them.
  if (!read || iff.getCurrentTag() != kHitpTag || !iff.enterChunk()) return read;
  if (iff.getChunkLength() != kHitpBytes) {
    Fatal("SpaceObject::load (%s) - chunk HITP holds %d bytes, not %d\n", nameOf(this), iff.getChunkLength(),
          kHitpBytes);
  } else {
    const float full = iff.readFloat();
    const float maximum = iff.readFloat();
    // Both floats are read and tested before either is stored, so a bad one cannot leave half a
    // pair. After a refused HITP the value from SPAC stays and load still answers true, should the
    // report return.
    if (!std::isfinite(full) || !std::isfinite(maximum)) {
      Fatal("SpaceObject::load (%s) - the hit points in chunk HITP are not finite\n", nameOf(this));
    } else {
      hitPoints = full;
      maxHitPoints = maximum;
    }
  }
  iff.exitChunk();
  return read;
}
