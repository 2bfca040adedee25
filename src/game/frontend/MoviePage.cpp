#include "game/frontend/MoviePage.h"

#include "engine/engine/MemoryManager.h"
#include "platform/win95/MovieWindow.h"
#include "platform/win95/SoundManager.h"
#include "platform/win95/Streamer.h"

namespace MoviePage {

void open() {
  // A movie takes over the sound.
  SoundManager::stopAll();
  Streamer::stop();
  new (MM_HERE) MovieWindow(kMovie, kSubtitles, false);
}

}  // namespace MoviePage
