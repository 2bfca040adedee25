// The demo's ships as the game reads them: the table, the four ship files
// and their parts; the player's fighter flying under scripted input in a
// headless flight world, and taking damage shields first, then armour,
// then hull.
#include "databuild/DemoShips.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/flight/RotatingObject.h"
#include "game/flight/ShieldEffect.h"
#include "game/flight/ShipFixture.h"

namespace {

constexpr float kDegrees = 0.0174533f;

class DemoShipsTest : public ShipFixture {
 protected:
  void SetUp() override {
    ShipFixture::SetUp();
    for (const databuild::DemoShipFile& file : databuild::demoShipFiles()) writeFile(file.path, file.bytes);
    writePicture(Ship::kPictureBase + 1);
    writePicture(Ship::kPictureBase + 2);
    Ship::loadTypeTable();
  }
  void TearDown() override {
    Ship::freeTypeTable();
    ShipFixture::TearDown();
  }
  static Object* childNamed(Object* parent, const char* name) {
    for (int32_t i = 0; i < parent->getChildCount(); ++i) {
      Object* child = parent->getChild(i);
      if (child->getName() != nullptr && std::string(child->getName()) == name) return child;
    }
    return nullptr;
  }
};

TEST_F(DemoShipsTest, EveryDemoTypeLoadsWithItsParts) {
  struct Case {
    int32_t type;
    const char* file;
    bool booster;
    bool arms;
    int32_t pods;
    bool dish;
  };
  const Case cases[] = {{0, "fighter1", false, false, 2, false},
                        {1, "raider", true, false, 0, false},
                        {2, "lancer", false, true, 2, false},
                        {3, "picket", false, false, 0, true}};
  for (const Case& c : cases) {
    Ship ship(c.type);
    EXPECT_STREQ(ship.getFileName(), c.file);
    EXPECT_EQ(ship.typeIndex, c.type);
    EXPECT_EQ(Ship::getTypeNameId(c.type), databuild::kDemoShipNameBase + c.type);
    Engines* engines = ship.getEngines();
    ASSERT_NE(engines, nullptr) << c.file;
    EXPECT_EQ(engines->booster != nullptr, c.booster) << c.file;
    EXPECT_EQ(engines->arms != nullptr, c.arms) << c.file;
    EXPECT_EQ(engines->podCount, c.pods) << c.file;
    bool dish = false;
    for (int32_t i = 0; i < ship.getChildCount(); ++i) {
      if (auto* part = dynamic_cast<RotatingObject*>(ship.getChild(i))) dish = part->yawRate > 0.0f;
    }
    EXPECT_EQ(dish, c.dish) << c.file;
  }
  // The player's fighter carries its tail cone as well.
  Ship fighter(0);
  EXPECT_NE(childNamed(&fighter, "AB cone"), nullptr);
}

TEST_F(DemoShipsTest, TheFighterFliesUnderScriptedInput) {
  auto* fighter = new (MM_HERE) Ship(0);
  fighter->setName("Alpha");
  input = new (MM_HERE) InputControl;
  fighter->setControl(input);
  ASSERT_TRUE(SpaceflightWorld::addObject(fighter, SpaceflightWorld::kShips));
  Engines& engines = *fighter->getEngines();

  // Engines, shields and guns share the plant evenly: the curve through 10,
  // 20 and 30 gives 20 at a third of the power, so half throttle settles at 10.
  input->once = {{Engines::kMessageThrottleSet, 0.5f}};
  steps(64);
  EXPECT_NEAR(forwardSpeed(fighter), 10.0f, 1e-3f);
  // Full power to the engines: half throttle is 15 units a second, reached
  // at 10 a second squared.
  fighter->getPowerPlant()->setShare(&engines, 1.0f);
  steps(8);
  EXPECT_NEAR(forwardSpeed(fighter), 10.0f + 2.5f, 1e-3f);
  steps(8);
  EXPECT_NEAR(forwardSpeed(fighter), 15.0f, 1e-3f);

  // Full yaw: 60 degrees a second, the pods swung by their 20 degrees.
  input->every = {{Engines::kMessageYaw, 1.0f}};
  steps(16);
  EXPECT_NEAR(fighter->getYawRate(), 60.0f * kDegrees, 1e-4f);
  EXPECT_NEAR(std::fabs(std::asin(engines.pods[0].object->getLocal().m[2])), 20.0f * kDegrees, 1e-4f);
  input->every.clear();
  steps(16);
  EXPECT_NEAR(fighter->getYawRate(), 0.0f, 1e-4f);

  // One second of afterburner: a second of fuel gone, the cones' flag up,
  // 20 units a second squared toward 60.
  const float before = forwardSpeed(fighter);
  input->every = {{Engines::kMessageAfterburner, 1.0f}};
  steps(32);
  EXPECT_EQ(engines.afterburnerOn, 1);
  EXPECT_NEAR(engines.fuel, 4.0f, 1e-4f);
  EXPECT_NEAR(forwardSpeed(fighter), before + 20.0f, 1e-2f);
  input->every.clear();
  steps(1);
  EXPECT_EQ(engines.afterburnerOn, 0);
  // Back to half throttle: it slows at 10 a second squared.
  steps(31);
  EXPECT_NEAR(forwardSpeed(fighter), before + 10.0f, 1e-2f);
}

TEST_F(DemoShipsTest, TheFighterTakesDamageInTheRightOrder) {
  auto* fighter = new (MM_HERE) Ship(0);
  input = new (MM_HERE) InputControl;
  fighter->setControl(input);
  ASSERT_TRUE(SpaceflightWorld::addObject(fighter, SpaceflightWorld::kShips));
  log.player = fighter;
  ShieldSystem& shields = *fighter->getShields();
  Armor& armor = *fighter->getArmor();
  steps(1);
  // Hits from ahead, of 20 each: 50 of front shields, 40 of front armour,
  // then the hull.
  struct Expect {
    float shields, armor, hull;
    const char* lastFlash;
  };
  const Expect expected[] = {
      {30.0f, 40.0f, 100.0f, "0 0 255 85 0.10"}, {10.0f, 40.0f, 100.0f, "0 0 255 85 0.10"},
      {0.0f, 30.0f, 100.0f, "255 0 0 85 0.15"},  {0.0f, 10.0f, 100.0f, "255 0 0 85 0.15"},
      {0.0f, 0.0f, 90.0f, "255 0 0 85 0.30"},    {0.0f, 0.0f, 70.0f, "255 0 0 85 0.30"},
  };
  for (const Expect& e : expected) {
    DamageRecord hit;
    hit.amount = 20.0f;
    hit.shieldsApply = 1;
    hit.armorApply = 1;
    fighter->takeDamage(Vector(0, 0, 1), hit);
    EXPECT_FLOAT_EQ(shields.frontLevel, e.shields);
    EXPECT_FLOAT_EQ(armor.getFront(), e.armor);
    EXPECT_FLOAT_EQ(fighter->hitPoints, e.hull);
    EXPECT_EQ(log.flashes.back(), e.lastFlash);
  }
  // The rear was never touched; the flash rides on the ship while it shows.
  EXPECT_FLOAT_EQ(shields.rearLevel, 50.0f);
  EXPECT_FLOAT_EQ(armor.getRear(), 40.0f);
  ASSERT_NE(shields.getEffect(), nullptr);
  EXPECT_EQ(log.sounds.front(), ShieldSystem::kSampleMiddle);
  EXPECT_EQ(fighter->getDamageReportComm(), Ship::kCommDamaged);
  // The shields recharge from the plant in flight.
  steps(32);
  EXPECT_GT(shields.frontLevel, 0.0f);
}

}  // namespace
