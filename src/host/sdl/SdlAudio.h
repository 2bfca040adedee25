// The sdl audio device: one SDL2 audio device, 16-bit stereo at 44100
// frames a second (or the rate SDL offers instead), opened when the game
// creates its sound device and closed when it releases it. SDL's callback
// runs the audio service's mixer on SDL's own thread; the mixer holds the
// service's lock only to copy from the buffers, never across the mix, and
// allocates nothing there.
//
// SDL's audio subsystem starts with the device, so a game with sound off
// never touches the sound card; with no usable driver createDevice answers
// kSoundNoDriver (SDL_AUDIODRIVER=dummy gives a device that plays nowhere).
#pragma once

#include <cstdint>

#include "host/Audio.h"

namespace host {

class SdlAudio final : public Audio {
 public:
  static constexpr int32_t kWantedRate = 44100;
  static constexpr int32_t kCallbackFrames = 1024;
  // Rates the mixer accepts from SDL.
  static constexpr int32_t kMinRate = 8000;
  static constexpr int32_t kMaxRate = 192000;

  SdlAudio() = default;
  ~SdlAudio() override;

 protected:
  bool openDevice(int32_t* outputRate) override;
  void closeDevice() override;

 private:
  static void callback(void* self, uint8_t* stream, int bytes);

  uint32_t device_ = 0;
};

}  // namespace host
