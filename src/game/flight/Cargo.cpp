/*
 * Lets the player collect a container by targeting it at close range. The constructor draws a
 * check period, alter counts time against it, and checkPickup tests distance and target. Once
 * collected is set, the checks stop for good.
 */
#include "game/flight/Cargo.h"

#include "engine/graphics/Random.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/String.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/frontend/CPlaqueManager.h"

Cargo::Cargo(int32_t id) : SpaceObject(OBJECT_CARGO, nullptr) {
  setId(uint32_t(id));
  setDamped(true);
  // 1.0 to 2.0 seconds in hundredths, so containers made together test at
  // different moments.
  const int32_t hundredths = int32_t(int64_t(randomNumber()) * 100 / kRandomMax);
  // A draw of half kRandomMax gives 50 hundredths, so a period of 1.5 seconds.
  checkTimer.period = 1.0f + float(hundredths) / 100.0f;
}

Cargo::~Cargo() = default;

Object* Cargo::asType(int32_t code) { return code == OBJECT_CARGO ? this : SpaceObject::asType(code); }

bool Cargo::alter(float dt) {
  if (!collected) {
    checkTimer.elapsed += dt;
    if (checkTimer.elapsed >= checkTimer.period) {
      // Keeps the remainder: 1.55 seconds against a period of 1.5 leaves 0.05 for the next check.
      checkTimer.elapsed -= checkTimer.period;
      checkPickup();
    }
  }
  return SpaceObject::alter(dt);
}

void Cargo::checkPickup() {
  SpaceObject* player = SpaceObject::from(FlightHooks::playerShip());
  if (player == nullptr) return;
  Vector here;
  Vector there;
  getWorld().getPosition(here);
  player->getWorld().getPosition(there);
  const Vector d(here.x - there.x, here.y - there.y, here.z - there.z);
  // Radii of 10 and 5 reach 30 units between centres; comparing squares saves the root.
  const float reach = 2.0f * (player->getRadius() + getRadius());
  if (d.x * d.x + d.y * d.y + d.z * d.z > reach * reach) return;
  if (player->getTarget().getTarget() != this) return;
  // Set before the texts are loaded, so a missing string costs the message but not the pickup.
  collected = 1;
  LanguageSection* section = LanguageManager::loadSection(kLanguageFile, kLanguageSection, 0, false, true);
  if (section == nullptr) return;
  const String* speaker = section->getStr(kSpeakerString);
  const String* pickup = section->getStr(kPickupString);
  const String* what = section->getStr(messageId);
  if (speaker == nullptr || pickup == nullptr || what == nullptr) return;
  CPlaqueManager::addMessageString(*speaker, *pickup + *what, kMessageSeconds);
}
