/*
 * Tests the comm system from its data files to the delivered message. A test writes a table of
 * times and a comm set, installs Comm and loads the set. It then looks at the templates drawn from
 * the set, at the chain of recipients a filter gives, or at the copies that arrive in the ships'
 * control queues. Comm's tables and the pools of messages and recipient nodes are shared state, so
 * the used counts show whether everything taken was given back. Broken data is tried in death
 * tests, whose child process takes the fatal exit.
 */
#include "game/mission/Comm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine/ControlMessageQueue.h"
#include "game/flight/CommFixture.h"
#include "game/flight/Formation.h"
#include "game/mission/CommOList.h"
#include "game/mission/MessageObject.h"

namespace {

class CommTest : public CommFixture {
 protected:
  // The times are written before the install, which reads them, and the set before its load. The
  // pilot matters at the load because it is part of the key that finds each comm's time.
  uint32_t installWith(const std::vector<databuild::CommTemplateSource>& templates, int32_t pilot = 1) {
    writeStandardTimes();
    Comm::install();
    writeCommSet("squad0", templates);
    return Comm::loadCommSet("squad0", pilot);
  }
};
using CommDeathTest = CommTest;

// Templates keep their fields; the duration comes from the times table
// with 0.1 s added, and an empty entry (-1) lasts 1 s without one.
TEST_F(CommTest, TemplatesTakeTheirTimesFromTheTable) {
  // Category 60 is the last one allowed. Comm 4 of pilot 1 has the key 10004, so the 5.1 s
  // expected below is the table's time for that key plus 0.1 s.
  databuild::CommTemplateSource full = chatter(60, 4, 300, Comm::kInRange | Comm::kOwnWing);
  full.media = 2;
  full.parameter = 9;
  full.range = 700;
  const uint32_t id = installWith({chatter(3, 2), chatter(3, -1), full});
  ASSERT_NE(id, 0u);
  // The empty entry counts as a template too, so category 3 holds two.
  EXPECT_EQ(Comm::getCategoryCount(id, 3), 2);
  EXPECT_EQ(Comm::getCategoryCount(id, 60), 1);
  EXPECT_EQ(Comm::getCategoryCount(id, 0), 0);

  const MessageObject* t = Comm::randomComm(id, 60);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->mediaType, 2);
  EXPECT_EQ(t->commNumber, 4);
  EXPECT_EQ(t->voice, 0);
  EXPECT_EQ(t->priority, 300u);
  EXPECT_FLOAT_EQ(t->duration, 5.1f);
  EXPECT_EQ(t->filter, Comm::kInRange | Comm::kOwnWing);
  EXPECT_EQ(t->parameter, 9);
  EXPECT_EQ(t->range, 700u);
  EXPECT_EQ(t->getSender(), nullptr);

  // A category without templates, an unknown set id and a category past the last all give null
  // rather than a fatal report.
  EXPECT_EQ(Comm::randomComm(id, 0), nullptr);
  EXPECT_EQ(Comm::randomComm(id + 1, 3), nullptr);
  EXPECT_EQ(Comm::randomComm(id, 61), nullptr);
}

// One template is always taken; of two, the list's head (the file's last)
// unless the draw is 32767.
TEST_F(CommTest, RandomCommPrefersTheHeadOfTheCategory) {
  // Category 3 gets comm 2 and then the empty entry, so the empty entry is the head. Category 7
  // has a single template and leaves the draw no choice.
  const uint32_t id = installWith({chatter(3, 2), chatter(3, -1), chatter(7, 1)});
  for (int i = 0; i < 200; ++i) {
    const MessageObject* one = Comm::randomComm(id, 7);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->commNumber, 1);
    const MessageObject* two = Comm::randomComm(id, 3);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->commNumber, -1);
    EXPECT_FLOAT_EQ(two->duration, 1.0f);
  }
}

TEST_F(CommTest, SetsAreSharedByExactName) {
  const uint32_t first = installWith({chatter(3, 2)});
  // The name alone decides the match: asking for pilot 2 still returns the set loaded for pilot 1
  // and adds a reference.
  EXPECT_EQ(Comm::loadCommSet("squad0", 2), first);
  EXPECT_EQ(Comm::getReferenceCount(first), 2);
  Comm::releaseCommSet(first);
  EXPECT_EQ(Comm::getReferenceCount(first), 1);
  writeCommSet("squad1", {chatter(3, 2)});
  const uint32_t second = Comm::loadCommSet("squad1", 1);
  // Another name gets the next id, even though the contents are the same.
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(Comm::getReferenceCount(second), 1);
}

