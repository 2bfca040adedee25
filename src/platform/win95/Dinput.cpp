/*
 * Turns buffered keyboard and mouse changes and the joystick's momentary state into window-stack
 * events and cursor moves. install creates the devices, setWindow gives them their cooperative
 * levels, and poll does the work of a frame: fetch and fetch2 acquire and read, keyboardEntry and
 * mouseEntry handle the merged entries, and keyboardCursor and joystickInput act on what is held.
 * They share one state record, whose acquired flags decide whether a read must acquire first. Its
 * inputRestarted flag is raised by install, a loss or a release, and lowered by poll once the
 * event is posted.
 */
#include "platform/win95/Dinput.h"

#include "engine/engine/ExitChain.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/ui/IoWinManager.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Mouse.h"
#include "platform/win95/Wind.h"

namespace {

using host::InputDevice;

// fetch can acquire and read in the same pass, so three passes allow two losses before the read
// that has to succeed.
constexpr int32_t kFetchAttempts = 3;
// fetch2 uses one pass to acquire and another to read, so five passes that start unacquired hold
// two reads.
constexpr int32_t kFetch2Attempts = 5;
constexpr uint32_t kDownBit = 0x80;
// Only the low 16 bits are compared, so 0xffff and 0xffffffff both count as a centred hat.
constexpr uint32_t kHatCentredBits = 0xffff;
constexpr float kAxisScale = 1.0f / 1024.0f;
constexpr float kDegreesToRadians = 0.0174533f;
constexpr float kHundredths = 0.01f;
// Axes beyond X and Y mean a throttle (Z) axis exists.
constexpr int32_t kTwoAxes = 2;

// Indices into DinputState::arrows; kArrowCount gives the array its size.
enum Arrow { kArrowLeft, kArrowRight, kArrowUp, kArrowDown, kArrowCount };

// What lasts from one poll to the next. The flags created, keyboard, mouse and joystick say what
// exists and has to be released; the acquired flags say what the next read assumes, and can be 1
// for a device that is not held.
struct DinputState {
  bool created = false;
  bool keyboard = false;
  bool mouse = false;
  bool joystick = false;
  uint8_t keyboardAcquired = 0;
  uint8_t mouseAcquired = 0;
  uint8_t joystickAcquired = 0;
  uint8_t inputRestarted = 0;
  int32_t joystickAxes = 0;
  // 1 while the last keyboard entry handled was left Alt going down; kept up to date only when
  // allowMenu is set.
  uint8_t leftAltLatch = 0;
  int32_t arrows[kArrowCount] = {};
  float keyboardCursorSpeed = dinput::kKeyboardCursorSpeed;
  // The buttons as last seen, 1 for down; joystickInput compares against them to find changes.
  uint8_t joystickButtons[dinput::kJoystickButtons] = {};
  uint8_t joystickDrivesCursor = 0;
  uint8_t keyboardDrivesCursor = 0;
  uint8_t joystickEvents = 1;
  uint8_t throttleEvents = 1;
  host::InputEntry keyboardBuffer[dinput::kBufferEntries] = {};
  host::InputEntry mouseBuffer[dinput::kBufferEntries] = {};
  host::JoystickState joystickState;
};

constinit DinputState state;

// What the reports print of a platform result.
int32_t low16(int32_t result) {
  // Keeps the code part of a result: 0x8007001e prints as 30.
  return static_cast<int32_t>(static_cast<uint32_t>(result) & 0xffff);
}

// The two results that fetch and fetch2 answer by acquiring again instead of failing.
bool isLost(int32_t result) {
  return result == host::kInputLost || result == host::kInputNotAcquired;
}

void postKey(bool down, int32_t code) {
  // The event is posted first and its code filled in through the returned pointer.
  IoWinManager::postEvent(down ? IWE_KEY_DOWN : IWE_KEY_UP)->code = code;
}

void postValue(int32_t type, int32_t code, float value) {
  IoWinEvent* event = IoWinManager::postEvent(type);
  event->code = code;
  event->value = value;
}

void cursorButton(int32_t button, bool down) {
  if (down) {
    Mouse::postButtonDown(button);
  } else {
    Mouse::postButtonUp(button);
  }
}

// One keyboard entry (two for the Pause pair); answers how many it took.
int32_t keyboardEntry(const host::InputEntry* entries, int32_t index, int32_t count) {
  const bool down = (entries[index].data & kDownBit) != 0;
  int32_t code = static_cast<int32_t>(entries[index].offset);
  int32_t taken = 1;
  // Left Control directly followed by Num Lock becomes one Pause event, with the direction taken
  // from the first entry. The index test keeps the look-ahead inside what was fetched, and the
  // answer 2 makes poll skip the Num Lock entry.
  if (code == dinput::kKeyLeftControl && index + 1 < count &&
      static_cast<int32_t>(entries[index + 1].offset) == dinput::kKeyNumLock) {
    code = dinput::kKeyPause;
    taken = 2;
  }

  if (platformOptions.allowMenu) {
    // The menu needs Alt down and Alt up as neighbouring keyboard entries. With Alt down, F4 down,
    // Alt up, the F4 entry clears the latch and no menu opens. The test must come before the latch
    // is updated, or the release would clear the latch it looks for.
    if (state.leftAltLatch && code == dinput::kKeyLeftAlt && !down) Wind::trackDebugMenu();
    state.leftAltLatch = code == dinput::kKeyLeftAlt && down ? 1 : 0;
  }

  postKey(down, code);

  // The arrows are tracked even while the keyboard does not drive the cursor, so an arrow already
  // held counts as soon as setEnable turns that mode on.
  switch (code) {
    case dinput::kKeyLeft: state.arrows[kArrowLeft] = down ? 1 : 0; break;
    case dinput::kKeyRight: state.arrows[kArrowRight] = down ? 1 : 0; break;
    case dinput::kKeyUp: state.arrows[kArrowUp] = down ? 1 : 0; break;
    case dinput::kKeyDown: state.arrows[kArrowDown] = down ? 1 : 0; break;
    default: break;
  }

  if (state.keyboardDrivesCursor) {
    if (code == dinput::kKeySpace || code == dinput::kKeyEnter) cursorButton(0, down);
    if (code == dinput::kKeyBackspace) cursorButton(1, down);
  }
  return taken;
}

void mouseEntry(const host::InputEntry& entry) {
  const auto delta = static_cast<int32_t>(entry.data);
  switch (entry.offset) {
    case host::kMouseOffsetX:
      // An entry carries one axis, so the other coordinate is passed on as it stands. The sum is
      // done unsigned because signed overflow would be undefined.
      Mouse::postMove(int32_t(uint32_t(Mouse::getX()) + uint32_t(delta)), Mouse::getY());
      break;
    case host::kMouseOffsetY:
      Mouse::postMove(Mouse::getX(), int32_t(uint32_t(Mouse::getY()) + uint32_t(delta)));
      break;
    case host::kMouseOffsetWheel:
      break;
    default:
      if (entry.offset >= host::kMouseOffsetButton0 &&
          entry.offset < host::kMouseOffsetButton0 + static_cast<uint32_t>(host::kMouseButtons)) {
        // The offset from button 0 is the cursor button's number; the default case's range test
        // keeps it below kMouseButtons.
        cursorButton(static_cast<int32_t>(entry.offset - host::kMouseOffsetButton0), (entry.data & kDownBit) != 0);
      }
      break;
  }
}

void keyboardCursor() {
  // Scaling by the frame time makes the speed independent of the frame rate: a 0.02 second frame
  // gives 160 * 0.02 = 3.2, cut to 3 pixels. Opposite arrows held together cancel to 0.
  const float distance = dinput::kKeyboardCursorSpeed * Clock::frameTime();
  const auto dx = static_cast<int32_t>(static_cast<float>(state.arrows[kArrowRight] - state.arrows[kArrowLeft]) *
                                       distance);
  const auto dy =
      static_cast<int32_t>(static_cast<float>(state.arrows[kArrowDown] - state.arrows[kArrowUp]) * distance);
  if (dx != 0 || dy != 0) Mouse::postMove(Mouse::getX() + dx, Mouse::getY() + dy);
}

void joystickInput() {
  const host::JoystickState& joy = state.joystickState;
  // addJoystick sets X and Y to -1024 to 1024, so the scaled values run from -1 to 1; 512 gives
  // 0.5.
  const float x = static_cast<float>(joy.x) * kAxisScale;
  const float y = static_cast<float>(joy.y) * kAxisScale;
  if (state.joystickEvents) {
    postValue(IWE_JOYSTICK_AXIS, 0, x);
    postValue(IWE_JOYSTICK_AXIS, 1, y);
  }
  if (state.joystickAxes > kTwoAxes) {
    // The throttle's range starts at 0, so its scaled value runs from 0 to 1, not from -1.
    const float z = static_cast<float>(joy.z) * kAxisScale;
    if (state.joystickEvents && state.throttleEvents) postValue(IWE_JOYSTICK_AXIS, 2, z);
  }

  const uint32_t pov = joy.pov[0];
  // The hat reports hundredths of a degree and the event carries radians: 9000 becomes about
  // 1.571. No direction is negative, which leaves -1 free to mean centred.
  const float hat =
      (pov & kHatCentredBits) == kHatCentredBits ? -1.0f : static_cast<float>(pov) * kDegreesToRadians * kHundredths;
  if (state.joystickEvents) postValue(IWE_JOYSTICK_HAT, 0, hat);

  if (state.joystickDrivesCursor) {
    // Per frame, not scaled by the frame time.
    const auto dx = static_cast<int32_t>(x * dinput::kJoystickCursorSpeed);
    // The cast cuts toward zero, so a small deflection does not move the cursor: an axis value of
    // 42 gives 0.98 and 0 pixels, 43 gives 1.01 and 1 pixel.
    const auto dy = static_cast<int32_t>(y * dinput::kJoystickCursorSpeed);
    if (dx != 0 || dy != 0) Mouse::postMove(Mouse::getX() + dx, Mouse::getY() + dy);
  }

  for (int32_t button = 0; button < dinput::kJoystickButtons; ++button) {
    const uint8_t down = (joy.buttons[button] & kDownBit) != 0 ? 1 : 0;
    // Only changes go further, so a held button posts one down event and not one per frame.
    if (down == state.joystickButtons[button]) continue;
    if (state.joystickEvents) {
      IoWinManager::postEvent(down ? IWE_JOYSTICK_BUTTON_DOWN : IWE_JOYSTICK_BUTTON_UP)->code = button;
    }
    // Stored even when joystick events are off, so turning them on later does not report a press
    // that is already old.
    state.joystickButtons[button] = down;
    if (state.joystickDrivesCursor && button <= 1) cursorButton(button, down != 0);
  }
}

// Undoes a joystick that was created but failed its setup; clearing the flag lets addJoystick try
// the next index.
void releaseJoystick() {
  host::input().releaseDevice(InputDevice::Joystick);
  state.joystick = false;
  state.joystickAxes = 0;
}

}  // namespace

