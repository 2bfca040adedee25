// Asteroid belts: what init and addControlPoint refuse, a belt laid along
// its curve the same on every run, the warning after 101 crowded attempts,
// and a belt larger than the record pool.
#include <gtest/gtest.h>

#include <cmath>

#include "FieldFixture.h"
#include "game/flight/CAsteroidBelt.h"
#include "host/DebugOutput.h"

namespace {

using AsteroidBeltTest = FieldFixture;

// Each refused call runs inside EXPECT_EXIT, so the exit with code 1 happens in a child process
// and the loop carries on in this one.
TEST_F(AsteroidBeltTest, BadParametersAreFatal) {
  installField({kind("pebble", 100.0f)});
  for (const int32_t radius : {0, -3}) {
    SCOPED_TRACE(radius);
    CAsteroidBelt belt;
    EXPECT_EXIT(belt.init(0.0f, 0.0f, 0.0f, 10, 1, radius, 0, 0, 0), testing::ExitedWithCode(1),
                "CAsteroidBelt::init - invalid radius");
  }
  struct Case {
    int32_t index;
    bool allowFirst;
  };
  // Index 0 is refused without the allowFirst flag, while 10 and -1 are refused even with it. The
  // accepted calls at the end of the test pin the other side of the limits: 0 with the flag, and 9
  // without it.
  for (const Case& c : {Case{0, false}, Case{10, true}, Case{-1, true}, Case{1000000, false}}) {
    SCOPED_TRACE(c.index);
    CAsteroidBelt belt;
    belt.init(0.0f, 0.0f, 0.0f, 10, 1, 20, 0, 0, 0);
    EXPECT_EXIT(belt.addControlPoint(c.index, 1.0f, 2.0f, 3.0f, c.allowFirst), testing::ExitedWithCode(1),
                "CAsteroidBelt::addControlPoint - invalid control point");
  }
  CAsteroidBelt belt;
  belt.init(0.0f, 0.0f, 0.0f, 10, 1, 20, 0, 0, 0);
  belt.addControlPoint(0, 5.0f, 0.0f, 0.0f, true);
  belt.addControlPoint(9, 50.0f, 0.0f, 0.0f, false);
}

TEST_F(AsteroidBeltTest, ABeltFollowsItsCurveTheSameOnEveryRun) {
  const auto layBelt = [this]() {
    installField({kind("pebble", 70.0f), kind("boulder", 30.0f)});
    // The field's generator is shared static state, so it goes back to the same seed before each
    // run; otherwise the second belt would continue the first one's draws.
    CFieldManager::generator().seed = 1;
    CAsteroidBelt belt;
    belt.init(-1000.0f, 0.0f, 0.0f, 300, 0x12345, 40, 1, 2, 3);
    belt.addControlPoint(1, 0.0f, 800.0f, 0.0f, false);
    belt.addControlPoint(2, 1000.0f, 0.0f, 100.0f, false);
    belt.populate();
    EXPECT_EQ(CFieldManager::getItemCount(), 300);
    const Spline& curve = belt.getSpline();
    double sum = 0.0;
    for (FieldItem* item : records()) {
      const Vector at = positionOf(item->transform);
      bool near = false;
      for (int32_t i = 0; i < curve.getTableSize() && !near; ++i) {
        const Vector* point = curve.getTablePoint(i);
        // The radius of 40 given to init bounds each axis separately, so an asteroid may lie in a
        // box around a curve point, up to about 69 units away at a corner.
        near = std::fabs(at.x - point->x) <= 40.0f && std::fabs(at.y - point->y) <= 40.0f &&
               std::fabs(at.z - point->z) <= 40.0f;
      }
      EXPECT_TRUE(near);
      // Unequal weights make the sum change when coordinates trade axes, which a plain total would
      // miss.
      sum += at.x * 3.0 + at.y * 5.0 + at.z * 7.0;
    }
    // The field is removed so that the second run installs its own and starts with no items.
    CFieldManager::remove();
    return sum;
  };
  const double first = layBelt();
  EXPECT_EQ(layBelt(), first);
}

TEST_F(AsteroidBeltTest, ACrowdedPointWarnsAfterExactly101Attempts) {
  installField({kind("boulder", 100.0f)});
  CAsteroidBelt belt;
  // Offsets of -1 or 0 on each axis: every spot touches the first boulder.
  belt.init(0.0f, 0.0f, 0.0f, 1, 5, 1, 0, 0, 0);
  const Vector point(10.0f, 10.0f, 10.0f);
  ASSERT_TRUE(belt.createAsteroid(point));
  // Both generators are copied after the first asteroid, so the replay counts the draws of the
  // refused call alone: three from the belt and one from the field per attempt, 303 and 101 in
  // all.
  RandomGenerator beltDraws = belt.getGenerator();
  RandomGenerator kindDraws = CFieldManager::generator();
  host::startDebugCapture();
  EXPECT_FALSE(belt.createAsteroid(point));
  for (int32_t i = 0; i < 3 * CAsteroidBelt::kAttempts; ++i) beltDraws.next();
  for (int32_t i = 0; i < CAsteroidBelt::kAttempts; ++i) kindDraws.next();
  EXPECT_EQ(belt.getGenerator().seed, beltDraws.seed);
  EXPECT_EQ(CFieldManager::generator().seed, kindDraws.seed);
  EXPECT_NE(host::debugCapture().find("CAsteroidBelt::createAsteroid tried to create an asteroid, but the space was "
                                      "just too crowded"),
            std::string::npos);
  EXPECT_EQ(CFieldManager::getItemCount(), 1);
}

TEST_F(AsteroidBeltTest, ABeltLargerThanThePoolMakesWhatFitsAndWarns) {
  installField({kind("pebble", 100.0f)});
  // These ten sit at z = 3000, well away from a belt around z = 0 with radius 1000, and take ten
  // records beforehand. The belt can then add only 7990 before the pool of 8000 is full.
  for (int32_t i = 0; i < 10; ++i) ASSERT_TRUE(CFieldManager::createFieldItem(Vector(0.0f, float(i) * 10.0f, 3000.0f)));
  host::startDebugCapture();
  CAsteroidBelt belt;
  belt.init(-3500.0f, 0.0f, 0.0f, 2000000000, 3, 1000, 0, 0, 0);
  belt.addControlPoint(1, 3500.0f, 0.0f, 0.0f, false);
  belt.populate();
  EXPECT_EQ(CFieldManager::getItemCount(), FieldItem::kCapacity);
  const std::string log = host::debugCapture();
  EXPECT_NE(log.find("do not fit the field"), std::string::npos);
  EXPECT_NE(log.find("the field is full: 7990 of 8000"), std::string::npos);
}

}  // namespace
