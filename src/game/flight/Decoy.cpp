/*
 * Flies a decoy on a timer that ends in damage dealt to itself. The appearances are shared statics
 * which the throwing constructor reads, so install must run before a decoy is thrown.
 */
#include "game/flight/Decoy.h"

#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/Material.h"
#include "game/flight/FlightObjectType.h"

namespace {

constinit Appearance* allianceAppearance = nullptr;
constinit Appearance* otherAppearance = nullptr;
constinit Material* material = nullptr;
constinit bool installed = false;

}  // namespace

void Decoy::install() {
  if (installed) return;
  allianceAppearance = Appearance::loadNamed(kAllianceAppearance, 1.0f, true);
  otherAppearance = Appearance::loadNamed(kOtherAppearance, 1.0f, true);
  material = Material::find(kMaterial);
  installed = true;
}

void Decoy::remove() {
  Appearance::release(allianceAppearance);
  Appearance::release(otherAppearance);
  Material::release(material);
  allianceAppearance = nullptr;
  otherAppearance = nullptr;
  material = nullptr;
  installed = false;
}

bool Decoy::isInstalled() { return installed; }

Decoy::Decoy() : SpaceObject(OBJECT_DECOY, nullptr) {}

// Starts from the empty decoy; without a thrower it stays that way if the fatal report returns.
Decoy::Decoy(SpaceObject* thrower, float vx, float vy, float vz, float ox, float oy, float oz) : Decoy() {
  if (thrower == nullptr) {
    Fatal("Decoy::Decoy: ownerObj == NULL.\n");
    return;
  }
  setAppearance(thrower->getSide() == kAllianceSide ? allianceAppearance : otherAppearance);
  localTransform() = thrower->getWorld();
  updateWorldTransform();
  owner.set(thrower);
  pilotIndex = thrower->pilotIndex;
  // Must follow the copy of the thrower's transform, which would overwrite the offset.
  moveBy(Vector(ox, oy, oz));
  hitPoints = maxHitPoints;
  life.period = kLifetime;
  life.elapsed = 0.0f;
  const Xform& frame = thrower->getWorld();
  const Vector forward(frame.m[2], frame.m[6], frame.m[10]);
  // For a thrower facing (0, 0, 1), a given velocity of (0, 0, 100) becomes (0, 0, 90).
  setVelocity(Vector(vx, vy, vz) - forward * kFallBack);
}

Decoy::~Decoy() = default;

bool Decoy::alter(float dt) {
  life.elapsed += dt;
  if (life.elapsed >= kLifetime) {
    // Restarted so that the damage is not dealt again on the very next step.
    life.elapsed = 0.0f;
    DamageRecord end;
    end.amount = kSelfDestructDamage;
    // Only the armour flag is set; the shield flag stays 0.
    end.armorApply = 1;
    takeDamage(Vector::zero, end);
  }
  // Once a step, whatever the step's length.
  roll(kRollPerStep);
  return SpaceObject::alter(dt);
}