void dinput::install() {
  // Registered before anything is created, so a setup that stops halfway is still released; remove
  // goes by the flags set after each creation.
  ExitChain::add("dinput", dinput::remove, true);
  host::Input& input = host::input();

  int32_t result = input.create();
  if (result != host::kInputOk) {
    Fatal("dinput::install create dinput %d", low16(result));
    return;
  }
  state.created = true;

  result = input.createDevice(InputDevice::Keyboard);
  if (result != host::kInputOk) {
    Fatal("dinput::install create keyboard %d", low16(result));
    return;
  }
  state.keyboard = true;
  result = input.setDataFormat(InputDevice::Keyboard);
  if (result != host::kInputOk) {
    Fatal("dinput::install keyboard setDataFormat %d", low16(result));
    return;
  }
  result = input.setBufferSize(InputDevice::Keyboard, kBufferEntries);
  if (result != host::kInputOk) {
    Fatal("dinput::install kbd setBuffer %d", low16(result));
    return;
  }

  result = input.createDevice(InputDevice::Mouse);
  if (result != host::kInputOk) {
    Fatal("dinput::install create mouse %d", low16(result));
    return;
  }
  state.mouse = true;
  result = input.setDataFormat(InputDevice::Mouse);
  if (result != host::kInputOk) {
    Fatal("dinput::install mouse setDataFormat %d", low16(result));
    return;
  }
  result = input.setBufferSize(InputDevice::Mouse, kBufferEntries);
  if (result != host::kInputOk) {
    Fatal("dinput::install mouse setBuffer %d", low16(result));
    return;
  }

  const int32_t joysticks = input.joystickCount();
  for (int32_t index = 0; index < joysticks; ++index) {
    if (!Dinput::addJoystick(index)) break;
  }

  state.keyboardAcquired = 0;
  state.mouseAcquired = 0;
  state.leftAltLatch = 0;
  // Makes the first poll announce a restart and drop whatever the devices had buffered until then.
  state.inputRestarted = 1;
}

