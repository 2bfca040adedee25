// The player's control: replayed input through the flight's input map, the
// player and script modes, the flight keys, the tallies, treason and the
// player's script words.
#include "game/flight/PlayerControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "databuild/BulletWriter.h"
#include "databuild/DemoEndFlight.h"
#include "databuild/InputMapWriter.h"
#include "databuild/MissileWriter.h"
#include "engine/graphics/QuadAppear.h"
#include "game/flight/Bullet.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CommFixture.h"
#include "game/flight/Decoy.h"
#include "game/flight/Engines.h"
#include "game/flight/Formation.h"
#include "game/flight/FormationManager.h"
#include "game/flight/Maneuver.h"
#include "game/flight/Missile.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/MissileCameraSequence.h"
#include "game/flight/VictimCameraSequence.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/EndSpaceflight.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/CommQueue.h"
#include "game/mission/StatisticsTracker.h"
#include "platform/win95/InputMap.h"
#include "platform/win95/Sound.h"

namespace {

// Key codes of the test map: key k posts message k (1.0) for every
// message below 200; these two post the backward cycles (-1.0).
constexpr int32_t kPreviousTargetKey = 200;
constexpr int32_t kPreviousSubTargetKey = 201;
constexpr int32_t kTrigger = 10;
constexpr float kAiMark = 0.5f;

// A player's control whose AI logic posts a trigger of its own (0.5) every
// step, so a test can tell which queue reached the systems.
class MarkingPlayerControl : public PlayerControl {
 public:
  using PlayerControl::PlayerControl;
  void process() override {
    PlayerControl::process();
    post(kTrigger, kAiMark);
  }
};

// Two parts of a capital ship in the order the capital ships give them.
Object* gParts[2] = {};
Object* nextPart(Object*, Object* part) { return part == gParts[0] ? gParts[1] : gParts[0]; }
Object* previousPart(Object*, Object* part) { return part == gParts[1] ? gParts[0] : gParts[1]; }

class PlayerControlTest : public CommFixture {
 protected:
  void SetUp() override {
    CommFixture::SetUp();
    FormationManager::clearTable();
    ManeuverFactory::install();
    Sound::install();
    IoWinManager::install();
    writeStandardTimes();
    Comm::install();
    std::vector<databuild::CommTemplateSource> templates;
    for (int32_t category = 0; category <= 60; ++category) {
      if (category != MessageObject::kSpecialCategory) templates.push_back(chatter(category, 0, 100));
    }
    writeCommSet("pilot", templates);
    writeFile("win95/inputmap.iff", databuild::inputMapFile(keyMap()));
    // The end-of-flight screens the control opens read their menu and the pod.
    for (const auto& [path, bytes] : databuild::demoEndFlightFiles()) writeFile(path, bytes);
    inputMap = new (MM_HERE) InputMap;
    PlayerControl::setKillCount(0);
  }
  void TearDown() override {
    // The controls go with the world, before the input map they read.
    SpaceflightWorld::remove();
    EndSpaceflight::reset();
    delete inputMap;
    ManeuverFactory::remove();
    FormationManager::remove();
    FormationManager::clearTable();
    CommFixture::TearDown();
    Sound::remove();
  }

  static databuild::InputMapSource keyMap() {
    databuild::InputPageSource page;
    page.number = 0;
    for (int32_t message = 1; message < kPreviousTargetKey; ++message) page.keys.push_back({message, message, 1.0f, 0, 0.0f});
    page.keys.push_back({kPreviousTargetKey, PlayerControl::kKeyCycleTarget, -1.0f, 0, 0.0f});
    page.keys.push_back({kPreviousSubTargetKey, PlayerControl::kKeyCycleSubTarget, -1.0f, 0, 0.0f});
    databuild::InputMapSource source;
    source.pages.push_back(page);
    return source;
  }

  databuild::ShipSource shipSource() {
    databuild::ShipSource source = fighterSource();
    source.maneuvers = {
        std::vector<std::string>{"attack"}, {"sirenavoid"}, {"yoyo"}, {"yawavoid"}, {"pitchavoid"}, {"chaseattack"}};
    return source;
  }
  void idleScript(SpaceControl* control) {
    if (resolver->missionCode == nullptr) missionCode(kIdleScript);
    control->getProgram()->start(function("Idle"));
  }

