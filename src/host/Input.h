// The input devices in DirectInput's terms: a keyboard and a mouse that
// buffer their changes as entries, and at most one joystick read as a whole
// state. The game's input module talks to them exactly as it would to
// DirectInput; the platforms only feed raw changes in (SDL events, or the
// headless script's input actions).
//
// What the game may rely on:
// - Every call answers DirectInput's result code (kInputOk and the others
//   below); the game prints failures with the low 16 bits.
// - Keyboard entries carry DirectInput scan codes as their offset and 0x80
//   (down) or 0 (up) as their data; auto-repeat makes no entries.
// - Mouse entries: offset kMouseOffsetX / kMouseOffsetY with a relative move
//   (a signed value in the unsigned data word), kMouseOffsetWheel with the
//   wheel's movement (120 a notch), kMouseOffsetButton0 + n for buttons 0
//   (left), 1 (right), 2 (middle) and 3 with data 0x80 or 0.
// - Keyboard and mouse entries share one sequence counter, so the two
//   buffers can be merged into the order the changes happened in.
// - Entries are collected only while the device is acquired. A buffer
//   holding its capacity drops further entries and the next read answers
//   kInputBufferOverflow (with what it kept).
// - Setting a device's cooperative level (handing it a window) ends its
//   acquisition.
// - A device with a (foreground) cooperative level is lost when the window
//   loses the focus: the next read answers kInputLost, later reads
//   kInputNotAcquired, and acquiring it answers kInputOtherAppHasPriority
//   until the focus comes back.
// - Joystick axes report in the ranges set with setAxisRange (default 0 to
//   65535) after the dead zone set with setAxisDeadZone (0 to 10000 of the
//   range's half, centred; outside it the rest of the travel is stretched
//   over the whole half range). The hat reports hundredths of a degree
//   clockwise from up, 0xFFFFFFFF when centred; buttons 0x80 when down.
// - The number of mouse buttons is a fixed count (SDL cannot tell it);
//   tests may set 0 to reach the "no mouse" path.
//
// Tests may make any call fail once with injectResult. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace host {

// DirectInput's result codes.
constexpr int32_t kInputOk = 0;
constexpr int32_t kInputFalse = 1;  // S_FALSE: nothing to do (already acquired, not acquired)
constexpr int32_t kInputBufferOverflow = 1;  // DI_BUFFEROVERFLOW, equal to S_FALSE
constexpr int32_t kInputNotAcquired = int32_t(0x8007000C);
constexpr int32_t kInputLost = int32_t(0x8007001E);
constexpr int32_t kInputOtherAppHasPriority = int32_t(0x80070005);
constexpr int32_t kInputGeneric = int32_t(0x80004005);
constexpr int32_t kInputDeviceNotRegistered = int32_t(0x80040154);
constexpr int32_t kInputInvalidParam = int32_t(0x80070057);

enum class InputDevice : int32_t { Keyboard = 0, Mouse = 1, Joystick = 2 };
constexpr int32_t kInputDeviceCount = 3;

// The calls a test can make fail (injectResult).
enum class InputCall : int32_t {
  Create,          // the DirectInput interface
  CreateDevice,
  SetDataFormat,
  SetBufferSize,
  SetCooperativeLevel,
  Acquire,
  Unacquire,
  GetDeviceData,
  GetDeviceState,
  GetCapabilities,
  SetAxisRange,
  SetAxisDeadZone,
};

// One buffered change, DirectInput's DIDEVICEOBJECTDATA.
struct InputEntry {
  uint32_t offset = 0;  // scan code, or the mouse offset
  uint32_t data = 0;
  uint32_t timeStamp = 0;  // milliseconds
  uint32_t sequence = 0;   // shared by keyboard and mouse
};
static_assert(sizeof(InputEntry) == 16);

// The joystick's state, DirectInput's DIJOYSTATE.
struct JoystickState {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  int32_t rx = 0;
  int32_t ry = 0;
  int32_t rz = 0;
  int32_t sliders[2] = {};
  uint32_t pov[4] = {};  // hundredths of a degree; low 16 bits all ones: centred
  uint8_t buttons[32] = {};  // 0x80: down
};
static_assert(sizeof(JoystickState) == 80);

// The data-format offsets.
constexpr uint32_t kMouseOffsetX = 0;
constexpr uint32_t kMouseOffsetY = 4;
constexpr uint32_t kMouseOffsetWheel = 8;
constexpr uint32_t kMouseOffsetButton0 = 12;
constexpr int32_t kMouseButtons = 4;
constexpr uint32_t kJoystickOffsetX = 0;
constexpr uint32_t kJoystickOffsetY = 4;
constexpr uint32_t kJoystickOffsetZ = 8;
constexpr int32_t kJoystickAxes = 6;  // x, y, z, rx, ry, rz
constexpr int32_t kJoystickButtons = 32;
constexpr uint32_t kHatCentred = 0xFFFFFFFF;
constexpr uint32_t kKeyDown = 0x80;
constexpr int32_t kWheelNotch = 120;
// A raw joystick axis runs from -kRawAxisMax to kRawAxisMax (SDL's units).
constexpr int32_t kRawAxisMax = 32767;
constexpr int32_t kDeadZoneScale = 10000;
// What the host answers for the number of mouse buttons.
constexpr int32_t kDefaultMouseButtonCount = 3;

