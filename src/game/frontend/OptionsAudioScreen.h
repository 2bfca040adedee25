// OptionsAudioScreen: the audio and video tab of the options dialog, the
// menu "optionsa" (OptionsScreen.h). Four sliders set the music, effects
// and movie volumes (0 to 100, the slider's position times 100) and the
// movie gamma (50 + 150 x position, truncated); four shared integers the
// movie and comm modes, the warning voice and the movie subtitles.
//
// Moving a slider previews its level at once: the music volume goes to the
// music streamer, the effects volume to the sound layer, the movie settings
// to the movie player; the music, effects and movie sliders each play their
// feedback sample (4, 1 and 82), started again only once it has finished,
// so dragging never stacks them. Cancel undoes the preview (the applied
// settings are applied again). With sound off the samples stay silent and
// the levels still change.
#pragma once

#include <cstdint>

#include "game/frontend/OptionsScreen.h"

class MenuHorizontalSliderBar;
class Sound;

class OptionsAudioScreen : public OptionsScreen {
 public:
  static constexpr const char* kMenuName = "optionsa";
  static constexpr int32_t kMusicSliderEvent = 3;
  static constexpr int32_t kEffectsSliderEvent = 4;
  static constexpr int32_t kMovieSliderEvent = 5;
  static constexpr int32_t kGammaSliderEvent = 6;
  static constexpr int32_t kMusicSample = 4;
  static constexpr int32_t kEffectsSample = 1;
  static constexpr int32_t kMovieSample = 82;
  static constexpr float kVolumeScale = 100.0f;
  static constexpr int32_t kGammaLow = 50;
  static constexpr float kGammaRange = 150.0f;
  static constexpr float kGammaStep = 0.0066666668f;  // 1 / 150

  // Where the previewed levels go: the music streamer (Streamer::setVolume),
  // the sound layer (Sound::setGlobalVolume), the movie player
  // (MoviePlayer::setSettings). Tests put recorders in.
  struct LevelSinks {
    void (*music)(float volume);
    void (*effects)(float volume);
    void (*movie)(float volume, int32_t gamma);
  };
  static LevelSinks defaultLevelSinks();
  static void setLevelSinks(const LevelSinks& sinks);

  // Reads "optionsa", shows the working copy and pushes itself.
  OptionsAudioScreen();
  ~OptionsAudioScreen() override;

  // The scales between a slider's position and its setting.
  static float volumeFromPosition(float position) { return kVolumeScale * position; }
  static float positionFromVolume(float volume) { return 0.01f * volume; }
  static int32_t gammaFromPosition(float position);
  static float positionFromGamma(int32_t gamma) { return float(gamma - kGammaLow) * kGammaStep; }

  MenuHorizontalSliderBar* getMusicSlider() const { return musicSlider; }
  MenuHorizontalSliderBar* getEffectsSlider() const { return effectsSlider; }
  MenuHorizontalSliderBar* getMovieSlider() const { return movieSlider; }
  MenuHorizontalSliderBar* getGammaSlider() const { return gammaSlider; }
  Sound* getMusicSound() const { return musicSound; }
  Sound* getEffectsSound() const { return effectsSound; }
  Sound* getMovieSound() const { return movieSound; }

 protected:
  void refresh() override;
  void store() override;
  bool ownEvent(int32_t eventId) override;

 private:
  MenuHorizontalSliderBar* musicSlider = nullptr;
  MenuHorizontalSliderBar* effectsSlider = nullptr;
  MenuHorizontalSliderBar* movieSlider = nullptr;
  MenuHorizontalSliderBar* gammaSlider = nullptr;
  Sound* musicSound = nullptr;
  Sound* effectsSound = nullptr;
  Sound* movieSound = nullptr;
};
