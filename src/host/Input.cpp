/*
 * Turns raw key, mouse and joystick changes into what DirectInput calls would answer, with one
 * record per device holding its setup, acquisition and buffered entries. A device is created,
 * given its data format and then acquired; from then on keyboard and mouse changes queue up for
 * getDeviceData, while the joystick is sampled by poll and reported by getDeviceState. Losing the
 * focus ends the acquisition of foreground devices, and the next read tells the game so. The hold
 * on the mouse is worked out again from these same records when acquisition, exclusivity or focus
 * changes.
 */
#include "host/Input.h"

#include <algorithm>
#include <cmath>

#include "host/Platform.h"
#include "host/Time.h"

namespace host {

namespace {

// DirectInput's default axis range.
constexpr int32_t kDefaultRangeLow = 0;
constexpr int32_t kDefaultRangeHigh = 65535;

// Offsets are byte positions of 32-bit fields, so 8 gives axis 2, while 6 (not a multiple of 4)
// and 24 (past the last axis) give -1.
int32_t axisOfOffset(uint32_t offset) {
  return offset % 4 == 0 && offset / 4 < kJoystickAxes ? static_cast<int32_t>(offset / 4) : -1;
}

}  // namespace

Input& input() { return platform().input(); }

// Results queue per device and call, and each use takes the oldest. When nothing is queued, the
// result is left unwritten and the caller goes on with its real work.
bool Input::injected(InputDevice device, InputCall call, int32_t* result) {
  auto found = injectedResults_.find({index(device), static_cast<int32_t>(call)});
  if (found == injectedResults_.end() || found->second.empty()) return false;
  *result = found->second.front();
  found->second.pop_front();
  return true;
}

void Input::injectResult(InputDevice device, InputCall call, int32_t result) {
  injectedResults_[{index(device), static_cast<int32_t>(call)}].push_back(result);
}

int32_t Input::create() {
  int32_t result;
  // The interface has no device of its own, so its injected results are filed under Keyboard.
  if (injected(InputDevice::Keyboard, InputCall::Create, &result)) return result;
  created_ = true;
  return kInputOk;
}

int32_t Input::createDevice(InputDevice device) {
  int32_t result;
  if (injected(device, InputCall::CreateDevice, &result)) return result;
  if (!created_ || device == InputDevice::Joystick) return kInputInvalidParam;
  // Creating a device again starts from a blank record: format, acquisition and entries are gone.
  // The capacity is 0 until setBufferSize, so a change arriving before that only sets the overflow
  // flag.
  devices_[index(device)] = Device{};
  devices_[index(device)].created = true;
  return kInputOk;
}

int32_t Input::joystickCount() { return created_ ? sourceJoystickCount() : 0; }

bool Input::openJoystick(int32_t index, int32_t* axes) {
  if (index != 0 || attachedAxes_ <= 0) return false;
  *axes = attachedAxes_;
  return true;
}

int32_t Input::createJoystick(int32_t joystick) {
  int32_t result;
  if (injected(InputDevice::Joystick, InputCall::CreateDevice, &result)) return result;
  if (!created_) return kInputInvalidParam;
  // The old joystick is closed before the new one is tried, so a failed open leaves no joystick
  // device at all.
  releaseDevice(InputDevice::Joystick);
  int32_t axes = 0;
  if (joystick < 0 || joystick >= sourceJoystickCount() || !openJoystick(joystick, &axes)) {
    return kInputDeviceNotRegistered;
  }
  Device& device = devices_[index(InputDevice::Joystick)];
  device = Device{};
  device.created = true;
  // A platform's source may report more axes than the fixed arrays hold; the count bounds later
  // indexing into them.
  joystickAxes_ = std::clamp(axes, 0, kJoystickAxes);
  std::fill(std::begin(rangeLow_), std::end(rangeLow_), kDefaultRangeLow);
  std::fill(std::begin(rangeHigh_), std::end(rangeHigh_), kDefaultRangeHigh);
  std::fill(std::begin(deadZone_), std::end(deadZone_), 0);
  // A state read before the first poll then reports a stick at rest: with the default range each
  // present axis gives 32768, from 32767.5 rounded away from zero.
  polled_ = RawJoystick{};
  return kInputOk;
}

void Input::releaseDevice(InputDevice device) {
  Device& record = devices_[index(device)];
  if (!record.created) return;
  if (device == InputDevice::Joystick) closeJoystick();
  record = Device{};
  // Must follow the clearing of the record, since the hold is computed from it.
  if (device == InputDevice::Mouse) updateMouseHold();
}

bool Input::hasDevice(InputDevice device) const { return devices_[index(device)].created; }

int32_t Input::setDataFormat(InputDevice device) {
  int32_t result;
  if (injected(device, InputCall::SetDataFormat, &result)) return result;
  Device& record = devices_[index(device)];
  if (!record.created) return kInputInvalidParam;
  record.formatSet = true;
  return kInputOk;
}

int32_t Input::setBufferSize(InputDevice device, int32_t entries) {
  int32_t result;
  if (injected(device, InputCall::SetBufferSize, &result)) return result;
  Device& record = devices_[index(device)];
  if (!record.created || device == InputDevice::Joystick || entries < 0) return kInputInvalidParam;
  // Entries already buffered stay even if they exceed a smaller capacity; new ones are refused
  // until reads bring the number below it.
  record.capacity = entries;
  return kInputOk;
}

int32_t Input::setCooperativeLevel(InputDevice device, bool exclusive) {
  int32_t result;
  if (injected(device, InputCall::SetCooperativeLevel, &result)) return result;
  Device& record = devices_[index(device)];
  if (!record.created) return kInputInvalidParam;
  // A device belongs to its window: handing it to one ends its acquisition.
  record.acquired = false;
  record.lost = false;
  record.entries.clear();
  record.overflow = false;
  record.foreground = true;
  record.exclusive = exclusive;
  updateMouseHold();
  return kInputOk;
}

int32_t Input::acquire(InputDevice device) {
  int32_t result;
  if (injected(device, InputCall::Acquire, &result)) return result;
  Device& record = devices_[index(device)];
  if (!record.created || !record.formatSet) return kInputInvalidParam;
  if (record.acquired) return kInputFalse;
  // The focus flag starts false, so a foreground device cannot be acquired before the platform
  // reports the focus.
  if (record.foreground && !focused_) return kInputOtherAppHasPriority;
  record.acquired = true;
  // Acquiring before the next read discards a pending loss, which is then never reported.
  record.lost = false;
  record.overflow = false;
  record.entries.clear();
  updateMouseHold();
  return kInputOk;
}

int32_t Input::unacquire(InputDevice device) {
  int32_t result;
  if (injected(device, InputCall::Unacquire, &result)) return result;
  Device& record = devices_[index(device)];
  if (!record.acquired) return kInputFalse;
  record.acquired = false;
  record.entries.clear();
  record.overflow = false;
  updateMouseHold();
  return kInputOk;
}

int32_t Input::getDeviceData(InputDevice device, InputEntry* buffer, int32_t* count) {
  // The count is both input and output: the capacity is saved first, then zeroed so that every
  // failure path reports no entries. A negative capacity counts as 0.
  const int32_t capacity = std::max(*count, 0);
  *count = 0;
  Device& record = devices_[index(device)];
  int32_t result;
  if (injected(device, InputCall::GetDeviceData, &result)) {
    // An injected loss is a real one: the device must be acquired again.
    if (result == kInputLost || result == kInputNotAcquired) {
      record.acquired = false;
      record.entries.clear();
      updateMouseHold();
    }
    return result;
  }
  if (!record.created || device == InputDevice::Joystick) return kInputInvalidParam;
  // The loss is told once; the following read falls through to kInputNotAcquired.
  if (record.lost) {
    record.lost = false;
    return kInputLost;
  }
  if (!record.acquired) return kInputNotAcquired;
  // With room for 2 and 5 entries waiting, the two oldest are handed over and three stay for the
  // next read.
  const int32_t taken = std::min(capacity, static_cast<int32_t>(record.entries.size()));
  std::copy_n(record.entries.begin(), taken, buffer);
  record.entries.erase(record.entries.begin(), record.entries.begin() + taken);
  *count = taken;
  const bool overflow = record.overflow;
  record.overflow = false;
  return overflow ? kInputBufferOverflow : kInputOk;
}

int32_t Input::getCapabilities(int32_t* axes) {
  int32_t result;
  if (injected(InputDevice::Joystick, InputCall::GetCapabilities, &result)) return result;
  if (!devices_[index(InputDevice::Joystick)].created) return kInputInvalidParam;
  *axes = joystickAxes_;
  return kInputOk;
}

int32_t Input::poll() {
  const Device& record = devices_[index(InputDevice::Joystick)];
  if (!record.acquired) return kInputNotAcquired;
  readJoystick(&polled_);
  return kInputOk;
}

int32_t Input::getDeviceState(JoystickState* state) {
  int32_t result;
  if (injected(InputDevice::Joystick, InputCall::GetDeviceState, &result)) return result;
  Device& record = devices_[index(InputDevice::Joystick)];
  if (!record.created) return kInputInvalidParam;
  if (record.lost) {
    record.lost = false;
    return kInputLost;
  }
  if (!record.acquired) return kInputNotAcquired;
  *state = JoystickState{};
  // The order must match the raw axis indices. Axes the joystick lacks keep 0, not the centre of a
  // range.
  int32_t* axes[kJoystickAxes] = {&state->x, &state->y, &state->z, &state->rx, &state->ry, &state->rz};
  for (int32_t axis = 0; axis < joystickAxes_; ++axis) {
    *axes[axis] = scaleAxis(polled_.axes[axis], rangeLow_[axis], rangeHigh_[axis], deadZone_[axis]);
  }
  state->pov[0] = polled_.hat;
  // Only one hat is tracked; the others need the centred value because 0 would mean pointing up.
  for (int32_t i = 1; i < 4; ++i) state->pov[i] = kHatCentred;
  for (int32_t button = 0; button < kJoystickButtons; ++button) {
    state->buttons[button] = polled_.buttons[button] ? kKeyDown : 0;
  }
  return kInputOk;
}

int32_t Input::setAxisRange(uint32_t offset, int32_t low, int32_t high) {
  int32_t result;
  if (injected(InputDevice::Joystick, InputCall::SetAxisRange, &result)) return result;
  const int32_t axis = axisOfOffset(offset);
  if (!devices_[index(InputDevice::Joystick)].created || axis < 0 || axis >= joystickAxes_ || low >= high) {
    return kInputInvalidParam;
  }
  rangeLow_[axis] = low;
  rangeHigh_[axis] = high;
  return kInputOk;
}

int32_t Input::setAxisDeadZone(uint32_t offset, int32_t deadZone) {
  int32_t result;
  if (injected(InputDevice::Joystick, InputCall::SetAxisDeadZone, &result)) return result;
  const int32_t axis = axisOfOffset(offset);
  if (!devices_[index(InputDevice::Joystick)].created || axis < 0 || axis >= joystickAxes_ || deadZone < 0 ||
      deadZone > kDeadZoneScale) {
    return kInputInvalidParam;
  }
  deadZone_[axis] = deadZone;
  return kInputOk;
}

// With range -1000 to 1000, dead zone 2000 and raw 16384, the position is about 0.5 and the zone
// 0.2, so the travel is 0.3 / 0.8 = 0.375 and the result 375. The sums are done in double so that
// wide ranges cannot overflow.
int32_t Input::scaleAxis(int32_t raw, int32_t low, int32_t high, int32_t deadZone) {
  const double position = std::clamp(raw, -kRawAxisMax, kRawAxisMax) / double(kRawAxisMax);
  const double zone = std::clamp(deadZone, 0, kDeadZoneScale) / double(kDeadZoneScale);
  const double centre = (double(low) + double(high)) / 2.0;
  const double half = (double(high) - double(low)) / 2.0;
  double travel = 0.0;
  // A full dead zone of 1.0 never reaches the division by zero, since the clamped position cannot
  // exceed it.
  if (std::fabs(position) > zone) travel = std::copysign((std::fabs(position) - zone) / (1.0 - zone), position);
  return static_cast<int32_t>(std::lround(centre + travel * half));
}

void Input::addEntry(InputDevice device, uint32_t offset, uint32_t data) {
  Device& record = devices_[index(device)];
  if (!record.acquired) return;
  // When full, the newest change is dropped and the older ones kept. A dropped change takes no
  // sequence number.
  if (static_cast<int32_t>(record.entries.size()) >= record.capacity) {
    record.overflow = true;
    return;
  }
  record.entries.push_back({offset, data, tickCount(), ++sequence_});
}

void Input::keyChanged(uint8_t scanCode, bool down) {
  // Recorded even when the keyboard is not acquired, which keyIsDown relies on. Repeats are not
  // filtered here, so the caller must leave them out.
  keysDown_[scanCode] = down ? 1 : 0;
  addEntry(InputDevice::Keyboard, scanCode, down ? kKeyDown : 0);
}

void Input::mouseMoved(int32_t dx, int32_t dy) {
  // A diagonal move becomes two entries, x first. Negative moves wrap into the unsigned word: -3
  // is stored as 0xFFFFFFFD.
  if (dx != 0) addEntry(InputDevice::Mouse, kMouseOffsetX, static_cast<uint32_t>(dx));
  if (dy != 0) addEntry(InputDevice::Mouse, kMouseOffsetY, static_cast<uint32_t>(dy));
}

void Input::wheelMoved(int32_t notches) {
  if (notches != 0) addEntry(InputDevice::Mouse, kMouseOffsetWheel, static_cast<uint32_t>(notches * kWheelNotch));
}

void Input::mouseButtonChanged(int32_t button, bool down) {
  if (button < 0 || button >= kMouseButtons) return;
  addEntry(InputDevice::Mouse, kMouseOffsetButton0 + static_cast<uint32_t>(button), down ? kKeyDown : 0);
}

void Input::focusChanged(bool focused) {
  focused_ = focused;
  if (!focused) {
    // The releases may go to another window, so held keys would otherwise stay down. No up entries
    // are made for them.
    for (uint8_t& key : keysDown_) key = 0;
    for (Device& record : devices_) {
      // Devices that were not acquired are not marked lost. Regaining the focus does not acquire
      // anything again; the game has to do that.
      if (record.acquired && record.foreground) {
        record.acquired = false;
        record.lost = true;
        record.entries.clear();
        record.overflow = false;
      }
    }
  }
  updateMouseHold();
}

void Input::attachJoystick(int32_t axes) {
  attachedAxes_ = std::clamp(axes, 0, kJoystickAxes);
  attachedRaw_ = RawJoystick{};
}

void Input::joystickAxisMoved(int32_t axis, int32_t raw) {
  if (axis >= 0 && axis < kJoystickAxes) attachedRaw_.axes[axis] = raw;
}

void Input::joystickButtonChanged(int32_t button, bool down) {
  if (button >= 0 && button < kJoystickButtons) attachedRaw_.buttons[button] = down ? 1 : 0;
}

void Input::joystickHatMoved(uint32_t hundredthsOrCentred) { attachedRaw_.hat = hundredthsOrCentred; }

void Input::updateMouseHold() {
  const Device& mouse = devices_[index(InputDevice::Mouse)];
  const bool hold = mouse.created && mouse.exclusive && mouse.acquired && focused_;
  // The handler hears only real changes, and the new state is stored before it runs, so mouseHeld
  // already agrees with its argument.
  if (hold == mouseHeld_) return;
  mouseHeld_ = hold;
  if (mouseHoldHandler_) mouseHoldHandler_(hold);
}

}  // namespace host
