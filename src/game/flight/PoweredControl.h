// PoweredControl: the control of every powered ship (AI fighters, the
// player's ship, capital ships and their missiles), on top of SpaceControl.
// It holds what the AI pilot flies by: the pilot it represents (skill and
// chattiness from the pilot table), the attack, defend and ignore lists,
// the wing it flies in, three steering records (the script's idle order,
// the formation order, the maneuver order) and a pointer to the one
// applied this step, the ManeuverStack with the list the running maneuver
// came from, the engines it reads speeds from, and the gun and missile
// decisions. Its doCmd is the AI_ command set of powered ships
// (PoweredControlCommands.cpp); words it does not know go to SpaceControl.
//
// Rules for callers: the control owns its maneuver stack (its destructor
// unlocks and clears it, deleting the parts that composites pushed); the
// maneuvers of a ship's lists belong to the ship. Messages that the
// control's logic posts during a step go to the second queue, except the
// full throttle a new control starts with, which goes to the first queue so
// that the ship's systems read it in the first step. process steers but
// does not give the script its turn: each concrete control calls
// SpaceControl::process and PoweredControl::process in its own order.
//
// Guards beyond the design: the skill factor f never falls below 0.05 (a
// high skill word at a high difficulty made it 0 or less and stopped or
// reversed the weapon timers); the steering drops every term whose divisor
// (thrust, torque, mass, inertia, top speed) is 0 and steers nothing
// without engines; a docking fraction is at most 1; a dock order whose
// capital ship is gone completes at once.
//
// Comms: messages that arrive as control message 47 belong to this control
// from then on; the two comm queues, the message being heard and the one
// being sent are deleted with it. handleComm is called for every received
// message once it was heard or dropped; here it is fatal, so every concrete
// control answers the categories it receives. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"
#include "game/flight/ManeuverStack.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/SteeringRecord.h"
#include "game/mission/CommQueue.h"
#include "platform/win95/Clock.h"

class AIPriorityList;
class Engines;
class Maneuver;
class MessageObject;
class SpaceObject;
class TargetPriorityList;

class PoweredControl : public SpaceControl {
 public:
  enum SteeringIndex : int32_t {
    kIdleSteering = 0,  // the script's order
    kFormationSteering = 1,
    kManeuverSteering = 2,
    kSteeringCount = 3,
  };
  // Control messages this control posts.
  static constexpr int32_t kMessagePitch = 1;
  static constexpr int32_t kMessageYaw = 2;
  static constexpr int32_t kMessageRoll = 3;
  static constexpr int32_t kMessageThrottleSet = 8;
  static constexpr int32_t kMessageAfterburner = 9;
  static constexpr int32_t kMessageTrigger = 10;
  static constexpr int32_t kMessageFireMissile = 13;
  static constexpr int32_t kMessageNextGun = 17;
  static constexpr int32_t kMessageNextMissile = 18;
  static constexpr int32_t kMessageBoosterOn = 63;
  static constexpr int32_t kMessageBoosterOff = 64;
  static constexpr int32_t kMessageGunMode = 67;
  static constexpr float kStartThrottle = 1.0f;

  static constexpr int32_t kFirstPilot = 1;
  static constexpr int32_t kLastPilot = 161;
  static constexpr float kMinSkillFactor = 0.05f;  // f's floor
  static constexpr float kModePeriod = 10.0f;
  static constexpr int32_t kAiModeStart = 1;
  static constexpr int32_t kChatterPriority = 275;

  // Weapons.
  static constexpr float kAimCosine = 0.86f;
  static constexpr float kRangeWithoutGuns = 500.0f;
  static constexpr int32_t kMaxMissilesInFlight = 5;
  static constexpr int32_t kNoMissileSlot = 0;
  static constexpr int32_t kOtherNoMissileSlot = 17;
  static constexpr int32_t kUntargetableKind = 16;  // capital-ship components take no gun fire
  static constexpr int32_t kCommMissileCallout = 35;
  static constexpr int32_t kCommLaunchCallout = 34;

