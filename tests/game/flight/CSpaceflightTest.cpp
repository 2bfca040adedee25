// The flight screen: the sixteen views made in their order with their names
// and titles (and in the world's extra list), view 0's three display
// states, the still views placed again while the chase view is left alone,
// the missile trigger once per joystick chord, the end countdown with its
// music fade and the stop at 5 s, the autopilot's start delay and its
// refusal after a hostile is seen, the debug key sequence, the input map
// behind the window, the input marks on the player's control, the hooks
// the screen fills, the action-sphere search, and the world render that
// switches off views that draw nothing.
#include "game/flight/CSpaceflight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraFixture.h"
#include "databuild/CockpitWriter.h"
#include "databuild/InputMapWriter.h"
#include "engine/engine/ControlMessageQueue.h"
#include "engine/graphics/Material.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/String.h"
#include "game/flight/AutopilotCamera.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/ChaseCamera.h"
#include "game/flight/DeathCamera.h"
#include "game/flight/FixedViewCamera.h"
#include "game/flight/FlybyCamera.h"
#include "game/flight/PlayerControl.h"
#include "game/flight/RotoCamera.h"
#include "game/flight/StillCamera.h"
#include "game/flight/TrackCamera.h"
#include "game/flight/WingCamera.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/Options.h"
#include "host/Platform.h"
#include "platform/win95/Clock.h"
#include "platform/win95/InputMap.h"
#include "platform/win95/Sound.h"
#include "platform/win95/Wind.h"

namespace {

constexpr int32_t kKeyA = 0x1e;
constexpr int32_t kKeyQ = 0x10;
constexpr int32_t kKeyF1 = 0x3b;
constexpr int32_t kViewMessage = 27;
constexpr int32_t kCockpitStrings = 64;
// The program's own debug access code, in order.
constexpr int32_t kDebugKeys[CSpaceflight::kDebugKeyCount] = {0x1f, 0x14, 0x1e, 0x13, 0x21, 0x17, 0x13, 0x12};

class CSpaceflightTest : public CameraFixture {
 protected:
  void SetUp() override {
    CameraFixture::SetUp();
    databuild::InputMapSource map;
    map.pages.push_back({0, {{kKeyF1, kViewMessage, 1.0f, 0, 0.0f}}, {}, {}, {}});
    writeFile("win95/inputmap.iff", databuild::inputMapFile(map));
    writeHull();
    writeShip("fighter", fighterSource());
    // The cockpit view reads the ship's cockpit file (one without gauges)
    // and the texts of the language file "cockpit".
    writeFile(databuild::cockpitPath("fighter"), databuild::cockpitFile(databuild::CockpitSource{}));
    databuild::LanguageSectionSource texts;
    texts.language = LanguageManager::getLanguage() != nullptr ? LanguageManager::getLanguage() : "English";
    texts.section = "Cockpit";
    for (int32_t i = 0; i < kCockpitStrings; ++i) texts.strings.push_back({"text " + std::to_string(i), 0, 0});
    writeFile("language/cockpit." + databuild::languageCode(LanguageManager::getLanguage()),
              databuild::languageFile({texts}));
    writePicture(1505);
  }
  void TearDown() override {
    delete flight;
    flight = nullptr;
    CameraFixture::TearDown();
  }

  // The screen, with the player's ship in list 0 and the views made.
  void fly() {
    flight = new (MM_HERE) CSpaceflight;
    player = launch("fighter", "player");
    player->setSide(0);
    CSpaceflight::setPlayerShip(player);
    CSpaceflight::createViews();
  }

  // Frames on the virtual clock: about 1/32 s each, as the frame loop runs
  // them (update, then draw).
  void startClock() {
    host::selectPlatform({"headless", 0, ""});
    Clock::install(32.0f, 4.0f);
    Wind::setActivityState(Wind::kRunning);
    Clock::update();
  }
  void frame() {
    Clock::endFrame();
    Clock::update();
    flight->update();
    flight->draw();
  }
  // Frames until the clock has moved on by the seconds.
  void frames(float seconds) {
    const float end = Clock::totalTime() + seconds;
    while (Clock::totalTime() < end) frame();
  }

