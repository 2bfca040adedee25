// CockpitSpeedGauge (cockpit tags CURS and SETS): a speed readout, the
// label string of the section "Cockpit" and the speed x 10 in decimal over
// the gauge's quads. Speed type 1 shows the current speed (rounded), type
// 2 the engines' set speed (truncated); any other type is a fatal report at
// the first update.
//
// FORM CURS or SETS: VIEW (unscaled), FORM QUAD, CHUNK TEXT {x, y}: the
// text's offset from the rectangle's corner. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"
#include "game/frontend/Gauge.h"

class Engines;
class Font;
class Iff;
class LanguageSection;

class CockpitSpeedGauge : public Gauge {
 public:
  static constexpr int32_t kCurrentSpeed = 1;
  static constexpr int32_t kSetSpeed = 2;
  static constexpr int32_t kCurrentLabel = 65;
  static constexpr int32_t kSetLabel = 64;
  static constexpr int32_t kSpaceAdvance = 4;
  static constexpr const char* kFontName = "ansi08";
  static constexpr const char* kSectionFile = "cockpit";
  static constexpr const char* kSectionName = "Cockpit";

  CockpitSpeedGauge(Cockpit* cockpit, int32_t speedType, Iff& iff);
  ~CockpitSpeedGauge() override = default;

  void update(float dt) override;
  void draw() override;

  float getValue() const { return value; }
  // The number the gauge shows.
  int32_t getShownValue() const;
  int32_t getLabel() const { return label; }

 private:
  Engines* engines = nullptr;
  int32_t speedType = 0;
  float value = 0.0f;
  Vector velocity;
  int32_t textX = 0;
  int32_t textY = 0;
  Font* font = nullptr;
  LanguageSection* section = nullptr;
  int32_t label = 0;
};
