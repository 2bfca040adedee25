/*
 * Writes ship files with chosen engine data, launches the ships, steps the flight world and checks
 * what the engines do to speed, turning, fuel, pods, booster and arms. Input reaches the engines
 * as messages on the shared input, or by writing engine fields directly between steps. Values from
 * the file are turned into forces and radians when the ship is built, so many expectations are
 * scaled by the ship's mass or inertia. The step counts rest on a step of 1/32 s: 2 units of fuel,
 * burnt at one a second, last 64 steps.
 */
#include "game/flight/Engines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/flight/ShipFixture.h"

namespace {

// Radians in one degree. The source data gives turn rates in degrees, the engines keep them in
// radians.
constexpr float kDegrees = 0.0174533f;

class EnginesTest : public ShipFixture {
 protected:
  // The hull is written once, ahead of any ship; the base fixture must be set up first because the
  // files go where it prepared.
  void SetUp() override {
    ShipFixture::SetUp();
    writeHull();
  }
  // Replaces the fighter's whole system list, so the ship file names engines and nothing else.
  // Every call rewrites the same file "test", so the file has to be written before the launch that
  // reads it. A mass of 10 turns a file acceleration of 100 into a force of 100 x 0.1 x 10 = 100.
  Ship* fly(const databuild::EngineSource& engines, float mass = 10.0f) {
    databuild::ShipSource source = fighterSource();
    source.systems = {enginesSystem(engines)};
    source.mass = mass;
    writeShip("test", source);
    return launch("test");
  }
  static Engines& enginesOf(Ship* ship) { return *ship->getEngines(); }
  // Queues a message for the next step only. What must be held, such as a stick or the
  // afterburner, goes into input->every instead.
  void send(int32_t id, float value) { input->once.push_back({id, value}); }
};
using EnginesDeathTest = EnginesTest;

TEST_F(EnginesTest, TheFileSetsTheBaseSetFuelAndTheSpeedCurve) {
  Ship* ship = fly(fighterEngines());
  Engines& engines = enginesOf(ship);
  EXPECT_EQ(engines.type, SYSTEM_ENGINES);
  EXPECT_EQ(engines.current, &engines.base);
  const float mass = ship->getMass();
  const float inertia = ship->getInertia();
  // With an inertia of 0 the expected torque below would be 0 as well, and the comparison would
  // prove nothing.
  ASSERT_GT(inertia, 0.0f);
  // File accelerations are tenths of a unit per second squared and are stored as a force: 100
  // becomes 10 units per second squared times the mass. The angular one is stored as a torque in
  // the same way, while rates and speeds do not depend on the mass.
  EXPECT_FLOAT_EQ(engines.base[Engines::kAcceleration], 100.0f * 0.1f * mass);
  EXPECT_FLOAT_EQ(engines.base[Engines::kAngularAcceleration], 360.0f * kDegrees * inertia);
  EXPECT_FLOAT_EQ(engines.base[Engines::kYawRate], 60.0f * kDegrees);
  EXPECT_FLOAT_EQ(engines.base[Engines::kPitchRate], 90.0f * kDegrees);
  EXPECT_FLOAT_EQ(engines.base[Engines::kRollRate], 120.0f * kDegrees);
  EXPECT_FLOAT_EQ(engines.base[Engines::kAfterburnerAcceleration], 200.0f * 0.1f * mass);
  EXPECT_FLOAT_EQ(engines.base[Engines::kAfterburnerSpeed], 60.0f);
  EXPECT_FLOAT_EQ(engines.fuel, 2.0f);
  EXPECT_FLOAT_EQ(engines.fuelCapacity, 2.0f);
  EXPECT_FLOAT_EQ(engines.capacity, 30.0f);
  // The curve is not a straight line: the first third adds 10 to the speed and the remaining two
  // thirds add another 10. Its top equals the capacity.
  EXPECT_NEAR(engines.rate(0.0f), 10.0f, 1e-4f);
  EXPECT_NEAR(engines.rate(1.0f / 3.0f), 20.0f, 1e-4f);
  EXPECT_NEAR(engines.rate(1.0f), 30.0f, 1e-4f);
}

TEST_F(EnginesTest, DefaultEnginesHaveTheFixedSet) {
  Engines engines;
  // One entry for each slot of the set, in slot order; a longer set needs more entries here, or
  // the loop reads past the array. The values are exact, and 1.5707964 is 90 degrees in radians.
  const float expected[] = {300.0f, 1200.0f, 1.5707964f, 1.5707964f, 1.5707964f, 600.0f, 90.0f};
  for (int32_t i = 0; i < Engines::kSetSize; ++i) EXPECT_EQ(engines.base[i], expected[i]) << i;
  EXPECT_EQ(engines.capacity, 25.0f);
  EXPECT_EQ(engines.level, 25.0f);
  EXPECT_NEAR(engines.rate(0.0f), 15.0f, 1e-4f);
  EXPECT_NEAR(engines.rate(1.0f / 3.0f), 20.0f, 1e-4f);
  EXPECT_NEAR(engines.rate(1.0f), 25.0f, 1e-4f);
  EXPECT_EQ(engines.fuel, 5.0f);
  EXPECT_EQ(engines.fuelCapacity, 5.0f);
  EXPECT_EQ(engines.afterburnerLatch, 0);
  EXPECT_EQ(engines.throttle, 0.0f);
}

TEST_F(EnginesTest, HalfThrottleAtFullPowerSettlesAtFifteen) {
  Ship* ship = fly(fighterEngines());
  send(Engines::kMessageThrottleSet, 0.5f);
  steps(1);
  Engines& engines = enginesOf(ship);
  EXPECT_FLOAT_EQ(engines.availableSpeed, 30.0f);
  EXPECT_FLOAT_EQ(engines.targetSpeed, 15.0f);
  // 10 units per second squared: 1.5 s to 15, then it holds.
  EXPECT_NEAR(forwardSpeed(ship), 10.0f * kStep, 1e-5f);
  // With the first step this makes 64 steps, or 2 s. The climb to 15 takes 48 of them, so the
  // other 16 show that the speed is held and does not overshoot.
  steps(63);
  EXPECT_NEAR(forwardSpeed(ship), 15.0f, 1e-4f);
  EXPECT_NEAR(ship->getVelocity().x, 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(engines.accelerationInUse, 100.0f);
  // The ship moved along its nose.
  EXPECT_GT(ship->getWorld().m[11], 0.0f);
}

TEST_F(EnginesTest, MessagesSumAndClampPerStep) {
  struct Case {
    const char* name;
    std::vector<InputControl::Message> messages;
    float startThrottle;
    float pitch;
    float throttle;
  };
  // Messages of one kind are added up before the clamp: 0.7 + 0.6 = 1.3 gives a pitch of 1. Stick
  // axes are held to -1..1 and the throttle to 0..1, so 0.9 + 0.3 ends at 1 and a set of -2 ends
  // at 0.
  const Case cases[] = {
      {"two pitch messages", {{Engines::kMessagePitch, 0.7f}, {Engines::kMessagePitch, 0.6f}}, 0.0f, 1.0f, 0.0f},
      {"no message", {}, 0.0f, 0.0f, 0.0f},
      {"throttle up past full", {{Engines::kMessageThrottleChange, 0.3f}}, 0.9f, 0.0f, 1.0f},
      {"throttle set below 0", {{Engines::kMessageThrottleSet, -2.0f}}, 0.5f, 0.0f, 0.0f},
      {"pitch down past -1", {{Engines::kMessagePitch, -3.0f}}, 0.0f, -1.0f, 0.0f},
      {"thrust messages are ignored", {{4, 1.0f}, {5, 1.0f}, {6, 1.0f}}, 0.0f, 0.0f, 0.0f},
  };
  Ship* ship = fly(fighterEngines());
  Engines& engines = enginesOf(ship);
  for (const Case& c : cases) {
    // The throttle outlives a step and the ship is shared by the cases, so it is set anew;
    // otherwise the result of one case would be the start of the next.
    engines.throttle = c.startThrottle;
    input->once = c.messages;
    steps(1);
    EXPECT_FLOAT_EQ(engines.lastInputs[Engines::kPitch], c.pitch) << c.name;
    EXPECT_FLOAT_EQ(engines.throttle, c.throttle) << c.name;
    EXPECT_EQ(engines.lastInputs[Engines::kThrustX], 0.0f) << c.name;
  }
}

TEST_F(EnginesTest, FullInputTurnsAtEachAxisRate) {
  struct Case {
    int32_t message;
    float degreesPerSecond;
    // A pointer to the getter lets one loop read a different axis in each case.
    float (PhysicalObject::*rate)() const;
  };
  const Case cases[] = {{Engines::kMessagePitch, 90.0f, &PhysicalObject::getPitchRate},
                        {Engines::kMessageYaw, 60.0f, &PhysicalObject::getYawRate},
                        {Engines::kMessageRoll, 120.0f, &PhysicalObject::getRollRate}};
  for (const Case& c : cases) {
    Ship* ship = fly(fighterEngines());
    input->every = {{c.message, 1.0f}};
    // 360 degrees per second squared: a quarter of a second at most.
    steps(1);
    // One step of 360 degrees per second squared gives 360 / 32 = 11.25 degrees per second, still
    // below the slowest limit of 60, so the acceleration alone decides this value.
    EXPECT_NEAR((ship->*c.rate)(), 360.0f * kDegrees * kStep, 1e-4f) << c.message;
    // Roll needs longest: 120 / 360 is a third of a second, just under 11 steps. The 16 steps
    // flown by now cover it, and the 16 after the release cover the way back to rest.
    steps(15);
    EXPECT_NEAR((ship->*c.rate)(), c.degreesPerSecond * kDegrees, 1e-4f) << c.message;
    input->every.clear();
    steps(16);
    EXPECT_NEAR((ship->*c.rate)(), 0.0f, 1e-4f) << c.message;
    // The next case launches a ship of its own. Left in the list, this one would go on being
    // stepped beside it.
    SpaceflightWorld::removeObject(ship, SpaceflightWorld::kShips, true);
  }
}

TEST_F(EnginesTest, TheAfterburnerBurnsFuelWhileAskedOrLatched) {
  Ship* ship = fly(fighterEngines());
  Engines& engines = enginesOf(ship);
  input->every = {{Engines::kMessageAfterburner, 1.0f}};
  // Ten steps burn 10/32 = 0.3125 units and leave 1.6875. The target is the afterburner's own
  // speed of 60, twice the top of the normal curve.
  steps(10);
  EXPECT_EQ(engines.afterburnerOn, 1);
  EXPECT_FLOAT_EQ(engines.targetSpeed, 60.0f);
  EXPECT_FLOAT_EQ(engines.accelerationInUse, 200.0f);
  EXPECT_NEAR(engines.fuel, 2.0f - 10 * kStep, 1e-5f);
  // A message sum of 0 is no request.
  input->every = {{Engines::kMessageAfterburner, 1.0f}, {Engines::kMessageAfterburner, -1.0f}};
  steps(1);
  EXPECT_EQ(engines.afterburnerOn, 0);
  EXPECT_NEAR(engines.fuel, 2.0f - 10 * kStep, 1e-5f);
  // The latch burns without messages until the fuel is gone; the step that
  // empties the tank still burns.
  input->every.clear();
  send(Engines::kMessageAfterburnerLatch, 1.0f);
  // The 1.6875 units left last exactly 54 steps of 1/32 s, so the tank reaches 0 in the last of
  // them while the afterburner still counts as on.
  steps(54);
  EXPECT_EQ(engines.afterburnerOn, 1);
  EXPECT_EQ(engines.fuel, 0.0f);
  steps(1);
  EXPECT_EQ(engines.afterburnerOn, 0);
  // An empty tank stops the burn but keeps the latch: after the refill the afterburner comes back
  // without a new message. A second latch message then releases it.
  ship->replenishMissilesAndFuel();
  EXPECT_EQ(engines.fuel, 2.0f);
  steps(1);
  EXPECT_EQ(engines.afterburnerOn, 1);
  send(Engines::kMessageAfterburnerLatch, 1.0f);
  steps(1);
  EXPECT_EQ(engines.afterburnerOn, 0);
}

TEST_F(EnginesTest, AnExternallyDrivenStepReadsMessagesButGivesNoImpulse) {
  Ship* ship = fly(fighterEngines());
  Engines& engines = enginesOf(ship);
  struct Case {
    bool driven;
    float speedAfter;
  };
  // The order matters. The first case sends the full throttle, and the second relies on it still
  // being set, so both expect a throttle of 1. Only the second step pushes: 10 x 1/32 = 0.3125.
  const Case cases[] = {{true, 0.0f}, {false, 10.0f * kStep}};
  for (const Case& c : cases) {
    if (c.driven) engines.setExternallyDriven();
    if (c.driven) send(Engines::kMessageThrottleSet, 1.0f);
    input->every = {{Engines::kMessageYaw, 1.0f}};
    steps(1);
    EXPECT_EQ(engines.throttle, 1.0f) << c.driven;
    EXPECT_EQ(engines.lastInputs[Engines::kYaw], 1.0f) << c.driven;
    EXPECT_NEAR(forwardSpeed(ship), c.speedAfter, 1e-5f) << c.driven;
    EXPECT_EQ(ship->getYawRate() != 0.0f, !c.driven) << c.driven;
    // The mark holds for a single step and is cleared by it. Whoever drives the ship from outside
    // has to set it again before each step.
    EXPECT_FALSE(engines.isExternallyDriven());
  }
}

TEST_F(EnginesTest, DestroyedEnginesAndNoPowerGiveNothing) {
  Ship* ship = fly(fighterEngines());
  Engines& engines = enginesOf(ship);
  input->every = {{Engines::kMessageThrottleSet, 1.0f}, {Engines::kMessageYaw, 1.0f}};
  engines.integrity = 0.0f;
  steps(3);
  EXPECT_EQ(engines.accelerationInUse, 0.0f);
  EXPECT_EQ(ship->getVelocity().lengthSquared(), 0.0f);
  EXPECT_EQ(ship->getYawRate(), 0.0f);
  // Without power the level the destroyed engines kept is the last speed.
  engines.integrity = 100.0f;
  ship->getPowerPlant()->output = 0.0f;
  steps(2);
  EXPECT_EQ(engines.availableSpeed, 0.0f);
  const Vector speed = ship->getVelocity();
  const float yawRate = ship->getYawRate();
  // Without available speed the engines do not brake either. The readings must stay exactly equal,
  // so a target speed of 0 that pulled the ship to rest would fail here.
  steps(3);
  EXPECT_EQ(ship->getVelocity().z, speed.z);
  EXPECT_EQ(ship->getYawRate(), yawRate);
}

TEST_F(EnginesTest, PodsSwingTheirFullYawAtFullYawRate) {
  databuild::EngineSource engines = fighterEngines();
  databuild::PodSource pod;
  pod.pitchSwing = 10.0f;
  pod.yawSwing = 20.0f;
  pod.appearance = "pod";
  pod.cones[0] = {"flame", {0, 0.5f, -2}};
  pod.cones[1] = {"flame", {0, -0.5f, -2}};
  pod.hardpoint = "pod_left";
  // The list takes a copy, so the same pod source can be renamed to the other hardpoint and added
  // again.
  engines.pods.push_back(pod);
  pod.hardpoint = "pod_right";
  engines.pods.push_back(pod);
  Ship* ship = fly(engines);
  Engines& e = enginesOf(ship);
  ASSERT_EQ(e.podCount, 2);
  for (int32_t i = 0; i < 2; ++i) {
    const Object* object = e.pods[i].object;
    EXPECT_STREQ(object->getName(), "pod");
    EXPECT_EQ(object->getParent(), ship);
    EXPECT_EQ(object->getLocal().m[3], i == 0 ? -4.0f : 4.0f);
    EXPECT_EQ(object->getChildCount(), 2);
    EXPECT_EQ(object->getChild(0)->getAppearance()->getType(), APPEARANCE_ENGINE_CONE);
  }
  // At rest the pods are straight.
  steps(2);
  for (int32_t i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(e.pods[i].object->getLocal().m[0], 1.0f);
  // Turning at the full yaw rate swings them by the full 20 degrees.
  input->every = {{Engines::kMessageYaw, 1.0f}};
  steps(20);
  // The swing is the full angle times the share of the full yaw rate. Unless the ship has reached
  // that rate, the 20 degrees expected below have no basis.
  ASSERT_NEAR(ship->getYawRate(), e.base[Engines::kYawRate], 1e-5f);
  for (int32_t i = 0; i < 2; ++i) {
    const Xform& local = e.pods[i].object->getLocal();
    // m[2] holds the sine of the yaw angle. The sign is dropped, so the test fixes the size of the
    // swing but not its side; the unchanged m[3] shows that only the rotation is rewritten.
    EXPECT_NEAR(std::fabs(std::asin(local.m[2])), 20.0f * kDegrees, 1e-4f) << i;
    EXPECT_NEAR(local.m[5], 1.0f, 1e-5f) << i;  // no pitch
    EXPECT_EQ(local.m[3], i == 0 ? -4.0f : 4.0f);
  }
}

TEST_F(EnginesTest, AxesWithoutARateLeaveThePodsStraight) {
  databuild::EngineSource engines = fighterEngines();
  engines.engine[5] = 0.0f;  // no yaw rate
  databuild::PodSource pod;
  pod.yawSwing = 20.0f;
  pod.appearance = "pod";
  pod.hardpoint = "pod_left";
  pod.cones[0] = pod.cones[1] = {"flame", {0, 0, -2}};
  engines.pods.push_back(pod);
  Ship* ship = fly(engines);
  // The turn is set by hand, as these engines have no yaw rate of their own. A share of 0.5 / 0
  // would be infinite and 0 / 0 not a number, and either would spoil the pod's matrix.
  ship->setRates(0.5f, 0.0f, 0.0f);
  steps(1);
  const Xform& local = enginesOf(ship).pods[0].object->getLocal();
  EXPECT_EQ(local.m[0], 1.0f);
  EXPECT_TRUE(std::isfinite(local.m[2]));
}

TEST_F(EnginesTest, TheBoosterFiresOnSixtyThreeUntilItIsUsedUp) {
  databuild::EngineSource engines = fighterEngines();
  databuild::BoosterSource booster;
  booster.values = {50, 300, 30, 30, 30, 90, 45, 45, 45, 180, 900, 0, 0.5f};
  booster.appearance = "strut";
  booster.hardpoint = "booster";
  engines.booster = booster;
  Ship* ship = fly(engines);
  Engines& e = enginesOf(ship);
  ASSERT_NE(e.booster, nullptr);
  const float mass = ship->getMass();
  // Just carrying a booster switches the engines to the working set, with half the acceleration
  // and a yaw rate of 45 instead of 60 degrees. Firing and stopping change the contents of that
  // set, not the pointer.
  EXPECT_EQ(e.current, &e.working);
  EXPECT_FLOAT_EQ(e.working[Engines::kAcceleration], 50.0f * 0.1f * mass);
  EXPECT_FLOAT_EQ(e.working[Engines::kYawRate], 45.0f * kDegrees);
  EXPECT_FLOAT_EQ(e.boosterSet[Engines::kAcceleration], 300.0f * 0.1f * mass);
  EXPECT_FLOAT_EQ(e.boosterSet[Engines::kAfterburnerSpeed], 60.0f);
  Object* object = nullptr;
  for (int32_t i = 0; i < ship->getChildCount(); ++i) {
    // The child is named after its hardpoint, not its appearance "strut". A child may have no
    // name, and a std::string must not be built from null.
    if (std::string(ship->getChild(i)->getName() ? ship->getChild(i)->getName() : "") == "booster") object = ship->getChild(i);
  }
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->getLocal().m[11], -4.0f);

  send(Engines::kMessageBoosterFire, 1.0f);
  steps(1);
  EXPECT_EQ(e.booster->firing, 1);
  EXPECT_FLOAT_EQ(e.working[Engines::kAcceleration], 300.0f * 0.1f * mass);
  EXPECT_FLOAT_EQ(e.targetSpeed, 90.0f);
  send(Engines::kMessageBoosterStop, 1.0f);
  steps(1);
  EXPECT_EQ(e.booster->firing, 0);
  EXPECT_FLOAT_EQ(e.working[Engines::kAcceleration], 50.0f * 0.1f * mass);
  // Half a second of burn, then the base set for good.
  send(Engines::kMessageBoosterFire, 1.0f);
  // Half a second is 16 steps: the booster is still there after 15 steps of this burn and deleted
  // in the next. Pointers to it must not be kept across steps.
  steps(15);
  ASSERT_NE(e.booster, nullptr);
  steps(1);
  EXPECT_EQ(e.booster, nullptr);
  EXPECT_EQ(e.current, &e.base);
}

TEST_F(EnginesTest, ArmsSwingOutHoldAndCloseBackToStraight) {
  databuild::EngineSource engines = fighterEngines();
  databuild::ArmsSource arms;
  arms.appearance = "strut";
  arms.hardpoints = {"arm1", "arm2", "arm3", "arm4"};
  arms.values = {30, 30, 30, 0, 500, 0, 1.0f};
  engines.arms = arms;
  Ship* ship = fly(engines);
  Engines& e = enginesOf(ship);
  ASSERT_NE(e.arms, nullptr);
  EXPECT_STREQ(e.arms->arm[2]->getName(), "arm3");
  send(Engines::kMessageBoosterFire, 1.0f);
  steps(1);
  EXPECT_EQ(e.arms->opening, 1);
  // 0.5 s of swing, to 2 x 0.87266 x 0.5 radians.
  steps(16);
  EXPECT_EQ(e.arms->out, 1);
  EXPECT_EQ(e.current, &e.working);
  EXPECT_FLOAT_EQ(e.working[Engines::kYawRate], 30.0f * kDegrees);
  // 0.87266 radians are 50 degrees, reached at twice that angle per second in 16 steps. The angle
  // runs negative while opening, and the cosine in m[0] does not show the sign.
  EXPECT_NEAR(e.arms->angle, -0.87266f, 1e-5f);
  EXPECT_NEAR(e.arms->arm[0]->getLocal().m[0], std::cos(0.87266f), 1e-4f);
  steps(1);
  EXPECT_FLOAT_EQ(e.targetSpeed, 50.0f);
  // The arms time runs out; 63 does not close them, nor reopen them.
  steps(32);
  EXPECT_EQ(e.arms->closing, 1);
  // The base set is back as soon as the arms begin to close, not when they are shut. The swing
  // back takes half a second again, which the 20 steps below cover.
  EXPECT_EQ(e.current, &e.base);
  steps(20);
  EXPECT_EQ(e.arms->closing, 0);
  EXPECT_EQ(e.arms->out, 0);
  // Closed means straight again, as before the swing.
  EXPECT_NEAR(e.arms->angle, 0.0f, 1e-6f);
  for (Object* arm : e.arms->arm) EXPECT_NEAR(arm->getLocal().m[0], 1.0f, 1e-5f);
}

TEST_F(EnginesTest, SaveWritesEightBytesAndLoadRestoresForOneStep) {
  Ship* ship = fly(fighterEngines());
  Engines& e = enginesOf(ship);
  input->every = {{Engines::kMessageYaw, 0.5f}, {Engines::kMessageAfterburner, 3.0f}, {Engines::kMessageThrottleSet, 0.5f}};
  steps(1);
  Iff out(64, true);
  out.insertForm(iffTag("TEST"));
  out.insertChunk(iffTag("DATA"), nullptr, 0);
  e.save(out);
  // Messages left in place would set yaw and throttle again after the load and hide whether the
  // restored values work.
  input->every.clear();

  out.exitForm();
  out.goToTop();
  Iff& in = out;
  ASSERT_TRUE(in.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  ASSERT_TRUE(in.seek(iffTag("DATA"), Iff::kChunkOnly | Iff::kEnter | Iff::kRewind));
  EXPECT_EQ(in.getChunkLength(), Engines::kSaveBytes);
  int8_t bytes[8];
  in.readBytes(8, bytes);
  // Inputs are stored as signed bytes in 127ths, cut off rather than rounded: 0.5 x 127 = 63.5
  // gives 63. The 3.0 is clamped to 1 and gives 127. The last byte is the throttle, unsigned in
  // 255ths: 127.5 gives 127.
  EXPECT_EQ(bytes[Engines::kYaw], 63);
  EXPECT_EQ(bytes[Engines::kAfterburner], 127);
  EXPECT_EQ(uint8_t(bytes[7]), 127);

  // Reading the bytes used up the chunk, so it is entered again from its start before the engines
  // read it.
  ASSERT_TRUE(in.seek(iffTag("DATA"), Iff::kChunkOnly | Iff::kEnter | Iff::kRewind));
  e.throttle = 0.0f;
  e.load(in);
  EXPECT_NEAR(e.throttle, 127 * 0.003921569f, 1e-6f);
  EXPECT_NEAR(e.restoredInputs[Engines::kYaw], 63 * 0.007874016f, 1e-6f);
  EXPECT_EQ(e.restoredInputs[Engines::kAfterburner], 1.0f);
  // The restored inputs steer the first step after the load, not the
  // flight after it.
  steps(1);
  EXPECT_NEAR(e.lastInputs[Engines::kYaw], 63 * 0.007874016f, 1e-6f);
  steps(1);
  EXPECT_EQ(e.lastInputs[Engines::kYaw], 0.0f);
  EXPECT_EQ(e.lastInputs[Engines::kAfterburner], 0.0f);
}

TEST_F(EnginesTest, AnOwnerWithoutMassGetsNoThrustInsteadOfNotANumber) {
  Ship* ship = fly(fighterEngines(), 0.0f);
  Engines& e = enginesOf(ship);
  ASSERT_EQ(ship->getMass(), 0.0f);
  ASSERT_EQ(ship->getInertia(), 0.0f);
  // The state is set by hand and processControls called directly, so the forces can be read before
  // a step uses them. Without mass the stored force is 100 x 0.1 x 0 = 0, and dividing it by the
  // mass again would give 0 / 0.
  e.throttle = 1.0f;
  e.availableSpeed = 30.0f;
  e.lastInputs[Engines::kYaw] = 1.0f;
  e.processControls(kStep);
  EXPECT_EQ(ship->getForce().x, 0.0f);
  EXPECT_EQ(ship->getForce().z, 0.0f);
  EXPECT_EQ(ship->getTorque().y, 0.0f);
  steps(3);
  EXPECT_TRUE(std::isfinite(ship->getVelocity().z));
  EXPECT_EQ(ship->getVelocity().z, 0.0f);
}

TEST_F(EnginesDeathTest, BrokenEngineFormsAreFatal) {
  struct Case {
    const char* name;
    databuild::EngineSource engines;
    const char* message;
  };
  databuild::EngineSource unknown = fighterEngines();
  unknown.extraChunks.push_back({"WHAT", {0, 0, 0, 0}});
  databuild::EngineSource threePods = fighterEngines();
  databuild::PodSource pod;
  pod.appearance = "pod";
  pod.hardpoint = "pod_left";
  pod.cones[0] = pod.cones[1] = {"flame", {0, 0, -2}};
  threePods.pods = {pod, pod, pod};
  databuild::EngineSource lostArm = fighterEngines();
  databuild::ArmsSource arms;
  arms.appearance = "strut";
  arms.hardpoints = {"arm1", "arm2", "nowhere", "arm4"};
  lostArm.arms = arms;
  databuild::EngineSource notFinite = fighterEngines();
  // Not a number fails every ordered comparison, so a plain range check could let it through.
  notFinite.engine[0] = std::nanf("");
  const Case cases[] = {
      {"unknown chunk", unknown, "Engines::Engines invalid chunk"},
      // Two pod slots: a third pod wrote past them.
      {"three pods", threePods, "more than 2 engine pods"},
      {"missing arm hardpoint", lostArm, "Engines::Engines couldn't find hardpoint nowhere"},
      {"not finite", notFinite, "not finite"},
  };
  for (const Case& c : cases) {
    databuild::ShipSource source = fighterSource();
    source.systems = {enginesSystem(c.engines)};
    writeShip(c.name, source);
    // The ship is built in a child process, so the fatal exit ends only that process and the loop
    // goes on. The file is written beforehand, under a name of its own for each case.
    EXPECT_EXIT(Ship(c.name, nullptr), testing::ExitedWithCode(1), c.message) << c.name;
  }
}

}  // namespace
