// The input devices of the sdl backend: SDL's key, mouse and focus events
// feed the keyboard and mouse buffers (scancodes through the DirectInput
// table), and the joystick is SDL's first joysticks, read when the game
// polls. An exclusive mouse puts SDL in relative mode while it is acquired,
// so the system cursor is hidden and moves are not stopped by the window's
// edge. Without SDL's joystick subsystem there are simply no joysticks.
#pragma once

#include "host/Input.h"

struct _SDL_Joystick;
union SDL_Event;

namespace host {

class SdlInput final : public Input {
 public:
  SdlInput();
  ~SdlInput() override;

  // Feeds the keyboard, mouse and focus events; others are ignored.
  void translate(const SDL_Event& event);

 protected:
  int32_t sourceJoystickCount() override;
  bool openJoystick(int32_t index, int32_t* axes) override;
  void closeJoystick() override;
  void readJoystick(RawJoystick* raw) override;

 private:
  bool joystickSubsystem_ = false;
  _SDL_Joystick* joystick_ = nullptr;
};

}  // namespace host