  // The player's ship under the player's control, registered, in list 0.
  Ship* launchPlayer(int32_t side = 0, Vector position = Vector::zero, const char* script = nullptr,
                     const databuild::ShipSource* source = nullptr) {
    writeShip("player", source != nullptr ? *source : shipSource());
    auto* ship = new (MM_HERE) Ship("player", nullptr);
    place(ship, "player", side, position);
    control = new (MM_HERE) MarkingPlayerControl(inputMap);
    ship->setControl(control);
    if (script == nullptr) {
      idleScript(control);
    } else {
      control->getProgram()->start(function(script));
    }
    control->setPilotIndex(1);
    control->commSetId = Comm::loadCommSet("pilot", 1);
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    EXPECT_TRUE(ObjectRegistry::add(ship));
    log.player = ship;
    player = ship;
    return ship;
  }
  // Another pilot's fighter under the fighter AI, registered, in list 0.
  Ship* fighter(const char* name, int32_t side, Vector position, int32_t pilot = 2) {
    const std::string file = "fighter" + std::to_string(files++);
    writeShip(file, shipSource());
    auto* ship = new (MM_HERE) Ship(file.c_str(), nullptr);
    place(ship, name, side, position);
    auto* ai = new (MM_HERE) FighterControl;
    ship->setControl(ai);
    idleScript(ai);
    ai->setPilotIndex(pilot);
    ai->commSetId = Comm::loadCommSet("pilot", pilot);
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    EXPECT_TRUE(ObjectRegistry::add(ship));
    return ship;
  }

  // One key pressed and let go before the next world step.
  void tap(int32_t key) {
    IoWinEvent event;
    event.type = IWE_KEY_DOWN;
    event.code = key;
    inputMap->handleEvent(&event);
    event.type = IWE_KEY_UP;
    inputMap->handleEvent(&event);
  }
  void tapAndStep(int32_t key) {
    tap(key);
    steps(1);
  }
  // The values of the message that the ship's systems read in the last step.
  std::vector<float> systemsSaw(int32_t id) {
    std::vector<float> values;
    ControlMessageQueue& queue = control->getFirstQueue();
    for (queue.rewind(); !queue.atEnd(); queue.next()) {
      int32_t seenId = 0;
      float value = 0.0f;
      queue.get(&seenId, &value, nullptr);
      if (seenId == id) values.push_back(value);
    }
    return values;
  }
  std::vector<int32_t> outgoing() {
    std::vector<int32_t> categories;
    const CommQueue& queue = control->getOutgoingQueue();
    for (int32_t i = 0; i < queue.getCount(); ++i) categories.push_back(queue.at(i)->category);
    return categories;
  }
  SpaceObject* targetOf(Ship* ship) { return ship->getTarget().getTarget(); }

