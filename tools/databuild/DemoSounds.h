// The demo's sounds, generated here (tones, noise bursts, chirps, hums) so
// that no recording is needed:
//   1    the audio screen's feedback tone
//   3    the menus' click (8-bit, 11025 Hz)
//   15   the gameflow chime ("C XA")
//   16   the gameflow whoosh
//   58 to 60  the front-end rooms' loops (stereo hums that loop seamlessly;
//        60 as "C XA")
//   64   the plaque's beep
//   65   the hotspots' click
//   200  the three-part hum: a rising chirp, a hum loop (cues at its two
//        ends) and a falling chirp, in one continuous phase
//   201  a mono engine drone that loops, for 3D sounds
//   202  a mono ping, for 3D sounds
//   17 to 19, 49 to 51  the flight's armour and shield hits (light to heavy)
//   73   the power-up's tone
//   11   the flight's debug keys accepted (a rising arpeggio)
//   13   a kill in debug mode (a bright double ding)
//   22   the afterburner's roar (one second of whole cycles, so it loops)
//   24, 26  gun and missile selection (short clicks, high and low)
// All are sound effects (audio\soundfx), 16-bit at 22050 Hz unless said.
#pragma once

#include <cstdint>
#include <vector>

#include "databuild/SampleWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr int32_t kDemoFeedbackSample = 1;
constexpr int32_t kDemoMenuClickSample = 3;
constexpr int32_t kDemoPlaqueSample = 64;
constexpr int32_t kDemoHotspotSample = 65;
constexpr int32_t kDemoThreePartSample = 200;
constexpr int32_t kDemoDroneSample = 201;
constexpr int32_t kDemoPingSample = 202;
// The flight's hit sounds, each light, middle and heavy (17 to 19 armour,
// 49 to 51 shields), and the power-up's 73.
constexpr int32_t kDemoArmourHitSample = 17;
constexpr int32_t kDemoShieldHitSample = 49;
constexpr int32_t kDemoPowerUpSample = 73;
// The player's flight sounds.
constexpr int32_t kDemoDebugSample = 11;
constexpr int32_t kDemoKillSample = 13;
constexpr int32_t kDemoAfterburnerSample = 22;
constexpr int32_t kDemoGunSelectSample = 24;
constexpr int32_t kDemoMissileSelectSample = 26;

struct DemoSound {
  int32_t number;
  SampleSpec spec;
};

std::vector<DemoSound> demoSounds();
// Adds every demo sound to the archive under its sample path.
void addDemoSounds(TreWriter& archive);

}  // namespace databuild
