// The script camera and its control: the three camera words (their words,
// their times in seconds and milliseconds, the script going on in the step
// the time runs out), the goal each sets from its placement record (world
// and object axes), the glide lasting the command's time although two world
// lists alter the camera, moving while hidden, a missing or dead object
// keeping the goal with one warning, foreign messages ignored, an event's
// camera word armed afresh when it interrupts another, a phase gone wrong
// being fatal, and the room in the flight's lists.
#include "game/flight/CProgramCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CameraFixture.h"
#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Crc.h"
#include "game/flight/CCameraControl.h"

namespace {

constexpr int32_t kLists = CStarCamera::kViewListCapacity;
constexpr int32_t kObjectNumber = 7;

// Each function runs one camera word on the flags, sets Done and holds.
#define CAMERA_FUNCTION(name, word)                       \
  "function " name "\n"                                   \
  "  " word " Num, X, Y, Z, Rel, Time, Ms\n"              \
  "  _Assign_Fi Done, 1\n"                                \
  "hold:\n"                                               \
  "  _Assign_Fi s0, 1\n"                                  \
  "  AI_WaitSeconds s0\n"                                 \
  "  _Goto hold\n"                                        \
  "end\n"
constexpr const char* kScripts =
    CAMERA_FUNCTION("View", "CAM_SetViewedTargetSeconds")
    CAMERA_FUNCTION("Move", "CAM_SetMoveTargetSeconds")
    CAMERA_FUNCTION("Follow", "CAM_FollowObjectSeconds")
    // While Fire is set the handler starts event 0, a camera word of its own.
    "function CamHandler\n"
    "  _Assign_Fi s3, 0\n"
    "  _If_F Fire\n  {\n    SYS_EventSet s3\n  }\n"
    "end\n"
    "function CamEvent\n"
    "  CAM_SetViewedTargetSeconds Num, X, Y, Z, Rel, EventTime, Ms\n"
    "end\n";
#undef CAMERA_FUNCTION

class CProgramCameraTest : public CameraFixture {
 protected:
  void SetUp() override {
    CameraFixture::SetUp();
    resolver->missionFlags = flagList(
        "flags\n long Num 7\n long X 0\n long Y 0\n long Z 0\n long Rel 0\n long Time 1\n long Ms 0\n"
        " long Done 0\n long Fire 0\n long EventTime 3\nend\n");
    missionCode(kScripts);
  }
  void TearDown() override {
    for (CProgramCamera* camera : cameras) CProgramCamera::leaveFlight(camera, true);
    cameras.clear();
    CameraFixture::TearDown();
  }

  void setFlag(const char* name, int32_t value) { resolver->setFlagValue(crcString(name), value); }
  // The command's operands: object number, offset, relative flag, time.
  void operands(int32_t number, Vector offset, int32_t relative, int32_t time, int32_t milliseconds) {
    setFlag("Num", number);
    setFlag("X", int32_t(offset.x));
    setFlag("Y", int32_t(offset.y));
    setFlag("Z", int32_t(offset.z));
    setFlag("Rel", relative);
    setFlag("Time", time);
    setFlag("Ms", milliseconds);
  }
  // A script camera in the flight at the origin looking along +z, hidden
  // (as every view is until one is selected), running the function.
  CProgramCamera* camera(const char* functionName) {
    auto* c = new (MM_HERE) CProgramCamera(kLists);
    c->setName("scriptcam");
    if (functionName != nullptr) c->getCameraControl()->getProgram()->start(function(functionName));
    c->deactivate();
    EXPECT_TRUE(CProgramCamera::enterFlight(c));
    cameras.push_back(c);
    return c;
  }
  // A registered ship: the object the records name by number.
  SpaceObject* numbered(Vector position, int32_t number = kObjectNumber) {
    SpaceObject* object = target(position);
    object->objectNumber = number;
    EXPECT_TRUE(ObjectRegistry::add(object));
    return object;
  }
  // The camera messages its control handed on in the last step.
  static std::vector<int32_t> cameraMessages(CProgramCamera* c) {
    std::vector<int32_t> ids;
    ControlMessageQueue& queue = c->getCameraControl()->getFirstQueue();
    for (queue.rewind(); !queue.atEnd(); queue.next()) {
      int32_t id = 0;
      queue.get(&id, static_cast<float*>(nullptr), nullptr);
      if (id >= CCameraControl::kMessageViewTarget && id <= CCameraControl::kMessageFollowObject) ids.push_back(id);
    }
    return ids;
  }
  static Vector unit(Vector v) {
    v.normalize();
    return v;
  }
  static Vector upOf(const Object* object) {
    const Xform& pose = object->getWorld();
    return Vector(pose.m[1], pose.m[5], pose.m[9]);
  }