  IoWinResult send(int32_t type, int32_t code = 0, float value = 0.0f) {
    IoWinEvent event;
    event.type = type;
    event.code = code;
    event.value = value;
    return flight->processEvent(&event);
  }
  // How many messages of the id wait in the input map's queue.
  static int32_t waiting(int32_t id) {
    ControlMessageQueue* queue = CSpaceflight::getInputMap()->getQueue();
    int32_t count = 0;
    for (queue->rewind(); !queue->atEnd(); queue->next()) {
      int32_t seen = 0;
      queue->get(&seen, static_cast<float*>(nullptr), nullptr);
      if (seen == id) count += 1;
    }
    return count;
  }
  static int32_t activeViews() {
    int32_t active = 0;
    for (int32_t i = 0; i < CSpaceflight::kViewCount; ++i) active += CSpaceflight::getView(i)->isActive() ? 1 : 0;
    return active;
  }

  // Sphere 1 of the flight (the nav point the player flies to) at the
  // position, with the radius; spheres 1 .. count - 1 are made the same way.
  static CActionSphere* useSphere(int32_t slot, Vector position, float radius) {
    CActionSphere* sphere = SpaceflightWorld::getSphere(slot);
    sphere->installed = 1;
    sphere->radius = radius;
    sphere->localTransform().m[3] = position.x;
    sphere->localTransform().m[7] = position.y;
    sphere->localTransform().m[11] = position.z;
    sphere->updateWorldTransform();
    return sphere;
  }

  CSpaceflight* flight = nullptr;
  Ship* player = nullptr;
};

TEST_F(CSpaceflightTest, MakesTheSixteenViewsInTheirOrderWithNamesAndTitles) {
  fly();
  struct Expected {
    int32_t index;
    const char* name;
    int32_t title;
    bool (*isClass)(Object*);
  };
  const Expected expected[] = {
      {0, "cockpit", 186, [](Object* o) { return dynamic_cast<Cockpit*>(o) != nullptr; }},
      {1, "leftcam", 187, [](Object* o) { return dynamic_cast<FixedViewCamera*>(o) != nullptr; }},
      {2, "rightcam", 188, [](Object* o) { return dynamic_cast<FixedViewCamera*>(o) != nullptr; }},
      {3, "rearcam", 189, [](Object* o) { return dynamic_cast<FixedViewCamera*>(o) != nullptr; }},
      {4, "chasecam", 190, [](Object* o) { return dynamic_cast<ChaseCamera*>(o) != nullptr; }},
      {5, "rotocam", 191, [](Object* o) { return dynamic_cast<RotoCamera*>(o) != nullptr; }},
      {13, "trackcam", 270, [](Object* o) { return dynamic_cast<TrackCamera*>(o) != nullptr; }},
      {6, "wingcam", 192, [](Object* o) { return dynamic_cast<WingCamera*>(o) != nullptr; }},
      {7, "stunning flybycam", 271, [](Object* o) { return dynamic_cast<FlybyCamera*>(o) != nullptr; }},
      {10, "autocam", 0, [](Object* o) { return dynamic_cast<AutopilotCamera*>(o) != nullptr; }},
      {11, "deathcam", 0, [](Object* o) { return dynamic_cast<DeathCamera*>(o) != nullptr; }},
      {12, "ejectcam", 0, [](Object* o) { return dynamic_cast<StillCamera*>(o) != nullptr; }},
      {9, "non-tracking stillcam", 0, [](Object* o) { return dynamic_cast<StillCamera*>(o) != nullptr; }},
      {8, "tracking stillcam", 0, [](Object* o) { return dynamic_cast<StillCamera*>(o) != nullptr; }},
      {14, "misscam", 290, [](Object* o) { return dynamic_cast<ChaseCamera*>(o) != nullptr; }},
      {15, "victim camera", 0, [](Object* o) { return dynamic_cast<FlybyCamera*>(o) != nullptr; }},
  };
  ObjectList& extra = *SpaceflightWorld::getExtraList();
  ASSERT_EQ(extra.getCount(), CSpaceflight::kViewCount);
  for (int32_t i = 0; i < CSpaceflight::kViewCount; ++i) {
    const Expected& e = expected[i];
    CStarCamera* view = CSpaceflight::getView(e.index);
    ASSERT_NE(view, nullptr) << e.name;
    EXPECT_EQ(extra.get(i), view) << e.name;
    EXPECT_STREQ(view->getName(), e.name);
    EXPECT_EQ(view->getTitle(), e.title) << e.name;
    EXPECT_TRUE(e.isClass(view)) << e.name;
    // The world's lists 0 to 4 (and the view's own dust and sky lists).
    for (int32_t list = SpaceflightWorld::kShips; list <= SpaceflightWorld::kLights; ++list) {
      bool attached = false;
      for (int32_t k = 0; k < view->getListCount(); ++k) attached |= view->getList(k) == SpaceflightWorld::getList(list);
      EXPECT_TRUE(attached) << e.name << " list " << list;
    }
  }
  // The views that show the player ship from the start.
  for (int32_t index : {1, 2, 3, 4, 5, 6, 7, 10, 12, 13}) {
    EXPECT_EQ(CSpaceflight::getView(index)->getTargetObject(), player) << index;
  }
  EXPECT_EQ(CSpaceflight::getView(8)->getTargetObject(), nullptr);
  EXPECT_EQ(CSpaceflight::getView(14)->getTargetObject(), nullptr);
  EXPECT_TRUE(static_cast<StillCamera*>(CSpaceflight::getView(8))->isTracking());
  EXPECT_FALSE(static_cast<StillCamera*>(CSpaceflight::getView(9))->isTracking());
  EXPECT_TRUE(static_cast<ChaseCamera*>(CSpaceflight::getView(4))->isRaised());
  EXPECT_FALSE(static_cast<ChaseCamera*>(CSpaceflight::getView(14))->isRaised());
  for (int32_t index : {4, 14}) {
    auto* chase = static_cast<ChaseCamera*>(CSpaceflight::getView(index));
    EXPECT_FLOAT_EQ(chase->getMinimumFactor(), 3.5f);
    EXPECT_FLOAT_EQ(chase->getFactor(), 5.0f);
    EXPECT_FLOAT_EQ(chase->getMaximumFactor(), 7.5f);
  }
  // The cockpit: the world's list 0 as its own list, made for the player.
  auto* cockpit = static_cast<Cockpit*>(CSpaceflight::getView(0));
  EXPECT_EQ(cockpit->getShip(), player);
  EXPECT_EQ(cockpit->getObjectList(0), SpaceflightWorld::getList(SpaceflightWorld::kShips));
  // Only the cockpit is on.
  EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kCockpitView);
  EXPECT_EQ(activeViews(), 1);
  EXPECT_TRUE(cockpit->isActive());

