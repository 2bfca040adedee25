// The shield balance gauge: each message 59 adds to the balance, which
// wraps to 0.0 above 1.0 (from its start value of 50.0 the first change
// wraps at once); a change holds off the next for 0.1 seconds; the gauge
// shows for 10 seconds after a change; the percentages follow the shields.
#include "game/frontend/CockpitShieldConfigGauge.h"

#include <gtest/gtest.h>

#include "ShipGaugeFixture.h"
#include "game/flight/ShieldSystem.h"

namespace {

class CockpitShieldConfigGaugeTest : public ShipGaugeFixture {
 protected:
  CockpitShieldConfigGauge* shieldGauge() {
    Gauge* gauge = flyWith(databuild::commonGauge("SCFG", {0, 0, 63, 31},
                                                  "CHUNK BFID { i32 5 6 0 } CHUNK BFID { i32 40 6 0 }"));
    return dynamic_cast<CockpitShieldConfigGauge*>(gauge);
  }
  ShieldSystem* shields() { return static_cast<ShieldSystem*>(player->getSystem(SYSTEM_SHIELDS)); }
};

TEST_F(CockpitShieldConfigGaugeTest, ChangesWrapAboveOneAndWaitATenthOfASecond) {
  CockpitShieldConfigGauge* gauge = shieldGauge();
  ASSERT_NE(gauge, nullptr);
  EXPECT_FLOAT_EQ(gauge->getBalance(), CockpitShieldConfigGauge::kInitialBalance);
  struct Step {
    float message;  // 0: none
    float dt;
    float balance;
    float delay;
    bool enabled;
  };
  const Step steps[] = {
      // Hidden until used.
      {0.0f, 0.05f, 50.0f, 0.0f, false},
      // The first change: 50.1 wraps to 0.0.
      {0.1f, 0.05f, 0.0f, 0.1f, false},
      // Within the delay a change is not taken.
      {0.95f, 0.05f, 0.0f, 0.05f, false},
      {0.95f, 0.05f, 0.0f, 0.0f, false},
      {0.95f, 0.05f, 0.95f, 0.1f, true},
      {0.1f, 0.1f, 0.95f, 0.0f, true},
      // 0.95 + 0.1 wraps to 0.0.
      {0.1f, 0.05f, 0.0f, 0.1f, true},
      {0.0f, 0.1f, 0.0f, 0.0f, true},
      {0.5f, 0.05f, 0.5f, 0.1f, true},
  };
  int32_t index = 0;
  for (const Step& s : steps) {
    clearMessages();
    if (s.message != 0.0f) post(CockpitShieldConfigGauge::kMessageBalance, s.message);
    gauge->update(s.dt);
    EXPECT_NEAR(gauge->getBalance(), s.balance, 1e-5f) << index;
    EXPECT_NEAR(gauge->getRepeatDelay(), s.delay, 1e-5f) << index;
    EXPECT_EQ(gauge->isEnabled(), s.enabled) << index;
    index += 1;
  }
  EXPECT_NEAR(shields()->balance, 0.5f, 1e-5f);
  EXPECT_EQ(gauge->getFrontPercent(), 50);
  EXPECT_EQ(gauge->getRearPercent(), 50);
  // Ten seconds after the last change it hides.
  clearMessages();
  gauge->update(0.1f);
  gauge->update(9.8f);
  EXPECT_TRUE(gauge->isEnabled());
  gauge->update(0.2f);
  gauge->update(0.1f);
  EXPECT_FALSE(gauge->isEnabled());
}

TEST_F(CockpitShieldConfigGaugeTest, TheFirstChangeSetsTheFrontShareToNothing) {
  CockpitShieldConfigGauge* gauge = shieldGauge();
  ASSERT_NE(gauge, nullptr);
  post(CockpitShieldConfigGauge::kMessageBalance, 0.1f);
  gauge->update(0.1f);
  EXPECT_EQ(shields()->balance, 0.0f);
  EXPECT_EQ(shields()->frontCapacity, 0.0f);
  EXPECT_EQ(gauge->getFrontPercent(), 0);
  EXPECT_EQ(gauge->getRearPercent(), 100);
  // Shown after the delay: the element list, then the two numbers.
  clearMessages();
  gauge->update(0.1f);
  gauge->update(0.1f);
  ASSERT_TRUE(gauge->isEnabled());
  gl.clear();
  gauge->draw();
  EXPECT_GT(gl.count("drawBitmap"), 0);
}

}  // namespace
