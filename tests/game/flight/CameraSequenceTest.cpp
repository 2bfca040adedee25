// The camera sequences over the flight screen: the victim and missile
// sequences with their options and the one-at-a-time rule (a refused second
// sequence leaves the first one's claim alone), the missile's hand-over to
// a running victim sequence and the cockpit's missile handle; the takeoff
// from the demo carrier with its timing, sounds, ignored input and a ship
// that does not collide on its way out, its destructor ending a launch
// early, the carrier without a launch bay, and the mission's opener.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CameraFixture.h"
#include "databuild/CapsWriter.h"
#include "databuild/CockpitWriter.h"
#include "databuild/DemoLaunch.h"
#include "databuild/InputMapWriter.h"
#include "game/flight/MissileFixture.h"
#include "engine/graphics/LensFlare.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/Engines.h"
#include "game/flight/MissileCameraSequence.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/TakeoffSequence.h"
#include "game/flight/VictimCameraSequence.h"
#include "host/Platform.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Wind.h"

namespace {

constexpr int32_t kKeyA = 0x1e;

class CameraSequenceTest : public CameraFixture {
 protected:
  void SetUp() override {
    CameraFixture::SetUp();
    writeFile("win95/inputmap.iff", databuild::inputMapFile(databuild::InputMapSource{}));
    writeHull();
    writeShip("fighter", fighterSource());
    // The cockpit view reads the ship's cockpit file and the "cockpit" texts.
    writeFile(databuild::cockpitPath("fighter"), databuild::cockpitFile(databuild::CockpitSource{}));
    databuild::LanguageSectionSource cockpitTexts;
    cockpitTexts.language = LanguageManager::getLanguage() != nullptr ? LanguageManager::getLanguage() : "English";
    cockpitTexts.section = "Cockpit";
    cockpitTexts.strings.push_back({"text 0", 0, 0});
    writeFile("language/cockpit." + databuild::languageCode(LanguageManager::getLanguage()),
              databuild::languageFile({cockpitTexts}));
    writePicture(1505);
    for (const databuild::DemoLaunchFile& file : databuild::demoLaunchFiles()) writeFile(file.path, file.bytes);
    for (const databuild::CapsFile& file : databuild::demoCarrierFiles()) writeFile(file.path, file.bytes);
    ShipHooks::services().playEffect = [](int32_t effect) { hookLog->sounds.push_back(effect); };
    savedVictimOption = VictimCameraSequence::getOption();
    savedMissileOption = MissileCameraSequence::getOption();
    LensFlare::suppressed = false;
    startClock();
  }
  void TearDown() override {
    for (IoWin* window : windows) delete window;
    windows.clear();
    VictimCameraSequence::setOption(savedVictimOption);
    MissileCameraSequence::setOption(savedMissileOption);
    MissileCameraSequence::remove();
    TakeoffSequence::remove();
    CSpaceflight::destroyViews();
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
  CapitalShip* carrier(Vector position = Vector(0.0f, 0.0f, 500.0f)) {
    auto* ship = new (MM_HERE) CapitalShip(databuild::kDemoCarrier, 0);
    ship->setName("carrier");
    ship->objectNumber = kCarrierNumber;
    place(ship, "carrier", 0, position);
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    return ship;
  }

  void startClock() {
    host::selectPlatform({"headless", 0, ""});
    Clock::install(32.0f, 4.0f);
    Wind::setActivityState(Wind::kRunning);
    Clock::update();
  }
  // A sequence made by the test: the test deletes it when it answers 2, as
  // the window stack would.
  template <typename Sequence>
  Sequence* keep(Sequence* sequence) {
    windows.push_back(sequence);
    return sequence;
  }
  // One frame of about 1/32 s: the flight screen (the world step), then
  // every kept sequence; answers what the given one answered.
  IoWinResult frame(IoWin* watched = nullptr) {
    Clock::endFrame();
    Clock::update();
    if (flight != nullptr) flight->update();
    IoWinResult answer = IWR_PASS;
    for (size_t i = 0; i < windows.size();) {
      const IoWinResult result = windows[i]->update();
      if (windows[i] == watched) answer = result;
      if (result == IWR_DELETE_PASS) {
        delete windows[i];
        windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    return answer;
  }
  bool alive(const IoWin* window) const {
    for (const IoWin* kept : windows)
      if (kept == window) return true;
    return false;
  }
  static IoWinResult send(IoWin* window, int32_t type, int32_t code = 0) {
    IoWinEvent event;
    event.type = type;
    event.code = code;
    return window->processEvent(&event);
  }

  static constexpr int32_t kCarrierNumber = 7;
  CSpaceflight* flight = nullptr;
  Ship* player = nullptr;
  std::vector<IoWin*> windows;
  bool savedVictimOption = true;
  bool savedMissileOption = true;
};

TEST_F(CameraSequenceTest, AVictimSequenceWithTheOptionOffDeletesItselfAtOnceAndLeavesTheView) {
  fly();
  SpaceObject* victim = target(Vector(0.0f, 0.0f, 100.0f));
  VictimCameraSequence::setOption(false);
  auto* sequence = keep(new (MM_HERE) VictimCameraSequence(victim));
  EXPECT_STREQ(sequence->getName(), "Victim camera sequence");
  EXPECT_EQ(IoWinManager::stackTop(), sequence);
  EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kCockpitView);
  EXPECT_FALSE(VictimCameraSequence::isRunning());
  EXPECT_EQ(frame(sequence), IWR_DELETE_PASS);
  EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kCockpitView);
}

TEST_F(CameraSequenceTest, AVictimSequenceShowsTheVictimAndReturnsASecondAfterItIsGone) {
  fly();
  SpaceObject* victim = target(Vector(0.0f, 0.0f, 100.0f));
  auto* sequence = keep(new (MM_HERE) VictimCameraSequence(victim));
  EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kVictimView);
  EXPECT_TRUE(VictimCameraSequence::isRunning());
  EXPECT_EQ(send(sequence, IWE_KEY_DOWN, kKeyA), IWR_PASS);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(frame(sequence), IWR_PASS);
  EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kVictimView);