class Input {
 public:
  Input() = default;
  virtual ~Input() = default;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // --- The game's side, as DirectInput.
  // The interface; nothing works before it.
  int32_t create();
  int32_t createDevice(InputDevice device);
  // Joysticks attached now; createJoystick opens one of them (0-based) as
  // the Joystick device. releaseDevice closes any device.
  int32_t joystickCount();
  int32_t createJoystick(int32_t index);
  void releaseDevice(InputDevice device);
  bool hasDevice(InputDevice device) const;
  int32_t setDataFormat(InputDevice device);
  int32_t setBufferSize(InputDevice device, int32_t entries);
  // Foreground in every case; an exclusive mouse is held by the window
  // (relative mode, no system cursor) while it is acquired.
  int32_t setCooperativeLevel(InputDevice device, bool exclusive);
  int32_t acquire(InputDevice device);
  int32_t unacquire(InputDevice device);
  // Moves up to *count entries (in: the buffer's capacity) oldest first;
  // *count receives how many.
  int32_t getDeviceData(InputDevice device, InputEntry* buffer, int32_t* count);
  // The joystick: its number of axes, a poll (which reads the device), the
  // state, and the per-axis properties by data-format offset.
  int32_t getCapabilities(int32_t* axes);
  int32_t poll();
  int32_t getDeviceState(JoystickState* state);
  int32_t setAxisRange(uint32_t offset, int32_t low, int32_t high);
  int32_t setAxisDeadZone(uint32_t offset, int32_t deadZone);
  // GetSystemMetrics(SM_CMOUSEBUTTONS).
  int32_t mouseButtonCount() const { return mouseButtonCount_; }
  bool acquired(InputDevice device) const { return devices_[index(device)].acquired; }
  // GetAsyncKeyState: whether the key of the scan code is held now, whatever
  // the devices buffered or the game read (Shift+Tab in the menus). Keys held
  // when the focus went are let go.
  bool keyIsDown(uint8_t scanCode) const { return keysDown_[scanCode] != 0; }

  // --- The platforms' side.
  void keyChanged(uint8_t scanCode, bool down);
  void mouseMoved(int32_t dx, int32_t dy);
  void wheelMoved(int32_t notches);
  void mouseButtonChanged(int32_t button, bool down);
  void focusChanged(bool focused);
  // A joystick without a source of its own (the headless one): attaching
  // makes one available to createJoystick; the changes set its raw state.
  void attachJoystick(int32_t axes);
  void joystickAxisMoved(int32_t axis, int32_t raw);
  void joystickButtonChanged(int32_t button, bool down);
  void joystickHatMoved(uint32_t hundredthsOrCentred);
  // A raw axis in device units to the reported value (range and dead zone).
  static int32_t scaleAxis(int32_t raw, int32_t low, int32_t high, int32_t deadZone);

  // --- Tests.
  void setMouseButtonCount(int32_t count) { mouseButtonCount_ = count; }
  // The next such call on that device answers the result (and does nothing;
  // an injected loss of data unacquires the device as a real one does).
  void injectResult(InputDevice device, InputCall call, int32_t result);
  bool mouseHeld() const { return mouseHeld_; }
  // Called whenever the window starts or stops holding the mouse.
  void setMouseHoldHandler(std::function<void(bool)> handler) { mouseHoldHandler_ = std::move(handler); }

 protected:
  // Raw state of a joystick, in device units.
  struct RawJoystick {
    int32_t axes[kJoystickAxes] = {};
    uint8_t buttons[kJoystickButtons] = {};
    uint32_t hat = kHatCentred;
  };
  // A real platform's joystick source; the defaults serve attachJoystick.
  virtual int32_t sourceJoystickCount() { return attachedAxes_ > 0 ? 1 : 0; }
  // Opens joystick index; false when it cannot. axes receives its count.
  virtual bool openJoystick(int32_t index, int32_t* axes);
  virtual void closeJoystick() {}
  // Fills the raw state of the open joystick.
  virtual void readJoystick(RawJoystick* raw) { *raw = attachedRaw_; }

 private:
  struct Device {
    bool created = false;
    bool formatSet = false;
    bool foreground = false;
    bool exclusive = false;
    bool acquired = false;
    bool lost = false;
    bool overflow = false;
    int32_t capacity = 0;
    std::deque<InputEntry> entries;
  };
  static int index(InputDevice device) { return static_cast<int>(device); }
  // A pending injected result for the call, consumed.
  bool injected(InputDevice device, InputCall call, int32_t* result);
  void addEntry(InputDevice device, uint32_t offset, uint32_t data);
  void updateMouseHold();

  bool created_ = false;
  Device devices_[kInputDeviceCount];
  uint32_t sequence_ = 0;
  int32_t mouseButtonCount_ = kDefaultMouseButtonCount;
  bool focused_ = false;
  uint8_t keysDown_[256] = {};
  bool mouseHeld_ = false;
  std::function<void(bool)> mouseHoldHandler_;
  std::map<std::pair<int32_t, int32_t>, std::deque<int32_t>> injectedResults_;

  // The open joystick.
  int32_t joystickAxes_ = 0;
  int32_t rangeLow_[kJoystickAxes] = {};
  int32_t rangeHigh_[kJoystickAxes] = {};
  int32_t deadZone_[kJoystickAxes] = {};
  RawJoystick polled_;
  // The attached (sourceless) joystick.
  int32_t attachedAxes_ = 0;
  RawJoystick attachedRaw_;
};

// The current platform's devices.
Input& input();

}  // namespace host