  // Comms.
  static constexpr int32_t kMessageComm = 47;  // delivery of a MessageObject
  static constexpr int32_t kScriptCommPriority = 10000;
  static constexpr int32_t kSpecialCommPriority = 10000;
  static constexpr int32_t kChatterQueuePriority = 1;
  static constexpr int32_t kImportantQueuePriority = 2;
  static constexpr int32_t kDeathCategory = 5;  // said while dying, lasts 0.5 to 2.5 times

  // Steering.
  static constexpr float kStopMargin = 10.0f;
  static constexpr float kTurnMargin = 0.05f;
  static constexpr float kRollCosine = 0.866f;
  static constexpr float kAxisGain = 4.0f;
  static constexpr float kSpeedMatch = 0.2f;
  static constexpr float kInterceptShare = 1.25f;
  static constexpr float kCloseRangeSquared = 400.0f;
  static constexpr float kCloseAimShift = 80.0f;

  // Ship type indices of the booster words.
  static constexpr int32_t kVorlType = 6;
  static constexpr int32_t kTirrelType = 20;

  // A docking point of a capital ship, in its frame.
  struct DockingPoint {
    Vector approach;
    Vector first;
    Vector firstUp;
    Vector firstLook;
    Vector second;
    Vector secondUp;
    Vector secondLook;
  };
  static_assert(sizeof(DockingPoint) == 21 * sizeof(float));
  // The capital ships answer their docking points through this hook (their
  // module installs it); without it a capital ship has none.
  using DockingPoints = const DockingPoint* (*)(Object* capitalShip, int32_t* count);
  static void setDockingPointsHook(DockingPoints hook);

  // Flight-wide words that an AI pilot sets when it turns on the player:
  // the friendly-fire state (2 from then on) and the mode word of the shared
  // pilot record (1: the player control's first order slot answers comm 58).
  // The flight start puts both back to 0.
  static constexpr int32_t kFriendlyFireTurned = 2;
  static constexpr int32_t kPilotModeFirstOrder = 1;
  static int32_t getFriendlyFireState();
  static int32_t getSharedPilotMode();
  static void markTurnedOnPlayer();
  static void resetFlightWords();

  explicit PoweredControl(Object* initialOwner = nullptr);
  ~PoweredControl() override;

  // SpaceControl's SetOwner, then the three lists.
  void SetOwner(Object* object) override;
  // SpaceControl's think, the lists pruned, the engines of the owner looked
  // up again and the weapon timers advanced (faster for better pilots).
  void think(float dt) override;
  // The comm clock and, unless dead, the steering of the current order.
  void process() override;
  // A current order with its direct flag set is applied kinematically.
  void applySteering() override;
  // The AI_ words (PoweredControlCommands.cpp).
  bool doCmd(const CommandWord* word) override;
  // SpaceControl's, and the current order is not reached yet.
  void resetWait() override;
  // The death tumble, then SpaceControl's.
  void onDestroyed(SpaceObject* killer) override;

  // The fire decision: the aim cosine (the corrected aim point's forward
  // component), the range to the target and the target.
  virtual void fireWeapons(float aimCosine, float distance, SpaceObject* target);
  // The weapon choice: another gun mode or gun, the next missile type.
  virtual void chooseWeapons();
  // A received comm, heard or dropped; the message stays the caller's.
  virtual void handleComm(MessageObject* message);
  // Called by the fighter and capital-ship controls before some comms.
  virtual void commHook(int32_t) {}