  ASSERT_TRUE(SpaceflightWorld::removeObject(victim, SpaceflightWorld::kShips, true));
  const float gone = Clock::totalTime();
  while (alive(sequence)) frame();
  EXPECT_NEAR(Clock::totalTime() - gone, VictimCameraSequence::kLingerSeconds, 0.1f);
  EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kCockpitView);
  EXPECT_FALSE(VictimCameraSequence::isRunning());
}

// The second of two victim sequences is refused; it must not free the first
// one's claim, or a third would take the view from the first.
TEST_F(CameraSequenceTest, ARefusedSecondSequenceLeavesTheFirstOnesClaim) {
  fly();
  SpaceObject* first = target(Vector(0.0f, 0.0f, 100.0f), 5.0f, "first");
  SpaceObject* second = target(Vector(0.0f, 50.0f, 100.0f), 5.0f, "second");
  keep(new (MM_HERE) VictimCameraSequence(first));
  auto* refused = keep(new (MM_HERE) VictimCameraSequence(second));
  EXPECT_EQ(frame(refused), IWR_DELETE_PASS);
  EXPECT_TRUE(VictimCameraSequence::isRunning());
  EXPECT_EQ(CSpaceflight::getView(CSpaceflight::kVictimView)->getTargetObject(), first);

  SpaceObject* missileObject = target(Vector(0.0f, 0.0f, 20.0f), 1.0f, "missile");
  keep(new (MM_HERE) MissileCameraSequence(missileObject));
  auto* refusedMissile = keep(new (MM_HERE) MissileCameraSequence(missileObject));
  EXPECT_EQ(frame(refusedMissile), IWR_DELETE_PASS);
  EXPECT_TRUE(MissileCameraSequence::isRunning());
}

