/*
 * Scatters asteroids around a spline and hands each position to CFieldManager. The parameters and
 * all control points must be set before populate, which samples the curve, reseeds the generator
 * and tries to place one asteroid per sample.
 */
#include "game/flight/CAsteroidBelt.h"

#include "engine/engine/Reporters.h"
#include "engine/graphics/Vector.h"
#include "game/flight/CFieldManager.h"
#include "game/flight/FieldItem.h"

namespace {

constexpr uint32_t kSeedMask = 0x7fff;

}  // namespace

CAsteroidBelt::CAsteroidBelt() : spline(kControlPoints) {}

CAsteroidBelt::~CAsteroidBelt() = default;

void CAsteroidBelt::init(float x, float y, float z, int32_t asteroids, int32_t beltSeed, int32_t beltRadius,
                         int32_t p1, int32_t p2, int32_t p3) {
  count = asteroids;
  seed = beltSeed;
  radius = beltRadius;
  parameter1 = p1;
  parameter2 = p2;
  parameter3 = p3;
  // The offsets are drawn modulo twice the radius.
  if (radius <= 0) {
    Fatal("CAsteroidBelt::init - invalid radius %i\n", int(radius));
    radius = 0;
  }
  spline.setPoint(0, x, y, z);
}

void CAsteroidBelt::addControlPoint(int32_t index, float x, float y, float z, bool allowFirst) {
  // Without allowFirst, index 0 is refused, which protects the start point set by init.
  if (index < 0 || index >= kControlPoints || (index == 0 && !allowFirst)) {
    Fatal("CAsteroidBelt::addControlPoint - invalid control point %i\n", int(index));
    return;
  }
  spline.setPoint(index, x, y, z);
}

void CAsteroidBelt::populate() {
  if (radius <= 0 || count <= 0) return;
  // More asteroids than records can ever exist: the curve is sampled for
  // what the pool holds, so a broken count is no allocation size.
  int32_t samples = count;
  if (samples > FieldItem::kCapacity) {
    Warning("CAsteroidBelt::populate - %d asteroids do not fit the field; making at most %d\n", int(count),
            int(FieldItem::kCapacity));
    samples = FieldItem::kCapacity;
  }
  spline.buildTable(samples);
  // Seeding here rather than in init makes each populate start the same sequence. A seed of 40000
  // is cut to 7232.
  random.seed = uint32_t(seed) & kSeedMask;
  for (int32_t i = 0; i < spline.getTableSize(); ++i) {
    if (!FieldItem::hasRoom()) {
      Warning("CAsteroidBelt::populate - the field is full: %d of %d asteroids made\n", int(i), int(samples));
      return;
    }
    createAsteroid(*spline.getTablePoint(i));
  }
}

bool CAsteroidBelt::createAsteroid(const Vector& point) {
  // Also keeps the span below from being 0, which the remainder could not divide by.
  if (radius <= 0) return false;
  // In 64 bits: twice a large radius does not fit an int32.
  const int64_t span = int64_t(radius) * 2;
  for (int32_t attempt = 0; attempt < kAttempts; ++attempt) {
    // With a radius of 500 the remainder is 0 to 999 and the offset -500 to 499, so the points
    // fill a cube, not a ball. The three draws are separate statements to fix their order; drawing
    // them as call arguments could swap the axes.
    const float x = float(int64_t(random.next()) % span - radius);
    const float y = float(int64_t(random.next()) % span - radius);
    const float z = float(int64_t(random.next()) % span - radius);
    // A failed attempt has used up three draws, so crowding at one sample also shifts the offsets
    // of the asteroids after it.
    if (CFieldManager::createFieldItem(Vector(point.x + x, point.y + y, point.z + z))) return true;
  }
  Warning(
      "CAsteroidBelt::createAsteroid tried to create an asteroid, but the space was just too crowded. Please "
      "adjust the random seed, the field radius, or the number of asteroids in the field");
  return false;
}
