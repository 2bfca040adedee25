// The three option screens on the demo's menus: the scales between widgets
// and settings, the live preview, the tabs keeping the working copy, OK
// committing, Cancel and the defaults reverting, and a menu file without a
// widget the screen names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine/MemoryManager.h"
#include "engine/ui/MenuResource.h"
#include "engine/ui/MenuSliderBar.h"
#include "host/Platform.h"
#include "host/headless/HeadlessPlatform.h"
#include "databuild/SampleWriter.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/SoundManager.h"
#include "game/frontend/OptionMenusFixture.h"
#include "game/frontend/OptionsAudioScreen.h"
#include "game/frontend/OptionsGameScreen.h"
#include "game/frontend/OptionsGraphicsScreen.h"

namespace {

// What reached the music streamer, the sound layer and the movie player,
// from the screen's preview and from applying the settings alike.
std::vector<std::string> levels;
// Volumes are rounded to whole numbers, so that small float errors from the sliders' scale do not
// break the comparison of strings. The order of the entries is the order of the calls.
void recordMusic(float volume) { levels.push_back("music " + std::to_string(std::lround(volume))); }
void recordEffects(float volume) { levels.push_back("effects " + std::to_string(std::lround(volume))); }
// Volume and gamma reach the movie player in one call, so a change to either of them reports both.
void recordMovie(float volume, int32_t gamma) {
  levels.push_back("movie " + std::to_string(std::lround(volume)) + " " + std::to_string(gamma));
}

// Two settings count as equal when they would give the same file.
bool sameSettings(const OptionSettings& a, const OptionSettings& b) {
  return Options::encode(a) == Options::encode(b);
}

// The tests follow three stages of a setting: the widget on the screen, Options::working that an
// update fills from it, and Options::applied together with the file that a commit writes. Leaving
// a screen takes two steps, an event that marks it as closing and a delivered event that carries
// the closing out.
class OptionsScreensTest : public OptionMenusFixture {
 protected:
  void SetUp() override {
    OptionMenusFixture::SetUp();
    Options::setMusicVolumeHook(recordMusic);
    Options::setSoundVolumeHook(recordEffects);
    Options::setMovieHook(recordMovie);
    // The hooks above are reached when settings are applied, the sinks by the audio screen's
    // preview. Both lead to the same recorders.
    OptionsAudioScreen::setLevelSinks({recordMusic, recordEffects, recordMovie});
    // As after a start without a file: the defaults applied and written.
    Options::setDefaults();
    Options::commit();
    // Applying the defaults has called the hooks, and a test should find just the calls it causes
    // itself.
    levels.clear();
  }
  void TearDown() override {
    // The sinks are static and outlive the test, so the recorders have to be taken out again.
    OptionsAudioScreen::setLevelSinks(OptionsAudioScreen::defaultLevelSinks());
    OptionMenusFixture::TearDown();
  }

