// CombatPage: the test page "combat". Two demo fighters face each other in
// a flight world of the page's own and hold their triggers: bullets cross,
// shields flash, the raider launches missiles that leave smoke trails and
// the lancer throws chaff, one ship dies in its explosion and scatters
// debris, and a new duel starts a few seconds later. The camera looks at the duel from
// the side, with the world's ships, bullets, missiles and effects in its
// pass.
//
// Keys: Space starts a new duel, Escape closes. The window pushes itself;
// the window stack owns it. Needs the flight modules of Game::install (ship
// types, bullets, explosions, debris, collisions, particles). Main thread
// only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class Camera;
class Control;
class Light;
class ObjectList;
class Ship;

class CombatPage : public IoWin {
 public:
  static constexpr const char* kWindowName = "combat page";
  // The duellists: a raider (green lasers) against a lancer (blue lasers).
  static constexpr const char* kFirstShip = "raider";
  static constexpr const char* kSecondShip = "lancer";
  static constexpr int32_t kFirstPilot = 1;
  static constexpr int32_t kSecondPilot = 2;
  // Half the distance between the two noses, and how far the camera stands
  // back from the line between them.
  static constexpr float kHalfDistance = 30.0f;
  static constexpr float kCameraDistance = 75.0f;
  // A new duel this long after the first death.
  static constexpr float kAfterDeathSeconds = 6.0f;

  static void open();

  CombatPage();
  ~CombatPage() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  Camera* getCamera() const { return camera; }
  int32_t getDuelCount() const { return duels; }
  // The duellists still in the world's ship list.
  int32_t shipsLeft() const;

 private:
  void startDuel();
  // The ship flies under the control (owned by the ship from then on).
  Ship* launch(const char* fileName, int32_t pilot, int32_t side, float x, float yawAngle, Control* control);

  ObjectList* lights = nullptr;
  Light* ambient = nullptr;
  Light* sun = nullptr;
  Camera* camera = nullptr;
  bool ownWorld = false;
  int32_t duels = 0;
  float sinceDeath = -1.0f;
};
