// The sdl events: SDL's events turned into the window messages the game
// expects, and the input devices they feed (SdlInput.h).
//
// SDL's quit (also SIGINT and SIGTERM) -> Quit 0; the close button ->
// SysCommand kSysCommandClose (and SDL's quit after it); focus gained or
// lost -> Activate and AppActivate together; text input -> one Char per
// Windows-1252 byte; Backspace, Tab, Return and Escape -> Char 8, 9, 13, 27
// (auto-repeat included: SDL's text input leaves control characters out);
// mouse -> MouseMove and MouseButton; the window uncovered -> Paint.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "host/Events.h"
#include "host/sdl/SdlInput.h"

union SDL_Event;

namespace host {

class SdlEvents final : public Events {
 public:
  SdlEvents();

  bool peekMessage(Message& message) override;
  Message waitMessage() override;
  // From any thread: a wait on the main thread wakes up.
  void postMessage(const Message& message) override;
  Input& input() override { return input_; }
  SdlInput& sdlInput() { return input_; }

  // Queues a message without waking anyone (the main thread's own).
  void queueMessage(const Message& message);

 private:
  // Turns one SDL event into messages on the queue.
  void translate(const SDL_Event& event);
  bool takeQueued(Message& message);

  uint32_t wakeEvent_ = 0;  // SDL user event that wakes a blocked wait
  std::mutex queueMutex_;
  std::deque<Message> queue_;
  SdlInput input_;
};

}  // namespace host