bool Dinput::addJoystick(int32_t index) {
  // One joystick is kept; once it is set up, the remaining indices pass through here without
  // effect.
  if (state.joystick) return true;
  host::Input& input = host::input();
  int32_t result = input.createJoystick(index);
  if (result != host::kInputOk) {
    DebugMessage("Dinput::addJoystick createDev %d\n", low16(result));
    return true;
  }
  state.joystick = true;

  // Ends a failed setup step: logs it, gives the device back and still answers true so that the
  // enumeration goes on.
  const auto fail = [](const char* format, int32_t code) {
    DebugMessage(format, low16(code));
    releaseJoystick();
    return true;
  };
  // The data format comes first because the axis offsets used below refer to it.
  if ((result = input.setDataFormat(InputDevice::Joystick)) != host::kInputOk) {
    return fail("Dinput::addJoystick setDataFormat %d\n", result);
  }
  int32_t axes = 0;
  if ((result = input.getCapabilities(&axes)) != host::kInputOk) return fail("Dinput::addJoystick getCaps %d\n", result);
  state.joystickAxes = axes;

  if ((result = input.setAxisRange(host::kJoystickOffsetX, -dinput::kAxisRange, dinput::kAxisRange)) != host::kInputOk) {
    return fail("Dinput::addJoystick setProp X %d\n", result);
  }
  if ((result = input.setAxisRange(host::kJoystickOffsetY, -dinput::kAxisRange, dinput::kAxisRange)) != host::kInputOk) {
    return fail("Dinput::addJoystick setProp Y %d\n", result);
  }
  // Z is configured only when the device reports more than two axes, the same test joystickInput
  // makes before reading it.
  if (axes > kTwoAxes && (result = input.setAxisRange(host::kJoystickOffsetZ, 0, dinput::kAxisRange)) != host::kInputOk) {
    return fail("Dinput::addJoystick setProp Z %d\n", result);
  }
  // A dead zone of 1000 ten-thousandths is 10 percent, so X reads as centred up to about 102 of
  // its 1024 units to either side.
  if ((result = input.setAxisDeadZone(host::kJoystickOffsetX, dinput::kJoystickDeadZone)) != host::kInputOk) {
    return fail("Dinput::addJoystick setProp dead x %d\n", result);
  }
  if ((result = input.setAxisDeadZone(host::kJoystickOffsetY, dinput::kJoystickDeadZone)) != host::kInputOk) {
    return fail("Dinput::addJoystick setProp dead y %d\n", result);
  }
  if (axes > kTwoAxes &&
      (result = input.setAxisDeadZone(host::kJoystickOffsetZ, dinput::kJoystickDeadZone)) != host::kInputOk) {
    return fail("Dinput::addJoystick setProp dead z %d\n", result);
  }
  return true;
}

