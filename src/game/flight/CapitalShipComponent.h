// CapitalShipComponent: a bridge, engine, hangar or launcher of a capital
// ship (type 16, kinds 0 to 3), read from its FORM BRID, ENGN, HANG or LAUN.
// It may own one shield emitter; while the emitter lives, missiles that need
// an unshielded target pass it by (the collision manager asks hasEmitter).
// Its hit test is of its own: a contact bounces the other object (bullets
// and missiles excepted) and always answers a resolved contact (mode 1).
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "game/flight/ChildObject.h"

class ShieldEmitter;

class CapitalShipComponent : public ChildObject {
 public:
  CapitalShipComponent(int32_t partKind, Iff& iff, Object* parent, const char* fileName);
  ~CapitalShipComponent() override;

  // This object for 16, else ChildObject's answer.
  Object* asType(int32_t code) override;
  int32_t hitTest(CollisionQuery* query) override;

  // The emitter is watched: it reads null once the emitter is destroyed.
  void setEmitter(ShieldEmitter* emitter);
  ShieldEmitter* getEmitter() const;
  bool hasEmitter() const { return getEmitter() != nullptr; }

 private:
  WatchPointer emitter;
};
