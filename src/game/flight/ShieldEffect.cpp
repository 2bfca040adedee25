#include "game/flight/ShieldEffect.h"

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/CompositeAppearance.h"
#include "engine/graphics/Vector.h"
#include "game/flight/FlightObjectType.h"

namespace {

// The wrapped appearance when it is of the type, else null.
Appearance* wrappedOfType(const Object& effect, int32_t type) {
  const Appearance* appearance = effect.getAppearance();
  if (appearance == nullptr || appearance->getType() != APPEARANCE_INSTANCE) return nullptr;
  Appearance* wrapped = static_cast<const AppearanceInstance*>(appearance)->getWrapped();
  return wrapped != nullptr && wrapped->getType() == type ? wrapped : nullptr;
}

}  // namespace

ShieldEffect::ShieldEffect(const char* appearanceName, float scale, Object* owner)
    : Object(OBJECT_SHIELD_EFFECT, nullptr, nullptr, 0), ship(owner) {
  timer.period = kShowSeconds;
  setAppearance(new (MM_HERE) AppearanceInstance(appearanceName, scale));
}

ShieldEffect::~ShieldEffect() = default;

void ShieldEffect::show(const Vector& direction) {
  timer.elapsed = 0.0f;
  if (auto* anim = static_cast<AnimAppear*>(wrappedOfType(*this, APPEARANCE_ANIM))) anim->reset();
  if (auto* step = static_cast<StepAppear*>(wrappedOfType(*this, APPEARANCE_STEP))) step->restart();
  if (ship == nullptr) return;
  // The placement in the ship's frame: at its centre, facing the hit. As a
  // child that is the local transform; before the first attach it is the
  // root transform that addChild turns into the local one.
  setOrientation(direction.heading(), direction.pitch(), 0.0f);
  const Vector& center = ship->getCenter();
  Xform& local = localTransform();
  local.m[3] = center.x;
  local.m[7] = center.y;
  local.m[11] = center.z;
  updateWorldTransform();
  if (!attached) {
    ship->addChild(this, true);
    attached = true;
  }
}

bool ShieldEffect::alter(float dt) {
  bool finished;
  if (auto* step = static_cast<StepAppear*>(wrappedOfType(*this, APPEARANCE_STEP))) {
    finished = step->getStep() >= step->getChildCount();
  } else {
    finished = timer.elapsed + dt >= timer.period;
  }
  if (timer.elapsed + dt >= timer.period) {
    timer.elapsed = 0.0f;
  } else {
    timer.elapsed += dt;
  }
  if (finished && attached) {
    attached = false;
    detach();
  }
  return Object::alter(dt);
}
