// CollisionQuery: what the collision pass hands to Object::hitTest and the
// hit test fills. The caller clears it whole and sets the two inputs (the
// other object and the step time); a hit fills the rest. The scene-object
// base only passes it on, so the record lives with the flight code.
#pragma once

#include <cstdint>

class Object;

struct CollisionQuery {
  // Contact modes.
  static constexpr int32_t kResolveMotion = 0;  // the collision pass moves and bounces the pair
  static constexpr int32_t kAlreadyResolved = 1;

  // When in the last step the contact happened, relative to now: -step
  // time to 0 seconds.
  float timeOfContact = 0.0f;
  Object* other = nullptr;  // input
  float stepTime = 0.0f;    // input
  Object* firstHit = nullptr;
  Object* secondHit = nullptr;
  int32_t mode = kResolveMotion;
};
