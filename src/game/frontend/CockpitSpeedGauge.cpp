/*
 * Shows one speed as a label and a whole number over the gauge's quads. The constructor looks up
 * the player's engines, the font and the label section, then reads the text offset from the form.
 * After that, update works out the value and picks the label, and draw prints what the last update
 * left.
 */
#include "game/frontend/CockpitSpeedGauge.h"

#include <cmath>

#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "game/flight/Engines.h"
#include "game/flight/Ship.h"
#include "game/frontend/GaugeForm.h"

namespace {

constexpr const char* kLoader = "CockpitSpeedGauge::CockpitSpeedGauge";
constexpr float kTenths = 10.0f;
constexpr float kRound = 0.5f;
constexpr int32_t kBase = 10;

}  // namespace

CockpitSpeedGauge::CockpitSpeedGauge(Cockpit* owner, int32_t type, Iff& iff) : Gauge(owner), speedType(type) {
  if (Ship* player = getShip()) engines = static_cast<Engines*>(player->getSystem(SYSTEM_ENGINES));
  font = LanguageManager::getFont(kFontName, 96, 96, 255);
  if (font == nullptr) Fatal("CockpitSpeedGauge::CockpitSpeedGauge: cannot get font <%s>.\n", kFontName);
  section = LanguageManager::loadSection(kSectionFile, kSectionName, 0, false, false);
  if (section == nullptr) {
    Fatal("CockpitSpeedGauge::CockpitSpeedGauge: cannot get languageSection <%s>.\n", kSectionName);
  }
  GaugeForm::readTextForm(iff, kLoader, *this, &textX, &textY);
}

void CockpitSpeedGauge::update(float) {
  Ship* player = getShip();
  if (player == nullptr) return;
  if (speedType == kCurrentSpeed) {
    velocity = player->getVelocity();
    // The speed is kept in tenths. The added half turns the later cut to an integer into rounding:
    // 12.36 becomes 124.1 and shows 124.
    value = std::sqrt(velocity.lengthSquared()) * kTenths + kRound;
    label = kCurrentLabel;
  } else if (speedType == kSetSpeed) {
    // No half is added here, so 12.36 becomes 123.6 and shows 123. Without engines the value is
    // zero.
    value = engines != nullptr ? engines->targetSpeed * kTenths : 0.0f;
    label = kSetLabel;
  } else {
    Fatal("CockpitSpeedGauge::update: illegal speedType.\n");
  }
}

int32_t CockpitSpeedGauge::getShownValue() const { return floatToInt(value); }

void CockpitSpeedGauge::draw() {
  if (enabled == 0) return;
  drawQuads();
  if (font == nullptr || section == nullptr) return;
  font->setSpaceAdvance(kSpaceAdvance);
  font->setPosition(x1 + textX, y1 + textY);
  section->putStr(label, font);
  LanguageManager::putNumber(getShownValue(), font, kBase);
}
