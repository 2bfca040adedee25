// The gun energy bar: quad 2 shrinks from the top with the guns' level; a
// gun system of no capacity shows an empty bar; a ship without guns gets a
// blank gauge; quads without the bar are a fatal report.
#include "game/frontend/CockpitGunPower.h"

#include <gtest/gtest.h>

#include "ShipGaugeFixture.h"

namespace {

class CockpitGunPowerTest : public ShipGaugeFixture {
 protected:
  static std::string form(int32_t quads) {
    std::vector<databuild::QuadEntry> entries = {quad(0, 0, 30, 60), quad(0, 0, 4, 60), quad(10, 20, 10, 40)};
    entries.resize(size_t(quads));
    return ownForm("GUNP", {400, 300, 429, 359}, entries);
  }
};

TEST_F(CockpitGunPowerTest, TheBarFollowsTheGunEnergy) {
  fly();
  const auto setEnergy = [this](float level, float capacity) {
    guns->level = level;
    guns->capacity = capacity;
  };
  // Quad 2: y from 320 (full) to 360 (empty).
  expectFillBar(make<CockpitGunPower>(form(3)), setEnergy, 360.0f,
                {{100.0f, 100.0f, 320.0f, 0.0f},
                 {50.0f, 100.0f, 340.0f, 0.5f},
                 {0.0f, 100.0f, 360.0f, 1.0f},
                 {0.0f, 0.0f, 360.0f, 1.0f},
                 {5.0f, 0.0f, 360.0f, 1.0f}});
}

TEST_F(CockpitGunPowerTest, AShipWithoutGunsShowsNothing) {
  Ship* ship = launch("fighter", "gunless");
  cockpit = view(new (MM_HERE) Cockpit(ship, 2, CStarCamera::kViewListCapacity, nullptr));
  CockpitGunPower* gauge = make<CockpitGunPower>(form(3));
  runFrame(gauge);
  EXPECT_TRUE(gl.calls.empty());
}

TEST_F(CockpitGunPowerTest, QuadsWithoutTheBarAreFatal) {
  fly();
  EXPECT_EXIT(make<CockpitGunPower>(form(1)), testing::ExitedWithCode(1), "needs 3 quads, FORM QUAD holds 1");
}

}  // namespace