  // Looks on the window that is on top at the time of the call, so the same line works after a tab
  // has replaced the screen. The cast is unchecked: the top window must be a menu.
  static MenuResourceInteger* integer(const char* name) {
    auto* screen = static_cast<MenuElement*>(IoWinManager::stackTop());
    return screen->findSharedInt(name);
  }
  // Null when the stack is empty or another kind of window is on top.
  static OptionsScreen* top() { return dynamic_cast<OptionsScreen*>(IoWinManager::stackTop()); }
};

TEST(OptionsScalesTest, SlidersAndSettingsConvertByTheirScales) {
  struct GammaCase {
    float position;
    int32_t gamma;
  };
  // Truncated toward zero, so 50 to 200.
  for (const GammaCase& c : {GammaCase{0.0f, 50}, GammaCase{1.0f, 200}, GammaCase{0.5f, 125},
                             GammaCase{1.0f / 3.0f, 100}, GammaCase{0.999f, 199}}) {
    SCOPED_TRACE(c.position);
    // Gamma is 50 + 150 * position: 0.5 gives 125 and a third gives 100. 0.999 gives 199.85, which
    // is cut to 199 and not rounded up.
    EXPECT_EQ(OptionsAudioScreen::gammaFromPosition(c.position), c.gamma);
  }
  // A file's 100 shows the knob at one third; the ends at the ends.
  EXPECT_NEAR(OptionsAudioScreen::positionFromGamma(100), 1.0f / 3.0f, 1e-6f);
  EXPECT_FLOAT_EQ(OptionsAudioScreen::positionFromGamma(50), 0.0f);
  EXPECT_NEAR(OptionsAudioScreen::positionFromGamma(200), 1.0f, 1e-6f);
  // Volumes run from 0 to 100, so the scale is a plain factor of 100.
  EXPECT_FLOAT_EQ(OptionsAudioScreen::volumeFromPosition(0.25f), 25.0f);
  EXPECT_FLOAT_EQ(OptionsAudioScreen::positionFromVolume(80.0f), 0.8f);
}

TEST_F(OptionsScreensTest, EachScreenShowsTheWorkingCopy) {
  // Written to the working copy without a commit. The levels differ from the applied 90, 80 and
  // 90, so a screen that showed the applied settings would be noticed.
  Options::working.musicVolume = 40.0f;
  Options::working.sfxVolume = 60.0f;
  Options::working.movieVolume = 20.0f;
  Options::working.gammaCorrection = 100;
  Options::working.varMovies = 2;
  Options::working.varComms = 1;
  Options::working.varBitchingBetty = 0;
  Options::working.varFog = 0;
  Options::working.varCameraVDU = 1;
  Options::working.varDifficultySetting = 3;
  Options::working.varUseRudder = 1;

  auto* audio = new (MM_HERE) OptionsAudioScreen();
  EXPECT_STREQ(topName(), "optionsa");
  EXPECT_FLOAT_EQ(audio->getMusicSlider()->getPosition(), 0.4f);
  EXPECT_FLOAT_EQ(audio->getEffectsSlider()->getPosition(), 0.6f);
  EXPECT_FLOAT_EQ(audio->getMovieSlider()->getPosition(), 0.2f);
  EXPECT_NEAR(audio->getGammaSlider()->getPosition(), 1.0f / 3.0f, 1e-6f);
  EXPECT_EQ(integer("varMovies")->getValue(), 2);
  EXPECT_EQ(integer("varComms")->getValue(), 1);
  EXPECT_EQ(integer("varBitchingBetty")->getValue(), 0);
  // Not set above, so this is the default, as is varUseThrottle further down.
  EXPECT_EQ(integer("varMovieSubtitles")->getValue(), 1);
  // The working levels are heard at once.
  EXPECT_EQ(levels, (std::vector<std::string>{"music 40", "effects 60", "movie 20 100"}));
  // Deleting the screen takes it off the stack, which integer() relies on to look at the next one.
  delete audio;

  auto* graphics = new (MM_HERE) OptionsGraphicsScreen();
  EXPECT_STREQ(topName(), "optionsf");
  EXPECT_EQ(integer("varFog")->getValue(), 0);
  EXPECT_EQ(integer("varCameraVDU")->getValue(), 1);
  delete graphics;

  auto* game = new (MM_HERE) OptionsGameScreen();
  EXPECT_STREQ(topName(), "optionsg");
  EXPECT_EQ(integer("varDifficultySetting")->getValue(), 3);
  EXPECT_EQ(integer("varUseRudder")->getValue(), 1);
  EXPECT_EQ(integer("varUseThrottle")->getValue(), 0);
  delete game;
}

// Every update stores the widgets: numbers unchanged, switches as 0 or 1,
// the sliders by their scales; "varAcceleratorCard" is never stored.
TEST_F(OptionsScreensTest, UpdatesStoreTheWidgetsInTheWorkingCopy) {
  auto* audio = new (MM_HERE) OptionsAudioScreen();
  // Moving a knob or setting an integer changes the widget alone; the working copy follows with
  // the update.
  audio->getMusicSlider()->setPosition(0.25f);
  audio->getGammaSlider()->setPosition(1.0f);
  integer("varComms")->setValue(2);
  integer("varMovieSubtitles")->setValue(0);
  EXPECT_EQ(audio->update(), IWR_HANDLED);
  EXPECT_FLOAT_EQ(Options::working.musicVolume, 25.0f);
  EXPECT_EQ(Options::working.gammaCorrection, 200);
  EXPECT_EQ(Options::working.varComms, 2);
  EXPECT_EQ(Options::working.varMovieSubtitles, 0);
  // The scale's other end: the knob at 0 stores 50, as the knob at 1 stored 200 before.
  audio->getGammaSlider()->setPosition(0.0f);
  audio->update();
  EXPECT_EQ(Options::working.gammaCorrection, 50);
  delete audio;

  auto* graphics = new (MM_HERE) OptionsGraphicsScreen();
  // A copy to compare with after the accelerator card's integer has been changed and an update has
  // run.
  const OptionSettings before = Options::working;
  integer(OptionsGraphicsScreen::kAcceleratorCard)->setValue(1);
  graphics->update();
  EXPECT_TRUE(sameSettings(Options::working, before));
  // The same screen does store an ordinary switch, so the unchanged settings above are not due to
  // an update without effect.
  integer("varLensFlare")->setValue(0);
  graphics->update();
  EXPECT_EQ(Options::working.varLensFlare, 0);
  delete graphics;

  auto* game = new (MM_HERE) OptionsGameScreen();
  integer("varDifficultySetting")->setValue(3);
  integer("varControlType")->setValue(1);
  integer("varInvulnerability")->setValue(1);
  game->update();
  EXPECT_EQ(Options::working.varDifficultySetting, 3);
  EXPECT_EQ(Options::working.varControlType, 1);
  EXPECT_EQ(Options::working.varInvulnerability, 1);
  delete game;
}

TEST_F(OptionsScreensTest, ASliderPreviewsItsLevelAndCancelRestoresTheApplied) {
  auto* audio = new (MM_HERE) OptionsAudioScreen();
  // The constructor has already reported the working levels. They are dropped so that the list
  // shows what the sliders' events send.
  levels.clear();
  audio->getEffectsSlider()->setPosition(0.3f);
  // The preview comes with the slider's event, which uses the knob's position at that moment, so
  // the knob is moved first.
  audio->sendEvent(OptionsAudioScreen::kEffectsSliderEvent, audio->getEffectsSlider());
  audio->getMovieSlider()->setPosition(0.5f);
  audio->sendEvent(OptionsAudioScreen::kMovieSliderEvent, audio->getMovieSlider());
  audio->getGammaSlider()->setPosition(1.0f);
  audio->sendEvent(OptionsAudioScreen::kGammaSliderEvent, audio->getGammaSlider());
  audio->getMusicSlider()->setPosition(0.1f);
  audio->sendEvent(OptionsAudioScreen::kMusicSliderEvent, audio->getMusicSlider());
  // The movie's volume and gamma are previewed as a pair from both sliders: the first movie entry
  // still has gamma 100, and the later gamma event repeats the volume of 50.
  EXPECT_EQ(levels, (std::vector<std::string>{"effects 30", "movie 50 100", "movie 50 200", "music 10"}));
  audio->update();
  EXPECT_FLOAT_EQ(Options::working.musicVolume, 10.0f);
  // Sound is off: the feedback sounds exist and stay silent.
  EXPECT_NE(audio->getMusicSound(), nullptr);
  EXPECT_FALSE(audio->getMusicSound()->isLive());

  // Kept to show that neither the previews nor Cancel write the file.
  const std::vector<uint8_t> file = optionsFile();
  levels.clear();
  audio->sendEvent(OptionsScreen::kCancelEvent, nullptr);
  EXPECT_TRUE(audio->isClosing());
  // deliver deletes the screen when it gives a deleting answer, so audio must not be used from
  // here on.
  EXPECT_EQ(deliver(), IWR_DELETE_STOP);
  EXPECT_EQ(IoWinManager::stackTop(), nullptr);
  // The applied settings are applied again: the streamer hears 90 again.
  EXPECT_EQ(levels, (std::vector<std::string>{"music 90", "effects 80", "movie 90 100"}));
  EXPECT_TRUE(sameSettings(Options::working, Options::applied));
  EXPECT_EQ(optionsFile(), file);
}

TEST_F(OptionsScreensTest, DefaultsThenCancelLeaveTheAppliedSettingsAndTheFile) {
  // Both values differ from the defaults of 1 and 2. Otherwise defaults and applied settings could
  // not be told apart after the Cancel.
  Options::working.varFog = 0;
  Options::working.varDifficultySetting = 0;
  Options::commit();
  const OptionSettings applied = Options::applied;
  const std::vector<uint8_t> file = optionsFile();

  auto* game = new (MM_HERE) OptionsGameScreen();
  // The defaults go to the widgets and the working copy at once, without an update and without
  // closing. They cover the whole copy: the fog switch belongs to the graphics screen and is back
  // at 1 as well.
  game->sendEvent(OptionsScreen::kDefaultsEvent, nullptr);
  EXPECT_FALSE(game->isClosing());
  EXPECT_EQ(integer("varDifficultySetting")->getValue(), 2);
  EXPECT_EQ(Options::working.varFog, 1);
  game->sendEvent(OptionsScreen::kCancelEvent, nullptr);
  EXPECT_EQ(deliver(), IWR_DELETE_STOP);
  EXPECT_TRUE(sameSettings(Options::applied, applied));
  EXPECT_TRUE(sameSettings(Options::working, applied));
  EXPECT_EQ(optionsFile(), file);
}

// Audio, graphics, audio: the graphics switch changed on the way stays in
// the working copy, and OK on the second audio screen commits it.
TEST_F(OptionsScreensTest, TabsKeepTheEditsAndOkCommitsThem) {
  // No pointer is kept, because the tabs replace one screen by another. The test goes through
  // top() instead.
  new (MM_HERE) OptionsAudioScreen();
  top()->sendEvent(OptionsScreen::kGraphicsTab, nullptr);
  EXPECT_TRUE(top()->isClosing());
  // The tab's number is remembered until the next event, which deletes this screen and opens the
  // one chosen.
  EXPECT_EQ(top()->getNextAction(), OptionsScreen::kGraphicsTab);
  EXPECT_EQ(deliver(), IWR_DELETE_STOP);
  ASSERT_STREQ(topName(), "optionsf");
  integer("varFog")->setValue(0);
  // Brings the switch from the widget into the working copy before the tab is left.
  top()->update();
  top()->sendEvent(OptionsScreen::kAudioTab, nullptr);
  EXPECT_EQ(deliver(), IWR_DELETE_STOP);
  ASSERT_STREQ(topName(), "optionsa");
  // Changing tabs commits nothing: the applied fog stays at 1 while the working copy has 0.
  EXPECT_EQ(Options::applied.varFog, 1);
  EXPECT_EQ(Options::working.varFog, 0);
  top()->sendEvent(OptionsScreen::kOkEvent, nullptr);
  // OK notes that a commit is due. It has been carried out once the following event has closed the
  // screen.
  EXPECT_TRUE(top()->willCommit());
  EXPECT_EQ(deliver(), IWR_DELETE_STOP);
  EXPECT_EQ(IoWinManager::stackTop(), nullptr);
  EXPECT_EQ(Options::applied.varFog, 0);
  EXPECT_EQ(optionsFile(), Options::encode(Options::applied));
}

// No screen reacts to its own tab; 1002 and unknown numbers do nothing.
TEST_F(OptionsScreensTest, OwnTabsAndOtherNumbersDoNothing) {
  struct Case {
    const char* menu;
    int32_t event;
  };
  const Case cases[] = {
      {"optionsa", OptionsScreen::kAudioTab}, {"optionsf", OptionsScreen::kGraphicsTab},
      {"optionsg", OptionsScreen::kGameTab},  {"optionsa", 1002},
      {"optionsf", 1002},                     {"optionsg", 3},
      {"optionsf", 6},                        {"optionsa", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.menu) + " " + std::to_string(c.event));
    // openTab builds the screen that belongs to a tab's number; a name other than the first two
    // stands for the game screen.
    OptionsScreen::openTab(std::strcmp(c.menu, "optionsa") == 0   ? OptionsScreen::kAudioTab
                           : std::strcmp(c.menu, "optionsf") == 0 ? OptionsScreen::kGraphicsTab
                                                                  : OptionsScreen::kGameTab);
    ASSERT_STREQ(topName(), c.menu);
    const OptionSettings before = Options::working;
    top()->sendEvent(c.event, nullptr);
    EXPECT_FALSE(top()->isClosing());
    EXPECT_EQ(deliver(), IWR_HANDLED);
    EXPECT_TRUE(sameSettings(Options::working, before));
    // An ignored event leaves the screen open, so it is deleted by hand before the next row opens
    // its own.
    delete IoWinManager::stackTop();
  }
}

