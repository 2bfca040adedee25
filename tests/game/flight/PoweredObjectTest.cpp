/*
 * Checks how a ship's power plant divides its output among the ship's systems, and how those
 * systems store, spend and repair. A fixture gives each test a ship with a plant. The tests add
 * counting tanks to it, set shares on the plant and let its update charge each tank at the rate
 * that its share buys. Further tests read systems and plants from chunk data, fill a ship past its
 * limit, and follow the repair system as it ranks the damage and mends one entry at a time.
 */
#include "game/flight/PoweredObject.h"

#include <gtest/gtest.h>

#include <cmath>

#include "databuild/IffWriter.h"
#include "game/flight/FlightFixture.h"
#include "game/flight/PowerPlant.h"
#include "game/flight/RepairSystem.h"

namespace {

// A system that charges like shields and guns: rate(power) x dt.
class Tank : public PoweredSystem {
 public:
  // The tank starts empty, so its level after a plant update is exactly the charge it was given.
  Tank(SystemType systemType, float full) {
    setCurve(systemType, full, 15.0f, 20.0f, 25.0f);
    level = 0.0f;
  }
  // Counts the calls as well as the energy, so a test can tell a plant that skipped charging from
  // one that charged nothing.
  void charge(float dt, float power) override {
    charges += 1;
    fill(rate(power) * dt);
  }
  int charges = 0;
};

class PoweredObjectTest : public FlightFixture {
 protected:
  void SetUp() override {
    FlightFixture::SetUp();
    ship = makePowered("ship");
    ship->setPowerPlant(new (MM_HERE) PowerPlant);
  }
  // The ship goes before the base fixture is torn down, the reverse of the order in SetUp.
  void TearDown() override {
    delete ship;
    FlightFixture::TearDown();
  }
  // Adding a tank to the ship also enters it in the plant. The first one holds the whole share of
  // 1 and later ones start at 0, which is where the sharing tests begin.
  Tank* addTank(SystemType type, float full = 100.0f) {
    auto* tank = new (MM_HERE) Tank(type, full);
    ship->addPoweredSystem(tank);
    return tank;
  }
  PowerPlant& plant() { return *ship->getPowerPlant(); }

