/*
 * Puts the menus' sound interface on top of Sound: play passes a one-shot straight on and leaves
 * the caller nothing to own, while createLoop returns a SoundLoop that holds its own Sound until
 * the caller deletes it.
 */
#include "platform/win95/MenuSoundPlayer.h"

#include "engine/engine/MemoryManager.h"
#include "platform/win95/Sound.h"

namespace {

class SoundLoop final : public MenuLoop {
 public:
  SoundLoop(int32_t sample, int32_t fileType, int32_t priority) : sound_(new Sound(sample, FileType(fileType), false)) {
    if (!sound_) return;
    sound_->looping = 1;
    sound_->priority = priority;
  }
  ~SoundLoop() override { delete sound_; }
  // Not copyable, because two copies would delete the same Sound.
  SoundLoop(const SoundLoop&) = delete;
  SoundLoop& operator=(const SoundLoop&) = delete;

  void start() override {
    if (sound_) sound_->start();
  }

 private:
  Sound* sound_;
};

}  // namespace

MenuSoundPlayer& MenuSoundPlayer::instance() {
  static MenuSoundPlayer player;
  return player;
}

void MenuSoundPlayer::play(int32_t sample, int32_t fileType, int32_t priority, float volume, float pan) {
  Sound::play(sample, FileType(fileType), priority, volume, pan);
}

MenuLoop* MenuSoundPlayer::createLoop(int32_t sample, int32_t fileType, int32_t priority) {
  return new (MM_HERE) SoundLoop(sample, fileType, priority);
}
