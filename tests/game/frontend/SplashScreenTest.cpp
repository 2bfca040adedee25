/*
 * Checks how a splash screen answers drawing, input and passing time. A new screen puts itself on
 * the window stack, but the tests call its draw, update and processEvent directly. The manager
 * therefore does not act on the results, and a screen can be asked again after it has answered
 * that it wants to be deleted.
 */
#include "game/frontend/SplashScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "databuild/DemoGraphics.h"
#include "support/GraphicsFixture.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/flight/PlayerControl.h"
#include "host/Platform.h"
#include "host/Time.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Wind.h"

namespace {

// The demo's pictures in the fixture directory, frames of 0.25 s on the
// headless backend's virtual clock.
class SplashScreenTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    // passSeconds relies on this backend, where sleepMs moves the virtual clock.
    host::selectPlatform({"headless", 0, ""});
    GraphicsFixture::SetUp();
    for (const databuild::DemoGraphicsFile& file : databuild::demoGraphicsFiles()) {
      std::string path = file.path;
      std::replace(path.begin(), path.end(), '\\', '/');
      write(path, file.bytes);
    }
    Clock::install(32.0f, 4.0f);
    Wind::setActivityState(Wind::kRunning);
    Clock::update();
    IoWinManager::install();
  }

  static IoWinResult send(IoWin* window, int32_t type, int32_t code = 0) {
    IoWinEvent event;
    event.type = type;
    event.code = code;
    return window->processEvent(&event);
  }
  static void passSeconds(IoWin* window, float seconds) {
    // A quarter is exact in binary, so rounding adds no extra step: 2.75 seconds make 11 updates.
    // The clock is updated after the sleep and before the window, so the window sees the new time.
    for (float t = 0.0f; t < seconds; t += 0.25f) {
      host::sleepMs(250);
      Clock::update();
      window->update();
    }
  }
};

TEST_F(SplashScreenTest, PushesItselfAndDrawsItsPictureAtTheOrigin) {
  auto* splash = new (MM_HERE) SplashScreen("splash01", false);
  EXPECT_EQ(IoWinManager::stackTop(), splash);
  EXPECT_STREQ(splash->getName(), "splash screen");
  splash->draw();
  EXPECT_EQ(gl.named("drawBitmap"), (std::vector<std::string>{"drawBitmap bitmap#1 0 0"}));
}

TEST_F(SplashScreenTest, AKeyClosesItAMouseButtonDoesNot) {
  auto* splash = new (MM_HERE) SplashScreen("splash02", false);
  EXPECT_EQ(splash->update(), IWR_HANDLED);
  EXPECT_EQ(send(splash, IWE_BUTTON_DOWN, 0), IWR_HANDLED);
  EXPECT_EQ(send(splash, IWE_KEY_UP, 57), IWR_HANDLED);
  EXPECT_EQ(send(splash, IWE_SHUTDOWN), IWR_DELETE_PASS);
  EXPECT_EQ(send(splash, IWE_KEY_DOWN, 57), IWR_DELETE_STOP);
}

TEST_F(SplashScreenTest, TheKillCountHoldsForThreeSeconds) {
  PlayerControl::setKillCount(12);
  auto* splash = new (MM_HERE) SplashScreen("splash06", true);
  // The count is back at 0 as soon as the constructor returns, before anything is drawn or
  // updated.
  EXPECT_EQ(PlayerControl::getKillCount(), 0);
  passSeconds(splash, 2.75f);
  EXPECT_TRUE(splash->isHolding());
  EXPECT_EQ(send(splash, IWE_KEY_DOWN, 57), IWR_HANDLED);
  EXPECT_EQ(send(splash, IWE_BUTTON_DOWN, 0), IWR_HANDLED);
  // Shutting down deletes it even then.
  EXPECT_EQ(send(splash, IWE_SHUTDOWN), IWR_DELETE_PASS);
  // The twelfth quarter brings the total to 3 seconds, and the hold ends on reaching that, not one
  // frame later.
  passSeconds(splash, 0.25f);
  EXPECT_FALSE(splash->isHolding());
  EXPECT_EQ(send(splash, IWE_KEY_DOWN, 57), IWR_DELETE_STOP);
}

}  // namespace