  CSpaceflight::destroyViews();
  EXPECT_EQ(extra.getCount(), 0);
  EXPECT_EQ(CSpaceflight::getView(0), nullptr);
  EXPECT_EQ(CSpaceflight::getCurrentView(), -1);
}

TEST_F(CSpaceflightTest, MakingTheViewsWithoutAPlayerShipIsFatal) {
  flight = new (MM_HERE) CSpaceflight;
  EXPECT_EXIT(CSpaceflight::createViews(), testing::ExitedWithCode(1), "CSpaceflight::createViews - playerShip is NULL");
}

TEST_F(CSpaceflightTest, ChoosingTheCockpitAgainCyclesItsThreeDisplayStates) {
  fly();
  auto* cockpit = static_cast<Cockpit*>(CSpaceflight::getView(CSpaceflight::kCockpitView));
  struct State {
    bool structure;
    bool gauges;
  };
  // Full, gauges without struts, world only, full again.
  const State states[] = {{true, true}, {false, true}, {false, false}, {true, true}, {false, true}};
  for (const State& state : states) {
    EXPECT_EQ(cockpit->isStructureShown(), state.structure);
    EXPECT_EQ(cockpit->areGaugesShown(), state.gauges);
    EXPECT_EQ(cockpit->getStructureList()->getCount(), state.structure ? 1 : 0);
    EXPECT_TRUE(cockpit->isActive());
    CSpaceflight::switchView(CSpaceflight::kCockpitView, nullptr);
  }
  // From another view the cockpit comes back as it was left.
  CSpaceflight::switchView(CSpaceflight::kChaseView, nullptr);
  EXPECT_FALSE(cockpit->isActive());
  CSpaceflight::switchView(CSpaceflight::kCockpitView, nullptr);
  EXPECT_TRUE(cockpit->isActive());
  EXPECT_FALSE(cockpit->areGaugesShown());
  EXPECT_EQ(activeViews(), 1);
}

