/*
 * Exercises the motion of a flight body one step at a time: forces and torques gather on the body,
 * and integrate turns them into velocity and turn rates, moves the transform and clears them.
 * Other tests cover how inertia follows mass, the estimates of distance and time, and saving and
 * loading through chunk PHYS. Many expected values rest on the defaults of a new body, mass 10 and
 * inertia 1.
 */
#include "game/flight/PhysicalObject.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "databuild/FlightStateWriter.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/ExtentTree.h"
#include "game/flight/FlightObjectType.h"

namespace {

constexpr float kStep = 0.03125f;

// The fixed name is what the death tests look for in the fatal messages.
class Body : public PhysicalObject {
 public:
  Body() : PhysicalObject(OBJECT_PHYSICAL, nullptr) { setName("body"); }
};

class PhysicalObjectTest : public testing::Test {
 protected:
  void SetUp() override { MemoryManager::install(); }
  void TearDown() override { MemoryManager::remove(); }

  static void giveRadius(Object& object, float radius) {
    auto* shape = new (MM_HERE) Appearance(APPEARANCE_MESH, nullptr, 1.0f);
    shape->setExtents(new (MM_HERE) ExtentTree(&Vector::zero, radius));
    object.setAppearance(shape);
  }
  // The Iff standing in FORM TEST of the bytes.
  Iff& open(const databuild::IffForm& root) {
    // Kept in a member because the reader is given a pointer into these bytes; a local would be
    // gone on return. The next call replaces them.
    image = root.bytes();
    iff.setBuffer(false, image.data(), int32_t(image.size()));
    iff.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter);
    return iff;
  }

  std::vector<uint8_t> image;
  Iff iff;
};
using PhysicalObjectDeathTest = PhysicalObjectTest;

TEST_F(PhysicalObjectTest, AnImpulseActsOnceAndTheBodyCoastsOn) {
  Body body;
  body.addForce(Vector(10.0f, 0.0f, -20.0f));
  body.addTorque(Vector(0.0f, 0.5f, 0.0f));
  EXPECT_TRUE(body.hasImpulse());
  EXPECT_TRUE(body.integrate(kStep));
  // Mass 10: the velocity gains force / mass once, not scaled by the step.
  EXPECT_EQ(body.getVelocity().x, 1.0f);
  EXPECT_EQ(body.getVelocity().z, -2.0f);
  EXPECT_EQ(body.getYawRate(), 0.5f);
  EXPECT_EQ(body.getYawAcceleration(), 0.5f);
  // The step moves the body with the velocity it has just updated: 1.0 x 0.03125, where the old
  // velocity would have left it at 0.
  EXPECT_FLOAT_EQ(body.getWorld().m[3], 1.0f * kStep);
  EXPECT_FALSE(body.hasImpulse());
  EXPECT_EQ(body.getForce().x, 0.0f);
  EXPECT_EQ(body.getTorque().y, 0.0f);

  body.integrate(kStep);
  EXPECT_EQ(body.getVelocity().x, 1.0f);
  EXPECT_FLOAT_EQ(body.getWorld().m[3], 2.0f * kStep);
  EXPECT_FLOAT_EQ(body.getWorld().m[11], -4.0f * kStep);
}

TEST_F(PhysicalObjectTest, DampingSlowsAndBringsToRest) {
  struct Case {
    float speed;
    float after;
  };
  // Below 0.25 (a squared speed of 0.0625) a damped body stops.
  const Case cases[] = {{0.2f, 0.0f}, {0.25f, 0.25f * 0.99f}, {1.0f, 0.99f}, {-3.0f, -2.97f}};
  for (const Case& c : cases) {
    Body body;
    body.setDamped(true);
    body.setVelocity(Vector(c.speed, 0.0f, 0.0f));
    body.integrate(kStep);
    // The limit is tested on the speed before damping: 0.25 is not below it and becomes 0.2475,
    // which is under the limit but not stopped in this step.
    EXPECT_FLOAT_EQ(body.getVelocity().x, c.after) << c.speed;
  }
}

