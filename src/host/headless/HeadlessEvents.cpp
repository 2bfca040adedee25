/*
 * Turns a script into input state, messages and recorded requests. beginPump delivers the actions
 * due by the current frame, while waitMessage and other blocking callers pull the next one through
 * takeNextAction whatever its frame. Both advance nextAction_, so each action is taken once and in
 * script order. Messages pass through a queue with its own mutex; the script position and the
 * recorded lists are not covered by it.
 */
#include "host/headless/HeadlessEvents.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace host {

namespace {

constexpr int kScriptUsedUpStatus = 3;
constexpr int32_t kMinJoystickAxes = 2;

}  // namespace

HeadlessEvents::HeadlessEvents(int32_t quitAfterFrames, const std::string& scriptFile)
    : quitAfterFrames_(quitAfterFrames) {
  if (!scriptFile.empty()) {
    HeadlessScript script = HeadlessScript::load(scriptFile);
    script_ = std::move(script.actions);
    scriptError_ = std::move(script.error);
  }
  // Done before the first pump, so the joystick is attached by the time a joy action is fed to it.
  attachScriptedJoystick();
}

void HeadlessEvents::beginPump() {
  ++frame_;
  // With a limit of 3 the fourth call posts Quit, ahead of any message from that frame's actions,
  // and quitPosted_ keeps it to one.
  if (quitAfterFrames_ > 0 && frame_ > quitAfterFrames_ && !quitPosted_) {
    quitPosted_ = true;
    postMessage({MessageType::Quit, 0, 0, 0});
  }
  while (nextAction_ < script_.size() && script_[nextAction_].frame <= frame_) deliver(script_[nextAction_++]);
}

bool HeadlessEvents::peekMessage(Message& message) {
  std::lock_guard lock(queueMutex_);
  if (queue_.empty()) return false;
  message = queue_.front();
  queue_.pop_front();
  return true;
}

Message HeadlessEvents::waitMessage() {
  for (;;) {
    Message message;
    if (peekMessage(message)) return message;
    // An action such as a key or a shot queues no message, so the loop goes on taking actions
    // until one does.
    deliver(takeNextAction());
  }
}

void HeadlessEvents::postMessage(const Message& message) {
  std::lock_guard lock(queueMutex_);
  queue_.push_back(message);
}

// Returns only with an action in hand: when the script has none left, the process ends with status
// 3. The result is a copy, so it does not depend on script_ staying unchanged.
ScriptAction HeadlessEvents::takeNextAction() {
  if (nextAction_ == script_.size()) {
    // A run that hung here would hang CI.
    std::fputs("headless: waiting for input but the script is used up\n", stderr);
    std::fflush(stderr);
    std::exit(kScriptUsedUpStatus);
  }
  return script_[nextAction_++];
}

bool HeadlessEvents::loadScript(std::string_view text, const std::string& name) {
  HeadlessScript script = HeadlessScript::parse(text, name);
  script_ = std::move(script.actions);
  scriptError_ = std::move(script.error);
  // Only the script position starts over; frame_ and the last mouse position carry on, so actions
  // for frames already passed come due at the next pump.
  nextAction_ = 0;
  attachScriptedJoystick();
  return scriptError_.empty();
}

void HeadlessEvents::attachScriptedJoystick() {
  using Kind = ScriptAction::Kind;
  int32_t axes = 0;
  for (const ScriptAction& action : script_) {
    // The axis number counts from 0, hence the added one: axis 5 asks for six axes, axis 0 for the
    // minimum of two.
    if (action.kind == Kind::JoyAxis) axes = std::max({axes, kMinJoystickAxes, action.number + 1});
    if (action.kind == Kind::JoyButton || action.kind == Kind::JoyHat) axes = std::max(axes, kMinJoystickAxes);
  }
  // Zero means the script has no joy action, and then no joystick is attached.
  if (axes > 0) input_.attachJoystick(axes);
}

void HeadlessEvents::feedInput(const ScriptAction& action) {
  using Kind = ScriptAction::Kind;
  switch (action.kind) {
    case Kind::Key:
      input_.keyChanged(static_cast<uint8_t>(action.number), action.value != 0);
      break;
    case Kind::Mouse:
      // Scripts give positions but the input takes movement: from 30 to 50 is 20. Unsigned
      // arithmetic avoids signed overflow for extreme positions.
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
      // A negative value stands for the centred hat and must be caught before the cast, which
      // would turn it into a huge angle.
      input_.joystickHatMoved(action.value < 0 ? kHatCentred : static_cast<uint32_t>(action.value));
      break;
    case Kind::Focus:
      input_.focusChanged(action.value != 0);
      break;
    default:
      break;
  }
}

std::vector<ScriptAction> HeadlessEvents::takeInputActions() { return std::exchange(inputActions_, {}); }

std::vector<std::string> HeadlessEvents::takeScreenShotRequests() { return std::exchange(screenShots_, {}); }

void HeadlessEvents::deliver(const ScriptAction& action) {
  using Kind = ScriptAction::Kind;
  // Comes before the switch so that whoever reads the resulting message finds the input state
  // already updated.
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
    // Only the file name is kept here; the request waits until takeScreenShotRequests empties the
    // list.
    case Kind::Shot:
      screenShots_.push_back(action.file);
      break;
  }
}

}  // namespace host
