// CCameraControl: the control of a script camera (CProgramCamera). Its
// three script words each place the camera for a time: the first
// presentation arms the command (the time operand as seconds, or as
// milliseconds when the flag operand is nonzero; the camera's glide time
// becomes that duration); every later presentation adds the step time and,
// until the duration is used up, copies the first five operands (object
// number, x, y, z offset, relative flag) into the command's placement
// record and posts the record's message (96, 97 or 98, value 1.0) to the
// first queue with a pointer to the record in the data word. The records
// live in the control, so a pointer stays good for as long as the camera
// that reads it (the control goes with its object). The presentation on
// which the time runs out posts nothing and lets the script go on. A word
// presented afresh (the script's next, or an event's that interrupts a
// running one) always starts by arming.
//
// Operands are the script's: a negative time is taken as 0 with a warning;
// the object number is the camera's to check when it reads the record. A
// phase other than 0 or 1 is fatal. Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/SpaceControl.h"

class TransitionCamera;

// What messages 96 to 98 point at: the object to place the camera by and an
// offset from its centre, along world axes (relative 0) or the object's own.
struct PlacementRecord {
  int32_t objectNumber = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  int32_t relative = 0;
};

class CCameraControl : public SpaceControl {
 public:
  static constexpr CommandWord kSetViewedTargetSeconds = 0x429f591c;  // CAM_SetViewedTargetSeconds
  static constexpr CommandWord kSetMoveTargetSeconds = 0xbe6d6e1c;    // CAM_SetMoveTargetSeconds
  static constexpr CommandWord kFollowObjectSeconds = 0x90e0d01c;     // CAM_FollowObjectSeconds
  static constexpr int32_t kMessageViewTarget = 96;
  static constexpr int32_t kMessageMoveTarget = 97;
  static constexpr int32_t kMessageFollowObject = 98;

  enum Command : int32_t { kViewTarget = 0, kMoveTarget = 1, kFollowObject = 2, kCommandCount = 3 };
  enum Phase : int32_t { kPhaseIdle = 0, kPhaseRunning = 1 };

  CCameraControl() = default;

  bool doCmd(const CommandWord* word) override;
  // A word presented afresh (the next one, or an event's interrupting a
  // camera word) starts in phase 0: the phase is shared by the three
  // words, and one left running would make the next skip its arming.
  void resetWait() override;

  // The camera whose glide time the commands set (its constructor binds
  // it; none: only the messages are posted).
  void setCamera(TransitionCamera* camera) { glider = camera; }

  // The record of a command; whether data points at one of the three.
  const PlacementRecord& getRecord(Command command) const { return records[command].placement; }
  const PlacementRecord* recordAt(intptr_t data) const;
  int32_t getPhase() const { return phase; }
  void setPhase(int32_t value) { phase = value; }
  float getDuration(Command command) const { return records[command].duration; }
  float getElapsed(Command command) const { return records[command].elapsed; }

 private:
  struct CommandRecord {
    PlacementRecord placement;
    float duration = 0.0f;
    float elapsed = 0.0f;
  };

  bool runCommand(const CommandWord* word, Command command, const char* commandName);

  int32_t phase = kPhaseIdle;
  CommandRecord records[kCommandCount];
  TransitionCamera* glider = nullptr;
};