TEST_F(PhysicalObjectTest, SetMassScalesOrMakesTheInertia) {
  Body fresh;
  giveRadius(fresh, 7.0f);
  fresh.setMass(20.0f);
  EXPECT_FLOAT_EQ(fresh.getInertia(), 2.0f);  // 1.0 x 20 / 10, whatever the radius

  Body massless;
  giveRadius(massless, 10.0f);
  // From a mass of 0 there is no ratio to scale by, so the next setMass works out the inertia of a
  // solid sphere from the radius.
  massless.setMass(0.0f);
  massless.setMass(20.0f);
  EXPECT_FLOAT_EQ(massless.getInertia(), 800.0f);  // 0.4 x 20 x 10^2
  EXPECT_EQ(massless.getMass(), 20.0f);
}

TEST_F(PhysicalObjectTest, AMasslessBodyKeepsItsVelocityButTurns) {
  Body body;
  body.setMass(0.0f);
  body.setVelocity(Vector(0.0f, 3.0f, 0.0f));
  body.addForce(Vector(100.0f, 100.0f, 100.0f));
  body.addTorque(Vector(0.25f, 0.0f, 0.0f));
  // Set after setMass, because a change of mass rewrites the inertia as well.
  body.setInertia(1.0f);
  body.integrate(kStep);
  EXPECT_EQ(body.getVelocity().x, 0.0f);
  EXPECT_EQ(body.getVelocity().y, 3.0f);
  EXPECT_EQ(body.getPitchRate(), 0.25f);
}

// Without inertia a torque turns nothing: no infinite rate, no NaN in the
// transform.
TEST_F(PhysicalObjectTest, ATorqueOnZeroInertiaTurnsNothing) {
  Body body;
  body.setInertia(0.0f);
  // The order is yaw, pitch, roll, so 0.125 is the pitch rate that must outlast the torque.
  body.setRates(0.0f, 0.125f, 0.0f);
  body.addTorque(Vector(1.0f, 1.0f, 1.0f));
  body.integrate(kStep);
  EXPECT_EQ(body.getPitchRate(), 0.125f);
  EXPECT_EQ(body.getYawRate(), 0.0f);
  EXPECT_EQ(body.getRollAcceleration(), 0.0f);
  for (float value : body.getWorld().m) EXPECT_TRUE(std::isfinite(value));
}

// No force or torque never gets there: the largest float, never an infinity
// or a NaN.
TEST_F(PhysicalObjectTest, ZeroForceOrTorqueTakesTheLargestFloat) {
  Body body;
  body.setRates(1.0f, 1.0f, 1.0f);
  EXPECT_EQ(body.stoppingDistance(10.0f, 0.0f, 0.0f), FLT_MAX);
  EXPECT_EQ(body.stoppingDistance(10.0f, 10.0f, 0.0f), FLT_MAX);
  EXPECT_EQ(PhysicalObject::stoppingDistance(10.0f, 0.0f, 0.0f, 10.0f), FLT_MAX);
  EXPECT_EQ(PhysicalObject::stoppingDistance(10.0f, 0.0f, 5.0f, 0.0f), FLT_MAX);
  EXPECT_EQ(body.timeToPitchRate(2.0f, 0.0f), FLT_MAX);
  EXPECT_EQ(body.timeToYawRate(1.0f, 0.0f), FLT_MAX);
  EXPECT_EQ(body.timeToRollRate(0.0f, 0.0f), FLT_MAX);
  body.setInertia(0.0f);
  EXPECT_EQ(body.timeToPitchRate(2.0f, 1.0f), FLT_MAX);

  // The ordinary cases: 10 to 0 under -5 with mass 10 takes 10 units; a
  // rate of 1 to 3 under a torque of 0.5 on inertia 1 takes 4 s.
  body.setInertia(1.0f);
  // The acceleration is -5 / 10 = -0.5, so the distance is (0 - 10 x 10) / (2 x -0.5) = 100.
  EXPECT_FLOAT_EQ(body.stoppingDistance(10.0f, 0.0f, -5.0f), 100.0f);
  EXPECT_FLOAT_EQ(PhysicalObject::stoppingDistance(10.0f, 0.0f, -5.0f, 10.0f), 100.0f);
  // Here the force works against the wanted change of speed, and the result is negative: callers
  // can get a distance below 0.
  EXPECT_FLOAT_EQ(PhysicalObject::stoppingDistance(0.0f, 10.0f, -5.0f, 10.0f), -100.0f);
  EXPECT_FLOAT_EQ(body.timeToPitchRate(3.0f, 0.5f), 4.0f);
}

