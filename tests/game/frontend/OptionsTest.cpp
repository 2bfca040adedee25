/*
 * Drives loading, checking, applying and writing of the options file through the static Options
 * functions, in a temporary directory. A test typically encodes settings, alters the bytes, writes
 * them under Options::kFileName and calls load(), then looks at the working and applied copies,
 * the debug output and the file that load() wrote back. Both copies, the hooks and hookLog are
 * static state shared between tests, so the fixture resets them around each one. The byte offsets
 * used throughout refer to the 76-byte file spelled out in the first test.
 */
#include "game/frontend/Options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "databuild/FileBytes.h"
#include "databuild/IffWriter.h"
#include "databuild/SavedGameWriter.h"
#include "host/DebugOutput.h"
#include "support/Headless.h"
#include "support/RecordingGl.h"
#include "support/TempDir.h"

namespace {

// The applied fog record as the rasterizer received it.
class FogGl : public RecordingGl {
 public:
  // The record is copied before the base class sees the call, because data belongs to the caller
  // and may change afterwards.
  bool control(GLControlCode code, void* data) override {
    if (code == GL_CONTROL_FOG) fogs.push_back(*static_cast<GLFogControl*>(data));
    return RecordingGl::control(code, data);
  }
  std::vector<GLFogControl> fogs;
};

// At namespace scope because the hook lambdas capture nothing and still need a place to write.
std::vector<std::string> hookLog;

class OptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    startHeadless(false);
    host::startDebugCapture();
    // Static settings outlive a test, so without this a value left by an earlier test could
    // satisfy an expectation here.
    Options::working = OptionSettings{};
    Options::applied = OptionSettings{};
    hookLog.clear();
  }
  void TearDown() override {
    // The hooks are static as well; cleared here, they cannot add to the log of a later test that
    // never set them.
    Options::setMusicVolumeHook(nullptr);
    Options::setSoundVolumeHook(nullptr);
    Options::setMovieHook(nullptr);
    Options::setLensFlareHook(nullptr);
    working.reset();
    stopHeadless();
  }

  void writeFile(const std::vector<uint8_t>& bytes) const {
    databuild::writeFileBytes((temp / Options::kFileName).string(), bytes);
  }
  std::vector<uint8_t> file() const { return databuild::readFileBytes((temp / Options::kFileName).string()); }
  static std::vector<uint8_t> defaultFile() {
    OptionSettings settings = Options::defaults();
    return Options::encode(settings);
  }

  testsupport::TempDir temp{"options"};
  // Declared after temp so that it is destroyed before the directory it refers to. Being optional
  // lets TearDown end it earlier still, ahead of stopHeadless().
  std::optional<testsupport::WorkingDirectory> working{std::in_place, temp.path()};
};

TEST_F(OptionsTest, WithoutAFileTheDefaultsAreWrittenByteForByte) {
  Options::load();
  const std::vector<uint8_t> expected = {
      'F', 'O', 'R', 'M', 0, 0, 0, 68, 'O', 'P', 'T', 'S',
      'A', 'V', ' ', ' ', 0, 0, 0, 20,
      0x00, 0x00, 0xb4, 0x42,  // 90.0
      0x00, 0x00, 0xa0, 0x42,  // 80.0
      0x00, 0x00, 0xb4, 0x42,  // 90.0
      100, 0, 0, 0,            // gamma
      0, 0, 1, 1,              // movies, comms, warnings, subtitles
      'S', 'P', 'F', 'X', 0, 0, 0, 12,
      0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
      'G', 'A', 'M', 'E', 0, 0, 0, 7,
      2, 0, 0, 0, 0, 0, 0, 0,  // the last byte pads the chunk
  };
  EXPECT_EQ(file(), expected);
  // The data builder writes the same file for fixtures.
  EXPECT_EQ(databuild::defaultOptionsFile(), expected);
  EXPECT_EQ(Options::applied.musicVolume, 90.0f);
  EXPECT_EQ(Options::applied.varDifficultySetting, 2);
  EXPECT_EQ(host::debugCapture().find("Warning"), std::string::npos);
}

// A good file from the settings with one change made to its bytes.
using Patch = std::function<void(std::vector<uint8_t>&)>;

