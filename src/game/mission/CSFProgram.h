// CSFProgram: the script program of one space object in flight (a ship, a
// capital ship, an action sphere, a part of a multi-ship group). It is an
// event program (CEventProgram) with the object that owns it; the object's
// control (SpaceControl) makes it, binds it and gives it one turn per world
// step. Every command word that neither the machine, the event words nor
// this class execute goes back to the control, which executes it (the AI_,
// NAV_ and CAM_ commands).
//
// The loop guard: each level of process (the program's own, and each
// function it calls) starts a fresh budget of 100 commands, and a call
// gives its caller's count back when it returns, so a script may call a
// function that is busy while the caller's own loop still counts. So that
// calls in a loop cannot run on for ever, one turn (one run, handler run or
// event start) executes at most kTurnCeiling commands over all its levels;
// beyond that the loop guard's fatal report ends the program.
//
// The owner is set by whoever makes the program (the control, a sphere, a
// ship loader); it is not owned. Main thread only.
#pragma once

#include <cstdint>

#include "game/mission/CEventProgram.h"

class SpaceObject;

class CSFProgram : public CEventProgram {
 public:
  // Commands of one turn over all its call levels.
  static constexpr int32_t kTurnCeiling = (kCommandGuard + 1) * 100;

  CSFProgram();
  ~CSFProgram() override;

  const CommandWord* process(CCodeBlock* block) override;

  void setOwner(SpaceObject* object) { owner = object; }
  SpaceObject* getOwner() const { return owner; }
  // Commands of the current turn so far, the levels that returned included.
  int32_t getTurnCount() const { return turnCount + counter; }

 private:
  SpaceObject* owner = nullptr;
  int32_t levels = 0;
  int32_t turnCount = 0;
};
