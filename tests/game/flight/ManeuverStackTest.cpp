/*
 * Exercises a fixed-depth stack of maneuvers whose levels may carry data. A level pushed with data
 * owns its maneuver, which is deleted when the level goes; a level pushed with null data only
 * borrows it. The tests tell the two apart with a maneuver class that counts its destructions in a
 * static counter, reset before each test. The top index shows which pushes, pops and clears took
 * effect, with and without the lock.
 */
#include "game/flight/ManeuverStack.h"

#include <gtest/gtest.h>

#include "game/flight/FlightFixture.h"
#include "game/flight/Maneuver.h"
#include "game/flight/ManeuverParts.h"

namespace {

// Counts its deletions.
class CountedManeuver : public Maneuver {
 public:
  explicit CountedManeuver(const char* name) : Maneuver(name, nullptr) {}
  ~CountedManeuver() override { ++deleted; }
  bool isApplicable(SpaceObject*, float, float, float, float) override { return true; }
  bool update(float) override { return true; }
  static inline int32_t deleted = 0;
};

class ManeuverStackTest : public FlightFixture {
 protected:
  void SetUp() override {
    FlightFixture::SetUp();
    CountedManeuver::deleted = 0;
  }
  // A part that its level owns.
  static void pushOwned(ManeuverStack& stack, const char* name) {
    // Passing non-null data is what hands the maneuver over, so the tests never delete it
    // themselves.
    EXPECT_TRUE(stack.push(new (MM_HERE) CountedManeuver(name), ManeuverStack::newData<AxisHoldData>()));
  }
};

using ManeuverStackDeathTest = ManeuverStackTest;

TEST_F(ManeuverStackTest, StartsEmpty) {
  ManeuverStack stack;
  EXPECT_TRUE(stack.isEmpty());
  EXPECT_EQ(stack.getTop(), -1);
  EXPECT_EQ(stack.topManeuver(), nullptr);
  EXPECT_EQ(stack.topData(), nullptr);
  EXPECT_FALSE(stack.isLocked());
  stack.pop();  // nothing to pop
  EXPECT_EQ(stack.getTop(), -1);
}

TEST_F(ManeuverStackTest, OnlyLevelsWithDataOwnTheirManeuver) {
  // Lives in the test's own scope, so a delete by the maneuver stack would be an invalid free, not
  // just a wrong count.
  CountedManeuver shipOwned("listed");
  ManeuverStack stack;
  EXPECT_TRUE(stack.push(&shipOwned, nullptr));
  pushOwned(stack, "part1");
  pushOwned(stack, "part2");
  EXPECT_EQ(stack.getTop(), 2);
  EXPECT_STREQ(stack.topManeuver()->getName(), "part2");
  EXPECT_NE(stack.topData(), nullptr);

  stack.pop();
  EXPECT_EQ(CountedManeuver::deleted, 1);
  EXPECT_STREQ(stack.topManeuver()->getName(), "part1");
  EXPECT_TRUE(stack.push(&shipOwned, nullptr));  // the same listed maneuver twice
  stack.pop();
  EXPECT_EQ(CountedManeuver::deleted, 1);  // a level without data deletes nothing
  stack.clear();
  EXPECT_EQ(CountedManeuver::deleted, 2);  // part1, not the listed one
  EXPECT_TRUE(stack.isEmpty());
  EXPECT_STREQ(shipOwned.getName(), "listed");
}

TEST_F(ManeuverStackTest, LockRefusesPushAndClearButNotPop) {
  CountedManeuver listed("listed");
  ManeuverStack stack;
  pushOwned(stack, "part");
  EXPECT_TRUE(stack.push(&listed, nullptr));
  stack.lock();
  EXPECT_FALSE(stack.push(&listed, nullptr));
  EXPECT_EQ(stack.getTop(), 1);
  stack.clear();
  EXPECT_EQ(stack.getTop(), 1);
  // Pop works under the lock. It removes the listed level, which has no data, so the count stays 0
  // and the owned part remains at index 0.
  stack.pop();
  EXPECT_EQ(stack.getTop(), 0);
  EXPECT_EQ(CountedManeuver::deleted, 0);
  stack.unlock();
  EXPECT_TRUE(stack.push(&listed, nullptr));
  stack.lock();
  // The control's destructor: the lock no longer holds.
  stack.unlockAndClear();
  EXPECT_FALSE(stack.isLocked());
  EXPECT_TRUE(stack.isEmpty());
  EXPECT_EQ(CountedManeuver::deleted, 1);
}

TEST_F(ManeuverStackTest, DestructorReleasesOwnedLevelsEvenWhenLocked) {
  {
    ManeuverStack stack;
    pushOwned(stack, "a");
    pushOwned(stack, "b");
    // Still locked when the scope ends, so the destructor must release both levels despite a lock
    // that makes clear do nothing.
    stack.lock();
  }
  EXPECT_EQ(CountedManeuver::deleted, 2);
}

TEST_F(ManeuverStackTest, HoldsSixteenLevels) {
  CountedManeuver listed("listed");
  ManeuverStack stack;
  for (int32_t i = 0; i < ManeuverStack::kMaxLevels; ++i) EXPECT_TRUE(stack.push(&listed, nullptr));
  EXPECT_EQ(stack.getTop(), 15);
}

TEST_F(ManeuverStackDeathTest, SeventeenthLevelIsFatal) {
  CountedManeuver listed("listed");
  ManeuverStack stack;
  // Sixteen pushes fill the stack to its limit first; the one that must exit runs in the death
  // test's child process.
  for (int32_t i = 0; i < ManeuverStack::kMaxLevels; ++i) stack.push(&listed, nullptr);
  EXPECT_EXIT(stack.push(&listed, nullptr), testing::ExitedWithCode(1), "ManeuverStack::push max maneuvers exceeded.");
}

}  // namespace
