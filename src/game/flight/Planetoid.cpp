/*
 * Sets the global clear colour from the distance between the player's ship and this body, both
 * read from their world transforms, and leaves it alone without a player, a positive radius or
 * nearness.
 */
#include "game/flight/Planetoid.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/GL.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"

Planetoid::Planetoid() : SpaceObject(OBJECT_SPACE, nullptr) {
  setDamped(true);
  setMass(kMass);
}

Planetoid::~Planetoid() = default;

bool Planetoid::alter(float) {
  Object* player = FlightHooks::playerShip();
  if (player == nullptr) return true;
  const Xform& own = getWorld();
  const Xform& other = player->getWorld();
  const float dx = other.m[3] - own.m[3];
  const float dy = other.m[7] - own.m[7];
  const float dz = other.m[11] - own.m[11];
  const float d2 = dx * dx + dy * dy + dz * dz;
  const float r = getRadius();
  if (!(r > 0.0f)) return true;
  const float inner = kInnerRadii * r;
  const float outer = kOuterRadii * r;
  if (d2 < inner * inner) {
    GL::clearColor = GL::packRGB(kRed, kGreen, kBlue);
  } else if (d2 < outer * outer) {
    // The zone's width is 0.25 r; a planetoid without size has none.
    const float width = outer - inner;
    // With r = 100 the zone runs from 125 to 150: at 140, f = 10 / 25 = 0.4 and the colour is (12,
    // 25, 50), as the casts drop fractions.
    const float f = width > 0.0f ? std::clamp((outer - std::sqrt(d2)) / width, 0.0f, 1.0f) : 0.0f;
    GL::clearColor = GL::packRGB(int32_t(kRed * f), int32_t(kGreen * f), int32_t(kBlue * f));
  }
  return true;
}
