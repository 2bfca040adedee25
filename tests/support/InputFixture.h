// A test with the input path running: the headless backend's devices,
// dinput and Mouse installed with the cursor clipped to 640 x 480, and the window stack
// with one window at the bottom that records every event but the end of the
// frame. frame() is one pump's worth: the poll, then the window stack's
// dispatch.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/ui/IoWin.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "host/Platform.h"
#include "host/Input.h"
#include "platform/win95/Dinput.h"
#include "platform/win95/Mouse.h"
#include "platform/win95/Wind.h"
#include "support/Headless.h"

struct SeenEvent {
  int32_t type;
  int32_t code;
  float value;
  int32_t x;
  int32_t y;
};

class EventRecorder : public IoWin {
 public:
  explicit EventRecorder(std::vector<SeenEvent>& seen) : IoWin("recorder"), seen(seen) {}
  IoWinResult processEvent(IoWinEvent* event) override {
    if (event->type != IWE_END_OF_FRAME) {
      seen.push_back({event->type, event->code, event->value, event->mouseX, event->mouseY});
    }
    return IWR_HANDLED;
  }
  std::vector<SeenEvent>& seen;
};

class InputFixture : public testing::Test {
 protected:
  static constexpr int32_t kWidth = 640;
  static constexpr int32_t kHeight = 480;

  void SetUp() override {
    startHeadless(true);
    IoWinManager::install();
  }
  void TearDown() override { stopHeadless(); }

  static host::Input& input() { return host::input(); }

  // Installs the devices and the mouse; with settle, runs the first frame
  // (input restarted) and forgets what it posted.
  void start(bool settle = true) {
    dinput::install();
    Mouse::install();
    // The screen the display would have made.
    Mouse::setClip(0, 0, kWidth - 1, kHeight - 1);
    IoWinManager::push(new (MM_HERE) EventRecorder(seen));
    if (settle) {
      frame();
      seen.clear();
    }
  }

  void frame() {
    dinput::poll();
    IoWinManager::dispatchEvents();
  }

  // The (type, code) pairs seen, then forgotten.
  std::vector<std::pair<int32_t, int32_t>> take() {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const SeenEvent& event : seen) pairs.emplace_back(event.type, event.code);
    seen.clear();
    return pairs;
  }

  std::vector<SeenEvent> seen;
};
