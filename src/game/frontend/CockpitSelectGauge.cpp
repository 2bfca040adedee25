/*
 * Holds the loading, timing and icon drawing common to the selection gauges. A subclass's load
 * fills a table from kind to icon index; showIcon uses it to dress quad 0, which drawIcon then
 * draws, while popUp decides visibility. Text is placed by the pen methods.
 */
#include "game/frontend/CockpitSelectGauge.h"

#include <cstdio>

#include "engine/engine/Iff.h"
#include "engine/engine/IffLoadError.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "game/flight/CSpaceflight.h"
#include "game/frontend/Cockpit.h"

namespace {

constexpr uint32_t kText = iffTag("TEXT");

}  // namespace

CockpitSelectGauge::CockpitSelectGauge(Cockpit* owner, int32_t kinds)
    : Gauge(owner), kindCount(kinds < kMaxKinds ? kinds : kMaxKinds) {
  // -1 marks a kind without an icon, so kinds the file leaves out are refused by showIcon.
  for (int32_t& entry : iconTable) entry = -1;
  if (owner != nullptr) messageQueue = owner->getMessageQueue();
  font = LanguageManager::getFont(kFontName, 96, 96, 255);
  cockpitSection = LanguageManager::loadSection("cockpit", "Cockpit", 0, false, true);
  spaceflightSection = LanguageManager::loadSection("spacefli", "Spaceflight", 0, false, true);
}

void CockpitSelectGauge::load(Iff& iff, const char* loader, uint32_t pairTag, int32_t room, KindSlot slot,
                              const char* kindName) {
  if (!GaugeForm::enter(iff, loader)) return;
  // The two local arrays hold kMaxEntries values, so a larger request is cut to that.
  if (room > kMaxEntries) room = kMaxEntries;
  int32_t kinds[kMaxEntries] = {};
  int32_t indices[kMaxEntries] = {};
  int32_t pairs = 0;
  int32_t text[4] = {};
  bool read = GaugeForm::readView(iff, loader, *this) && GaugeForm::readQuads(iff, loader, *this) &&
              GaugeForm::requireRoles(iff, loader, *this, kIconQuad) && GaugeForm::readIcons(iff, loader, icons) &&
              GaugeForm::readPairs(iff, loader, pairTag, kinds, indices, room, &pairs);
  for (int32_t i = 0; read && i < pairs; ++i) {
    const int32_t kind = slot(kinds[i]);
    // The icons are already loaded here, so their count can bound each index. One bad pair ends
    // the loop, skips TEXT and leaves ready at 0.
    if (kind < 0 || kind >= kindCount || indices[i] < 0 || indices[i] >= icons.count) {
      char what[96];
      std::snprintf(what, sizeof what, "%s %d with icon %d (%d icons)", kindName, int(kinds[i]), int(indices[i]),
                    int(icons.count));
      IffLoadError(loader, nullptr).at(iff, what);
      read = false;
      break;
    }
    iconTable[kind] = indices[i];
  }
  if (read && GaugeForm::readInts(iff, loader, kText, text, 4)) {
    textAX = text[0];
    textAY = text[1];
    textBX = text[2];
    textBY = text[3];
    ready = 1;
  }
  iff.exitForm();
}

bool CockpitSelectGauge::showIcon(int32_t kind) {
  const int32_t icon = getIconFor(kind);
  if (icon < 0 || icon >= icons.count) return false;
  GaugeForm::applyIcon(vertices + 4 * kIconQuad, icons.icons[icon]);
  return true;
}

void CockpitSelectGauge::popUp(float dt, int32_t messageSelect) {
  if (GaugeForm::hasMessage(messageQueue, messageSelect)) timer = 0.0f;
  // The timer stands still while a hostile is near. If it stood at 4 seconds, the gauge stays for
  // 6 more once the hostile is gone.
  if (CSpaceflight::isHostileNear()) {
    enabled = 1;
  } else {
    timer += dt;
    enabled = timer < kShowSeconds ? 1 : 0;
  }
}

// Uses the font unchecked; hasText must have returned true first.
void CockpitSelectGauge::penAtA() { font->setPosition(x1 + textAX, y1 + textAY); }

void CockpitSelectGauge::penAtB() { font->setPosition(x1 + textBX, y1 + textBY); }

void CockpitSelectGauge::drawIcon() {
  GL* gl = GL::current();
  if (gl == nullptr) return;
  GL::Pass3d pass(*gl, false, 0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
  // The flag is shared by all GL drawing, so it is set only around this one call.
  GL::in3d = true;
  gl->drawPolygons(quads + kIconQuad, 1);
  GL::in3d = false;
}