  // A random comm of the category from the pilot's set into the outgoing
  // queue (a non-zero priority replaces the template's); chatter below 275
  // goes out cancelled when muted or, by chance, for a quiet pilot.
  void sendComm(int32_t category, int32_t priority);
  // The same addressed to the target alone; cancellation from the priority
  // argument alone.
  void queueMessage(Object* target, int32_t category, int32_t priority);
  // The comm of that number from "srs%02d" to everyone (fatal when the
  // file holds no such comm); From names the pilot who speaks.
  void sendSpecialComm(int32_t series, int32_t number);
  void sendSpecialCommFrom(int32_t series, int32_t number, int32_t parameter);
  // A comm for this control as control message 47 in the first queue; it
  // is this control's from now on, also should the control go before its
  // steering has received it.
  void deliverComm(MessageObject* message);
  bool isCommQueued(int32_t category) const { return outgoingQueue.holdsCategory(category); }
  // The message being heard, its start time set to the comm clock.
  MessageObject* getCurrentComm();
  const CommQueue& getIncomingQueue() const { return incomingQueue; }
  const CommQueue& getOutgoingQueue() const { return outgoingQueue; }
  const MessageObject* getCurrentIncoming() const { return currentIncoming; }
  const MessageObject* getCurrentOutgoing() const { return currentOutgoing; }

  // 1..161; anything else is fatal.
  void setPilotIndex(int32_t i);
  int32_t getPilotIndex() const { return pilotIndex; }
  // The word i of the pilot's record, 0 without one.
  int32_t pilotWord(int32_t i) const;
  // The pilot's skill value i, the aim accuracy of the intercept solver
  // among others (1 aims without error). A ship without a pilot record
  // flies as the best pilot: 1.
  float skillFactor(int32_t i) const;
  // f: 1 less the skill at this difficulty, at least kMinSkillFactor.
  float skillF() const;
  float chattinessChance() const;
  // The turn authority k of the yaw and pitch axes.
  float turnAuthority() const;

  // Picks a maneuver of the owner's list for the target and runs it: every
  // list but the missile list (1) clears the stack first; an applicable
  // maneuver is taken (a later applicable one replaces the choice with a
  // chance of 1 in n), else the first of the list; it is pushed without a
  // data block and initialised on the maneuver record, which becomes the
  // current record. An empty list pushes nothing and leaves the current
  // list as it was. True when a maneuver was pushed.
  bool chooseManeuver(int32_t list, SpaceObject* target);
  // The first maneuver of that name (case-sensitive) in the list, run like
  // a chosen one; an empty stack afterwards is fatal
  // "ForceManeuver(%s,List=%d,targ=%x) failed to find maneuver on ship %s.\n"
  // (targ is the target's object id).
  void ForceManeuver(const char* name, int32_t list, SpaceObject* target);
  // One step of the top maneuver on the maneuver record: when it reports
  // finished it is popped, and a part that is then on top is initialised
  // with the owner's current target. False when the stack was empty.
  bool runManeuver(float dt);

  // Into the second queue.
  void post(int32_t id, float value);

  // The steering of the record this step (turn and speed pending written
  // back).
  void steer(SteeringRecord& r);

  // Orders into record 0 (the script's), filled again at every
  // presentation so that a moving object is followed; which record is
  // flown stays the concrete control's choice. True when the steering
  // reported record 0 reached, or when the object is missing.
  bool faceObjRange(Object* object, float d);
  bool faceObjRelWorld(Object* object, const Vector& worldOffset);
  bool faceObjRelFrame(Object* object, const Vector& framePoint);
  bool faceObjRelFrameWorld(Object* object, const Vector& framePoint, const Vector& worldOffset);
  bool gotoObjRange(Object* object, float d);
  bool gotoObjRelWorld(Object* object, const Vector& worldOffset);
  bool gotoObjRelFrame(Object* object, const Vector& framePoint);
  bool gotoObjRelFrameWorld(Object* object, const Vector& framePoint, const Vector& worldOffset);
  bool dockTo(Object* capitalShip, int32_t dockingPoint, float t1, float t2, float t3);

  // Whom to talk to: a powered ship of the owner's side in the world's ship
  // list other than the owner, the first one or, by chance, a later one;
  // null when there is none. Later wing leaders are preferred.
  SpaceObject* pickFriendlyShip() const;

  // Throttle as control message 8, clamped to [0, 1].
  void throttleToSpeed(float speed);
  void throttleToFraction(float fraction);

