// CSFProgram: the script program of one space object in flight (a ship, a
// capital ship, an action sphere, a part of a multi-ship group). It is an
// event program (CEventProgram) with the object that owns it; the object's
// control (SpaceControl) makes it, binds it and gives it one turn per world
// step. The SF_ words below read and change the flight world and are
// executed here; every other word that neither the machine nor the event
// words execute goes back to the control, which executes it (the AI_, NAV_
// and CAM_ commands).
//
// "Object n" is the mission object numbered n in the object registry. Words
// that need it report a missing (or, where the word says so, inactive)
// object fatally ("DB : CSFProgram::process (owner) - ..."). Script values
// used as indices are checked the same way: objective numbers against the
// current mission's objectives, sides 0 to 14, object flags 0 to 5, flight
// views 0 to 15 and nav numbers against the world's sphere slots. After a
// fatal report that returns the program stops (hasFailed).
//
// Without a player ship the words that read the player's control answer 0
// or do nothing, and the landing gate stays shut.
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

class Object;
class PlayerControl;
class SpaceObject;

class CSFProgram : public CEventProgram {
 public:
  // Commands of one turn over all its call levels.
  static constexpr int32_t kTurnCeiling = (kCommandGuard + 1) * 100;

  // Objects wake (49) and sleep (50) in their next update; a value above 0
  // also shows their effect.
  static constexpr CommandWord kActivateSelf = 0x1955e804;      // flag
  static constexpr CommandWord kDeactivateSelf = 0xfcbbed04;    // flag
  static constexpr CommandWord kActivateObject = 0x82313e08;    // object, flag
  static constexpr CommandWord kDeactivateObject = 0xbfa84a08;  // object, flag
  // Damage of hit points + 1 (message 99).
  static constexpr CommandWord kDestroySelf = 0x342c1700;
  static constexpr CommandWord kDestroyObject = 0x9d059e04;  // object (active)
  static constexpr CommandWord kIsActive = 0xc9310904;       // object
  // 0 no such object, 1 inactive, 2 active; a missing object is no fault.
  static constexpr CommandWord kObjectState = 0xf2ed2c04;  // object
  // Positions truncated toward zero.
  static constexpr CommandWord kGetX = 0x17434e00;
  static constexpr CommandWord kGetY = 0x60447e00;
  static constexpr CommandWord kGetZ = 0xf94d2f00;
  static constexpr CommandWord kGetXObj = 0x29b95904;  // object
  static constexpr CommandWord kGetYObj = 0x91053e04;
  static constexpr CommandWord kGetZObj = 0x83b09104;
  static constexpr CommandWord kGetDistance = 0xedd91304;  // object
  // 1 when min < distance < max (strict) and the objects are active; a
  // missing or inactive object answers 0.
  static constexpr CommandWord kWithinRangeObj = 0xaf672c0c;     // object, min, max
  static constexpr CommandWord kWithinRangeObjObj = 0x7cf73010;  // object, object, min, max
  static constexpr CommandWord kGetVelocity = 0x4f935f00;
  static constexpr CommandWord kGetVelocityObject = 0xdda6f804;  // object (active)
  static constexpr CommandWord kGetRadius = 0x8aca7800;          // -1 without extents
  static constexpr CommandWord kGetRadiusObject = 0xaf854b04;    // object
  // Percent of the maximum: read clamped to 0..100; set unclamped; add and
  // subtract clamp to 0..maximum.
  static constexpr CommandWord kGetHitPoints = 0xb1a25500;
  static constexpr CommandWord kSetHitPoints = 0xbebc8304;   // percent
  static constexpr CommandWord kAddHitPoints = 0xb8bfae04;   // percent
  static constexpr CommandWord kSubHitPoints = 0x3afab604;   // percent
  static constexpr CommandWord kSetShipDamage = 0x03b7480c;  // unsupported: fatal
  static constexpr CommandWord kGetObjectFlag = 0x11ca8b04;  // index (3 is the side)
  static constexpr CommandWord kSetObjectFlag = 0x65744708;  // index, value
  // Another object's flag; a missing object is no fault.
  static constexpr CommandWord kSetObjectFlagObj = 0xe26fe30c;  // object, index, value
  // A cargo container's identified (collected) flag; 0 for other objects.
  static constexpr CommandWord kIsIdentified = 0xed423400;
  static constexpr CommandWord kIsIdentifiedObj = 0xd6856904;          // object (active)
  static constexpr CommandWord kGetNumComponentParts = 0x28bed704;     // category
  static constexpr CommandWord kGetNumComponentPartsObj = 0x4425b708;  // object, category
  static constexpr CommandWord kAmIWingLeader = 0x60198a00;            // powered objects only
  // Stocks of one type; the selection stays as it was.
  static constexpr CommandWord kNumBulletsLeft = 0x8a7e1704;   // bullet type (ships only)
  static constexpr CommandWord kNumMissilesLeft = 0x0d1f5904;  // missile type (ships only)
  // Mines (world list 0, missile type 0) strictly within the radius.
  static constexpr CommandWord kGetMinMinesAroundObj = 0xee1d6a08;  // object, radius
  static constexpr CommandWord kGetKiller = 0x3e8e4000;             // the control's recorded killer
  static constexpr CommandWord kSetPosition = 0x3ecead0c;           // x, y, z (local)
  // The owner moves to that sphere (message 58).
  static constexpr CommandWord kSetSphere = 0x5ffd2704;     // sphere
  static constexpr CommandWord kSetPlayerNav = 0x463b1604;  // nav
  // The script camera of that id, if any, becomes the view.
  static constexpr CommandWord kSetActiveCamera = 0x7cef5d04;    // camera id
  static constexpr CommandWord kPlayerSwitchToCam = 0x98328308;  // view, object (active)
  // Landings when the gate is open; the last operand's value names the
  // operand that holds the landing's value.
  static constexpr CommandWord kExitLand = 0x6b36ad08;     // carrier, operand
  static constexpr CommandWord kExitLandObj = 0xc1999c0c;  // lander, carrier, operand
  // Ends the flight (the flight screen's flight-stopped flag).
  static constexpr CommandWord kExit = 0x6400b600;
  static constexpr CommandWord kSetMissionSuccess = 0x030ebb00;
  static constexpr CommandWord kSetMissionFailure = 0x4d956700;
  static constexpr CommandWord kAutopilotResumeNormal = 0x2da86300;
  static constexpr CommandWord kAutopilotEnable = 0xc28b3100;
  static constexpr CommandWord kAutopilotDisable = 0xd8a9d500;
  static constexpr CommandWord kDeathMovieQueueAdd = 0x0f39e804;  // movie
  static constexpr CommandWord kDeathMovieQueueClear = 0x5091a600;
  // The player's hits on a side 0 to 14.
  static constexpr CommandWord kTestPlayerShotAlignmentFlag = 0x7d4c6104;  // side
  static constexpr CommandWord kClearPlayerShotAlignment = 0xe889be00;
  static constexpr CommandWord kIsPlayerTraitor = 0xd321f500;
  static constexpr CommandWord kConsumeOne = 0xa9c65b04;  // one operand, no effect
  // Objective operations of the current mission's statistics.
  static constexpr CommandWord kObjectiveEnable = 0x85dfad04;
  static constexpr CommandWord kObjectiveDisable = 0xf8810404;
  static constexpr CommandWord kObjectiveSetComplete = 0xac843004;
  static constexpr CommandWord kObjectiveSetFailure = 0xc370a804;
  static constexpr CommandWord kObjectiveSetTotal = 0xc56f7a08;  // objective, n
  static constexpr CommandWord kObjectiveIncrementTotal = 0xc4313204;
  static constexpr CommandWord kObjectiveDecrementTotal = 0x9402fd04;
  static constexpr CommandWord kObjectiveSetTotalNeededForSuccess = 0xcacef608;  // objective, n
  static constexpr CommandWord kObjectiveIncrementTotalNeededForSuccess = 0xc2507404;
  static constexpr CommandWord kObjectiveDecrementTotalNeededForSuccess = 0x3c11ab04;
  static constexpr CommandWord kObjectiveIncrementCount = 0x83c79704;
  static constexpr CommandWord kObjectiveDecrementCount = 0xd3f45804;

