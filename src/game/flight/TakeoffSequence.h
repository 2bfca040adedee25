// TakeoffSequence: the window "takeoff sequence" that launches the player's
// ship from a carrier at the start of a flight. It builds a launch tube and
// two doors in the carrier's launch bay (world list 3), holds the ship in the
// tube with its collisions off while the sounds play, throws it out at the
// catapult speed, shows the autopilot view for a while and then gives the
// player the cockpit view and the controls back.
//
// Rules callers rely on:
// - The constructor pushes the window; the window stack owns it. While it
//   exists every event but the program shutdown stops at it (the player has
//   no input during the launch) and isRunning() is true, which keeps the
//   autopilot off.
// - The screen-owner flag is LensFlare::suppressed: the sequence takes it
//   only when it is free and gives it back only when it took it.
// - The tube and doors belong to the sequence; its destructor takes them out
//   of list 3 before it deletes them, so the world never walks a freed
//   object, whenever the sequence ends.
// - A carrier without a launch bay (or a flight without a player ship) is
//   not an error of the data: a warning, and the flight starts in the
//   cockpit view.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/ui/IoWin.h"
#include "platform/win95/Clock.h"

class Object;
class Ship;
class SpaceObject;

class TakeoffSequence : public IoWin {
 public:
  static constexpr float kCatapultSpeed = 212.0f;
  static constexpr float kTubeScale = 0.75f;
  static constexpr float kDoorImpulse = 10.0f;
  static constexpr float kClearRadii = 2.5f;
  static constexpr float kHoldSeconds = 4.0f;
  static constexpr float kDoorSeconds = 4.5f;
  static constexpr float kCatapultSeconds = 0.75f;
  static constexpr float kOutsideSeconds = 2.0f;
  static constexpr int32_t kSoundHold = 82;
  static constexpr int32_t kSoundDoors = 97;
  static constexpr int32_t kSoundDoorsClose = 102;
  static constexpr int32_t kSoundCatapult = 100;
  static constexpr int32_t kSoundAway = 101;
  static constexpr int32_t kLaunchBayCategory = 3;

  explicit TakeoffSequence(Object* carrier);
  ~TakeoffSequence() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;

  // A takeoff sequence exists.
  static bool isRunning();
  // Installs the mission's takeoff opener (CampaignHooks::kTakeoffSequence:
  // the carrier by its number in the object registry) and clears it.
  static void install();
  static void remove();

  int32_t getState() const { return state; }
  // Null when the launch could not be built (no bay, no player ship).
  SpaceObject* getTube() const;
  SpaceObject* getLeftDoor() const;
  SpaceObject* getRightDoor() const;

 private:
  // Builds tube and doors in the bay and puts the player in the tube; false
  // (after a warning) when there is no bay or no player.
  bool build(Object* carrierObject);
  // Takes the tube and doors out of world list 3 (not deleted).
  void removeParts();
  void releaseScreen();
  // Adds the frame time; true when the period is reached.
  bool waitTimer();
  void startTimer(float seconds);

  Timer timer;
  int32_t state = 0;
  // Owned; watch pointers all the same, since the world deletes what its
  // lists still hold when it is removed before the sequence.
  WatchPointer tube;
  WatchPointer leftDoor;
  WatchPointer rightDoor;
  // The player's ship; a watch pointer, as it may die during the launch.
  WatchPointer player;
  int32_t savedCollides = 0;
  Object* carrier = nullptr;
  // The launch could not be built: the sequence only ends itself.
  bool refused = false;
  bool partsInWorld = false;
  bool ownsScreen = false;
};