  // Lists: attack and defend with a priority, ignore with 1.
  void addToAttackList(Object* object, int32_t priority);
  void addToDefendList(Object* object, int32_t priority);
  void addToIgnoreList(Object* object);
  void removeFromLists(Object* object);
  TargetPriorityList* getAttackList() const { return attackList; }
  AIPriorityList* getDefendList() const { return defendList; }
  AIPriorityList* getIgnoreList() const { return ignoreList; }

  ManeuverStack& getManeuverStack() { return maneuverStack; }
  SteeringRecord& getSteering(int32_t index) { return steering[index]; }
  SteeringRecord* getCurrentSteering() const { return currentSteering; }
  void setCurrentSteering(int32_t index) { currentSteering = &steering[index]; }
  int32_t getCurrentManeuverList() const { return currentManeuverList; }
  void setCurrentManeuverList(int32_t list) { currentManeuverList = list; }
  // The owner's engines as of the last think (null when it has none).
  Engines* getEngines() const { return engines; }

  bool isDead() const { return dead != 0; }
  bool isMuted() const { return muted != 0; }
  void setMuted(bool value) { muted = value ? 1 : 0; }
  uint32_t getWingId() const { return wingId; }
  void setWingId(uint32_t id) { wingId = id; }
  const Vector& getOffset() const { return offset; }
  // The escort offset (the script's AI_ word sets it; the autopilot places
  // a wing leader there from the player).
  void setOffset(const Vector& value) { offset = value; }
  const Timer& getGunTimer() const { return gunTimer; }
  const Timer& getMissileTimer() const { return missileTimer; }
  float getCommClock() const { return commClock; }
  int32_t getDockState() const { return dockState; }

  // The fighter control's state, kept and reset here.
  uint8_t aiFlag = 0;
  int32_t aiMode = kAiModeStart;
  Timer modeTimer{kModePeriod, Timer::kPeriod};
  uint8_t hold = 0;
  uint8_t silent = 0;
  uint8_t wantsHelp = 0;
  uint8_t status = 0;
  uint32_t commSetId = 0;

 private:
  // Pushes the ship's maneuver without a data block and initialises it;
  // false when the stack is locked.
  bool start(Maneuver* maneuver, int32_t list, SpaceObject* target);
  // Record 0 current, the point (world) to face; done as the order reports.
  bool face(Object* object, const Vector& worldPoint, float shorten);
  bool gotoPoint(Object* object, const Vector& worldPoint, bool frameAim);
  bool reached() const;
  // The operand as an object, null when no such object.
  Object* objectOperand(const CommandWord* word, int32_t index);
  bool requireShipType(int32_t type, const char* message);
  int32_t ownerShipType() const;
  // One kinematic docking step toward the point; true when the phase ends.
  void dockStep(Object* capitalShip, const Vector& point, const Vector& up, const Vector& look, float a);
  // Message 47 of the first queue into the incoming queue.
  void receiveComms();
  // Hearing and sending, once per step.
  void commStep(float dt);
  void queueOutgoing(MessageObject* message);
  void queueSpecial(int32_t series, int32_t number, int32_t parameter);
  // The messages being heard and sent and both queues, deleted.
  void deleteComms();

  uint8_t muted = 0;
  int32_t pilotIndex = 0;
  uint8_t dead = 0;
  uint32_t wingId = 0;
  Vector offset;
  Engines* engines = nullptr;
  ManeuverStack maneuverStack;
  Timer missileTimer;
  Timer gunTimer;
  float commClock = 0.0f;
  CommQueue incomingQueue;
  CommQueue outgoingQueue;
  CommQueue inTransit;  // posted as message 47, not received yet
  MessageObject* currentOutgoing = nullptr;
  MessageObject* currentIncoming = nullptr;
  TargetPriorityList* attackList = nullptr;
  AIPriorityList* defendList = nullptr;
  AIPriorityList* ignoreList = nullptr;
  SteeringRecord steering[kSteeringCount];
  SteeringRecord* currentSteering = &steering[kIdleSteering];
  int32_t currentManeuverList = 0;
  // The docking state machine (0 to 4) and its phase clock.
  int32_t dockState = 0;
  float dockDuration = 0.0f;
  float dockElapsed = 0.0f;
};