// Does nothing unless install got as far as creating the input object, and clearing created makes
// a second call harmless.
void dinput::remove() {
  if (!state.created) return;
  host::Input& input = host::input();
  if (state.keyboard) input.releaseDevice(InputDevice::Keyboard);
  if (state.mouse) input.releaseDevice(InputDevice::Mouse);
  if (state.joystick) input.releaseDevice(InputDevice::Joystick);
  state.keyboard = false;
  state.mouse = false;
  state.joystick = false;
  state.created = false;
}

// Needed before the first acquire, since DirectInput ties the cooperative level to a window.
// Clearing the flags makes the next fetch acquire the keyboard and mouse anew.
void dinput::setWindow(bool window) {
  if (!window) {
    state.keyboardAcquired = 0;
    state.mouseAcquired = 0;
    return;
  }
  host::Input& input = host::input();
  if (state.keyboard) {
    const int32_t result = input.setCooperativeLevel(InputDevice::Keyboard, false);
    if (result != host::kInputOk) Fatal("dinput::setWindow keyboard setCoop %d", low16(result));
  }
  if (state.mouse) {
    // The mouse is taken exclusively unless mouseNonExclusive is set; the keyboard and the
    // joystick are always shared.
    const int32_t result = input.setCooperativeLevel(InputDevice::Mouse, !platformOptions.mouseNonExclusive);
    if (result != host::kInputOk) Fatal("dinput::setWindow mouse setCoop %d", low16(result));
  }
  if (state.joystick) {
    const int32_t result = input.setCooperativeLevel(InputDevice::Joystick, false);
    if (result != host::kInputOk) Fatal("Dinput::setWindow joystick setCoop %d", low16(result));
  }
  state.keyboardAcquired = 0;
  state.mouseAcquired = 0;
}

