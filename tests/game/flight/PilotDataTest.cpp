/*
 * Checks the defaults of a pilot record and who owns its entries: setEntry takes over the block it
 * is given and frees the one it replaces.
 */
#include "game/flight/PilotData.h"

#include <gtest/gtest.h>

#include "engine/engine/MemoryManager.h"

namespace {

class PilotDataTest : public testing::Test {
 protected:
  void SetUp() override { MemoryManager::install(); }
  void TearDown() override { MemoryManager::remove(); }
};

TEST_F(PilotDataTest, EmptyIdsAndCheckedEntries) {
  PilotData pilot;
  for (int32_t id : pilot.ids) EXPECT_EQ(id, -1);
  EXPECT_EQ(pilot.count, 0);
  for (int32_t i = 0; i < PilotData::kEntryCount; ++i) EXPECT_EQ(pilot.getEntry(i), nullptr);

  void* first = MemoryManager::alloc(8, MM_HERE);
  void* second = MemoryManager::alloc(8, MM_HERE);
  pilot.setEntry(first, 2);
  EXPECT_EQ(pilot.getEntry(2), first);
  pilot.setEntry(second, 2);  // the first is freed
  EXPECT_EQ(pilot.getEntry(2), second);
  // An index from outside the table stores nothing (the pointer is freed).
  for (int32_t bad : {-1, 4, 1000}) {
    // Each pass needs a new block, since the refused one is already freed and must not be used
    // again.
    pilot.setEntry(MemoryManager::alloc(8, MM_HERE), bad);
    EXPECT_EQ(pilot.getEntry(bad), nullptr) << bad;
  }
  // Written by name and read by number, which pins kCallsignId to 7.
  pilot.ids[PilotData::kCallsignId] = 17;
  EXPECT_EQ(pilot.ids[7], 17);
}

}  // namespace
