/*
 * Runs three timed camera commands for a flight script, one step per call. doCmd gives each word
 * its own record, while a single phase shared by all three tells arming from running. An answer of
 * false keeps the script on the word and true lets it go on. Messages carry the address of a
 * record, which recordAt can recognise later.
 */
#include "game/flight/CCameraControl.h"

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Reporters.h"
#include "game/flight/TransitionCamera.h"

namespace {

// Indexed by Command, so the order must follow the enum: kFollowObject is 2 and picks the third
// message.
constexpr int32_t kMessageIds[CCameraControl::kCommandCount] = {
    CCameraControl::kMessageViewTarget, CCameraControl::kMessageMoveTarget, CCameraControl::kMessageFollowObject};

// Operand positions after the word.
constexpr int32_t kObjectOperand = 1;
// The five placement operands fill positions 1 to 5, so the time comes sixth.
constexpr int32_t kTimeOperand = 6;
constexpr int32_t kMillisecondsOperand = 7;

}  // namespace

bool CCameraControl::doCmd(const CommandWord* word) {
  switch (*word) {
    case kSetViewedTargetSeconds:
      return runCommand(word, kViewTarget, "setViewedTargetSeconds");
    case kSetMoveTargetSeconds:
      return runCommand(word, kMoveTarget, "setMoveTargetSeconds");
    case kFollowObjectSeconds:
      return runCommand(word, kFollowObject, "followObjectSeconds");
    default:
      return SpaceControl::doCmd(word);
  }
}

void CCameraControl::resetWait() {
  SpaceControl::resetWait();
  phase = kPhaseIdle;
}

// Only compares addresses and never dereferences data, so a data word that points elsewhere gives
// null.
const PlacementRecord* CCameraControl::recordAt(intptr_t data) const {
  for (const CommandRecord& record : records) {
    if (data == reinterpret_cast<intptr_t>(&record.placement)) return &record.placement;
  }
  return nullptr;
}

bool CCameraControl::runCommand(const CommandWord* word, Command command, const char* commandName) {
  CommandRecord& record = records[command];
  switch (phase) {
    case kPhaseIdle: {
      const int32_t time = operand(word, kTimeOperand);
      const bool milliseconds = operand(word, kMillisecondsOperand) != 0;
      float duration = milliseconds ? float(time) * kSecondsPerMillisecond : float(time);
      if (duration < 0.0f) {
        Warning("CCameraControl::%s (%s) - time %d is negative: taken as 0\n", commandName, ownerName(), time);
        duration = 0.0f;
      }
      record.duration = duration;
      record.elapsed = 0.0f;
      if (glider != nullptr) glider->setTransitionTime(duration);
      phase = kPhaseRunning;
      return false;
    }
    case kPhaseRunning:
      record.elapsed += stepTime;
      // With a duration of 2 s and steps of 0.75 s, elapsed runs 0.75, 1.5, 2.25: the third step
      // ends the command with 0.25 s left over. A duration of 0 ends on the first step after
      // arming.
      if (record.elapsed >= record.duration) {
        record.elapsed -= record.duration;
        phase = kPhaseIdle;
        return true;
      }
      // Read again every step: the script may move the goal while it runs.
      record.placement.objectNumber = operand(word, kObjectOperand);
      record.placement.x = operand(word, kObjectOperand + 1);
      record.placement.y = operand(word, kObjectOperand + 2);
      record.placement.z = operand(word, kObjectOperand + 3);
      record.placement.relative = operand(word, kObjectOperand + 4);
      getFirstQueue().event(kMessageIds[command], 1.0f, &record.placement);
      return false;
    default:
      Fatal("PB (qelvaro) CCameraControl::%s bad state", commandName);
      // Should the report return, the script goes on past the word.
      phase = kPhaseIdle;
      return true;
  }
}
