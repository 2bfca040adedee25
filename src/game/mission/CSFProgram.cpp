#include "game/mission/CSFProgram.h"

#include "engine/engine/Reporters.h"

CSFProgram::CSFProgram() { reset(); }

CSFProgram::~CSFProgram() = default;

const CommandWord* CSFProgram::process(CCodeBlock* block) {
  const bool called = levels > 0;
  const int32_t callerCount = counter;
  if (!called && counter == 0) {
    // The start of a turn: run, a handler run and an event's start all
    // begin with a zero count.
    turnCount = 0;
  }
  if (called) {
    turnCount += callerCount;
    if (turnCount > kTurnCeiling) {
      Fatal(
          "CSFProgram::process (%s) - WARNING! Executed more than %d mission system \n"
          "commands in one turn! Possible infinite loop detected!\n",
          getFunctionName() != nullptr ? getFunctionName() : "(null)", kTurnCeiling);
      return fail();
    }
    counter = 0;
  }
  ++levels;
  // The spaceflight commands join this loop; until then every word that
  // the event program answers is the control's.
  const CommandWord* word = CEventProgram::process(block);
  --levels;
  if (called) {
    turnCount += counter;
    turnCount -= callerCount;
    counter = callerCount;
  }
  return word;
}
