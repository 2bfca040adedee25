// SpaceControl: the control of one flight object, the base of every control
// of the flight world (powered, player, capital-ship, missile, sphere and
// camera controls). It owns the object's script program (a CSFProgram) and
// gives it one turn per world step, carries the two control-message queues
// through which everything that commands the object talks to its systems,
// keeps the threat list (the missiles and objects that aim at it), and
// executes the few script commands every scripted object knows: waits, a
// movie, and waiting while the object is inactive.
//
// Made unbound (an owner given to the constructor is fatal), bound once
// with SetOwner (Object::setControl; twice is fatal), deleted with its
// object. The AI queue drives it: think (drops what was readable in the
// last step, reopens both queues, empties the threat list), process (the
// script turn), endStep (hands the second queue over to the first and
// marks it), applySteering. Deliveries from outside (comms, input, the end
// of the script: message 57) go to the first queue; the control's own logic
// posts to the second during a step, and the object's systems read the
// first after endStep: a message posted in a step is read in that step and
// gone in the next.
//
// The script turn: a program without code posts 57 every step. Otherwise,
// when the last command was done, the program runs on to its next command;
// the event handler runs, and a command of an event it starts takes
// precedence (the wait restarts); an ended script posts 57 (which removes
// the object, SpaceObject); the command goes to doCmd, most derived first,
// and one that is not done is presented again in the next step with its
// operands read again. A word nobody knows is fatal.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/Control.h"
#include "game/mission/CCodeBlock.h"

class AIPriorityList;
class CProgram;
class CSFProgram;
class ControlMessageQueue;
class SpaceObject;

class SpaceControl : public Control {
 public:
  static constexpr int32_t kQueueCapacity = 256;
  static constexpr int32_t kMessageScriptEnded = 57;

  // The command words every scripted object knows.
  static constexpr CommandWord kPlayMovie = 0x52969804;          // SYS_PlayMovie
  static constexpr CommandWord kWaitSeconds = 0x623ca804;        // AI_WaitSeconds
  static constexpr CommandWord kWaitMilliseconds = 0x4b95e604;   // AI_WaitMilliseconds
  static constexpr CommandWord kWaitWhileInactive = 0x90b67500;  // done when the owner is active
  static constexpr float kSecondsPerMillisecond = 0.001f;

  enum WaitState : uint32_t { kWaitIdle = 0, kWaitRunning = 1 };

  explicit SpaceControl(Object* initialOwner = nullptr);
  ~SpaceControl() override;

  void SetOwner(Object* object) override;
  void think(float dt) override;
  // The script turn.
  void process() override;
  void applySteering() override {}
  // The command at word (its operands follow it); true when it is done.
  virtual bool doCmd(const CommandWord* word);
  virtual void emptyHook() {}
  virtual void resetWait();
  virtual void onDamage(float) {}
  // Counts consecutive hits by the same pilot.
  virtual void onHitBy(SpaceObject* shooter);
  virtual void onCollision(Object*) {}
  virtual void onTargetHit(Object*) {}
  virtual void onKill(SpaceObject*) {}
  // Keeps the killer's pilot and runs the death script once.
  virtual void onDestroyed(SpaceObject* killer);
  virtual void secondEmptyHook() {}
  virtual void endStep();

  ControlMessageQueue& getFirstQueue() { return *firstQueue; }
  ControlMessageQueue& getSecondQueue() { return *secondQueue; }
  CSFProgram* getProgram() const { return program; }
  AIPriorityList* getThreatList() const { return threatList; }
  // The object joins the threat list with priority 1 (the owner and null
  // are left out).
  void addThreat(Object* object);

  // The death script, owned; run once when the object is destroyed.
  void setDeathProgram(CProgram* deathProgram);
  CProgram* getDeathProgram() const { return extraProgram; }
  void runDeathScript();

  // The object of the last shooter while it exists, is active and is not
  // the owner; otherwise the last shooter is forgotten and null answered.
  SpaceObject* lastShooterObject();
  int32_t getLastShooter() const { return lastShooter; }
  int32_t getKiller() const { return killer; }
  int32_t getRepeatedHits() const { return repeatedHits; }

  // The wait of the wait commands: armed on the first call (not done),
  // then done once the step times add up to the seconds; the remainder
  // stays until resetWait. The text names the command in the report of a
  // broken state.
  bool waitSeconds(float seconds, const char* commandName);
  uint32_t getWaitState() const { return waitState; }
  float getWaitElapsed() const { return waitElapsed; }
  float getWaitDuration() const { return waitDuration; }

  bool isSuspended() const { return suspended != 0; }
  void setSuspended(bool value) { suspended = value ? 1 : 0; }
  bool getNextWord() const { return nextWord != 0; }

  // A cursor over the AI queue, shared by all controls: the object at the
  // index (null past the end), the next one (stepping back over empty
  // entries), the previous one; the index stays within the queue.
  static Object* cursorCurrent();
  static void cursorNext();
  static void cursorPrevious();
  static void cursorReset();
  static int32_t cursorIndex();

 protected:
  // The operand at word[index] read through the program.
  int32_t operand(const CommandWord* word, int32_t index);
  const char* ownerName() const;

 private:
  ControlMessageQueue* firstQueue = nullptr;
  uint8_t nextWord = 1;
  uint8_t suspended = 0;
  AIPriorityList* threatList = nullptr;
  ControlMessageQueue* secondQueue = nullptr;
  CSFProgram* program = nullptr;
  CProgram* extraProgram = nullptr;
  int32_t lastShooter = 0;
  int32_t killer = 0;
  int32_t repeatedHits = 0;
  float waitDuration = 0.0f;
  float waitElapsed = 0.0f;
  uint32_t waitState = kWaitIdle;
};
