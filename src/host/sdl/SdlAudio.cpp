/*
 * Opens and closes the SDL playback device and passes its callback's buffer to the mixer. device_
 * is nonzero only while a device is open, and a successful open holds one use of SDL's audio
 * subsystem, which closeDevice gives back.
 */
#include "host/sdl/SdlAudio.h"

#include <SDL.h>

#include "host/FloatingPoint.h"

namespace host {

namespace {

constexpr int32_t kChannels = 2;
// Two 16-bit samples make 4 bytes, so a 4096-byte buffer holds 1024 frames.
constexpr int32_t kFrameBytes = kChannels * 2;

}  // namespace

SdlAudio::~SdlAudio() { releaseDevice(); }

bool SdlAudio::openDevice(int32_t* outputRate) {
  // SDL's audio thread must not inherit the game's floating-point traps.
  DefaultFloatingPointScope defaults;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kWantedRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kChannels;
  wanted.samples = kCallbackFrames;
  wanted.callback = &SdlAudio::callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // Only the rate may differ from the request; SDL converts format and channels itself, so
  // callback can count on 16-bit stereo.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0 || obtained.freq < kMinRate || obtained.freq > kMaxRate) {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  *outputRate = obtained.freq;
  // SDL opens devices paused, so no callback runs before the rate is stored.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::closeDevice() {
  if (device_ == 0) return;
  // Returns once the callback has finished for good.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::callback(void* self, uint8_t* stream, int bytes) {
  static_cast<SdlAudio*>(self)->mix(reinterpret_cast<int16_t*>(stream), bytes / kFrameBytes);
}

}  // namespace host
