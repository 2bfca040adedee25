/*
 * Feeds scripted device input to the dinput layer and checks the events that come out, the cursor
 * position and the handling of failed device calls. A test calls start() to install the layer,
 * queues input or failures through input(), then calls frame() to have them polled and posted. The
 * events gather in seen; take() returns them as type and code pairs and empties it. Cursor
 * position, options and dinput's modes are shared state that several tests set before a frame.
 * Failures fall into three groups: lost input restarts, an unusable joystick is left out, and
 * other failures end the process.
 */
#include "platform/win95/Dinput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/InputFixture.h"
#include "engine/engine/Options.h"
#include "host/Time.h"
#include "platform/win95/Clock.h"

namespace {

using Events = std::vector<std::pair<int32_t, int32_t>>;
using host::InputDevice;

class DinputTest : public InputFixture {};

TEST_F(DinputTest, FirstPollPostsInputRestartedOnly) {
  // Passing false leaves the first restart event for this test to see; after a plain start() the
  // other tests do not meet it.
  start(false);
  frame();
  EXPECT_EQ((Events{{IWE_INPUT_RESTARTED, 0}}), take());
  EXPECT_TRUE(input().acquired(InputDevice::Keyboard));
  EXPECT_TRUE(input().acquired(InputDevice::Mouse));
  // The restart is reported once, so a second frame without input posts nothing.
  frame();
  EXPECT_TRUE(take().empty());
}

TEST_F(DinputTest, KeyboardAndMouseArriveInTheOrderTheyHappened) {
  start();
  // The two devices are read separately, so their entries have to be merged by time for this order
  // to come out.
  input().keyChanged(30, true);
  input().mouseMoved(5, 0);
  input().mouseMoved(0, 7);
  input().keyChanged(30, false);
  input().mouseButtonChanged(0, true);
  input().wheelMoved(1);  // ignored
  input().mouseButtonChanged(3, false);
  frame();
  ASSERT_EQ(6u, seen.size());
  // A mouse event carries the cursor position after its move, not the distance: 5,0 and then 5,7.
  // The positions are read before take() empties the list.
  EXPECT_EQ(5, seen[1].x);
  EXPECT_EQ(0, seen[1].y);
  EXPECT_EQ(5, seen[2].x);
  EXPECT_EQ(7, seen[2].y);
  EXPECT_EQ((Events{{IWE_KEY_DOWN, 30},
                    {IWE_MOUSE_MOVED, 0},
                    {IWE_MOUSE_MOVED, 0},
                    {IWE_KEY_UP, 30},
                    {IWE_BUTTON_DOWN, 0},
                    {IWE_BUTTON_UP, 3}}),
            take());
}

TEST_F(DinputTest, PausePairBecomesOneKey) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint8_t, bool>> keys;
    Events expected;
  };
  // Key 29 directly followed by 69 becomes code 0, on press and on release alike. A 29 at the end
  // of a frame is not held back to wait for a partner, and the reverse order stays two keys.
  const Case cases[] = {
      {"pause", {{29, true}, {69, true}, {29, false}, {69, false}}, {{IWE_KEY_DOWN, 0}, {IWE_KEY_UP, 0}}},
      {"control last", {{30, true}, {29, true}}, {{IWE_KEY_DOWN, 30}, {IWE_KEY_DOWN, 29}}},
      {"num lock first", {{69, true}, {29, false}}, {{IWE_KEY_DOWN, 69}, {IWE_KEY_UP, 29}}},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [key, down] : c.keys) input().keyChanged(key, down);
    frame();
    EXPECT_EQ(c.expected, take());
  }
}

struct AltCase {
  const char* name;
  uint8_t allowMenu;
  std::vector<std::pair<uint8_t, bool>> keys;
  bool opens;
};

// DinputTest already brings the GoogleTest base class, so only the parameter interface is added.
class LeftAltTest : public DinputTest, public testing::WithParamInterface<AltCase> {};

TEST_P(LeftAltTest, OpensThePopupMenuOnlyWhenAloneAndAllowed) {
  platformOptions.allowMenu = GetParam().allowMenu;
  start();
  for (const auto& [key, down] : GetParam().keys) input().keyChanged(key, down);
  frame();
  // Without a window the menu waits for the next pump; the request shows it.
  EXPECT_EQ(GetParam().opens, Wind::popupRequested());
  // The keys reach the windows all the same.
  EXPECT_EQ(GetParam().keys.size(), take().size());
}

