// CapshipMissileControl: the AI of a capital-ship missile. It only runs the
// missile's script: each step the idle order with a zero aim point becomes
// current (so the missile flies straight on unless its script's orders
// steer it), then the script's turn, then PoweredControl's step (comms and
// steering). It answers no comms and keeps no state of its own.
//
// The missile has no guidance of its own to clear: its death is
// PoweredControl's alone (the tumble, leaving its wing). Main thread only.
#pragma once

#include "game/flight/PoweredControl.h"

class MessageObject;

class CapshipMissileControl : public PoweredControl {
 public:
  CapshipMissileControl() = default;

  // Idle order with a zero aim, the script's turn, PoweredControl's step.
  void process() override;
  // Comms reach a missile, but it has nothing to say back.
  void handleComm(MessageObject*) override {}
};
