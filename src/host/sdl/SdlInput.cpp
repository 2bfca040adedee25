/*
 * Feeds SDL's key, mouse and focus events to the shared input code as changes, and reads the
 * joystick only when asked. The constructor starts SDL's joystick subsystem and installs the
 * handler that switches relative mouse mode; the destructor undoes both. One joystick is open at a
 * time, and every joystick call copes with there being none.
 */
#include "host/sdl/SdlInput.h"

#include <SDL.h>

#include <algorithm>

#include "host/FloatingPoint.h"
#include "host/sdl/SdlScanCodes.h"

namespace host {

namespace {

// One hat position and its angle in hundredths of a degree, clockwise from up: right is 9000, a
// quarter turn.
struct HatDirection {
  uint8_t sdlHat;
  uint32_t hundredths;
};

constexpr HatDirection kHatDirections[] = {
    {SDL_HAT_UP, 0},        {SDL_HAT_RIGHTUP, 4500},  {SDL_HAT_RIGHT, 9000},  {SDL_HAT_RIGHTDOWN, 13500},
    {SDL_HAT_DOWN, 18000},  {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000}, {SDL_HAT_LEFTUP, 31500},
};

// SDL's buttons in DirectInput's order: left, right, middle, the first extra.
int32_t mouseButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    // Unlike the window messages, which number further buttons onward, the device knows four; the
    // rest become -1.
    default: return -1;
  }
}

}  // namespace

SdlInput::SdlInput() {
  // SDL may start threads of its own here.
  DefaultFloatingPointScope defaults;
  // A failure is only remembered: the count then stays 0 and opening fails. SDL counts the starts
  // of a subsystem, so the destructor must give back just a start that succeeded.
  joystickSubsystem_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  setMouseHoldHandler([](bool hold) { SDL_SetRelativeMouseMode(hold ? SDL_TRUE : SDL_FALSE); });
}

SdlInput::~SdlInput() {
  // Removed first, so that the handler cannot be called once SDL may have shut down.
  setMouseHoldHandler(nullptr);
  closeJoystick();
  if (joystickSubsystem_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  // Whichever of the platform and this goes last lets SDL free the rest.
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

void SdlInput::translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // The keyboard buffer records changes of state only.
      if (event.key.repeat) break;
      uint8_t keys[kMaxKeysPerScancode];
      const int32_t count = directInputKeys(event.key.keysym.scancode, keys);
      // One key can report several codes, or none when the count is 0.
      for (int32_t i = 0; i < count; ++i) keyChanged(keys[i], event.type == SDL_KEYDOWN);
      break;
    }
    case SDL_MOUSEMOTION:
      mouseMoved(event.motion.xrel, event.motion.yrel);
      break;
    case SDL_MOUSEWHEEL:
      // A flipped wheel reports the opposite sign; negating it gives the same direction on every
      // system.
      wheelMoved(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouseButtonChanged(mouseButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focusChanged(true);
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focusChanged(false);
      break;
    default:
      break;
  }
}

int32_t SdlInput::sourceJoystickCount() {
  return joystickSubsystem_ ? std::max(SDL_NumJoysticks(), 0) : 0;
}

bool SdlInput::openJoystick(int32_t index, int32_t* axes) {
  // Releases the joystick opened before, so a failed open leaves none open. The axis count is
  // written only on success.
  closeJoystick();
  if (!joystickSubsystem_) return false;
  joystick_ = SDL_JoystickOpen(index);
  if (!joystick_) return false;
  *axes = std::max(SDL_JoystickNumAxes(joystick_), 0);
  return true;
}

void SdlInput::closeJoystick() {
  if (joystick_) SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
}

void SdlInput::readJoystick(RawJoystick* raw) {
  *raw = RawJoystick{};
  if (!joystick_) return;
  // Fetches the present state, so that the values do not depend on events having been pumped.
  SDL_JoystickUpdate();
  // The smaller count keeps a device with many axes or buttons from writing past the arrays; what
  // it lacks keeps its default.
  const int32_t axes = std::min(SDL_JoystickNumAxes(joystick_), kJoystickAxes);
  for (int32_t axis = 0; axis < axes; ++axis) raw->axes[axis] = SDL_JoystickGetAxis(joystick_, axis);
  const int32_t buttons = std::min(SDL_JoystickNumButtons(joystick_), kJoystickButtons);
  for (int32_t button = 0; button < buttons; ++button) raw->buttons[button] = SDL_JoystickGetButton(joystick_, button);
  if (SDL_JoystickNumHats(joystick_) > 0) {
    const uint8_t hat = SDL_JoystickGetHat(joystick_, 0);
    for (const HatDirection& direction : kHatDirections) {
      // A centred hat matches no entry and leaves the default value.
      if (direction.sdlHat == hat) raw->hat = direction.hundredths;
    }
  }
}

}  // namespace host
