// Field objects in a running flight world: the lifetime of timed ones, the
// end of untimed ones at rest, the turn by their spin once per step, the
// hand-back of managed ones, and the pool's limit.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/engine/MemoryManager.h"
#include "game/flight/FieldObject.h"
#include "game/flight/FlightFixture.h"

namespace {

// The release hook is a lambda without captures, so it reaches the running test's vector through
// this pointer, which is null between tests.
inline std::vector<FieldObject*>* released = nullptr;

class FieldObjectTest : public FlightFixture {
 protected:
  void SetUp() override {
    FlightFixture::SetUp();
    FieldObject::installPool();
    released = &handedBack;
    FieldObject::setReleaseHook([](FieldObject* object) { released->push_back(object); });
  }
  // The world goes first, while the pool its field objects came from and the vector the hook
  // writes to still exist.
  void TearDown() override {
    SpaceflightWorld::remove();
    FieldObject::setReleaseHook(nullptr);
    FieldObject::removePool();
    released = nullptr;
    FlightFixture::TearDown();
  }
  static FieldObject* add(bool managed, bool timed) {
    auto* object = new FieldObject(managed, timed);
    EXPECT_TRUE(SpaceflightWorld::addObject(object, SpaceflightWorld::kEffects));
    return object;
  }

  std::vector<FieldObject*> handedBack;
};

// These objects live on the stack and take no pool blocks. Whole seconds from 5 to 24 give 20
// values; with even odds, 400 draws miss a given one with a chance of about 0.95^400, or one in a
// billion.
TEST_F(FieldObjectTest, ATimedObjectLivesFiveToTwentyFourWholeSeconds) {
  std::set<float> periods;
  for (int32_t i = 0; i < 400; ++i) {
    FieldObject object(false, true);
    const float period = object.getLifeTimer().period;
    EXPECT_EQ(period, std::floor(period));
    EXPECT_GE(period, 5.0f);
    EXPECT_LE(period, 24.0f);
    periods.insert(period);
  }
  EXPECT_EQ(periods.size(), 20u);
  FieldObject untimed(false, false);
  EXPECT_EQ(untimed.getLifeTimer().period, 0.0f);
  EXPECT_EQ(untimed.getObjectType(), OBJECT_FIELD);
  EXPECT_EQ(untimed.asType(OBJECT_FIELD), &untimed);
  EXPECT_NE(untimed.asType(OBJECT_SPACE), nullptr);
}

TEST_F(FieldObjectTest, ATimedObjectEndsWhenItsLifeIsOver) {
  FieldObject* object = add(false, true);
  // Moving, so that coming to rest can't be what ends it.
  object->setVelocity(Vector(1.0f, 0.0f, 0.0f));
  // At 32 steps a second a life of 5 s is 160 steps: still listed after 159, gone after the next.
  const int32_t lifeSteps = int32_t(object->getLifeTimer().period * 32.0f);
  steps(lifeSteps - 1);
  EXPECT_TRUE(listed(SpaceflightWorld::kEffects, object));
  steps(1);
  EXPECT_FALSE(listed(SpaceflightWorld::kEffects, object));
  // Leaving the list also gives the block back, so the pointer must not be followed from here on.
  EXPECT_EQ(FieldObject::poolUsedCount(), 0);
  EXPECT_TRUE(handedBack.empty());
}

TEST_F(FieldObjectTest, AnUntimedObjectEndsAtRestUnlessItsHitPointsAreZero) {
  struct Case {
    bool managed;
    Vector velocity;
    float hitPoints;
    bool ends;
  };
  const Case cases[] = {
      {false, Vector(0.0f, 0.0f, 0.0f), 200.0f, true},
      {true, Vector(0.0f, 0.0f, 0.0f), 200.0f, true},
      {true, Vector(0.0f, 0.0f, 0.0f), 0.0f, false},
      {true, Vector(0.0f, 0.5f, 0.0f), 200.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hitPoints);
    // Removing the last case's survivor must not count towards this case.
    handedBack.clear();
    FieldObject* object = add(c.managed, false);
    object->setVelocity(c.velocity);
    object->hitPoints = c.hitPoints;
    object->setFlag(SpaceObject::kFlagVulnerable, 0);
    steps(1);
    EXPECT_EQ(!listed(SpaceflightWorld::kEffects, object), c.ends);
    // The hook hears only of objects that are managed and have ended.
    EXPECT_EQ(handedBack.size(), c.ends && c.managed ? 1u : 0u);
    if (!c.ends) SpaceflightWorld::removeObject(object, SpaceflightWorld::kEffects, true);
  }
}

TEST_F(FieldObjectTest, ItTurnsByItsSpinOncePerStepWhateverTheStepsLength) {
  FieldObject* shortStep = add(false, true);
  FieldObject* longStep = add(false, true);
  for (FieldObject* object : {shortStep, longStep}) {
    object->setSpin(0.1f, 0.0f, 0.0f);
    object->setVelocity(Vector(0.0f, 0.0f, 1.0f));
  }
  // The second step is eight times as long, so a spin scaled by time would turn that object eight
  // times as far.
  EXPECT_TRUE(shortStep->alter(0.03125f));
  EXPECT_TRUE(longStep->alter(0.25f));
  const float* a = shortStep->getWorld().m;
  const float* b = longStep->getWorld().m;
  // Elements 3, 7 and 11 hold the position and are left out, as the velocity moves the two by
  // different distances.
  for (int32_t i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_NEAR(a[i], b[i], 1e-6f) << i;
  // A yaw of 0.1 radians: the x axis has turned by that much.
  EXPECT_NEAR(std::acos(std::fmin(1.0f, a[0])), 0.1f, 1e-4f);
}

TEST_F(FieldObjectTest, AFullPoolIsFatal) {
  // The loop asks for one block more than all chunks hold. It runs in the death test's child
  // process, so the parent's pool still has room afterwards.
  EXPECT_EXIT(
      {
        for (int32_t i = 0; i <= FieldObject::kBlocksPerChunk * FieldObject::kMaxChunks; ++i)
          new FieldObject(false, true);
      },
      testing::ExitedWithCode(1), "MemoryBlockManager::alloc full 4/4");
  EXPECT_TRUE(FieldObject::hasRoom());
}

TEST_F(FieldObjectTest, WithoutAPoolMakingOneIsFatal) {
  // TearDown calls this again, so removal has to work without a pool too.
  FieldObject::removePool();
  EXPECT_FALSE(FieldObject::hasRoom());
  EXPECT_EXIT(new FieldObject(false, false), testing::ExitedWithCode(1), "FieldObject::operator new - no pool");
}

}  // namespace
