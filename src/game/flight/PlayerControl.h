// PlayerControl: the control of the player's ship. It is a fighter control,
// so a script can hand the ship to the fighter AI (script mode) and back to
// the player (player mode). In player mode the ship's systems see only what
// the input map posted from keyboard and joystick; in script mode they see
// only what the AI posted, but the flight keys (views, targets, menus) are
// still handled. It keeps the player's tallies (kills, hits per side, mines
// laid near an object), turns the player into a traitor when he kills a
// friend (side 9, the autopilot refused, the mission failed, the flight
// ends 20 s later), speaks the player's wing orders as comms, and adds the
// player's script words (AI_PLR_).
//
// Made unbound with the flight's input map (which must outlive it); bound
// with SetOwner as every control. The world step calls think, process,
// endStep and applySteering (the flight keys) in that order, so the keys
// are read from the first queue after this step's input joined it.
//
// The flight screen marks every input event as seen and, under mouse
// control, keeps the two mouse-button states; mouse flight, which would read
// them, stays off, as do the situational remarks of the wing status
// (nothing advances the two check timers).
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "game/flight/FighterControl.h"
#include "platform/win95/Clock.h"

class ControlMessageQueue;
class InputMap;
class MessageObject;
class Object;
class Ship;
class Sound;
class SpaceObject;

class PlayerControl : public FighterControl {
 public:
  // The player's script words.
  static constexpr CommandWord kSetMinedObjectInfo = 0xb4f34d08;   // AI_PLR_SetMinedObjectInfo
  static constexpr CommandWord kGetMinedObjectCount = 0x6482c700;  // AI_PLR_GetMinedObjectCount
  static constexpr CommandWord kScriptModeOn = 0xb50a1e00;
  static constexpr CommandWord kControlResume = 0xdfe80c00;   // AI_PLR_ControlResume
  static constexpr CommandWord kSetLandingInfo = 0x72828910;  // AI_PLR_SetLandingInfo

  // Flight keys (control message ids).
  enum Key : int32_t {
    kKeyFireMissile = 13,
    kKeyFireMissileAlt = 14,
    kKeyNextGun = 17,
    kKeyNextMissile = 18,
    kKeyCycleTarget = 19,
    kKeySelectionMode = 20,
    kKeyKillTarget = 21,  // debug
    kKeySubSelectionMode = 22,
    kKeyNearestHostile = 23,
    kKeyMatchSpeed = 24,
    kKeyAutopilot = 27,
    kKeyCockpitView = 31,
    kKeyLeftView = 32,
    kKeyRightView = 33,
    kKeyRearView = 34,
    kKeyChaseView = 35,
    kKeyRotoView = 36,
    kKeyWingView = 37,
    kKeyMissileCamera = 38,
    kKeyVictimCamera = 39,
    kKeyFlybyView = 40,
    kKeyTrackingStillView = 41,
    kKeyStillView = 42,
    kKeyFormUp = 54,
    kKeyOrder55 = 55,
    kKeyEject = 56,
    kKeyTrackView = 61,
    kKeyVulnerable = 65,  // debug
    kKeyCollides = 66,    // debug
    kKeyGunMode = 67,
    kKeyAttack = 69,
    kKeyOrder70 = 70,
    kKeyOrder71 = 71,
    kKeyOrder72 = 72,
    kKeyOrder74 = 74,
    kKeySuicide = 77,  // debug
    kKeyExitMenu = 85,
    kKeyOrder86 = 86,
    kKeyOrder87 = 87,
    kKeyTargetAhead = 102,
    kKeyCycleSubTarget = 103,
    kKeyNavMap = 106,
  };

  // The wing orders (wingOrder).
  static constexpr uint8_t kWingOrderFormUp = 0;
  static constexpr uint8_t kWingOrderAttack = 1;

  static constexpr int32_t kSideCount = 15;
  static constexpr int32_t kTraitorSide = 9;
  static constexpr float kTraitorSeconds = 20.0f;
  static constexpr float kPlayerModePeriod = 5.0f;
  static constexpr float kWingResetPeriod = 8.0f;
  static constexpr float kQuietPeriod = 5.0f;
  static constexpr float kAutopilotQuietPeriod = 10.0f;
  static constexpr float kFirstCheckPeriod = 1.0f;
  static constexpr float kSecondCheckPeriod = 2.0f;
  static constexpr int32_t kOrderPriority = 280;
  // The comm category a friendly pilot calls out after the player killed a
  // friend; received by the player, it makes him a traitor.
  static constexpr int32_t kCommTraitorCallout = 47;
  // Samples (sound effects).
  static constexpr int32_t kAfterburnerSample = 22;
  static constexpr int32_t kGunSample = 24;
  static constexpr int32_t kMissileSample = 26;
  static constexpr int32_t kKillSample = 13;
  // Key 102: how far ahead capital ships are tested.
  static constexpr float kAheadReach = 200000.0f;