void putFloat(std::vector<uint8_t>& bytes, size_t at, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(bits >> (8 * i));
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// The reason is matched as the start of the text in the warning's parentheses.
struct BrokenCase {
  const char* name;
  Patch patch;
  const char* reason;
};

class OptionsBrokenTest : public OptionsTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(OptionsBrokenTest, GivesTheDefaultsAWarningAndAFreshFile) {
  // Two settings are moved off their defaults (80 and 1). If load() kept parts of a broken file,
  // 12 or 0 would show up below.
  OptionSettings mine = Options::defaults();
  mine.sfxVolume = 12.0f;
  mine.varFog = 0;
  std::vector<uint8_t> bytes = Options::encode(mine);
  GetParam().patch(bytes);
  writeFile(bytes);
  Options::load();
  EXPECT_EQ(Options::applied.sfxVolume, 80.0f);
  EXPECT_EQ(Options::applied.varFog, 1);
  EXPECT_EQ(Options::working.sfxVolume, 80.0f);
  EXPECT_NE(host::debugCapture().find(std::string("Options::load - options.ops is broken (") + GetParam().reason),
            std::string::npos)
      << host::debugCapture();
  EXPECT_EQ(file(), defaultFile());
}

// Offsets in the good file: the FORM type at 8, the AV chunk at 12 with its three volumes at 20,
// 24 and 28, SPFX at 40, GAME at 60. Chunk lengths are big-endian, so patching the last byte of a
// length field (19 or 67) is enough to shorten a chunk by one. The cut to 40 bytes leaves the FORM
// claiming 68 bytes where 32 remain.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsBrokenTest,
    testing::Values(
        BrokenCase{"empty", [](auto& b) { b.clear(); }, "the file is empty"},
        BrokenCase{"cut", [](auto& b) { b.resize(40); }, "a block is longer than what holds it"},
        BrokenCase{"notOpts", [](auto& b) { std::memcpy(b.data() + 8, "OPTZ", 4); }, "the file is no FORM OPTS"},
        BrokenCase{"noAudioVideo", [](auto& b) { std::memcpy(b.data() + 12, "AVV ", 4); }, "no chunk \"AV  \""},
        BrokenCase{"gameBeforeEffects",
                   [](auto& b) {
                     // Swaps two whole chunks of different size: 20 bytes of SPFX (8 of header, 12
                     // of data) and 16 of GAME with its pad byte. GAME lands at 40 and SPFX at 56,
                     // so the total stays 76 and the order is the sole fault found.
                     std::vector<uint8_t> effects(b.begin() + 40, b.begin() + 60);
                     std::vector<uint8_t> game(b.begin() + 60, b.begin() + 76);
                     std::copy(game.begin(), game.end(), b.begin() + 40);
                     std::copy(effects.begin(), effects.end(), b.begin() + 56);
                   },
                   "no chunk GAME after SPFX"},
        BrokenCase{"shortAudioVideo", [](auto& b) { b[19] = 19; }, "chunk \"AV  \" is too short"},
        BrokenCase{"shortGame", [](auto& b) { b[67] = 6; }, "chunk GAME is too short"},
        BrokenCase{"notANumber", [](auto& b) { putFloat(b, 20, std::numeric_limits<float>::quiet_NaN()); },
                   "a volume is outside 0 to 100"},
        BrokenCase{"infinite", [](auto& b) { putFloat(b, 28, std::numeric_limits<float>::infinity()); },
                   "a volume is outside 0 to 100"},
        BrokenCase{"tooLoud", [](auto& b) { putFloat(b, 24, 100.5f); }, "a volume is outside 0 to 100"},
        BrokenCase{"negative", [](auto& b) { putFloat(b, 24, -1.0f); }, "a volume is outside 0 to 100"}),
    [](const auto& info) { return std::string(info.param.name); });

// The volumes 0 and 100 are the ends of the permitted range and must pass. Gamma 300 is taken
// without a limit, and the byte 0xff is read as signed, giving -1.
TEST_F(OptionsTest, AFileIsTakenAsItIsWithinItsRules) {
  OptionSettings mine = Options::defaults();
  mine.varMovieSubtitles = 0;
  mine.gammaCorrection = 300;
  mine.musicVolume = 0.0f;
  mine.movieVolume = 100.0f;
  std::vector<uint8_t> bytes = Options::encode(mine);
  bytes[69] = 0xff;  // varControlType
  bytes[38] = 7;     // varBitchingBetty: any non-zero byte is 1
  writeFile(bytes);
  Options::load();
  // After load() the two copies differ on purpose: the working copy keeps the 0 from the file
  // while the applied copy has subtitles switched on, and the file is written with the applied
  // value.
  EXPECT_EQ(Options::applied.varMovieSubtitles, 1);
  EXPECT_EQ(Options::working.varMovieSubtitles, 0);
  EXPECT_EQ(Options::applied.varControlType, -1);
  EXPECT_EQ(Options::applied.varBitchingBetty, 1);
  EXPECT_EQ(Options::applied.gammaCorrection, 300);
  EXPECT_EQ(host::debugCapture().find("Warning"), std::string::npos);
  // The rewritten file holds the subtitle switch on.
  EXPECT_EQ(file()[39], 1);
}

