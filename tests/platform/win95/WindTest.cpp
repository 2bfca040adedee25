/*
 * Drives Wind's message pump on the headless platform and checks both Wind's own state and the
 * simulated window. Input arrives by two routes: posted messages wait in the queue until
 * Wind::processMessages takes them, while scripted actions are taken when the pump or the popup
 * menu waits. A pause is over by the time the pump returns, so the character handler records the
 * state in the middle of it. Opening or closing the window also takes effect in Wind at a later
 * pump, which is why many tests begin with one.
 */
#include "platform/win95/Wind.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "host/Platform.h"
#include "host/Time.h"
#include "host/headless/HeadlessPlatform.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Os.h"
#include "support/Headless.h"

namespace {

// What the window looked like when a scripted character arrived inside the
// pump's wait.
struct Snapshot {
  int32_t character;
  int32_t activity;
  bool displayHeld;
  bool minimized;
  bool keyboardGrab;
};
std::vector<Snapshot> snapshots;


// Called by Wind from inside the pump, so it sees values that have changed again once
// processMessages returns.
void recordCharacter(int32_t character) {
  const auto& window = headlessPlatform().display().window();
  snapshots.push_back(
      {character, Wind::activityState(), Wind::displayHeld(), window.minimized, window.keyboardGrab});
}

bool popupAllowed = true;
// Wind asks this before it shows the menu; false leaves the request waiting for a later pump.
bool canShowPopup() {
  return popupAllowed;
}

class WindTest : public testing::Test {
 protected:
  void SetUp() override {
    // Comes first, because the window below is opened on the headless platform.
    startHeadless(true);
    os::install();
    Wind::setCharacterHandler(recordCharacter);
    Wind::setCanShowPopup(canShowPopup);
    // Wind's state is reached through static calls and belongs to no fixture object, so the
    // starting state is set here for each test.
    Wind::setActivityState(Wind::kRunning);
    // Wind does not know the window yet: its creation is a message that the first pump takes.
    headlessPlatform().display().openWindow(Wind::kClassName, 640, 480, true);
  }
  void TearDown() override { stopHeadless(); }