// kInputFalse is accepted because an acquired flag can be 1 for a device that is not held, and
// releasing such a device has no effect.
void dinput::unacquireDevice(InputDevice device) {
  const int32_t result = host::input().unacquire(device);
  if (result != host::kInputOk && result != host::kInputFalse) Fatal("dinput::unacquire dev %d", low16(result));
}

// Skips devices whose flag is already 0, then raises inputRestarted so that receivers forget the
// keys they saw go down but may never see released.
void dinput::unacquire() {
  if (state.keyboard && state.keyboardAcquired) unacquireDevice(InputDevice::Keyboard);
  if (state.mouse && state.mouseAcquired) unacquireDevice(InputDevice::Mouse);
  if (state.joystick && state.joystickAcquired) unacquireDevice(InputDevice::Joystick);
  state.keyboardAcquired = 0;
  state.mouseAcquired = 0;
  state.joystickAcquired = 0;
  state.inputRestarted = 1;
}

void dinput::acquire() {
  host::Input& input = host::input();
  int32_t count = 0;
  if (state.keyboard) {
    // The fetch is made for its acquiring; the count is a local that nobody reads, which is how
    // the buffered entries are discarded.
    fetch(InputDevice::Keyboard, &state.keyboardAcquired, state.keyboardBuffer, kBufferEntries, &count);
  }
  if (state.mouse) fetch(InputDevice::Mouse, &state.mouseAcquired, state.mouseBuffer, kBufferEntries, &count);
  // A joystick that cannot be acquired now is passed over without a report; fetch2 tries again in
  // the next poll.
  if (state.joystick && !state.joystickAcquired && input.acquire(InputDevice::Joystick) == host::kInputOk) {
    state.joystickAcquired = 1;
  }
}

void dinput::setEnable(int32_t mask) {
  state.joystickDrivesCursor = (mask & 1) != 0 ? 1 : 0;
  state.keyboardDrivesCursor = (mask & 2) != 0 ? 1 : 0;
}

// On entry *acquired tells whether to acquire first, and on return *count is the number of entries
// to handle, 0 on each failing path. A loss clears the flag and goes round again, so the next pass
// acquires before it reads.
void dinput::fetch(InputDevice device, uint8_t* acquired, host::InputEntry* buffer, int32_t capacity, int32_t* count) {
  host::Input& input = host::input();
  for (int32_t attempt = 0; attempt < kFetchAttempts; ++attempt) {
    if (!*acquired) {
      const int32_t result = input.acquire(device);
      if (result == host::kInputOtherAppHasPriority) {
        *count = 0;
        return;
      }
      if (result != host::kInputOk) {
        *count = 0;
        Fatal("dinput::fetch acquire %d", low16(result));
        return;
      }
      *acquired = 1;
    }
    *count = capacity;
    const int32_t result = input.getDeviceData(device, buffer, count);
    if (isLost(result)) {
      // The flag is shared by both devices: a loss found while reading the keyboard also drops the
      // mouse entries fetched after it in the same poll.
      state.inputRestarted = 1;
      *acquired = 0;
      continue;
    }
    if (result == host::kInputBufferOverflow) {
      *count = 0;
      return;
    }
    if (result != host::kInputOk) {
      *count = 0;
      Fatal("dinput::fetch getDevData %d", low16(result));
      return;
    }
    // What arrived in a frame in which input restarted belongs to before.
    if (state.inputRestarted) *count = 0;
    return;
  }
  *count = 0;
  Fatal("dinput::fetch fell out of loop");
}

