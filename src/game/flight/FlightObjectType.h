// The type codes of flight objects, beside the scene object's own (1 plain,
// 2 camera, 3 light). An object answers its own code and every code of the
// classes it derives from through Object::asType; the collision table and
// the targeting code compare the code an object was made with.
#pragma once

#include <cstdint>

enum FlightObjectType : int32_t {
  OBJECT_BRIEFING = 4,
  OBJECT_SPACE = 5,
  OBJECT_BULLET = 6,
  OBJECT_MISSILE = 7,
  OBJECT_EXPLOSION = 8,
  OBJECT_SHIELD_EFFECT = 9,
  OBJECT_DECOY = 10,
  OBJECT_FIELD = 13,
  OBJECT_POWERED = 14,
  OBJECT_PHYSICAL = 15,
  OBJECT_CAPSHIP_COMPONENT = 16,
  OBJECT_SHIELD_EMITTER = 17,
  OBJECT_TURRET = 18,
  OBJECT_ACTION_SPHERE = 28,
  OBJECT_SHIP = 29,
  OBJECT_CARGO = 30,
  OBJECT_CAPITAL_SHIP = 31,
  OBJECT_CAPSHIP_MISSILE = 32,
  OBJECT_BUOY = 33,
};