  std::vector<CProgramCamera*> cameras;
};
using CProgramCameraDeathTest = CProgramCameraTest;

TEST_F(CProgramCameraTest, TheCameraWordsAreTheAssemblersWordsForTheirNames) {
  EXPECT_EQ(word("CAM_SetViewedTargetSeconds", 28), CCameraControl::kSetViewedTargetSeconds);
  EXPECT_EQ(word("CAM_SetMoveTargetSeconds", 28), CCameraControl::kSetMoveTargetSeconds);
  EXPECT_EQ(word("CAM_FollowObjectSeconds", 28), CCameraControl::kFollowObjectSeconds);
}

TEST_F(CProgramCameraTest, ACommandLastsItsTimeAndTheScriptGoesOnWhenItRunsOut) {
  struct Case {
    const char* function;
    int32_t time;
    int32_t milliseconds;
    int32_t message;
    // Steps of 1/32 s from arming to the step in which the word is done.
    int32_t lastingSteps;
  };
  const Case cases[] = {
      {"Move", 2500, 1, CCameraControl::kMessageMoveTarget, 80},  // 2.5 s
      {"View", 2, 0, CCameraControl::kMessageViewTarget, 64},
      {"Follow", 250, 1, CCameraControl::kMessageFollowObject, 8},
      {"Move", 0, 0, CCameraControl::kMessageMoveTarget, 1},  // done on the first step after arming
      {"Move", -3, 0, CCameraControl::kMessageMoveTarget, 1},  // taken as 0
  };
  numbered({0, 0, 100});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.time));
    operands(kObjectNumber, {0, 0, 0}, 0, c.time, c.milliseconds);
    setFlag("Done", 0);
    testing::internal::CaptureStderr();
    CProgramCamera* cam = camera(c.function);
    steps(1);  // armed: the glide time is the command's
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings.find("is negative") != std::string::npos, c.time < 0);
    EXPECT_EQ(cam->getCameraControl()->getPhase(), CCameraControl::kPhaseRunning);
    const float duration = c.milliseconds ? c.time * 0.001f : float(c.time);
    // Altered once in the step, though list 7 and the extra list both hold it.
    EXPECT_FLOAT_EQ(cam->getTransitionTime(), std::max(duration, 0.0f) > kStep ? duration - kStep : 0.0f);
    int32_t posted = 0;
    for (int32_t i = 1; i < c.lastingSteps; ++i) {
      steps(1);
      const std::vector<int32_t> ids = cameraMessages(cam);
      ASSERT_EQ(ids.size(), 1u) << "step " << i;
      EXPECT_EQ(ids[0], c.message);
      posted += 1;
    }
    EXPECT_EQ(posted, c.lastingSteps - 1);
    steps(1);  // the time runs out: nothing posted, the word is done
    EXPECT_TRUE(cameraMessages(cam).empty());
    EXPECT_EQ(cam->getCameraControl()->getPhase(), CCameraControl::kPhaseIdle);
    EXPECT_EQ(flag("Done"), 0);
    steps(1);
    EXPECT_EQ(flag("Done"), 1);
    CProgramCamera::leaveFlight(cam, true);
    std::erase(cameras, cam);
  }
}

