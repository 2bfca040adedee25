// The fighter AI: its target rebuild, attack and chase modes, wing states,
// answers to hits, comms and deaths, and its script words.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "databuild/FormationWriter.h"
#include "engine/engine/Crc.h"
#include "game/flight/CommFixture.h"
#include "game/flight/FighterControl.h"
#include "game/flight/Formation.h"
#include "game/flight/FormationManager.h"
#include "game/flight/Maneuver.h"
#include "game/flight/Missile.h"
#include "game/flight/ShipHooks.h"
#include "game/flight/TargetPriorityList.h"
#include "game/mission/CommQueue.h"

namespace {

using Queued = std::vector<std::pair<int32_t, Object*>>;  // category, target

class FighterControlTest : public CommFixture {
 protected:
  void SetUp() override {
    CommFixture::SetUp();
    FormationManager::clearTable();
    ManeuverFactory::install();
    writeStandardTimes();
    Comm::install();
    // Every category a fighter says, comm 0 of the set (57 is the special
    // comms' series, not a pilot's).
    std::vector<databuild::CommTemplateSource> templates;
    for (int32_t category = 0; category <= 60; ++category) {
      if (category != MessageObject::kSpecialCategory) templates.push_back(chatter(category, 0, 100));
    }
    writeCommSet("fighter", templates);
  }
  void TearDown() override {
    SpaceflightWorld::remove();
    ManeuverFactory::remove();
    FormationManager::remove();
    FormationManager::clearTable();
    CommFixture::TearDown();
  }

