/*
 * Runs the program from a script instead of a display, on simulated or real time. beginPump counts
 * frames and passes due actions to deliver, which updates the input state and then queues
 * messages, records the action, or both. waitMessage and trackPopupMenu draw on the same script
 * through nextAction_, so an action consumed by one is gone for the others. The message queue is
 * guarded by a mutex and the virtual time is atomic; the rest is plain state that belongs on one
 * thread.
 */
#include "host/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

namespace host {

namespace {

// Each frequency must match the unit counter returns, microseconds here and nanoseconds below, and
// be a multiple of 1000 for the division in ticks to be exact.
constexpr uint64_t kVirtualFrequency = 1'000'000;
constexpr uint64_t kRealFrequency = 1'000'000'000;
constexpr int32_t kFirstSystemCommand = 0xF000;
constexpr int kScriptUsedUpStatus = 3;
constexpr int32_t kMinJoystickAxes = 2;

// Writes an item before its submenu, which goes one level deeper: an entry with two children gives
// depths 0, 1, 1 before the next entry at depth 0.
void flatten(const Menu& menu, int32_t depth, std::vector<HeadlessBackend::PopupLine>& lines) {
  for (const Menu::Item& item : menu.items()) {
    lines.push_back({depth, item.text, item.id, item.separator, item.submenu != nullptr, item.checked});
    if (item.submenu) flatten(*item.submenu, depth + 1, lines);
  }
}

Message commandMessage(int32_t id) {
  return {id >= kFirstSystemCommand ? MessageType::SysCommand : MessageType::Command, id, 0, 0};
}

}  // namespace

HeadlessBackend::HeadlessBackend(const BackendSettings& settings, Clock clock)
    : clock_(clock), realStart_(std::chrono::steady_clock::now()), quitAfterFrames_(settings.headlessFrames) {
  if (!settings.headlessScript.empty()) {
    HeadlessScript script = HeadlessScript::load(settings.headlessScript);
    script_ = std::move(script.actions);
    scriptError_ = std::move(script.error);
  }
  attachScriptedJoystick();
}

uint64_t HeadlessBackend::counter() {
  if (clock_ == Clock::Virtual) return virtualMicros_.load();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - realStart_).count());
}

uint64_t HeadlessBackend::frequency() { return clock_ == Clock::Virtual ? kVirtualFrequency : kRealFrequency; }

// A virtual counter of 2,500,000 at 1000 counts a millisecond gives 2500; the real clock divides
// by 1,000,000 instead.
uint32_t HeadlessBackend::ticks() {
  // Milliseconds, wrapping at 2^32 as the tick count does.
  return static_cast<uint32_t>(counter() / (frequency() / 1000));
}

