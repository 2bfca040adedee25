/*
 * Exercises the buffered input layer the way a caller uses it: create the input, create and set up
 * each device, gain the focus, acquire, then read. Events are fed in by hand through keyChanged,
 * mouseMoved and similar calls, and come back as numbered entries or as a joystick state. Every
 * step answers with a result code, so lost focus, overflow and repeated calls can be told apart.
 * The last tests cover the two sources of such events: the headless script and the table from SDL
 * scancodes to key codes.
 */
#include "host/Input.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/headless/HeadlessPlatform.h"
#include "host/sdl/SdlScanCodes.h"

namespace {

using host::Input;
using host::InputDevice;
using host::InputEntry;

// A keyboard and a mouse as the game sets them up, focused, acquired.
class InputTest : public testing::Test {
 protected:
  // Focus comes before acquire because a foreground device can't be acquired in the background.
  // The buffer size of 4 is what the overflow test counts on, and only the mouse is set to
  // exclusive.
  void SetUp() override {
    ASSERT_EQ(host::kInputOk, input.create());
    for (InputDevice device : {InputDevice::Keyboard, InputDevice::Mouse}) {
      ASSERT_EQ(host::kInputOk, input.createDevice(device));
      ASSERT_EQ(host::kInputOk, input.setDataFormat(device));
      ASSERT_EQ(host::kInputOk, input.setBufferSize(device, 4));
      ASSERT_EQ(host::kInputOk, input.setCooperativeLevel(device, device == InputDevice::Mouse));
    }
    input.focusChanged(true);
    for (InputDevice device : {InputDevice::Keyboard, InputDevice::Mouse}) {
      ASSERT_EQ(host::kInputOk, input.acquire(device));
    }
  }

  // count goes in as the room available, 8 entries, and comes back as the number written; the
  // vector is cut to that size. A failed read gives an empty vector and its code in result.
  std::vector<InputEntry> read(InputDevice device, int32_t* result = nullptr) {
    std::vector<InputEntry> entries(8);
    int32_t count = static_cast<int32_t>(entries.size());
    const int32_t answer = input.getDeviceData(device, entries.data(), &count);
    if (result) *result = answer;
    entries.resize(static_cast<size_t>(count));
    return entries;
  }

