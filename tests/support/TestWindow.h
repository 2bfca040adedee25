// A window for the window-stack tests: it writes every call into a shared
// log ("A event keyDown", "B update", "C deleted") and answers what the test set.
// Hooks run inside the call, before the answer, and may delete the window.
// WindowStackTest is their fixture: the window stack installed on the
// headless backend, and the log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/Headless.h"
#include "engine/engine/MemoryManager.h"
#include "engine/ui/IoWin.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"

// The name a log line gives an event type ("keyDown"); unknown types by number.
std::string eventName(int32_t type);

class TestWindow : public IoWin {
 public:
  TestWindow(const char* name, std::vector<std::string>& log) : IoWin(name), log(log) {}
  ~TestWindow() override { log.push_back(std::string(getName()) + " deleted"); }

  static TestWindow* make(const char* name, std::vector<std::string>& log) {
    return new (MM_HERE) TestWindow(name, log);
  }

  IoWinResult preUpdate() override {
    log.push_back(std::string(getName()) + " preUpdate");
    return answer(onPreUpdate, preUpdateResult);
  }
  IoWinResult processEvent(IoWinEvent* event) override {
    log.push_back(std::string(getName()) + " event " + eventName(event->type));
    codes.push_back(event->code);
    return answer(onEvent, eventResult);
  }
  IoWinResult update() override {
    log.push_back(std::string(getName()) + " update");
    return answer(onUpdate, updateResult);
  }
  void draw() override {
    log.push_back(std::string(getName()) + " draw");
    if (onDraw) onDraw();
    if (drawsBelow) IoWin::draw();
  }

  IoWinResult preUpdateResult = IWR_PASS;
  IoWinResult eventResult = IWR_PASS;
  IoWinResult updateResult = IWR_PASS;
  std::function<void()> onPreUpdate;
  std::function<void()> onEvent;
  std::function<void()> onUpdate;
  std::function<void()> onDraw;
  bool drawsBelow = false;
  std::vector<int32_t> codes;  // of the events seen

 private:
  // Both are copies: a hook may delete this window.
  static IoWinResult answer(std::function<void()> hook, IoWinResult result) {
    if (hook) hook();
    return result;
  }

  std::vector<std::string>& log;
};

// A window that owns the one below it and takes it down with itself.
class OwnerWindow : public TestWindow {
 public:
  OwnerWindow(const char* name, std::vector<std::string>& log, IoWin* owned) : TestWindow(name, log), owned(owned) {}
  ~OwnerWindow() override { delete owned; }

 private:
  IoWin* owned;
};

class WindowStackTest : public testing::Test {
 protected:
  void SetUp() override {
    startHeadless(false);
    IoWinManager::install();
  }
  void TearDown() override { stopHeadless(); }

  std::vector<std::string> log;
};
