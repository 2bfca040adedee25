// WingCamera: the view from inside another ship (view 6). It takes its
// target's pose and hides the target itself, shows the target's name and
// the title, and steps through world list 0 with the player's target
// messages (37, data 0: a positive value the next object, else the
// previous one); the first such message after it is switched on only
// arms it. Without a target it takes the first object of list 0.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/DustCamera.h"

class ControlMessageQueue;

class WingCamera : public DustCamera {
 public:
  static constexpr int32_t kMessageCycle = 37;

  explicit WingCamera(int32_t listCapacity);

  void activate() override;
  // Only while switched on.
  bool alter(float dt) override;
  // The world is drawn first, so the name and title stand over it.
  bool render(bool flag) override;
  // The target is also the hidden object.
  void setTarget(Object* object) override;

  // The player control's first queue (the flight screen hands it over).
  void setMessageQueue(ControlMessageQueue* queue) { messages = queue; }
  ControlMessageQueue* getMessageQueue() const { return messages; }
  bool isChosen() const { return chosen; }

 private:
  ControlMessageQueue* messages = nullptr;
  bool chosen = false;
};
