// The comms of powered controls: queueing, sending, hearing and dropping.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/flight/CommFixture.h"
#include "game/flight/PoweredControl.h"
#include "game/mission/CommQueue.h"

namespace {

using Heard = std::vector<std::pair<int32_t, int32_t>>;

class PoweredControlCommTest : public CommFixture {
 protected:
  // Two ships of side 0 at rest, both with the comm set "squad0".
  void twoShips(const std::vector<databuild::CommTemplateSource>& templates) {
    writeStandardTimes();
    Comm::install();
    writeCommSet("squad0", templates);
    a = talker("a", 0, {0, 0, 0}, 1);
    b = talker("b", 0, {0, 0, 100}, 2);
    for (Ship* ship : {a, b}) listenerOf(ship)->commSetId = Comm::loadCommSet("squad0", ship == a ? 1 : 2);
  }
  // Steps until the time has passed.
  static void seconds(float t) { steps(int32_t(t / kStep + 0.5f)); }

  Ship* a = nullptr;
  Ship* b = nullptr;
};
using PoweredControlCommDeathTest = PoweredControlCommTest;

// A comm goes out in the step it is queued, arrives in the receiver's
// incoming queue at the end of the step, is heard for its duration and
// then answered. Filter 4 reaches the sender too.
TEST_F(PoweredControlCommTest, ABroadcastIsHeardForItsDurationThenHandled) {
  twoShips({chatter(3, 1, 300)});  // comm 1 of pilot 1 lasts 2.1 s
  listenerOf(a)->sendComm(3, 0);
  ASSERT_EQ(listenerOf(a)->getOutgoingQueue().getCount(), 1);
  steps(2);
  for (Ship* ship : {a, b}) {
    const MessageObject* current = listenerOf(ship)->getCurrentIncoming();
    ASSERT_NE(current, nullptr) << ship->getName();
    EXPECT_EQ(current->getSender(), a);
    EXPECT_FLOAT_EQ(current->duration, 2.1f);
  }
  seconds(2.0f);
  EXPECT_TRUE(listenerOf(b)->heard.empty());
  seconds(0.25f);
  EXPECT_EQ(listenerOf(b)->heard, (Heard{{3, 1}}));
  EXPECT_EQ(listenerOf(a)->heard, (Heard{{3, 1}}));
  EXPECT_EQ(listenerOf(a)->getCurrentOutgoing(), nullptr);
  EXPECT_EQ(MessageObject::poolUsedCount(), 1);  // the template alone
}

// Mute: chatter below 275 is queued cancelled and dropped unheard (but
// still handled); 275 and above always goes out.
TEST_F(PoweredControlCommTest, MuteCancelsChatterOnly) {
  twoShips({chatter(3, 1), chatter(4, 2)});
  struct Case {
    int32_t priority;
    bool heardFirst;
  };
  for (const Case c : {Case{1, false}, Case{274, false}, Case{275, true}, Case{10000, true}}) {
    listenerOf(a)->setMuted(true);
    listenerOf(b)->heard.clear();
    listenerOf(a)->sendComm(4, c.priority);
    EXPECT_EQ(listenerOf(a)->getOutgoingQueue().head()->cancelled, c.heardFirst ? 0 : 1) << c.priority;
    steps(2);
    // A cancelled comm is dropped at once, an uncancelled one is playing.
    EXPECT_EQ(listenerOf(b)->getCurrentIncoming() != nullptr, c.heardFirst) << c.priority;
    EXPECT_EQ(listenerOf(b)->heard.size(), c.heardFirst ? 0u : 1u) << c.priority;
    seconds(3.5f);
    EXPECT_EQ(listenerOf(b)->heard, (Heard{{4, 2}})) << c.priority;
  }
  listenerOf(a)->setMuted(false);
  listenerOf(a)->sendComm(4, 1);
  EXPECT_EQ(listenerOf(a)->getOutgoingQueue().head()->cancelled, 0);
}

// Stale chatter: a chatter comm that waits behind another for longer than
// its own duration is dropped unheard, and still handled.
TEST_F(PoweredControlCommTest, StaleChatterIsDroppedUnheard) {
  twoShips({chatter(3, 9, 300), chatter(4, 0)});  // 10.1 s, then 1.1 s chatter
  listenerOf(a)->sendComm(3, 0);
  steps(2);
  ASSERT_NE(listenerOf(b)->getCurrentIncoming(), nullptr);
  // The chatter comes from the other ship and queues at b behind the long one.
  listenerOf(b)->sendComm(4, 1);  // b hears its own broadcast too
  steps(2);
  EXPECT_EQ(listenerOf(b)->getIncomingQueue().getCount(), 1);
  seconds(1.5f);
  EXPECT_EQ(listenerOf(b)->getIncomingQueue().getCount(), 0);
  EXPECT_EQ(listenerOf(b)->heard, (Heard{{4, 0}}));
  EXPECT_EQ(listenerOf(b)->getCurrentIncoming()->category, 3);
}

// The player's ship: while it hears a comm, its own waits; it goes out once
// the incoming one has been heard.
TEST_F(PoweredControlCommTest, ThePlayersShipSpeaksAfterItHasHeard) {
  twoShips({chatter(3, 1, 300), chatter(4, 0, 300, Comm::kEveryone | Comm::kOwnSide)});
  log.player = b;
  listenerOf(a)->sendComm(3, 0);
  steps(2);
  ASSERT_NE(listenerOf(b)->getCurrentIncoming(), nullptr);
  listenerOf(b)->sendComm(4, 0);
  steps(2);
  EXPECT_EQ(listenerOf(b)->getCurrentOutgoing(), nullptr);
  EXPECT_EQ(listenerOf(b)->getOutgoingQueue().getCount(), 1);
  EXPECT_TRUE(listenerOf(b)->isCommQueued(4));
  seconds(2.2f);
  EXPECT_EQ(listenerOf(b)->heard, (Heard{{3, 1}}));
  EXPECT_FALSE(listenerOf(b)->isCommQueued(4));
  ASSERT_NE(listenerOf(b)->getCurrentOutgoing(), nullptr);
  EXPECT_EQ(listenerOf(b)->getCurrentOutgoing()->category, 4);
}

// Addressed to one ship: only that ship hears it.
TEST_F(PoweredControlCommTest, QueueMessageReachesTheTargetAlone) {
  twoShips({chatter(3, 1, 300)});
  listenerOf(a)->queueMessage(b, 3, 400);
  const MessageObject* queued = listenerOf(a)->getOutgoingQueue().head();
  ASSERT_NE(queued, nullptr);
  EXPECT_EQ(queued->filter, MessageObject::kTargetOnly);
  EXPECT_EQ(queued->priority, 400u);
  steps(2);
  EXPECT_NE(listenerOf(b)->getCurrentIncoming(), nullptr);
  EXPECT_EQ(listenerOf(a)->getCurrentIncoming(), nullptr);
}

// The script words: a special comm of series 1 to everyone, its time from
// the series' voice (501).
TEST_F(PoweredControlCommTest, SpecialCommsComeFromTheSeriesFile) {
  writeFile(databuild::specialCommPath(1), databuild::specialCommFile({{0, 2}, {3, 7}}));
  twoShips({chatter(3, 1, 300)});
  listenerOf(a)->sendSpecialCommFrom(1, 7, 2);
  const MessageObject* m = listenerOf(a)->getOutgoingQueue().head();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->mediaType, 3);
  EXPECT_EQ(m->commNumber, 7);
  EXPECT_EQ(m->voice, 1);
  EXPECT_EQ(m->priority, 10000u);
  EXPECT_EQ(m->filter, MessageObject::kEveryone);
  EXPECT_EQ(m->category, MessageObject::kSpecialCategory);
  EXPECT_EQ(m->parameter, 2);
  EXPECT_FLOAT_EQ(m->duration, 8.1f);
  steps(2);
  // The sender does not play a special comm: it is gone from its hands.
  EXPECT_EQ(listenerOf(a)->getCurrentOutgoing(), nullptr);
  ASSERT_NE(listenerOf(b)->getCurrentComm(), nullptr);
  EXPECT_EQ(listenerOf(b)->getCurrentComm()->category, MessageObject::kSpecialCategory);
}

