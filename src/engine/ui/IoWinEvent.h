// The input events of the window stack. The input layer posts them through
// IoWinManager::postEvent, which stamps the cursor position into each; the
// manager delivers them once per frame, first to the capture window and then
// down the stack. Events are pooled records that belong to the manager: a
// handler must not keep an event pointer after it returns.
#pragma once

#include <cstdint>

enum IoWinEventType : int32_t {
  IWE_MOUSE_MOVED = 0,          // code 0
  IWE_BUTTON_DOWN = 1,          // code: cursor button 0 left, 1 right, 2 and 3 further
  IWE_BUTTON_UP = 2,            // code: as IWE_BUTTON_DOWN
  IWE_END_OF_FRAME = 3,         // posted by the manager at the start of every dispatch
  IWE_KEY_DOWN = 4,             // code: DirectInput scan code
  IWE_KEY_UP = 5,               // code: DirectInput scan code
  IWE_INPUT_RESTARTED = 6,      // receivers forget held keys and buttons
  IWE_CHARACTER = 7,            // code: the character of the window's character message
  IWE_JOYSTICK_AXIS = 8,        // code: axis 0 to 2; value: raw axis / 1024
  IWE_JOYSTICK_HAT = 9,         // value: hat angle in radians, -1 when centred
  IWE_JOYSTICK_BUTTON_DOWN = 10,  // code: button 0 to 3
  IWE_JOYSTICK_BUTTON_UP = 11,    // code: button 0 to 3
  IWE_SHUTDOWN = 12,            // posted by the manager only during its removal
};

struct IoWinEvent {
  int32_t type = IWE_MOUSE_MOVED;
  int32_t mouseX = 0;  // cursor position (screen pixels) when posted
  int32_t mouseY = 0;
  int32_t code = 0;      // type-specific
  float value = 0.0f;    // type-specific; 0 where unused
  IoWinEvent* next = nullptr;  // queue link
};
