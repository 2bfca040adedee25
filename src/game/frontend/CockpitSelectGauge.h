// CockpitSelectGauge: what the gun and missile selection gauges share. Quad
// 0 shows the icon of the selected kind; two text positions (A and B, from
// CHUNK TEXT, relative to the rectangle's corner) hold the kind's name and
// its count. The gauge pops up for kShowSeconds after a selection message
// and stays up while a hostile ship is in the flight.
//
// The form: VIEW (unscaled), FORM QUAD, FORM ICON {NUMR, icons}, a FORM of
// {NUMR, DATA {kind, icon index}...} under the subclass's tag, CHUNK TEXT.
// A kind the subclass does not map, or an icon index at or above the icon
// count, is a fatal report at load. Main thread only.
#pragma once

#include <cstdint>

#include "game/frontend/Gauge.h"
#include "game/frontend/GaugeForm.h"

class Font;
class Iff;
class LanguageSection;

class CockpitSelectGauge : public Gauge {
 public:
  static constexpr float kShowSeconds = 10.0f;
  static constexpr int32_t kIconQuad = 0;
  static constexpr const char* kFontName = "ansi08";
  // The largest kind table a subclass may ask for.
  static constexpr int32_t kMaxKinds = 28;
  // The most {kind, icon} entries a file may give.
  static constexpr int32_t kMaxEntries = 64;

  int32_t getIconFor(int32_t kind) const { return kind >= 0 && kind < kindCount ? iconTable[kind] : -1; }
  float getTimer() const { return timer; }

 protected:
  // The table slot a file's kind names, or -1 when the file is broken.
  using KindSlot = int32_t (*)(int32_t kind);

  CockpitSelectGauge(Cockpit* cockpit, int32_t kindCount);

  // Reads the whole form; ready only when every part was there and valid.
  // kindName names the kind in the load error ("gun kind").
  void load(Iff& iff, const char* loader, uint32_t pairTag, int32_t room, KindSlot slot, const char* kindName);
  // Puts the kind's icon on quad 0; false when the kind has no loaded icon.
  bool showIcon(int32_t kind);
  // Restarts the pop-up on the selection message, then counts it down.
  void popUp(float dt, int32_t messageSelect);
  void penAtA();
  void penAtB();
  void drawIcon();
  bool hasText() const { return font != nullptr && cockpitSection != nullptr && spaceflightSection != nullptr; }

  Font* font = nullptr;
  LanguageSection* cockpitSection = nullptr;
  LanguageSection* spaceflightSection = nullptr;
  // The file gave every part (quad 0 among them).
  uint8_t ready = 0;

 private:
  int32_t iconTable[kMaxKinds];
  int32_t kindCount = 0;
  int32_t textAX = 0;
  int32_t textAY = 0;
  int32_t textBX = 0;
  int32_t textBY = 0;
  float timer = 0.0f;
  GaugeForm::IconList icons;
};
