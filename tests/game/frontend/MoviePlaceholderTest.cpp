// The movie screen: which file a movie number plays, the option that turns
// movies off, subtitles, the Esc that skips, and the sound after a movie.
#include "game/frontend/MoviePlaceholder.h"

#include <gtest/gtest.h>

#include <string>

#include "databuild/BitmapWriter.h"
#include "databuild/LanguageWriter.h"
#include "databuild/MovieWriter.h"
#include "engine/engine/Options.h"
#include "engine/ui/CRoom.h"
#include "engine/ui/String.h"
#include "game/frontend/Gameflow.h"
#include "game/frontend/Options.h"
#include "game/mission/CampaignHooks.h"
#include "platform/win95/MoviePlayer.h"
#include "support/MenuFixture.h"

namespace {

// Sets the stage for the movie tests: default options, subtitles off and a three-frame logo, the
// file the screen falls back on when a number has none of its own. Tests add further files with
// writeMovie and drive the screen by hand, through playThrough or send.
class MoviePlaceholderTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    // Both option objects outlive a test, so a noPlayMovies or subtitle setting left by one test
    // would change the next.
    gameOptions = GameOptions{};
    Options::applied.varMovieSubtitles = 0;
    writeMovie(MoviePlaceholder::kLogoMovie, 3);
  }
  void TearDown() override {
    CampaignHooks::reset();
    MenuFixture::TearDown();
  }

  // A short movie of that many frames, without sound.
  void writeMovie(const std::string& name, int32_t frames) const {
    databuild::MovieSpec spec;
    spec.frames = databuild::movingShapes(32, 32, frames, &spec.copyCandidates);
    spec.withAudio = false;
    write("movie/" + name + ".wve", databuild::writeMovie(spec));
  }
  // Updates and draws the screen until it asks to go (at most 100 frames);
  // the frames it played.
  static int32_t playThrough(MoviePlaceholder& movie) {
    // An endless movie gives -1 after 100 passes instead of hanging. Otherwise the result is the
    // number of draws, since the update that asks to go returns before its draw.
    for (int32_t frame = 0; frame < 100; ++frame) {
      passFrame(0.0625f);
      if (movie.update() == IWR_DELETE_PASS) return frame;
      movie.draw();
    }
    return -1;
  }
};

struct NameCase {
  const char* name;
  int32_t number;
  const char* existing;  // a movie file written besides the logo, or null
  const char* plays;
};

class MovieNameTest : public MoviePlaceholderTest, public testing::WithParamInterface<NameCase> {};

// The number is padded to four digits, so 12 looks for 0012, while 12345 keeps all five. Without a
// matching file the logo plays, and 170 plays the logo even though 0170 exists.
TEST_P(MovieNameTest, NumberToFile) {
  const NameCase& c = GetParam();
  if (c.existing != nullptr) writeMovie(c.existing, 2);
  char name[MoviePlaceholder::kNameLength];
  MoviePlaceholder::movieName(c.number, name);
  EXPECT_STREQ(name, c.plays);
}

