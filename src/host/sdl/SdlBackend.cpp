/*
 * Runs one SDL window and feeds the game from a single locked message queue. Messages come from
 * the window calls, from postMessage on any thread, and from translate, which turns SDL events
 * into them; peekMessage and waitMessage empty the queue before they ask SDL for more. Frames take
 * a separate path: present creates the renderer and texture when first needed, converts each
 * RGB565 pixel through the gamma tables and shows the result. The window must be open for present
 * to do anything, and closeWindow drops its renderer and texture with it.
 */
#include "host/sdl/SdlBackend.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "host/FloatingPoint.h"
#include "host/Windows1252.h"

namespace host {

namespace {

constexpr int32_t kDefaultWidth = 640;
constexpr int32_t kDefaultHeight = 480;
constexpr uint32_t kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
// Menu ids from here up act (exit, mono clear, mono new line, the system
// commands); the debug print, flag and key items below do nothing.
constexpr int32_t kFirstActingCommand = 44000;
constexpr int32_t kFirstSystemCommand = 0xF000;

Message commandMessage(int32_t id) {
  // 0xF000 is 61440, so id 44000 becomes a Command and 61440 a SysCommand.
  return {id >= kFirstSystemCommand ? MessageType::SysCommand : MessageType::Command, id, 0, 0};
}

// The menu text without its mnemonic marks ("&&" is a plain "&").
std::string menuLabel(const std::string& text) {
  // "E&xit" becomes "Exit" and "A && B" becomes "A & B"; a single '&' at the very end is dropped
  // too. The conversion to UTF-8 comes last, so the loop can work byte by byte.
  std::string label;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        label += '&';
        ++i;
      }
      continue;
    }
    label += text[i];
  }
  return windows1252ToUtf8(label);
}

// Walks submenus in place, so the items come out in the order the menu shows them, without their
// nesting.
void collectActing(const Menu& menu, std::vector<const Menu::Item*>& acting) {
  for (const Menu::Item& item : menu.items()) {
    if (item.submenu) {
      collectActing(*item.submenu, acting);
    } else if (!item.separator && (item.id >= kFirstActingCommand || item.id == kSysCommandMove ||
                                   item.id == kSysCommandMinimize)) {
      acting.push_back(&item);
    }
  }
}

// SDL numbers the middle button 2 and the right one 3, the reverse of the order used here. The
// first extra button is SDL's 4 and becomes 3.
int32_t mouseButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return sdlButton - 1;  // the extra buttons follow
  }
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::create() {
  // SDL starts threads of its own; they must not inherit unmasked traps.
  DefaultFloatingPointScope defaults;
  if (SDL_InitSubSystem(kSubsystems) != 0) return nullptr;
  std::unique_ptr<SdlBackend> backend(new SdlBackend);
  // SDL answers (uint32_t)-1 when it has no event numbers left; postMessage checks for that value.
  backend->wakeEvent_ = SDL_RegisterEvents(1);
  return backend;
}

