// ShieldEffect (object type 9): the flash shown where a ship's shield is
// hit, made once per ship by its shield system and shown for 1.8 s at every
// hit. It rides on the ship as a child while it shows and detaches itself
// when the time is up (or a step appearance has run through its steps); a
// hit while it shows restarts the time and turns it to the new direction
// without attaching it twice. Owned by the shield system; a shown effect is
// taken off the ship before it is deleted. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Object.h"
#include "platform/win95/Clock.h"

class ShieldEffect : public Object {
 public:
  static constexpr float kShowSeconds = 1.8f;

  // An AppearanceInstance of the name at the scale; the ship is borrowed.
  ShieldEffect(const char* appearanceName, float scale, Object* ship);
  ~ShieldEffect() override;

  // The direction of the hit, from the ship's centre in the ship's frame.
  void show(const Vector& direction);
  bool alter(float dt) override;

  bool isAttached() const { return attached; }
  const Timer& getTimer() const { return timer; }

 private:
  bool attached = false;
  Timer timer;
  Object* ship = nullptr;
};
