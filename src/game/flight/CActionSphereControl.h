// CActionSphereControl: the control of an action sphere, which runs the
// sphere's script and executes its NAV_ words:
//
//   NAV_WithinSphere (object)        result := 1 when the numbered object
//                                    exists, is active and lies strictly
//                                    inside the sphere, else 0
//   NAV_HideSelf, NAV_ShowSelf       this sphere's hidden flag
//   NAV_HideNav, NAV_ShowNav (nav)   nav n's hidden flag
//   NAV_ActivateSelf,                messages 49 and 50 to itself, which the
//   NAV_DeactivateSelf               sphere turns into its objects entering
//                                    or leaving the flight
//   NAV_ActivateNav,                 not supported (fatal)
//   NAV_DeactivateNav (nav)
//   NAV_SetPlayerNav (nav)           the player's current nav point
//   NAV_SetInterceptPlayer (value)   this sphere's intercept flag
//   NAV_SetInterceptPlayerNav        nav n's intercept flag
//     (nav, value)
//   NAV_SetEjectSequence (value)     the sequence the eject screen plays
//   NAV_CreateShip (type, pilot,     message 76 with a ship-creation record
//     vdu, main, death, x, y, z)     at the position; the sphere builds the
//   NAV_CreateShipLaunch (type,      ship in its update; the launch form
//     pilot, vdu, main, death,       starts at a launch bay of the numbered
//     capital ship)                  capital ship picked at random
//
// Nav n is the sphere in slot n of the world; a nav whose slot holds no
// installed sphere is fatal (a script's number must not reach the displays
// and the autopilot, which index by it). The main and death operands are
// raw function name CRCs; a death operand of 11 means none. A ship type
// outside the ship table is fatal when the command runs. Every other word
// goes to SpaceControl::doCmd; each NAV_ word completes in the call that
// receives it.
//
// The control owns the ship-creation records it posted: the sphere claims
// a record to build its ship, and the record is freed when its message is
// dropped (the next think), built or not, or when the control goes (the
// flight ends) with it still queued. Freed only once its message is gone,
// a record's address never turns up again in a message that still names
// it. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Xform.h"
#include "game/flight/SpaceControl.h"

class CActionSphere;

// What NAV_CreateShip and NAV_CreateShipLaunch hand to the sphere with
// message 76.
struct ShipCreationRecord {
  int32_t shipType = 0;
  int32_t pilot = 0;
  int32_t vduId = 0;
  uint32_t mainFunction = 0;
  uint32_t deathFunction = 0;  // 0: none
  Xform transform;
  uint8_t built = 0;                   // claimed by the sphere
  ShipCreationRecord* next = nullptr;  // the control's pending chain
};

class CActionSphereControl : public SpaceControl {
 public:
  static constexpr CommandWord kWithinSphere = 0x00169104;
  static constexpr CommandWord kHideSelf = 0x0ba9f600;
  static constexpr CommandWord kShowSelf = 0xfce8e400;
  static constexpr CommandWord kHideNav = 0xffd91a04;
  static constexpr CommandWord kShowNav = 0xdc9caf04;
  static constexpr CommandWord kActivateSelf = 0x9dfffa00;
  static constexpr CommandWord kDeactivateSelf = 0x7a51b800;
  static constexpr CommandWord kActivateNav = 0xa07d5e04;
  static constexpr CommandWord kDeactivateNav = 0xb612dc04;
  static constexpr CommandWord kSetPlayerNav = 0xc2910404;
  static constexpr CommandWord kSetInterceptPlayer = 0xf5a26304;
  static constexpr CommandWord kSetInterceptPlayerNav = 0x84140908;
  static constexpr CommandWord kSetEjectSequence = 0xd9cfb804;
  static constexpr CommandWord kCreateShip = 0x760cae20;
  static constexpr CommandWord kCreateShipLaunch = 0x8d181518;

  static constexpr int32_t kMessageCreateShip = 76;
  // The death operand that means no death function.
  static constexpr uint32_t kNoDeathFunction = 11;

  CActionSphereControl() = default;
  // Frees the records still pending.
  ~CActionSphereControl() override;

  bool doCmd(const CommandWord* word) override;
  // Frees the records of the messages about to be dropped, then
  // SpaceControl's think.
  void think(float dt) override;

  // True (once) for a record of this control not built yet; it stays the
  // control's.
  bool claimRecord(ShipCreationRecord* record);
  // Records not freed yet, built or not.
  int32_t getPendingCount() const;

 private:
  // Unlinks the record; false when it is not in the chain.
  bool takeRecord(ShipCreationRecord* record);
  CActionSphere* sphere() const;
  const char* sphereName() const;
  // The sphere of nav n, or the fatal report naming the command.
  CActionSphere* nav(int32_t n, const char* command);
  bool shipTypeKnown(int32_t type, const char* command);
  void post(ShipCreationRecord* record);
  void createShip(const CommandWord* word);
  void createShipLaunch(const CommandWord* word);
  // A record of the first five operands; null after a fatal report.
  ShipCreationRecord* makeRecord(const CommandWord* word, const char* command);

  ShipCreationRecord* pending = nullptr;
};