TEST_F(CSpaceflightTest, AStillViewIsPlacedAgainTheChaseViewIsLeftAlone) {
  fly();
  for (int32_t index : {CSpaceflight::kTrackingStillView, CSpaceflight::kStillView, CSpaceflight::kEjectView}) {
    auto* still = static_cast<StillCamera*>(CSpaceflight::getView(index));
    CSpaceflight::switchView(index, player);
    EXPECT_TRUE(still->getPlaceAgain()) << index;
    steps(1);
    EXPECT_FALSE(still->getPlaceAgain()) << index;
    // Chosen again while current: placed again.
    CSpaceflight::switchView(index, nullptr);
    EXPECT_TRUE(still->getPlaceAgain()) << index;
    EXPECT_TRUE(still->isActive()) << index;
    EXPECT_EQ(CSpaceflight::getCurrentView(), index);
    EXPECT_EQ(activeViews(), 1);
  }
  auto* chase = static_cast<ChaseCamera*>(CSpaceflight::getView(CSpaceflight::kChaseView));
  CSpaceflight::switchView(CSpaceflight::kChaseView, nullptr);
  EXPECT_FLOAT_EQ(chase->getTransitionTime(), TransitionCamera::kActivateSeconds);
  steps(4);
  chase->setTransitionTime(0.0f);
  // Chosen again while current: not switched on again (no new glide).
  CSpaceflight::switchView(CSpaceflight::kChaseView, nullptr);
  EXPECT_FLOAT_EQ(chase->getTransitionTime(), 0.0f);
  EXPECT_TRUE(chase->isActive());
  EXPECT_EQ(activeViews(), 1);
}

TEST_F(CSpaceflightTest, TheMissileViewTakesItsTargetWithoutAGlide) {
  fly();
  SpaceObject* missile = target(Vector(0, 0, 200), 1.0f, "missile");
  CSpaceflight::switchView(CSpaceflight::kMissileView, missile);
  auto* view = static_cast<ChaseCamera*>(CSpaceflight::getView(CSpaceflight::kMissileView));
  EXPECT_EQ(view->getTargetObject(), missile);
  EXPECT_FLOAT_EQ(view->getTransitionTime(), 0.0f);
  EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kMissileView);
  EXPECT_FALSE(CSpaceflight::getView(CSpaceflight::kCockpitView)->isActive());
}

TEST_F(CSpaceflightTest, AChoiceOfViewEndsTheScriptCameras) {
  fly();
  auto* script = new (MM_HERE) StillCamera(CStarCamera::kViewListCapacity);
  ASSERT_TRUE(SpaceflightWorld::addObject(script, SpaceflightWorld::kCameras));
  ASSERT_TRUE(script->isActive());
  CSpaceflight::switchView(CSpaceflight::kRearView, nullptr);
  EXPECT_FALSE(script->isActive());
  script->activate();
  CSpaceflight::deactivateScriptCameras();
  EXPECT_FALSE(script->isActive());
  EXPECT_TRUE(CSpaceflight::getView(CSpaceflight::kRearView)->isActive());
  script->activate();
  CSpaceflight::deactivateViews();
  EXPECT_FALSE(script->isActive());
  EXPECT_EQ(activeViews(), 0);
  EXPECT_EQ(CSpaceflight::getCurrentView(), -1);
}

TEST_F(CSpaceflightTest, BothJoystickButtonsFireOneMissilePerChord) {
  fly();
  send(IWE_JOYSTICK_BUTTON_DOWN, 0);
  EXPECT_EQ(waiting(13), 0);
  send(IWE_JOYSTICK_BUTTON_DOWN, 1);
  EXPECT_EQ(waiting(13), 1);
  // Held on through other events: still the one missile.
  for (int32_t i = 0; i < 6; ++i) send(i % 2 == 0 ? IWE_MOUSE_MOVED : IWE_JOYSTICK_AXIS, 0, 0.5f);
  send(IWE_JOYSTICK_BUTTON_DOWN, 2);
  EXPECT_EQ(waiting(13), 1);
  // A released button ends the chord; pressing it again is a new one.
  send(IWE_JOYSTICK_BUTTON_UP, 1);
  send(IWE_MOUSE_MOVED);
  EXPECT_EQ(waiting(13), 1);
  send(IWE_JOYSTICK_BUTTON_DOWN, 1);
  EXPECT_EQ(waiting(13), 2);
  send(IWE_MOUSE_MOVED);
  EXPECT_EQ(waiting(13), 2);
  // Restarted input lets go of both buttons: one alone is no chord.
  send(IWE_INPUT_RESTARTED);
  send(IWE_JOYSTICK_BUTTON_DOWN, 0);
  EXPECT_EQ(waiting(13), 2);
  send(IWE_JOYSTICK_BUTTON_DOWN, 1);
  EXPECT_EQ(waiting(13), 3);
}

