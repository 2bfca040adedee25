// The flight cameras: where each one stands after a number of world steps
// (one table for the classes), the transition glide (fraction at most 1, a
// far goal jumped to), the shared target of the transition cameras (made
// with the first, deleted once with the last), and each camera's own rules:
// chase zoom limits, the fly-by's jump past 25 radii, the still camera
// placed again, the death camera's reversing spin, the rotating camera's
// zoom of 1 to 5 radii and its target switch, the tracking camera, the wing
// camera's target cycling, the fixed views, and cameras with nothing to
// show keeping their pose.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "CameraFixture.h"
#include "engine/engine/ControlMessageQueue.h"
#include "game/flight/ChaseCamera.h"
#include "game/flight/DeathCamera.h"
#include "game/flight/FixedViewCamera.h"
#include "game/flight/FlybyCamera.h"
#include "game/flight/RotoCamera.h"
#include "game/flight/StillCamera.h"
#include "game/flight/TrackCamera.h"
#include "game/flight/WingCamera.h"

namespace {

constexpr int32_t kLists = CStarCamera::kViewListCapacity;
constexpr float kPi = 3.14159265f;

class FlightCameraTest : public CameraFixture {
 protected:
  // One step of the world (which moves the views) with the messages of the
  // queue frozen for it, as the player's control hands them on.
  void stepWith(ControlMessageQueue& queue, int32_t id, float value, int32_t n = 1) {
    for (int32_t i = 0; i < n; ++i) {
      queue.event(id, value, intptr_t(0));
      queue.mark();
      steps(1);
      queue.consume();
    }
  }

 public:
  // Switched on with the target, as the flight screen selects a view.
  template <typename Camera>
  Camera* selected(Camera* camera, Object* shown) {
    view(camera);
    if (shown != nullptr) camera->setTarget(shown);
    camera->activate();
    return camera;
  }