TEST_F(CameraSequenceTest, AMissileThatDiesWhileAVictimSequenceRunsLeavesItTheView) {
  struct Case {
    const char* name;
    bool victimRunning;
    int32_t viewAfter;
  };
  const Case cases[] = {
      {"victim sequence running", true, CSpaceflight::kVictimView},
      {"alone", false, CSpaceflight::kCockpitView},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    fly();
    MissileCameraSequence::install();
    SpaceObject* missileObject = target(Vector(0.0f, 0.0f, 20.0f), 1.0f, "missile");
    auto* sequence = keep(new (MM_HERE) MissileCameraSequence(missileObject));
    EXPECT_STREQ(sequence->getName(), "missile camera sequence");
    EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kMissileView);
    EXPECT_EQ(MissileCameraSequence::getCockpitMissile(), missileObject);
    if (c.victimRunning) {
      keep(new (MM_HERE) VictimCameraSequence(target(Vector(0.0f, 0.0f, 100.0f))));
      EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kVictimView);
    }
    EXPECT_EQ(frame(sequence), IWR_PASS);
    ASSERT_TRUE(SpaceflightWorld::removeObject(missileObject, SpaceflightWorld::kShips, true));
    EXPECT_EQ(MissileCameraSequence::getCockpitMissile(), nullptr);
    EXPECT_EQ(frame(sequence), IWR_DELETE_PASS);
    EXPECT_EQ(CSpaceflight::getCurrentView(), c.viewAfter);
    EXPECT_FALSE(MissileCameraSequence::isRunning());
  }
}

TEST_F(CameraSequenceTest, WithTheMissileOptionOffTheCockpitHandleStillTakesTheMissile) {
  fly();
  MissileCameraSequence::install();
  MissileCameraSequence::setOption(false);
  SpaceObject* missileObject = target(Vector(0.0f, 0.0f, 20.0f), 1.0f, "missile");
  auto* sequence = keep(new (MM_HERE) MissileCameraSequence(missileObject));
  EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kCockpitView);
  EXPECT_EQ(MissileCameraSequence::getCockpitMissile(), missileObject);
  // A handle that is taken keeps its missile.
  SpaceObject* later = target(Vector(0.0f, 0.0f, 30.0f), 1.0f, "later");
  auto* second = keep(new (MM_HERE) MissileCameraSequence(later));
  EXPECT_EQ(MissileCameraSequence::getCockpitMissile(), missileObject);
  EXPECT_EQ(send(second, IWE_KEY_DOWN, kKeyA), IWR_PASS);
  EXPECT_EQ(send(second, IWE_SHUTDOWN), IWR_DELETE_PASS);
  EXPECT_EQ(frame(sequence), IWR_DELETE_PASS);
}

class TakeoffTest : public CameraSequenceTest {
 protected:
  void SetUp() override {
    CameraSequenceTest::SetUp();
    CCollisionManager::install();
  }
  void TearDown() override {
    CameraSequenceTest::TearDown();
    CCollisionManager::remove();
  }
  static float distance(const Object* a, const Object* b) {
    const Vector d = positionOf(a) - positionOf(b);
    return std::sqrt(d.lengthSquared());
  }
  // Frames until the sequence's state is past the given one; the clock's
  // time when it happened.
  float runPast(TakeoffSequence* sequence, int32_t state) {
    while (alive(sequence) && sequence->getState() <= state) frame();
    return Clock::totalTime();
  }
};

