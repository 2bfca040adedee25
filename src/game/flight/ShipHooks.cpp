/*
 * Routes calls from ships through one shared table of function pointers, so the callers need to
 * know nothing of the sound or plaque code. Each wrapper at the bottom calls its table entry when
 * one is set, and otherwise does nothing or answers null. installGame points three entries at the
 * local functions at the top; the others can be filled through services().
 */
#include "game/flight/ShipHooks.h"

#include "engine/engine/FileName.h"
#include "game/flight/FlightHooks.h"
#include "game/frontend/CPlaqueManager.h"
#include "platform/win95/Sound.h"

namespace {

// Constant-initialised with null entries, so a wrapper called while other static objects are still
// being built already finds a valid table.
constinit ShipHooks::Services installed{};

// Hit sounds come from the sound-effect files.
constexpr FileType kHitSoundType = FT_SOUNDFX;
constexpr int32_t kPlayerPriority = 2;
constexpr int32_t kOtherPriority = 0;

void playHitSoundWithSoundLayer(int32_t sample, Object* owner) {
  if (owner == nullptr) {
    Sound::play(sample, kHitSoundType, 0, Sound::getGlobalVolume(), 0.0f);
    return;
  }
  Object* player = FlightHooks::playerShip();
  // Without a player's ship the owner is its own listener, so the sound still plays; owner ==
  // player is then false and it gets kOtherPriority.
  Object* listener = player != nullptr ? player : owner;
  Sound::playAt(sample, listener, owner, owner == player ? kPlayerPriority : kOtherPriority, 1, kHitSoundType);
}

void playEffectWithSoundLayer(int32_t effect) {
  Sound::play(effect, kHitSoundType, 0, Sound::kFullVolume, 0.0f);
}

void plaqueWithManager(const char* speaker, int32_t stringNumber, float seconds) {
  CPlaqueManager::addMessageId(speaker, stringNumber, seconds);
}

}  // namespace

namespace ShipHooks {

Services& services() { return installed; }

void reset() { installed = Services{}; }

// Writes three entries and leaves the others as they were, whereas reset clears the whole table.
void installGame() {
  installed.playHitSound = playHitSoundWithSoundLayer;
  installed.playEffect = playEffectWithSoundLayer;
  installed.plaqueMessage = plaqueWithManager;
}

void playHitSound(int32_t sample, Object* owner) {
  if (installed.playHitSound != nullptr) installed.playHitSound(sample, owner);
}

void cockpitFlash(int32_t red, int32_t green, int32_t blue, int32_t alpha, float seconds) {
  if (installed.cockpitFlash != nullptr) installed.cockpitFlash(red, green, blue, alpha, seconds);
}

void playEffect(int32_t effect) {
  if (installed.playEffect != nullptr) installed.playEffect(effect);
}

void plaqueMessage(const char* speaker, int32_t stringNumber, float seconds) {
  if (installed.plaqueMessage != nullptr) installed.plaqueMessage(speaker, stringNumber, seconds);
}

Maneuver* createManeuver(const char* name, Ship* ship) {
  return installed.createManeuver != nullptr ? installed.createManeuver(name, ship) : nullptr;
}

void destroyManeuver(Maneuver* maneuver) {
  // A null maneuver stops here, so an installed hook is not handed one.
  if (installed.destroyManeuver != nullptr && maneuver != nullptr) installed.destroyManeuver(maneuver);
}

Control* defaultControl() { return installed.defaultControl != nullptr ? installed.defaultControl() : nullptr; }

void configureTrail(Object* trail, float size, float lifetime, float rollRate) {
  if (installed.configureTrail != nullptr) installed.configureTrail(trail, size, lifetime, rollRate);
}

void reloadMissiles(Ship* ship) {
  if (installed.reloadMissiles != nullptr) installed.reloadMissiles(ship);
}

}  // namespace ShipHooks