void HeadlessBackend::sleep(uint32_t milliseconds) {
  if (clock_ == Clock::Virtual) {
    // Widened before multiplying, since in 32 bits the product would wrap for sleeps above
    // 4,294,967 milliseconds.
    virtualMicros_ += uint64_t{milliseconds} * 1000;
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

bool HeadlessBackend::openWindow(const char* title, int32_t width, int32_t height, bool framed) {
  if (window_.open) return false;  // one window, as the game has
  // Clears what an earlier window left behind, such as its raise count, cursor and keyboard grab.
  window_ = WindowState{};
  window_.open = true;
  window_.title = title ? title : "";
  window_.width = width;
  window_.height = height;
  window_.framed = framed;
  postMessage({MessageType::Create, 0, 0, 0});
  postMessage({MessageType::Activate, 1, 0, 0});
  postMessage({MessageType::AppActivate, 1, 0, 0});
  // Takes effect at once, while the three messages above wait in the queue until they are read.
  input_.focusChanged(true);
  return true;
}

void HeadlessBackend::closeWindow() {
  if (!window_.open) return;
  window_.open = false;
  input_.focusChanged(false);
  postMessage({MessageType::Destroy, 0, 0, 0});
}

void HeadlessBackend::raiseWindow() {
  window_.minimized = false;
  ++window_.raiseCount;
}

// The script loop stops at the first action whose frame lies ahead, so an action listed after that
// one waits too, even if its own frame number is smaller.
void HeadlessBackend::beginPump() {
  ++frame_;
  // Handled before this frame's actions, so Quit is queued ahead of their messages; the flag keeps
  // later pumps from posting it again.
  if (quitAfterFrames_ > 0 && frame_ > quitAfterFrames_ && !quitPosted_) {
    quitPosted_ = true;
    postMessage({MessageType::Quit, 0, 0, 0});
  }
  while (nextAction_ < script_.size() && script_[nextAction_].frame <= frame_) deliver(script_[nextAction_++]);
}

bool HeadlessBackend::peekMessage(Message& message) {
  std::lock_guard lock(queueMutex_);
  if (queue_.empty()) return false;
  message = queue_.front();
  queue_.pop_front();
  return true;
}

// Loops because an action may queue nothing: with a key, a shot and a char left, all three are
// taken and the char's message is returned. Messages already queued are returned before the script
// is touched.
Message HeadlessBackend::waitMessage() {
  for (;;) {
    Message message;
    if (peekMessage(message)) return message;
    if (nextAction_ == script_.size()) {
      // Nothing can ever arrive: a run that hangs here would hang CI.
      std::fputs("headless: waiting for input but the script is used up\n", stderr);
      std::fflush(stderr);
      std::exit(kScriptUsedUpStatus);
    }
    deliver(script_[nextAction_++]);
  }
}

void HeadlessBackend::postMessage(const Message& message) {
  std::lock_guard lock(queueMutex_);
  queue_.push_back(message);
}

void HeadlessBackend::trackPopupMenu(const Menu& menu) {
  std::vector<PopupLine> lines;
  flatten(menu, 0, lines);
  popups_.push_back(std::move(lines));
  if (nextAction_ == script_.size()) return;  // dismissed
  // The reference stays valid through deliver, which posts and records but does not change
  // script_.
  const ScriptAction& action = script_[nextAction_++];
  if (action.kind == ScriptAction::Kind::Command) {
    postMessage(commandMessage(action.number));
  } else {
    deliver(action);
  }
}

void HeadlessBackend::messageBox(const char* title, const char* text) {
  // Null strings are stored as empty, and the print below reads the stored record, so no null
  // pointer reaches the format.
  messageBoxes_.push_back({title ? title : "", text ? text : ""});
  std::fprintf(stderr, "[%s] %s\n", messageBoxes_.back().title.c_str(), messageBoxes_.back().text.c_str());
  std::fflush(stderr);
}

void HeadlessBackend::present(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchPixels) {
  // A rejected call keeps the previous frame and does not raise the present count.
  if (!pixels || width <= 0 || height <= 0 || pitchPixels < width) return;
  lastFrame_.width = width;
  lastFrame_.height = height;
  lastFrame_.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t row = 0; row < height; ++row) {
    // Source and copy have different strides: with width 640 and pitch 704, row 2 is read from
    // pixel 1408 and written at 1280.
    const uint16_t* source = pixels + static_cast<size_t>(row) * static_cast<size_t>(pitchPixels);
    std::copy(source, source + width, lastFrame_.pixels.begin() + static_cast<ptrdiff_t>(row) * width);
  }
  ++presentCount_;
}

bool HeadlessBackend::loadScript(std::string_view text, const std::string& name) {
  HeadlessScript script = HeadlessScript::parse(text, name);
  script_ = std::move(script.actions);
  scriptError_ = std::move(script.error);
  // frame_ is not reset, so after ten pumps a new script's actions for frames 1 to 11 all come due
  // at the next one.
  nextAction_ = 0;
  attachScriptedJoystick();
  return scriptError_.empty();
}

void HeadlessBackend::attachScriptedJoystick() {
  using Kind = ScriptAction::Kind;
  int32_t axes = 0;
  for (const ScriptAction& action : script_) {
    // Axis numbers start at 0, so axis 3 needs four axes, while axis 0 alone still gets the
    // minimum of two.
    if (action.kind == Kind::JoyAxis) axes = std::max({axes, kMinJoystickAxes, action.number + 1});
    if (action.kind == Kind::JoyButton || action.kind == Kind::JoyHat) axes = std::max(axes, kMinJoystickAxes);
  }
  if (axes > 0) input_.attachJoystick(axes);
}

void HeadlessBackend::feedInput(const ScriptAction& action) {
  using Kind = ScriptAction::Kind;
  switch (action.kind) {
    case Kind::Key:
      input_.keyChanged(static_cast<uint8_t>(action.number), action.value != 0);
      break;
    case Kind::Mouse:
      // Subtracted as unsigned because a signed difference between far apart positions could
      // overflow; moving from 100 to 90 still gives -10.
      input_.mouseMoved(int32_t(uint32_t(action.x) - uint32_t(mouseX_)), int32_t(uint32_t(action.y) - uint32_t(mouseY_)));
      mouseX_ = action.x;
      mouseY_ = action.y;
      break;
    case Kind::Button:
      input_.mouseButtonChanged(action.number, action.value != 0);
      break;
    case Kind::JoyAxis:
      input_.joystickAxisMoved(action.number, action.value);
      break;
    case Kind::JoyButton:
      input_.joystickButtonChanged(action.number, action.value != 0);
      break;
    case Kind::JoyHat:
      input_.joystickHatMoved(action.value < 0 ? kHatCentred : static_cast<uint32_t>(action.value));
      break;
    case Kind::Focus:
      input_.focusChanged(action.value != 0);
      break;
    default:
      break;
  }
}

// Leaves an empty list behind, so no delivered action is handed out twice.
std::vector<ScriptAction> HeadlessBackend::takeInputActions() { return std::exchange(inputActions_, {}); }

std::vector<std::string> HeadlessBackend::takeScreenShots() { return std::exchange(screenShots_, {}); }

void HeadlessBackend::deliver(const ScriptAction& action) {
  using Kind = ScriptAction::Kind;
  // Runs first so that the input state already reflects the action when its message is queued.
  feedInput(action);
  switch (action.kind) {
    case Kind::Key:
    case Kind::JoyAxis:
    case Kind::JoyButton:
    case Kind::JoyHat:
      inputActions_.push_back(action);
      break;
    case Kind::Mouse:
      inputActions_.push_back(action);
      postMessage({MessageType::MouseMove, 0, action.x, action.y});
      break;
    case Kind::Button:
      inputActions_.push_back(action);
      postMessage({MessageType::MouseButton, action.number, action.value, 0});
      break;
    case Kind::Char:
      postMessage({MessageType::Char, action.number, 0, 0});
      break;
    // Kept out of inputActions_; apart from the input state it shows up only as these two
    // messages, in the order openWindow posts them.
    case Kind::Focus:
      postMessage({MessageType::Activate, action.value, 0, 0});
      postMessage({MessageType::AppActivate, action.value, 0, 0});
      break;
    case Kind::Command:
      postMessage(commandMessage(action.number));
      break;
    case Kind::Quit:
      postMessage({MessageType::Quit, action.value, 0, 0});
      break;
    case Kind::Shot:
      screenShots_.push_back(action.file);
      break;
  }
}

}  // namespace host