TEST_F(TakeoffTest, HoldsFourThenFourAndAHalfThenThreeQuartersOfASecondThenTwoOfTheAutopilotView) {
  fly();
  CapitalShip* base = carrier();
  const float start = Clock::totalTime();
  auto* sequence = keep(new (MM_HERE) TakeoffSequence(base));
  EXPECT_STREQ(sequence->getName(), "takeoff sequence");
  EXPECT_EQ(IoWinManager::stackTop(), sequence);
  EXPECT_TRUE(TakeoffSequence::isRunning());
  EXPECT_EQ(CSpaceflight::getLaunchObject(), base);
  EXPECT_TRUE(LensFlare::suppressed);
  SpaceObject* tube = sequence->getTube();
  ASSERT_NE(tube, nullptr);
  for (Object* part : {static_cast<Object*>(tube), static_cast<Object*>(sequence->getLeftDoor()),
                       static_cast<Object*>(sequence->getRightDoor())})
    EXPECT_TRUE(listed(SpaceflightWorld::kEffects, part));
  EXPECT_NEAR(tube->getRadius(), 0.75f * std::sqrt(8.0f * 8.0f + 6.0f * 6.0f + 30.0f * 30.0f), 0.5f);
  EXPECT_VECTOR_NEAR(positionOf(player), positionOf(tube), 0.01f);
  EXPECT_EQ(player->getFlag(SpaceObject::kFlagCollides), 0);
  EXPECT_EQ(static_cast<Engines*>(player->getSystem(SYSTEM_ENGINES))->throttle, 0.0f);

  // No key or button reaches the flight while the ship is in the tube.
  EXPECT_EQ(send(sequence, IWE_KEY_DOWN, kKeyA), IWR_HANDLED);
  EXPECT_EQ(send(sequence, IWE_BUTTON_DOWN, 0), IWR_HANDLED);

  const float catapult = runPast(sequence, 5);
  EXPECT_NEAR(catapult - start, TakeoffSequence::kHoldSeconds + TakeoffSequence::kDoorSeconds, 0.15f);
  EXPECT_NEAR(forwardSpeed(player), TakeoffSequence::kCatapultSpeed, 5.0f);
  EXPECT_EQ(static_cast<Engines*>(player->getSystem(SYSTEM_ENGINES))->throttle, 1.0f);
  EXPECT_EQ(send(sequence, IWE_KEY_UP, kKeyA), IWR_HANDLED);

  const float free = runPast(sequence, 6);
  EXPECT_NEAR(free - catapult, TakeoffSequence::kCatapultSeconds, 0.1f);
  EXPECT_EQ(player->getFlag(SpaceObject::kFlagCollides), 0);

  // The collision pass tests lists 0 to 2 only: with its flag cleared the
  // ship leaves through the carrier, and tube and doors (list 3) are never
  // tested against it.
  while (sequence->getState() == 7) {
    EXPECT_EQ(player->getFlag(SpaceObject::kFlagCollides), 0);
    frame();
  }
  ASSERT_EQ(sequence->getState(), 8);
  EXPECT_GT(distance(player, tube), TakeoffSequence::kClearRadii * tube->getRadius());
  EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kAutopilotView);
  EXPECT_FALSE(listed(SpaceflightWorld::kEffects, tube));
  EXPECT_FALSE(LensFlare::suppressed);
  EXPECT_EQ(send(sequence, IWE_KEY_DOWN, kKeyA), IWR_HANDLED);

  const float outside = Clock::totalTime();
  while (alive(sequence)) frame();
  EXPECT_NEAR(Clock::totalTime() - outside, TakeoffSequence::kOutsideSeconds, 0.1f);
  EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kCockpitView);
  EXPECT_EQ(player->getFlag(SpaceObject::kFlagCollides), 1);
  EXPECT_FALSE(TakeoffSequence::isRunning());
  EXPECT_GT(forwardSpeed(player), 0.0f);
  EXPECT_EQ(log.sounds, (std::vector<int32_t>{82, 97, 102, 100, 101}));
}

// However long the ship takes, the outside view waits until it is more than
// 2.5 tube radii from the tube.
TEST_F(TakeoffTest, TheOutsideViewWaitsUntilTheShipIsClearOfTheTube) {
  fly();
  auto* sequence = keep(new (MM_HERE) TakeoffSequence(carrier()));
  SpaceObject* tube = sequence->getTube();
  runPast(sequence, 6);
  ASSERT_EQ(sequence->getState(), 7);
  Engines* engines = static_cast<Engines*>(player->getSystem(SYSTEM_ENGINES));
  const auto holdAt = [&](float radii) {
    engines->throttle = 0.0f;
    player->localTransform() = tube->getWorld();
    player->updateWorldTransform();
    player->moveBy(Vector(0.0f, 0.0f, radii * tube->getRadius()));
    player->setVelocity(Vector::zero);
  };
  for (int32_t i = 0; i < 20; ++i) {
    holdAt(2.4f);
    frame();
  }
  EXPECT_EQ(sequence->getState(), 7);
  EXPECT_NE(CSpaceflight::getCurrentView(), CSpaceflight::kAutopilotView);
  holdAt(2.6f);
  frame();
  EXPECT_EQ(sequence->getState(), 8);
  EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kAutopilotView);
}

