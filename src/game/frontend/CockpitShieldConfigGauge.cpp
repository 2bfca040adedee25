/*
 * Shows how the shields are split between front and rear and lets a key press change the split.
 * Update turns balance messages into a new setting for the shield system, then reads the
 * percentages back from that system; draw prints them at the positions setRect took from the
 * elements.
 */
#include "game/frontend/CockpitShieldConfigGauge.h"

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/ui/LanguageManager.h"
#include "game/flight/ShieldSystem.h"
#include "game/flight/Ship.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/PrimElemList.h"

namespace {

constexpr float kPercent = 100.0f;
constexpr int32_t kBase = 10;

}  // namespace

CockpitShieldConfigGauge::CockpitShieldConfigGauge(Cockpit* owner) : Gauge(owner) {
  if (owner != nullptr) messageQueue = owner->getMessageQueue();
  if (Ship* player = getShip()) shields = static_cast<ShieldSystem*>(player->getSystem(SYSTEM_SHIELDS));
  font = LanguageManager::getFont(kFontName, 50, 200, 100);
  if (font == nullptr) Fatal("CockpitShieldConfigGauge::CockpitShieldConfigGauge: cannot get font <%s>.\n", kFontName);
  section = LanguageManager::loadSection(kSectionFile, kSectionName, 0, false, false);
  if (section == nullptr) {
    Fatal("CockpitShieldConfigGauge::CockpitShieldConfigGauge: cannot get languageSection <%s>.\n", kSectionName);
  }
}

void CockpitShieldConfigGauge::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Gauge::setRect(left, top, right, bottom);
  if (elements == nullptr) return;
  elements->setRect(left, top, right, bottom);
  elements->getBitmapFrame(&frontX, &frontY, nullptr, 0);
  elements->getBitmapFrame(&rearX, &rearY, nullptr, 1);
}

void CockpitShieldConfigGauge::update(float dt) {
  // While the delay runs, messages are passed over and the display timer stands still. The update
  // on which it reaches 0 still returns here.
  if (repeatDelay > 0.0f) {
    repeatDelay -= dt;
    if (repeatDelay < 0.0f) repeatDelay = 0.0f;
    return;
  }
  if (timer < kShowSeconds) {
    timer += dt;
    enabled = 1;
  } else {
    enabled = 0;
  }
  if (getShip() == nullptr || shields == nullptr) return;
  if (messageQueue != nullptr) {
    for (messageQueue->rewind(); !messageQueue->atEnd(); messageQueue->next()) {
      int32_t id = 0;
      float value = 0.0f;
      messageQueue->get(&id, &value, nullptr);
      if (id != kMessageBalance) continue;
      balance += value;
      repeatDelay = kRepeatDelay;
      timer = 0.0f;
      // Exactly 1.0 is kept. With steps of 0.25, 0.75 goes to 1.0 and the next press to 0.
      if (balance > 1.0f) balance = 0.0f;
      shields->setBalance(balance);
    }
  }
  // Taken from the shield system, not from this gauge's own balance, which holds 50.0 until the
  // first press. A system balance of 0.75 shows 75 and 25.
  frontPercent = floatToInt(shields->balance * kPercent);
  rearPercent = floatToInt((1.0f - shields->balance) * kPercent);
}

void CockpitShieldConfigGauge::draw() {
  if (enabled == 0) return;
  if (elements != nullptr) elements->drawAll();
  if (bitmap != nullptr) bitmap->draw(x1, y1, 0);
  if (font == nullptr) return;
  // The element positions are offsets from the gauge's corner.
  LanguageManager::putNumberAt(frontPercent, x1 + frontX, y1 + frontY, font, kBase);
  LanguageManager::putNumberAt(rearPercent, x1 + rearX, y1 + rearY, font, kBase);
}
