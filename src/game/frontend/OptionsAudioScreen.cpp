/*
 * Connects four sliders and four menu variables to the working copy of the settings. refresh
 * carries settings to the sliders and store carries them back, while ownEvent handles a slider
 * being moved: it sends the new level to the sinks and plays a sample, but leaves the working copy
 * alone until store runs. The sinks are shared by all instances of the screen and are called
 * without a null check, so a replacement set must fill in all three.
 */
#include "game/frontend/OptionsAudioScreen.h"

#include "engine/ui/MenuSliderBar.h"
#include "game/frontend/MenuScreenLookup.h"
#include "platform/win95/MoviePlayer.h"
#include "platform/win95/Sound.h"
#include "platform/win95/Streamer.h"

namespace {

constexpr const char* kScreen = "OptionsAudioScreen::OptionsAudioScreen";

// Each row names a menu variable and gives one member pointer, to an int32_t or to a uint8_t
// field; the unused one is null.
const OptionsScreen::SettingLink kLinks[] = {
    {"varMovies", &OptionSettings::varMovies, nullptr},
    {"varComms", &OptionSettings::varComms, nullptr},
    {"varBitchingBetty", nullptr, &OptionSettings::varBitchingBetty},
    {"varMovieSubtitles", nullptr, &OptionSettings::varMovieSubtitles},
};

constinit OptionsAudioScreen::LevelSinks sinks{Streamer::setVolume, Sound::setGlobalVolume, MoviePlayer::setSettings};

// The feedback sample starts again only when the last one has finished.
void restartUnlessPlaying(Sound* sound) {
  if (sound != nullptr && !sound->stillPlaying()) sound->start();
}

// A missing slider reads as position 0, which means volume 0 or gamma 50.
float positionOf(const MenuHorizontalSliderBar* slider) { return slider != nullptr ? slider->getPosition() : 0.0f; }

}  // namespace

OptionsAudioScreen::LevelSinks OptionsAudioScreen::defaultLevelSinks() {
  return {Streamer::setVolume, Sound::setGlobalVolume, MoviePlayer::setSettings};
}

void OptionsAudioScreen::setLevelSinks(const LevelSinks& levelSinks) { sinks = levelSinks; }

// The cast drops the fraction: position 0.5 gives 125, and 0.333 gives 99.95 and so 99. The ends 0
// and 1 give 50 and 200.
int32_t OptionsAudioScreen::gammaFromPosition(float position) {
  return int32_t(float(kGammaLow) + kGammaRange * position);
}

OptionsAudioScreen::OptionsAudioScreen()
    : OptionsScreen(kMenuName, kScreen, kAudioTab, kLinks, int32_t(sizeof kLinks / sizeof kLinks[0])) {
  // Looked up before open because refresh skips null sliders; a refresh during open would
  // otherwise leave them at their old positions.
  musicSlider = menuscreen::requireHorizontalSlider(this, kMenuName, kScreen, "musicVolumeSlider");
  effectsSlider = menuscreen::requireHorizontalSlider(this, kMenuName, kScreen, "sfxVolumeSlider");
  movieSlider = menuscreen::requireHorizontalSlider(this, kMenuName, kScreen, "movieVolumeSlider");
  gammaSlider = menuscreen::requireHorizontalSlider(this, kMenuName, kScreen, "gammaCorrectionSlider");
  open();
  musicSound = new Sound(kMusicSample, FT_SOUNDFX, false);
  effectsSound = new Sound(kEffectsSample, FT_SOUNDFX, false);
  movieSound = new Sound(kMovieSample, FT_SOUNDFX, false);
}

// The sounds were created here and are deleted here. The sliders were only looked up in the menu,
// so their pointers are merely cleared.
OptionsAudioScreen::~OptionsAudioScreen() {
  delete musicSound;
  delete effectsSound;
  delete movieSound;
  musicSound = effectsSound = movieSound = nullptr;
  musicSlider = effectsSlider = movieSlider = gammaSlider = nullptr;
}

void OptionsAudioScreen::refresh() {
  // The levels of the working copy are heard and seen at once.
  const OptionSettings& s = Options::working;
  // The sinks are called even when a slider is missing. A music volume of 90 is sent as 90 and
  // shown as position 0.9.
  sinks.music(s.musicVolume);
  sinks.effects(s.sfxVolume);
  sinks.movie(s.movieVolume, s.gammaCorrection);
  if (musicSlider != nullptr) musicSlider->setPosition(positionFromVolume(s.musicVolume));
  if (effectsSlider != nullptr) effectsSlider->setPosition(positionFromVolume(s.sfxVolume));
  if (movieSlider != nullptr) movieSlider->setPosition(positionFromVolume(s.movieVolume));
  if (gammaSlider != nullptr) gammaSlider->setPosition(positionFromGamma(s.gammaCorrection));
  OptionsScreen::refresh();
}

// The reverse of refresh, into working only. A missing slider leaves its setting as it was.
void OptionsAudioScreen::store() {
  OptionSettings& s = Options::working;
  if (musicSlider != nullptr) s.musicVolume = volumeFromPosition(musicSlider->getPosition());
  if (effectsSlider != nullptr) s.sfxVolume = volumeFromPosition(effectsSlider->getPosition());
  if (movieSlider != nullptr) s.movieVolume = volumeFromPosition(movieSlider->getPosition());
  if (gammaSlider != nullptr) s.gammaCorrection = gammaFromPosition(gammaSlider->getPosition());
  OptionsScreen::store();
}

bool OptionsAudioScreen::ownEvent(int32_t eventId) {
  switch (eventId) {
    case kMusicSliderEvent: {
      const float volume = volumeFromPosition(positionOf(musicSlider));
      restartUnlessPlaying(musicSound);
      // The music and movie samples get the previewed level on their own buffer, since their sinks
      // set the streamer and the movie player. The effects sample needs no such call: by default
      // its sink sets the global sound volume.
      if (musicSound != nullptr) musicSound->setBufferVolume(volume);
      sinks.music(volume);
      return true;
    }
    case kEffectsSliderEvent:
      restartUnlessPlaying(effectsSound);
      sinks.effects(volumeFromPosition(positionOf(effectsSlider)));
      return true;
    case kMovieSliderEvent: {
      const float volume = volumeFromPosition(positionOf(movieSlider));
      restartUnlessPlaying(movieSound);
      if (movieSound != nullptr) movieSound->setBufferVolume(volume);
      // The movie player keeps the gamma the gamma slider shows.
      sinks.movie(volume, gammaFromPosition(positionOf(gammaSlider)));
      return true;
    }
    case kGammaSliderEvent:
      // One sink takes both movie values, so the volume slider's current level must be sent along
      // with the new gamma.
      sinks.movie(volumeFromPosition(positionOf(movieSlider)), gammaFromPosition(positionOf(gammaSlider)));
      return true;
    default:
      // Tells the caller that the event is not one of this tab's sliders.
      return false;
  }
}