TEST_F(PoweredControlCommDeathTest, AMissingSpecialCommIsFatal) {
  writeFile(databuild::specialCommPath(1), databuild::specialCommFile({{0, 2}}));
  twoShips({chatter(3, 1, 300)});
  EXPECT_EXIT(listenerOf(a)->sendSpecialComm(1, 3), testing::ExitedWithCode(1),
              "Attempted to send a special comm which did not exist.  3");
}

// The base control answers no category.
TEST_F(PoweredControlCommDeathTest, TheBaseControlAnswersNoComm) {
  twoShips({chatter(3, 1, 300)});
  flyer(nullptr);
  MessageObject m;
  m.category = 12;
  EXPECT_EXIT(control->PoweredControl::handleComm(&m), testing::ExitedWithCode(1),
              "Unrecognized communication content #12.");
}

// A ship that goes while its comms wait takes them along.
TEST_F(PoweredControlCommTest, AControlDeletesItsMessages) {
  twoShips({chatter(3, 9, 300)});
  listenerOf(a)->sendComm(3, 0);
  listenerOf(a)->sendComm(3, 0);
  steps(2);
  EXPECT_GT(MessageObject::poolUsedCount(), 1);
  SpaceflightWorld::remove();
  EXPECT_EQ(MessageObject::poolUsedCount(), 1);
}

// A delivery that its receiver never took in goes with the receiver.
TEST_F(PoweredControlCommTest, AReceiverThatGoesTakesItsDeliveriesAlong) {
  twoShips({chatter(3, 9, 300)});
  MessageObject m;
  m.filter = Comm::kEveryone;
  m.commNumber = 2;
  m.setSender(a);
  Comm::send(m);
  EXPECT_EQ(MessageObject::poolUsedCount(), 3);
  SpaceflightWorld::remove();
  EXPECT_EQ(MessageObject::poolUsedCount(), 1);
}

// Equal priorities keep their order; a zero priority and a queue left
// full are fatal.
TEST_F(PoweredControlCommTest, TheQueueOrdersByPriority) {
  twoShips({chatter(3, 1, 300)});
  CommQueue queue;
  MessageObject* m[4];
  const int32_t priorities[] = {1, 2, 1, 3};
  for (int i = 0; i < 4; ++i) {
    m[i] = new MessageObject;
    queue.add(m[i], priorities[i]);
  }
  EXPECT_EQ(queue.at(0), m[3]);
  EXPECT_EQ(queue.at(1), m[1]);
  EXPECT_EQ(queue.at(2), m[0]);
  EXPECT_EQ(queue.at(3), m[2]);
  queue.deleteAll();
  EXPECT_EQ(queue.getCount(), 0);
}

TEST_F(PoweredControlCommDeathTest, QueueFaultsAreFatal) {
  twoShips({chatter(3, 1, 300)});
  EXPECT_EXIT(
      {
        CommQueue queue;
        queue.add(nullptr, 0);
      },
      testing::ExitedWithCode(1), "PriorityQueue::add\\(\\) was given a zero priority to an object.");
  EXPECT_EXIT(
      {
        CommQueue queue;
        queue.add(nullptr, 1);
      },
      testing::ExitedWithCode(1), "Priority Queue not empty on destruction... memory leaks.");
}

}  // namespace
