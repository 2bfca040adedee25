/*
 * Holds a message queue of its own beside SDL's. Peeking and waiting first serve that queue, then
 * pull SDL events one at a time and translate them, which may add no message, one or several. Each
 * event reaches the input devices before its messages are queued. Other threads enter through
 * postMessage, so the queue has a lock, held only for a single push or pop and not while SDL is
 * waiting.
 */
#include "host/sdl/SdlEvents.h"

#include <SDL.h>

#include "host/Windows1252.h"

namespace host {

namespace {

int32_t mouseButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return sdlButton - 1;  // the extra buttons follow
  }
}

}  // namespace

// SDL answers (Uint32)-1 when it has no event numbers left; postMessage then skips the wake.
SdlEvents::SdlEvents() : wakeEvent_(SDL_RegisterEvents(1)) {}

bool SdlEvents::takeQueued(Message& message) {
  std::lock_guard lock(queueMutex_);
  if (queue_.empty()) return false;
  message = queue_.front();
  queue_.pop_front();
  return true;
}

void SdlEvents::queueMessage(const Message& message) {
  std::lock_guard lock(queueMutex_);
  queue_.push_back(message);
}

bool SdlEvents::peekMessage(Message& message) {
  if (takeQueued(message)) return true;
  SDL_Event event;
  // Goes on past events that make no message, so false means both queues were found empty.
  while (SDL_PollEvent(&event)) {
    translate(event);
    if (takeQueued(message)) return true;
  }
  return false;
}

Message SdlEvents::waitMessage() {
  Message message;
  // The queue is checked again after each event: a wake event translates to nothing, but the
  // message posted before it is then found.
  while (!takeQueued(message)) {
    SDL_Event event;
    // A broken event queue would never deliver anything again: end the game.
    if (!SDL_WaitEvent(&event)) return {MessageType::Quit, 0, 0, 0};
    translate(event);
  }
  return message;
}

void SdlEvents::postMessage(const Message& message) {
  // Queued before the wake: the other way round, the waiting thread could wake, find nothing and
  // go back to sleep.
  queueMessage(message);
  // Wakes a wait in SDL_WaitEvent when the message comes from another thread.
  if (wakeEvent_ != static_cast<uint32_t>(-1)) {
    SDL_Event wake{};
    wake.type = wakeEvent_;
    SDL_PushEvent(&wake);
  }
}

void SdlEvents::translate(const SDL_Event& event) {
  input_.translate(event);
  switch (event.type) {
    case SDL_QUIT:
      queueMessage({MessageType::Quit, 0, 0, 0});
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
          const int32_t active = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0;
          queueMessage({MessageType::Activate, active, 0, 0});
          queueMessage({MessageType::AppActivate, active, 0, 0});
          break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
          queueMessage({MessageType::Paint, 0, 0, 0});
          break;
        case SDL_WINDOWEVENT_CLOSE:
          queueMessage({MessageType::SysCommand, kSysCommandClose, 0, 0});
          break;
        default:
          break;
      }
      break;
    case SDL_TEXTINPUT:
      for (char c : utf8ToWindows1252(event.text.text)) {
        const auto byte = static_cast<uint8_t>(c);
        // Control bytes are left to the key branch below. The unsigned byte keeps accented letters
        // positive: "é" arrives as two UTF-8 bytes and leaves as the one Char 233.
        if (byte >= 0x20 && byte != 0x7F) queueMessage({MessageType::Char, byte, 0, 0});
      }
      break;
    case SDL_KEYDOWN: {
      int32_t character = 0;
      switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE: character = 8; break;
        case SDLK_TAB: character = 9; break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: character = 13; break;
        case SDLK_ESCAPE: character = 27; break;
        default: break;
      }
      if (character != 0) queueMessage({MessageType::Char, character, 0, 0});
      break;
    }
    case SDL_MOUSEMOTION:
      queueMessage({MessageType::MouseMove, 0, event.motion.x, event.motion.y});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      queueMessage({MessageType::MouseButton, mouseButton(event.button.button),
                    event.type == SDL_MOUSEBUTTONDOWN ? 1 : 0, 0});
      break;
    default:
      break;
  }
}

}  // namespace host
