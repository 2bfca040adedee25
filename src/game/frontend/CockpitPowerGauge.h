// CockpitPowerGauge (cockpit tag PWRD): the power distribution triangle. It
// shows how the power plant splits its output between shields, engines and
// guns (three bars and a marker inside the triangle) and, while the player
// holds the power modifier (bit value 8 of the input map's mask), turns the
// power axes (messages 52 and 53 of the cockpit queue) into new shares.
//
// It shares its display area with the damage list and the outgoing comm:
// a change of power claims the area (display mode 2) and the gauge shows for
// 10 seconds after the last change while the area is its own.
//
// FORM PWRD: VIEW (unscaled), FORM QUAD (quads 1 to 3: guns, shields and
// engines bars), CHUNK DATA {triangle size s, corner x, corner y}.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/frontend/Gauge.h"

class Iff;
class InputMap;
class PowerPlant;

class CockpitPowerGauge : public Gauge {
 public:
  static constexpr int32_t kMessageHorizontal = 52;
  static constexpr int32_t kMessageVertical = 53;
  // The modifier bit of the input map that turns the axes into power.
  static constexpr uint32_t kPowerModifier = 8;
  // The display-mode value (and bit) of the shared area.
  static constexpr int32_t kDisplayMode = 2;
  static constexpr float kShowSeconds = 10.0f;
  static constexpr float kInitialTimer = 5.1f;
  static constexpr float kDeadZone = 0.05f;
  static constexpr float kStep = 0.1f;
  static constexpr float kHalfStep = 0.05f;
  // A horizontal sum of this or more asks for equal shares.
  static constexpr float kEqualRequest = 1000.0f;
  static constexpr float kEqualShare = 0.33333f;
  static constexpr float kHeightFactor = 0.86602f;

  CockpitPowerGauge(Cockpit* cockpit, Iff& iff);
  ~CockpitPowerGauge() override = default;

  // Stores the rectangle; the marker waits at its corner until the first
  // update places it.
  void setRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void update(float dt) override;
  void draw() override;

  int32_t getMarkerX() const { return markerX; }
  int32_t getMarkerY() const { return markerY; }
  float getShieldsShare() const { return shieldsShare; }
  float getEnginesShare() const { return enginesShare; }
  float getGunsShare() const { return gunsShare; }
  float getTimer() const { return timer; }
  bool isPowerMode() const { return powerMode != 0; }
  // The map whose modifier mask turns power mode on; null (the default)
  // reads the flight screen's map, and without one power mode stays off.
  void setInputMap(InputMap* map) { inputMap = map; }

 private:
  // The marker from the three shares.
  void placeMarker();
  void readShares();
  // The player's axes into the plant's shares.
  void applyInput();

  PowerPlant* plant = nullptr;
  InputMap* inputMap = nullptr;
  int32_t markerX = 0;
  int32_t markerY = 0;
  int32_t size = 0;
  int32_t height = 0;
  float shieldsShare = 0.0f;
  float enginesShare = 0.0f;
  float gunsShare = 0.0f;
  uint8_t bound = 0;
  uint8_t powerMode = 0;
  float cornerAX = 0.0f;
  float cornerAY = 0.0f;
  float cornerBX = 0.0f;
  float cornerBY = 0.0f;
  float cornerCX = 0.0f;
  float cornerCY = 0.0f;
  float timer = kInitialTimer;
  float gunsWidth = 0.0f;
  float gunsUExtent = 0.0f;
  float shieldsHeight = 0.0f;
  float shieldsVExtent = 0.0f;
  float enginesHeight = 0.0f;
  float enginesVExtent = 0.0f;
  // The quads are read and hold roles 1 to 3.
  uint8_t ready = 0;
};