TEST_F(CommTest, KeysAndTimes) {
  installWith({chatter(3, 2)});
  struct Case {
    int32_t pilot, category, voice, comm, key;
  };
  // An ordinary key is pilot * 10000 + comm, as in 2 * 10000 + 9 = 20009. A special comm puts its
  // voice in the pilot's place and adds 5000000: 5000000 + 1 * 10000 + 3 = 5010003. Comm -1 keeps
  // the key -1 whatever the pilot.
  const Case cases[] = {
      {1, 3, 0, 3, 10003},
      {2, 3, 7, 9, 20009},                          // the voice field is for special comms
      {0, MessageObject::kSpecialCategory, 1, 3, 5010003},  // no pilot needed
      {1, 3, 0, -1, -1},
  };
  for (const Case& c : cases) {
    MessageObject m;
    m.category = c.category;
    m.voice = c.voice;
    m.commNumber = c.comm;
    EXPECT_EQ(Comm::commKey(c.pilot, m), c.key) << c.key;
  }
  EXPECT_FLOAT_EQ(Comm::transmissionTime(-1), 1.0f);
  EXPECT_FLOAT_EQ(Comm::transmissionTime(20009), 10.1f);
}

// Broken comm sets end in a fatal report at load, never in flight.
TEST_F(CommDeathTest, BrokenSetsAreFatalAtLoad) {
  struct Case {
    const char* what;
    databuild::CommTemplateSource t;
    int32_t pilot;
    const char* message;
  };
  // Four bytes more than the 32 a template takes.
  databuild::CommTemplateSource longer = chatter(3, 2);
  longer.extraBytes = 4;
  const Case cases[] = {
      {"category 61", chatter(61, 2), 1, "category 61 of squad0 outside 0..60"},
      {"category -1", chatter(-1, 2), 1, "category -1 of squad0 outside 0..60"},
      {"priority 0", chatter(3, 2, 0), 1, "comm 2 of squad0 has priority 0"},
      {"36 bytes", longer, 1, "holds 36 bytes, not 32"},
      {"no time", chatter(3, 42), 1, "Requested transmission time for unknown comm 10042"},
      {"pilot past the table", chatter(3, 2), 5, "pilot 5 outside the pilot table"},
      {"pilot without a record", chatter(3, 2), 4, "pilot 4 has no record"},
      {"negative pilot", chatter(3, 2), -1, "pilot -1 outside the pilot table"},
  };
  for (const Case& c : cases) {
    // The statement runs only in the child process, so no case leaves an installed Comm behind for
    // the next.
    EXPECT_EXIT(installWith({c.t}, c.pilot), testing::ExitedWithCode(1), c.message) << c.what;
  }
}

TEST_F(CommDeathTest, TimesPastTheTableAreFatal) {
  // One entry past the limit. All have the same key, so it is the entries that count, not the
  // distinct keys.
  std::vector<std::pair<int32_t, float>> times(Comm::kMaxTimes + 1, {1, 1.0f});
  writeTimes(times);
  EXPECT_EXIT(Comm::install(), testing::ExitedWithCode(1), "4001 times, more than 4000");
  // Exactly 4000 entries are still accepted.
  times.pop_back();
  writeTimes(times);
  Comm::install();
  EXPECT_TRUE(Comm::isInstalled());
}

TEST_F(CommDeathTest, AMissingSectionIsFatal) {
  writeStandardTimes();
  // Overwrites the category file of the standard set-up, so that the install no longer finds its
  // section.
  writeFile("language/category.eng", {});
  EXPECT_EXIT(Comm::install(), testing::ExitedWithCode(1), "");
}

// The recipients of each filter; the chain runs in reverse list order.
TEST_F(CommTest, FiltersChooseTheRecipients) {
  installWith({chatter(3, 2)});
  Ship* a = talker("a", 0, {0, 0, 0});
  Ship* b = talker("b", 0, {0, 0, 100});
  Ship* c = talker("c", 1, {0, 0, 1000});
  Ship* d = talker("d", 13, {0, 0, 2000});
  Ship* e = talker("e", 14, {0, 0, 3000});
  numbered(5, {0, 0, 50});  // not powered: never a recipient
  // Only b has this type code, which the type code case passes as its parameter.
  b->typeCode = 7;
  a->getTarget().setTarget(c, false);

  struct Case {
    const char* what;
    uint32_t filter, range;
    int32_t parameter;
    Ship* sender;
    std::vector<Object*> expected;
  };
  // The ships stand along z, so from a at 0 a range of 500 takes in b at 100 but not c at 1000.
  // Sides 13 and 14 differ, yet d and e count as one side. No ship is in a wing here, which leaves
  // the three wing filters empty.
  const Case cases[] = {
      {"broadcast includes the sender", Comm::kEveryone, 0, 0, a, {e, d, c, b, a}},
      {"filter 0 reaches nobody", 0, 0, 0, a, {}},
      {"own side below 12", Comm::kEveryone | Comm::kOwnSide, 0, 0, a, {b, a}},
      {"sides above 12 match", Comm::kEveryone | Comm::kOwnSide, 0, 0, d, {e, d}},
      {"in range", Comm::kEveryone | Comm::kInRange, 500, 0, a, {b, a}},
      {"type code", Comm::kEveryone | Comm::kTypeCode, 0, 7, a, {b}},
      {"the sender's target", Comm::kSendersTarget, 0, 0, a, {c}},
      {"no wing: nobody", Comm::kOwnWing | Comm::kWingLeaders | Comm::kOwnLeader, 0, 0, a, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chainOf(Comm::filterRecipients(c.filter, c.range, c.parameter, c.sender)), c.expected) << c.what;
  }
  // Each chain's nodes are back in the pool once it has been read.
  EXPECT_EQ(CommOList::poolUsedCount(), 0);
}