 protected:
  ControlMessageQueue queue{ControlMessageQueue::kCapacity};
};

TEST_F(FlightCameraTest, EachCameraTakesItsPlaceAfterSomeSteps) {
  // The target: radius 5 at (100, 0, 50), facing +z.
  struct Case {
    const char* name;
    std::function<CStarCamera*(FlightCameraTest&, SpaceObject*)> make;
    int32_t steps;
    bool render;
    Vector position;
    Vector forward;  // zero: looks at the target
  };
  const Vector ahead(0, 0, 1);
  const Case cases[] = {
      {"chase, raised, factor 5", [](FlightCameraTest& t, SpaceObject* s) -> CStarCamera* {
         auto* c = new (MM_HERE) ChaseCamera(kLists);
         c->setFactors(3.5f, 5.0f, 7.5f);
         return t.selected(c, s);
       }, 160, false, {100, 5, 25}, ahead},
      {"chase, world up, not raised", [](FlightCameraTest& t, SpaceObject* s) -> CStarCamera* {
         auto* c = new (MM_HERE) ChaseCamera(kLists);
         c->setFactors(3.5f, 5.0f, 7.5f);
         c->setUpMode(0);
         c->setRaised(false);
         return t.selected(c, s);
       }, 160, false, {100, 0, 25}, ahead},
      {"rotating, zoom 0.5: 3 radii", [](FlightCameraTest& t, SpaceObject* s) -> CStarCamera* {
         return t.selected(new (MM_HERE) RotoCamera(kLists), s);
       }, 160, false, {100, 0, 35}, ahead},
      {"tracking: 1 radius up, 3 back", [](FlightCameraTest& t, SpaceObject* s) -> CStarCamera* {
         return t.selected(new (MM_HERE) TrackCamera(kLists), s);
       }, 160, false, {100, 5, 35}, ahead},
      {"fly-by: ahead, aside, above", [](FlightCameraTest& t, SpaceObject* s) -> CStarCamera* {
         return t.selected(new (MM_HERE) FlybyCamera(kLists), s);
       }, 3, false, {120, 10, 100}, Vector::zero},
      {"still, placed: 1.5 radii behind", [](FlightCameraTest& t, SpaceObject* s) -> CStarCamera* {
         auto* c = new (MM_HERE) StillCamera(kLists);
         c->setPlaceAgain(true);
         return t.selected(c, s);
       }, 3, false, {100, 0, 42.5f}, ahead},
      {"fixed, right: the ship's place, turned", [](FlightCameraTest& t, SpaceObject* s) -> CStarCamera* {
         auto* c = new (MM_HERE) FixedViewCamera(kLists, s);
         c->setOffsets(kPi / 2, 0.0f, 0.0f);
         return t.selected(c, s);
       }, 1, true, {100, 0, 50}, {1, 0, 0}},
      {"wing: inside the target", [](FlightCameraTest& t, SpaceObject* s) -> CStarCamera* {
         return t.selected(new (MM_HERE) WingCamera(kLists), s);
       }, 1, true, {100, 0, 50}, ahead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpaceObject* shown = target(Vector(100, 0, 50));
    CStarCamera* camera = c.make(*this, shown);
    steps(c.steps);
    if (c.render) {
      EXPECT_TRUE(camera->render(true));
    }
    EXPECT_VECTOR_NEAR(positionOf(camera), c.position, 0.01f);
    const Vector forward =
        c.forward.lengthSquared() > 0.0f ? c.forward : (positionOf(shown) - positionOf(camera)) * (1.0f / std::sqrt(Vector::distance(positionOf(shown), positionOf(camera))));
    EXPECT_VECTOR_NEAR(forwardOf(camera), forward, 0.001f);
    views.pop_back();
    SpaceflightWorld::removeExtraObject(camera);
    delete camera;
    SpaceflightWorld::removeObject(shown, SpaceflightWorld::kShips, true);
  }
}

TEST_F(FlightCameraTest, TheDeathCameraCirclesAtSevenRadiiAndReversesAboutTwoAndAHalfSecondsAfterItsTargetGoes) {
  SpaceObject* explosion = target(Vector(0, 50, 0), 4.0f, "explosion");
  auto* camera = selected(new (MM_HERE) DeathCamera(kLists), explosion);
  steps(10);
  EXPECT_FLOAT_EQ(camera->getDistance(), 28.0f);
  EXPECT_NEAR(std::sqrt(Vector::distance(positionOf(camera), Vector(0, 50, 0))), 28.0f, 0.01f);
  // Looking at the centre, pitched down.
  EXPECT_VECTOR_NEAR(forwardOf(camera) * 28.0f, Vector(0, 50, 0) - positionOf(camera), 0.01f);
  EXPECT_LT(forwardOf(camera).y, -0.5f);

  SpaceflightWorld::removeObject(explosion, SpaceflightWorld::kShips, true);
  // The turn between two steps, about the camera's own up axis.
  const auto turnSense = [&] {
    const Vector before = forwardOf(camera);
    steps(1);
    const Vector up(camera->getWorld().m[1], camera->getWorld().m[5], camera->getWorld().m[9]);
    return before.cross(forwardOf(camera)).dot(up);
  };
  const float first = turnSense();
  EXPECT_NE(first, 0.0f);
  steps(int32_t(2.3f / kStep));
  EXPECT_GT(camera->getSpinRate(), 0.0f);
  EXPECT_GT(turnSense() * first, 0.0f);
  steps(int32_t(0.3f / kStep));
  EXPECT_LT(camera->getSpinRate(), 0.0f);
  EXPECT_LT(turnSense() * first, 0.0f);
  // Still round the last centre at the last distance.
  EXPECT_NEAR(std::sqrt(Vector::distance(positionOf(camera), Vector(0, 50, 0))), 28.0f, 0.01f);
}

TEST_F(FlightCameraTest, TheRotatingCameraZoomsFromOneToFiveRadii) {
  SpaceObject* shown = target(Vector(0, 0, 0), 5.0f);
  auto* camera = selected(new (MM_HERE) RotoCamera(kLists), shown);
  camera->setMessageQueue(&queue);
  const auto distance = [&] { return std::sqrt(Vector::distance(camera->getGoalPosition(), Vector::zero)); };
  steps(1);
  EXPECT_NEAR(distance(), 15.0f, 0.001f);
  struct Case {
    float value;
    int32_t steps;
    float zoom;
    float radii;
  };
  // 46 with a negative value zooms out, one unit a second at full deflection.
  const Case cases[] = {{-1.0f, 8, 0.75f, 4.0f}, {-1.0f, 40, 1.0f, 5.0f}, {1.0f, 16, 0.5f, 3.0f}, {1.0f, 64, 0.0f, 1.0f}};
  for (const Case& c : cases) {
    stepWith(queue, RotoCamera::kMessageZoom, c.value, c.steps);
    EXPECT_NEAR(camera->getZoom(), c.zoom, 1e-4f);
    EXPECT_NEAR(distance(), c.radii * 5.0f, 0.01f);
  }
  // Turning: 45 degrees a second at full deflection.
  stepWith(queue, RotoCamera::kMessageYaw, 1.0f, 32);
  EXPECT_NEAR(forwardOf(camera).heading(), kPi / 4, 0.01f);
}

TEST_F(FlightCameraTest, TheRotatingCameraSwitchesTargetsOnlyWhenSwitchedOnWithout) {
  SpaceObject* first = target(Vector(0, 0, 0), 5.0f, "first");
  SpaceObject* second = target(Vector(500, 0, 0), 5.0f, "second");
  // Switched on without a shared target: it picks the first of list 0 and
  // message 36 moves on.
  auto* camera = selected(new (MM_HERE) RotoCamera(kLists), nullptr);
  camera->setMessageQueue(&queue);
  EXPECT_FALSE(camera->isLocked());
  steps(1);
  EXPECT_EQ(TransitionCamera::sharedTargetObject(), first);
  stepWith(queue, RotoCamera::kMessageSwitch, 1.0f);
  EXPECT_EQ(TransitionCamera::sharedTargetObject(), second);
  EXPECT_NEAR(camera->getTransitionTime(), 2.0f - kStep, 1e-4f);
  stepWith(queue, RotoCamera::kMessageSwitch, -1.0f);
  EXPECT_EQ(TransitionCamera::sharedTargetObject(), first);
  // Switched on again with the target there: locked.
  camera->deactivate();
  camera->activate();
  EXPECT_TRUE(camera->isLocked());
  stepWith(queue, RotoCamera::kMessageSwitch, 1.0f);
  EXPECT_EQ(TransitionCamera::sharedTargetObject(), first);
}

TEST_F(FlightCameraTest, CamerasWithNothingToShowKeepTheirPose) {
  // An empty list 0: no target to switch to, which is not fatal.
  auto* roto = selected(new (MM_HERE) RotoCamera(kLists), nullptr);
  auto* track = selected(new (MM_HERE) TrackCamera(kLists), nullptr);
  roto->setMessageQueue(&queue);
  track->setMessageQueue(&queue);
  for (TransitionCamera* camera : {static_cast<TransitionCamera*>(roto), static_cast<TransitionCamera*>(track)}) {
    camera->move(10.0f, 20.0f, 30.0f);
    camera->yaw(0.5f);
  }
  const Xform rotoPose = roto->getLocal();
  const Xform trackPose = track->getLocal();
  queue.event(RotoCamera::kMessageSwitch, 1.0f, intptr_t(0));
  queue.event(TrackCamera::kMessageSwitch, -1.0f, intptr_t(0));
  queue.mark();
  steps(40);
  queue.consume();
  for (int32_t i = 0; i < 12; ++i) {
    EXPECT_NEAR(roto->getLocal().m[i], rotoPose.m[i], 1e-4f) << i;
    EXPECT_NEAR(track->getLocal().m[i], trackPose.m[i], 1e-4f) << i;
  }
  EXPECT_EQ(TransitionCamera::sharedTargetObject(), nullptr);
}

TEST_F(FlightCameraTest, TheSharedTargetGoesOnceWithTheLastTransitionCamera) {
  SpaceObject* shown = target(Vector(0, 0, 0));
  // The chase view and the missile view both used to delete it.
  auto chase = std::make_unique<ChaseCamera>(kLists);
  auto missile = std::make_unique<ChaseCamera>(kLists);
  auto roto = std::make_unique<RotoCamera>(kLists);
  chase->setTarget(shown);
  Target* shared = TransitionCamera::sharedTarget();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->getTarget(), shown);
  missile.reset();
  EXPECT_EQ(TransitionCamera::sharedTarget(), shared);
  EXPECT_EQ(TransitionCamera::sharedTargetObject(), shown);
  EXPECT_TRUE(chase->render(true));
  chase.reset();
  EXPECT_EQ(TransitionCamera::sharedTargetObject(), shown);
  roto.reset();
  EXPECT_EQ(TransitionCamera::sharedTarget(), nullptr);
  // A new flight's first transition camera makes a new one.
  TrackCamera track(kLists);
  EXPECT_NE(TransitionCamera::sharedTarget(), nullptr);
  EXPECT_EQ(TransitionCamera::sharedTargetObject(), nullptr);
}

TEST_F(FlightCameraTest, TransitionsStartFromTheLastDrawnViewAndNeverOvershoot) {
  SpaceObject* shown = target(Vector(0, 0, 200));
  auto* chase = view(new (MM_HERE) ChaseCamera(kLists));
  chase->setFactors(3.5f, 5.0f, 7.5f);
  chase->setTarget(shown);
  // The last drawn pose is handed on by the transition cameras' render.
  Xform last;
  last.m[3] = -40.0f;
  TransitionCamera::setLastDrawnPose(last);
  chase->activate();
  EXPECT_FLOAT_EQ(chase->getTransitionTime(), 3.0f);
  EXPECT_VECTOR_NEAR(positionOf(chase), Vector(-40, 0, 0), 1e-4f);
  // Half-way through the glide the camera is between, never past the goal.
  float previous = std::sqrt(Vector::distance(positionOf(chase), Vector(0, 5, 175)));
  for (int32_t i = 0; i < 100; ++i) {
    steps(1);
    const float left = std::sqrt(Vector::distance(positionOf(chase), Vector(0, 5, 175)));
    EXPECT_LE(left, previous + 1e-3f) << i;
    previous = left;
  }
  // A step longer than the time left arrives exactly.
  chase->setTransitionTime(0.01f);
  chase->alter(1.0f);
  EXPECT_VECTOR_NEAR(positionOf(chase), Vector(0, 5, 175), 1e-3f);
  // A goal more than 1000 units away is jumped to at once.
  shown->localTransform().m[11] = 5000.0f;
  shown->updateWorldTransform();
  chase->setTransitionTime(3.0f);
  chase->alter(kStep);
  EXPECT_VECTOR_NEAR(positionOf(chase), Vector(0, 5, 4975), 1e-2f);
  EXPECT_FLOAT_EQ(chase->getTransitionTime(), 0.0f);
}

TEST_F(FlightCameraTest, AWorldUpChaseBehindAShipClimbingStraightUpStaysFinite) {
  SpaceObject* climber = target(Vector(0, 0, 0), 5.0f);
  climber->pitch(-kPi / 2);
  auto* chase = selected(new (MM_HERE) ChaseCamera(kLists), climber);
  chase->setFactors(3.5f, 5.0f, 7.5f);
  chase->setUpMode(0);
  steps(200);
  EXPECT_VECTOR_NEAR(positionOf(chase), Vector(0, -20, 0), 0.01f);
  for (int32_t i = 0; i < 12; ++i) EXPECT_TRUE(std::isfinite(chase->getWorld().m[i])) << i;
}

TEST_F(FlightCameraTest, TheChaseZoomStaysWithinItsLimits) {
  SpaceObject* shown = target(Vector(0, 0, 0));
  SpaceControl* control = attachIdle(shown);
  auto* chase = selected(new (MM_HERE) ChaseCamera(kLists), shown);
  ASSERT_EQ(chase->getZoomQueue(), &control->getFirstQueue());
  struct Case {
    float minimum, current, maximum, value;
    int32_t steps;
    float expected;
  };
  // 10 factor units a second at full deflection; 46 positive zooms in.
  const Case cases[] = {{0.0f, 20.0f, 5000.0f, 1.0f, 16, 15.0f},
                        {0.0f, 20.0f, 5000.0f, 1.0f, 200, 0.0f},
                        {0.0f, 4999.0f, 5000.0f, -1.0f, 32, 5000.0f},
                        {3.5f, 5.0f, 7.5f, -1.0f, 32, 7.5f}};
  ControlMessageQueue& zoom = control->getFirstQueue();
  for (const Case& c : cases) {
    chase->setFactors(c.minimum, c.current, c.maximum);
    for (int32_t i = 0; i < c.steps; ++i) {
      zoom.event(ChaseCamera::kMessageZoom, c.value, intptr_t(0));
      zoom.mark();
      chase->alter(kStep);
      zoom.consume();
    }
    EXPECT_NEAR(chase->getFactor(), c.expected, 1e-3f);
  }
}

TEST_F(FlightCameraTest, AChaseCameraGivenNoTargetIsFatal) {
  ChaseCamera chase(kLists);
  EXPECT_EXIT(chase.setTargetObj(nullptr), testing::ExitedWithCode(1), "ChaseCamera::setTargetObj -- no target object");
}

TEST_F(FlightCameraTest, TheFlybyCameraJumpsAheadOnlyPastTwentyFiveRadii) {
  SpaceObject* shown = target(Vector(100, 0, 50), 5.0f);
  auto* camera = selected(new (MM_HERE) FlybyCamera(kLists), shown);
  EXPECT_FLOAT_EQ(camera->getRangeLimit(), 125.0f);
  steps(1);
  EXPECT_VECTOR_NEAR(positionOf(camera), Vector(120, 10, 100), 1e-3f);
  struct Case {
    float x;       // the target moves there
    Vector where;  // and the camera is here
  };
  const Case cases[] = {{220.0f, {120, 10, 100}}, {300.0f, {320, 10, 100}}};
  for (const Case& c : cases) {
    shown->localTransform().m[3] = c.x;
    shown->updateWorldTransform();
    steps(1);
    EXPECT_VECTOR_NEAR(positionOf(camera), c.where, 1e-3f);
  }
  // Without a target it holds its last pose.
  const Vector held = positionOf(camera);
  SpaceflightWorld::removeObject(shown, SpaceflightWorld::kShips, true);
  steps(3);
  EXPECT_VECTOR_NEAR(positionOf(camera), held, 1e-4f);
}

TEST_F(FlightCameraTest, AStillCameraSelectedAgainIsPlacedAgain) {
  SpaceObject* shown = target(Vector(0, 0, 0), 2.0f);
  for (const bool tracking : {true, false}) {
    auto* camera = selected(new (MM_HERE) StillCamera(kLists), shown);
    camera->setTracking(tracking);
    camera->setPlaceAgain(true);
    steps(1);
    EXPECT_VECTOR_NEAR(positionOf(camera), Vector(0, 0, -3), 1e-4f);
    shown->localTransform().m[3] = 50.0f;
    shown->updateWorldTransform();
    steps(1);
    EXPECT_VECTOR_NEAR(positionOf(camera), Vector(0, 0, -3), 1e-4f);
    // A tracking camera turns to the target, the other looks on ahead.
    EXPECT_NEAR(forwardOf(camera).x, tracking ? 50.0f / std::sqrt(2509.0f) : 0.0f, 1e-3f);
    camera->setPlaceAgain(true);
    steps(1);
    EXPECT_VECTOR_NEAR(positionOf(camera), Vector(50, 0, -3), 1e-4f);
    shown->localTransform().m[3] = 0.0f;
    shown->updateWorldTransform();
  }
}

TEST_F(FlightCameraTest, TheTrackingCameraLooksWhereItsObjectLooks) {
  SpaceObject* tracked = target(Vector(0, 0, 0), 5.0f, "tracked");
  SpaceObject* enemy = target(Vector(0, 0, 300), 5.0f, "enemy");
  // The tracked ship rolled by 90 degrees; its target ahead and up.
  tracked->roll(kPi / 2);
  tracked->getTarget().setTarget(enemy, false);
  auto* camera = selected(new (MM_HERE) TrackCamera(kLists), tracked);
  steps(160);
  // Up on screen is the tracked ship's up axis (world -x after the roll).
  const Xform& pose = camera->getWorld();
  EXPECT_VECTOR_NEAR(Vector(pose.m[1], pose.m[5], pose.m[9]), Vector(-1, 0, 0), 0.02f);
  // Facing the enemy from above (its up) and behind the tracked ship.
  const Vector toEnemy = positionOf(enemy) - positionOf(camera);
  EXPECT_VECTOR_NEAR(forwardOf(camera), toEnemy * (1.0f / std::sqrt(toEnemy.lengthSquared())), 0.02f);
  EXPECT_EQ(camera->getLastSeenTarget(), enemy);
  // A new target of the tracked ship: at least 0.5 s of glide.
  tracked->getTarget().setTarget(nullptr, false);
  steps(1);
  EXPECT_GT(camera->getTransitionTime(), 0.4f);
}

TEST_F(FlightCameraTest, TheWingCameraStepsThroughListZeroFromInside) {
  SpaceObject* a = target(Vector(0, 0, 0), 5.0f, "a");
  SpaceObject* b = target(Vector(100, 0, 0), 5.0f, "b");
  SpaceObject* c = target(Vector(200, 0, 0), 5.0f, "c");
  auto* camera = selected(new (MM_HERE) WingCamera(kLists), a);
  camera->setMessageQueue(&queue);
  EXPECT_EQ(camera->getIgnoredObject(), a);
  struct Step {
    float value;
    SpaceObject* shown;
  };
  // The first message after switching on only arms the camera.
  const Step table[] = {{1.0f, a}, {1.0f, b}, {1.0f, c}, {1.0f, a}, {-1.0f, c}, {0.0f, b}};
  for (const Step& s : table) {
    stepWith(queue, WingCamera::kMessageCycle, s.value);
    EXPECT_EQ(camera->getTargetObject(), s.shown) << s.shown->getName();
    EXPECT_EQ(camera->getIgnoredObject(), s.shown);
  }
  gl.calls.clear();
  EXPECT_TRUE(camera->render(true));
  EXPECT_VECTOR_NEAR(positionOf(camera), positionOf(b), 1e-4f);
  // Its name and the title; neither while names are hidden.
  EXPECT_GT(gl.count("drawBitmap"), 0);
  CStarCamera::setCameraNameSwitch(0);
  gl.calls.clear();
  EXPECT_TRUE(camera->render(true));
  EXPECT_EQ(gl.count("drawBitmap"), 0);
  // Switched off it ignores the messages.
  camera->deactivate();
  stepWith(queue, WingCamera::kMessageCycle, 1.0f);
  EXPECT_EQ(camera->getTargetObject(), b);
}

TEST_F(FlightCameraTest, AFixedViewWithoutItsTargetDrawsNothing) {
  SpaceObject* ship = target(Vector(0, 0, 0));
  auto* camera = selected(new (MM_HERE) FixedViewCamera(kLists, ship), ship);
  EXPECT_EQ(camera->getIgnoredObject(), ship);
  EXPECT_TRUE(camera->render(true));
  camera->setTarget(nullptr);
  gl.calls.clear();
  EXPECT_FALSE(camera->render(true));
  EXPECT_EQ(gl.count("putPixel"), 0);
}

TEST_F(FlightCameraTest, DustFollowsTheSwitchAndANewViewport) {
  DustCamera camera(kLists, 1.0f);
  EXPECT_EQ(camera.getDustShownCount(), 1);
  const int32_t lists = camera.getListCount();
  camera.hideDust();
  camera.hideDust();
  EXPECT_EQ(camera.getDustShownCount(), 0);
  EXPECT_EQ(camera.getListCount(), lists - 1);
  camera.showDust();
  camera.showDust();
  EXPECT_EQ(camera.getDustShownCount(), 1);
  EXPECT_EQ(camera.getListCount(), lists);
  Appearance* before = camera.getDustObject()->getAppearance();
  camera.setViewport(0, 0, 319, 239);
  EXPECT_NE(camera.getDustObject()->getAppearance(), before);
  DustCamera::install();
  ASSERT_NE(DustCamera::getDebugPage(), nullptr);
  DustCamera::remove();
  EXPECT_EQ(DustCamera::getDebugPage(), nullptr);
}

}  // namespace