// The program shutting down takes a closing screen down without committing
// or opening the next tab.
TEST_F(OptionsScreensTest, ShutdownNeitherCommitsNorOpensTheNextTab) {
  new (MM_HERE) OptionsGraphicsScreen();
  integer("varFog")->setValue(0);
  top()->update();
  // The commit is now pending, and the shutdown arrives in place of the ordinary event that would
  // carry it out.
  top()->sendEvent(OptionsScreen::kOkEvent, nullptr);
  EXPECT_EQ(deliver(IWE_SHUTDOWN), IWR_DELETE_PASS);
  EXPECT_EQ(IoWinManager::stackTop(), nullptr);
  // The working copy has 0, but the applied settings keep the 1 they had.
  EXPECT_EQ(Options::applied.varFog, 1);
}

// With sound on, a slider's feedback sample starts again only once it has
// finished: dragging never stacks or restarts it.
TEST_F(OptionsScreensTest, AFeedbackSoundStartsAgainOnlyOnceItHasFinished) {
  // The sound manager makes the sounds' pool itself: the fixture's would be lost.
  Sound::remove();
  DirectSound::install();
  SoundManager::install();
  // Without a primary buffer there would be no playing to observe, so the test stops here.
  ASSERT_TRUE(DirectSound::primaryExists());
  constexpr int32_t kRate = 22050;
  // Half a second each.
  for (int32_t sample : {OptionsAudioScreen::kMusicSample, OptionsAudioScreen::kEffectsSample,
                         OptionsAudioScreen::kMovieSample}) {
    char name[40];
    // Sample files are named by their number, padded with zeros to eight digits.
    std::snprintf(name, sizeof name, "audio/soundfx/%08d.iff", static_cast<int>(sample));
    // 11025 equal values on one channel at 22050 a second make the half second.
    write(name, databuild::writeSample(databuild::pcmSample(std::vector<int16_t>(kRate / 2, 1000), 1, kRate)));
  }
  // Built after the samples are written, because the sounds already have their buffers before the
  // first event, as the check in the loop shows.
  auto* audio = new (MM_HERE) OptionsAudioScreen();
  struct Slider {
    int32_t event;
    Sound* sound;
  };
  for (const Slider& slider : {Slider{OptionsAudioScreen::kMusicSliderEvent, audio->getMusicSound()},
                               Slider{OptionsAudioScreen::kEffectsSliderEvent, audio->getEffectsSound()},
                               Slider{OptionsAudioScreen::kMovieSliderEvent, audio->getMovieSound()}}) {
    SCOPED_TRACE(slider.event);
    // Reads the play position of the sound's own buffer from the device. A restart shows as a
    // position that has gone back.
    const auto position = [&slider] {
      uint32_t play = 0;
      uint32_t written = 0;
      DirectSound::device().getCurrentPosition(slider.sound->getBuffer(), &play, &written);
      return play;
    };
    ASSERT_NE(slider.sound->getBuffer(), nullptr);
    audio->sendEvent(slider.event, nullptr);
    EXPECT_TRUE(slider.sound->stillPlaying());
    // The headless sound moves on as frames are mixed, so no real time passes. A tenth of a second
    // leaves the half-second sample in the middle of playing.
    host::platform().headless()->audio().mixFrames(host::HeadlessAudio::kOutputRate / 10);
    const uint32_t played = position();
    EXPECT_GT(played, 0u);
    // Two more events, as from dragging the knob. A restart would put the position back to the
    // start, below the one just noted.
    audio->sendEvent(slider.event, nullptr);
    audio->sendEvent(slider.event, nullptr);
    EXPECT_GE(position(), played);
    // A whole second is more than the 0.4 seconds left, so the sample runs out. It does not loop.
    host::platform().headless()->audio().mixFrames(host::HeadlessAudio::kOutputRate);
    EXPECT_FALSE(slider.sound->stillPlaying());
    audio->sendEvent(slider.event, nullptr);
    EXPECT_TRUE(slider.sound->stillPlaying());
    // Nothing has been mixed since the restart, so the position lies before the tenth of a second
    // noted earlier.
    EXPECT_LT(position(), played);
    // Keeps this sample from playing on while the next slider is measured.
    slider.sound->stop();
  }
}