  // A ship of the demo's maneuver lists (one maneuver each) under a fighter
  // control on the idle script, registered, in world list 0.
  Ship* fighter(const char* name, int32_t side, Vector position, uint32_t type = 2, int32_t pilot = 1) {
    const std::string file = "fighter" + std::to_string(files++);
    databuild::ShipSource source = fighterSource();
    source.typeCode = type;
    source.maneuvers = {
        std::vector<std::string>{"attack"}, {"sirenavoid"}, {"yoyo"}, {"yawavoid"}, {"pitchavoid"}, {"chaseattack"}};
    writeShip(file, source);
    auto* ship = new (MM_HERE) Ship(file.c_str(), nullptr);
    place(ship, name, side, position);
    auto* control = new (MM_HERE) FighterControl;
    ship->setControl(control);
    if (resolver->missionCode == nullptr) missionCode(kIdleScript);
    control->getProgram()->start(function("Idle"));
    control->setPilotIndex(pilot);
    control->commSetId = Comm::loadCommSet("fighter", pilot);
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    EXPECT_TRUE(ObjectRegistry::add(ship));
    return ship;
  }
  // A ship that can be found as a shooter (registered with its pilot).
  Ship* shooter(const char* name, int32_t side, int32_t pilot, Vector position = Vector(0, 0, 500)) {
    Ship* ship = talker(name, side, position, pilot);
    EXPECT_TRUE(ObjectRegistry::add(ship));
    return ship;
  }
  static FighterControl* controlOf(const Object* ship) { return static_cast<FighterControl*>(ship->getControl()); }
  static Queued queued(const Object* ship) {
    Queued out;
    const CommQueue& queue = controlOf(ship)->getOutgoingQueue();
    for (int32_t i = 0; i < queue.getCount(); ++i) out.emplace_back(queue.at(i)->category, queue.at(i)->getTarget());
    return out;
  }
  static std::vector<int32_t> categories(const Object* ship) {
    std::vector<int32_t> out;
    for (const auto& [category, target] : queued(ship)) out.push_back(category);
    return out;
  }
  static void hits(Object* ship, SpaceObject* by, int32_t n) {
    for (int32_t i = 0; i < n; ++i) controlOf(ship)->onHitBy(by);
  }
  static int32_t priorityOf(const Object* ship, const Object* object) {
    return controlOf(ship)->getAttackList()->getPriority(object);
  }
  // A comm of the category from the sender, handed to the ship's control.
  static void hear(Object* ship, Object* sender, int32_t category) {
    MessageObject message;
    message.category = category;
    message.setSender(sender);
    controlOf(ship)->handleComm(&message);
  }
  static void loadFormations() {
    databuild::FormationsSource source;
    source.formations.push_back(databuild::veeFormation(0, 4));
    formationBytes = databuild::formationFile(source);
    Iff iff;
    iff.setBuffer(false, formationBytes.data(), int32_t(formationBytes.size()));
    ASSERT_TRUE(FormationManager::load(iff));
  }
  static inline std::vector<uint8_t> formationBytes;
};
using FighterControlDeathTest = FighterControlTest;

TEST_F(FighterControlTest, WordsAreTheCrcsOfTheirNamesAndOperandBytes) {
  struct Case {
    const char* name;
    uint32_t bytes;
    uint32_t word;
  };
  const Case cases[] = {{"AI_AttackEnemies", 0, FighterControl::kAttackEnemies},
                        {"AI_IgnoreCollisions", 4, FighterControl::kIgnoreCollisions},
                        {"AI_AttackMines", 4, FighterControl::kAttackMines},
                        {"AI_AttackNothing", 4, FighterControl::kAttackNothing},
                        {"AI_ReplenishMissilesAndFuelObj", 4, FighterControl::kReplenishMissilesAndFuelObj}};
  for (const Case& c : cases) EXPECT_EQ((crcString(c.name) & 0xffffff00u) | c.bytes, c.word) << c.name;
}

// Only ship types 2, 3, 8 and 10 hunt ships by themselves; friends and
// neutrals are never taken.
TEST_F(FighterControlTest, TheTargetRebuildAddsHostileShipsByTheOwnersType) {
  struct Case {
    uint32_t type;
    int32_t priority;
  };
  const Case cases[] = {{2, 200}, {3, 200}, {8, 200}, {10, 350}, {5, 0}, {29, 0}};
  Ship* enemy = talker("enemy", 1, Vector(0, 0, 800));
  Ship* friendly = talker("friend", 0, Vector(0, 0, 900));
  Ship* neutral = talker("neutral", 12, Vector(0, 0, 1000));
  for (const Case& c : cases) {
    Ship* ship = fighter("hunter", 0, Vector::zero, c.type);
    controlOf(ship)->rebuildTargets();
    EXPECT_EQ(priorityOf(ship, enemy), c.priority) << c.type;
    EXPECT_EQ(priorityOf(ship, friendly), 0) << c.type;
    EXPECT_EQ(priorityOf(ship, neutral), 0) << c.type;
    EXPECT_EQ(controlOf(ship)->getIdleCount(), c.priority == 0 ? 1 : 0) << c.type;
    // A listed ship keeps the priority it has (a hit may have raised it).
    if (c.priority != 0) {
      controlOf(ship)->getAttackList()->add(enemy, 999);
      controlOf(ship)->rebuildTargets();
      EXPECT_EQ(priorityOf(ship, enemy), 999) << c.type;
    }
  }
}

// With attackNothing the rebuild empties the list every 2 s and the fighter
// goes to formation flying.
TEST_F(FighterControlTest, AttackNothingEmptiesTheTargetsAndFliesInFormation) {
  Ship* ship = fighter("pilot", 0, Vector::zero);
  Ship* enemy = talker("enemy", 1, Vector(0, 0, 800));
  FighterControl* control = controlOf(ship);
  control->setWingState(FighterControl::kWingFree);
  control->getAttackList()->add(enemy, 500);
  control->setAttackNothing(true);
  steps(1);
  EXPECT_EQ(control->getWingState(), FighterControl::kWingFormation);
  EXPECT_EQ(control->getAttackList()->getCount(), 1);
  steps(int32_t(FighterControl::kRebuildPeriod / kStep) + 1);
  EXPECT_EQ(control->getAttackList()->getCount(), 0);
  EXPECT_EQ(control->getWingState(), FighterControl::kWingFormation);
  // Without the flag the enemy is hunted again at the next rebuild.
  control->setAttackNothing(false);
  steps(int32_t(FighterControl::kRebuildPeriod / kStep) + 1);
  EXPECT_EQ(priorityOf(ship, enemy), 200);
}

// AI_AttackEnemies: not done until three rebuilds in a row found nothing;
// a rebuild that finds something starts the count again.
TEST_F(FighterControlTest, AttackEnemiesIsDoneAfterThreeEmptyRebuilds) {
  Ship* ship = fighter("pilot", 0, Vector::zero);
  FighterControl* control = controlOf(ship);
  const CommandWord word = FighterControl::kAttackEnemies;
  control->rebuildTargets();
  EXPECT_FALSE(control->doCmd(&word));
  EXPECT_EQ(control->getIdleCount(), 0);
  const bool expected[] = {false, false, true};
  for (bool done : expected) {
    control->rebuildTargets();
    EXPECT_EQ(control->doCmd(&word), done) << control->getIdleCount();
  }
  Ship* enemy = talker("enemy", 1, Vector(0, 0, 800));
  control->rebuildTargets();
  EXPECT_FALSE(control->doCmd(&word));
  control->getAttackList()->removeObject(enemy);
  enemy->deactivate();
  for (bool done : expected) {
    control->rebuildTargets();
    EXPECT_EQ(control->doCmd(&word), done) << control->getIdleCount();
  }
  // A new presentation of the word starts over.
  control->resetWait();
  EXPECT_FALSE(control->doCmd(&word));
  EXPECT_EQ(control->getIdleCount(), 0);
}

// The wing state through the rebuilds: free -> no targets after three empty
// rebuilds; formation -> targets seen (the leader waits 2 s, a member 30 to
// 50 s); no targets -> free when targets come back.
TEST_F(FighterControlTest, RebuildsMoveTheWingState) {
  Ship* leader = fighter("leader", 0, Vector::zero);
  Ship* member = fighter("member", 0, Vector(0, 0, -100));
  const uint32_t wing = Formation::nameCrc(leader);
  Formation::addToWing(wing, leader);
  Formation::addToWing(wing, member);
  FighterControl* lead = controlOf(leader);
  FighterControl* wingman = controlOf(member);

  lead->setWingState(FighterControl::kWingFree);
  for (int32_t i = 0; i < 2; ++i) lead->rebuildTargets();
  EXPECT_EQ(lead->getWingState(), FighterControl::kWingFree);
  lead->rebuildTargets();
  EXPECT_EQ(lead->getWingState(), FighterControl::kWingNoTargets);
  EXPECT_FLOAT_EQ(lead->modeTimer.period, 5.0f);

  Ship* enemy = talker("enemy", 1, Vector(0, 0, 800));
  (void)enemy;
  lead->rebuildTargets();
  EXPECT_EQ(lead->getWingState(), FighterControl::kWingFree);

  lead->setWingState(FighterControl::kWingFormation);
  wingman->setWingState(FighterControl::kWingFormation);
  lead->rebuildTargets();
  wingman->rebuildTargets();
  EXPECT_EQ(lead->getWingState(), FighterControl::kWingTargetsSeen);
  EXPECT_EQ(wingman->getWingState(), FighterControl::kWingTargetsSeen);
  EXPECT_FLOAT_EQ(lead->modeTimer.period, 2.0f);
  EXPECT_GE(wingman->modeTimer.period, 30.0f);
  EXPECT_LE(wingman->modeTimer.period, 50.0f);

  // The leader breaks formation when its timer runs out and tells the wing.
  lead->modeTimer.elapsed = 2.0f;
  lead->updateWingState();
  EXPECT_EQ(lead->getWingState(), FighterControl::kWingFree);
  EXPECT_EQ(categories(leader), (std::vector<int32_t>{22}));
  // The member follows on the leader's comm 22 and says so.
  hear(member, leader, 22);
  EXPECT_EQ(wingman->getWingState(), FighterControl::kWingFree);
  EXPECT_EQ(queued(member), (Queued{{30, leader}}));
}

// The chase mode comes only while something aims at the fighter and the
// fighter is in front of its target; it ends when the mode timer runs out.
TEST_F(FighterControlTest, ChaseModeNeedsAThreatAndTheTargetsFront) {
  struct Case {
    bool threat;
    float z;  // the fighter's place along the target's forward axis
    int32_t mode;
  };
  const Case cases[] = {{true, 100.0f, 0}, {true, -100.0f, 1}, {false, 100.0f, 1}, {false, -100.0f, 1}};
  for (const Case& c : cases) {
    Ship* ship = fighter("pilot", 0, Vector(0, 0, c.z));
    Ship* target = talker("target", 1, Vector::zero);
    SpaceObject* aiming = makeObject("aiming", OBJECT_SHIP, 1, Vector(0, 0, 300));
    FighterControl* control = controlOf(ship);
    if (c.threat) control->addThreat(aiming);
    control->getAttackModeTimer().elapsed = control->getAttackModeTimer().period;
    control->attack(target);
    const float skill = control->skillFactor(2);
    EXPECT_EQ(control->getAttackMode(), c.mode) << c.threat << " " << c.z;
    EXPECT_EQ(control->getManeuverList(), c.mode == 1 ? 0 : 5) << c.threat << " " << c.z;
    EXPECT_EQ(control->getCurrentSteering(), &control->getSteering(PoweredControl::kManeuverSteering));
    if (c.mode == 0) {
      // At full protection the chase lasts 10 s, then the attack
      // 10 + 15 x skill 2.
      EXPECT_FLOAT_EQ(control->getAttackModeTimer().period, 10.0f);
      control->getManeuverStack().clear();
      control->getAttackModeTimer().elapsed = 10.0f;
      control->attack(target);
      EXPECT_EQ(control->getAttackMode(), 1);
      EXPECT_FLOAT_EQ(control->getAttackModeTimer().period, 10.0f + 15.0f * skill);
    }
    control->getThreatList()->empty();
    delete aiming;
  }
}

// Beyond 1.5 gun ranges (500 without guns) the fighter attacks whatever the
// timer says.
TEST_F(FighterControlTest, AFarTargetIsAttacked) {
  Ship* ship = fighter("pilot", 0, Vector(0, 0, 800));
  Ship* target = talker("target", 1, Vector::zero);
  FighterControl* control = controlOf(ship);
  SpaceObject* aiming = makeObject("aiming", OBJECT_SHIP, 1, Vector(0, 0, 300));
  control->addThreat(aiming);
  control->getAttackModeTimer().elapsed = 100.0f;
  control->attack(target);
  EXPECT_EQ(control->getAttackMode(), 1);
  EXPECT_FLOAT_EQ(control->getAttackModeTimer().elapsed, 0.0f);
  // Full protection: 5 + 15 x skill 2.
  EXPECT_FLOAT_EQ(control->getAttackModeTimer().period, 5.0f + 15.0f * control->skillFactor(2));
  control->getThreatList()->empty();
  delete aiming;
}

// A wingmate's fourth hit in a row earns one comm 8; other friendly hits a
// comm 7 when none is queued. Only the player's ship, hitting on while the
// fighter is badly damaged, turns it on the player.
TEST_F(FighterControlTest, FriendlyHitsWarnAndThePlayerIsTurnedOn) {
  Ship* ship = fighter("pilot", 0, Vector::zero);
  Ship* player = shooter("player", 0, 2);
  Ship* wingman = shooter("wingman", 0, 3);
  log.player = player;
  FighterControl* control = controlOf(ship);
  Formation::addToWing(Formation::nameCrc(player), ship);

  // The first hit of a run: comm 7. It goes on the air in the next step.
  hits(ship, wingman, 1);
  EXPECT_EQ(queued(ship), (Queued{{7, wingman}}));
  steps(1);
  ASSERT_FALSE(control->isCommQueued(7));
  hits(ship, wingman, 5);
  EXPECT_EQ(queued(ship), (Queued{{8, wingman}}));
  // Both go out (each lasts about a second).
  steps(80);
  ASSERT_EQ(queued(ship), Queued{});

  // Not badly damaged: the player's hits only warn.
  hits(ship, player, 1);
  steps(1);
  hits(ship, player, 7);
  EXPECT_EQ(queued(ship), (Queued{{8, player}}));
  EXPECT_EQ(control->status, 0);

  // Badly damaged (more than 0.35 x (2 - 1) x 100 hit points): the next hit
  // turns it.
  control->onDamage(36.0f);
  ASSERT_TRUE(control->isBadlyDamaged(0.35f));
  PoweredControl::resetFlightWords();
  hits(ship, player, 1);
  EXPECT_EQ(PoweredControl::getFriendlyFireState(), PoweredControl::kFriendlyFireTurned);
  EXPECT_EQ(PoweredControl::getSharedPilotMode(), PoweredControl::kPilotModeFirstOrder);
  EXPECT_TRUE(control->isCommQueued(47));
  EXPECT_EQ(control->status, 1);
  EXPECT_EQ(control->silent, 1);
  EXPECT_EQ(control->getWingState(), FighterControl::kWingFree);
  EXPECT_EQ(control->getWingId(), Formation::nameCrc(ship));
  EXPECT_FLOAT_EQ(control->getDamageSum(), 0.0f);
  EXPECT_EQ(control->getAttackList()->getCount(), 1);
  EXPECT_EQ(priorityOf(ship, player), 1000);
}

// A hostile ship that keeps hitting is taken on (priority 10), and with the
// player as the shooter the player is put on top of the list.
TEST_F(FighterControlTest, AHostileAttackerIsTakenOn) {
  Ship* ship = fighter("pilot", 0, Vector::zero, 5);
  Ship* enemy = shooter("enemy", 1, 2);
  FighterControl* control = controlOf(ship);
  hits(ship, enemy, 4);
  EXPECT_EQ(priorityOf(ship, enemy), 0);
  hits(ship, enemy, 1);
  EXPECT_EQ(priorityOf(ship, enemy), 10);
  // In formation: the 12th hit (11 counted) breaks it with comm 30.
  control->setWingState(FighterControl::kWingFormation);
  hits(ship, enemy, 6);
  EXPECT_EQ(control->getWingState(), FighterControl::kWingFormation);
  hits(ship, enemy, 1);
  EXPECT_EQ(control->getWingState(), FighterControl::kWingFree);
  EXPECT_TRUE(control->isCommQueued(30));

  // With ignoreCollisions the fighter keeps to its orders.
  Ship* other = fighter("other", 0, Vector(100, 0, 0), 5);
  controlOf(other)->setIgnoreCollisions(true);
  controlOf(other)->setWingState(FighterControl::kWingFormation);
  hits(other, enemy, 13);
  EXPECT_EQ(priorityOf(other, enemy), 0);
  EXPECT_EQ(controlOf(other)->getWingState(), FighterControl::kWingFormation);
}

// Badly damaged by a hostile ship: comm 42 while few aim at it, else a call
// for help that sets the wants-help flag; a wingmate answers it by taking
// on the attackers.
TEST_F(FighterControlTest, BadlyDamagedFightersCallForHelp) {
  Ship* ship = fighter("pilot", 0, Vector::zero, 5);
  Ship* mate = fighter("mate", 0, Vector(100, 0, 0), 5);
  Ship* enemy = shooter("enemy", 1, 2);
  const uint32_t wing = Formation::nameCrc(ship);
  Formation::addToWing(wing, ship);
  Formation::addToWing(wing, mate);
  FighterControl* control = controlOf(ship);
  control->setWingState(FighterControl::kWingFree);
  hits(ship, enemy, 4);
  control->onDamage(200.0f);
  hits(ship, enemy, 1);
  EXPECT_TRUE(control->isCommQueued(42));
  EXPECT_FLOAT_EQ(control->getDamageSum(), 0.0f);
  EXPECT_EQ(control->wantsHelp, 0);

  SpaceObject* aiming[] = {enemy, makeObject("b", OBJECT_SHIP, 1), makeObject("c", OBJECT_SHIP, 1)};
  for (SpaceObject* object : aiming) control->addThreat(object);
  control->onDamage(200.0f);
  hits(ship, enemy, 1);
  EXPECT_EQ(control->wantsHelp, 1);
  const std::vector<int32_t> said = categories(ship);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_TRUE(said[1] == 37 || said[1] == 29) << said[1];

  hear(mate, ship, 37);
  EXPECT_EQ(priorityOf(mate, enemy), 200);
  EXPECT_EQ(priorityOf(mate, aiming[1]), 200);
  EXPECT_EQ(queued(mate), (Queued{{38, ship}}));
  EXPECT_EQ(control->wantsHelp, 0);
  control->getThreatList()->empty();
  delete aiming[1];
  delete aiming[2];
}

// Comm answers that depend only on the wing state.
TEST_F(FighterControlTest, WingCommsFollowTheWingState) {
  struct Case {
    int32_t category;
    int32_t stateBefore;
    int32_t stateAfter;
    Queued reply;  // target filled in below
  };
  Ship* ship = fighter("pilot", 0, Vector::zero);
  Ship* leader = talker("leader", 0, Vector(0, 0, 100));
  const Case cases[] = {
      {22, FighterControl::kWingTargetsSeen, FighterControl::kWingFree, {{30, leader}}},
      {22, FighterControl::kWingFree, FighterControl::kWingFree, {{56, leader}}},
      {22, FighterControl::kWingFormation, FighterControl::kWingFormation, {{20, leader}}},
      {25, FighterControl::kWingFree, FighterControl::kWingFormation, {{56, leader}}},
      {58, FighterControl::kWingFree, FighterControl::kWingFree, {{20, leader}}},
      {38, FighterControl::kWingFree, FighterControl::kWingFree, {{50, leader}}},
      {31, FighterControl::kWingFree, FighterControl::kWingFree, {{22, nullptr}}},
      {27, FighterControl::kWingFree, FighterControl::kWingFree, {{45, leader}}},
      {59, FighterControl::kWingFree, FighterControl::kWingFree, {{20, leader}}},
      {60, FighterControl::kWingFree, FighterControl::kWingFree, {{56, leader}}},
      {12, FighterControl::kWingFree, FighterControl::kWingFree, {}},
  };
  FighterControl* control = controlOf(ship);
  for (const Case& c : cases) {
    control->setWingState(c.stateBefore);
    hear(ship, leader, c.category);
    EXPECT_EQ(control->getWingState(), c.stateAfter) << c.category;
    EXPECT_EQ(queued(ship), c.reply) << c.category;
    // A new pilot with an empty queue for the next case.
    ship = fighter("pilot", 0, Vector(0, 100.0f * float(files), 0));
    control = controlOf(ship);
  }
}

// Comm 60 makes a silent pilot speak again; 59 from a ship whose status
// byte is set silences it.
TEST_F(FighterControlTest, StatusCommsSilenceAndWake) {
  Ship* ship = fighter("pilot", 0, Vector::zero);
  Ship* other = fighter("other", 0, Vector(0, 0, 100));
  FighterControl* control = controlOf(ship);
  controlOf(other)->status = 1;
  hear(ship, other, 59);
  EXPECT_EQ(control->silent, 1);
  hear(ship, other, 60);
  EXPECT_EQ(control->silent, 0);
}

// Comm 21 from a wingmate with a hostile target: a fighter in formation
// breaks it (30, always), a free one acknowledges; the target's priority
// rises by 200. An ignored target gets a refusal.
TEST_F(FighterControlTest, EngageRequestsAddTheSendersTarget) {
  Ship* ship = fighter("pilot", 0, Vector::zero, 5);
  Ship* mate = talker("mate", 0, Vector(0, 0, 100));
  Ship* enemy = talker("enemy", 1, Vector(0, 0, 900));
  mate->getTarget().setTarget(enemy, false);
  FighterControl* control = controlOf(ship);
  control->setWingState(FighterControl::kWingFormation);
  hear(ship, mate, 21);
  EXPECT_EQ(control->getWingState(), FighterControl::kWingFree);
  EXPECT_EQ(priorityOf(ship, enemy), 200);
  hear(ship, mate, 29);
  EXPECT_EQ(priorityOf(ship, enemy), 400);
  EXPECT_EQ(queued(ship), (Queued{{30, mate}, {56, mate}}));
  control->addToIgnoreList(enemy);
  hear(ship, mate, 21);
  EXPECT_EQ(priorityOf(ship, enemy), 400);
  EXPECT_EQ(queued(ship), (Queued{{30, mate}, {56, mate}, {20, mate}}));
}

// A member of a wing whose leader has not joined, and a ship without a
// wing, fly the script's order in formation state: no null leader.
TEST_F(FighterControlTest, AShipWithoutALeaderFliesItsIdleOrder) {
  loadFormations();
  Ship* leader = fighter("leader", 0, Vector::zero);
  Ship* member = fighter("member", 0, Vector(0, 0, -100));
  Ship* loner = fighter("loner", 0, Vector(500, 0, 0));
  const uint32_t wing = Formation::nameCrc(leader);
  Formation::addToWing(wing, leader);
  Formation::addToWing(wing, member);
  Formation::removeFromWing(Formation::nameCrc(loner), loner);
  Formation::addToWing(crcString("absent"), loner);
  for (Ship* ship : {leader, member, loner}) controlOf(ship)->setWingState(FighterControl::kWingFormation);
  steps(1);
  FighterControl* follower = controlOf(member);
  EXPECT_EQ(follower->getCurrentSteering(), &follower->getSteering(PoweredControl::kFormationSteering));
  const SteeringRecord& r = follower->getSteering(PoweredControl::kFormationSteering);
  const Vector slot = FormationManager::getFormation(0)->slotPositions[1];
  EXPECT_NEAR(r.rangeVector.x, slot.x, 1e-3f);
  EXPECT_NEAR(r.rangeVector.z, slot.z + 100.0f, 1e-2f);
  for (Ship* ship : {leader, loner}) {
    FighterControl* control = controlOf(ship);
    EXPECT_EQ(control->getCurrentSteering(), &control->getSteering(PoweredControl::kIdleSteering)) << ship->getName();
  }
}

// A dying fighter zeroes its shields (only a ship that has them), goes
// silent and its leader reports the loss with comm 11.
TEST_F(FighterControlTest, ALostWingmanIsReportedByItsLeader) {
  Ship* leader = fighter("leader", 0, Vector::zero);
  Ship* member = fighter("member", 0, Vector(0, 0, -100));
  const uint32_t wing = Formation::nameCrc(leader);
  Formation::addToWing(wing, leader);
  Formation::addToWing(wing, member);
  Ship* enemy = talker("enemy", 1, Vector(0, 0, 900));
  controlOf(member)->onDestroyed(enemy);
  EXPECT_EQ(controlOf(member)->silent, 1);
  const auto elevens = [&] {
    const std::vector<int32_t> said = categories(leader);
    return std::count(said.begin(), said.end(), 11);
  };
  EXPECT_EQ(elevens(), 1);
  // The leader's own death has no leader to tell.
  controlOf(leader)->onDestroyed(enemy);
  EXPECT_EQ(elevens(), 1);
}

// A kill of a powered ship: comm 40 once and a kill for the pilot.
TEST_F(FighterControlTest, KillsAreAnnouncedOnce) {
  Ship* ship = fighter("pilot", 0, Vector::zero);
  Ship* enemy = talker("enemy", 1, Vector(0, 0, 900));
  controlOf(ship)->onKill(enemy);
  controlOf(ship)->onKill(enemy);
  const std::vector<int32_t> said = categories(ship);
  EXPECT_EQ(std::count(said.begin(), said.end(), 40), 1);
}

// A missile aiming at the fighter makes it evade (list 1) at a look-out
// with a chance of 60 x skill 2 in 100, but only inside 500 units.
TEST_F(FighterControlTest, MissilesAreEvadedInside500Units) {
  struct Case {
    float distance;
    int32_t fewest;
    int32_t most;
  };
  constexpr int32_t kLookouts = 200;
  Ship* ship = fighter("pilot", 0, Vector::zero);
  FighterControl* control = controlOf(ship);
  const float chance = 0.6f * std::min(control->skillFactor(2), 100.0f / 60.0f);
  const int32_t expected = int32_t(chance * float(kLookouts));
  const Case cases[] = {{600.0f, 0, 0}, {501.0f, 0, 0}, {400.0f, expected - 30, expected + 30}};
  for (const Case& c : cases) {
    Missile missile;
    place(&missile, "missile", 1, Vector(0, 0, c.distance));
    int32_t evasions = 0;
    for (int32_t i = 0; i < kLookouts; ++i) {
      control->addThreat(&missile);
      control->getLookoutTimer().elapsed = control->getLookoutTimer().period;
      control->scan(0.0f);
      EXPECT_FLOAT_EQ(control->getLookoutTimer().elapsed, 0.0f);
      if (!control->getManeuverStack().isEmpty()) {
        EXPECT_EQ(control->getManeuverList(), FighterControl::kListMissile);
        ++evasions;
      }
      control->getManeuverStack().clear();
      control->setCurrentManeuverList(FighterControl::kListAttack);
    }
    control->getThreatList()->empty();
    EXPECT_GE(evasions, c.fewest) << c.distance;
    EXPECT_LE(evasions, c.most) << c.distance;
  }
}

TEST_F(FighterControlTest, FlagWordsSetTheirFlags) {
  missionCode(std::string(kIdleScript) +
              "function Flags\n"
              "  _Assign_Fi s0, 1\n"
              "  AI_IgnoreCollisions s0\n"
              "  AI_AttackNothing s0\n"
              "  AI_AttackMines s0\n"
              "  _Assign_Fi s1, 100\n"
              "hold:\n"
              "  AI_WaitSeconds s1\n"
              "  _Goto hold\n"
              "end\n");
  Ship* ship = fighter("pilot", 0, Vector::zero);
  FighterControl* control = controlOf(ship);
  control->getProgram()->start(function("Flags"));
  steps(4);
  EXPECT_TRUE(control->getIgnoreCollisions());
  EXPECT_TRUE(control->getAttackNothing());
  EXPECT_TRUE(control->getAttackMines());
}

TEST_F(FighterControlDeathTest, ReplenishingAMissingObjectIsFatal) {
  missionCode(std::string(kIdleScript) +
              "function Refill\n"
              "  _Assign_Fi s0, 77\n"
              "  AI_ReplenishMissilesAndFuelObj s0\n"
              "end\n");
  Ship* ship = fighter("pilot", 0, Vector::zero);
  controlOf(ship)->getProgram()->start(function("Refill"));
  EXPECT_EXIT(steps(1), testing::ExitedWithCode(1), "AI_ReplenishMissilesAndFuelObj was passed a non-existing object");
}

// With the module installed a ship without FORM SHIP flies under a fighter
// control; removed, it has none.
TEST_F(FighterControlTest, TheFighterControlIsTheDefaultControl) {
  databuild::ShipSource bare;
  bare.withShipForm = false;
  writeShip("bare", bare);
  FighterControl::install();
  auto* ship = new (MM_HERE) Ship("bare", nullptr);
  EXPECT_NE(dynamic_cast<FighterControl*>(ship->getControl()), nullptr);
  delete ship;
  FighterControl::remove();
  EXPECT_EQ(ShipHooks::services().defaultControl, nullptr);
  ship = new (MM_HERE) Ship("bare", nullptr);
  EXPECT_EQ(ship->getControl(), nullptr);
  delete ship;
}

}  // namespace