  InputMap* inputMap = nullptr;
  PlayerControl* control = nullptr;
  Ship* player = nullptr;
};
using PlayerControlDeathTest = PlayerControlTest;

// In player mode the systems read the player's input and nothing the AI
// logic posted; in script mode the AI's messages and never the keys.
TEST_F(PlayerControlTest, ModesChooseWhoseMessagesReachTheSystems) {
  launchPlayer();
  tapAndStep(kTrigger);
  EXPECT_EQ(systemsSaw(kTrigger), std::vector<float>{1.0f});
  steps(1);
  EXPECT_TRUE(systemsSaw(kTrigger).empty());

  control->setScriptMode(true);
  tapAndStep(kTrigger);
  EXPECT_EQ(systemsSaw(kTrigger), std::vector<float>{kAiMark});
  // The key pressed in script mode is dropped, not kept for later.
  control->setScriptMode(false);
  steps(1);
  EXPECT_TRUE(systemsSaw(kTrigger).empty());
}

// A held key goes on reaching the systems (the input map repeats it), but
// the flight keys act on its first press only.
TEST_F(PlayerControlTest, AHeldKeyRepeatsForTheSystemsButActsOnce) {
  launchPlayer(0);
  Ship* a = fighter("a", 1, Vector(0, 0, 300));
  Ship* b = fighter("b", 1, Vector(0, 0, 600));
  fighter("c", 1, Vector(0, 0, 900));
  player->getTarget().setSelectionMode(true);
  player->getTarget().setTarget(a, false);
  IoWinEvent event;
  event.type = IWE_KEY_DOWN;
  for (int32_t key : {kTrigger, int32_t(PlayerControl::kKeyCycleTarget)}) {
    event.code = key;
    inputMap->handleEvent(&event);
  }
  steps(1);
  EXPECT_EQ(systemsSaw(kTrigger), std::vector<float>{1.0f});
  steps(3);
  EXPECT_EQ(systemsSaw(kTrigger), std::vector<float>{1.0f});
  EXPECT_EQ(systemsSaw(PlayerControl::kKeyCycleTarget), std::vector<float>{1.0f});
  EXPECT_EQ(targetOf(player), b);
  event.type = IWE_KEY_UP;
  for (int32_t key : {kTrigger, int32_t(PlayerControl::kKeyCycleTarget)}) {
    event.code = key;
    inputMap->handleEvent(&event);
  }
  steps(2);
  EXPECT_TRUE(systemsSaw(kTrigger).empty());
}

TEST_F(PlayerControlTest, TargetKeysCycleTargetsAndSubTargets) {
  launchPlayer(0);
  Ship* a = fighter("a", 1, Vector(0, 0, 300));
  Ship* b = fighter("b", 1, Vector(0, 0, 600));
  Ship* c = fighter("c", 1, Vector(0, 0, 700));
  player->getTarget().setSelectionMode(true);
  player->getTarget().setTarget(a, false);
  tapAndStep(PlayerControl::kKeyCycleTarget);
  EXPECT_EQ(targetOf(player), b);
  tapAndStep(PlayerControl::kKeyCycleTarget);
  EXPECT_EQ(targetOf(player), c);
  tapAndStep(kPreviousTargetKey);
  EXPECT_EQ(targetOf(player), b);
  tapAndStep(kPreviousTargetKey);
  EXPECT_EQ(targetOf(player), a);

  SpaceObject* capital = makeObject("capital", OBJECT_CAPITAL_SHIP, 1, Vector(0, 0, 900));
  attachIdle(capital);
  ASSERT_TRUE(SpaceflightWorld::addObject(capital, SpaceflightWorld::kShips));
  gParts[0] = makeObject("part0", OBJECT_PLAIN);
  gParts[1] = makeObject("part1", OBJECT_PLAIN);
  FlightHooks::services().nextSubTarget = nextPart;
  FlightHooks::services().prevSubTarget = previousPart;
  player->getTarget().setTarget(capital, false);
  tapAndStep(PlayerControl::kKeyCycleSubTarget);
  EXPECT_EQ(player->getTarget().getSubTarget(), gParts[0]);
  tapAndStep(PlayerControl::kKeyCycleSubTarget);
  EXPECT_EQ(player->getTarget().getSubTarget(), gParts[1]);
  tapAndStep(kPreviousSubTargetKey);
  EXPECT_EQ(player->getTarget().getSubTarget(), gParts[0]);
  EXPECT_EQ(targetOf(player), capital);
  delete gParts[0];
  delete gParts[1];
}

// Key 102 takes the nearest object under the nose; with nothing ahead the
// target stays.
TEST_F(PlayerControlTest, TargetAheadTakesTheNearestObjectOnTheForwardAxis) {
  launchPlayer(0);
  Ship* beside = fighter("beside", 1, Vector(300, 0, 0));
  Ship* behind = fighter("behind", 1, Vector(0, 0, -200));
  player->getTarget().setTarget(beside, false);
  tapAndStep(PlayerControl::kKeyTargetAhead);
  EXPECT_EQ(targetOf(player), beside);

  EXPECT_NE(targetOf(player), behind);

  fighter("far", 1, Vector(0, 0, 800));
  Ship* near = fighter("near", 1, Vector(2, 0, 400));
  player->getTarget().setSubSelectionMode(true);
  tapAndStep(PlayerControl::kKeyTargetAhead);
  EXPECT_EQ(targetOf(player), near);
  EXPECT_TRUE(player->getTarget().isAnyInWorld());
  EXPECT_FALSE(player->getTarget().isHostileOnly());
}

// Wing orders are comms of the player's pilot: one of a category at a time,
// and the wing order follows only an order that went out.
TEST_F(PlayerControlTest, AnOrderWaitingInTheQueueIsNotGivenAgain) {
  launchPlayer();
  tap(PlayerControl::kKeyFormUp);
  tap(PlayerControl::kKeyAttack);
  tapAndStep(PlayerControl::kKeyFormUp);
  EXPECT_EQ(control->getWingOrder(), PlayerControl::kWingOrderAttack);
  std::vector<int32_t> categories = outgoing();
  if (control->getCurrentOutgoing() != nullptr) categories.insert(categories.begin(), control->getCurrentOutgoing()->category);
  EXPECT_EQ(std::count(categories.begin(), categories.end(), 22), 1);
  EXPECT_EQ(std::count(categories.begin(), categories.end(), 25), 1);
}

// The debug keys do nothing outside debug mode.
TEST_F(PlayerControlTest, DebugKeysNeedDebugMode) {
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    SpaceflightWorld::remove();
    SpaceflightWorld::install();
    CSpaceflight::setDebugMode(debug);
    launchPlayer(0);
    Ship* victim = fighter("victim", 1, Vector(0, 0, 300));
    player->getTarget().setTarget(victim, false);
    tap(PlayerControl::kKeyVulnerable);
    tapAndStep(PlayerControl::kKeyCollides);
    EXPECT_EQ(player->isVulnerable(), !debug);
    EXPECT_EQ(player->collides(), !debug);
    PlayerControl::setKillCount(0);
    tapAndStep(PlayerControl::kKeyKillTarget);
    EXPECT_EQ(victim->hitPoints > 0.0f, !debug);
    // The debug kill is the player's: it counts.
    EXPECT_EQ(PlayerControl::getKillCount(), debug ? 1 : 0);
    // The ship was made invulnerable by key 65 in debug mode: make it
    // vulnerable again before key 77.
    player->setFlag(SpaceObject::kFlagVulnerable, 1);
    tapAndStep(PlayerControl::kKeySuicide);
    EXPECT_EQ(player->hitPoints > 0.0f, !debug);
    EXPECT_EQ(EndSpaceflight::isOpen(), debug);  // the death screen
    EndSpaceflight::reset();
  }
  CSpaceflight::setDebugMode(false);
}

