// dinput: the program's only reader of the keyboard, the mouse and one
// joystick, through the host's DirectInput-style devices (host/Input.h).
//
// Once per frame the message pump calls dinput::poll, which reads what the
// devices buffered since the last frame and turns it into window-stack
// events (key down and up by DirectInput scan code, joystick axes, hat and
// buttons, "input restarted") and, through Mouse, into cursor moves and
// cursor-button events. The cursor-mode bits (dinput::setEnable) let the
// arrow keys or the joystick drive the cursor too. A lone press and release
// of left Alt opens the window's popup menu when the option "allowMenu" is
// set.
//
// Lost input (the window lost the focus, the devices were released) makes
// the next poll post one IWE_INPUT_RESTARTED event and drop that frame's
// key and mouse data; receivers forget what they held. Devices are acquired
// lazily by the poll. Platform failures are fatal ("dinput::method ...");
// another application holding the devices, lost input, a buffer overflow
// (that device's data of the frame is dropped) and a joystick that will not
// set up (a debug message, no joystick) are not.
//
// Installed by os::install; the window procedure hands the window over
// (setWindow) and releases the devices (unacquire). Main thread only.
#pragma once

#include <cstdint>

#include "host/Input.h"

namespace dinput {

// Each device's buffer, in entries.
constexpr int32_t kBufferEntries = 256;
// Joystick axis ranges and dead zone (in ten-thousandths of the half range).
constexpr int32_t kAxisRange = 1024;
constexpr int32_t kJoystickDeadZone = 1000;
// Buttons of the joystick that are reported.
constexpr int32_t kJoystickButtons = 4;
// Cursor speeds: keyboard pixels per second, joystick pixels per frame at
// full deflection.
constexpr float kKeyboardCursorSpeed = 160.0f;
constexpr float kJoystickCursorSpeed = 24.0f;

// The DirectInput scan codes the module acts on.
constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeyBackspace = 14;
constexpr int32_t kKeyEnter = 28;
constexpr int32_t kKeyLeftControl = 29;
constexpr int32_t kKeyLeftAlt = 56;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyNumLock = 69;
constexpr int32_t kKeyUp = 200;
constexpr int32_t kKeyLeft = 203;
constexpr int32_t kKeyRight = 205;
constexpr int32_t kKeyDown = 208;
// The code of the Pause key's pair (left Control and Num Lock together).
constexpr int32_t kKeyPause = 0;

void install();
// The exit-chain function "dinput".
void remove();
// The main window was created (true) or destroyed (false).
void setWindow(bool window);
// Releases every acquired device; the next poll restarts input.
void unacquire();
// The cursor-mode bits: 1 the joystick drives the cursor, 2 the keyboard.
void setEnable(int32_t mask);
void poll();

// The poll's reads. fetch moves up to capacity buffered entries of the
// keyboard or the mouse into buffer; fetch2 reads the joystick's state.
void fetch(host::InputDevice device, uint8_t* acquired, host::InputEntry* buffer, int32_t capacity, int32_t* count);
void fetch2(uint8_t* acquired, host::JoystickState* state);

// Acquires every device, discarding what the keyboard and mouse buffered;
// releases one device.
void acquire();
void unacquireDevice(host::InputDevice device);

// The player's settings: joystick events (axes, hat, buttons) and the
// throttle axis's events. Both on at start.
void setJoystickEvents(bool enabled);
void setThrottleEvents(bool enabled);

bool hasJoystick();
int32_t joystickAxisCount();
bool inputRestarted();

}  // namespace dinput

namespace Dinput {

// The joystick enumeration: keeps the first attached joystick (by index)
// that sets up; always answers true (go on enumerating).
bool addJoystick(int32_t index);

}  // namespace Dinput
