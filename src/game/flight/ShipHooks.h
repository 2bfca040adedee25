// ShipHooks: what ships and their systems ask of modules that are not part
// of the program yet, or that lie outside the flight code (sound, cockpit,
// plaque, maneuvers, the fighter control, trail effects, the missile
// system). Each hook does nothing (or answers null) until its module
// installs it, so ships fly and take damage headless without them:
//
//   playHitSound     the shield and armour hit samples (the game: Sound::playAt
//                    from the player's ship to the owner, 2 for the player's
//                    own ship else 0, or Sound::play without an owner)
//   cockpitFlash     the player's cockpit hit flash (red, green, blue, alpha,
//                    seconds)
//   playEffect       a sound effect by number (the power-up's 73)
//   plaqueMessage    a plaque line: speaker, string number of "Spaceflight",
//                    seconds
//   createManeuver   createManeuver (name, ship): a maneuver, or null
//   destroyManeuver  frees one
//   defaultControl   the control of a ship without FORM SHIP (the fighter
//                    control)
//   configureTrail   gives a damage-spark trail its size, lifetime and roll
//                    rate and marks it timed at age 0
//   reloadMissiles   MissileSystem::reload of the ship's missile system
//
// installGame installs the hooks the program already has (sound, plaque).
// Main thread only.
#pragma once

#include <cstdint>

class Control;
class Object;
class Ship;
class Maneuver;

namespace ShipHooks {

struct Services {
  void (*playHitSound)(int32_t sample, Object* owner) = nullptr;
  void (*cockpitFlash)(int32_t red, int32_t green, int32_t blue, int32_t alpha, float seconds) = nullptr;
  void (*playEffect)(int32_t effect) = nullptr;
  void (*plaqueMessage)(const char* speaker, int32_t stringNumber, float seconds) = nullptr;
  Maneuver* (*createManeuver)(const char* name, Ship* ship) = nullptr;
  void (*destroyManeuver)(Maneuver* maneuver) = nullptr;
  Control* (*defaultControl)() = nullptr;
  void (*configureTrail)(Object* trail, float size, float lifetime, float rollRate) = nullptr;
  void (*reloadMissiles)(Ship* ship) = nullptr;
};

Services& services();
// Back to no services (tests).
void reset();
// The hooks the program has now: sounds and the plaque.
void installGame();

void playHitSound(int32_t sample, Object* owner);
void cockpitFlash(int32_t red, int32_t green, int32_t blue, int32_t alpha, float seconds);
void playEffect(int32_t effect);
void plaqueMessage(const char* speaker, int32_t stringNumber, float seconds);
Maneuver* createManeuver(const char* name, Ship* ship);
void destroyManeuver(Maneuver* maneuver);
Control* defaultControl();
void configureTrail(Object* trail, float size, float lifetime, float rollRate);
void reloadMissiles(Ship* ship);

}  // namespace ShipHooks
