/*
 * Checks that strDup passes null through and otherwise returns a separate copy, which the caller
 * gives back with MemoryManager::free. The fixture installs the heap first, and copies must be
 * freed before it is removed.
 */
#include "engine/engine/StrDup.h"

#include <gtest/gtest.h>

#include "engine/engine/MemoryManager.h"

namespace {

class StrDupTest : public testing::Test {
 protected:
  void SetUp() override { MemoryManager::install(); }
  void TearDown() override { MemoryManager::remove(); }
};

TEST_F(StrDupTest, NullGivesNull) { EXPECT_EQ(strDup(nullptr), nullptr); }

TEST_F(StrDupTest, CopiesIntoThePrivateHeap) {
  const char original[] = "searchTree3=data.tre";
  char* copy = strDup(original);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_STREQ(copy, original);
#ifndef GAME_HEAP_PASSTHROUGH
  // Ownership is checked just in builds without the passthrough heap.
  EXPECT_TRUE(MemoryManager::owns(copy));
#endif
  MemoryManager::free(copy);
}

TEST_F(StrDupTest, EmptyTextGivesOwnTerminator) {
  char* copy = strDup("");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy[0], '\0');
  MemoryManager::free(copy);
}

}  // namespace
