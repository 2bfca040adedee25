// Jump buoys: the way home after a push (speed and change of speed bounded,
// rest near home), no damage, the turn, and the SBOY round trip.
#include <gtest/gtest.h>

#include <cmath>

#include "FieldFixture.h"
#include "game/flight/JumpBuoy.h"

namespace {

class JumpBuoyTest : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    writeRock(JumpBuoy::kAppearanceName, 3.0f);
  }
  static float length(const Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
};

TEST_F(JumpBuoyTest, APushedBuoyReturnsHomeWithinItsLimits) {
  auto* buoy = new (MM_HERE) JumpBuoy;
  EXPECT_EQ(buoy->getObjectType(), OBJECT_BUOY);
  EXPECT_FLOAT_EQ(buoy->getMass(), 17000.0f);
  buoy->setHomePosition(Vector(10.0f, 20.0f, 30.0f));
  FlightFixture::place(buoy, "buoy", 12, Vector(110.0f, 20.0f, 30.0f));
  ASSERT_TRUE(SpaceflightWorld::addObject(buoy, SpaceflightWorld::kShips));
  Vector previous = buoy->getVelocity();
  const float perStep = JumpBuoy::kAcceleration * kStep;
  // 384 steps; at 32 steps a second that is 12 seconds to cover the 100 units and settle.
  for (int32_t i = 0; i < 32 * 12; ++i) {
    steps(1);
    const Vector& velocity = buoy->getVelocity();
    EXPECT_LE(length(velocity), JumpBuoy::kMaxSpeed + 1e-3f);
    // Subtracting vectors rather than speeds bounds turns as well: reversing from v to -v counts
    // as 2v even though the speed is unchanged.
    const Vector change(velocity.x - previous.x, velocity.y - previous.y, velocity.z - previous.z);
    EXPECT_LE(length(change), perStep + 1e-3f);
    previous = velocity;
  }
  Vector at;
  buoy->getWorld().getPosition(at);
  EXPECT_LE(length(Vector(at.x - 10.0f, at.y - 20.0f, at.z - 30.0f)), JumpBuoy::kHomeRange);
  // At rest means no faster than what a single step can add, which leaves room for small
  // corrections around home.
  EXPECT_LE(length(buoy->getVelocity()), perStep + 1e-3f);
}

TEST_F(JumpBuoyTest, ABuoyTakesNoDamageAndTurnsAQuarterPiASecond) {
  JumpBuoy buoy;
  EXPECT_EQ(buoy.getFlag(SpaceObject::kFlagVulnerable), 0);
  DamageRecord record;
  record.amount = 500.0f;
  buoy.takeDamage(Vector::zero, record);
  EXPECT_FLOAT_EQ(buoy.hitPoints, SpaceObject::kInitialHitPoints);
  auto* turning = new (MM_HERE) JumpBuoy;
  ASSERT_TRUE(SpaceflightWorld::addObject(turning, SpaceflightWorld::kShips));
  steps(32);
  Vector forward;
  turning->getWorld().getForward(forward);
  // 32 steps make one second, so the heading angle equals the yaw rate in radians. atan2(x, z) is
  // zero for a forward of +z and grows towards +x, which also fixes the direction of the turn.
  EXPECT_NEAR(std::atan2(forward.x, forward.z), JumpBuoy::kYawRate, 1e-3f);
}

TEST_F(JumpBuoyTest, SavedAsChunkSboyAndLoadedBack) {
  JumpBuoy buoy;
  FlightFixture::place(&buoy, "buoy", 12, Vector(5.0f, 6.0f, 7.0f));
  buoy.hitPoints = 420.0f;
  buoy.setVelocity(Vector(1.0f, 2.0f, 3.0f));
  Iff file(1024, true);
  file.insertForm(iffTag("TEST"));
  buoy.save(file, true);
  file.exitForm();
  file.goToTop();
  // After the rewind, entering TEST leaves the reader in front of what save wrote, which is where
  // load has to begin.
  ASSERT_TRUE(file.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  EXPECT_EQ(file.getCurrentTag(), iffTag("SBOY"));
  JumpBuoy loaded;
  ASSERT_TRUE(loaded.load(file, true));
  EXPECT_FLOAT_EQ(loaded.getLocal().m[3], 5.0f);
  EXPECT_FLOAT_EQ(loaded.getLocal().m[11], 7.0f);
  // Velocity gets a wide tolerance, 0.2 on a value of 2, while the position must come back to
  // float precision.
  EXPECT_NEAR(loaded.getVelocity().y, 2.0f, 0.2f);
  // The space object's save keeps what fits its byte: 250 and above.
  EXPECT_GE(loaded.hitPoints, 250.0f);
}

}  // namespace