// Each failing exit writes a default state, so joystickInput does not go on acting on old values.
// Unlike fetch, a loss here does not raise inputRestarted.
void dinput::fetch2(uint8_t* acquired, host::JoystickState* joystick) {
  host::Input& input = host::input();
  for (int32_t attempt = 0; attempt < kFetch2Attempts; ++attempt) {
    // Some joysticks refresh their state only when polled, so this comes before each read.
    input.poll();
    if (!*acquired) {
      const int32_t result = input.acquire(InputDevice::Joystick);
      if (result == host::kInputOtherAppHasPriority) {
        *joystick = host::JoystickState{};
        return;
      }
      if (result != host::kInputOk) {
        *joystick = host::JoystickState{};
        Fatal("dinput::fetch2 acquire %d", low16(result));
        return;
      }
      *acquired = 1;
      // Goes round again so that the device is polled once more, now acquired, before its state is
      // read.
      continue;
    }
    const int32_t result = input.getDeviceState(joystick);
    if (isLost(result)) {
      *acquired = 0;
      continue;
    }
    if (result != host::kInputOk) {
      *joystick = host::JoystickState{};
      Fatal("dinput::fetch2 getDevState %d", low16(result));
    }
    return;
  }
  *joystick = host::JoystickState{};
  Fatal("dinput::fetch2 fell out of loop");
}

void dinput::poll() {
  // Events need the window stack; before it is installed the devices wait.
  if (!IoWinManager::installed()) return;

  int32_t keyboardCount = 0;
  int32_t mouseCount = 0;
  if (state.keyboard) {
    fetch(InputDevice::Keyboard, &state.keyboardAcquired, state.keyboardBuffer, kBufferEntries, &keyboardCount);
    // fetch may have returned with the flag at 0, for instance when another application has
    // priority. Setting it makes the next poll read first, and if that read finds the device not
    // acquired, fetch raises inputRestarted before acquiring again.
    state.keyboardAcquired = 1;
  }
  if (state.mouse) {
    fetch(InputDevice::Mouse, &state.mouseAcquired, state.mouseBuffer, kBufferEntries, &mouseCount);
    state.mouseAcquired = 1;
  }
  if (state.joystick) {
    fetch2(&state.joystickAcquired, &state.joystickState);
    state.joystickAcquired = 1;
  }

  // Comes after the reads, which use the flag to drop old entries, and before the entries are
  // handled, so receivers forget held keys before new ones arrive.
  if (state.inputRestarted) {
    IoWinManager::postEvent(IWE_INPUT_RESTARTED);
    state.inputRestarted = 0;
  }

  // One stream in the order the changes happened (the sequence numbers
  // wrap, so they are compared by their signed difference).
  int32_t k = 0;
  int32_t m = 0;
  while (k < keyboardCount || m < mouseCount) {
    // With keyboard sequence 0xffffffff and mouse sequence 1 the difference is -2, so the keyboard
    // entry goes first although its number is larger. Equal numbers also put the keyboard first.
    const bool keyboardFirst =
        m >= mouseCount ||
        (k < keyboardCount &&
         static_cast<int32_t>(state.keyboardBuffer[k].sequence - state.mouseBuffer[m].sequence) <= 0);
    if (keyboardFirst) {
      k += keyboardEntry(state.keyboardBuffer, k, keyboardCount);
    } else {
      mouseEntry(state.mouseBuffer[m++]);
    }
  }

  // Runs after the merged entries, so an arrow pressed in this frame already moves the cursor.
  if (state.keyboard && state.keyboardDrivesCursor) keyboardCursor();
  if (state.joystick) joystickInput();
}

// Turns off only the events; the joystick can still drive the cursor.
void dinput::setJoystickEvents(bool enabled) {
  state.joystickEvents = enabled ? 1 : 0;
}

// Matters only while joystick events are on, since joystickInput asks for both flags before
// posting the Z axis.
void dinput::setThrottleEvents(bool enabled) {
  state.throttleEvents = enabled ? 1 : 0;
}

bool dinput::hasJoystick() {
  return state.joystick;
}

int32_t dinput::joystickAxisCount() {
  return state.joystickAxes;
}

// True from a loss or a release until the next poll has posted its restart event.
bool dinput::inputRestarted() {
  return state.inputRestarted != 0;
}
