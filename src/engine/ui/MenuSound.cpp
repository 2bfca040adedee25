/*
 * Keeps one file-wide pointer to the sound implementation and forwards the static calls to it;
 * with none installed playSample returns at once and makeLoop's caller must accept null.
 */
#include "engine/ui/MenuSound.h"

namespace {

constinit MenuSound* installed = nullptr;

}  // namespace

void MenuSound::install(MenuSound* sound) {
  installed = sound;
}

MenuSound* MenuSound::current() {
  return installed;
}

void MenuSound::playSample(int32_t sample, int32_t fileType, int32_t priority, float volume, float pan) {
  if (installed != nullptr) installed->play(sample, fileType, priority, volume, pan);
}

MenuLoop* MenuSound::makeLoop(int32_t sample, int32_t fileType, int32_t priority) {
  return installed != nullptr ? installed->createLoop(sample, fileType, priority) : nullptr;
}
