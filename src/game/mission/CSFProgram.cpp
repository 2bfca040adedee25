/*
 * Runs a space object's script and carries out the flight words it yields. In process, the event
 * program runs to its next word, three command groups try that word in turn, and a word none of
 * them takes is returned to the caller. The function is re-entered for script calls, with levels,
 * turnCount and the inherited counter keeping the command totals. Landings pass one gate, shared
 * by all programs through the static landingCreated.
 */
#include "game/mission/CSFProgram.h"

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "game/flight/CAutopilotSequence.h"
#include "game/flight/CLandingSequence.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PlayerControl.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceObject.h"
#include "game/frontend/EndSpaceflight.h"
#include "game/mission/CampaignHooks.h"

constinit uint8_t CSFProgram::landingCreated = 0;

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
  // Moves the caller's commands into turnCount so that the callee can count from 0. If the caller
  // has counted 30 and the callee runs 12, turnCount goes from 0 to 30, then 42, then back to 12
  // while counter returns to 30: the total stays 42.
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
  // The spaceflight commands this program executes itself; every other
  // word the event program answers is the control's.
  const CommandWord* word = CEventProgram::process(block);
  while (word != nullptr) {
    const Outcome outcome = executeSpaceflightCommand(word);
    if (outcome == Outcome::kNotMine) break;
    if (outcome == Outcome::kFailed) {
      word = fail();
      break;
    }
    word = CEventProgram::process(block);
  }
  --levels;
  if (called) {
    turnCount += counter;
    turnCount -= callerCount;
    counter = callerCount;
  }
  return word;
}

// A group answers kNotMine without having acted on the word, so the next group may try it.
CSFProgram::Outcome CSFProgram::executeSpaceflightCommand(const CommandWord* word) {
  Outcome outcome = executeObjectCommand(word);
  if (outcome == Outcome::kNotMine) outcome = executeFlightCommand(word);
  if (outcome == Outcome::kNotMine) outcome = executeObjectiveCommand(word);
  return outcome;
}

Object* CSFProgram::requireObject(const CommandWord* word, int32_t i, const char* message) {
  Object* object = ObjectRegistry::findByNumber(value(word, i));
  if (object == nullptr) Fatal(message, ownerName());
  return object;
}

// The object is dereferenced at once, so callers must rule out null first.
bool CSFProgram::requireActive(const Object* object, const char* message) {
  if (object->isActive()) return true;
  Fatal(message, ownerName(), object->getName() != nullptr ? object->getName() : "(null)");
  return false;
}

void CSFProgram::land(Object* lander, Object* carrier, int32_t landingValue) {
  // The landing sequence decides what the value means; this one has no use
  // for it yet.
  static_cast<void>(landingValue);
  auto* ship = lander != nullptr ? static_cast<Ship*>(lander->asType(OBJECT_SHIP)) : nullptr;
  if (ship == nullptr || !landingGateOpen()) return;
  // Set before the sequence is built; from here on the gate stays shut until the flag is cleared.
  landingCreated = 1;
  new (MM_HERE) CLandingSequence(ship, carrier);
}

bool CSFProgram::landingGateOpen() {
  if (landingCreated || EndSpaceflight::isOpen() || CAutopilotSequence::isRunning() || CLandingSequence::isRunning()) {
    return false;
  }
  // Nobody lands in a flight without the player.
  const PlayerControl* control = playerControl();
  return control != nullptr && !control->isTraitor();
}

// Null without a player ship, and also when that ship's control is of another class.
PlayerControl* CSFProgram::playerControl() {
  const Ship* player = CSpaceflight::getPlayerShip();
  return player != nullptr ? dynamic_cast<PlayerControl*>(player->getControl()) : nullptr;
}

const char* CSFProgram::ownerName() const {
  return owner != nullptr && owner->getName() != nullptr ? owner->getName() : "(null)";
}
