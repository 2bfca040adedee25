/*
 * Installs the platform layer on a headless host and checks what it leaves behind: the exit
 * chain's order, the clock, the cursors, the window's popup menu and the floating-point traps. The
 * fixture starts and stops the headless host around each test, so a test sets its options first
 * and then calls os::install(). The last test lets a trap really fire, in a child process.
 */
#include "platform/win95/Os.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "host/Platform.h"
#include "host/FloatingPoint.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Wind.h"
#include "support/Headless.h"

#if defined(__SANITIZE_ADDRESS__)
#define GAME_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAME_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

class OsTest : public testing::Test {
 protected:
  void SetUp() override { startHeadless(true); }
  void TearDown() override {
    // The trap mask outlives a test because os::install() sets it for the running process, so it
    // is cleared before the next test does arithmetic.
    host::setFloatingPointTraps(0);
    stopHeadless();
  }
};

TEST_F(OsTest, InstallRegistersOsAndTheClock) {
  os::install();
  // The input devices, the sound layer and the mouse install after "os"
  // and go before it.
  const ExitChainRecord* record = ExitChain::first();
  // The chain is walked from its head, newest record first; "streamer" stands twice because two
  // records carry that name.
  for (const char* name : {"mouse", "soundman", "streamer", "streamer", "dsound", "dinput"}) {
    ASSERT_NE(nullptr, record);
    EXPECT_STREQ(name, record->name);
    record = record->next;
  }
  ASSERT_NE(nullptr, record);
  EXPECT_STREQ("os", record->name);
  EXPECT_EQ(1, record->runOnFatal);
  EXPECT_EQ(0, record->priority);
  EXPECT_TRUE(Clock::installed());
  EXPECT_EQ(host::CursorShape::Arrow, Wind::arrowCursor());
  EXPECT_EQ(host::CursorShape::None, Wind::currentCursor());
}

TEST_F(OsTest, PopupMenuEndsWithTheWindowCommands) {
  os::install();
  const auto& items = Wind::popupMenu()->items();
  ASSERT_EQ(12u, items.size());
  EXPECT_EQ("E&xit", items[8].text);
  EXPECT_TRUE(items[9].separator);
  EXPECT_EQ("&Move", items[10].text);
  EXPECT_EQ(host::kSysCommandMove, items[10].id);
  EXPECT_EQ("Mi&nimize", items[11].text);
  EXPECT_EQ(host::kSysCommandMinimize, items[11].id);
}

TEST_F(OsTest, FloatingPointExceptionsChooseTheTraps) {
  struct Case {
    int32_t option;
    unsigned traps;
  };
  const Case cases[] = {
      {0, 0},
      {1, host::FpInvalid | host::FpDivideByZero | host::FpOverflow},
      {2, host::FpInvalid | host::FpDenormal | host::FpDivideByZero | host::FpOverflow | host::FpUnderflow},
      {3, 0},
  };
  for (const Case& c : cases) {
    // Clearing the mask first makes the result come from this install alone: option 3 expects 0
    // and must not pass or fail on the five traps of option 2.
    host::setFloatingPointTraps(0);
    platformOptions.floatingPointExceptions = c.option;
    os::install();
    EXPECT_EQ(c.traps, host::floatingPointTraps()) << c.option;
  }
}

void divideByZero() {
  os::install();
  // Volatile keeps the division from being folded at build time, so it runs after the traps are
  // set.
  volatile double zero = 0.0;
  volatile double result = 1.0 / zero;
  (void)result;
  // Reached when no trap fired; the normal exit code then fails the death test.
  std::exit(0);
}

TEST_F(OsTest, DivisionByZeroTrapsWithFloatingPointExceptionsOne) {
  platformOptions.floatingPointExceptions = 1;
#ifdef GAME_ADDRESS_SANITIZER
  // The sanitizer catches the signal and reports it itself.
  EXPECT_DEATH(divideByZero(), "FPE");
#else
  EXPECT_EXIT(divideByZero(), testing::KilledBySignal(SIGFPE), "");
#endif
}

}  // namespace
