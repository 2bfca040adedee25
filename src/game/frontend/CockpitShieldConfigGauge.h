// CockpitShieldConfigGauge (cockpit tag SCFG, common kind): the shield
// balance between front and rear. Each message 59 of the cockpit queue adds
// its value to the balance; a balance above 1.0 wraps to 0.0, so repeated
// presses cycle it. After a change the next is taken only 0.1 seconds
// later, and the gauge shows for 10 seconds after the last change. The
// balance starts at 50.0 (not 0.5): the first change wraps it to 0.0.
//
// Its VIEW and elements are read by the cockpit; BFID elements 0 and 1 of
// its element list place the front and rear percentages.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/frontend/Gauge.h"

class Font;
class LanguageSection;
class ShieldSystem;

class CockpitShieldConfigGauge : public Gauge {
 public:
  static constexpr int32_t kMessageBalance = 59;
  static constexpr float kInitialBalance = 50.0f;
  static constexpr float kInitialTimer = 11.0f;
  static constexpr float kRepeatDelay = 0.1f;
  static constexpr float kShowSeconds = 10.0f;
  static constexpr const char* kFontName = "ansi08";
  static constexpr const char* kSectionFile = "cockpit";
  static constexpr const char* kSectionName = "Cockpit";

  explicit CockpitShieldConfigGauge(Cockpit* cockpit);
  ~CockpitShieldConfigGauge() override = default;

  // Also places the element list and takes the number positions from it.
  void setRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void update(float dt) override;
  void draw() override;

  float getBalance() const { return balance; }
  float getRepeatDelay() const { return repeatDelay; }
  int32_t getFrontPercent() const { return frontPercent; }
  int32_t getRearPercent() const { return rearPercent; }

 private:
  ShieldSystem* shields = nullptr;
  float balance = kInitialBalance;
  float repeatDelay = 0.0f;
  float timer = kInitialTimer;
  int32_t frontPercent = 0;
  int32_t rearPercent = 0;
  int32_t frontX = 0;
  int32_t frontY = 0;
  int32_t rearX = 0;
  int32_t rearY = 0;
  Font* font = nullptr;
  LanguageSection* section = nullptr;
};
