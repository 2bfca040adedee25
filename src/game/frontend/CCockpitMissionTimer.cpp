/*
 * Shows mission time as minutes and seconds in a cockpit gauge. update turns the clock into
 * characters and rebuilds the drawn string only when they differ from the last ones; draw then
 * prints that string over the gauge's quads.
 */
#include "game/frontend/CCockpitMissionTimer.h"

#include <cstdio>
#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "game/flight/SpaceflightClock.h"
#include "game/frontend/GaugeForm.h"

namespace {

constexpr const char* kLoader = "CCockpitMissionTimer::CCockpitMissionTimer";
constexpr int32_t kSecondsPerMinute = 60;

}  // namespace

CCockpitMissionTimer::CCockpitMissionTimer(Cockpit* owner, Iff& iff) : Gauge(owner) {
  font = LanguageManager::getFont(kFontName, 96, 96, 255);
  if (font == nullptr) Fatal("CCockpitMissionTimer::CCockpitMissionTimer: cannot get font <%s>.\n", kFontName);
  section = LanguageManager::loadSection(kSectionFile, kSectionName, 0, false, false);
  if (section == nullptr) {
    Fatal("CCockpitMissionTimer::CCockpitMissionTimer: cannot get languageSection <%s>.\n", kSectionName);
  }
  GaugeForm::readTextForm(iff, kLoader, *this, &textX, &textY);
}

// Minutes are not carried into hours: 125 seconds give "02:05" and 3725 give "62:05". Text longer
// than room is cut by snprintf.
void CCockpitMissionTimer::format(float seconds, char* buffer, int32_t room) {
  int32_t t = floatToInt(seconds);
  // A clock before the start (or no number at all) reads 00:00.
  if (t < 0) t = 0;
  std::snprintf(buffer, size_t(room), "%02d:%02d", int(t / kSecondsPerMinute), int(t % kSecondsPerMinute));
}

void CCockpitMissionTimer::update(float) {
  char next[kClockRoom];
  format(SpaceflightClock::getTime(), next, kClockRoom);
  // The clock moves every frame but its text about once a second, so most calls stop here without
  // building a String.
  if (std::strcmp(next, clock) == 0) return;
  std::memcpy(clock, next, sizeof clock);
  text = String(clock);
}

void CCockpitMissionTimer::draw() {
  drawQuads();
  if (font == nullptr) return;
  // textX and textY, read from the gauge's form, are offsets from its x1, y1 corner.
  font->setPosition(x1 + textX, y1 + textY);
  font->setMargins(x1 + textX, font->getRightMargin());
  font->PutStr(text);
}
