// CCockpitMissionTimer (cockpit tag MTMR): the flight clock as minutes and
// seconds, "mm:ss" with at least two digits each (100 minutes and more
// take three), over the gauge's quads.
//
// FORM MTMR: VIEW (unscaled), FORM QUAD, CHUNK TEXT {x, y}: the text's
// offset from the rectangle's corner. The font "ansi08" and the section
// "Cockpit" must exist (fatal). Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/String.h"
#include "game/frontend/Gauge.h"

class Font;
class Iff;
class LanguageSection;

class CCockpitMissionTimer : public Gauge {
 public:
  static constexpr const char* kFontName = "ansi08";
  static constexpr const char* kSectionFile = "cockpit";
  static constexpr const char* kSectionName = "Cockpit";

  CCockpitMissionTimer(Cockpit* cockpit, Iff& iff);
  ~CCockpitMissionTimer() override = default;

  void update(float dt) override;
  void draw() override;

  const String& getText() const { return text; }
  const char* getClock() const { return clock; }
  // The clock text of a flight time in seconds.
  static void format(float seconds, char* buffer, int32_t room);

 private:
  static constexpr int32_t kClockRoom = 16;

  String text{"00:00"};
  char clock[kClockRoom] = "00:00";
  int32_t textX = 0;
  int32_t textY = 0;
  Font* font = nullptr;
  LanguageSection* section = nullptr;
};