// The last argument turns each case's name into part of the test name, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Numbers, MovieNameTest,
    testing::Values(NameCase{"Present", 12, "0012", "0012"}, NameCase{"FourDigits", 7, "0007", "0007"},
                    NameCase{"WideNumber", 12345, "12345", "12345"}, NameCase{"Missing", 13, "0012", "hvs_logo"},
                    NameCase{"LogoAlways", 170, "0170", "hvs_logo"}, NameCase{"NoFileAtAll", 0, nullptr, "hvs_logo"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoviePlaceholderTest, PlaysToItsEndAndGoes) {
  writeMovie("0012", 5);
  auto* movie = new (MM_HERE) MoviePlaceholder(12);
  EXPECT_EQ(IoWinManager::stackTop(), movie);
  EXPECT_STREQ(movie->getName(), "movie placeholder");
  EXPECT_STREQ(movie->getMovie(), "0012");
  ASSERT_NE(movie->getPlayer(), nullptr);
  EXPECT_FALSE(movie->hasStarted());
  // playThrough calls update directly and only sees the request to go, so the test deletes the
  // movie itself.
  const int32_t frames = playThrough(*movie);
  EXPECT_TRUE(movie->hasStarted());
  // Passes may outnumber movie frames, hence the lower bound here, while the player's own count
  // must be exactly 5.
  EXPECT_GE(frames, 5);
  EXPECT_EQ(movie->getPlayer()->getFramesDrawn(), 5);
  delete movie;
}

TEST_F(MoviePlaceholderTest, NoPlayMoviesMakesNoPlayerAndGoesAtOnce) {
  writeMovie("0012", 5);
  gameOptions.noPlayMovies = 1;
  MoviePlaceholder movie(12);
  EXPECT_EQ(movie.getPlayer(), nullptr);
  EXPECT_EQ(movie.update(), IWR_DELETE_PASS);
  // With no player, draw must still be harmless.
  movie.draw();
}

TEST_F(MoviePlaceholderTest, EscSkipsOnlyAfterItsOwnKeyDown) {
  MoviePlaceholder movie(170);
  // Held as the movie started: its release does not skip.
  EXPECT_EQ(send(&movie, IWE_KEY_UP, MoviePlaceholder::kEscapeKey), IWR_HANDLED);
  // Nothing else passes below or skips.
  EXPECT_EQ(send(&movie, IWE_KEY_DOWN, 28), IWR_HANDLED);
  // Same code as Esc, but as a mouse button: it must neither arm the skip nor trigger it.
  EXPECT_EQ(send(&movie, IWE_BUTTON_DOWN, MoviePlaceholder::kEscapeKey), IWR_HANDLED);
  EXPECT_EQ(send(&movie, IWE_BUTTON_UP, MoviePlaceholder::kEscapeKey), IWR_HANDLED);
  EXPECT_EQ(send(&movie, IWE_KEY_DOWN, MoviePlaceholder::kEscapeKey), IWR_HANDLED);
  EXPECT_EQ(send(&movie, IWE_KEY_UP, MoviePlaceholder::kEscapeKey), IWR_DELETE_STOP);
  // Shutdown closes the screen without a key pair.
  EXPECT_EQ(send(&movie, IWE_SHUTDOWN), IWR_DELETE_PASS);
}

TEST_F(MoviePlaceholderTest, SubtitlesFollowTheAppliedSetting) {
  writeMovie("0012", 6);
  databuild::LanguageSectionSource section;
  section.language = "English";
  section.section = "Movie";
  section.timed = true;
  // The subtitle starts at 0, so the single frame played below already falls within it.
  section.strings = {{"spoken", 0, 40}};
  write("language/0012.eng", databuild::languageFile({section}));
  // The recording rasterizer has no screen size to place subtitles in: the
  // player picks the subtitle without drawing it.
  GL::setCurrent(nullptr);
  // Each setting gets a new movie screen, so a subtitle picked in one pass cannot show up in the
  // other.
  for (const uint8_t on : {uint8_t{0}, uint8_t{1}}) {
    Options::applied.varMovieSubtitles = on;
    MoviePlaceholder movie(12);
    passFrame(0.0625f);
    movie.update();
    movie.draw();
    const String* shown = movie.getPlayer()->getLastSubtitle();
    if (on) {
      ASSERT_NE(shown, nullptr);
      EXPECT_STREQ(static_cast<const char*>(shown->getBuffer()), "spoken");
    } else {
      EXPECT_EQ(shown, nullptr);
    }
  }
  // Undoes the null set above, so what runs later finds the recording rasterizer again.
  GL::setCurrent(&gl);
}

TEST_F(MoviePlaceholderTest, TheRoomsLoopStartsAgainAfterTheMovie) {
  // One 1x1 bitmap serves as both cursor files, which are written before the Gameflow is made.
  databuild::BitmapSource cursor;
  databuild::BitmapFrameSource pixel;
  pixel.width = 1;
  pixel.height = 1;
  pixel.pixels = {1};
  pixel.palette.colors = {{0, 0, 0}, {9, 9, 9}};
  cursor.frames.push_back(pixel);
  write("gameflow/mouse_f.iff", databuild::bitmapFile(cursor));
  write("gameflow/mouse_h.iff", databuild::bitmapFile(cursor));
  Gameflow gameflow;
  auto* room = new CRoom;
  room->setSound(58);
  Gameflow::setCurrentRoom(room);
  passFrame(0.04f);
  gameflow.update();
  EXPECT_TRUE(room->soundStarted());
  auto* movie = new (MM_HERE) MoviePlaceholder(170);
  // Making the movie is enough to clear the room's started flag. Once the movie is gone, the next
  // gameflow update sees the flag clear and starts the loop again.
  EXPECT_FALSE(room->soundStarted());
  delete movie;
  // Drops the calls made so far, so the comparison below proves exactly one start after the movie.
  sound.calls.clear();
  passFrame(0.04f);
  gameflow.update();
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"start loop#1"}));
}

TEST_F(MoviePlaceholderTest, InstallOpensMoviesForTheCampaign) {
  CampaignHooks::reset();
  EXPECT_FALSE(CampaignHooks::open(CampaignHooks::kMovie, 12));
  MoviePlaceholder::install();
  EXPECT_TRUE(MoviePlaceholder::isInstalled());
  EXPECT_TRUE(CampaignHooks::open(CampaignHooks::kMovie, 12));
  // The cast also checks the type: it gives null if another kind of window is on top.
  auto* movie = dynamic_cast<MoviePlaceholder*>(IoWinManager::stackTop());
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->getMovieNumber(), 12);
  // No 0012 file was written here, so the logo plays, yet the screen keeps the number it was asked
  // for.
  EXPECT_STREQ(movie->getMovie(), "hvs_logo");
  EXPECT_EQ(MoviePlaceholder::findMovieIndex(12), -1);
  MoviePlaceholder::remove();
  EXPECT_FALSE(MoviePlaceholder::isInstalled());
  EXPECT_FALSE(CampaignHooks::open(CampaignHooks::kMovie, 12));
}

}  // namespace
