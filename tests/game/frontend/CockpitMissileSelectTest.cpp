// The missile selection gauge: quad 0 takes the icon of the current type,
// the count adds both rails, message 18 shows the gauge for 10 seconds; the
// file's types (0 to 27) and icon indices are checked at load and the
// current type in flight; a system without missiles shows nothing.
#include "game/frontend/CockpitMissileSelect.h"

#include <gtest/gtest.h>

#include "ShipGaugeFixture.h"
#include "databuild/MissileWriter.h"
#include "game/flight/Missile.h"
#include "game/flight/MissileSystem.h"

namespace {

class CockpitMissileSelectTest : public ShipGaugeFixture {
 protected:
  void TearDown() override {
    for (Gauge* gauge : gauges) delete gauge;
    gauges.clear();
    // The ship's targeting missile goes back to its pool before the pool goes.
    if (player != nullptr) SpaceflightWorld::removeObject(player, SpaceflightWorld::kShips, true);
    player = nullptr;
    if (missilesInstalled) Missile::remove();
    ShipGaugeFixture::TearDown();
  }
  MissileSystem* arm() {
    installMissiles();
    missilesInstalled = true;
    auto* missiles = new (MM_HERE) MissileSystem();
    missiles->owner = player;
    player->addPoweredSystem(missiles);
    return missiles;
  }
  static std::string form(const std::string& map) {
    return ownForm("MSSI", {90, 400, 169, 439}, {quad(0, 0, 20, 20)},
                   "FORM ICON { CHUNK NUMR { i32 2 } CHUNK DATA { f32 0 0 0.5 0.5 } CHUNK DATA { f32 0.5 0.5 1 1 } } "
                   "FORM MISL { CHUNK NUMR { i32 0 } " +
                       map + " } CHUNK TEXT { i32 2 2 2 12 }");
  }
  static constexpr const char* kMap = "CHUNK DATA { i32 3 0 } CHUNK DATA { i32 27 1 }";

  bool missilesInstalled = false;
};

TEST_F(CockpitMissileSelectTest, ShowsTheCurrentTypesIconAndBothRails) {
  fly();
  MissileSystem* missiles = arm();
  missiles->addMissiles(3, 5);
  missiles->addMissiles(27, 2);
  missiles->addMissiles(4, 1);
  CockpitMissileSelect* gauge = make<CockpitMissileSelect>(form(kMap));
  // Nothing selected yet: nothing to show, and no fatal report.
  gauge->update(0.1f);
  EXPECT_FALSE(gauge->isEnabled());
  ASSERT_TRUE(missiles->selectMissile(3));
  gauge->update(0.1f);
  EXPECT_EQ(gauge->getCurrentType(), 3);
  EXPECT_EQ(gauge->getMissileCount(), 5);
  EXPECT_TRUE(gauge->isEnabled());
  gl.clear();
  gauge->draw();
  ASSERT_EQ(gl.polygons.size(), 1u);
  EXPECT_FLOAT_EQ(gl.polygons[0].vertices[0].u, 0.5f);
  ASSERT_TRUE(missiles->selectMissile(27));
  gauge->update(0.1f);
  EXPECT_EQ(gauge->getMissileCount(), 2);
  gl.clear();
  gauge->draw();
  ASSERT_EQ(gl.polygons.size(), 1u);
  EXPECT_FLOAT_EQ(gl.polygons[0].vertices[0].u, 1.0f);
  // Message 18 restarts the ten seconds.
  gauge->update(9.8f);
  EXPECT_FALSE(gauge->isEnabled());
  post(CockpitMissileSelect::kMessageSelect, 1.0f);
  gauge->update(0.1f);
  EXPECT_TRUE(gauge->isEnabled());
  // A type the file gave no icon.
  clearMessages();
  ASSERT_TRUE(missiles->selectMissile(4));
  EXPECT_EXIT(gauge->update(0.1f), testing::ExitedWithCode(1),
              "CockpitMissileSelect::update icon for missile type 4 not loaded");
}

TEST_F(CockpitMissileSelectTest, TypesAndIconsOutOfRangeAreFatalAtLoad) {
  fly();
  struct Case {
    const char* map;
    const char* message;
  };
  const Case cases[] = {{"CHUNK DATA { i32 28 0 }", "missile type 28 with icon 0"},
                        {"CHUNK DATA { i32 -1 0 }", "missile type -1 with icon 0"},
                        {"CHUNK DATA { i32 5 2 }", "missile type 5 with icon 2 \\(2 icons\\)"},
                        {"CHUNK NAME { i32 5 1 }", "an icon map entry is not CHUNK DATA"}};
  for (const Case& c : cases) {
    EXPECT_EXIT(make<CockpitMissileSelect>(form(c.map)), testing::ExitedWithCode(1), c.message) << c.map;
  }
}

}  // namespace