// Every event marks the player's control as having seen input; under mouse
// control (and only then) cursor buttons 0 and 1 are its two mouse buttons.
TEST_F(CSpaceflightTest, EventsMarkThePlayersControlAndMouseControlGivesItTheButtons) {
  fly();
  // The control's afterburner sound comes from the sound pool.
  Sound::install();
  auto* control = new (MM_HERE) PlayerControl(CSpaceflight::getInputMap());
  player->setControl(control);
  const int32_t savedControlType = Options::applied.varControlType;
  EXPECT_FALSE(control->isInputSeen());
  send(IWE_KEY_UP, kKeyQ);
  EXPECT_TRUE(control->isInputSeen());

  Options::applied.varControlType = 0;
  send(IWE_BUTTON_DOWN, 0);
  EXPECT_FALSE(control->isMouseButtonDown(0));

  Options::applied.varControlType = 1;
  struct Case {
    int32_t type;
    int32_t button;
    bool left;
    bool right;
  };
  const Case cases[] = {
      {IWE_BUTTON_DOWN, 0, true, false}, {IWE_BUTTON_DOWN, 1, true, true}, {IWE_BUTTON_DOWN, 2, true, true},
      {IWE_BUTTON_UP, 0, false, true},   {IWE_BUTTON_UP, 3, false, true},  {IWE_BUTTON_UP, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.button));
    send(c.type, c.button);
    EXPECT_EQ(control->isMouseButtonDown(0), c.left);
    EXPECT_EQ(control->isMouseButtonDown(1), c.right);
  }
  Options::applied.varControlType = savedControlType;
  player->setControl(nullptr);
  Sound::remove();
}

TEST_F(CSpaceflightTest, KeysGoThroughTheInputMap) {
  fly();
  EXPECT_EQ(send(IWE_KEY_DOWN, kKeyF1), IWR_HANDLED);
  EXPECT_EQ(waiting(kViewMessage), 1);
  EXPECT_EQ(send(IWE_KEY_UP, kKeyF1), IWR_PASS);
  // A key the map does not bind is not the screen's.
  EXPECT_EQ(send(IWE_KEY_DOWN, kKeyQ), IWR_PASS);
  EXPECT_EQ(waiting(kViewMessage), 1);
}

TEST_F(CSpaceflightTest, TheDebugKeysSwitchDebugModeOnOnlyInOneUnbrokenRun) {
  fly();
  // Seven right keys, a wrong one, then the last: nothing.
  for (int32_t i = 0; i < 7; ++i) send(IWE_KEY_DOWN, kDebugKeys[i]);
  send(IWE_KEY_DOWN, kKeyQ);
  send(IWE_KEY_DOWN, kDebugKeys[7]);
  EXPECT_FALSE(CSpaceflight::isDebugMode());
  // Key releases and other events between the keys do not count.
  for (int32_t i = 0; i < 7; ++i) {
    send(IWE_KEY_DOWN, kDebugKeys[i]);
    send(IWE_KEY_UP, kDebugKeys[i]);
    send(IWE_MOUSE_MOVED);
  }
  EXPECT_FALSE(CSpaceflight::isDebugMode());
  EXPECT_EQ(CPlaqueManager::getCount(), 0);
  send(IWE_KEY_DOWN, kDebugKeys[7]);
  EXPECT_TRUE(CSpaceflight::isDebugMode());
  ASSERT_EQ(CPlaqueManager::getCount(), 1);
  EXPECT_EQ(std::string(static_cast<const char*>(CPlaqueManager::getHead()->text->getBuffer())), "[cheater!] debug features enabled\n");
  EXPECT_FLOAT_EQ(CPlaqueManager::getHead()->duration, 3.0f);
  // The next event puts the debug picture behind the stars.
  Material* before = CStarCamera::getBackgroundMaterial();
  EXPECT_TRUE(before == nullptr || before->getId() != 1505u);
  send(IWE_MOUSE_MOVED);
  ASSERT_NE(CStarCamera::getBackgroundMaterial(), nullptr);
  EXPECT_EQ(CStarCamera::getBackgroundMaterial()->getId(), 1505u);
}

