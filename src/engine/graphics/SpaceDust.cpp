/*
 * Keeps a cloud of world-space specks around the camera and draws each as a grey point or line.
 * The constructor scatters the specks and fills two lookup tables shared by all instances. render
 * moves strays back into range, shades and draws, then remembers the eye; wrapping and streaks
 * both measure from the position stored by the previous render.
 */
#include "engine/graphics/SpaceDust.h"

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Xform.h"

namespace {

constexpr int32_t kGreyStep = 12;

// Rebuilt by every construction, in the display format of that moment.
constinit float bandTable[SpaceDust::kBands] = {};
constinit uint16_t greyTable[SpaceDust::kBands] = {};

Vector unit(Vector v) {
  v.normalize();
  return v;
}

}  // namespace

bool SpaceDust::drawStreaks = false;

SpaceDust::SpaceDust(Camera* camera, float density) : Appearance(APPEARANCE_SPACE_DUST, nullptr, 1.0f) {
  const int32_t wanted = floatToInt(density * 1000.0f);
  // A density of zero or less leaves no specks, and render then has nothing to draw.
  count = wanted > 0 ? wanted : 0;
  specks = count > 0 ? new (MM_HERE) Vector[size_t(count)] : nullptr;
  camera->getWorld().getPosition(previousCamera);
  for (int32_t i = 0; i < count; ++i) {
    Vector offset;
    offset.random(kRadius);
    specks[i] = previousCamera + offset;
  }
  for (int32_t i = 0; i < kBands; ++i) {
    // Squared band starts let bandOf compare without a square root: band 2 starts at 15 units and
    // stores 225.
    const float distance = float(i) * kBandWidth;
    bandTable[i] = distance * distance;
    const int32_t c = 255 - kGreyStep * i;
    greyTable[i] = GL::packRGB(c, c, c);
  }
}

SpaceDust::~SpaceDust() { delete[] specks; }

int32_t SpaceDust::bandOf(float distanceSquared) {
  int32_t band = 0;
  // The table ascends, so the last match wins: a squared distance of 400 passes 56.25 and 225 but
  // not 506.25, giving band 2.
  for (int32_t i = 1; i < kBands; ++i)
    if (bandTable[i] <= distanceSquared) band = i;
  return band;
}

uint16_t SpaceDust::greyOf(int32_t band) { return greyTable[band < 0 ? 0 : band >= kBands ? kBands - 1 : band]; }

void SpaceDust::render(Camera* camera, const Xform*) {
  GL* gl = GL::current();
  if (gl == nullptr) return;
  Vector eye;
  camera->getWorld().getPosition(eye);
  // The vertices below are offsets from the eye; this transform adds the eye's position back.
  Xform atEye;
  atEye.m[3] = eye.x;
  atEye.m[7] = eye.y;
  atEye.m[11] = eye.z;
  gl->setTransform(&atEye);
  constexpr float kRadiusSquared = kRadius * kRadius;
  constexpr float kShortSquared = kShortestStreak * kShortestStreak;
  constexpr float kLongSquared = kLongestStreak * kLongestStreak;
  for (int32_t i = 0; i < count; ++i) {
    Vector& speck = specks[i];
    Vector d = speck - eye;
    // With the previous camera at z = 0, the eye at 5 and a speck at -118, the distance is 123;
    // the speck moves to 123, which is 118 ahead of the eye.
    if (d.lengthSquared() > kRadiusSquared) {
      // Left behind: it comes back on the far side of the camera's path.
      speck = eye - (speck - previousCamera);
      d = speck - eye;
    }
    const uint16_t pixel = greyOf(bandOf(d.lengthSquared()));
    if (!drawStreaks) {
      gl->drawPoint3d(&d, pixel);
      continue;
    }
    const Vector e = speck - previousCamera;
    // The camera has not moved, so a streak would have no direction.
    if (e.x == d.x && e.y == d.y && e.z == d.z) {
      gl->drawPoint3d(&d, pixel);
      continue;
    }
    const Vector motion = d - e;
    const float moved = motion.lengthSquared();
    // The streak ends at the speck's present place and only its start is adjusted: a move of 20
    // units is cut to 5, one of 0.1 stretched to 0.5.
    Vector start = e;
    if (moved < kShortSquared)
      start = d - unit(motion) * kShortestStreak;
    else if (moved > kLongSquared)
      start = d - unit(motion) * kLongestStreak;
    gl->drawLine3d(&start, &d, pixel);
  }
  // Stored only after the loop, since each speck needs the old position.
  previousCamera = eye;
}
