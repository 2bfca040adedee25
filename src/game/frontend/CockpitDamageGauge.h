// CockpitDamageGauge (DAMG): the damage list, one bar per powered system of
// the player ship (system types 0 to 6 in that order) and one for the power
// plant. It shares a display area with other gauges: it shows while the
// cockpit's display mode has the damage bit (4), which message 60 (damage
// display) claims for it.
//
// A gauge of the common kind: the cockpit gives it its element list, its
// rectangle and its bitmap. The system list is made at construction; the
// systems belong to the ship, and the gauge reads them only while its ship
// watch pointer says the ship still exists. A ratio over a zero (or
// negative) maximum is 0. Main thread only.
#pragma once

#include <cstdint>

#include "game/frontend/Gauge.h"

class PowerPlant;
class PoweredSystem;

class CockpitDamageGauge : public Gauge {
 public:
  static constexpr int32_t kDamageDisplayMessage = 60;
  static constexpr int32_t kDamageDisplayMode = 4;
  static constexpr int32_t kSystemTypes = 7;
  // Bars: four one-pixel lines from x1 + 2, 0.8 of the rest of the width
  // when full; the plant's at y1 + 16, the systems' from y1 + 32 down by 16.
  static constexpr int32_t kBarIndent = 2;
  static constexpr float kBarShare = 0.8f;
  static constexpr int32_t kBarThickness = 4;
  static constexpr int32_t kPlantBarTop = 16;
  static constexpr int32_t kFirstSystemBarTop = 32;
  static constexpr int32_t kSystemBarSpacing = 16;
  // The colour of a bar by its ratio: thirds.
  enum BarColour : int32_t { kGreen = 0, kYellow = 1, kRed = 2 };

  explicit CockpitDamageGauge(Cockpit* cockpit);
  ~CockpitDamageGauge() override;

  // Also places the element list and makes the three colours.
  void setRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void update(float dt) override;
  void draw() override;

  // Green from two thirds of the maximum, yellow from one third, red below
  // (and for a maximum of 0 or less).
  static BarColour barColour(float value, float maximum);
  // trunc(full x value / maximum); 0 for a maximum of 0 or less.
  static int32_t barLength(float full, float value, float maximum);

  int32_t getSystemCount() const;
  PoweredSystem* getSystem(int32_t i) const;
  uint16_t getColour(BarColour colour) const { return colours[colour]; }

 private:
  struct SystemNode {
    SystemNode* next;
    PoweredSystem* system;
  };
  void drawBar(int32_t left, int32_t top, int32_t length, uint16_t colour) const;

  PowerPlant* powerPlant = nullptr;
  SystemNode* systems = nullptr;
  uint16_t colours[3] = {};
};
