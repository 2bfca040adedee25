// The events service: the window's messages, in the order the game's
// window procedure expects them, and the input devices that the same events
// feed (host/Input.h).
//
// Rules callers live by:
// - The main thread pumps (beginPump, peekMessage, waitMessage); any thread
//   may post.
// - waitMessage blocks until a message arrives. The headless events take the
//   next scripted action whatever its frame, and end the process with
//   status 3 when none is left (a run that waited there would hang).
// - Menu picks arrive as Command messages, or SysCommand for the window's
//   system commands (ids from kFirstSystemCommand up, host/Menu.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Input.h"
#include "host/Menu.h"

namespace host {

enum class MessageType {
  Quit,         // param: exit code
  Create,       // the window was created
  Destroy,      // the window was destroyed
  Activate,     // param: non-zero when the window became active
  AppActivate,  // param: non-zero when the application became active
  Paint,
  NcPaint,      // the frame needs painting (the window was moved or uncovered)
  NcMouseMove,  // the mouse is over the frame, not the client area
  Char,         // param: the character, one Windows-1252 byte
  Command,      // param: command id (menu pick)
  SysCommand,   // param: kSysCommand* id
  MouseMove,    // x, y: client coordinates
  MouseButton,  // param: button (0 left, 1 right, 2 middle), x: 1 down, 0 up
};

struct Message {
  MessageType type = MessageType::Quit;
  int32_t param = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// The message a pick of the menu item with the id delivers.
inline Message commandMessage(int32_t id) {
  return {id >= kFirstSystemCommand ? MessageType::SysCommand : MessageType::Command, id, 0, 0};
}

class Events {
 public:
  virtual ~Events() = default;

  // The start of a frame's pump (the headless events count frames here and
  // release that frame's scripted actions).
  virtual void beginPump() {}
  virtual bool peekMessage(Message& message) = 0;
  virtual Message waitMessage() = 0;
  virtual void postMessage(const Message& message) = 0;

  // The keyboard, mouse and joystick.
  virtual Input& input() = 0;

  // Screen shots asked for from outside the game (the headless script's
  // shot action), oldest first, each handed out once.
  virtual std::vector<std::string> takeScreenShotRequests() { return {}; }
};

}  // namespace host