TEST_F(CProgramCameraTest, EachCommandSetsItsGoalFromThePlacementRecord) {
  // The object at (100, 0, 50) turned a quarter turn about y; the camera at
  // the origin looking along +z.
  SpaceObject* object = numbered({100, 0, 50});
  object->yaw(1.5707964f);
  object->updateWorldTransform();
  const Vector centre = positionOf(object);
  Vector alongObject;
  object->getWorld().transformPoint({0, 0, -40}, alongObject);
  ASSERT_GT(Vector::distance(alongObject, centre + Vector(0, 0, -40)), 100.0f);
  struct Case {
    const char* function;
    Vector offset;
    int32_t relative;
    Vector position;
    Vector forward;
  };
  const Case cases[] = {
      // Turns in place towards the object's centre.
      {"View", {0, 0, 0}, 0, {0, 0, 0}, unit(centre)},
      {"View", {0, 20, 0}, 0, {0, 0, 0}, unit(centre + Vector(0, 20, 0))},
      // Goes to the point, looking from where it is towards the object.
      {"Move", {0, 20, 0}, 0, centre + Vector(0, 20, 0), unit(centre)},
      // Looks at the object from the point, which turns with the object.
      {"Follow", {0, 0, -40}, 0, centre + Vector(0, 0, -40), {0, 0, 1}},
      {"Follow", {0, 0, -40}, 1, alongObject, unit(centre - alongObject)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + (c.relative ? " relative" : " world"));
    operands(kObjectNumber, c.offset, c.relative, 10, 0);
    CProgramCamera* cam = camera(c.function);
    steps(2);  // armed, then the first record read
    EXPECT_VECTOR_NEAR(cam->getGoalPosition(), c.position, 0.01f);
    EXPECT_VECTOR_NEAR(cam->getGoalForward(), c.forward, 0.001f);
    EXPECT_VECTOR_NEAR(cam->getGoalUp(), upOf(object), 0.001f);
    CProgramCamera::leaveFlight(cam, true);
    std::erase(cameras, cam);
  }
}

TEST_F(CProgramCameraTest, AHiddenCameraGlidesOverTheCommandsTimeAndArrives) {
  SpaceObject* object = numbered({93, 0, 0});
  // 1 s: armed in step 1, the record read from step 2; the glide's 31
  // remaining steps are linear.
  operands(kObjectNumber, {0, 0, 0}, 0, 1, 0);
  CProgramCamera* cam = camera("Move");
  ASSERT_FALSE(cam->isActive());
  steps(17);
  EXPECT_NEAR(positionOf(cam).x, 93.0f * 16.0f / 31.0f, 0.05f);
  steps(15);
  EXPECT_VECTOR_NEAR(positionOf(cam), positionOf(object), 0.01f);
  EXPECT_EQ(flag("Done"), 0);
  steps(2);
  EXPECT_EQ(flag("Done"), 1);
  EXPECT_FALSE(cam->isActive());
}

// An event that interrupts a camera word runs its own camera word from the
// start: armed with its own time, not taken for the rest of the other.
TEST_F(CProgramCameraTest, AnEventInterruptingACameraWordStartsItsOwnFromTheBeginning) {
  numbered({0, 0, 100});
  operands(kObjectNumber, {0, 0, 0}, 0, 10, 0);
  CProgramCamera* cam = camera("Move");
  cam->getCameraControl()->getProgram()->setEventHandler(function("CamHandler"));
  cam->getCameraControl()->getProgram()->addEvent(function("CamEvent"));
  steps(5);
  ASSERT_EQ(cam->getCameraControl()->getPhase(), CCameraControl::kPhaseRunning);
  setFlag("Fire", 1);
  steps(1);  // the event's word is armed
  setFlag("Fire", 0);
  EXPECT_EQ(cam->getCameraControl()->getProgram()->getRunningMask(), 1u);
  EXPECT_EQ(cam->getCameraControl()->getPhase(), CCameraControl::kPhaseRunning);
  EXPECT_FLOAT_EQ(cam->getCameraControl()->getDuration(CCameraControl::kViewTarget), 3.0f);
  EXPECT_FLOAT_EQ(cam->getTransitionTime(), 3.0f - kStep);
  steps(1);
  EXPECT_EQ(cameraMessages(cam), std::vector<int32_t>{CCameraControl::kMessageViewTarget});
}