  static void post(host::MessageType type, int32_t param) { host::platform().events().postMessage({type, param, 0, 0}); }
  // Queues the loss for the window and then for the application; nothing changes until the next
  // pump.
  static void loseFocus() {
    post(host::MessageType::Activate, 0);
    post(host::MessageType::AppActivate, 0);
  }
  // Actions the pump's wait takes, whatever their frame.
  static void script(const char* text) { ASSERT_TRUE(headlessPlatform().events().loadScript(text, "test")); }
};

// One pump is enough to go from an opened window to an active one that holds the display, grabs
// the keyboard and hides the cursor.
TEST_F(WindTest, FirstPumpTakesTheDisplay) {
  EXPECT_TRUE(Wind::processMessages());
  EXPECT_TRUE(Wind::hasMainWindow());
  EXPECT_TRUE(Wind::windowActive());
  EXPECT_TRUE(Wind::appActive());
  EXPECT_TRUE(Wind::displayHeld());
  EXPECT_EQ(Wind::kRunning, Wind::activityState());
  EXPECT_TRUE(headlessPlatform().display().window().keyboardGrab);
  EXPECT_EQ(1, headlessPlatform().display().window().raiseCount);
  EXPECT_EQ(host::CursorShape::None, headlessPlatform().display().window().cursor);
}

TEST_F(WindTest, LosingFocusPausesInsideThePumpUntilFocusReturns) {
  ASSERT_TRUE(Wind::processMessages());
  loseFocus();
  // Both actions are taken in order inside the pump's wait: the character arrives during the
  // pause, then the returning focus ends it. Without the second action the pump would have no
  // reason to leave the wait.
  script("100 char 65\n100 focus 1\n");

  EXPECT_TRUE(Wind::processMessages());

  ASSERT_EQ(1u, snapshots.size());
  EXPECT_EQ(65, snapshots[0].character);
  EXPECT_EQ(Wind::kPaused, snapshots[0].activity);
  EXPECT_FALSE(snapshots[0].displayHeld);
  EXPECT_TRUE(snapshots[0].minimized);
  EXPECT_FALSE(snapshots[0].keyboardGrab);

  // Both scripted actions were used up within the single call.
  EXPECT_EQ(0u, headlessPlatform().events().pendingActions());
  EXPECT_TRUE(Wind::displayHeld());
  EXPECT_FALSE(headlessPlatform().display().window().minimized);
  EXPECT_TRUE(headlessPlatform().display().window().keyboardGrab);
  // Not yet kRunning: the next Clock::update makes that step, as the following test shows.
  EXPECT_EQ(Wind::kResumed, Wind::activityState());
}

TEST_F(WindTest, FirstFrameAfterThePauseRepeatsThePreviousFrameTime) {
  Clock::update();
  ASSERT_TRUE(Wind::processMessages());
  // Makes a frame of 0.1 s, the value that must come back after the pause.
  host::sleepMs(100);
  Clock::update();
  loseFocus();
  script("100 focus 1\n");
  ASSERT_TRUE(Wind::processMessages());
  // Counted normally, this would give a frame of 5 s and a jump in the game. The first update
  // after a pause repeats 0.1 s instead and moves the state from kResumed to kRunning.
  host::sleepMs(5000);
  Clock::update();
  EXPECT_NEAR(0.1f, Clock::frameTime(), 1e-6f);
  EXPECT_EQ(Wind::kRunning, Wind::activityState());
}

TEST_F(WindTest, QuitWhilePausedEndsThePumpAtOnce) {
  ASSERT_TRUE(Wind::processMessages());
  loseFocus();
  // The quit comes before the focus, so the pump has to leave its wait while still paused.
  script("100 quit 7\n100 focus 1\n");
  EXPECT_FALSE(Wind::processMessages());
  EXPECT_EQ(1, Wind::quitFlag());
  EXPECT_EQ(7, Wind::exitCode());
  EXPECT_FALSE(Wind::displayHeld());
  // The focus action is still pending, which proves that the pump did not wait for it.
  EXPECT_EQ(1u, headlessPlatform().events().pendingActions());
}

TEST_F(WindTest, CommandsThatEndTheGameQuitWithCodeZero) {
  const host::Message cases[] = {
      {host::MessageType::Command, 44000, 0, 0},
      {host::MessageType::SysCommand, host::kSysCommandClose, 0, 0},
  };
  for (const host::Message& message : cases) {
    // Moves the exit code off 0 first, so that the 0 expected below is not just an untouched
    // starting value.
    post(host::MessageType::Quit, 5);
    ASSERT_FALSE(Wind::processMessages());
    // Without this the old quit would still stand, and the false below would say nothing about the
    // command.
    Wind::clearQuit();
    host::platform().events().postMessage(message);
    EXPECT_FALSE(Wind::processMessages()) << message.param;
    EXPECT_EQ(0, Wind::exitCode()) << message.param;
    Wind::clearQuit();
  }
}

// 44001 and 44002 are neighbours of 44000, which ends the game. The check here is that the pump
// goes on and no quit is flagged.
TEST_F(WindTest, CommandsThatCarryNoActionLeaveTheGameRunning) {
  const host::Message cases[] = {
      {host::MessageType::Command, 41000, 0, 0},
      {host::MessageType::Command, 42055, 0, 0},
      {host::MessageType::Command, 43999, 0, 0},
      {host::MessageType::Command, 44001, 0, 0},
      {host::MessageType::Command, 44002, 0, 0},
      {host::MessageType::SysCommand, host::kSysCommandScreenSave, 0, 0},
      {host::MessageType::SysCommand, host::kSysCommandMonitorPower, 0, 0},
      {host::MessageType::SysCommand, host::kSysCommandMove, 0, 0},
  };
  for (const host::Message& message : cases) {
    host::platform().events().postMessage(message);
    EXPECT_TRUE(Wind::processMessages()) << message.param;
  }
  EXPECT_EQ(0, Wind::quitFlag());
}

TEST_F(WindTest, MinimizeCommandMinimizesTheWindow) {
  const host::Message cases[] = {
      {host::MessageType::Command, host::kSysCommandMinimize, 0, 0},
      {host::MessageType::SysCommand, host::kSysCommandMinimize, 0, 0},
  };
  for (const host::Message& message : cases) {
    headlessPlatform().display().raiseWindow();
    // Handed straight to the window procedure, without the queue or a pump. The minimize id works
    // as either kind of message.
    Wind::windowProc(message);
    EXPECT_TRUE(headlessPlatform().display().window().minimized);
  }
}

TEST_F(WindTest, RequestQuitKeepsTheExitCode) {
  Wind::requestQuit();
  EXPECT_FALSE(Wind::processMessages());
  EXPECT_EQ(0, Wind::exitCode());
}

TEST_F(WindTest, CharactersGoToTheHandler) {
  // A code above 127 must arrive as 233; passed through a signed char it would become -23.
  post(host::MessageType::Char, 0xe9);
  ASSERT_TRUE(Wind::processMessages());
  ASSERT_EQ(1u, snapshots.size());
  EXPECT_EQ(0xe9, snapshots[0].character);
}

TEST_F(WindTest, CursorFollowsTheMouse) {
  struct Case {
    host::MessageType type;
    host::CursorShape cursor;
  };
  // An arrow step precedes each None, so hiding the cursor must be a real change and not a
  // leftover.
  const Case cases[] = {
      {host::MessageType::NcMouseMove, host::CursorShape::Arrow},
      {host::MessageType::MouseMove, host::CursorShape::None},
      {host::MessageType::NcMouseMove, host::CursorShape::Arrow},
      {host::MessageType::MouseButton, host::CursorShape::None},
  };
  for (const Case& c : cases) {
    post(c.type, 0);
    ASSERT_TRUE(Wind::processMessages());
    EXPECT_EQ(c.cursor, headlessPlatform().display().window().cursor);
  }
}

TEST_F(WindTest, RunInBackgroundShowsTheArrow) {
  // Set before the first pump, which is where the cursor is chosen; with the option off the same
  // pump hides it.
  platformOptions.runInBackground = 1;
  ASSERT_TRUE(Wind::processMessages());
  EXPECT_EQ(host::CursorShape::Arrow, headlessPlatform().display().window().cursor);
}

TEST_F(WindTest, DestroyForgetsTheMainWindow) {
  ASSERT_TRUE(Wind::processMessages());
  headlessPlatform().display().closeWindow();
  // Closing the window is not a quit by itself, so the pump still returns true.
  ASSERT_TRUE(Wind::processMessages());
  EXPECT_FALSE(Wind::hasMainWindow());
}

TEST_F(WindTest, PopupShowsTheMenuAndClearsItsCheckMarks) {
  ASSERT_TRUE(Wind::processMessages());
  // A mark set beforehand must be gone in the menu as shown.
  Wind::popupMenu()->setChecked(41003, true);
  script("100 char 32\n");  // dismisses it
  // Shows the menu and waits within this call, so the action that dismisses it has to be scripted
  // first.
  Wind::trackDebugMenu();
  ASSERT_EQ(1u, headlessPlatform().dialogs().popups().size());
  bool found = false;
  std::vector<int32_t> acting;
  for (const auto& line : headlessPlatform().dialogs().popups()[0]) {
    if (line.id == 41003) {
      found = true;
      EXPECT_FALSE(line.checked);
    }
    if (line.acts) acting.push_back(line.id);
  }
  EXPECT_TRUE(found);
  // The items that do something are marked for the platform's menu.
  EXPECT_EQ(acting, (std::vector<int32_t>{45000, 45001, 45002, 45003, 45004, 45005, 44003, 44001, 44002, 44000,
                                          host::kSysCommandMove, host::kSysCommandMinimize}));
  // The menu leaves the same state as a pause, so the next clock update treats the time spent in
  // it alike.
  EXPECT_EQ(Wind::kResumed, Wind::activityState());
  EXPECT_FALSE(Wind::popupRequested());
}

TEST_F(WindTest, PopupPickOfExitEndsTheGame) {
  ASSERT_TRUE(Wind::processMessages());
  script("100 command 44000\n");
  // The pick made in the menu takes effect at the next pump, which then ends with code 0.
  Wind::trackDebugMenu();
  EXPECT_FALSE(Wind::processMessages());
  EXPECT_EQ(0, Wind::exitCode());
}

TEST_F(WindTest, PopupThatCannotShowIsShownAtTheNextPump) {
  ASSERT_TRUE(Wind::processMessages());
  popupAllowed = false;
  // Refused for now, but the request is remembered, and the pump below retries it without another
  // call.
  Wind::trackDebugMenu();
  EXPECT_TRUE(Wind::popupRequested());
  EXPECT_TRUE(headlessPlatform().dialogs().popups().empty());

  popupAllowed = true;
  script("100 char 32\n");  // dismisses it
  ASSERT_TRUE(Wind::processMessages());
  EXPECT_EQ(1u, headlessPlatform().dialogs().popups().size());
  EXPECT_FALSE(Wind::popupRequested());
}

TEST_F(WindTest, PopupWaitsForTheMainWindow) {
  script("100 char 32\n");  // dismisses it
  // No pump has run, so Wind has no main window to attach the menu to and keeps the request.
  Wind::trackDebugMenu();
  EXPECT_TRUE(Wind::popupRequested());
  // The window's creation is taken by this pump, after the retry.
  ASSERT_TRUE(Wind::processMessages());
  EXPECT_TRUE(headlessPlatform().dialogs().popups().empty());
  // The first pump retried before it learned of the window; the second retry finds it.
  ASSERT_TRUE(Wind::processMessages());
  EXPECT_EQ(1u, headlessPlatform().dialogs().popups().size());
}

TEST_F(WindTest, KeyboardIsReleasedWhenOsIsRemoved) {
  ASSERT_TRUE(Wind::processMessages());
  ASSERT_TRUE(headlessPlatform().display().window().keyboardGrab);
  // Removal must let go of the grab, or the keyboard would stay captured by a program that no
  // longer handles it.
  os::remove();
  EXPECT_FALSE(headlessPlatform().display().window().keyboardGrab);
}

TEST_F(WindTest, CursorModesStackOnTheBaseMode) {
  EXPECT_EQ(0, Wind::cursorMode());
  // The modes are bits: both together read as 3, the joystick alone as 1. A push replaces the mode
  // in force instead of adding to it.
  Wind::pushCursorMode(Wind::kCursorJoystick | Wind::kCursorKeyboard);
  Wind::pushCursorMode(Wind::kCursorJoystick);
  EXPECT_EQ(1, Wind::cursorMode());
  Wind::popCursorMode();
  EXPECT_EQ(3, Wind::cursorMode());
  Wind::popCursorMode();
  EXPECT_EQ(0, Wind::cursorMode());
}

TEST_F(WindTest, CursorModeStackOverflowIsFatal) {
  // The base mode takes one slot, so one push fewer than the depth fills the stack. The values
  // count up from 0, which puts kCursorModeDepth - 2 on top.
  for (int32_t i = 0; i < Wind::kCursorModeDepth - 1; ++i) Wind::pushCursorMode(i);
  EXPECT_EQ(Wind::kCursorModeDepth - 2, Wind::cursorMode());
  EXPECT_DEATH(Wind::pushCursorMode(1), "PB: Wind::pushCursorMode - Stack is full");
}

TEST_F(WindTest, CursorModeStackUnderflowIsFatal) {
  // The base mode cannot be popped, so a pop without a push before it is fatal.
  EXPECT_DEATH(Wind::popCursorMode(), "PB: Wind::popCursorMode - Stack is empty");
}

}  // namespace