bool SdlBackend::videoAvailable() {
  DefaultFloatingPointScope defaults;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // SDL counts the starts of a subsystem, so this probe does not shut down video that is already
  // running.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

SdlBackend::~SdlBackend() {
  // The window has to go while SDL's video is still running.
  closeWindow();
  SDL_QuitSubSystem(kSubsystems);
  // The last user of SDL lets it free what it holds beyond the subsystems
  // (its desktop-bus connection among them).
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

uint64_t SdlBackend::counter() { return SDL_GetPerformanceCounter(); }
uint64_t SdlBackend::frequency() { return SDL_GetPerformanceFrequency(); }
uint32_t SdlBackend::ticks() { return SDL_GetTicks(); }
void SdlBackend::sleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }

bool SdlBackend::openWindow(const char* title, int32_t width, int32_t height, bool framed) {
  // One window at a time: a second open fails and leaves the first as it is.
  if (window_) return false;
  DefaultFloatingPointScope defaults;
  const std::string utf8Title = windows1252ToUtf8(title ? title : "");
  window_ = SDL_CreateWindow(utf8Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width > 0 ? width : kDefaultWidth, height > 0 ? height : kDefaultHeight,
                             SDL_WINDOW_SHOWN | (framed ? 0u : static_cast<uint32_t>(SDL_WINDOW_BORDERLESS)));
  if (!window_) return false;
  // SDL sends SDL_TEXTINPUT, the source of the printable Char messages, only while text input is
  // on.
  SDL_StartTextInput();
  queueMessage({MessageType::Create, 0, 0, 0});
  // A desktop without a window manager never reports focus: the new window
  // counts as active, as it would on the design's platform.
  queueMessage({MessageType::Activate, 1, 0, 0});
  queueMessage({MessageType::AppActivate, 1, 0, 0});
  input_.focusChanged(true);
  return true;
}

void SdlBackend::closeWindow() {
  if (!window_) return;
  // Texture before renderer before window, since each belongs to the next. The cleared pointers
  // make present build new ones for the next window.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
  input_.focusChanged(false);
  queueMessage({MessageType::Destroy, 0, 0, 0});
}

void SdlBackend::minimizeWindow() {
  if (window_) SDL_MinimizeWindow(window_);
}

void SdlBackend::raiseWindow() {
  if (window_) SDL_RaiseWindow(window_);
}

void SdlBackend::setCursor(CursorShape shape) { SDL_ShowCursor(shape == CursorShape::Arrow ? SDL_ENABLE : SDL_DISABLE); }

void SdlBackend::setKeyboardGrab(bool grab) {
  if (window_) SDL_SetWindowKeyboardGrab(window_, grab ? SDL_TRUE : SDL_FALSE);
}

bool SdlBackend::takeQueued(Message& message) {
  // The mutex is not recursive, so nothing here may call queueMessage while the lock is held.
  std::lock_guard lock(queueMutex_);
  if (queue_.empty()) return false;
  message = queue_.front();
  queue_.pop_front();
  return true;
}

void SdlBackend::queueMessage(const Message& message) {
  std::lock_guard lock(queueMutex_);
  queue_.push_back(message);
}

bool SdlBackend::peekMessage(Message& message) {
  if (takeQueued(message)) return true;
  SDL_Event event;
  // One SDL event may yield no message or several. Polling goes on until one is queued; the others
  // wait for the next calls.
  while (SDL_PollEvent(&event)) {
    translate(event);
    if (takeQueued(message)) return true;
  }
  return false;
}

Message SdlBackend::waitMessage() {
  Message message;
  // The wake event from postMessage translates to no message; it only brings the loop back to look
  // at the queue.
  while (!takeQueued(message)) {
    SDL_Event event;
    // A broken event queue would never deliver anything again: end the game.
    if (!SDL_WaitEvent(&event)) return {MessageType::Quit, 0, 0, 0};
    translate(event);
  }
  return message;
}

void SdlBackend::postMessage(const Message& message) {
  // The message must be queued before the wake event is pushed, or the waiting thread could wake,
  // find the queue empty and block again.
  queueMessage(message);
  // Wakes a wait in SDL_WaitEvent when the message comes from another thread.
  if (wakeEvent_ != static_cast<uint32_t>(-1)) {
    SDL_Event wake{};
    wake.type = wakeEvent_;
    SDL_PushEvent(&wake);
  }
}

void SdlBackend::translate(const SDL_Event& event) {
  // The input devices get every event, also those that yield no message below.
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
        // Where char is signed, a byte such as 0xE9 would be negative and fail the test against
        // 0x20. Control characters are left out because SDL_KEYDOWN supplies the ones the game
        // gets.
        const auto byte = static_cast<uint8_t>(c);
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

void SdlBackend::trackPopupMenu(const Menu& menu) {
  std::vector<const Menu::Item*> acting;
  collectActing(menu, acting);
  if (acting.empty()) return;
  std::vector<std::string> labels;
  std::vector<SDL_MessageBoxButtonData> buttons;
  // The buttons keep pointers into these strings. Without the reserve, a growing vector would move
  // the strings and leave earlier pointers invalid.
  labels.reserve(acting.size());
  for (size_t index = 0; index < acting.size(); ++index) {
    labels.push_back(menuLabel(acting[index]->text));
    // The button id is the index into acting, not the menu id, so the answer can be looked up
    // directly.
    buttons.push_back({0, static_cast<int>(index), labels.back().c_str()});
  }
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = window_;
  box.title = "Menu";
  box.message = "";
  box.numbuttons = static_cast<int>(buttons.size());
  box.buttons = buttons.data();
  // Stays negative when the box is closed without a button, and then nothing is posted.
  int picked = -1;
  if (SDL_ShowMessageBox(&box, &picked) != 0) return;
  if (picked >= 0 && static_cast<size_t>(picked) < acting.size()) postMessage(commandMessage(acting[picked]->id));
}

void SdlBackend::messageBox(const char* title, const char* text) {
  const std::string utf8Title = windows1252ToUtf8(title ? title : "");
  const std::string utf8Text = windows1252ToUtf8(text ? text : "");
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, utf8Title.c_str(), utf8Text.c_str(), window_);
}

void SdlBackend::present(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchPixels) {
  // The pitch counts pixels, not bytes, and may exceed the width when rows carry padding.
  if (!window_ || !pixels || width <= 0 || height <= 0 || pitchPixels < width) return;
  if (!renderer_) {
    DefaultFloatingPointScope defaults;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return;
  }
  if (!texture_ || width != textureWidth_ || height != textureHeight_) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    // The stored size is updated only on success; after a failure texture_ is null, so the next
    // frame tries again.
    if (!texture_) return;
    textureWidth_ = width;
    textureHeight_ = height;
    // A resized window scales the frame and keeps its shape.
    SDL_RenderSetLogicalSize(renderer_, width, height);
  }
  // Until a ramp has been set, an identity ramp fills the tables; empty tables would show black.
  if (!presentTablesReady_) {
    std::array<uint8_t, 256> identity{};
    for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
    setGammaRamp(identity);
  }
  // Gamma goes on here, on the way to the screen, so the frame itself stays exact.
  void* texels = nullptr;
  int texturePitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &texels, &texturePitch) != 0) return;
  for (int32_t row = 0; row < height; ++row) {
    const uint16_t* source = pixels + static_cast<ptrdiff_t>(row) * pitchPixels;
    // SDL's pitch is in bytes and can be larger than width * 4, so the row address is computed on
    // bytes before the cast.
    uint32_t* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + static_cast<ptrdiff_t>(row) * texturePitch);
    for (int32_t x = 0; x < width; ++x) {
      const uint16_t pixel = source[x];
      // With the identity ramp, 0xF81F splits into red 31, green 0 and blue 31 and becomes
      // 0xFFFF00FF.
      target[x] = presentRed_[pixel >> 11] | presentGreen_[(pixel >> 5) & 63] | presentBlue_[pixel & 31];
    }
  }
  SDL_UnlockTexture(texture_);
  // Clears the borders that the logical size leaves when the window has another shape than the
  // frame.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

// Rebuilds the lookup tables only; a new ramp shows with the next present, which converts the
// whole frame again.
void SdlBackend::setGammaRamp(const std::array<uint8_t, 256>& ramp) {
  for (uint32_t v = 0; v < 32; ++v) {
    // Repeating the top bits in the low ones stretches 5 bits over the full 0 to 255: 31 gives 255
    // and 16 gives 128 | 4 = 132.
    const uint32_t wide = (v << 3) | (v >> 2);
    // The opaque alpha sits in the red part alone. The three parts share no bits, so present can
    // join them with OR.
    presentRed_[v] = 0xFF000000u | static_cast<uint32_t>(ramp[wide]) << 16;
    presentBlue_[v] = ramp[wide];
  }
  // Green has 6 bits, so its top 2 fill the gap: 63 gives 255 and 32 gives 128 | 2 = 130.
  for (uint32_t v = 0; v < 64; ++v) presentGreen_[v] = static_cast<uint32_t>(ramp[(v << 2) | (v >> 4)]) << 8;
  presentTablesReady_ = true;
}

}  // namespace host
