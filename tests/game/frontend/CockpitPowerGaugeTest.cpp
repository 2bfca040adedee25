// The power distribution triangle: the marker from the shares, the player's
// power axes turned into shares while the power modifier is held (the eight
// cases, the dead zone, 1000 for equal shares, no share below 0), the shared
// display area it claims for 10 seconds, the bars it draws, and a file
// whose quads lack a role the gauge draws.
#include "game/frontend/CockpitPowerGauge.h"

#include <gtest/gtest.h>

#include "ShipGaugeFixture.h"
#include "databuild/InputMapWriter.h"
#include "platform/win95/InputMap.h"

namespace {

class CockpitPowerGaugeTest : public ShipGaugeFixture {
 protected:
  void SetUp() override {
    ShipGaugeFixture::SetUp();
    databuild::InputMapSource map;
    map.pages.push_back({0, {}, {}, {}, {}});
    writeFile(databuild::kInputMapPath, databuild::inputMapFile(map));
  }
  void TearDown() override {
    delete input;
    ShipGaugeFixture::TearDown();
  }

  // Triangle of size 60 with its corner A at (10, 20); rectangle at (100, 200).
  CockpitPowerGauge* powerGauge() {
    const std::string form = ownForm("PWRD", {100, 200, 199, 299},
                                     {quad(0, 0, 60, 60), quad(0, 70, 50, 5), quad(60, 0, 5, 40), quad(70, 0, 5, 40)},
                                     "CHUNK DATA { i32 60 10 20 }");
    auto* gauge = make<CockpitPowerGauge>(form);
    // A test that makes a second gauge gives it a map of its own.
    delete input;
    input = new (MM_HERE) InputMap;
    gauge->setInputMap(input);
    return gauge;
  }
  void holdPowerModifier(bool held) { input->selectPage(held ? CockpitPowerGauge::kPowerModifier : 0, true); }
  PoweredSystem* system(SystemType type) { return player->getSystem(type); }
  // Everything to the engines (the ship file splits it between engines and
  // shields).
  void enginesOnly() { player->getPowerPlant()->setShare(system(SYSTEM_ENGINES), 1.0f); }
  float share(SystemType type) { return player->getPowerPlant()->getShare(system(type)); }