// Deleted in the middle of the launch (the program's shutdown), the sequence
// takes tube and doors out of list 3 before it deletes them: the world never
// walks a freed part.
TEST_F(TakeoffTest, EndingEarlyTakesTubeAndDoorsOutOfTheWorldBeforeDeletingThem) {
  fly();
  auto* sequence = new (MM_HERE) TakeoffSequence(carrier());
  const Object* parts[] = {sequence->getTube(), sequence->getLeftDoor(), sequence->getRightDoor()};
  for (int32_t i = 0; i < 10; ++i) {
    frame();
    sequence->update();
  }
  EXPECT_EQ(send(sequence, IWE_SHUTDOWN), IWR_DELETE_PASS);
  delete sequence;
  for (const Object* part : parts) EXPECT_FALSE(listed(SpaceflightWorld::kEffects, part));
  EXPECT_FALSE(TakeoffSequence::isRunning());
  EXPECT_FALSE(LensFlare::suppressed);
  steps(4);
}

// The world that goes first deletes the parts its list holds; the sequence
// deleted after it must not delete them again.
TEST_F(TakeoffTest, AWorldRemovedFirstKeepsThePartsFromBeingDeletedTwice) {
  player = launch("fighter", "player");
  CSpaceflight::setPlayerShip(player);
  auto* sequence = new (MM_HERE) TakeoffSequence(carrier());
  ASSERT_NE(sequence->getTube(), nullptr);
  SpaceflightWorld::remove();
  EXPECT_EQ(sequence->getTube(), nullptr);
  delete sequence;
  SpaceflightWorld::install();
}

// The screen-owner flag is only given back by the one that took it.
TEST_F(TakeoffTest, LeavesTheScreenOwnerFlagToWhoeverHeldItBefore) {
  fly();
  LensFlare::suppressed = true;
  delete new (MM_HERE) TakeoffSequence(carrier());
  EXPECT_TRUE(LensFlare::suppressed);
  LensFlare::suppressed = false;
}

TEST_F(TakeoffTest, ACarrierWithoutALaunchBayWarnsAndTheFlightStartsInTheCockpit) {
  databuild::CapsSource bayless = databuild::demoCarrier();
  bayless.components.pop_back();
  ASSERT_EQ(bayless.components.size(), 4u);
  writeFile(databuild::capitalShipPath("bayless"), databuild::capitalShipFile(bayless));
  struct Case {
    const char* name;
    bool capitalShip;
  };
  for (const Case c : {Case{"capital ship without a launch bay", true}, Case{"not a capital ship", false}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    writeFile(databuild::capitalShipPath("bayless"), databuild::capitalShipFile(bayless));
    fly();
    SpaceObject* base = nullptr;
    if (c.capitalShip) {
      base = new (MM_HERE) CapitalShip("bayless", 0);
      ASSERT_EQ(static_cast<CapitalShip*>(base)->countComponents(TakeoffSequence::kLaunchBayCategory), 0);
    } else {
      base = makeObject("base", OBJECT_SHIP, 0, Vector(0.0f, 0.0f, 300.0f));
    }
    ASSERT_TRUE(SpaceflightWorld::addObject(base, SpaceflightWorld::kShips));
    const Vector before = positionOf(player);
    const int32_t effects = list(SpaceflightWorld::kEffects).getCount();
    auto* sequence = keep(new (MM_HERE) TakeoffSequence(base));
    EXPECT_EQ(sequence->getTube(), nullptr);
    EXPECT_EQ(list(SpaceflightWorld::kEffects).getCount(), effects);
    EXPECT_FALSE(TakeoffSequence::isRunning());
    EXPECT_FALSE(LensFlare::suppressed);
    EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kCockpitView);
    EXPECT_EQ(player->getFlag(SpaceObject::kFlagCollides), 1);
    EXPECT_VECTOR_NEAR(positionOf(player), before, 0.0f);
    EXPECT_EQ(send(sequence, IWE_KEY_DOWN, kKeyA), IWR_PASS);
    EXPECT_EQ(frame(sequence), IWR_DELETE_PASS);
    EXPECT_TRUE(log.sounds.empty());
  }
}

