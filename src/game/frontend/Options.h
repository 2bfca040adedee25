// Options: the player's settings, kept twice. The option screens edit the
// working copy; the rest of the game reads the applied copy directly
// (Options::applied.varFog and so on), and the applied copy is what
// "options.ops" in the working directory holds. Game::install calls load,
// then apply; from then on only the option screens call in.
//
// "options.ops" is untrusted: a file that is not exactly what save writes
// in its essentials (FORM OPTS with the chunks "AV  ", SPFX and GAME in this
// order, each as long as its fields, volumes finite and within 0 to 100)
// gives the defaults, a warning, and is written again with them; it is
// never a fatal report. The file is replaced whole or not at all (Iff::write),
// so an interrupted write leaves the old file; a write that fails is a
// warning (the game goes on with its settings in memory).
//
// Applying reaches modules that are not part of the program yet through
// hooks that those modules install (each null until then):
//   music volume   -> Streamer::setVolume (the music streamer)
//   effects volume -> Sound::setGlobalVolume (the sound layer)
//   movie settings -> MoviePlayer::soundVolume and MoviePlayer::gamma
//   lens flares    -> LensFlare::enabled (the 3D appearances)
// The joystick switches and the fog record go to dinput and GL directly.
//
// Module state only; main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The 27 settings, in the order of the file. No member initialisers: before
// load both copies hold zeros.
struct OptionSettings {
  float musicVolume;       // 0..100
  float sfxVolume;         // 0..100
  float movieVolume;       // 0..100
  int32_t gammaCorrection;  // 50..200 from the screens; taken unchanged from the file
  int32_t varMovies;
  int32_t varComms;
  uint8_t varBitchingBetty;
  uint8_t varMovieSubtitles;
  uint8_t varCockpitStruts;
  uint8_t varMissileTrails;
  uint8_t varMuzzleFlash;
  uint8_t varPointLights;
  uint8_t varPaletteFlash;
  uint8_t varFog;
  uint8_t varSuperDetail;
  uint8_t varTexturedSpace;
  uint8_t varLensFlare;
  uint8_t varColoredLights;
  uint8_t varTranslucency;
  uint8_t varCameraVDU;
  int32_t varDifficultySetting;
  int32_t varControlType;  // 0 joystick, 1 mouse, other values neither
  uint8_t varUseThrottle;
  uint8_t varUseRudder;
  uint8_t varPersistentGauges;
  uint8_t varCameraSwitching;
  uint8_t varInvulnerability;
};

namespace Options {

constexpr const char* kFileName = "options.ops";
constexpr int32_t kFileSize = 76;
constexpr int32_t kBufferSize = 512;
constexpr int32_t kAudioVideoBytes = 20;
constexpr int32_t kEffectBytes = 12;
constexpr int32_t kGameBytes = 7;
constexpr float kMaxVolume = 100.0f;
constexpr float kFogDensity = 0.001f;

extern OptionSettings working;
extern OptionSettings applied;

// The defaults of every setting.
OptionSettings defaults();

// Reads "options.ops" into the working copy (the defaults when it is missing
// or broken), then commits: applies and writes the file.
void load();
// Writes the applied copy to "options.ops"; false (after a warning) when the
// file could not be written.
bool save();
// Pushes the applied copy into the game: music, effects, movies, joystick,
// lens flares, fog.
void apply();
// The working copy := the defaults; the applied copy is untouched.
void setDefaults();
// Working to applied (the applied subtitle switch is always 1), apply, save.
void commit();
// Applied to working, apply; nothing is written.
void revert();

// The checker apart from its reporter: reads the bytes of an options file
// into out; null when they are good, else what is wrong (out is then
// unspecified). Never reports.
const char* parse(const uint8_t* data, size_t size, OptionSettings& out);
// The 76 bytes that save writes for these settings.
std::vector<uint8_t> encode(const OptionSettings& settings);

// Hooks of the modules that are not part of the program yet; null: nothing.
using VolumeHook = void (*)(float volume);
using MovieHook = void (*)(float soundVolume, int32_t gamma);
using SwitchHook = void (*)(bool enabled);
void setMusicVolumeHook(VolumeHook hook);  // Streamer::setVolume
void setSoundVolumeHook(VolumeHook hook);  // Sound::setGlobalVolume
void setMovieHook(MovieHook hook);         // MoviePlayer::soundVolume, MoviePlayer::gamma
void setLensFlareHook(SwitchHook hook);    // LensFlare::enabled

}  // namespace Options
