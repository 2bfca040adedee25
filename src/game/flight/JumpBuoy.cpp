/*
 * Spins a buoy and steers it back to its home position. Each alter chooses a wanted velocity,
 * limits the change toward it and adds that as a force before SpaceObject::alter runs the base
 * step. Damage is ignored, and saving wraps the base object's data in a chunk of its own.
 */
#include "game/flight/JumpBuoy.h"

#include <cmath>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/AppearanceInstance.h"
#include "game/flight/FlightObjectType.h"

namespace {

constexpr uint32_t kStateChunk = iffTag("SBOY");

}  // namespace

JumpBuoy::JumpBuoy() : SpaceObject(OBJECT_BUOY, nullptr) {
  setMass(kMass);
  setAppearance(new (MM_HERE) AppearanceInstance(kAppearanceName, 1.0f));
  setFlag(kFlagVulnerable, 0);
}

JumpBuoy::~JumpBuoy() = default;

void JumpBuoy::beginFrame(float) {}

bool JumpBuoy::inactiveAlter(float) { return false; }

bool JumpBuoy::alter(float dt) {
  yaw(spinYaw * dt);
  pitch(spinPitch * dt);
  roll(spinRoll * dt);
  Vector position;
  getWorld().getPosition(position);
  const Vector toHome(homePosition.x - position.x, homePosition.y - position.y, homePosition.z - position.z);
  const float distance = std::sqrt(toHome.x * toHome.x + toHome.y * toHome.y + toHome.z * toHome.z);
  const Vector& velocity = getVelocity();
  const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
  // The largest velocity change for this step: 120 x 0.05 s = 6 units a second.
  const float allowed = dt * acceleration;
  // Braking distance, v squared over 2a: at 53 units a second it is 2809 / 240, about 11.7 units.
  const float stopping = speed * speed / (2.0f * acceleration);
  // Stays zero when the buoy is near home or could not stop in time, so the change below brakes
  // it.
  Vector wanted(0.0f, 0.0f, 0.0f);
  // Far from home and slow enough to stop in time: head home at full speed.
  if (distance >= kHomeRange && stopping < distance) {
    const float scale = maxSpeed / distance;
    wanted = Vector(toHome.x * scale, toHome.y * scale, toHome.z * scale);
  }
  Vector change(wanted.x - velocity.x, wanted.y - velocity.y, wanted.z - velocity.z);
  const float length = std::sqrt(change.x * change.x + change.y * change.y + change.z * change.z);
  // Shortens the change but keeps its direction; the second test guards the division.
  if (length > allowed && length > 0.0f) {
    const float scale = allowed / length;
    change = Vector(change.x * scale, change.y * scale, change.z * scale);
  }
  const float mass = getMass();
  addForce(Vector(change.x * mass, change.y * mass, change.z * mass));
  return SpaceObject::alter(dt);
}

void JumpBuoy::save(Iff& iff, bool asChunk) {
  if (asChunk) iff.insertChunk(kStateChunk, nullptr, 0);
  // Passing false makes the base write into the chunk opened here.
  SpaceObject::save(iff, false);
}

bool JumpBuoy::load(Iff& iff, bool asChunk) {
  if (asChunk && !iff.seek(kStateChunk, Iff::kChunkOnly | Iff::kEnter)) return false;
  const bool read = SpaceObject::load(iff, false);
  // Runs even when the base load failed, so the Iff does not stay inside the chunk.
  if (asChunk) iff.exitChunk();
  return read;
}

void JumpBuoy::takeDamage(const Vector&, const DamageRecord&) {}