TEST_F(CommTest, WingFiltersNeverIncludeTheSender) {
  installWith({chatter(3, 2)});
  Ship* a = talker("a", 0, {0, 0, 0});
  Ship* b = talker("b", 0, {0, 0, 100});
  Ship* c = talker("c", 0, {0, 0, 200});
  // Wing 0 starts a new wing with the ship as its leader, and a leader's name CRC joins that wing.
  // The result is a leading b, and c alone in a wing of its own.
  ASSERT_TRUE(Formation::addToWing(0, a));
  ASSERT_TRUE(Formation::addToWing(Formation::nameCrc(a), b));
  ASSERT_TRUE(Formation::addToWing(0, c));
  EXPECT_EQ(chainOf(Comm::filterRecipients(Comm::kOwnWing, 0, 0, a)), std::vector<Object*>{b});
  EXPECT_EQ(chainOf(Comm::filterRecipients(Comm::kOwnLeader, 0, 0, b)), std::vector<Object*>{a});
  EXPECT_EQ(chainOf(Comm::filterRecipients(Comm::kWingLeaders, 0, 0, b)), (std::vector<Object*>{c, a}));
  // Here a is a leader itself and is left out, so only c remains.
  EXPECT_EQ(chainOf(Comm::filterRecipients(Comm::kWingLeaders, 0, 0, a)), std::vector<Object*>{c});
  EXPECT_EQ(chainOf(Comm::playerRecipients(b)), (std::vector<Object*>{c, a}));
}

// A copy reaches each powered recipient as control message 47; anything
// without a powered control gets nothing and the copy goes back.
TEST_F(CommTest, SendDeliversCopiesAsMessage47) {
  installWith({chatter(3, 2)});
  Ship* a = talker("a", 0, {0, 0, 0});
  Ship* b = talker("b", 0, {0, 0, 100});
  SpaceObject* mark = numbered(5, {0, 0, 50});
  MessageObject m;
  m.filter = Comm::kEveryone;
  m.commNumber = 2;
  m.category = 3;
  m.setSender(a);
  Comm::send(m);
  // The message m lives on the stack and is not counted. The mark has no powered control and adds
  // nothing.
  EXPECT_EQ(MessageObject::poolUsedCount(), 1 + 2);  // the template and two copies
  for (Ship* ship : {a, b}) {
    ControlMessageQueue& queue = listenerOf(ship)->getFirstQueue();
    queue.mark();  // as the step's end does: deliveries become readable
    int found = 0;
    for (queue.rewind(); !queue.atEnd(); queue.next()) {
      int32_t id = 0;
      intptr_t data = 0;
      queue.get(&id, static_cast<float*>(nullptr), &data);
      // The queue can hold other control messages, so only the comm deliveries are counted.
      if (id != Comm::kDeliveryMessage) continue;
      ++found;
      const auto* copy = reinterpret_cast<const MessageObject*>(data);
      EXPECT_NE(copy, &m);
      EXPECT_EQ(copy->getSender(), a);
      EXPECT_EQ(copy->category, 3);
    }
    EXPECT_EQ(found, 1) << ship->getName();
  }
  // The receiver of the clone owns it: with no one to take it, deliver returns it to the pool and
  // the count stays at 3.
  Comm::deliver(mark, m.clone());
  Comm::deliver(nullptr, m.clone());
  EXPECT_EQ(MessageObject::poolUsedCount(), 3);

  // To the target alone.
  m.filter = MessageObject::kTargetOnly;
  // One more copy stays in b's queue, 3 + 1 = 4. For the mark the copy goes back, so the count
  // does not move.
  m.setTarget(b);
  Comm::send(m);
  EXPECT_EQ(MessageObject::poolUsedCount(), 4);
  m.setTarget(mark);
  Comm::send(m);
  EXPECT_EQ(MessageObject::poolUsedCount(), 4);
}

TEST_F(CommDeathTest, ANonPoweredSenderIsFatal) {
  installWith({chatter(3, 2)});
  SpaceObject* mark = numbered(5, {0, 0, 50});
  // The sender is checked even for a broadcast, which needs neither its side nor its position.
  EXPECT_EXIT(Comm::filterRecipients(Comm::kEveryone, 0, 0, mark), testing::ExitedWithCode(1),
              "Non-powered object is sending a comm.  mark");
}

// The install after a remove starts again from id 1.
TEST_F(CommTest, RemoveFreesEverything) {
  installWith({chatter(3, 2), chatter(4, 1)});
  EXPECT_EQ(MessageObject::poolUsedCount(), 2);
  Comm::remove();
  EXPECT_FALSE(Comm::isInstalled());
  EXPECT_EQ(MessageObject::poolUsedCount(), 0);
  // Loading works again after the remove, and the ids do not carry on from the earlier install.
  EXPECT_EQ(installWith({chatter(3, 2)}), 1u);
}

}  // namespace
