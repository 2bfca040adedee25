// The afterburner fuel bar: quad 2's top edge and texture follow the fuel
// left; a tank of no capacity shows an empty bar (never a NaN corner); a
// file whose quads lack the bar is a fatal report.
#include "game/frontend/CockpitAfterburnerGauge.h"

#include <gtest/gtest.h>

#include "ShipGaugeFixture.h"
#include "game/flight/Engines.h"

namespace {

class CockpitAfterburnerGaugeTest : public ShipGaugeFixture {
 protected:
  static std::string form(int32_t quads) {
    std::vector<databuild::QuadEntry> entries = {quad(0, 0, 30, 60), quad(0, 0, 4, 60), quad(10, 10, 10, 40)};
    entries.resize(size_t(quads));
    return ownForm("AFBN", {500, 300, 529, 359}, entries);
  }
};

TEST_F(CockpitAfterburnerGaugeTest, TheBarSinksWithTheFuelLeft) {
  fly();
  auto* engines = static_cast<Engines*>(player->getSystem(SYSTEM_ENGINES));
  const auto setFuel = [engines](float fuel, float capacity) {
    engines->fuel = fuel;
    engines->fuelCapacity = capacity;
  };
  // Quad 2: y from 310 (full) to 350 (empty).
  expectFillBar(make<CockpitAfterburnerGauge>(form(3)), setFuel, 350.0f,
                {{2.0f, 2.0f, 310.0f, 0.0f},
                 {1.0f, 2.0f, 330.0f, 0.5f},
                 {0.0f, 2.0f, 350.0f, 1.0f},
                 {0.0f, 0.0f, 350.0f, 1.0f},
                 {1.0f, 0.0f, 350.0f, 1.0f}});
}

TEST_F(CockpitAfterburnerGaugeTest, QuadsWithoutTheBarAreFatal) {
  fly();
  EXPECT_EXIT(make<CockpitAfterburnerGauge>(form(2)), testing::ExitedWithCode(1),
              "CockpitAfterburnerGauge::CockpitAfterburnerGauge .*needs 3 quads, FORM QUAD holds 2");
}

}  // namespace