TEST_F(CProgramCameraTest, AMissingOrDeadObjectKeepsTheGoalWithOneWarning) {
  SpaceObject* object = numbered({0, 0, 100});
  operands(kObjectNumber, {0, 10, 0}, 0, 10, 0);
  CProgramCamera* cam = camera("Move");
  steps(2);
  const Vector goal = cam->getGoalPosition();
  EXPECT_VECTOR_NEAR(goal, Vector(0, 10, 100), 0.01f);
  // The object dies: the goal stays, reported once however long it runs.
  testing::internal::CaptureStderr();
  SpaceflightWorld::removeObject(object, SpaceflightWorld::kShips, true);
  steps(20);
  std::string warnings = testing::internal::GetCapturedStderr();
  const std::string text = "CProgramCamera::alter (scriptcam) - object does not exist for moveTargetSeconds!";
  ASSERT_NE(warnings.find(text), std::string::npos);
  EXPECT_EQ(warnings.find(text, warnings.find(text) + 1), std::string::npos);
  EXPECT_VECTOR_NEAR(cam->getGoalPosition(), goal, 0.001f);
  EXPECT_TRUE(std::isfinite(positionOf(cam).x));
  // A number nobody has: one more warning for the new number.
  testing::internal::CaptureStderr();
  setFlag("Num", 12345);
  steps(5);
  warnings = testing::internal::GetCapturedStderr();
  EXPECT_NE(warnings.find(text), std::string::npos);
  EXPECT_VECTOR_NEAR(cam->getGoalPosition(), goal, 0.001f);
}

TEST_F(CProgramCameraTest, MessagesThatAreNotItsOwnRecordsAreIgnored) {
  numbered({0, 0, 100});
  CProgramCamera* cam = camera(nullptr);
  const Vector before = cam->getGoalPosition();
  PlacementRecord stranger{kObjectNumber, 0, 50, 0, 0};
  ControlMessageQueue& queue = cam->getCameraControl()->getFirstQueue();
  queue.event(CCameraControl::kMessageMoveTarget, 1.0f, &stranger);
  queue.event(CCameraControl::kMessageFollowObject, 1.0f, intptr_t(12345));
  queue.mark();
  cam->alter(kStep);
  EXPECT_VECTOR_NEAR(cam->getGoalPosition(), before, 0.0f);
}

TEST_F(CProgramCameraTest, TheNameGivesItsCrc) {
  CProgramCamera* cam = camera(nullptr);
  cam->setName("Camera_Bridge");
  EXPECT_EQ(cam->getNameCrc(), crcString("Camera_Bridge"));
  EXPECT_STREQ(cam->getName(), "Camera_Bridge");
}

TEST_F(CProgramCameraTest, ACameraPastTheRoomOfTheFlightsListsIsRefusedWithAWarning) {
  // The extra list (20) full of plain views.
  std::vector<Object*> fillers;
  while (SpaceflightWorld::getExtraList()->getCount() < SpaceflightWorld::kExtraCapacity) {
    fillers.push_back(view(new (MM_HERE) DustCamera(kLists, DustCamera::kDefaultDensity)));
  }
  auto* refused = new (MM_HERE) CProgramCamera(kLists);
  refused->setName("late");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CProgramCamera::enterFlight(refused));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("script camera late is refused"), std::string::npos);
  EXPECT_EQ(SpaceflightWorld::getList(SpaceflightWorld::kCameras)->getCount(), 0);
  EXPECT_EQ(SpaceflightWorld::getAIQ()->getCount(), 0);
  // List 7 full (10) with room in the extra list.
  SpaceflightWorld::removeExtraObject(fillers.back());
  for (int32_t i = 0; i < SpaceflightWorld::kCapacities[SpaceflightWorld::kCameras]; ++i) {
    auto* c = new (MM_HERE) CProgramCamera(kLists);
    ASSERT_TRUE(SpaceflightWorld::addObject(c, SpaceflightWorld::kCameras));
  }
  const int32_t extraBefore = SpaceflightWorld::getExtraList()->getCount();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CProgramCamera::enterFlight(refused));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("script camera late is refused"), std::string::npos);
  EXPECT_EQ(SpaceflightWorld::getExtraList()->getCount(), extraBefore);
  delete refused;
}

TEST_F(CProgramCameraDeathTest, ACommandInAnImpossiblePhaseIsFatal) {
  operands(kObjectNumber, {0, 0, 0}, 0, 1, 0);
  EXPECT_EXIT(
      {
        CProgramCamera* cam = camera("Follow");
        steps(1);  // armed: the word is presented again next step
        cam->getCameraControl()->setPhase(5);
        steps(1);
      },
      testing::ExitedWithCode(1), "PB \\(qelvaro\\) CCameraControl::followObjectSeconds bad state");
}

}  // namespace
