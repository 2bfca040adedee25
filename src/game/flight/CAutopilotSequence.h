// CAutopilotSequence: the window "autopilot sequence" that carries the
// player's ship and its escorts to the current nav point. It clears the path
// ahead, lines the escorts up around the player, shows them cruising at 50
// units a second through the autopilot view for 5 s plus 0.25 s per escort
// (at most 20 escorts, so 5 to 10 s), then moves every friendly ship that
// belongs to no action sphere to the arrival point in one jump. A hidden
// action sphere that intercepts the player on the way becomes the target
// instead.
//
// The player control's autopilot key builds it (only when the flight screen
// allows the autopilot); the constructor pushes it on the window stack and
// the window stack deletes it when update answers 2. It swallows every
// event but the program shutdown. While it exists isRunning() is true.
//
// Module data: the escort list (made by the constructor, freed by the
// destructor). Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"
#include "engine/ui/IoWin.h"
#include "platform/win95/PeriodicTimer.h"

class ObjectList;
class PoweredObject;
class Ship;
class SpaceObject;

class CAutopilotSequence : public IoWin {
 public:
  static constexpr int32_t kMaxEscorts = 20;
  // 0.1 x 500 units a second.
  static constexpr float kSpeed = 50.0f;
  static constexpr float kBaseSeconds = 5.0f;
  static constexpr float kSecondsPerEscort = 0.25f;
  // The path ahead is probed every 50 units up to 500.
  static constexpr float kProbeStep = 50.0f;
  static constexpr float kProbeReach = 500.0f;
  static constexpr int32_t kMaxPathShifts = 100;
  static constexpr float kPathShift = 10.0f;
  // The hidden-sphere check marches towards the target in these steps.
  static constexpr float kSphereMarch = 1000.0f;
  static constexpr int32_t kStartSound = 9;
  static constexpr int32_t kShutdownEvent = 12;

  // Pushes itself on the window stack; fatal without a player ship.
  CAutopilotSequence();
  ~CAutopilotSequence() override;

  // 2 for the program shutdown, else 1.
  IoWinResult processEvent(IoWinEvent* event) override;
  // advance with the flight's frame time.
  IoWinResult update() override;
  // One frame of the given length: 0 while cruising, 2 after the jump (also
  // when the player's ship is gone).
  IoWinResult advance(float dt);
  // The flight screen below, whose current view is the autopilot camera.
  void draw() override;

  int32_t getTargetSphere() const { return targetSphere; }
  const PeriodicTimer& getDurationTimer() const { return duration; }

  static bool isRunning();
  // The escorts listed by the running autopilot (count 0 when none runs);
  // an escort destroyed since reads as null.
  static int32_t getEscortCount();
  static PoweredObject* getEscort(int32_t index);

  // True when an object of the list, or the field manager, blocks the
  // ship's path over the next 500 units.
  static bool isPathBlocked(SpaceObject* ship, ObjectList* list);

 private:
  void clearPath(Ship* player);
  void arrangeEscorts(Ship* player);
  void checkHiddenActionSphereCollision(Ship* player);
  void cruise(Ship* player);
  void jump(Ship* player);

  PeriodicTimer duration;
  int32_t targetSphere = 0;
  Vector cruiseDirection;
  Vector cruiseUp;
};
