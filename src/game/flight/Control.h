// Control: the root of everything that steers a flight object (the player,
// the AI, script cameras). A scene object owns at most one control and binds
// it with Object::setControl, which calls SetOwner once; Object::notifyControl
// passes each world step's think on. Derived controls keep these operations
// in this order and append their own. The scene code lies below the game
// and reaches a control through Object's control hooks, which the first
// control made installs.
#pragma once

class ControlMessageQueue;
class Iff;
class Object;

class Control {
 public:
  explicit Control(Object* initialOwner = nullptr);
  virtual ~Control() {
    owner = nullptr;
    inputQueue = nullptr;
  }
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  virtual void SetOwner(Object* object) { owner = object; }
  // Object::save hands the Iff on here; no control writes anything.
  virtual void save(Iff&) {}
  virtual void load(Iff&) {}
  virtual void think(float dt) { stepTime = dt; }
  virtual void process() {}
  virtual void applySteering() {}

  Object* getOwner() const { return owner; }
  float getStepTime() const { return stepTime; }
  // The queue the owner's systems read (SpaceControl makes it; null here).
  ControlMessageQueue* getInputQueue() const { return inputQueue; }

 protected:
  Object* owner = nullptr;
  ControlMessageQueue* inputQueue = nullptr;
  float stepTime = 0.0f;
};
