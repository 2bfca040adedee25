// The mission clock: the flight time as "mm:ss", three minute digits from
// 100 minutes on, read at each update and drawn at its offset over its
// quads; a TEXT chunk of the wrong size is a fatal report.
#include "game/frontend/CCockpitMissionTimer.h"

#include <gtest/gtest.h>

#include "ShipGaugeFixture.h"
#include "game/flight/SpaceflightClock.h"

namespace {

class CCockpitMissionTimerTest : public ShipGaugeFixture {
 protected:
  CCockpitMissionTimer* timer(const std::string& text = "CHUNK TEXT { i32 4 6 }") {
    return make<CCockpitMissionTimer>(ownForm("MTMR", {300, 10, 379, 29}, {quad(0, 0, 80, 20)}, text));
  }
};

TEST_F(CCockpitMissionTimerTest, ShowsTheFlightTimeAsMinutesAndSeconds) {
  struct Case {
    float seconds;
    const char* text;
  };
  const Case cases[] = {{0.0f, "00:00"},   {9.9f, "00:09"},   {10.0f, "00:10"},  {75.0f, "01:15"},
                        {600.0f, "10:00"}, {5999.9f, "99:59"}, {6000.0f, "100:00"}, {-3.0f, "00:00"}};
  for (const Case& c : cases) {
    char text[16];
    CCockpitMissionTimer::format(c.seconds, text, int32_t(sizeof text));
    EXPECT_STREQ(text, c.text) << c.seconds;
  }
}

TEST_F(CCockpitMissionTimerTest, ReadsTheFlightClockAndDrawsOverItsQuads) {
  fly();
  CCockpitMissionTimer* clock = timer();
  SpaceflightClock::reset();
  SpaceflightClock::advance(6000.0f);
  clock->update(0.0f);
  EXPECT_STREQ(clock->getClock(), "100:00");
  gl.clear();
  clock->draw();
  EXPECT_EQ(gl.count("drawPolygons 1"), 1);
  // The text is drawn after the quads' pass, in 2D.
  ASSERT_FALSE(gl.calls.empty());
  EXPECT_NE(gl.calls.back().rfind("end3d", 0), 0u);
  SpaceflightClock::reset();
  clock->update(0.0f);
  EXPECT_STREQ(clock->getClock(), "00:00");
}

TEST_F(CCockpitMissionTimerTest, ATextChunkOfTheWrongSizeIsFatal) {
  fly();
  EXPECT_EXIT(timer("CHUNK TEXT { i32 4 }"), testing::ExitedWithCode(1), "CHUNK TEXT is 4 bytes, not 8");
  EXPECT_EXIT(timer(""), testing::ExitedWithCode(1), "no chunk TEXT");
}

}  // namespace