  explicit PlayerControl(InputMap* inputMap);
  ~PlayerControl() override;

  // PoweredControl's think, then the input queue is opened for this step.
  void think(float dt) override;
  void process() override;
  // The steering slot: PoweredControl's steering, then the flight keys.
  void applySteering() override;
  void flightKeys();
  bool doCmd(const CommandWord* word) override;
  void onHitBy(SpaceObject* shooter) override;
  void onTargetHit(Object* victim) override;
  void onKill(SpaceObject* victim) override;
  void onDestroyed(SpaceObject* killer) override;
  void endStep() override;
  void handleComm(MessageObject* message) override;
  // Only in script mode.
  void fireWeapons(float aimCosine, float distance, SpaceObject* target) override;
  // The fighter control's wing-status slot.
  void updateWingState() override;
  void updateWing();

  // The player's kills this flight (the cockpit's kill line).
  static int32_t getKillCount();
  static void setKillCount(int32_t count);

  bool isScriptMode() const { return scriptMode != 0; }
  void setScriptMode(bool value) { scriptMode = value ? 1 : 0; }
  bool isTraitor() const { return traitor != 0; }
  const Timer& getTraitorTimer() const { return traitorTimer; }
  // 0 for a side outside 0 to 14.
  int32_t getHitsOnSide(int32_t side) const;
  // A script starts counting the player's hits afresh.
  void clearHitsPerSide() {
    for (int32_t& hits : hitsPerSide) hits = 0;
  }
  uint8_t getWingOrder() const { return wingOrder; }
  Object* getMinedObject() const;
  float getMineRadius() const { return mineRadius; }
  int32_t getMinesLaid() const { return minesLaid; }
  Object* getLandingObject() const;
  int32_t getLandingValue(int32_t i) const { return landingValues[i]; }
  const Timer& getQuietTimer() const { return quietTimer; }
  bool isQuiet() const { return quiet != 0; }
  bool isAfterburnerSoundPlaying() const { return afterburnerSoundPlaying != 0; }
  InputMap* getInputMap() const { return inputMap; }

  // The flight screen's marks: an input event was seen (the byte the mouse
  // flight waits for), and cursor button 0 (left) or 1 (right) is held.
  // Other buttons are not the control's.
  void setInputSeen() { newMousePosition = 1; }
  bool isInputSeen() const { return newMousePosition != 0; }
  void setMouseButton(int32_t button, bool down);
  bool isMouseButtonDown(int32_t button) const;

  // Makes the player a traitor (once): side 9, a wing of his own, the
  // autopilot refused, the mission failed, the 20-s countdown.
  void becomeTraitor();

 private:
  // The nearest object along the ship's forward axis, or null.
  SpaceObject* objectAhead(SpaceObject* self) const;
  // The comm unless one of its category waits; true when it was sent.
  bool orderOnce(int32_t category);
  void handleKey(int32_t id, float value);

  uint32_t afterburnerSoundPlaying = 0;
  Sound* afterburnerSound = nullptr;
  uint32_t leftButton = 0;
  uint32_t rightButton = 0;
  uint8_t newMousePosition = 0;
  InputMap* inputMap = nullptr;
  ControlMessageQueue* inputMapQueue = nullptr;  // the input map's queue
  int32_t lastActionSphere = -2;
  int32_t hostileCount = 0;
  uint8_t traitor = 0;
  Timer traitorTimer;
  int32_t hitsPerSide[kSideCount] = {};
  uint8_t wingOrder = kWingOrderFormUp;
  Timer firstCheckTimer{kFirstCheckPeriod, Timer::kPeriod};
  Timer secondCheckTimer{kSecondCheckPeriod, Timer::kPeriod};
  Timer quietTimer{kQuietPeriod, Timer::kPeriod};
  uint8_t quiet = 1;
  WatchPointer landingObject;  // holds an Object*
  int32_t landingValues[3] = {-1, -1, -1};
  uint8_t landingByte = 0;
  WatchPointer minedObject;  // holds an Object*
  float mineRadius = 0.0f;
  int32_t minesLaid = 0;
  uint8_t scriptMode = 0;
  uint8_t successRemarkMade = 0;
  uint8_t failureRemarkMade = 0;
};
