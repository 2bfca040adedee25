#include "platform/win95/MoviePlayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "databuild/FontWriter.h"
#include "databuild/LanguageWriter.h"
#include "databuild/MovieWriter.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/String.h"
#include "platform/win95/MovieWindow.h"
#include "support/SoundFixture.h"

namespace {

databuild::MovieSpec smallMovie(int32_t frames, double seconds, int32_t channels = 1) {
  databuild::MovieSpec spec;
  spec.frames = databuild::movingShapes(64, 48, frames, &spec.copyCandidates);
  spec.audio = databuild::movieTone(seconds, channels);
  spec.channels = channels;
  return spec;
}

// The 16-bit stereo sound of a mono movie file: its audio blocks decoded
// one after another, as the player must play them.
std::vector<uint8_t> movieSound(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> sound;
  for (size_t at = 0; at + 8 <= file.size();) {
    const uint32_t length = uint32_t(file[at + 4]) | uint32_t(file[at + 5]) << 8 | uint32_t(file[at + 6]) << 16 |
                            uint32_t(file[at + 7]) << 24;
    if (std::memcmp(&file[at], "SCDl", 4) == 0) {
      const uint8_t* data = &file[at + 8];
      const int32_t frames = int32_t(length - 20) / MovieDecoder::kMonoGroupBytes * MovieDecoder::kFramesPerGroup;
      int32_t s1 = int16_t(data[4] | data[5] << 8);
      int32_t s2 = int16_t(data[6] | data[7] << 8);
      std::vector<int16_t> out(size_t(frames) * 2);
      int32_t bad = 0;
      MovieDecoder::decodeAdpcmMono(frames, &s1, &s2, data + 12, out.data(), &bad);
      const auto* bytes = reinterpret_cast<const uint8_t*>(out.data());
      sound.insert(sound.end(), bytes, bytes + out.size() * 2);
    }
    at += length;
  }
  return sound;
}

class MoviePlayerTest : public SoundFixture {
 protected:
  void writeMovie(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::filesystem::create_directories(directory / "movie");
    databuild::writeFileBytes((directory / "movie" / name).string(), bytes);
  }
  // Updates and draws until the player finishes (at most `frames` times),
  // the clock moving a frame of 1/15 s each time.
  static int32_t playThrough(MoviePlayer& player, int32_t frames = 400) {
    int32_t updates = 0;
    for (; updates < frames && !player.isFinished(); ++updates) {
      host::sleepMs(66);
      player.update();
      player.draw();
    }
    return updates;
  }
};

// Without sound a movie shows one new frame per update and finishes.
TEST_F(MoviePlayerTest, WithoutSoundOneFrameAnUpdate) {
  writeMovie("quiet.wve", databuild::writeMovie(smallMovie(6, 0.4)));
  MoviePlayer player("movie\\quiet.wve", 0, 0, 0);
  EXPECT_FALSE(player.hasSound());
  for (int32_t i = 1; i <= 6; ++i) {
    player.update();
    player.draw();
    EXPECT_EQ(i, player.getFrameNumber());
  }
  player.update();
  EXPECT_TRUE(player.isFinished());
  EXPECT_EQ(6, player.getFramesDecoded());
  EXPECT_EQ(0, player.getFramesDropped());
}

TEST_F(MoviePlayerTest, AMovieThatIsNotThereIsFinishedAtOnce) {
  MoviePlayer player("movie\\none.wve", MoviePlayer::kWindowFlags, 0, 0);
  EXPECT_TRUE(player.isFinished());
  player.update();
  player.draw();
  EXPECT_EQ(0, player.getFramesDrawn());
}

// With sound the frames follow the audio clock; with hold every update
// waits for its frame, and frames that fall behind are dropped and counted.
TEST_F(MoviePlayerTest, VideoFollowsTheAudioClock) {
  startSound();
  writeMovie("sync.wve", databuild::writeMovie(smallMovie(45, 3.0)));
  MoviePlayer player("movie\\sync.wve", MoviePlayer::kWindowFlags, 0, 0);
  ASSERT_TRUE(player.hasSound());
  EXPECT_EQ(22050, player.getSampleRate());
  player.update();  // starts the sound
  // Half a second passes without updates: the frames of that time are due
  // at once, and only the last of them is drawn.
  host::sleepMs(500);
  player.update();
  player.draw();
  EXPECT_GE(player.getFrameNumber(), 5);
  EXPECT_EQ(player.getFrameNumber() - 1, player.getFramesDropped());
  playThrough(player);
  EXPECT_TRUE(player.isFinished());
  EXPECT_EQ(45, player.getFrameNumber());
}

// With hold the first update fills the whole one-second buffer before the
// sound starts; a full buffer counts as full, so none of it is written over
// before it has played, and the sound plays as decoded, in order.
TEST_F(MoviePlayerTest, TheSoundPlaysAsDecodedNoneWrittenOver) {
  startSound();
  const std::vector<uint8_t> file = databuild::writeMovie(smallMovie(45, 3.0));
  writeMovie("heard.wve", file);
  const std::vector<uint8_t> sound = movieSound(file);
  MoviePlayer player("movie\\heard.wve", MoviePlayer::kWindowFlags, 0, 0);
  ASSERT_TRUE(player.hasSound());
  audio().setTap(player.getAudioBuffer(), true);
  player.update();
  // Nothing has played yet: at most the one second the buffer holds.
  EXPECT_LE(player.getAudioBytesWritten(), 4 * player.getSampleRate());
  EXPECT_GT(player.getAudioBytesWritten(), 2 * player.getSampleRate());
  playThrough(player);
  ASSERT_TRUE(player.isFinished());
  const std::vector<uint8_t> played = audio().tapped(player.getAudioBuffer());
  const size_t compared = std::min(played.size(), sound.size());
  ASSERT_GE(compared, size_t(4 * 22050 * 2));
  EXPECT_TRUE(std::equal(sound.begin(), sound.begin() + std::ptrdiff_t(compared), played.begin()));
}

// Hold waits for the audio clock, but not on a play cursor that stands
// still (here the sound was stopped under the player): each update returns.
TEST_F(MoviePlayerTest, HoldDoesNotWaitOnACursorThatStandsStill) {
  startSound();
  writeMovie("still.wve", databuild::writeMovie(smallMovie(30, 2.0)));
  MoviePlayer player("movie\\still.wve", MoviePlayer::kWindowFlags, 0, 0);
  ASSERT_TRUE(player.hasSound());
  player.update();
  host::sleepMs(200);
  player.update();
  player.draw();
  const int32_t shown = player.getFrameNumber();
  DirectSound::device().stop(player.getAudioBuffer());
  for (int32_t i = 0; i < 3; ++i) {
    player.update();
    player.draw();
  }
  EXPECT_FALSE(player.isFinished());
  EXPECT_LE(player.getFrameNumber(), shown + 1);
}

// A header saying 8 bits still gets a 16-bit buffer (the decoder writes 16).
TEST_F(MoviePlayerTest, TheBufferIsSixteenBitWhateverTheHeaderSays) {
  startSound();
  databuild::MovieSpec spec = smallMovie(3, 0.2);
  std::vector<uint8_t> bytes = databuild::movieBlock("SCHl", databuild::movieHeaderData(22050, 1, 8));
  std::vector<uint8_t> rest = databuild::writeMovie(spec);
  bytes.insert(bytes.end(), rest.begin() + int32_t(rest[4]), rest.end());
  writeMovie("eight.wve", bytes);
  MoviePlayer player("movie\\eight.wve", 0, 0, 0);
  EXPECT_EQ(8, player.getBitsPerSample());
  host::WaveFormat format;
  ASSERT_EQ(host::kSoundOk, DirectSound::device().getFormat(player.getAudioBuffer(), &format));
  EXPECT_EQ(16, format.bitsPerSample);
}

// 12 + 45 mono bytes hold 3 groups: 84 frames.
TEST_F(MoviePlayerTest, AMonoAudioBlockOf57DataBytesIs84Frames) {
  startSound();
  std::vector<uint8_t> bytes = databuild::movieBlock("SCHl", databuild::movieHeaderData(22050, 1, 16));
  const std::vector<int16_t> samples = databuild::movieTone(84.0 / 22050.0);
  const std::vector<uint8_t> audio = databuild::movieBlock("SCDl", databuild::movieAudioData(samples, 1));
  ASSERT_EQ(8u + 57u, audio.size());
  bytes.insert(bytes.end(), audio.begin(), audio.end());
  writeMovie("groups.wve", bytes);
  MoviePlayer player("movie\\groups.wve", 0, 0, 0);
  EXPECT_EQ(84, player.getAudioFramesQueued());
}

// An audio block larger than the ring, and a movie without sound, finish.
TEST_F(MoviePlayerTest, AnAudioBlockLargerThanTheRingStillFinishes) {
  startSound();
  std::vector<uint8_t> bytes = databuild::movieBlock("SCHl", databuild::movieHeaderData(22050, 1, 16));
  const std::vector<int16_t> samples = databuild::movieTone(2100.0 * 28.0 / 22050.0);
  const std::vector<uint8_t> audio = databuild::movieBlock("SCDl", databuild::movieAudioData(samples, 1));
  ASSERT_LE(audio.size(), 32768u);
  bytes.insert(bytes.end(), audio.begin(), audio.end());
  const std::vector<uint8_t> video = databuild::writeMovie([] {
    databuild::MovieSpec spec = smallMovie(3, 0.0);
    spec.withAudio = false;
    return spec;
  }());
  bytes.insert(bytes.end(), video.begin(), video.end());
  writeMovie("large.wve", bytes);
  MoviePlayer player("movie\\large.wve", MoviePlayer::kWindowFlags, 0, 0);
  EXPECT_LT(playThrough(player), 400);
  EXPECT_TRUE(player.isFinished());
  EXPECT_EQ(3, player.getFrameNumber());
}

// Two files: a short video loops for as long as the audio lasts.
TEST_F(MoviePlayerTest, AShortSecondFilesVideoLoops) {
  databuild::MovieSpec spec = smallMovie(3, 1.0);
  databuild::MoviePair pair = databuild::writeMoviePair(spec);
  // The audio of 15 frames' time, the video of 3.
  databuild::MovieSpec longer = smallMovie(15, 1.0);
  pair.audio = databuild::writeMoviePair(longer).audio;
  writeMovie("pair.xa", pair.audio);
  writeMovie("pair.uv2", pair.video);
  MoviePlayer player("movie\\pair.xa", "movie\\pair.uv2", 0, 0, 0);
  playThrough(player);
  EXPECT_TRUE(player.isFinished());
  EXPECT_GT(player.getFrameNumber(), 3);
}

TEST_F(MoviePlayerTest, ASecondPlayerGetsItsOwnArea) {
  writeMovie("a.wve", databuild::writeMovie(smallMovie(2, 0.1)));
  MoviePlayer first("movie\\a.wve", 0, 0, 0);
  MoviePlayer second("movie\\a.wve", 0, 0, 0);
  EXPECT_TRUE(first.usesStaticArea());
  EXPECT_FALSE(second.usesStaticArea());
  EXPECT_NE(first.getArea(), second.getArea());
}

struct BrokenBlock {
  const char* name;
  std::vector<uint8_t> (*make)();
  const char* message;
};

void PrintTo(const BrokenBlock& c, std::ostream* out) { *out << c.name; }

class BrokenMovieTest : public MoviePlayerTest, public testing::WithParamInterface<BrokenBlock> {};

TEST_P(BrokenMovieTest, IsFatal) {
  writeMovie("broken.wve", GetParam().make());
  EXPECT_EXIT(
      {
        startSound();
        MoviePlayer player("movie\\broken.wve", 0, 0, 0);
        playThrough(player, 10);
      },
      testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BrokenMovieTest,
    testing::Values(
        BrokenBlock{"TooLong",
                    [] {
                      std::vector<uint8_t> b = databuild::movieBlock("pIQT", std::vector<uint8_t>(16));
                      b[4] = 0x01;
                      b[5] = 0x80;
                      return b;
                    },
                    "block 'pIQT' of 32769 bytes"},
        BrokenBlock{"TooShort", [] { return std::vector<uint8_t>{'p', 'I', 'Q', 'T', 4, 0, 0, 0}; }, "of 4 bytes"},
        BrokenBlock{"ShortAudio",
                    [] {
                      std::vector<uint8_t> b = databuild::movieBlock("SCHl", databuild::movieHeaderData(22050, 1, 16));
                      const std::vector<uint8_t> a = databuild::movieBlock("SCDl", std::vector<uint8_t>(8));
                      b.insert(b.end(), a.begin(), a.end());
                      return b;
                    },
                    "audio block of 16 bytes"},
        BrokenBlock{"FilterPastTheTable",
                    [] {
                      std::vector<uint8_t> b = databuild::movieBlock("SCHl", databuild::movieHeaderData(22050, 1, 16));
                      std::vector<uint8_t> data = databuild::movieAudioData(databuild::movieTone(28.0 / 22050.0), 1);
                      data[12] = 0x52;  // filter 5, shift 2
                      const std::vector<uint8_t> a = databuild::movieBlock("SCDl", data);
                      b.insert(b.end(), a.begin(), a.end());
                      return b;
                    },
                    "audio filter 5 past the table"},
        BrokenBlock{"RateZero",
                    [] { return databuild::movieBlock("SCHl", databuild::movieHeaderData(0, 1, 16)); },
                    "sample rate 0"},
        BrokenBlock{"BrokenFrame",
                    [] { return databuild::movieBlock("pIQT", std::vector<uint8_t>{24, 0, 16, 0, 50, 0, 0, 1}); },
                    "bad frame size 24 x 16"}),
    [](const testing::TestParamInfo<BrokenBlock>& info) { return std::string(info.param.name); });

class MovieWindowTest : public MoviePlayerTest {
 protected:
  void SetUp() override {
    MoviePlayerTest::SetUp();
    IoWinManager::install();
    LanguageManager::install();
  }
};

TEST_F(MovieWindowTest, EscapeDeletesTheWindow) {
  writeMovie("w.wve", databuild::writeMovie(smallMovie(4, 0.3)));
  auto* window = new MovieWindow("w", nullptr, false);
  IoWinEvent escape;
  escape.type = IWE_CHARACTER;
  escape.code = MovieWindow::kEscape;
  EXPECT_EQ(IWR_DELETE_STOP, window->processEvent(&escape));
  IoWinEvent other;
  other.type = IWE_KEY_DOWN;
  EXPECT_EQ(IWR_HANDLED, window->processEvent(&other));
}

// Subtitles show at frame number + 8.
TEST_F(MovieWindowTest, SubtitlesAtTheirFrames) {
  writeMovie("s.wve", databuild::writeMovie(smallMovie(12, 0.9)));
  databuild::LanguageSectionSource section;
  section.language = "English";
  section.section = "Movie";
  section.timed = true;
  section.strings = {{"first", 10, 12}, {"second", 15, 30}};
  std::filesystem::create_directories(directory / "language");
  databuild::writeFileBytes((directory / "language" / "subs.eng").string(), databuild::languageFile({section}));
  // A font of blank 8 x 8 glyphs.
  databuild::RasterFont font;
  font.frames.assign(databuild::kFontFrames, databuild::GlyphFrame{8, 8, std::vector<uint8_t>(64, 0)});
  std::filesystem::create_directories(directory / "font");
  databuild::writeFileBytes((directory / "font" / "sub.iff").string(), databuild::fontFile(font));
  MoviePlayer player("movie\\s.wve", 0, 0, 0);
  player.setSubtitles("subs", "sub", 255, 255, 255);
  std::vector<std::string> shown;
  for (int32_t i = 0; i < 10; ++i) {
    player.update();
    player.draw();
    const String* text = player.getLastSubtitle();
    shown.push_back(text ? std::string(static_cast<const char*>(text->getBuffer())) : std::string());
  }
  // Frames 1 to 10: frame + 8 is 9 to 18.
  EXPECT_EQ((std::vector<std::string>{"", "first", "first", "first", "", "", "second", "second", "second", "second"}),
            shown);
}

}  // namespace
