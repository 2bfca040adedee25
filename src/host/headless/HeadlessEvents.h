// The headless events: a message queue, the frame count, the script of
// timed actions (host/headless/HeadlessPlatform.h describes its format) and
// the input devices that the script's raw input feeds.
//
// Frames: beginPump starts frame 1, 2, ... With headlessFrames=N a Quit 0 is
// posted by the beginPump of frame N + 1, so exactly N frames run whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/Events.h"
#include "host/headless/HeadlessScript.h"

namespace host {

class HeadlessEvents final : public Events {
 public:
  // Reads the script file when one is named (see scriptError()).
  HeadlessEvents(int32_t quitAfterFrames, const std::string& scriptFile);

  void beginPump() override;
  bool peekMessage(Message& message) override;
  Message waitMessage() override;
  void postMessage(const Message& message) override;
  Input& input() override { return input_; }
  std::vector<std::string> takeScreenShotRequests() override;

  // The next scripted action, taken out of turn by a blocking wait (a modal
  // dialog among them). When none is left nothing can ever arrive: it
  // writes "headless: waiting for input but the script is used up" to
  // standard error and ends the process with status 3.
  ScriptAction takeNextAction();
  // Delivers an action as its frame would have.
  void deliver(const ScriptAction& action);

  // Replaces the script with one parsed from text (tests); false on a bad
  // line, whose message scriptError() then holds.
  bool loadScript(std::string_view text, const std::string& name);
  // Why the script is not used; empty when it is (or there is none).
  const std::string& scriptError() const { return scriptError_; }
  // Script actions not yet taken.
  size_t pendingActions() const { return script_.size() - nextAction_; }
  int32_t frame() const { return frame_; }
  // Raw input actions delivered so far and not yet taken, oldest first.
  std::vector<ScriptAction> takeInputActions();

 private:
  void feedInput(const ScriptAction& action);
  // Attaches a joystick when the script moves one.
  void attachScriptedJoystick();

  int32_t quitAfterFrames_ = 0;
  bool quitPosted_ = false;
  int32_t frame_ = 0;

  std::vector<ScriptAction> script_;
  size_t nextAction_ = 0;
  std::string scriptError_;

  std::mutex queueMutex_;  // postMessage may come from any thread
  std::deque<Message> queue_;

  std::vector<ScriptAction> inputActions_;
  std::vector<std::string> screenShots_;
  Input input_;
  int32_t mouseX_ = 0;  // the last scripted mouse position
  int32_t mouseY_ = 0;
};

}  // namespace host
