/*
 * Exercises pointers that register themselves in a shared list, so that
 * WatchPointer::objectDeleted can null those aimed at a dying object. The list and the changed
 * flag are static: each test clears the flag first, and a watch pointer must unlink itself when
 * destroyed.
 */
#include "engine/engine/WatchPointer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace {

// List links refer to a watch pointer by its address, so a copied or moved one would carry links
// that do not belong to it.
static_assert(!std::is_copy_constructible_v<WatchPointer>);
static_assert(!std::is_copy_assignable_v<WatchPointer>);
static_assert(!std::is_move_constructible_v<WatchPointer>);
static_assert(!std::is_move_assignable_v<WatchPointer>);

class WatchPointerTest : public testing::Test {
 protected:
  void SetUp() override { WatchPointer::resetChanged(); }
  int target = 0;
  int other = 0;
};

TEST_F(WatchPointerTest, DeletingAnObjectClearsEveryPointerToIt) {
  WatchPointer first(&target);
  WatchPointer second(&target);
  WatchPointer elsewhere(&other);
  WatchPointer::objectDeleted(&target);
  EXPECT_EQ(first.get(), nullptr);
  EXPECT_EQ(second.get(), nullptr);
  EXPECT_EQ(elsewhere.get(), &other);
  EXPECT_TRUE(WatchPointer::getChanged());
  WatchPointer::resetChanged();
  EXPECT_FALSE(WatchPointer::getChanged());
}

// An empty pointer also holds null, yet it must not count as a match and raise the flag.
TEST_F(WatchPointerTest, NullObjectIsIgnored) {
  WatchPointer empty;
  WatchPointer::objectDeleted(nullptr);
  EXPECT_FALSE(WatchPointer::getChanged());
  EXPECT_EQ(empty.get(), nullptr);
}

TEST_F(WatchPointerTest, DestroyedPointerLeavesTheList) {
  WatchPointer oldest(&target);
  auto middle = std::make_unique<WatchPointer>(&target);
  WatchPointer newest(&target);
  // Unlinking from the middle of the list must keep both neighbours reachable.
  middle.reset();
  WatchPointer::objectDeleted(&target);
  EXPECT_EQ(oldest.get(), nullptr);
  EXPECT_EQ(newest.get(), nullptr);
}

TEST_F(WatchPointerTest, DestroyedBeforeItsTargetIsNotTouchedAgain) {
  // Storage that outlives the watch pointer: a later objectDeleted walking a
  // stale link would write into it.
  WatchPointer survivor(&target);
  alignas(WatchPointer) unsigned char storage[sizeof(WatchPointer)];
  auto* pointer = new (storage) WatchPointer(&target);
  pointer->~WatchPointer();
  // Overwrites the dead pointer's bytes with a pattern, so that a later write through a stale link
  // shows up.
  std::memset(storage, 0xAB, sizeof storage);
  WatchPointer::objectDeleted(&target);
  EXPECT_EQ(survivor.get(), nullptr);
  for (unsigned char byte : storage) EXPECT_EQ(byte, 0xAB);
}

TEST_F(WatchPointerTest, RetargetedPointerFollowsItsNewTarget) {
  WatchPointer pointer(&target);
  pointer.set(&other);
  // The old target's deletion must not clear a pointer that has moved on.
  WatchPointer::objectDeleted(&target);
  EXPECT_EQ(pointer.get(), &other);
  WatchPointer::objectDeleted(&other);
  EXPECT_EQ(pointer.get(), nullptr);
}

}  // namespace