// The toggles of the camera options and, in debug mode, of the ship's
// flags tell the player on the plaque.
TEST_F(PlayerControlTest, TogglesShowTheirStateOnThePlaque) {
  CPlaqueManager::installForTest(640, 480);
  CSpaceflight::setDebugMode(true);
  launchPlayer();
  const bool missileCamera = MissileCameraSequence::getOption();
  const bool victimCamera = VictimCameraSequence::getOption();
  struct Case {
    int32_t key;
    std::string line;
  };
  const auto onOff = [](bool on, const char* what) { return std::string(what) + (on ? " enabled" : " disabled"); };
  const Case cases[] = {
      {PlayerControl::kKeyMissileCamera, "[Computer] " + onOff(!missileCamera, "Missile camera") + "\n"},
      {PlayerControl::kKeyMissileCamera, "[Computer] " + onOff(missileCamera, "Missile camera") + "\n"},
      {PlayerControl::kKeyVictimCamera, "[Computer] " + onOff(!victimCamera, "Victim camera") + "\n"},
      {PlayerControl::kKeyVulnerable, "[qelvaro] INVULNERABLE\n"},
      {PlayerControl::kKeyVulnerable, "[qelvaro] VULNERABLE\n"},
      {PlayerControl::kKeyCollides, "[qelvaro] NOT COLLIDABLE\n"},
      {PlayerControl::kKeyCollides, "[qelvaro] COLLIDABLE\n"},
  };
  for (const Case& c : cases) {
    CPlaqueManager::clear();
    tapAndStep(c.key);
    ASSERT_EQ(CPlaqueManager::getCount(), 1) << c.key;
    EXPECT_EQ(std::string(static_cast<const char*>(CPlaqueManager::getHead()->text->getBuffer())), c.line);
    EXPECT_FLOAT_EQ(CPlaqueManager::getHead()->duration, 3.0f);
  }
  EXPECT_EQ(MissileCameraSequence::getOption(), missileCamera);
  EXPECT_EQ(VictimCameraSequence::getOption(), !victimCamera);
  VictimCameraSequence::setOption(victimCamera);
  CSpaceflight::setDebugMode(false);
  CPlaqueManager::remove();
}

