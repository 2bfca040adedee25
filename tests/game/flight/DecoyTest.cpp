/*
 * Checks what a decoy takes from its thrower, how long it lives and that it refuses to exist
 * without one. The first test inspects decoys straight after construction, outside the world; the
 * second hands one to the missile list and steps the world until it expires.
 */
#include "game/flight/Decoy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/flight/MissileFixture.h"

namespace {

class DecoyTest : public MissileFixture {
 protected:
  void SetUp() override {
    MissileFixture::SetUp();
    installMissiles();
  }
};

TEST_F(DecoyTest, ADecoyFallsBehindItsThrowerAndShowsItsSidesChaff) {
  ASSERT_TRUE(Decoy::isInstalled());
  struct Case {
    int32_t side;
    const char* appearance;
  };
  for (const Case c : {Case{11, Decoy::kAllianceAppearance}, Case{3, Decoy::kOtherAppearance},
                       Case{12, Decoy::kOtherAppearance}}) {
    SpaceObject* thrower = makeObject("thrower", OBJECT_SHIP, c.side, Vector(5, 0, 0));
    thrower->pilotIndex = 7;
    // The first three numbers are a velocity, the last three an offset from the thrower: x is 5 +
    // 0 and z is 0 - 10. kFallBack is then taken off the z velocity of 3.
    auto* decoy = new (MM_HERE) Decoy(thrower, 1, 2, 3, 0, 0, -10);
    EXPECT_EQ(decoy->getObjectType(), OBJECT_DECOY);
    EXPECT_EQ(decoy->getAppearance(), Appearance::loadNamed(c.appearance, 1.0f, false)) << c.side;
    EXPECT_EQ(decoy->getOwner(), thrower);
    EXPECT_EQ(decoy->pilotIndex, 7);
    EXPECT_FLOAT_EQ(positionOf(decoy).x, 5.0f);
    EXPECT_FLOAT_EQ(positionOf(decoy).z, -10.0f);
    EXPECT_FLOAT_EQ(decoy->getVelocity().x, 1.0f);
    EXPECT_FLOAT_EQ(decoy->getVelocity().z, 3.0f - Decoy::kFallBack);
    EXPECT_FLOAT_EQ(decoy->hitPoints, decoy->maxHitPoints);
    EXPECT_FLOAT_EQ(decoy->getLifeTimer().period, 10.0f);
    delete decoy;
    delete thrower;
  }
}

TEST_F(DecoyTest, ADecoyLivesExactlyTenSecondsAndRollsEveryStep) {
  SpaceObject* thrower = makeObject("thrower", OBJECT_SHIP, 1);
  auto* decoy = new (MM_HERE) Decoy(thrower, 0, 0, 0, 0, 0, 0);
  ASSERT_TRUE(SpaceflightWorld::addObject(decoy, SpaceflightWorld::kMissiles));
  steps(1);
  // Rolled 0.049 radians about its forward axis.
  EXPECT_NEAR(decoy->getWorld().m[4], std::sin(Decoy::kRollPerStep), 1e-6f);
  // 10 s are 320 steps of 1/32 s.
  steps(318);
  EXPECT_TRUE(listed(SpaceflightWorld::kMissiles, decoy));
  EXPECT_FALSE(decoy->isDying());
  // This is step 320, after 1 + 318. The decoy may be gone afterwards, so only its pointer is
  // looked up.
  steps(1);
  EXPECT_FALSE(listed(SpaceflightWorld::kMissiles, decoy));
  delete thrower;
}

TEST_F(DecoyTest, ADecoyWithoutAThrowerIsFatal) {
  EXPECT_EXIT(Decoy(nullptr, 0, 0, 0, 0, 0, 0), testing::ExitedWithCode(1), "Decoy::Decoy: ownerObj == NULL.");
}

}  // namespace