// The mission opens the takeoff on the carrier it names by number; a number
// that names no carrier gives a warning and no takeoff.
TEST_F(TakeoffTest, TheMissionsOpenerFindsTheCarrierByItsNumber) {
  fly();
  TakeoffSequence::install();
  CapitalShip* base = carrier();
  ASSERT_TRUE(ObjectRegistry::add(base));
  SpaceObject* other = makeObject("buoy", OBJECT_SHIP, 12, Vector(100.0f, 0.0f, 0.0f));
  other->objectNumber = 8;
  ASSERT_TRUE(ObjectRegistry::add(other));
  for (int32_t number : {99, 8}) {
    SCOPED_TRACE(number);
    IoWin* top = IoWinManager::stackTop();
    EXPECT_TRUE(CampaignHooks::open(CampaignHooks::kTakeoffSequence, number));
    EXPECT_EQ(IoWinManager::stackTop(), top);
    EXPECT_FALSE(TakeoffSequence::isRunning());
  }
  EXPECT_TRUE(CampaignHooks::open(CampaignHooks::kTakeoffSequence, kCarrierNumber));
  ASSERT_NE(IoWinManager::stackTop(), nullptr);
  EXPECT_STREQ(IoWinManager::stackTop()->getName(), "takeoff sequence");
  EXPECT_TRUE(TakeoffSequence::isRunning());
  keep(IoWinManager::stackTop());
  TakeoffSequence::remove();
  EXPECT_FALSE(CampaignHooks::open(CampaignHooks::kTakeoffSequence, kCarrierNumber));
}

class MissileHookTest : public MissileFixture {
 protected:
  void SetUp() override {
    MissileFixture::SetUp();
    table.types[3].flags = Missile::kFlagSeeker;
    table.types[3].lifetime = 1.0f;
    installMissiles();
  }
  void TearDown() override {
    while (IoWinManager::stackTop() != nullptr) delete IoWinManager::stackTop();
    MissileCameraSequence::remove();
    MissileFixture::TearDown();
  }
  Missile* fire(Ship* from) { return Missile::launch(3, from, Vector::zero, Vector::zero, Missile::kRollBySide); }
};

// The module fills the missiles' hook: the player's launch opens one
// sequence, which also hands the missile to the cockpit's handle; other
// pilots' launches and launches while one runs open none.
TEST_F(MissileHookTest, ThePlayersLaunchOpensOneSequenceThroughTheMissilesHook) {
  MissileCameraSequence::install();
  Ship* player = launchShip("launcher", missileShip({{3, 8}}), "player", 0);
  player->pilotIndex = 1;
  Ship* wingman = launchShip("wing", missileShip({{3, 8}}), "wingman", 0, Vector(50.0f, 0.0f, 0.0f));
  wingman->pilotIndex = 2;
  log.player = player;

  ASSERT_NE(fire(wingman), nullptr);
  EXPECT_EQ(IoWinManager::stackTop(), nullptr);
  Missile* first = fire(player);
  ASSERT_NE(first, nullptr);
  IoWin* sequence = IoWinManager::stackTop();
  ASSERT_NE(sequence, nullptr);
  EXPECT_STREQ(sequence->getName(), "missile camera sequence");
  EXPECT_TRUE(MissileCameraSequence::isRunning());
  EXPECT_EQ(MissileCameraSequence::getCockpitMissile(), first);
  ASSERT_NE(fire(player), nullptr);
  EXPECT_EQ(IoWinManager::stackTop(), sequence);

  delete sequence;
  MissileCameraSequence::remove();
  ASSERT_NE(fire(player), nullptr);
  EXPECT_EQ(IoWinManager::stackTop(), nullptr);
}

}  // namespace
