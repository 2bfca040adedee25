/*
 * Keeps the player's settings in two copies and moves them between the options file, those copies
 * and the modules that act on them. load parses the file into a scratch record, copies it to
 * working and calls commit, which copies working to applied, pushes applied out through apply and
 * writes it with save. revert runs the other way, from applied back to working. writeImage and
 * parse are a pair: the order and width of the fields in one must match the other, or saved files
 * are read wrongly.
 */
#include "game/frontend/Options.h"

#include <cmath>
#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "game/mission/IffScan.h"
#include "game/mission/WorkingFile.h"
#include "platform/win95/Dinput.h"

constinit OptionSettings Options::working{};
constinit OptionSettings Options::applied{};

namespace {

// Installing a hook does not call it, so a module that installs one late receives its values with
// the next apply. A null hook is skipped.
constinit Options::VolumeHook musicVolumeHook = nullptr;
constinit Options::VolumeHook soundVolumeHook = nullptr;
constinit Options::MovieHook movieHook = nullptr;
constinit Options::SwitchHook lensFlareHook = nullptr;

constexpr uint32_t kFormOpts = iffTag("OPTS");
constexpr uint32_t kChunkAudioVideo = iffTag("AV  ");
constexpr uint32_t kChunkEffects = iffTag("SPFX");
constexpr uint32_t kChunkGame = iffTag("GAME");

// Folds any nonzero byte to 1, so a switch read as 7 is written back as 1.
uint8_t flag(uint8_t byte) { return byte != 0 ? 1 : 0; }

// IFF block lengths are stored with the high byte first, unlike the values inside the chunks,
// which putLittle and readLe32 handle low byte first.
uint32_t bigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

float littleFloat(const uint8_t* p) {
  const uint32_t bits = readLe32(p);
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

bool goodVolume(float volume) { return std::isfinite(volume) && volume >= 0.0f && volume <= Options::kMaxVolume; }

void writeChunk(Iff& iff, uint32_t tag, const uint8_t* bytes, int32_t length) {
  iff.insertChunk(tag, nullptr, 0);
  iff.insertChunkData(bytes, length);
}

void putLittle(uint8_t* out, uint32_t value) {
  out[0] = uint8_t(value);
  out[1] = uint8_t(value >> 8);
  out[2] = uint8_t(value >> 16);
  out[3] = uint8_t(value >> 24);
}

// Copies the bit pattern rather than converting the number: 90.0f is 0x42B40000 and is stored as
// 00 00 B4 42. littleFloat reverses this.
void putFloat(uint8_t* out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  putLittle(out, bits);
}

// FORM OPTS with the three chunks, value by value as the file table lays
// them out, into the caller's buffer; answers the image's length.
int32_t writeImage(const OptionSettings& s, Iff& iff, uint8_t* buffer) {
  iff.setBuffer(true, buffer, Options::kBufferSize);
  iff.insertForm(kFormOpts);

  uint8_t av[Options::kAudioVideoBytes];
  putFloat(av, s.musicVolume);
  putFloat(av + 4, s.sfxVolume);
  putFloat(av + 8, s.movieVolume);
  putLittle(av + 12, uint32_t(s.gammaCorrection));
  // The integer modes are cut to one byte here and read back as int8_t, so only -128 to 127
  // survive a save and load; -1 is stored as 0xFF and returns as -1.
  av[16] = uint8_t(s.varMovies);
  av[17] = uint8_t(s.varComms);
  av[18] = s.varBitchingBetty;
  av[19] = s.varMovieSubtitles;
  writeChunk(iff, kChunkAudioVideo, av, Options::kAudioVideoBytes);

  // The order of these bytes is the file format. The pointer table in parse lists the same fields
  // in the same order, and a new switch must be added to both along with kEffectBytes.
  const uint8_t effects[Options::kEffectBytes] = {
      s.varCockpitStruts, s.varMissileTrails, s.varMuzzleFlash, s.varPointLights,
      s.varPaletteFlash,  s.varFog,           s.varSuperDetail, s.varTexturedSpace,
      s.varLensFlare,     s.varColoredLights, s.varTranslucency, s.varCameraVDU,
  };
  writeChunk(iff, kChunkEffects, effects, Options::kEffectBytes);

  const uint8_t game[Options::kGameBytes] = {
      uint8_t(s.varDifficultySetting), uint8_t(s.varControlType), s.varUseThrottle,     s.varUseRudder,
      s.varPersistentGauges,           s.varCameraSwitching,      s.varInvulnerability,
  };
  writeChunk(iff, kChunkGame, game, Options::kGameBytes);
  iff.exitForm();
  // The form's own length stands in bytes 4 to 7 and leaves out the header. The form tag takes 4
  // bytes and the chunks 28, 20 and 16 (7 data bytes and a pad), 68 in all, so with the 8 header
  // bytes the image has kFileSize, 76.
  return int32_t(bigEndian(buffer + 4)) + Iff::kHeaderSize;
}

}  // namespace

namespace Options {

// The volumes lie within the range parse accepts, so a file written from these defaults loads
// again without a warning.
OptionSettings defaults() {
  OptionSettings s{};
  s.musicVolume = 90.0f;
  s.sfxVolume = 80.0f;
  s.movieVolume = 90.0f;
  s.gammaCorrection = 100;
  s.varMovies = 0;
  s.varComms = 0;
  s.varBitchingBetty = 1;
  s.varMovieSubtitles = 1;
  s.varCockpitStruts = 0;
  s.varMissileTrails = 1;
  s.varMuzzleFlash = 1;
  s.varPointLights = 1;
  s.varPaletteFlash = 1;
  s.varFog = 1;
  s.varSuperDetail = 1;
  s.varTexturedSpace = 1;
  s.varLensFlare = 1;
  s.varColoredLights = 1;
  s.varTranslucency = 1;
  s.varCameraVDU = 1;
  s.varDifficultySetting = 2;
  s.varControlType = 0;
  s.varUseThrottle = 0;
  s.varUseRudder = 0;
  s.varPersistentGauges = 0;
  s.varCameraSwitching = 0;
  s.varInvulnerability = 0;
  return s;
}

// Fills out while it checks, so a failure halfway leaves some fields already changed; callers
// should pass a scratch record, as load does.
const char* parse(const uint8_t* data, size_t size, OptionSettings& out) {
  IffScan file(data, size);
  IffScan::Block form;
  if (!file.next(form)) return file.broken() ? file.broken() : "the file is empty";
  if (!form.isForm || form.tag != kFormOpts) return "the file is no FORM OPTS";

  // Each chunk is looked for from the one before on, so they must come in
  // this order; other blocks between them are skipped.
  IffScan body = IffScan::inside(form);
  IffScan::Block chunk;
  if (!body.seek(kChunkAudioVideo, false, chunk)) return body.broken() ? body.broken() : "no chunk \"AV  \"";
  // Only a minimum length is demanded: a longer chunk is accepted and its extra bytes are ignored.
  // The same holds for the other two chunks.
  if (chunk.length < uint32_t(kAudioVideoBytes)) return "chunk \"AV  \" is too short";
  const uint8_t* p = chunk.data;
  out.musicVolume = littleFloat(p);
  out.sfxVolume = littleFloat(p + 4);
  out.movieVolume = littleFloat(p + 8);
  out.gammaCorrection = int32_t(readLe32(p + 12));
  out.varMovies = int8_t(p[16]);
  out.varComms = int8_t(p[17]);
  out.varBitchingBetty = flag(p[18]);
  out.varMovieSubtitles = flag(p[19]);
  if (!goodVolume(out.musicVolume) || !goodVolume(out.sfxVolume) || !goodVolume(out.movieVolume))
    return "a volume is outside 0 to 100";

  if (!body.seek(kChunkEffects, false, chunk)) return body.broken() ? body.broken() : "no chunk SPFX after \"AV  \"";
  if (chunk.length < uint32_t(kEffectBytes)) return "chunk SPFX is too short";
  // Pointers in file order let one loop normalise the twelve switches.
  uint8_t* effects[kEffectBytes] = {
      &out.varCockpitStruts, &out.varMissileTrails, &out.varMuzzleFlash, &out.varPointLights,
      &out.varPaletteFlash,  &out.varFog,           &out.varSuperDetail, &out.varTexturedSpace,
      &out.varLensFlare,     &out.varColoredLights, &out.varTranslucency, &out.varCameraVDU,
  };
  for (int32_t i = 0; i < kEffectBytes; ++i) *effects[i] = flag(chunk.data[i]);

  if (!body.seek(kChunkGame, false, chunk)) return body.broken() ? body.broken() : "no chunk GAME after SPFX";
  if (chunk.length < uint32_t(kGameBytes)) return "chunk GAME is too short";
  p = chunk.data;
  out.varDifficultySetting = int8_t(p[0]);
  out.varControlType = int8_t(p[1]);
  out.varUseThrottle = flag(p[2]);
  out.varUseRudder = flag(p[3]);
  out.varPersistentGauges = flag(p[4]);
  out.varCameraSwitching = flag(p[5]);
  out.varInvulnerability = flag(p[6]);
  return nullptr;
}

std::vector<uint8_t> encode(const OptionSettings& settings) {
  // Declared before iff, which writes into it, so the buffer outlives the writer.
  uint8_t buffer[kBufferSize] = {};
  Iff iff;
  const int32_t length = writeImage(settings, iff, buffer);
  return std::vector<uint8_t>(buffer, buffer + length);
}

void load() {
  std::vector<uint8_t> bytes;
  const WorkingFile::Result result = WorkingFile::read(kFileName, bytes);
  // A missing file is an ordinary case and gives the defaults without a warning; an unreadable or
  // broken one also warns.
  if (result == WorkingFile::Result::kMissing) {
    setDefaults();
  } else if (result != WorkingFile::Result::kRead) {
    Warning("Options::load - %s is %s; the defaults are used\n", kFileName, WorkingFile::describe(result));
    setDefaults();
  } else {
    // Parsed into a separate record so that a file that fails halfway cannot leave working partly
    // overwritten.
    OptionSettings read{};
    if (const char* broken = parse(bytes.data(), bytes.size(), read)) {
      Warning("Options::load - %s is broken (%s); the defaults are used\n", kFileName, broken);
      setDefaults();
    } else {
      working = read;
    }
  }
  // Reached in every case, so the defaults chosen for a missing or broken file are applied and
  // written out at once.
  commit();
}

bool save() {
  uint8_t buffer[kBufferSize] = {};
  Iff iff;
  // Writes applied, not working, so edits that have not been committed never reach the disk.
  writeImage(applied, iff, buffer);
  if (!iff.write(kFileName, Iff::kOptional)) {
    Warning("Options::save - %s could not be written; the settings are kept for this run only\n", kFileName);
    return false;
  }
  return true;
}

// Changes neither copy and can be repeated, which revert relies on to push the old values out
// again.
void apply() {
  if (musicVolumeHook) musicVolumeHook(applied.musicVolume);
  if (soundVolumeHook) soundVolumeHook(applied.sfxVolume);
  if (movieHook) movieHook(applied.movieVolume, applied.gammaCorrection);
  // Only control type 0 turns the joystick events on; the throttle switch is passed on
  // independently of it.
  dinput::setJoystickEvents(applied.varControlType == 0);
  dinput::setThrottleEvents(applied.varUseThrottle != 0);
  if (lensFlareHook) lensFlareHook(applied.varLensFlare != 0);
  // Without a current GL the fog setting is not sent, and another apply is needed once one exists.
  if (GL* gl = GL::current()) {
    GLFogControl fog;
    fog.on = applied.varFog;
    fog.density = kFogDensity;
    fog.r = 0;
    fog.g = 0;
    fog.b = 0;
    gl->control(GL_CONTROL_FOG, &fog);
  }
}

void setDefaults() { working = defaults(); }

// The copy must come first, since apply and save both read applied. A failed save is not passed
// on: the settings remain in force. working keeps its own subtitle value, so a 0 there is applied
// and saved as 1, and a later revert brings the 1 back into working.
void commit() {
  applied = working;
  // Movies always show their subtitles, whatever the screen says.
  applied.varMovieSubtitles = 1;
  apply();
  save();
}

// Applying again is needed even though applied did not change, because screens may have sent
// preview levels straight to the modules.
void revert() {
  working = applied;
  apply();
}

void setMusicVolumeHook(VolumeHook hook) { musicVolumeHook = hook; }
void setSoundVolumeHook(VolumeHook hook) { soundVolumeHook = hook; }
void setMovieHook(MovieHook hook) { movieHook = hook; }
void setLensFlareHook(SwitchHook hook) { lensFlareHook = hook; }

}  // namespace Options