// The menu opens on a press of 56 followed directly by its release. Another key between the two,
// or a release without a press, does not count.
INSTANTIATE_TEST_SUITE_P(
    Keys, LeftAltTest,
    testing::Values(AltCase{"alone", 1, {{56, true}, {56, false}}, true},
                    AltCase{"notAllowed", 0, {{56, true}, {56, false}}, false},
                    AltCase{"keyBetween", 1, {{56, true}, {30, true}, {56, false}}, false},
                    AltCase{"rightAlt", 1, {{184, true}, {184, false}}, false},
                    AltCase{"upFirst", 1, {{56, false}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DinputTest, LostInputRestartsAndDropsThatFrame) {
  start();
  dinput::setWindow(true);
  input().focusChanged(true);
  frame();
  // Discards what setting the window and gaining the focus produced, so that the next take() shows
  // the loss alone.
  take();
  // Away and back before the next frame: what happened meanwhile is gone.
  input().keyChanged(30, true);
  input().focusChanged(false);
  input().keyChanged(31, true);
  input().focusChanged(true);
  frame();
  EXPECT_EQ((Events{{IWE_INPUT_RESTARTED, 0}}), take());
  // The loss costs one frame only: the next key arrives as usual and brings no second restart
  // event.
  input().keyChanged(32, true);
  frame();
  EXPECT_EQ((Events{{IWE_KEY_DOWN, 32}}), take());
}

TEST_F(DinputTest, LossOfOneDeviceDropsTheOthersDataToo) {
  start();
  input().mouseMoved(3, 0);
  // The keyboard's read reports the loss although the mouse's data is intact. That data must go
  // too, before it moves the cursor, which is why X stays 0.
  input().injectResult(InputDevice::Keyboard, host::InputCall::GetDeviceData, host::kInputLost);
  frame();
  EXPECT_EQ((Events{{IWE_INPUT_RESTARTED, 0}}), take());
  EXPECT_EQ(0, Mouse::getX());
}

TEST_F(DinputTest, StillInBackgroundGivesNoDataAndNoFailure) {
  start();
  dinput::setWindow(true);
  input().focusChanged(false);
  input().focusChanged(false);
  // Two frames pass in the background, yet one restart event comes out. Failing to get the devices
  // back for want of focus is neither repeated as an event nor treated as fatal.
  frame();
  frame();
  EXPECT_EQ((Events{{IWE_INPUT_RESTARTED, 0}}), take());
}

TEST_F(DinputTest, MouseOverflowDropsOnlyTheMouse) {
  start();
  input().keyChanged(30, true);
  // The <= makes one move more than the buffer holds. The whole batch of moves is then dropped,
  // not just the last one, while the key press in the same frame gets through.
  for (int32_t i = 0; i <= dinput::kBufferEntries; ++i) input().mouseMoved(1, 0);
  frame();
  EXPECT_EQ((Events{{IWE_KEY_DOWN, 30}}), take());
  EXPECT_EQ(0, Mouse::getX());
  input().mouseMoved(2, 0);
  frame();
  EXPECT_EQ((Events{{IWE_MOUSE_MOVED, 0}}), take());
  // The dropped moves are not made up for later: the cursor goes from 0 to 2.
  EXPECT_EQ(2, Mouse::getX());
}

TEST_F(DinputTest, UnacquireRestartsInputAndReacquires) {
  start();
  dinput::unacquire();
  EXPECT_FALSE(input().acquired(InputDevice::Keyboard));
  // The restart shows at once, but its event and the new acquiring wait for the next frame.
  EXPECT_TRUE(dinput::inputRestarted());
  frame();
  EXPECT_EQ((Events{{IWE_INPUT_RESTARTED, 0}}), take());
  EXPECT_TRUE(input().acquired(InputDevice::Keyboard));
}

TEST_F(DinputTest, KeyboardCursorButtonsOnlyInKeyboardMode) {
  start();
  input().keyChanged(57, true);
  frame();
  EXPECT_EQ((Events{{IWE_KEY_DOWN, 57}}), take());
  dinput::setEnable(Wind::kCursorKeyboard);
  // This key went down before keyboard mode was on, so its release posts a button-up that had no
  // button-down.
  input().keyChanged(57, false);
  input().keyChanged(28, true);
  input().keyChanged(14, true);
  input().keyChanged(14, false);
  frame();
  // The key events still come through in keyboard mode, each followed by the button it stands for:
  // 57 and 28 act as button 0, 14 as button 1.
  EXPECT_EQ((Events{{IWE_KEY_UP, 57},
                    {IWE_BUTTON_UP, 0},
                    {IWE_KEY_DOWN, 28},
                    {IWE_BUTTON_DOWN, 0},
                    {IWE_KEY_DOWN, 14},
                    {IWE_BUTTON_DOWN, 1},
                    {IWE_KEY_UP, 14},
                    {IWE_BUTTON_UP, 1}}),
            take());
}

struct SpeedCase {
  uint32_t frameMilliseconds;
  int32_t pixels;
};

class KeyboardCursorSpeedTest : public DinputTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(KeyboardCursorSpeedTest, HeldArrowMovesByTheFrameTime) {
  Clock::install(32.0f, 4.0f);
  start();
  // Up lowers Y, so the cursor starts away from 0 to leave room for the move.
  Mouse::postMove(100, 100);
  dinput::setEnable(Wind::kCursorKeyboard);
  input().keyChanged(dinput::kKeyRight, true);
  input().keyChanged(dinput::kKeyUp, true);
  host::sleepMs(GetParam().frameMilliseconds);
  // Has to come between the sleep and the frame, since the cursor's step is worked out from the
  // frame time measured here.
  Clock::update();
  frame();
  EXPECT_EQ(100 + GetParam().pixels, Mouse::getX());
  EXPECT_EQ(100 - GetParam().pixels, Mouse::getY());
  // Held: the next frame moves again without new key entries.
  host::sleepMs(GetParam().frameMilliseconds);
  Clock::update();
  frame();
  // The fraction is dropped in each frame and not carried over: at 31 ms two frames move 4 + 4 = 8
  // pixels, although 9.92 would be due.
  EXPECT_EQ(100 + 2 * GetParam().pixels, Mouse::getX());
}

// 160 pixels a second, truncated per frame: 40 fps 4, 32.26 fps 4.96 -> 4,
// 12.05 fps 13.28 -> 13, 8 fps 20.
INSTANTIATE_TEST_SUITE_P(Rates, KeyboardCursorSpeedTest,
                         testing::Values(SpeedCase{25, 4}, SpeedCase{31, 4}, SpeedCase{83, 13}, SpeedCase{125, 20}));

TEST_F(DinputTest, ArrowsDoNotMoveTheCursorOutsideKeyboardMode) {
  Clock::install(32.0f, 4.0f);
  start();
  // The same 25 ms would move the cursor 4 pixels in keyboard mode.
  input().keyChanged(dinput::kKeyRight, true);
  host::sleepMs(25);
  Clock::update();
  frame();
  EXPECT_EQ(0, Mouse::getX());
}

class JoystickTest : public DinputTest {
 protected:
  void attach(int32_t axes) {
    // The joystick must be there before start(), which is when devices are looked for and set up.
    input().attachJoystick(axes);
    start();
    ASSERT_TRUE(dinput::hasJoystick());
  }
  // Leaves seen untouched, so tests that run several frames clear it themselves.
  std::vector<SeenEvent> ofType(int32_t type) const {
    std::vector<SeenEvent> found;
    for (const SeenEvent& event : seen) {
      if (event.type == type) found.push_back(event);
    }
    return found;
  }
};

TEST_F(JoystickTest, AxesAreScaledWithADeadZone) {
  attach(3);
  struct Case {
    int32_t raw;
    float xy;  // X and Y: -1 to 1
    float z;   // the throttle: 0 to 1
  };
  // Beyond the dead zone the remaining 90 % is stretched over the full range, in steps of 1/1024:
  // half deflection gives (0.5 - 0.1) / 0.9 = 0.444, or 455 steps. The throttle has its centre at
  // 512 and adds half of that, rounded to 228.
  const Case cases[] = {
      {0, 0.0f, 0.5f},
      {3000, 0.0f, 0.5f},  // inside the 10 % dead zone
      {32767, 1.0f, 1.0f},
      {-32767, -1.0f, 0.0f},
      {16384, 455.0f / 1024.0f, (512.0f + 228.0f) / 1024.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    for (int32_t axis = 0; axis < 3; ++axis) input().joystickAxisMoved(axis, c.raw);
    frame();
    const std::vector<SeenEvent> axes = ofType(IWE_JOYSTICK_AXIS);
    ASSERT_EQ(3u, axes.size());
    EXPECT_EQ(0, axes[0].code);
    EXPECT_EQ(1, axes[1].code);
    EXPECT_EQ(2, axes[2].code);
    EXPECT_FLOAT_EQ(c.xy, axes[0].value);
    EXPECT_FLOAT_EQ(c.xy, axes[1].value);
    EXPECT_FLOAT_EQ(c.z, axes[2].value);
    seen.clear();
  }
}

TEST_F(JoystickTest, TwoAxesNeverPostAThrottleAndACentredHatPostsEveryFrame) {
  attach(2);
  EXPECT_EQ(2, dinput::joystickAxisCount());
  // Two frames with nothing changed show that axes and hat are posted anew each time, unlike
  // buttons. A centred hat reads as -1.
  for (int i = 0; i < 2; ++i) {
    frame();
    EXPECT_EQ(2u, ofType(IWE_JOYSTICK_AXIS).size());
    const std::vector<SeenEvent> hats = ofType(IWE_JOYSTICK_HAT);
    ASSERT_EQ(1u, hats.size());
    EXPECT_EQ(-1.0f, hats[0].value);
    seen.clear();
  }
  input().joystickHatMoved(9000);
  frame();
  ASSERT_EQ(1u, ofType(IWE_JOYSTICK_HAT).size());
  // The hat reports hundredths of a degree and the event radians: 9000 is 90 degrees, or pi / 2.
  EXPECT_NEAR(1.5708f, ofType(IWE_JOYSTICK_HAT)[0].value, 1e-4f);
}

TEST_F(JoystickTest, ThrottleAndJoystickEventsFollowTheSettings) {
  attach(3);
  dinput::setThrottleEvents(false);
  frame();
  EXPECT_EQ(2u, ofType(IWE_JOYSTICK_AXIS).size());
  seen.clear();
  dinput::setJoystickEvents(false);
  // A button change is waiting as well, which shows that the setting silences buttons along with
  // axes and hat.
  input().joystickButtonChanged(0, true);
  frame();
  EXPECT_TRUE(seen.empty());
}

TEST_F(JoystickTest, ButtonsZeroToThreeOnChangeAndCursorButtonsInJoystickMode) {
  attach(2);
  // Lets the first frame's axis and hat events pass before the buttons are looked at.
  frame();
  seen.clear();
  input().joystickButtonChanged(3, true);
  input().joystickButtonChanged(4, true);  // never reported
  frame();
  EXPECT_EQ(1u, ofType(IWE_JOYSTICK_BUTTON_DOWN).size());
  EXPECT_EQ(3, ofType(IWE_JOYSTICK_BUTTON_DOWN)[0].code);
  seen.clear();
  // The button is still held, but only a change is posted.
  frame();
  EXPECT_TRUE(ofType(IWE_JOYSTICK_BUTTON_DOWN).empty());

  dinput::setEnable(Wind::kCursorJoystick);
  // In joystick mode this press gives two events, one for the joystick button and one for the
  // cursor button.
  input().joystickButtonChanged(1, true);
  input().joystickButtonChanged(3, false);
  frame();
  EXPECT_EQ(1u, ofType(IWE_JOYSTICK_BUTTON_DOWN).size());
  EXPECT_EQ(1u, ofType(IWE_JOYSTICK_BUTTON_UP).size());
  ASSERT_EQ(1u, ofType(IWE_BUTTON_DOWN).size());
  EXPECT_EQ(1, ofType(IWE_BUTTON_DOWN)[0].code);
  EXPECT_TRUE(ofType(IWE_BUTTON_UP).empty());  // button 3 is no cursor button
}

TEST_F(JoystickTest, JoystickDrivesTheCursorPerFrame) {
  attach(2);
  Mouse::postMove(100, 100);
  // The step is a fixed distance per frame. No sleep or Clock::update takes part, unlike with the
  // keyboard cursor.
  dinput::setEnable(Wind::kCursorJoystick);
  input().joystickAxisMoved(0, 32767);
  input().joystickAxisMoved(1, -16384);
  frame();
  // 24 pixels at full deflection; 455 / 1024 x 24 = 10.66 -> 10.
  EXPECT_EQ(124, Mouse::getX());
  EXPECT_EQ(90, Mouse::getY());
}

TEST_F(JoystickTest, AJoystickThatWillNotSetUpIsLeftOut) {
  input().attachJoystick(3);
  // Queued before start() because the axis range is set while installing. For the joystick such a
  // failure only means doing without it, whereas the same result from a keyboard or mouse call is
  // fatal.
  input().injectResult(InputDevice::Joystick, host::InputCall::SetAxisRange, host::kInputGeneric);
  start();
  EXPECT_FALSE(dinput::hasJoystick());
  EXPECT_FALSE(input().hasDevice(InputDevice::Joystick));
  frame();
  EXPECT_TRUE(seen.empty());
}

// One device call to fail. The flag tells whether that call is made while installing or in a later
// frame, and the message is a pattern the process's error output must match.
struct FatalCase {
  const char* name;
  InputDevice device;
  host::InputCall call;
  bool afterInstall;
  const char* message;
};

class DinputFatalTest : public DinputTest, public testing::WithParamInterface<FatalCase> {};

TEST_P(DinputFatalTest, PlatformFailuresAreFatal) {
  const FatalCase& c = GetParam();
  // The block runs in a child process, so neither the injected failure nor the installed layer
  // reaches the test itself.
  EXPECT_DEATH(
      {
        if (c.afterInstall) start();
        input().injectResult(c.device, c.call, host::kInputGeneric);
        if (c.afterInstall) {
          frame();
        } else {
          start();
        }
      },
      c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DinputFatalTest,
    testing::Values(
        FatalCase{"create", InputDevice::Keyboard, host::InputCall::Create, false, "dinput::install create dinput 16389"},
        FatalCase{"keyboard", InputDevice::Keyboard, host::InputCall::CreateDevice, false,
                  "dinput::install create keyboard 16389"},
        FatalCase{"mouseBuffer", InputDevice::Mouse, host::InputCall::SetBufferSize, false,
                  "dinput::install mouse setBuffer 16389"},
        FatalCase{"getData", InputDevice::Mouse, host::InputCall::GetDeviceData, true, "dinput::fetch getDevData 16389"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DinputTest, FailedAcquireIsFatal) {
  start();
  // Gives up the devices so that the next frame has to acquire them again and meets the injected
  // failure.
  dinput::unacquire();
  input().injectResult(InputDevice::Keyboard, host::InputCall::Acquire, host::kInputGeneric);
  EXPECT_DEATH(frame(), "dinput::fetch acquire 16389");
}

TEST_F(DinputTest, FailedCooperativeLevelIsFatal) {
  start();
  input().injectResult(InputDevice::Mouse, host::InputCall::SetCooperativeLevel, host::kInputGeneric);
  // The level is set inside setWindow itself, so the process ends here without waiting for a
  // frame.
  EXPECT_DEATH(dinput::setWindow(true), "dinput::setWindow mouse setCoop 16389");
}

TEST_F(DinputTest, ExclusiveMouseUnlessNonExclusiveIsSet) {
  start();
  input().focusChanged(true);
  dinput::setWindow(true);
  // The mouse is acquired in the frame, not in setWindow, so mouseHeld can be asked only
  // afterwards.
  frame();
  EXPECT_TRUE(input().mouseHeld());
  // The option is read when a window is set, so the window is taken away and given again around
  // the change.
  dinput::setWindow(false);
  platformOptions.mouseNonExclusive = 1;
  dinput::setWindow(true);
  frame();
  EXPECT_FALSE(input().mouseHeld());
}

TEST_F(DinputTest, RemoveReleasesTheDevices) {
  start();
  dinput::remove();
  EXPECT_FALSE(input().hasDevice(InputDevice::Keyboard));
  EXPECT_FALSE(input().hasDevice(InputDevice::Mouse));
}

}  // namespace
