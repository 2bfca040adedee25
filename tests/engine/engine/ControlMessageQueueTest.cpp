/*
 * Drives a ring queue of messages, each an id, a value and a data word, through its writing and
 * reading cycle. event appends at the write index, mark freezes what has arrived so far, readers
 * walk that set, and consume drops it and clears the mark. The queue holds a single read iterator,
 * so a walk has to start with rewind. Later events wait for the next mark.
 */
#include "engine/engine/ControlMessageQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/engine/MemoryManager.h"

namespace {

class ControlMessageQueueTest : public testing::Test {
 protected:
  void SetUp() override { MemoryManager::install(); }

  // The ids a reader walking the queue sees.
  static std::vector<int32_t> walk(ControlMessageQueue& queue) {
    std::vector<int32_t> ids;
    for (queue.rewind(); !queue.atEnd(); queue.next()) {
      int32_t id = 0;
      // The cast picks the float form of get; a bare nullptr would fit the int32_t form just as
      // well.
      queue.get(&id, static_cast<float*>(nullptr), nullptr);
      ids.push_back(id);
    }
    return ids;
  }
};

TEST_F(ControlMessageQueueTest, StartsEmptyWithoutMark) {
  ControlMessageQueue queue(ControlMessageQueue::kCapacity);
  EXPECT_EQ(256, queue.getCapacity());
  EXPECT_EQ(-1, queue.getMark());
  EXPECT_FALSE(queue.isEnabled());
  EXPECT_FALSE(queue.isFlagSet());
  EXPECT_TRUE(walk(queue).empty());
}

TEST_F(ControlMessageQueueTest, ReadersSeeOnlyTheMarkedSet) {
  ControlMessageQueue queue(ControlMessageQueue::kCapacity);
  queue.event(1, 0.5f, intptr_t{0});
  queue.event(2, -1.0f, intptr_t{7});
  queue.mark();
  // Arrives after the mark, so both walks below leave it out. It shows up once consume has dropped
  // 1 and 2 and a new mark is set.
  queue.event(3, 0.0f, intptr_t{0});
  EXPECT_EQ((std::vector<int32_t>{1, 2}), walk(queue));
  // A second reader rewinds the shared iterator and sees the same set.
  EXPECT_EQ((std::vector<int32_t>{1, 2}), walk(queue));
  queue.consume();
  EXPECT_EQ(-1, queue.getMark());
  queue.mark();
  EXPECT_EQ((std::vector<int32_t>{3}), walk(queue));
}

TEST_F(ControlMessageQueueTest, WalkWithoutMarkCoversWaitingMessagesOnly) {
  ControlMessageQueue queue(ControlMessageQueue::kCapacity);
  queue.event(4, 0.0f, intptr_t{0});
  queue.event(5, 0.0f, intptr_t{0});
  EXPECT_EQ((std::vector<int32_t>{4, 5}), walk(queue));
  // consume without a mark drops nothing.
  queue.consume();
  EXPECT_EQ(0, queue.getReadIndex());
  EXPECT_EQ((std::vector<int32_t>{4, 5}), walk(queue));
  // next at the end stays there.
  queue.next();
  EXPECT_TRUE(queue.atEnd());
}

TEST_F(ControlMessageQueueTest, GetFillsOnlyTheArgumentsGiven) {
  ControlMessageQueue queue(ControlMessageQueue::kCapacity);
  int marker = 0;
  queue.event(9, 0.25f, &marker);
  queue.mark();
  queue.rewind();
  int32_t id = -1;
  float value = -1.0f;
  intptr_t data = -1;
  queue.get(nullptr, &value, nullptr);
  EXPECT_EQ(-1, id);
  EXPECT_EQ(0.25f, value);
  EXPECT_EQ(-1, data);
  queue.get(&id, static_cast<float*>(nullptr), &data);
  EXPECT_EQ(9, id);
  EXPECT_EQ(reinterpret_cast<intptr_t>(&marker), data);
  int32_t bits = 0;
  // The int32_t form hands out the float's bits unconverted: 0.25f comes back as 0x3E800000, where
  // a conversion would give 0.
  queue.get(nullptr, &bits, nullptr);
  uint32_t expected = 0;
  const float quarter = 0.25f;
  std::memcpy(&expected, &quarter, sizeof(expected));
  EXPECT_EQ(expected, static_cast<uint32_t>(bits));
}

TEST_F(ControlMessageQueueTest, HoldsTwoHundredFiftyFiveAndWraps) {
  ControlMessageQueue queue(ControlMessageQueue::kCapacity);
  // Move the indices near the end of the ring first.
  for (int32_t i = 0; i < 200; ++i) queue.event(i, 0.0f, intptr_t{0});
  queue.mark();
  queue.consume();
  for (int32_t i = 0; i < 255; ++i) queue.event(1000 + i, 0.0f, intptr_t{0});
  // Mark and consume moved the read index to 200, and 255 more events bring the write index to 455
  // % 256 = 199, one slot behind it. One more event would make the two indices equal.
  EXPECT_EQ((200 + 255) % 256, queue.getWriteIndex());
  queue.mark();
  const std::vector<int32_t> ids = walk(queue);
  ASSERT_EQ(255u, ids.size());
  EXPECT_EQ(1000, ids.front());
  EXPECT_EQ(1254, ids.back());
}

TEST_F(ControlMessageQueueTest, TheTwoHundredFiftySixthIsFatal) {
  // The queue is built inside the statement, so the child process fills it. The first 255 events
  // fit, as the test above shows; the one with i = 255 is fatal.
  EXPECT_DEATH(
      {
        ControlMessageQueue queue(ControlMessageQueue::kCapacity);
        for (int32_t i = 0; i < 256; ++i) queue.event(i, 0.0f, intptr_t{0});
      },
      "ControlMessageQueue::event - queue full");
}

TEST_F(ControlMessageQueueTest, CopyAndAppendTakeTheFrozenSet) {
  ControlMessageQueue source(ControlMessageQueue::kCapacity);
  ControlMessageQueue target(ControlMessageQueue::kCapacity);
  source.event(1, 1.0f, intptr_t{0});
  source.event(2, 2.0f, intptr_t{0});
  source.mark();
  source.event(3, 3.0f, intptr_t{0});
  target.event(50, 0.0f, intptr_t{0});

  // Adds the source's marked messages 1 and 2 behind the waiting 50; message 3 came after the
  // source's mark and stays out. The source keeps its set, which copyFrom takes again below.
  target.appendFrom(source);
  target.mark();
  EXPECT_EQ((std::vector<int32_t>{50, 1, 2}), walk(target));

  // Unlike appendFrom, this replaces the target's contents, so 50 is gone. The target's mark is
  // cleared too and must be set anew before the walk.
  target.copyFrom(source);
  EXPECT_EQ(-1, target.getMark());
  target.mark();
  EXPECT_EQ((std::vector<int32_t>{1, 2}), walk(target));
}

TEST_F(ControlMessageQueueTest, FlagsAreOnlyStored) {
  ControlMessageQueue queue(ControlMessageQueue::kCapacity);
  queue.enable();
  queue.setFlag();
  EXPECT_TRUE(queue.isEnabled());
  EXPECT_TRUE(queue.isFlagSet());
  queue.disable();
  queue.clearFlag();
  EXPECT_FALSE(queue.isEnabled());
  EXPECT_FALSE(queue.isFlagSet());
}

}  // namespace