  Input input;
};

TEST_F(InputTest, KeyboardAndMouseShareOneSequence) {
  input.keyChanged(57, true);
  // Only x changes, so this adds one entry and not two: the mouse ends up with three, for x,
  // button and wheel.
  input.mouseMoved(-3, 0);
  input.mouseButtonChanged(1, true);
  input.keyChanged(57, false);
  input.wheelMoved(-1);
  const std::vector<InputEntry> keys = read(InputDevice::Keyboard);
  const std::vector<InputEntry> mouse = read(InputDevice::Mouse);
  ASSERT_EQ(2u, keys.size());
  ASSERT_EQ(3u, mouse.size());
  EXPECT_EQ(57u, keys[0].offset);
  EXPECT_EQ(host::kKeyDown, keys[0].data);
  EXPECT_EQ(0u, keys[1].data);
  EXPECT_EQ(host::kMouseOffsetX, mouse[0].offset);
  // data is unsigned, so negative movement has to be cast back before it is compared.
  EXPECT_EQ(-3, static_cast<int32_t>(mouse[0].data));
  EXPECT_EQ(host::kMouseOffsetButton0 + 1, mouse[1].offset);
  EXPECT_EQ(host::kMouseOffsetWheel, mouse[2].offset);
  // One wheel step counts 120, so -1 becomes -120.
  EXPECT_EQ(-120, static_cast<int32_t>(mouse[2].data));
  // The devices are read one after the other, so only the sequence numbers tell the true order.
  // These checks rebuild it: key down, move, button, key up, wheel.
  EXPECT_LT(keys[0].sequence, mouse[0].sequence);
  EXPECT_LT(mouse[1].sequence, keys[1].sequence);
  EXPECT_LT(keys[1].sequence, mouse[2].sequence);
}

TEST_F(InputTest, AFullBufferReportsOverflowOnce) {
  // Six presses go into a buffer of 4. The first read returns four entries together with the
  // overflow code; the next is empty and normal, so the other two presses are gone.
  for (int i = 0; i < 6; ++i) input.keyChanged(static_cast<uint8_t>(i + 2), true);
  int32_t result = 0;
  EXPECT_EQ(4u, read(InputDevice::Keyboard, &result).size());
  EXPECT_EQ(host::kInputBufferOverflow, result);
  EXPECT_TRUE(read(InputDevice::Keyboard, &result).empty());
  EXPECT_EQ(host::kInputOk, result);
}

TEST_F(InputTest, LosingTheFocusLosesForegroundDevices) {
  input.keyChanged(30, true);
  input.focusChanged(false);
  int32_t result = 0;
  // The press made before the focus went is discarded. The first read says the device was lost,
  // and later reads only that it isn't acquired.
  EXPECT_TRUE(read(InputDevice::Keyboard, &result).empty());
  EXPECT_EQ(host::kInputLost, result);
  read(InputDevice::Keyboard, &result);
  EXPECT_EQ(host::kInputNotAcquired, result);
  // Nothing is collected and nothing can be acquired in the background.
  input.keyChanged(31, true);
  EXPECT_EQ(host::kInputOtherAppHasPriority, input.acquire(InputDevice::Keyboard));
  input.focusChanged(true);
  EXPECT_EQ(host::kInputOk, input.acquire(InputDevice::Keyboard));
  // Neither key 30 nor key 31 comes back after acquiring again: the device starts with an empty
  // buffer.
  EXPECT_TRUE(read(InputDevice::Keyboard, &result).empty());
  EXPECT_EQ(host::kInputOk, result);
  // Acquiring a device that is already acquired isn't an error, but it has its own code,
  // kInputFalse.
  EXPECT_EQ(host::kInputFalse, input.acquire(InputDevice::Keyboard));
}

TEST_F(InputTest, ExclusiveMouseIsHeldWhileAcquiredAndFocused) {
  std::vector<bool> holds;
  // SetUp has already acquired the mouse, so the hold that began there isn't in the list.
  input.setMouseHoldHandler([&](bool hold) { holds.push_back(hold); });
  EXPECT_TRUE(input.mouseHeld());
  input.focusChanged(false);
  input.focusChanged(true);
  EXPECT_FALSE(input.mouseHeld());  // lost until acquired again
  input.acquire(InputDevice::Mouse);
  EXPECT_EQ(host::kInputOk, input.unacquire(InputDevice::Mouse));
  EXPECT_EQ(host::kInputFalse, input.unacquire(InputDevice::Mouse));
  // The focus loss gives false, acquire true, unacquire false. Regaining the focus and the second
  // unacquire change nothing and so don't call the handler.
  EXPECT_EQ((std::vector<bool>{false, true, false}), holds);
}

TEST_F(InputTest, InjectedResultsAnswerOnce) {
  // The injected code replaces one answer of this call on this device; the second read is back to
  // normal.
  input.injectResult(InputDevice::Mouse, host::InputCall::GetDeviceData, host::kInputGeneric);
  int32_t result = 0;
  read(InputDevice::Mouse, &result);
  EXPECT_EQ(host::kInputGeneric, result);
  read(InputDevice::Mouse, &result);
  EXPECT_EQ(host::kInputOk, result);
}

TEST(InputJoystickTest, AxesAreScaledAfterTheDeadZone) {
  struct Case {
    int32_t raw;
    int32_t low;
    int32_t high;
    int32_t deadZone;
    int32_t expected;
  };
  // The dead zone is in ten-thousandths, so 1000 is 10 % and 10000 covers the whole axis. Inside
  // it the result is the middle of the range: 0 for -1024 to 1024, 512 for 0 to 1024. The rest is
  // stretched so that full deflection still reaches the end.
  const Case cases[] = {
      {0, -1024, 1024, 1000, 0},          {3276, -1024, 1024, 1000, 0},  // inside the 10 % zone
      {32767, -1024, 1024, 1000, 1024},   {-32768, -1024, 1024, 1000, -1024},
      {16384, -1024, 1024, 0, 512},       {16384, -1024, 1024, 1000, 455},  // (0.5 - 0.1) / 0.9
      {-32767, 0, 1024, 1000, 0},         {0, 0, 1024, 1000, 512},
      {32767, 0, 1024, 1000, 1024},       {100, -1024, 1024, 10000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, Input::scaleAxis(c.raw, c.low, c.high, c.deadZone)) << c.raw << " " << c.deadZone;
  }
}

TEST(InputJoystickTest, AttachedJoystickReportsItsState) {
  Input input;
  ASSERT_EQ(host::kInputOk, input.create());
  EXPECT_EQ(0, input.joystickCount());
  input.attachJoystick(3);
  ASSERT_EQ(1, input.joystickCount());
  ASSERT_EQ(host::kInputOk, input.createJoystick(0));
  ASSERT_EQ(host::kInputOk, input.setDataFormat(InputDevice::Joystick));
  int32_t axes = 0;
  ASSERT_EQ(host::kInputOk, input.getCapabilities(&axes));
  EXPECT_EQ(3, axes);
  EXPECT_EQ(host::kInputOk, input.setAxisRange(host::kJoystickOffsetX, -1024, 1024));
  EXPECT_EQ(host::kInputInvalidParam, input.setAxisRange(12, -1024, 1024));  // rx: only 3 axes
  // Fed in before the device is acquired, yet seen afterwards: the joystick keeps its current
  // state, while reading it is refused until acquire.
  input.joystickAxisMoved(0, 32767);
  input.joystickButtonChanged(2, true);
  input.joystickHatMoved(9000);
  host::JoystickState state;
  EXPECT_EQ(host::kInputNotAcquired, input.getDeviceState(&state));
  ASSERT_EQ(host::kInputOk, input.acquire(InputDevice::Joystick));
  input.poll();
  ASSERT_EQ(host::kInputOk, input.getDeviceState(&state));
  // x had its range set above, so full deflection gives 1024. y still has the default range.
  EXPECT_EQ(1024, state.x);
  EXPECT_EQ(32768, state.y);  // the default range's centre
  EXPECT_EQ(0x80, state.buttons[2]);
  EXPECT_EQ(9000u, state.pov[0]);
  EXPECT_EQ(host::kHatCentred, state.pov[1]);
}

TEST(HeadlessInputTest, ScriptFeedsTheDevices) {
  host::HeadlessPlatform platform;
  host::HeadlessEvents& events = platform.events();
  // The joystick is attached on loading, so it is there before frame 2, where the axis first
  // moves.
  ASSERT_TRUE(events.loadScript("1 mouse 10 5\n1 mouse 4 5\n1 key 42 down\n1 focus 0\n2 joy axis 2 100\n",
                                 "script"));
  Input& input = events.input();
  input.create();
  input.createDevice(InputDevice::Mouse);
  input.setDataFormat(InputDevice::Mouse);
  input.setBufferSize(InputDevice::Mouse, 8);
  input.acquire(InputDevice::Mouse);
  // A script that moves axis 2 attaches a three-axis joystick.
  EXPECT_EQ(1, input.joystickCount());
  events.beginPump();
  std::vector<InputEntry> entries(8);
  int32_t count = 8;
  // No cooperative level is set for this mouse, and it can still be read after the "focus 0" of
  // the same frame.
  ASSERT_EQ(host::kInputOk, input.getDeviceData(InputDevice::Mouse, entries.data(), &count));
  // The script gives positions, the device reports differences. From 0,0 to 10,5 makes two
  // entries; from there to 4,5 makes only x, 4 - 10 = -6, because y stays the same.
  ASSERT_EQ(3, count);  // +10 x, +5 y, then -6 x
  EXPECT_EQ(10, static_cast<int32_t>(entries[0].data));
  EXPECT_EQ(5, static_cast<int32_t>(entries[1].data));
  EXPECT_EQ(-6, static_cast<int32_t>(entries[2].data));
  EXPECT_EQ(host::kDefaultMouseButtonCount, input.mouseButtonCount());
}

TEST(SdlScanCodesTest, ExtendedKeysAndThePausePair) {
  struct Case {
    int32_t scancode;
    std::vector<uint8_t> keys;
  };
  // SDL scancodes: A 4, Return 40, Escape 41, Pause 72, Right 79, Left 80,
  // Down 81, Up 82, keypad Enter 88, left Ctrl 224, left Alt 226, right
  // Ctrl 228, right Alt 230; 0 is unknown.
  const Case cases[] = {
      {4, {0x1E}},   {40, {0x1C}},  {41, {0x01}},  {72, {0x1D, 0x45}}, {79, {0xCD}}, {80, {0xCB}},
      {81, {0xD0}},  {82, {0xC8}},  {88, {0x9C}},  {224, {0x1D}},      {226, {0x38}}, {228, {0x9D}},
      {230, {0xB8}}, {0, {}},
  };
  for (const Case& c : cases) {
    uint8_t keys[host::kMaxKeysPerScancode] = {};
    // Returns how many codes were written: two for Pause, whose order counts, and 0 for an unknown
    // scancode, which makes the vector empty. Extended keys have the high bit set, so keypad Enter
    // is 0x1C + 0x80 = 0x9C.
    const int32_t count = host::directInputKeys(c.scancode, keys);
    EXPECT_EQ(std::vector<uint8_t>(keys, keys + count), c.keys) << c.scancode;
  }
}

}  // namespace
