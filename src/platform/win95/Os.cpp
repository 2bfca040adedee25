#include "platform/win95/Os.h"

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "host/FloatingPoint.h"
#include "host/Menu.h"
#include "host/Thread.h"
#include "platform/win95/Clock.h"
#include "platform/win95/DebugMenu.h"
#include "platform/win95/Dinput.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/Mouse.h"
#include "platform/win95/SoundManager.h"
#include "platform/win95/Streamer.h"
#include "platform/win95/Wind.h"

namespace {

constexpr float kMaxFrameRate = 32.0f;
constexpr float kMinFrameRate = 4.0f;

// "floatingPointExceptions": 1 traps the plain faults, 2 everything but
// inexact results; anything else keeps every exception masked.
void setFloatingPointMode(int32_t mode) {
  if (mode == 1) {
    host::setFloatingPointTraps(host::FpInvalid | host::FpDivideByZero | host::FpOverflow);
  } else if (mode == 2) {
    host::setFloatingPointTraps(host::FpInvalid | host::FpDenormal | host::FpDivideByZero | host::FpOverflow |
                                host::FpUnderflow);
  }
}

void buildPopupMenu() {
  auto* menu = new (MM_HERE) host::Menu;
  Wind::buildDebugMenu(menu, DebugMenu::table);
  menu->appendSeparator();
  menu->appendItem("&Move", host::kSysCommandMove, true);
  menu->appendItem("Mi&nimize", host::kSysCommandMinimize, true);
  Wind::setPopupMenu(menu);
}

}  // namespace

void os::install() {
  ExitChain::add("os", os::remove, true);
  setFloatingPointMode(platformOptions.floatingPointExceptions);
  // The random generator is seeded from the time here; the engine's own
  // generator takes this place when the math module installs.
  Wind::loadArrowCursor();
  buildPopupMenu();

  dinput::install();
  DirectSound::install();
  Streamer::install();
  SoundManager::install();
  Mouse::install();
  Clock::install(kMaxFrameRate, kMinFrameRate);

  if (!platformOptions.normalPriority) {
    host::raiseProcessPriority();
    host::setCurrentThreadPriority(host::ThreadPriority::AboveNormal);
  }
  Wind::installKeyboardHook();
}

void os::remove() {
  Wind::removeKeyboardHook();
  // A fatal exit frees nothing; the menu goes with the process then.
  if (!ExitChain::isFatal()) Wind::setPopupMenu(nullptr);
}