  PoweredObject* ship = nullptr;
};
using PoweredObjectDeathTest = PoweredObjectTest;

// The shares must add up to 1 after every change. What one system gains, the others give in
// proportion to what they hold, and what it loses goes back to them.
TEST_F(PoweredObjectTest, SharingPowerAmongThreeSystems) {
  Tank* engines = addTank(SYSTEM_ENGINES);
  Tank* shields = addTank(SYSTEM_SHIELDS);
  Tank* guns = addTank(SYSTEM_GUNS);
  struct Step {
    Tank* system;
    float share;
    float expected[3];
  };
  // The rows build on each other, so their order matters. Raising guns to 1/3 takes 1/6 from each
  // of the two halves, leaving 1/3 everywhere. Raising shields from 0.5 to 0.75 takes the 0.25
  // from guns alone, because engines have nothing left to give.
  const Step table[] = {
      {nullptr, 0.0f, {1.0f, 0.0f, 0.0f}},
      {shields, 0.5f, {0.5f, 0.5f, 0.0f}},
      {guns, 1.0f / 3.0f, {1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}},
      {engines, 2.0f, {1.0f, 0.0f, 0.0f}},  // clamped to 1
      {engines, 0.0f, {0.0f, 0.5f, 0.5f}},  // spread evenly: the others had none
      {shields, 0.75f, {0.0f, 0.75f, 0.25f}},
  };
  for (const Step& step : table) {
    if (step.system != nullptr) plant().setShare(step.system, step.share);
    Tank* systems[] = {engines, shields, guns};
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(plant().getShare(systems[i]), step.expected[i], 1e-6f) << i;
      sum += plant().getShare(systems[i]);
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
  }
  EXPECT_EQ(plant().enginesIndex, 0);
  EXPECT_EQ(plant().shieldsIndex, 1);
  EXPECT_EQ(plant().gunsIndex, 2);
}

TEST_F(PoweredObjectTest, RaisingIsCappedByWhatTheOthersHave) {
  Tank* a = addTank(SYSTEM_ENGINES);
  Tank* b = addTank(SYSTEM_SHIELDS);
  Tank* c = addTank(SYSTEM_GUNS);
  plant().setShare(b, 0.4f);  // 0.6, 0.4, 0
  // A fixed system keeps its 0.6 and takes no part in the exchange, so the request for 0.9 ends at
  // the 0.4 that b can give up.
  plant().fixSystem(a);
  plant().setShare(c, 0.9f);  // only b gives: 0.4 at most
  EXPECT_NEAR(plant().getShare(a), 0.6f, 1e-6f);
  EXPECT_NEAR(plant().getShare(b), 0.0f, 1e-6f);
  EXPECT_NEAR(plant().getShare(c), 0.4f, 1e-6f);
  // A null system yields 3 here, one past the last index of the three systems.
  EXPECT_EQ(plant().fixSystem(nullptr), 3);
}

TEST_F(PoweredObjectTest, SharesThatCannotMoveStayPut) {
  Tank* only = addTank(SYSTEM_ENGINES);
  plant().setShare(only, 0.25f);  // one system: stays 1
  EXPECT_EQ(plant().getShare(only), 1.0f);

  Tank* second = addTank(SYSTEM_SHIELDS);
  plant().fixSystem(second);
  plant().setShare(only, 0.25f);  // every other one fixed: no one to give to
  EXPECT_EQ(plant().getShare(only), 1.0f);
  EXPECT_EQ(plant().getShare(second), 0.0f);

  // A system that is not the plant's changes nothing and reads 0.
  Tank stranger(SYSTEM_GUNS, 10.0f);
  // This tank was never added to the ship, so both ways of changing a share must leave the real
  // shares alone.
  plant().setShare(&stranger, 0.5f);
  plant().addShare(&stranger, 0.5f);
  EXPECT_EQ(plant().getShare(&stranger), 0.0f);
  EXPECT_EQ(plant().getShare(only), 1.0f);
}

TEST_F(PoweredObjectTest, ThePlantChargesByShareAndOutput) {
  Tank* engines = addTank(SYSTEM_ENGINES, 1000.0f);
  Tank* shields = addTank(SYSTEM_SHIELDS, 1000.0f);
  plant().setShare(shields, 1.0f / 3.0f);
  plant().update(1.0f);
  // rate(2/3) and rate(1/3) of the curve through 15, 20, 25.
  EXPECT_NEAR(shields->level, 20.0f, 1e-4f);
  // The expected level comes from the tank's own curve: one second at a share of 2/3. The capacity
  // of 1000 keeps the fill from being cut off.
  EXPECT_NEAR(engines->level, engines->rate(2.0f / 3.0f), 1e-4f);

  plant().output = 0.0f;
  plant().update(1.0f);
  // The count stays at 1 from the first update: a plant with no output doesn't call charge at all.
  EXPECT_EQ(engines->charges, 1);

  // A plant without a maximum charges nothing (no 0 / 0).
  plant().reset(0.0f, 0.0f);
  ship->addPoweredSystem(new (MM_HERE) Tank(SYSTEM_MISSILES, 10.0f));
  plant().update(1.0f);
  EXPECT_EQ(plant().ratio, 0.0f);
}

// The curve's three rates belong to power 0, 1/3 and 1. Drawing is all or nothing: 11 from a level
// of 10 yields 0 and takes nothing, while drawUpTo hands over the 6 that remain after drawing 4.
// Damage and repair stop at 0 and at 100.
TEST_F(PoweredObjectTest, TheCurveAndDrawing) {
  Tank* tank = addTank(SYSTEM_GUNS);
  EXPECT_FLOAT_EQ(tank->rate(0.0f), 15.0f);
  EXPECT_FLOAT_EQ(tank->rate(1.0f / 3.0f), 20.0f);
  EXPECT_FLOAT_EQ(tank->rate(1.0f), 25.0f);
  tank->level = 10.0f;
  EXPECT_EQ(tank->draw(11.0f), 0.0f);
  EXPECT_EQ(tank->level, 10.0f);
  EXPECT_EQ(tank->draw(4.0f), 4.0f);
  EXPECT_EQ(tank->drawUpTo(100.0f), 6.0f);
  EXPECT_EQ(tank->level, 0.0f);
  tank->damage(500.0f);
  EXPECT_EQ(tank->integrity, 0.0f);
  tank->repair(500.0f);
  EXPECT_EQ(tank->integrity, 100.0f);
}

TEST_F(PoweredObjectTest, SystemsAreFoundByTypeTheLastOneWinning) {
  addTank(SYSTEM_GUNS);
  Tank* second = addTank(SYSTEM_GUNS);
  EXPECT_EQ(ship->getSystem(SYSTEM_GUNS), second);
  EXPECT_EQ(ship->getSystem(SYSTEM_SHIELDS), nullptr);
  EXPECT_EQ(ship->asType(OBJECT_POWERED), ship);
  EXPECT_EQ(ship->asType(OBJECT_SPACE), ship);
}

TEST_F(PoweredObjectTest, SystemsAndPlantsReadTheirChunks) {
  databuild::IffForm root("TEST");
  // The last three values are the rates from full power down to none, so 25, 20, 15 in the chunk
  // become 15 at power 0 and 25 at power 1.
  root.chunk("SYST").f32(80.0f).f32(5.0f).f32(50.0f).f32(25.0f).f32(20.0f).f32(15.0f);
  root.chunk("REPR").f32(60.0f).f32(2.0f);
  root.chunk("POWR").f32(3.0f).f32(0.5f);
  std::vector<uint8_t> image = root.bytes();
  Iff iff;
  iff.setBuffer(false, image.data(), int32_t(image.size()));
  ASSERT_TRUE(iff.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  PoweredSystem system(iff);
  EXPECT_EQ(system.maxIntegrity, 80.0f);
  EXPECT_EQ(system.integrity, 80.0f);
  EXPECT_EQ(system.minIntegrity, 5.0f);
  EXPECT_EQ(system.capacity, 50.0f);
  EXPECT_EQ(system.level, 50.0f);
  EXPECT_FLOAT_EQ(system.rate(0.0f), 15.0f);
  EXPECT_FLOAT_EQ(system.rate(1.0f / 3.0f), 20.0f);
  EXPECT_FLOAT_EQ(system.rate(1.0f), 25.0f);
  EXPECT_EQ(system.type, SYSTEM_UNTYPED);
  RepairSystem repair(iff);
  EXPECT_EQ(repair.maxIntegrity, 60.0f);
  EXPECT_EQ(repair.integrity, 60.0f);
  EXPECT_EQ(repair.minIntegrity, 2.0f);
  EXPECT_EQ(repair.type, SYSTEM_REPAIR);
  // The chunk holds only the two integrity values; the repair rate is not read from it.
  EXPECT_EQ(repair.repairRate, 10.0f);
  // The systems enter their chunks themselves, but the plant reads from a chunk that the caller
  // has already entered.
  ASSERT_TRUE(iff.enterChunk());
  PowerPlant plantRead(iff);
  EXPECT_EQ(plantRead.maxOutput, 3.0f);
  EXPECT_EQ(plantRead.output, 3.0f);
  EXPECT_EQ(plantRead.rate, 0.5f);
}

TEST_F(PoweredObjectDeathTest, AnEleventhSystemIsFatal) {
  // Filling up to the limit happens outside the death check, so only the one system too many can
  // produce the expected message.
  for (int i = 0; i < PoweredObject::kMaxSystems; ++i) addTank(SYSTEM_GUNS);
  EXPECT_DEATH(addTank(SYSTEM_GUNS), "Ship::addPoweredSystem too many systems added!");
}

TEST_F(PoweredObjectTest, RepairMendsTheWorstThingThatIsNotDestroyed) {
  auto* repair = new (MM_HERE) RepairSystem;
  ship->addPoweredSystem(repair);
  Tank* shields = addTank(SYSTEM_SHIELDS);
  Tank* guns = addTank(SYSTEM_GUNS);
  Tank* engines = addTank(SYSTEM_ENGINES);
  // Full integrity keeps the repair system's own condition from affecting the choice.
  repair->integrity = 100.0f;
  repair->maxIntegrity = 100.0f;
  struct Case {
    const char* name;
    float plantOutput;
    float shields;
    float guns;
    float engines;
    int32_t chosenType;  // -1 nothing, 6 the plant
  };
  const Case cases[] = {
      {"all whole", 1.0f, 100.0f, 100.0f, 100.0f, -1},
      {"one damaged", 1.0f, 100.0f, 90.0f, 100.0f, SYSTEM_GUNS},
      {"badly beats damaged", 1.0f, 50.0f, 30.0f, 90.0f, SYSTEM_GUNS},
      {"lowest badly damaged", 1.0f, 20.0f, 30.0f, 25.0f, SYSTEM_SHIELDS},
      {"equal fractions: the later", 1.0f, 20.0f, 20.0f, 90.0f, SYSTEM_GUNS},
      {"destroyed is skipped", 1.0f, 0.0f, 90.0f, 100.0f, SYSTEM_GUNS},
      {"the plant", 0.2f, 100.0f, 90.0f, 100.0f, SYSTEM_UNTYPED},
  };
  for (const Case& c : cases) {
    plant().output = c.plantOutput;
    shields->integrity = c.shields;
    guns->integrity = c.guns;
    engines->integrity = c.engines;
    // The result is an index into the repair system's list, or -1 when nothing needs mending; the
    // entry supplies the type to compare.
    const int32_t chosen = repair->chooseEntry();
    if (c.chosenType < 0) {
      EXPECT_EQ(chosen, -1) << c.name;
      continue;
    }
    ASSERT_GE(chosen, 0) << c.name;
    EXPECT_EQ(repair->getEntry(chosen).type, c.chosenType) << c.name;
  }

  // A step of repair spends the whole level and mends at 10 a second.
  plant().output = 1.0f;
  // Only the shields are damaged now, so they must be chosen. Half a second at 10 a second lifts
  // them from 50 to 55, and the whole level of 7 is spent on it.
  shields->integrity = 50.0f;
  guns->integrity = 100.0f;
  engines->integrity = 100.0f;
  repair->level = 7.0f;
  repair->update(0.5f);
  EXPECT_EQ(repair->level, 0.0f);
  EXPECT_EQ(shields->integrity, 55.0f);
  repair->update(0.5f);  // no energy: nothing
  EXPECT_EQ(shields->integrity, 55.0f);
  repair->charge(0.5f, 1.0f);
  EXPECT_EQ(repair->level, 10.0f);
}

// A maximum integrity of 0 counts as destroyed instead of dividing by 0; a
// plant without a maximum likewise.
TEST_F(PoweredObjectTest, NoMaximumCountsAsDestroyed) {
  auto* repair = new (MM_HERE) RepairSystem;
  ship->addPoweredSystem(repair);
  Tank* hollow = addTank(SYSTEM_SHIELDS);
  hollow->maxIntegrity = 0.0f;
  hollow->integrity = 0.0f;
  plant().maxOutput = 0.0f;
  plant().output = 0.0f;
  repair->integrity = repair->maxIntegrity = 100.0f;
  EXPECT_EQ(repair->chooseEntry(), -1);
  // With both values at 0 a plain division would give NaN, which this loop would catch in any
  // entry.
  for (int32_t i = 0; i < repair->getListCount(); ++i) {
    EXPECT_TRUE(std::isfinite(repair->getEntry(i).fraction)) << i;
  }
  EXPECT_EQ(repair->getEntry(0).severity, RepairSystem::kDestroyed);  // the plant
  EXPECT_EQ(hollow->integrityFraction(), 0.0f);
}

}  // namespace
