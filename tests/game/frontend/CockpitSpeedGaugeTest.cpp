// The speed readouts: the current speed x 10 rounded, the set speed x 10
// truncated, their labels, the text drawn after the quads, and a speed type
// other than 1 or 2 ending at the first update.
#include "game/frontend/CockpitSpeedGauge.h"

#include <gtest/gtest.h>

#include "ShipGaugeFixture.h"
#include "game/flight/Engines.h"

namespace {

class CockpitSpeedGaugeTest : public ShipGaugeFixture {
 protected:
  CockpitSpeedGauge* speedGauge(int32_t type) {
    return make<CockpitSpeedGauge>(
        ownForm(type == CockpitSpeedGauge::kSetSpeed ? "SETS" : "CURS", {20, 400, 99, 419}, {quad(0, 0, 80, 20)},
                "CHUNK TEXT { i32 3 5 }"),
        type);
  }
};

TEST_F(CockpitSpeedGaugeTest, ShowsTheCurrentSpeedRoundedAndTheSetSpeedTruncated) {
  fly();
  CockpitSpeedGauge* current = speedGauge(CockpitSpeedGauge::kCurrentSpeed);
  CockpitSpeedGauge* set = speedGauge(CockpitSpeedGauge::kSetSpeed);
  auto* engines = static_cast<Engines*>(player->getSystem(SYSTEM_ENGINES));
  ASSERT_NE(engines, nullptr);
  struct Case {
    float speed;
    int32_t currentShows;
    int32_t setShows;
  };
  const Case cases[] = {{24.96f, 250, 249}, {24.99f, 250, 249}, {24.94f, 249, 249}, {0.0f, 0, 0}, {0.04f, 0, 0},
                        {0.06f, 1, 0}};
  for (const Case& c : cases) {
    // The speed along a slant: its length counts, not one axis.
    player->setVelocity(Vector(c.speed * 0.6f, 0.0f, c.speed * 0.8f));
    engines->targetSpeed = c.speed;
    current->update(0.1f);
    set->update(0.1f);
    EXPECT_EQ(current->getShownValue(), c.currentShows) << c.speed;
    EXPECT_EQ(set->getShownValue(), c.setShows) << c.speed;
  }
  EXPECT_EQ(current->getLabel(), CockpitSpeedGauge::kCurrentLabel);
  EXPECT_EQ(set->getLabel(), CockpitSpeedGauge::kSetLabel);
  gl.clear();
  current->draw();
  EXPECT_EQ(gl.count("drawPolygons 1"), 1);
  EXPECT_GT(gl.count("drawBitmap"), 0);
}

TEST_F(CockpitSpeedGaugeTest, AnotherSpeedTypeIsFatalAtTheFirstUpdate) {
  fly();
  CockpitSpeedGauge* odd = make<CockpitSpeedGauge>(ownForm("CURS", {20, 400, 99, 419}, {quad(0, 0, 80, 20)},
                                                           "CHUNK TEXT { i32 3 5 }"),
                                                   3);
  EXPECT_EXIT(odd->update(0.1f), testing::ExitedWithCode(1), "CockpitSpeedGauge::update: illegal speedType");
}

}  // namespace