// Killing a friend makes the player a traitor: side 9, a wing of his own,
// the autopilot refused, the mission failed and one 20-s countdown; a
// second friendly kill and a friend's call-out change nothing more.
TEST_F(PlayerControlTest, TreasonStartsOneCountdown) {
  StatisticsTracker::startMission("m.mis", nullptr);
  launchPlayer(0);
  Ship* caller = fighter("caller", 0, Vector(0, 0, 3000));
  Ship* first = fighter("first", 0, Vector(0, 0, 500));
  Ship* second = fighter("second", 0, Vector(0, 0, 700));
  ASSERT_TRUE(Formation::addToWing(0, player));
  ASSERT_TRUE(Formation::addToWing(Formation::nameCrc(player), first));
  control->onKill(first);
  EXPECT_TRUE(control->isTraitor());
  EXPECT_EQ(player->getSide(), PlayerControl::kTraitorSide);
  EXPECT_EQ(CSpaceflight::getAutopilotMode(), CSpaceflight::kAutopilotRefused);
  EXPECT_EQ(StatisticsTracker::getMissionResult(), StatisticsTracker::kResultFailure);
  EXPECT_EQ(Formation::getWingSize(control->getWingId()), 1);
  EXPECT_EQ(Formation::getWingMember(control->getWingId(), 0), player);
  EXPECT_EQ(PlayerControl::getKillCount(), 0);
  // A friend calls the player out (category 47).
  const PoweredControl* callerControl = static_cast<PoweredControl*>(caller->getControl());
  EXPECT_TRUE(callerControl->isCommQueued(PlayerControl::kCommTraitorCallout) ||
              static_cast<PoweredControl*>(second->getControl())->isCommQueued(PlayerControl::kCommTraitorCallout));

  steps(32 * 10);
  EXPECT_NEAR(control->getTraitorTimer().elapsed, 10.0f, 0.05f);
  // The call-out arriving, and a second kill, leave the countdown alone.
  auto* callout = new MessageObject;
  callout->category = PlayerControl::kCommTraitorCallout;
  control->handleComm(callout);
  delete callout;
  control->onKill(second);
  EXPECT_NEAR(control->getTraitorTimer().elapsed, 10.0f, 0.05f);
  EXPECT_FALSE(EndSpaceflight::isOpen());

  steps(32 * 10 + 1);
  EXPECT_TRUE(EndSpaceflight::isOpen());
  EXPECT_EQ(EndSpaceflight::heldCount(), 1);
  EXPECT_TRUE(CSpaceflight::isEndRequested());
  EXPECT_FLOAT_EQ(CSpaceflight::getEndTimeLeft(), EndSpaceflight::kEndSeconds);
  StatisticsTracker::endMission();
}

// Hits count by the victim's side; objects without a side count nowhere.
TEST_F(PlayerControlTest, HitsCountPerSide) {
  launchPlayer(0);
  Ship* enemy = fighter("enemy", 4, Vector(0, 0, 300));
  control->onTargetHit(enemy);
  control->onTargetHit(enemy);
  Object plain(OBJECT_PLAIN, nullptr, nullptr, 0);
  control->onTargetHit(&plain);
  control->onTargetHit(nullptr);
  EXPECT_EQ(control->getHitsOnSide(4), 2);
  int32_t total = 0;
  for (int32_t side = 0; side < PlayerControl::kSideCount; ++side) total += control->getHitsOnSide(side);
  EXPECT_EQ(total, 2);
  EXPECT_EQ(control->getHitsOnSide(-1), 0);
  EXPECT_EQ(control->getHitsOnSide(PlayerControl::kSideCount), 0);
}

TEST_F(PlayerControlTest, HostileKillsCountAndNeutralKillsDoNot) {
  launchPlayer(0);
  Ship* enemy = fighter("enemy", 1, Vector(0, 0, 300));
  Ship* neutral = fighter("neutral", 12, Vector(0, 0, 600));
  control->onKill(enemy);
  control->onKill(neutral);
  EXPECT_EQ(PlayerControl::getKillCount(), 1);
  EXPECT_FALSE(control->isTraitor());
  EXPECT_EQ(player->getSide(), 0);
}

