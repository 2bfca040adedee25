// MenuSoundPlayer: the menus' and rooms' sound (engine/ui/MenuSound.h) on
// the game's sounds. The sound manager installs it when it comes up and
// takes it away when it goes, so the menus stay silent without sound.
// A one-shot is Sound::play; a loop is an owned Sound with its looping flag,
// stopped and freed when its maker deletes it. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/MenuSound.h"

class MenuSoundPlayer final : public MenuSound {
 public:
  static MenuSoundPlayer& instance();

  void play(int32_t sample, int32_t fileType, int32_t priority, float volume, float pan) override;
  MenuLoop* createLoop(int32_t sample, int32_t fileType, int32_t priority) override;
};