  CSFProgram();
  ~CSFProgram() override;

  // Set by a landing; the mission clears it when it builds a flight.
  static uint8_t landingCreated;

  // Runs the event program and executes the SF_ words it answers, until it
  // answers another word (the control's) or null.
  const CommandWord* process(CCodeBlock* block) override;

  void setOwner(SpaceObject* object) { owner = object; }
  SpaceObject* getOwner() const { return owner; }
  // Commands of the current turn so far, the levels that returned included.
  int32_t getTurnCount() const { return turnCount + counter; }

  // True when a landing may start now: a player ship that is no traitor,
  // no end-of-flight screen, no autopilot or landing running and none
  // made in this flight yet.
  static bool landingGateOpen();

 private:
  enum class Outcome { kNotMine, kDone, kFailed };

  // Executes the word when it is one of this set.
  Outcome executeSpaceflightCommand(const CommandWord* word);
  // Groups of the set (CSFProgramWords.cpp).
  Outcome executeObjectCommand(const CommandWord* word);
  Outcome executeFlightCommand(const CommandWord* word);
  Outcome executeObjectiveCommand(const CommandWord* word);

  int32_t value(const CommandWord* word, int32_t i) { return getInt32FlagValueFromCrc(ScriptOperand(word[i])); }
  // Object v(i), or null after the fatal report with the message (one %s:
  // the owner's name).
  Object* requireObject(const CommandWord* word, int32_t i, const char* message);
  // False after the fatal report (two %s: the owner's and the object's
  // names) when the object is inactive.
  bool requireActive(const Object* object, const char* message);
  // The landing when the gate is open.
  void land(Object* lander, Object* carrier, int32_t landingValue);
  const char* ownerName() const;
  static PlayerControl* playerControl();

  SpaceObject* owner = nullptr;
  int32_t levels = 0;
  int32_t turnCount = 0;
};
