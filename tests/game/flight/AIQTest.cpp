#include "game/flight/AIQ.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flight/AIRules.h"
#include "game/flight/FlightFixture.h"
#include "game/flight/TargetPriorityList.h"

namespace {

// The order in which the passes reach the controls, and the size of the
// threat list that each sees during its own process.
std::vector<std::string> journal;

class JournalControl : public SpaceControl {
 public:
  explicit JournalControl(std::string tag) : tag(std::move(tag)) {}
  void think(float dt) override {
    journal.push_back("think " + tag);
    SpaceControl::think(dt);
  }
  void process() override {
    journal.push_back("process " + tag);
    threatsSeen = getThreatList()->getCount();
  }
  void endStep() override {
    journal.push_back("endStep " + tag);
    SpaceControl::endStep();
  }
  void applySteering() override { journal.push_back("steer " + tag); }
  std::string tag;
  int32_t threatsSeen = -1;
};

class JournalObject : public SpaceObject {
 public:
  explicit JournalObject(const char* tag) : SpaceObject(OBJECT_SHIP, nullptr), tag(tag) { setName(tag); }
  void beginFrame(float dt) override {
    journal.push_back("beginFrame " + tag);
    SpaceObject::beginFrame(dt);
  }
  bool alter(float dt) override {
    journal.push_back("alter " + tag);
    return SpaceObject::alter(dt);
  }
  std::string tag;
};

class AIQTest : public FlightFixture {
 protected:
  void SetUp() override {
    FlightFixture::SetUp();
    journal.clear();
  }
  JournalControl* add(const char* tag) {
    auto* object = new (MM_HERE) JournalObject(tag);
    auto* control = new (MM_HERE) JournalControl(tag);
    object->setControl(control);
    EXPECT_TRUE(SpaceflightWorld::addObject(object, SpaceflightWorld::kShips));
    return control;
  }
  static SpaceObject* ownerOf(SpaceControl* control) { return SpaceObject::from(control->getOwner()); }
};
using AIQDeathTest = AIQTest;

TEST_F(AIQTest, FourPassesInTheirOrder) {
  add("a");
  add("b");
  FlightHooks::services().collisionProcess = [](float) { journal.push_back("collisions"); };
  steps(1);
  const std::vector<std::string> expected = {
      "think a",   "think b", "process a", "beginFrame a", "process b", "beginFrame b", "endStep a",
      "endStep b", "steer a", "steer b",   "alter a",      "alter b",   "collisions",
  };
  EXPECT_EQ(journal, expected);
}

// Two fighters aiming at each other and a missile at the first: after the
// process pass every threat list is full; during its own process a control
// sees only the missiles and the objects queued before it.
TEST_F(AIQTest, ThreatListsAfterTheProcessPass) {
  JournalControl* first = add("first");
  JournalControl* second = add("second");
  ownerOf(first)->getTarget().setTarget(ownerOf(second), false);
  ownerOf(second)->getTarget().setTarget(ownerOf(first), false);
  SpaceObject* missile = makeObject("missile", OBJECT_MISSILE);
  missile->getTarget().setTarget(ownerOf(first), false);
  ASSERT_TRUE(SpaceflightWorld::addObject(missile, SpaceflightWorld::kMissiles));
  SpaceObject* decoy = makeObject("decoy", OBJECT_DECOY);  // not a missile: no threat
  decoy->getTarget().setTarget(ownerOf(first), false);
  ASSERT_TRUE(SpaceflightWorld::addObject(decoy, SpaceflightWorld::kMissiles));

  steps(1);
  EXPECT_EQ(first->threatsSeen, 1);   // the missile
  EXPECT_EQ(second->threatsSeen, 1);  // the first, queued before it
  EXPECT_EQ(first->getThreatList()->getCount(), 2);
  EXPECT_EQ(first->getThreatList()->getPriority(missile), 1);
  EXPECT_EQ(first->getThreatList()->getPriority(ownerOf(second)), 1);
  EXPECT_EQ(first->getThreatList()->getPriority(decoy), 0);
  EXPECT_EQ(second->getThreatList()->getCount(), 1);
  // Emptied at the next think, full again after the next process pass.
  steps(1);
  EXPECT_EQ(first->getThreatList()->getCount(), 2);
}

TEST_F(AIQTest, RemovingFromTheMiddleMovesTheLastEntry) {
  JournalControl* a = add("a");
  JournalControl* b = add("b");
  JournalControl* c = add("c");
  AIQ& queue = *SpaceflightWorld::getAIQ();
  queue.removeFromAIQ(b->getOwner());
  ASSERT_EQ(queue.getCount(), 2);
  EXPECT_EQ(queue.get(0), a->getOwner());
  EXPECT_EQ(queue.get(1), c->getOwner());
  EXPECT_EQ(queue.get(2), nullptr);
  EXPECT_EQ(queue.get(-1), nullptr);
  ASSERT_TRUE(queue.add(b->getOwner()));
}

TEST_F(AIQDeathTest, RemovingAnObjectThatIsNotQueuedIsFatal) {
  SpaceObject* loose = makeObject("loose");
  EXPECT_DEATH(SpaceflightWorld::getAIQ()->removeFromAIQ(loose),
               "AIQ::removeFromAIQ remove called on control not in list.");
  delete loose;
}

// The queue holds 250: the world refuses a 251st controlled object before
// it inserts it anywhere, with a warning, and the object stays the
// caller's.
TEST_F(AIQTest, TheQueueHoldsTwoHundredFifty) {
  missionCode(kIdleScript);
  std::vector<SpaceObject*> objects;
  for (int32_t i = 0; i < AIQ::kCapacity; ++i) {
    SpaceObject* object = makeObject(("o" + std::to_string(i)).c_str());
    attachIdle(object);
    // Spread over the ships' and the dormant list (200 each).
    ASSERT_TRUE(SpaceflightWorld::addObject(object, i < 150 ? SpaceflightWorld::kShips : SpaceflightWorld::kDormant));
  }
  SpaceObject* extra = makeObject("extra");
  attachIdle(extra);
  const int32_t shipsBefore = list(SpaceflightWorld::kShips).getCount();
  EXPECT_FALSE(SpaceflightWorld::hasRoom(SpaceflightWorld::kShips, true));
  EXPECT_TRUE(SpaceflightWorld::hasRoom(SpaceflightWorld::kShips, false));
  EXPECT_FALSE(SpaceflightWorld::addObject(extra, SpaceflightWorld::kShips));
  EXPECT_EQ(list(SpaceflightWorld::kShips).getCount(), shipsBefore);
  EXPECT_EQ(SpaceflightWorld::getAIQ()->getCount(), AIQ::kCapacity);
  EXPECT_FALSE(SpaceflightWorld::isCounted(extra));
  EXPECT_EQ(ObjectRegistry::getSideCount(12), AIQ::kCapacity);
  EXPECT_FALSE(SpaceflightWorld::getAIQ()->add(extra));
  delete extra;
  steps(2);  // the world still runs
  EXPECT_EQ(SpaceflightWorld::getAIQ()->getCount(), AIQ::kCapacity);
}

TEST_F(AIQTest, PriorityListsRankInsertAndPurge) {
  SpaceObject* owner = makeObject("owner");
  SpaceObject* a = makeObject("a");
  SpaceObject* b = makeObject("b");
  SpaceObject* c = makeObject("c");
  {
    AIPriorityList list(owner);
    list.add(a, 5);
    list.add(b, 5);  // equal: after a
    list.add(c, 9);
    list.add(nullptr, 3);
    std::vector<Object*> order;
    for (const PriorityElement* e = list.getHead(); e != nullptr; e = e->next)
      order.push_back(AIPriorityList::objectOf(e));
    EXPECT_EQ(order, (std::vector<Object*>{c, a, b}));
    list.add(a, 1);  // re-ranked, not added twice
    EXPECT_EQ(list.getCount(), 3);
    EXPECT_EQ(list.getPriority(a), 1);
    EXPECT_EQ(AIPriorityList::objectOf(list.getHead()->next), b);
    list.removeObject(owner);  // absent: nothing
    EXPECT_EQ(list.getCount(), 3);
    b->deactivate();
    delete c;  // its watch pointer reads null until the purge
    list.purge();
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_EQ(AIPriorityList::objectOf(list.getHead()), a);
    EXPECT_EQ(AIPriorityList::getPoolUsedCount(), 1);
  }
  EXPECT_EQ(AIPriorityList::getPoolUsedCount(), 0);
  delete owner;
  delete a;
  delete b;
}

TEST_F(AIQDeathTest, PriorityListMisuseIsFatal) {
  SpaceObject* owner = makeObject("owner");
  SpaceObject* other = makeObject("other");
  EXPECT_DEATH(AIPriorityList(nullptr), "Cannot construct AIPriorityList without owner in constructor.");
  EXPECT_DEATH(AIPriorityList(owner).add(owner, 1), "owner has added itself to a priority list.");
  EXPECT_DEATH(AIPriorityList(owner).add(other, 0), "PriorityQueue::add\\(\\) was given a zero priority");
  delete owner;
  delete other;
}

TEST_F(AIQTest, TargetListsTakeOnlyActiveObjectsThatAreNotCapitalShips) {
  SpaceObject* owner = makeObject("owner");
  SpaceObject* capital = makeObject("capital", OBJECT_CAPITAL_SHIP);
  SpaceObject* sleeping = makeObject("sleeping");
  SpaceObject* fighter = makeObject("fighter", OBJECT_SHIP, 12, Vector(10.0f, 0.0f, 0.0f));
  sleeping->deactivate();
  {
    TargetPriorityList list(owner);
    list.add(capital, 5);
    list.add(sleeping, 5);
    EXPECT_EQ(list.chooseTarget(), nullptr);
    list.add(fighter, 5);
    // One element: its object, without drawing a random number.
    RandomGenerator before(kSeed);
    EXPECT_EQ(list.chooseTarget(), fighter);
    EXPECT_EQ(randomNumber(), before.next());
  }
  for (SpaceObject* object : {owner, capital, sleeping, fighter}) delete object;
}

// The player's ship gets 300 over its priority while fewer than two aim at
// it, else only its bare priority counts; the head wins at once when it is
// also the roaming and the least attacked candidate.
TEST_F(AIQTest, ThePlayersShipWinsWhileFewAimAtIt) {
  static Object* player = nullptr;
  FlightHooks::services().playerShip = [] { return player; };
  JournalControl* playerControl = add("player");
  JournalControl* otherControl = add("other");
  player = playerControl->getOwner();
  // The player nearer than the other: the roaming candidate stays the head.
  place(ownerOf(playerControl), "player", 12, Vector(1.0f, 0.0f, 0.0f));
  place(ownerOf(otherControl), "other", 12, Vector(5.0f, 0.0f, 0.0f));
  SpaceObject* chooser = makeObject("chooser");
  std::vector<SpaceObject*> aimers;
  for (int i = 0; i < 5; ++i) aimers.push_back(makeObject(("aimer" + std::to_string(i)).c_str()));
  struct Case {
    int32_t playerAimers;
    int32_t playerPriority;
    int32_t otherAimers;
    int32_t otherPriority;
    bool playerWins;
  };
  const Case cases[] = {
      {1, 10, 2, 200, true},   // 10 + 300 beats 200 - 60
      {2, 10, 3, 200, false},  // bare 10 loses to 200 - 90
      {2, 150, 3, 200, true},  // bare 150 beats 200 - 90
      {0, 10, 0, 10, false},   // the head is every candidate
  };
  for (const Case& c : cases) {
    playerControl->getThreatList()->empty();
    otherControl->getThreatList()->empty();
    for (int32_t i = 0; i < c.playerAimers; ++i) playerControl->addThreat(aimers[i]);
    for (int32_t i = 0; i < c.otherAimers; ++i) otherControl->addThreat(aimers[i]);
    for (int round = 0; round < 8; ++round) {
      TargetPriorityList list(chooser);
      list.add(otherControl->getOwner(), c.otherPriority);
      list.add(player, c.playerPriority);
      EXPECT_EQ(list.chooseTarget() == player, c.playerWins)
          << c.playerAimers << " at the player, " << c.otherAimers << " at the other, round " << round;
    }
  }
  playerControl->getThreatList()->empty();
  otherControl->getThreatList()->empty();
  for (SpaceObject* object : aimers) delete object;
  delete chooser;
  player = nullptr;
}

TEST_F(AIQTest, AiRandomCoversZeroToN) {
  int32_t seen[11] = {};
  for (int i = 0; i < 20000; ++i) {
    const int32_t value = aiRandom(10);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 10);
    seen[value] += 1;
  }
  for (int32_t v = 0; v < 10; ++v) EXPECT_GT(seen[v], 0) << v;
  EXPECT_EQ(aiRandom(0), 0);
}

}  // namespace