  InputMap* input = nullptr;
};

TEST_F(CockpitPowerGaugeTest, TheFirstUpdatePlacesTheMarkerByTheShares) {
  fly();
  struct Case {
    const char* name;
    bool equalShares;
    int32_t x;
    int32_t y;
  };
  // Everything to the engines, then equal shares: these put the
  // marker at x1 + Ax + h and y1 + Ay + h - 0.1637 x s, rounded down.
  const Case cases[] = {{"engines only", false, 140, 272}, {"equal", true, 140, 240}};
  enginesOnly();
  for (const Case& c : cases) {
    if (c.equalShares) {
      PowerPlant* plant = player->getPowerPlant();
      plant->setShare(system(SYSTEM_SHIELDS), 1.0f / 3.0f);
      plant->fixSystem(system(SYSTEM_SHIELDS));
      plant->setShare(system(SYSTEM_GUNS), 1.0f / 3.0f);
    }
    CockpitPowerGauge* gauge = powerGauge();
    EXPECT_EQ(gauge->getMarkerX(), 100) << c.name;
    EXPECT_EQ(gauge->getMarkerY(), 200) << c.name;
    gauge->update(0.0f);
    EXPECT_EQ(gauge->getMarkerX(), c.x) << c.name;
    EXPECT_EQ(gauge->getMarkerY(), c.y) << c.name;
  }
}

TEST_F(CockpitPowerGaugeTest, ThePowerAxesMoveTheSharesByTheirCase) {
  fly();
  CockpitPowerGauge* gauge = powerGauge();
  gauge->update(0.0f);
  holdPowerModifier(true);
  struct Case {
    float x;
    float y;
    float guns;
    float engines;
    float shields;
  };
  const Case cases[] = {
      {0.5f, -0.5f, 0.1f, -0.05f, -0.05f},   {0.5f, 0.5f, -0.05f, -0.05f, 0.1f},
      {-0.5f, -0.5f, 0.05f, 0.05f, -0.1f},   {-0.5f, 0.5f, -0.1f, 0.05f, 0.05f},
      {0.5f, 0.0f, 0.05f, -0.1f, 0.05f},     {-0.5f, 0.0f, -0.05f, 0.1f, -0.05f},
      {0.0f, 0.5f, -0.1f, 0.0f, 0.1f},       {0.0f, -0.5f, 0.1f, 0.0f, -0.1f},
      {0.04f, -0.05f, 0.0f, 0.0f, 0.0f},     {-0.05f, 0.05f, 0.0f, 0.0f, 0.0f},
  };
  // Start from shares that every case can take from.
  player->getPowerPlant()->setShare(system(SYSTEM_GUNS), 0.3f);
  player->getPowerPlant()->setShare(system(SYSTEM_SHIELDS), 0.3f);
  for (const Case& c : cases) {
    const float guns = share(SYSTEM_GUNS);
    const float engines = share(SYSTEM_ENGINES);
    const float shields = share(SYSTEM_SHIELDS);
    clearMessages();
    // Two messages of each axis add up.
    post(CockpitPowerGauge::kMessageHorizontal, c.x / 2);
    post(CockpitPowerGauge::kMessageHorizontal, c.x / 2);
    post(CockpitPowerGauge::kMessageVertical, c.y);
    gauge->update(0.1f);
    const std::string name = std::to_string(c.x) + " " + std::to_string(c.y);
    EXPECT_TRUE(gauge->isPowerMode());
    EXPECT_NEAR(gauge->getGunsShare(), guns + c.guns, 1e-5f) << name;
    EXPECT_NEAR(gauge->getEnginesShare(), engines + c.engines, 1e-5f) << name;
    EXPECT_NEAR(gauge->getShieldsShare(), shields + c.shields, 1e-5f) << name;
    // The plant takes them in the order engines, guns, shields: the last
    // one written is exact and the three still add up to 1.
    EXPECT_NEAR(share(SYSTEM_SHIELDS), gauge->getShieldsShare(), 1e-6f) << name;
    EXPECT_NEAR(share(SYSTEM_GUNS) + share(SYSTEM_ENGINES) + share(SYSTEM_SHIELDS), 1.0f, 1e-5f) << name;
  }
  // X = 0.5 and Y = -0.5 from the near-equal shares: the guns gain, the
  // others lose, the shields (written last) exactly 0.05.
  const float gunsBefore = share(SYSTEM_GUNS);
  const float enginesBefore = share(SYSTEM_ENGINES);
  const float shieldsBefore = share(SYSTEM_SHIELDS);
  clearMessages();
  post(CockpitPowerGauge::kMessageHorizontal, 0.5f);
  post(CockpitPowerGauge::kMessageVertical, -0.5f);
  gauge->update(0.1f);
  EXPECT_GT(share(SYSTEM_GUNS), gunsBefore + 0.05f);
  EXPECT_LT(share(SYSTEM_ENGINES), enginesBefore);
  EXPECT_NEAR(share(SYSTEM_SHIELDS), shieldsBefore - 0.05f, 1e-5f);
}

TEST_F(CockpitPowerGaugeTest, ASharePushedBelowZeroIsWrittenAsZero) {
  fly();
  enginesOnly();
  CockpitPowerGauge* gauge = powerGauge();
  gauge->update(0.0f);
  holdPowerModifier(true);
  post(CockpitPowerGauge::kMessageVertical, 0.5f);
  gauge->update(0.1f);
  EXPECT_EQ(gauge->getGunsShare(), 0.0f);
  EXPECT_NEAR(gauge->getShieldsShare(), 0.1f, 1e-6f);
  EXPECT_GE(share(SYSTEM_GUNS), 0.0f);
  EXPECT_NEAR(share(SYSTEM_SHIELDS), 0.1f, 1e-6f);
}

TEST_F(CockpitPowerGaugeTest, AChangeClaimsTheSharedDisplayForTenSeconds) {
  fly();
  enginesOnly();
  CockpitPowerGauge* gauge = powerGauge();
  gauge->update(0.0f);
  // The default display mode (276) belongs to the damage list.
  EXPECT_FALSE(gauge->isEnabled());
  // Without the modifier the axes change nothing.
  post(CockpitPowerGauge::kMessageHorizontal, 0.5f);
  gauge->update(0.1f);
  EXPECT_FALSE(gauge->isPowerMode());
  EXPECT_FLOAT_EQ(share(SYSTEM_ENGINES), 1.0f);
  EXPECT_EQ(cockpit->getDisplayMode(), Cockpit::kDefaultDisplayMode);
  holdPowerModifier(true);
  gauge->update(0.1f);
  EXPECT_EQ(cockpit->getDisplayMode() & 0xf, CockpitPowerGauge::kDisplayMode);
  EXPECT_TRUE(gauge->isEnabled());
  holdPowerModifier(false);
  clearMessages();
  gauge->update(9.8f);
  EXPECT_TRUE(gauge->isEnabled());
  gauge->update(0.2f);
  EXPECT_FALSE(gauge->isEnabled());
  // Another gauge taking the area hides it at once.
  holdPowerModifier(true);
  gauge->update(0.1f);
  EXPECT_TRUE(gauge->isEnabled());
  holdPowerModifier(false);
  cockpit->setDisplayMode(4);
  gauge->update(0.1f);
  EXPECT_FALSE(gauge->isEnabled());
}

TEST_F(CockpitPowerGaugeTest, DrawsTheBarsByTheSharesAndTheMarkerInGreen) {
  fly();
  enginesOnly();
  PowerPlant* plant = player->getPowerPlant();
  plant->setShare(system(SYSTEM_SHIELDS), 0.25f);
  plant->fixSystem(system(SYSTEM_SHIELDS));
  plant->setShare(system(SYSTEM_GUNS), 0.5f);
  CockpitPowerGauge* gauge = powerGauge();
  gauge->update(0.0f);
  cockpit->setDisplayMode(CockpitPowerGauge::kDisplayMode);
  gauge->update(0.0f);
  ASSERT_TRUE(gauge->isEnabled());
  gl.clear();
  gauge->draw();
  ASSERT_EQ(gl.polygons.size(), 4u);
  // Guns: half of the 50-pixel bar from its right edge (x 150).
  const std::vector<GLVertex>& guns = gl.polygons[1].vertices;
  EXPECT_FLOAT_EQ(guns[2].x, 125.0f);
  EXPECT_FLOAT_EQ(guns[3].x, 125.0f);
  EXPECT_FLOAT_EQ(guns[3].u, 0.5f);
  // Shields: a quarter of the 40-pixel bar up from its bottom (y 240).
  const std::vector<GLVertex>& shields = gl.polygons[2].vertices;
  EXPECT_FLOAT_EQ(shields[0].y, 230.0f);
  EXPECT_FLOAT_EQ(shields[3].v, 0.75f);
  // Engines: a quarter down from its top (y 200).
  const std::vector<GLVertex>& engines = gl.polygons[3].vertices;
  EXPECT_FLOAT_EQ(engines[1].y, 210.0f);
  EXPECT_FLOAT_EQ(engines[2].v, 0.25f);
  const int32_t x = gauge->getMarkerX();
  const int32_t y = gauge->getMarkerY();
  const std::string green = std::to_string(GL::colorGreen);
  EXPECT_EQ(gl.named("drawLine"),
            (std::vector<std::string>{
                "drawLine " + std::to_string(x - 1) + " " + std::to_string(y - 1) + " " + std::to_string(x + 1) + " " +
                    std::to_string(y - 1) + " " + green,
                "drawLine " + std::to_string(x - 1) + " " + std::to_string(y) + " " + std::to_string(x + 1) + " " +
                    std::to_string(y) + " " + green,
                "drawLine " + std::to_string(x - 1) + " " + std::to_string(y + 1) + " " + std::to_string(x + 1) + " " +
                    std::to_string(y + 1) + " " + green}));
  // Hidden: nothing.
  cockpit->setDisplayMode(4);
  gauge->update(0.0f);
  gl.clear();
  gauge->draw();
  EXPECT_TRUE(gl.calls.empty());
}

TEST_F(CockpitPowerGaugeTest, QuadsShortOfTheEnginesBarAreAFatalReport) {
  fly();
  const std::string form = ownForm("PWRD", {100, 200, 199, 299}, {quad(0, 0, 60, 60), quad(0, 70, 50, 5), quad(60, 0, 5, 40)},
                                   "CHUNK DATA { i32 60 10 20 }");
  EXPECT_EXIT(make<CockpitPowerGauge>(form), testing::ExitedWithCode(1), "needs 4 quads, FORM QUAD holds 3");
  const std::string shortData = ownForm("PWRD", {100, 200, 199, 299},
                                        {quad(0, 0, 60, 60), quad(0, 70, 50, 5), quad(60, 0, 5, 40), quad(70, 0, 5, 40)},
                                        "CHUNK DATA { i32 60 10 }");
  EXPECT_EXIT(make<CockpitPowerGauge>(shortData), testing::ExitedWithCode(1), "CHUNK DATA is 8 bytes, not 12");
  const std::string noData = ownForm("PWRD", {100, 200, 199, 299},
                                     {quad(0, 0, 60, 60), quad(0, 70, 50, 5), quad(60, 0, 5, 40), quad(70, 0, 5, 40)});
  EXPECT_EXIT(make<CockpitPowerGauge>(noData), testing::ExitedWithCode(1), "no chunk DATA");
}

}  // namespace