// The nested JUNK form holds an SPFX of one byte. If the search went into nested forms, that chunk
// would be found first and rejected as too short. The AV chunk carries an extra byte, 99, since a
// chunk may be longer than needed.
TEST_F(OptionsTest, OtherBlocksBetweenTheChunksAreSkipped) {
  const std::vector<uint8_t> good = defaultFile();
  databuild::IffForm form("OPTS");
  form.chunk("XTRA").u32(5);
  form.chunk("AV  ").raw(std::vector<uint8_t>(good.begin() + 20, good.begin() + 40)).u8(99);
  form.form("JUNK").chunk("SPFX").u8(0);
  form.chunk("SPFX").raw(std::vector<uint8_t>(good.begin() + 48, good.begin() + 60));
  // Ends at 75 to leave out the pad byte, which is not part of the chunk's 7 bytes of data.
  form.chunk("GAME").raw(std::vector<uint8_t>(good.begin() + 68, good.begin() + 75));
  writeFile(form.bytes());
  Options::load();
  EXPECT_EQ(Options::applied.varLensFlare, 1);
  EXPECT_EQ(host::debugCapture().find("Warning"), std::string::npos);
  // The rewrite is made from the settings, so the foreign blocks and the extra byte are gone.
  EXPECT_EQ(file(), good);
}

// A write that a crash interrupted leaves its temporary file and the old
// file; the old file is what the next start reads.
TEST_F(OptionsTest, AnInterruptedWriteLeavesTheOldFile) {
  OptionSettings mine = Options::defaults();
  mine.musicVolume = 42.0f;
  writeFile(Options::encode(mine));
  databuild::writeFileBytes((temp / "options.ops.tmp999.0").string(), {'F', 'O', 'R'});
  Options::load();
  EXPECT_EQ(Options::applied.musicVolume, 42.0f);
  EXPECT_EQ(host::debugCapture().find("Warning"), std::string::npos);
  EXPECT_EQ(file(), Options::encode(mine));
}

TEST_F(OptionsTest, AFileThatCannotBeWrittenIsAWarning) {
  // A directory under the file's name can be neither read as a file nor replaced by one, which
  // makes the write fail on any platform without touching permissions.
  std::filesystem::create_directory(temp / Options::kFileName);
  Options::load();
  EXPECT_EQ(Options::applied.musicVolume, 90.0f);
  EXPECT_NE(host::debugCapture().find("Options::save - options.ops could not be written"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(temp / Options::kFileName));
}

TEST_F(OptionsTest, ApplySendsEverySettingInItsOrder) {
  // Has to exist before load(), which already applies the settings and so sends the first fog
  // record.
  FogGl gl;
  Options::setMusicVolumeHook([](float v) { hookLog.push_back("music " + std::to_string(int(v))); });
  Options::setSoundVolumeHook([](float v) { hookLog.push_back("sound " + std::to_string(int(v))); });
  Options::setMovieHook([](float v, int32_t gamma) {
    hookLog.push_back("movie " + std::to_string(int(v)) + " " + std::to_string(gamma));
  });
  Options::setLensFlareHook([](bool on) { hookLog.push_back(std::string("flare ") + (on ? "on" : "off")); });
  Options::load();
  EXPECT_EQ(hookLog, (std::vector<std::string>{"music 90", "sound 80", "movie 90 100", "flare on"}));
  ASSERT_EQ(gl.fogs.size(), 1u);
  EXPECT_EQ(gl.fogs[0].on, 1);
  EXPECT_EQ(gl.fogs[0].density, 0.001f);

  // Commit with a change: the file and every value again, the fog off.
  hookLog.clear();
  Options::working.varFog = 0;
  Options::working.musicVolume = 10.0f;
  Options::commit();
  EXPECT_EQ(hookLog.front(), "music 10");
  ASSERT_EQ(gl.fogs.size(), 2u);
  EXPECT_EQ(gl.fogs[1].on, 0);
  EXPECT_EQ(file()[53], 0);  // varFog, the sixth byte of SPFX

  // Revert: back to the applied copy, applied, nothing written.
  std::filesystem::remove(temp / Options::kFileName);
  Options::working.sfxVolume = 3.0f;
  Options::revert();
  EXPECT_EQ(Options::working.sfxVolume, 80.0f);
  EXPECT_EQ(gl.fogs.size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(temp / Options::kFileName));
}

// Both copies get the same odd value, so the one that changes shows which copy setDefaults()
// writes.
TEST_F(OptionsTest, SetDefaultsTouchesTheWorkingCopyOnly) {
  Options::load();
  Options::applied.sfxVolume = 5.0f;
  Options::working.sfxVolume = 5.0f;
  Options::setDefaults();
  EXPECT_EQ(Options::working.sfxVolume, 80.0f);
  EXPECT_EQ(Options::applied.sfxVolume, 5.0f);
}

// Tries the lengths 0 to 75. Even the last, which lacks just the pad byte, must give a reason,
// because the FORM length of 68 calls for 76 bytes. Length 0 may pass a null pointer.
TEST_F(OptionsTest, TheCheckerNeverReadsPastItsInput) {
  const std::vector<uint8_t> good = defaultFile();
  for (size_t size = 0; size < good.size(); ++size) {
    // A separate vector, so that what follows its end is not the rest of the good file, which
    // would hide an overrun.
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(size));
    OptionSettings out{};
    EXPECT_NE(Options::parse(cut.data(), cut.size(), out), nullptr) << size;
  }
}

}  // namespace
