// The capital ship's AI: formation flying without hunting, its answers to
// hits, its death and comms.
#include "game/flight/CapitalShipControl.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "databuild/CapsWriter.h"
#include "databuild/FormationWriter.h"
#include "engine/engine/Crc.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/CommFixture.h"
#include "game/flight/Formation.h"
#include "game/flight/FormationManager.h"
#include "game/mission/CommQueue.h"

namespace {

using Queued = std::vector<std::pair<int32_t, Object*>>;  // category, target

class CapitalShipControlTest : public CommFixture {
 protected:
  // Every category the control says, comm 0 of the set.
  static constexpr int32_t kCategories[] = {5, 7, 8, 29, 37, 42, 45, 46, 47, 49};

  void SetUp() override {
    CommFixture::SetUp();
    FormationManager::clearTable();
    writeStandardTimes();
    Comm::install();
    std::vector<databuild::CommTemplateSource> templates;
    for (int32_t category : kCategories) templates.push_back(chatter(category, 0, 100));
    writeCommSet("capital", templates);
  }
  void TearDown() override {
    FormationManager::remove();
    FormationManager::clearTable();
    CommFixture::TearDown();
  }

  // A ship (a capital ship's stand-in: the control reads only what every
  // space object has) under a capital-ship control, in world list 0.
  Ship* capital(const char* name, int32_t side, Vector position, uint32_t formation = 0) {
    const std::string file = "capital" + std::to_string(files++);
    databuild::ShipSource source = fighterSource();
    source.formationClass = formation;
    writeShip(file, source);
    auto* ship = new (MM_HERE) Ship(file.c_str(), nullptr);
    place(ship, name, side, position);
    auto* control = new (MM_HERE) CapitalShipControl;
    ship->setControl(control);
    if (resolver->missionCode == nullptr) missionCode(kIdleScript);
    control->getProgram()->start(function("Idle"));
    control->setPilotIndex(3);
    control->commSetId = Comm::loadCommSet("capital", 3);
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    EXPECT_TRUE(ObjectRegistry::add(ship));
    return ship;
  }
  // A ship that can be found as a shooter (registered with its pilot).
  Ship* shooter(const char* name, int32_t side, int32_t pilot) {
    Ship* ship = talker(name, side, Vector(0, 0, 500), pilot);
    EXPECT_TRUE(ObjectRegistry::add(ship));
    return ship;
  }
  static CapitalShipControl* controlOf(const Object* ship) {
    return static_cast<CapitalShipControl*>(ship->getControl());
  }
  // What the control has queued to say, in queue order.
  static Queued queued(const Object* ship) {
    Queued out;
    const CommQueue& queue = controlOf(ship)->getOutgoingQueue();
    for (int32_t i = 0; i < queue.getCount(); ++i) out.emplace_back(queue.at(i)->category, queue.at(i)->getTarget());
    return out;
  }
  static void hits(Object* ship, SpaceObject* by, int32_t n) {
    for (int32_t i = 0; i < n; ++i) controlOf(ship)->onHitBy(by);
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

// A friendly shooter hears 7 at the 4th hit and 8 at the 9th. Only the
// player's ship turns the capital ship against it, and only from the 14th
// hit in a row (13 counted before it).
TEST_F(CapitalShipControlTest, AShipTurnsOnThePlayerFromTheFourteenthHitInARow) {
  Ship* ship = capital("carrier", 0, Vector::zero);
  Ship* player = shooter("player", 0, 1);
  Ship* wingman = shooter("wingman", 0, 2);
  log.player = player;
  CapitalShipControl* control = controlOf(ship);
  Formation::addToWing(Formation::nameCrc(player), ship);
  const uint32_t playersWing = control->getWingId();

  hits(ship, wingman, 14);
  EXPECT_EQ(queued(ship), (Queued{{7, wingman}, {8, wingman}}));
  EXPECT_EQ(control->status, 0);

  PoweredControl::resetFlightWords();
  hits(ship, player, 13);
  EXPECT_EQ(queued(ship), (Queued{{7, wingman}, {8, wingman}, {7, player}, {8, player}}));
  EXPECT_EQ(control->status, 0);
  EXPECT_EQ(PoweredControl::getFriendlyFireState(), 0);
  EXPECT_EQ(control->silent, 0);
  EXPECT_EQ(control->getWingId(), playersWing);

  hits(ship, player, 1);
  EXPECT_EQ(control->getRepeatedHits(), 14);
  EXPECT_TRUE(control->isCommQueued(47));
  EXPECT_EQ(PoweredControl::getFriendlyFireState(), PoweredControl::kFriendlyFireTurned);
  EXPECT_EQ(PoweredControl::getSharedPilotMode(), PoweredControl::kPilotModeFirstOrder);
  EXPECT_EQ(control->status, 1);
  EXPECT_EQ(control->silent, 1);
  EXPECT_EQ(control->getWingId(), Formation::nameCrc(ship));
  // A hit by someone else starts a new run.
  hits(ship, wingman, 1);
  EXPECT_EQ(control->getRepeatedHits(), 1);
}

// A hostile ship that keeps hitting: comm 42 at the 6th hit when few aim at
// the capital ship; with more than two aiming, calls for help (37 and the
// wants-help flag, or 29 from a wing leader on a coin toss), except at
// multiples of 15.
TEST_F(CapitalShipControlTest, AHostileAttackerMakesItCallForHelp) {
  Ship* ship = capital("carrier", 0, Vector::zero);
  Ship* enemy = shooter("enemy", 1, 1);
  CapitalShipControl* control = controlOf(ship);
  hits(ship, enemy, 8);
  EXPECT_EQ(queued(ship), (Queued{{42, nullptr}}));
  EXPECT_EQ(control->wantsHelp, 0);

  SpaceObject* aiming[] = {makeObject("a"), makeObject("b"), makeObject("c")};
  for (SpaceObject* object : aiming) control->addThreat(object);
  // The run of hits goes on: 8 counted before this one.
  hits(ship, enemy, 1);
  const Queued afterHelp = queued(ship);
  ASSERT_EQ(afterHelp.size(), 2u);
  // Not a wing leader of a wing with members: always 37.
  EXPECT_EQ(afterHelp[1].first, 37);
  EXPECT_EQ(control->wantsHelp, 1);
  // At 15 counted hits no call.
  hits(ship, enemy, 6);
  EXPECT_EQ(control->getRepeatedHits(), 15);
  const size_t before = queued(ship).size();
  hits(ship, enemy, 1);
  EXPECT_EQ(queued(ship).size(), before);
  // Objects that are not ships get no answer.
  SpaceObject* rock = makeObject("rock", OBJECT_FIELD, 1);
  hits(ship, rock, 10);
  EXPECT_EQ(queued(ship).size(), before);
  for (SpaceObject* object : aiming) delete object;
  delete rock;
}

// The wing state is forced to formation each step. A member flies to its
// slot and aims at the formation's aim point (no lead added); the leader,
// a ship without a wing and a held ship fly nothing of the formation.
TEST_F(CapitalShipControlTest, OnlyWingMembersFlyTheFormation) {
  loadFormations();
  Ship* leader = capital("leader", 0, Vector::zero);
  Ship* member = capital("member", 0, Vector(0, 0, -100));
  Ship* loner = capital("loner", 0, Vector(500, 0, 0));
  const uint32_t wing = Formation::nameCrc(leader);
  Formation::addToWing(wing, leader);
  Formation::addToWing(wing, member);
  for (Ship* ship : {leader, member, loner}) controlOf(ship)->setWingState(0);
  steps(1);
  const FormationManager::FormationEntry* vee = FormationManager::getFormation(0);
  const SteeringRecord& r = controlOf(member)->getSteering(PoweredControl::kFormationSteering);
  EXPECT_EQ(controlOf(member)->getCurrentSteering(), &r);
  const Vector slot = vee->slotPositions[1];
  const Vector aim = vee->aimPoints[1];
  EXPECT_NEAR(r.rangeVector.x, slot.x, 1e-3f);
  EXPECT_NEAR(r.rangeVector.z, slot.z + 100.0f, 1e-3f);
  EXPECT_NEAR(r.aimPoint.x, aim.x, 1e-3f);
  EXPECT_NEAR(r.aimPoint.z, aim.z + 100.0f, 1e-3f);
  EXPECT_NEAR(r.up.y, 1.0f, 1e-6f);
  EXPECT_EQ(r.direct, 0);
  for (Ship* ship : {leader, member, loner}) EXPECT_EQ(controlOf(ship)->getWingState(), 1) << ship->getName();
  for (Ship* ship : {leader, loner}) {
    CapitalShipControl* control = controlOf(ship);
    EXPECT_EQ(control->getCurrentSteering(), &control->getSteering(PoweredControl::kIdleSteering)) << ship->getName();
    const Vector& idleAim = control->getSteering(PoweredControl::kIdleSteering).aimPoint;
    EXPECT_TRUE(idleAim.x == 0.0f && idleAim.y == 0.0f && idleAim.z == 0.0f) << ship->getName();
  }
  // Held: the wing state still returns to 1, but the order is left alone.
  CapitalShipControl* held = controlOf(loner);
  held->hold = 1;
  held->setCurrentSteering(PoweredControl::kManeuverSteering);
  held->setWingState(0);
  steps(1);
  EXPECT_EQ(held->getWingState(), 1);
  EXPECT_EQ(held->getCurrentSteering(), &held->getSteering(PoweredControl::kManeuverSteering));
  // A member of a wing whose leader has not joined flies its idle order.
  held->hold = 0;
  Formation::addToWing(crcString("absent"), loner);
  ASSERT_EQ(Formation::getWingLeader(crcString("absent")), nullptr);
  steps(1);
  EXPECT_EQ(held->getCurrentSteering(), &held->getSteering(PoweredControl::kIdleSteering));
}

// Comms: 27 asks for the damage report (45 intact, 46 damaged), 47 takes
// the ship out of its wing and silences it, 49 from a hostile sender is
// answered now and then (also to the player), from a friendly one never.
TEST_F(CapitalShipControlTest, ItAnswersTheCommsItKnows) {
  Ship* ship = capital("carrier", 0, Vector::zero);
  Ship* friendShip = shooter("friend", 0, 1);
  Ship* enemy = shooter("enemy", 1, 2);
  Ship* player = shooter("player", 0, 3);
  log.player = player;
  CapitalShipControl* control = controlOf(ship);
  const auto say = [&](Object* sender, int32_t category) {
    MessageObject message;
    message.setSender(sender);
    message.category = category;
    control->handleComm(&message);
  };
  say(friendShip, 27);
  ship->hitPoints -= 1.0f;
  say(enemy, 27);
  EXPECT_EQ(queued(ship), (Queued{{45, friendShip}, {46, enemy}}));
  // Without a sender, or past 49: nothing.
  say(nullptr, 27);
  say(friendShip, 50);
  EXPECT_EQ(queued(ship).size(), 2u);

  int32_t answers = 0;
  for (int32_t i = 0; i < 40; ++i) {
    const size_t before = queued(ship).size();
    say(friendShip, 49);
    EXPECT_EQ(queued(ship).size(), before);
    say(enemy, 49);
    const Queued now = queued(ship);
    if (now.size() == before) continue;
    ASSERT_EQ(now.size(), before + 2);
    EXPECT_EQ(now[before], (std::pair<int32_t, Object*>{49, enemy}));
    EXPECT_EQ(now[before + 1], (std::pair<int32_t, Object*>{49, player}));
    ++answers;
  }
  EXPECT_GT(answers, 0);
  EXPECT_LT(answers, 40);

  Formation::addToWing(Formation::nameCrc(friendShip), ship);
  control->setWingState(0);
  say(friendShip, 47);
  EXPECT_EQ(control->getWingState(), 1);
  EXPECT_EQ(control->getWingId(), Formation::nameCrc(ship));
  EXPECT_EQ(control->silent, 1);
}

// On a real capital ship the status reply is the ship's own status comm.
TEST_F(CapitalShipControlTest, TheStatusReplyIsTheCapitalShipsOwn) {
  for (const databuild::CapsFile& file : databuild::demoCarrierFiles()) writeFile(file.path, file.bytes);
  auto* carrier = new (MM_HERE) CapitalShip(databuild::kDemoCarrier, 0);
  carrier->setName("carrier");
  auto* control = new (MM_HERE) CapitalShipControl;
  carrier->setControl(control);
  control->setPilotIndex(3);
  control->commSetId = Comm::loadCommSet("capital", 3);
  Ship* asking = shooter("asking", 0, 1);
  MessageObject message;
  message.setSender(asking);
  message.category = 27;
  control->handleComm(&message);
  EXPECT_EQ(control->statusComm(), carrier->getStatusId());
  carrier->hitPoints = carrier->maxHitPoints * 0.5f;
  control->handleComm(&message);
  EXPECT_EQ(queued(carrier), (Queued{{45, asking}, {46, asking}}));
  delete carrier;
}

TEST_F(CapitalShipControlTest, DamageAddsUpAndDeathSaysFive) {
  Ship* ship = capital("carrier", 0, Vector::zero);
  CapitalShipControl* control = controlOf(ship);
  control->onDamage(12.5f);
  control->onDamage(7.5f);
  EXPECT_FLOAT_EQ(control->getDamageSum(), 20.0f);
  DamageRecord record;
  record.amount = 1000.0f;
  ship->takeDamage(Vector(0, 0, 1), record);
  EXPECT_TRUE(control->isDead());
  EXPECT_TRUE(control->isCommQueued(5));
  EXPECT_EQ(control->silent, 1);
}

}  // namespace
