#include "game/flight/AutopilotCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/flight/CameraFixture.h"

namespace {

constexpr int32_t kLists = CStarCamera::kViewListCapacity;

class AutopilotCameraTest : public CameraFixture {
 protected:
  // The autopilot view switched on with its target, as the flight screen
  // selects it.
  AutopilotCamera* selected(Object* shown) {
    auto* camera = view(new (MM_HERE) AutopilotCamera(kLists));
    if (shown != nullptr) camera->setTarget(shown);
    camera->activate();
    return camera;
  }
  // The point in the object's own frame.
  static Vector inFrameOf(const Object* object, const Vector& world) {
    Vector local;
    object->getWorld().inverseTransformPoint(world, local);
    return local;
  }
};

// Without escorts: 10 radii ahead of the target and 4 off to a side within
// its x-y plane, a side drawn afresh at each switch.
TEST_F(AutopilotCameraTest, ItStandsAheadAndToASideOfTheTarget) {
  SpaceObject* shown = target(Vector(100.0f, 0.0f, 50.0f), 5.0f);
  shown->yaw(0.8f);
  shown->roll(0.4f);
  AutopilotCamera* camera = selected(shown);
  const float r = viewRadius(shown);
  for (int32_t draw = 0; draw < 3; ++draw) {
    SCOPED_TRACE(draw);
    const Vector seen = inFrameOf(shown, positionOf(camera));
    EXPECT_NEAR(seen.z, 10.0f * r, 1e-3f);
    EXPECT_NEAR(std::sqrt(seen.x * seen.x + seen.y * seen.y), 4.0f * r, 1e-3f);
    EXPECT_EQ(camera->getSide().z, 0.0f);
    EXPECT_NEAR(camera->getSide().lengthSquared(), 1.0f, 1e-5f);
    camera->deactivate();
    camera->activate();
  }
}

// Each step it looks at the target with the target's up kept up.
TEST_F(AutopilotCameraTest, ItFacesTheTargetWithTheTargetsUpKeptUp) {
  SpaceObject* shown = target(Vector(0.0f, 0.0f, 0.0f), 5.0f);
  shown->pitch(0.3f);
  shown->roll(1.1f);
  AutopilotCamera* camera = selected(shown);
  steps(1);
  const Vector seen = inFrameOf(camera, positionOf(shown));
  EXPECT_NEAR(seen.x, 0.0f, 1e-3f);
  EXPECT_NEAR(seen.y, 0.0f, 1e-3f);
  EXPECT_GT(seen.z, 0.0f);
  const float* m = shown->getWorld().m;
  Vector up;
  camera->getWorld().inverseRotateVector(Vector(m[1], m[5], m[9]), up);
  EXPECT_NEAR(up.x, 0.0f, 1e-4f);
  EXPECT_GT(up.y, 0.0f);
}

// Nothing to show: switched on and stepped, it keeps its pose.
TEST_F(AutopilotCameraTest, WithoutATargetItKeepsItsPose) {
  AutopilotCamera* camera = selected(nullptr);
  camera->move(10.0f, 20.0f, 30.0f);
  camera->yaw(0.5f);
  const Xform pose = camera->getLocal();
  steps(5);
  for (int32_t i = 0; i < 12; ++i) EXPECT_NEAR(camera->getLocal().m[i], pose.m[i], 1e-6f) << i;
}

}  // namespace