TEST_F(PhysicalObjectTest, PackedValuesAreScaledTruncatedAndClamped) {
  struct Case {
    float value;
    float scale;
    int16_t packed;
  };
  // The product is cut toward zero: 1.49 x 6 = 8.94 gives 8, and -8.94 gives -8. The limits are
  // symmetric: 6000 x 6 = 36000 becomes 32767 and its negative -32767, not -32768.
  const Case cases[] = {
      {6000.0f, 6.0f, 32767},  {-6000.0f, 6.0f, -32767},     {1.49f, 6.0f, 8},       {-1.49f, 6.0f, -8},
      {0.0001f, 5000.0f, 0},   {0.5f, 5000.0f, 2500},        {7.0f, 5000.0f, 32767}, {NAN, 6.0f, 0},
      {INFINITY, 6.0f, 32767}, {-INFINITY, 5000.0f, -32767},
  };
  for (const Case& c : cases) EXPECT_EQ(PhysicalObject::packValue(c.value, c.scale), c.packed) << c.value;
}

TEST_F(PhysicalObjectTest, ChunkPhysRoundTrip) {
  Body saved;
  // 6000 is past the packed range and comes back as the limit; -3 and 0.5 are whole sixths, -18
  // and 3, and lose nothing.
  saved.setVelocity(Vector(6000.0f, -3.0f, 0.5f));
  saved.setRates(0.5f, -0.25f, 1.0f);
  saved.setOrientation(0.3f, 0.2f, 0.1f);
  saved.move(4.0f, 5.0f, 6.0f);
  Iff writer(256, true);
  writer.insertForm(iffTag("TEST"));
  saved.save(writer, true);
  writer.exitForm();
  writer.goToTop();
  ASSERT_TRUE(writer.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));

  Body loaded;
  ASSERT_TRUE(loaded.load(writer, true));
  EXPECT_FLOAT_EQ(loaded.getVelocity().x, 5461.1666f);  // 32767 / 6
  EXPECT_FLOAT_EQ(loaded.getVelocity().y, -3.0f);
  EXPECT_FLOAT_EQ(loaded.getVelocity().z, 0.5f);
  EXPECT_FLOAT_EQ(loaded.getYawRate(), 0.5f);
  EXPECT_FLOAT_EQ(loaded.getPitchRate(), -0.25f);
  EXPECT_FLOAT_EQ(loaded.getRollRate(), 1.0f);
  // Compared exactly, since the transform does not go through the packing that rounds the
  // velocity.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(loaded.getWorld().m[i], saved.getWorld().m[i]) << i;
}

TEST_F(PhysicalObjectTest, AFileWithoutPhysLoadsNothing) {
  databuild::IffForm root("TEST");
  root.chunk("OTHR").i32(1);
  Body body;
  body.setVelocity(Vector(1.0f, 2.0f, 3.0f));
  // A missing chunk is an ordinary false that leaves the body as it was; a chunk that is present
  // but broken ends the program.
  EXPECT_FALSE(body.load(open(root), true));
  EXPECT_EQ(body.getVelocity().y, 2.0f);
}

// A suite name ending in DeathTest makes gtest run it before the others. Each EXPECT_DEATH pattern
// is a regular expression, hence the escaped parentheses.
TEST_F(PhysicalObjectDeathTest, ABrokenPhysIsAFatalReportNamingTheObject) {
  databuild::PhysicalState state;
  {
    databuild::IffForm root("TEST");
    databuild::addPhysicalChunk(root, state, 59);
    EXPECT_DEATH(Body().load(open(root), true),
                 "PhysicalObject::load \\(body\\) - chunk PHYS holds 59 bytes of the body, fewer than its 60");
  }
  for (float bad : {NAN, INFINITY}) {
    databuild::PhysicalState broken;
    // One bad number among the twelve is enough; index 7 is the y position.
    broken.transform[7] = bad;
    databuild::IffForm root("TEST");
    databuild::addPhysicalChunk(root, broken);
    EXPECT_DEATH(Body().load(open(root), true),
                 "PhysicalObject::load \\(body\\) - the transform in chunk PHYS is not finite");
  }
}

}  // namespace
