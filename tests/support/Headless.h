// The set-up that the tests of the running system share, all on the
// headless platform: the platform with (optionally) the game's window, the
// private heap and the main thread's data, and their end; the game clock on
// the platform's virtual clock. Each test runs in its own process, so every
// one-time install is fresh and nothing needs undoing between tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/ui/IoWin.h"
#include "engine/ui/IoWinManager.h"
#include "host/Platform.h"
#include "host/headless/HeadlessPlatform.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Wind.h"

// The current platform, which must be the headless one.
inline host::HeadlessPlatform& headlessPlatform() {
  host::HeadlessPlatform* headless = host::platform().headless();
  if (headless == nullptr) {
    ADD_FAILURE() << "the platform is not the headless one";
    std::abort();
  }
  return *headless;
}

// The headless platform chosen (and the game's window made, with the
// reporters, when gameWindow), the private heap installed and the main
// thread's data made.
inline void startHeadless(bool gameWindow) {
  host::selectPlatform({"headless", 0, ""});
  if (gameWindow) Wind::createWindow(nullptr);
  MemoryManager::install();
  PerThreadData::create();
}

// The end of startHeadless: the windows still on the stack deleted (their
// destructors may still log into the test), the exit chain run, the
// thread's data destroyed and the platform dropped.
inline void stopHeadless() {
  while (IoWin* top = IoWinManager::stackTop()) delete top;
  ExitChain::exit();
  PerThreadData::destroy();
  host::resetPlatform();
}

// The headless platform with the game running and its clock started, frames
// bounded to 4 to 32 a second; the virtual clock stands still until
// something sleeps.
inline void startHeadlessClock() {
  host::selectPlatform({"headless", 0, ""});
  Clock::install(32.0f, 4.0f);
  Wind::setActivityState(Wind::kRunning);
  Clock::update();
}