// One broken variant of a menu file: the names to replace, the tab that opens the screen, and the
// report expected. The message is a regular expression, so its parentheses are escaped.
struct BrokenMenu {
  const char* menu;
  const char* from;  // renamed everywhere
  const char* to;
  const char* from2;  // and a second rename, or null
  const char* to2;
  int32_t tab;
  const char* message;
};

// Takes over the whole fixture, so each variant starts with intact menu files and overwrites just
// the one it breaks.
class OptionsBrokenMenuTest : public OptionsScreensTest, public testing::WithParamInterface<BrokenMenu> {};

// A menu file without a widget or an integer the screen names is a fatal
// report naming the menu and the widget, as is a widget of another kind.
TEST_P(OptionsBrokenMenuTest, IsAFatalReportNamingTheMenuAndTheWidget) {
  const BrokenMenu& c = GetParam();
  const std::string description = c.tab == OptionsScreen::kAudioTab      ? databuild::demoOptionsAudioDescription()
                                  : c.tab == OptionsScreen::kGraphicsTab ? databuild::demoOptionsGraphicsDescription()
                                                                         : databuild::demoOptionsGameDescription();
  // replaced also checks that the text is there, so a row whose name no longer occurs in the demo
  // menu fails instead of testing an unbroken file.
  std::string broken = replaced(description, c.from, c.to);
  // Works on the result of the first rename. For the music slider, the slider first gives up its
  // name and the audio tab's button then takes it, so the name is found on a widget of the wrong
  // kind.
  if (c.from2 != nullptr) broken = replaced(broken, c.from2, c.to2);
  writeMenu(c.menu, broken);
  // Opening the tab builds the screen, and its constructor looks up the widgets, so no event is
  // needed to reach the report.
  EXPECT_EXIT(OptionsScreen::openTab(c.tab), testing::ExitedWithCode(1), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, OptionsBrokenMenuTest,
    testing::Values(
        BrokenMenu{"optionsa", "gammaCorrectionSlider", "gammaSlider", nullptr, nullptr, OptionsScreen::kAudioTab,
                   "OptionsAudioScreen::OptionsAudioScreen - \\(DB\\) menu \"optionsa\" has no widget \"gammaCorrectionSlider\""},
        BrokenMenu{"optionsa", "varComms", "comms", nullptr, nullptr, OptionsScreen::kAudioTab,
                   "menu \"optionsa\" has no shared integer \"varComms\""},
        // The first element of the name is a button.
        BrokenMenu{"optionsa", "HSB musicVolumeSlider", "HSB music", "BUTT audioTab", "BUTT musicVolumeSlider",
                   OptionsScreen::kAudioTab, "menu \"optionsa\": widget \"musicVolumeSlider\" is no horizontal slider"},
        BrokenMenu{"optionsf", "varAcceleratorCard", "card", nullptr, nullptr, OptionsScreen::kGraphicsTab,
                   "OptionsGraphicsScreen::OptionsGraphicsScreen - \\(DB\\) menu \"optionsf\" has no shared integer \"varAcceleratorCard\""},
        BrokenMenu{"optionsg", "varInvulnerability", "god", nullptr, nullptr, OptionsScreen::kGameTab,
                   "menu \"optionsg\" has no shared integer \"varInvulnerability\""}));

TEST_F(OptionsScreensTest, AMissingMenuFileIsFatal) {
  // Removes the file that SetUp has written. The report is just checked for the menu's name.
  std::filesystem::remove(at("menu/optionsg.iff"));
  EXPECT_EXIT(OptionsScreen::openTab(OptionsScreen::kGameTab), testing::ExitedWithCode(1), "optionsg");
}

}  // namespace