// The exit key asks the quit question through its opener; it ends nothing.
TEST_F(PlayerControlTest, EjectEndsTheFlightOnceAndTheExitKeyOpensTheQuitQuestion) {
  static int32_t exitMenus = 0;
  exitMenus = 0;
  CampaignHooks::setOpener(CampaignHooks::kExitMenu, [](int32_t) { ++exitMenus; });
  launchPlayer();
  tapAndStep(PlayerControl::kKeyEject);
  EXPECT_TRUE(EndSpaceflight::isOpen());
  EXPECT_EQ(EndSpaceflight::heldCount(), 1);
  EXPECT_FLOAT_EQ(CSpaceflight::getEndTimeLeft(), 5.0f);
  tapAndStep(PlayerControl::kKeyExitMenu);
  EXPECT_EQ(exitMenus, 1);
  CampaignHooks::setOpener(CampaignHooks::kExitMenu, nullptr);
  EndSpaceflight::reset();
  EXPECT_FALSE(EndSpaceflight::isOpen());
  EXPECT_EQ(EndSpaceflight::heldCount(), 0);
}

// The gun trigger as the guns see it: in player mode only the player's key
// fires (the AI logic's trigger never does), in script mode the AI fires.
TEST_F(PlayerControlTest, TheTriggerFiresTheGunsOfTheModeInForce) {
  constexpr uint32_t kBulletMaterial = databuild::colorMaterialId(255, 255, 120);
  CQuadAppear::installPool();
  writePicture(kBulletMaterial);
  databuild::BulletFileSource types = databuild::plainBulletTypes(kBulletMaterial);
  for (databuild::BulletTypeSource& type : types.types) type.refireDelay = 0.25f;
  writeFile(databuild::bulletPath(), databuild::bulletFile(types));
  Bullet::install();
  databuild::ShipSource source = shipSource();
  databuild::SystemSource guns;
  guns.kind = databuild::SystemSource::Kind::kGuns;
  databuild::BarrelSource barrel;
  barrel.bulletType = 0;
  barrel.hardpoint = "dish";
  guns.guns.barrels = {barrel};
  source.systems.push_back(guns);

  struct Case {
    const char* name;
    bool scriptMode;
    bool holdTrigger;
    bool fires;
  };
  const Case cases[] = {{"player, key held", false, true, true},
                        {"player, no key", false, false, false},
                        {"script, no key", true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpaceflightWorld::remove();
    SpaceflightWorld::install();
    launchPlayer(0, Vector::zero, nullptr, &source);
    control->setScriptMode(c.scriptMode);
    IoWinEvent event;
    event.type = IWE_KEY_DOWN;
    event.code = kTrigger;
    if (c.holdTrigger) inputMap->handleEvent(&event);
    steps(32);
    event.type = IWE_KEY_UP;
    inputMap->handleEvent(&event);
    EXPECT_EQ(list(SpaceflightWorld::kBullets).getCount() > 0, c.fires);
  }
  SpaceflightWorld::remove();
  Bullet::remove();
  CQuadAppear::removePool();
}

// The looping afterburner sound follows the engines' afterburner.
TEST_F(PlayerControlTest, TheAfterburnerSoundFollowsTheEngines) {
  launchPlayer();
  EXPECT_FALSE(control->isAfterburnerSoundPlaying());
  tapAndStep(Engines::kMessageAfterburnerLatch);
  steps(1);
  ASSERT_TRUE(player->getEngines()->afterburnerOn);
  EXPECT_TRUE(control->isAfterburnerSoundPlaying());
  tapAndStep(Engines::kMessageAfterburnerLatch);
  steps(1);
  ASSERT_FALSE(player->getEngines()->afterburnerOn);
  EXPECT_FALSE(control->isAfterburnerSoundPlaying());
}

// Key 24 sets the throttle to the target's speed over the top speed,
// clamped to [0, 1]; without a target it does nothing.
TEST_F(PlayerControlTest, MatchSpeedSetsTheThrottleFromTheTargetsSpeed) {
  launchPlayer(0);
  Ship* other = fighter("other", 1, Vector(0, 0, 3000));
  steps(2);
  Engines* engines = player->getEngines();
  ASSERT_GT(engines->availableSpeed, 0.0f);
  engines->throttle = 0.25f;
  tapAndStep(PlayerControl::kKeyMatchSpeed);
  EXPECT_FLOAT_EQ(engines->throttle, 0.25f);

  struct Case {
    float share;  // of the top speed
    float throttle;
  };
  for (const Case& c : {Case{0.5f, 0.5f}, Case{3.0f, 1.0f}, Case{0.0f, 0.0f}}) {
    player->getTarget().setTarget(other, false);
    const float top = engines->availableSpeed;
    other->setVelocity(Vector(0.0f, c.share * top * 0.6f, c.share * top * 0.8f));
    tapAndStep(PlayerControl::kKeyMatchSpeed);
    EXPECT_NEAR(engines->throttle, c.throttle, 1e-4f) << c.share;
  }
}

// The wing status: with the wingmen seeing targets after the order to form
// up, they are set free; with the wingmen out of targets they form up; each
// change restarts the mode timer at 8 s.
TEST_F(PlayerControlTest, UpdateWingMovesTheWingmenOnWhenTheModeTimerRunsOut) {
  struct Case {
    const char* name;
    uint8_t order;  // 0: the last order was 54 (form up), 1: 69 (attack)
    int32_t firstMode;
    bool timeUp;
    int32_t expected;  // the wingmen's mode afterwards
  };
  const Case cases[] = {
      {"form-up order, targets seen", 0, FighterControl::kWingTargetsSeen, true, FighterControl::kWingFree},
      {"attack order, targets seen", 1, FighterControl::kWingTargetsSeen, true, FighterControl::kWingTargetsSeen},
      {"no targets", 1, FighterControl::kWingNoTargets, true, FighterControl::kWingFormation},
      {"timer running", 0, FighterControl::kWingTargetsSeen, false, FighterControl::kWingTargetsSeen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpaceflightWorld::remove();
    FormationManager::clearTable();
    SpaceflightWorld::install();
    launchPlayer(0);
    Ship* first = fighter("first", 0, Vector(0, 0, 100));
    Ship* second = fighter("second", 0, Vector(0, 0, 200));
    ASSERT_TRUE(Formation::addToWing(0, player));
    ASSERT_TRUE(Formation::addToWing(Formation::nameCrc(player), first));
    ASSERT_TRUE(Formation::addToWing(Formation::nameCrc(player), second));
    if (c.order == 1) tap(PlayerControl::kKeyAttack);
    steps(1);
    ASSERT_EQ(control->getWingOrder(), c.order);
    auto* firstControl = static_cast<FighterControl*>(first->getControl());
    auto* secondControl = static_cast<FighterControl*>(second->getControl());
    firstControl->aiMode = c.firstMode;
    secondControl->aiMode = c.firstMode;
    control->modeTimer = Timer(PlayerControl::kPlayerModePeriod, Timer::kPeriod);
    control->modeTimer.elapsed = c.timeUp ? PlayerControl::kPlayerModePeriod : 1.0f;
    control->updateWing();
    EXPECT_EQ(firstControl->aiMode, c.expected);
    EXPECT_EQ(secondControl->aiMode, c.expected);
    const bool changed = c.expected != c.firstMode;
    EXPECT_FLOAT_EQ(control->modeTimer.period, changed ? PlayerControl::kWingResetPeriod : PlayerControl::kPlayerModePeriod);
  }
}

// The player's script words, and the fatal report of a missing object.
TEST_F(PlayerControlTest, ScriptWordsSetTheModeAndTheMinedObject) {
  EXPECT_EQ(word("AI_PLR_SetMinedObjectInfo", 8), PlayerControl::kSetMinedObjectInfo);
  EXPECT_EQ(word("AI_PLR_GetMinedObjectCount", 0), PlayerControl::kGetMinedObjectCount);
  EXPECT_EQ(word("AI_PLR_ControlResume", 0), PlayerControl::kControlResume);
  EXPECT_EQ(word("AI_PLR_SetLandingInfo", 16), PlayerControl::kSetLandingInfo);

  missionCode(std::string(kIdleScript) +
              "function Test\n"
              "  _Assign_Fi s0, 7\n"
              "  _Assign_Fi s1, 150\n"
              "  0xb4f34d08 s0, s1\n"
              "  0x6482c700\n"
              "  _Assign_Fi s2, 1\n"
              "  _Assign_Fi s3, 2\n"
              "  _Assign_Fi s4, 3\n"
              "  0x72828910 s0, s2, s3, s4\n"
              "  0xb50a1e00\n"
              "  _Assign_Fi s7, 1\n"
              "  AI_WaitSeconds s7\n"
              "  0xdfe80c00\n"
              "  _Assign_Fi s7, 100\n"
              "hold:\n"
              "  AI_WaitSeconds s7\n"
              "  _Goto hold\n"
              "end\n");
  SpaceObject* mined = makeObject("mined", OBJECT_SHIP, 12, Vector(0, 0, 100));
  mined->objectNumber = 7;
  ASSERT_TRUE(ObjectRegistry::addAny(mined));
  ASSERT_TRUE(SpaceflightWorld::addObject(mined, SpaceflightWorld::kShips));
  attachIdle(mined);
  launchPlayer(0, Vector::zero, "Test");
  // One word a step.
  steps(4);
  EXPECT_EQ(control->getMinedObject(), mined);
  EXPECT_FLOAT_EQ(control->getMineRadius(), 150.0f);
  EXPECT_EQ(control->getMinesLaid(), 0);
  EXPECT_EQ(control->getLandingObject(), mined);
  EXPECT_EQ(control->getLandingValue(0), 1);
  EXPECT_EQ(control->getLandingValue(2), 3);
  EXPECT_TRUE(control->isScriptMode());
  steps(40);
  EXPECT_FALSE(control->isScriptMode());
}

// Keys 13 and 14 with mines selected count the mines laid within the radius
// of the mined object; the script reads the count.
TEST_F(PlayerControlTest, MinesLaidNearTheMinedObjectAreCounted) {
  // Missile::install reads the missile and decoy shapes.
  for (const char* shape : {"missile", "adecoy", "cdecoy"}) {
    writeAppearance(shape, databuild::AppearanceSource::meshOf(databuild::boxMesh(shape, {0.2f, 0.2f, 1}, kGrey)));
  }
  writePicture(Decoy::kMaterial);
  writeFile(databuild::missilePath(), databuild::missileFile(databuild::MissileTableSource{}));
  Missile::install();
  databuild::ShipSource source = shipSource();
  databuild::SystemSource missiles;
  missiles.kind = databuild::SystemSource::Kind::kMissiles;
  missiles.missiles.loads = {{0, 10}};
  source.systems.push_back(missiles);
  missionCode(std::string(kIdleScript) +
              "function Test\n"
              "  _Assign_Fi s0, 7\n"
              "  _Assign_Fi s1, 100\n"
              "  0xb4f34d08 s0, s1\n"
              "  _Assign_Fi s7, 1\n"
              "  AI_WaitSeconds s7\n"
              "  0x6482c700\n"
              "  _Assign_Fi s7, 100\n"
              "hold:\n"
              "  AI_WaitSeconds s7\n"
              "  _Goto hold\n"
              "end\n");
  SpaceObject* mined = makeObject("mined", OBJECT_SHIP, 12, Vector(0, 0, 50));
  mined->objectNumber = 7;
  ASSERT_TRUE(ObjectRegistry::addAny(mined));
  ASSERT_TRUE(SpaceflightWorld::addObject(mined, SpaceflightWorld::kShips));
  attachIdle(mined);
  launchPlayer(0, Vector::zero, "Test", &source);
  steps(2);
  ASSERT_EQ(MissileSystem::of(player)->getCurrentType(), 0);
  tapAndStep(PlayerControl::kKeyFireMissile);
  EXPECT_EQ(control->getMinesLaid(), 1);
  place(player, "player", 0, Vector(0, 0, 1000));
  tapAndStep(PlayerControl::kKeyFireMissileAlt);
  EXPECT_EQ(control->getMinesLaid(), 1);
  place(player, "player", 0, Vector(0, 60, 0));
  tapAndStep(PlayerControl::kKeyFireMissileAlt);
  EXPECT_EQ(control->getMinesLaid(), 2);
  steps(40);
  EXPECT_EQ(control->getProgram()->getInt32FlagValueFromCrc(0), 2);
  SpaceflightWorld::remove();
  Missile::remove();
}

TEST_F(PlayerControlDeathTest, SetMinedObjectInfoNeedsAnExistingObject) {
  missionCode(std::string(kIdleScript) +
              "function Test\n"
              "  _Assign_Fi s0, 99\n"
              "  _Assign_Fi s1, 150\n"
              "  0xb4f34d08 s0, s1\n"
              "  _Assign_Fi s7, 100\n"
              "hold:\n"
              "  AI_WaitSeconds s7\n"
              "  _Goto hold\n"
              "end\n");
  launchPlayer(0, Vector::zero, "Test");
  EXPECT_EXIT(steps(1), testing::ExitedWithCode(1),
              "DB: PlayerControl::doCmd \\(player\\) - AI_PLR_SetMinedObjectInfo was passed a non-existing object");
}

}  // namespace