TEST_F(CSpaceflightTest, ARequestedEndFadesTheMusicOverTheLastFourSecondsAndEndsAtFive) {
  startClock();
  fly();
  frame();
  CSpaceflight::noteMusicVolume(80.0f);
  CSpaceflight::requestEnd(5.0f);
  EXPECT_TRUE(CSpaceflight::isEndRequested());
  EXPECT_FLOAT_EQ(CSpaceflight::getEndTimeLeft(), 5.0f);
  const float start = Clock::totalTime();
  float last = 80.0f;
  int32_t fading = 0;
  while (!CSpaceflight::isFlightStopped() && Clock::totalTime() - start < 6.0f) {
    frame();
    if (CSpaceflight::isFlightStopped()) break;
    const float left = CSpaceflight::getEndTimeLeft();
    const float volume = CSpaceflight::getFadedMusicVolume();
    if (left >= 4.0f) {
      EXPECT_FLOAT_EQ(volume, -1.0f) << left;
    } else {
      // Linear from the noted volume down to 0.
      EXPECT_NEAR(volume, 80.0f * left / 4.0f, 1e-3f) << left;
      EXPECT_LE(volume, last);
      last = volume;
      fading += 1;
    }
  }
  EXPECT_TRUE(CSpaceflight::isFlightStopped());
  EXPECT_NEAR(Clock::totalTime() - start, 5.0f, 0.05f);
  EXPECT_GT(fading, 100);
  EXPECT_LT(last, 2.0f);
  // Stopped: the world no longer steps.
  const uint32_t steps = SpaceflightWorld::getStepCounter();
  frame();
  EXPECT_EQ(SpaceflightWorld::getStepCounter(), steps);
}

TEST_F(CSpaceflightTest, TheAutopilotWaitsFiveSecondsAtTheStartAndAfterAHostileIsSeen) {
  startClock();
  fly();
  useSphere(1, Vector(0, 0, 2000), 100.0f);
  SpaceflightWorld::buildSpheres();
  SpaceflightWorld::setCurrentSphere(1);
  ASSERT_EQ(SpaceflightWorld::getSphereCount(), 2);
  const float start = Clock::totalTime();
  frame();
  while (!CSpaceflight::autopilotAllowed() && Clock::totalTime() - start < 6.0f) frame();
  EXPECT_NEAR(Clock::totalTime() - start, 5.0f, 0.1f);
  // A hostile ship in list 0: refused, and the delay runs again.
  SpaceObject* bandit = target(Vector(0, 0, 800), 5.0f, "bandit");
  bandit->setSide(13);
  EXPECT_FALSE(CSpaceflight::autopilotAllowed());
  EXPECT_TRUE(CSpaceflight::isHostileNear());
  EXPECT_FALSE(CSpaceflight::isAutopilotDelayOver());
  SpaceflightWorld::removeObject(bandit, SpaceflightWorld::kShips, true);
  const float seen = Clock::totalTime();
  while (!CSpaceflight::autopilotAllowed() && Clock::totalTime() - seen < 6.0f) frame();
  EXPECT_NEAR(Clock::totalTime() - seen, 5.0f, 0.1f);
  EXPECT_FALSE(CSpaceflight::isHostileNear());
}

TEST_F(CSpaceflightTest, TheAutopilotRules) {
  startClock();
  fly();
  frames(5.5f);
  ASSERT_TRUE(CSpaceflight::isAutopilotDelayOver());
  // Only the main sphere: nowhere to go.
  EXPECT_FALSE(CSpaceflight::autopilotAllowed());
  // Mode 1 allows it anyway, mode 2 never.
  CSpaceflight::setAutopilotMode(CSpaceflight::kAutopilotAlways);
  EXPECT_TRUE(CSpaceflight::autopilotAllowed());
  CSpaceflight::setAutopilotMode(CSpaceflight::kAutopilotRefused);
  EXPECT_FALSE(CSpaceflight::autopilotAllowed());
  CSpaceflight::setAutopilotMode(CSpaceflight::kAutopilotNormal);
  // Inside the current sphere: no; outside: yes.
  useSphere(1, Vector(0, 0, 50), 100.0f);
  SpaceflightWorld::buildSpheres();
  SpaceflightWorld::setCurrentSphere(1);
  EXPECT_FALSE(CSpaceflight::autopilotAllowed());
  useSphere(1, Vector(0, 0, 500), 100.0f);
  EXPECT_TRUE(CSpaceflight::autopilotAllowed());
  // The restarted delay refuses it again, and so does a jump's reset.
  CSpaceflight::restartAutopilotDelay();
  EXPECT_FALSE(CSpaceflight::autopilotAllowed());
  frames(5.5f);
  EXPECT_TRUE(CSpaceflight::autopilotAllowed());
  CSpaceflight::resetAfterJump();
  EXPECT_FALSE(CSpaceflight::autopilotAllowed());
  EXPECT_FALSE(CSpaceflight::isHostileNear());
}

