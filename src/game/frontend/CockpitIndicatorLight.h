// CockpitIndicatorLight (cockpit tags AUTO, LOCK and EJCT): a light of the
// cockpit that shows its quads while its condition holds: kind 1 the
// autopilot may be engaged, kind 2 a missile homes on the player ship (with
// the looping warning tone, sample 77), kind 4 the hull is below 35 % (time
// to eject).
//
// The lights share one warning tone: the first light made creates it, each
// light holds it, and the last light destroyed frees it (never twice, and
// never while another light may still play it). Pausing the flight stops
// the tone and resuming starts it again when it was playing.
//
// FORM AUTO, LOCK or EJCT: VIEW (unscaled), FORM QUAD. Main thread only.
#pragma once

#include <cstdint>

#include "game/frontend/Gauge.h"

class Iff;
class Sound;

class CockpitIndicatorLight : public Gauge {
 public:
  static constexpr int32_t kAutopilot = 1;
  static constexpr int32_t kMissileLock = 2;
  static constexpr int32_t kEject = 4;
  static constexpr int32_t kWarningSample = 77;
  static constexpr float kEjectRatio = 0.35f;
  // Missile types that home without warning the target.
  static constexpr int32_t kSilentType = 0;
  static constexpr int32_t kSilentType2 = 17;

  CockpitIndicatorLight(Cockpit* cockpit, int32_t kind, Iff& iff);
  ~CockpitIndicatorLight() override;

  void update(float dt) override;
  void draw() override;
  void pause() override;
  void resume() override;

  int32_t getKind() const { return kind; }
  bool isLit() const { return lit != 0; }

  // The shared tone and how many lights hold it (tests).
  static Sound* getWarningTone();
  static int32_t getWarningToneHolders();

 private:
  // A missile of a warning type is among the player control's threats.
  static bool missileHoming();
  void setTone(bool on);

  int32_t kind = 0;
  uint8_t lit = 0;
  uint8_t toneWasPlaying = 0;
};