TEST_F(CSpaceflightTest, LaunchObjectsAndPointsFindTheOneSphereThatHoldsThem) {
  fly();
  useSphere(1, Vector(0, 0, 1000), 100.0f);
  useSphere(2, Vector(0, 0, 1150), 100.0f);
  useSphere(3, Vector(5000, 0, 0), 100.0f);
  SpaceflightWorld::buildSpheres();
  struct Case {
    Vector point;
    int32_t sphere;
  };
  const Case cases[] = {
      {{0, 0, 950}, 1}, {{0, 0, 1075}, -1}, {{0, 0, 1240}, 2}, {{5000, 50, 0}, 3}, {{0, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CSpaceflight::findSphereAt(c.point), c.sphere) << c.point.z;
    SpaceObject* carrier = makeObject("carrier", OBJECT_SHIP, 0, c.point);
    CSpaceflight::setLaunchObject(carrier);
    EXPECT_EQ(CSpaceflight::getLaunchObject(), carrier);
    EXPECT_EQ(CSpaceflight::getLaunchSphere(), c.sphere < 0 ? 0 : c.sphere) << c.point.z;
    delete carrier;
    EXPECT_EQ(CSpaceflight::getLaunchObject(), nullptr);
  }
}

TEST_F(CSpaceflightTest, TheScreenFillsTheFlightHooksWhileItLives) {
  fly();
  EXPECT_EQ(FlightHooks::playerShip(), player);
  // The explosion is the death view's subject; the view on screen stays
  // (after an ejection the ejection camera keeps the pod).
  SpaceObject* explosion = target(Vector(0, 0, 100), 5.0f, "explosion");
  CSpaceflight::switchView(CSpaceflight::kEjectView, nullptr);
  FlightHooks::showDeathView(explosion);
  EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kEjectView);
  EXPECT_FALSE(CSpaceflight::getView(CSpaceflight::kDeathView)->isActive());
  EXPECT_EQ(CSpaceflight::getView(CSpaceflight::kDeathView)->getTargetObject(), explosion);
  EXPECT_EQ(CSpaceflight::getInstance(), flight);
  delete flight;
  flight = nullptr;
  EXPECT_EQ(FlightHooks::services().playerShip, nullptr);
  EXPECT_EQ(FlightHooks::services().showDeathView, nullptr);
  EXPECT_EQ(CSpaceflight::getInstance(), nullptr);
  EXPECT_EQ(CSpaceflight::getInputMap(), nullptr);
  EXPECT_EQ(CSpaceflight::getPlayerShip(), nullptr);
}

TEST_F(CSpaceflightTest, TheWorldRenderDrawsTheActiveViewsAndSwitchesOffThoseThatDrawNothing) {
  fly();
  CSpaceflight::switchView(CSpaceflight::kLeftView, nullptr);
  gl.calls.clear();
  SpaceflightWorld::render();
  EXPECT_TRUE(CSpaceflight::getView(CSpaceflight::kLeftView)->isActive());
  EXPECT_GT(gl.calls.size(), 0u);
  // Without its ship the left view draws nothing and is switched off.
  CSpaceflight::getView(CSpaceflight::kLeftView)->setTarget(nullptr);
  SpaceflightWorld::render();
  EXPECT_FALSE(CSpaceflight::getView(CSpaceflight::kLeftView)->isActive());
  // After a jump the world is not drawn for three frames.
  CSpaceflight::switchView(CSpaceflight::kChaseView, nullptr);
  SpaceflightWorld::clearForJump();
  for (int32_t i = 0; i < 3; ++i) {
    gl.calls.clear();
    SpaceflightWorld::render();
    EXPECT_TRUE(gl.calls.empty()) << i;
  }
  SpaceflightWorld::render();
  EXPECT_EQ(SpaceflightWorld::getRenderSkipCount(), 0);
}

}  // namespace
