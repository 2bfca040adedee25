/*
 * Binds one movie player to the window stack: the constructor builds the file names and a player
 * from them, then pushes the window. update and draw pass straight through to the player, and
 * processEvent asks it whether it has finished.
 */
#include "platform/win95/MovieWindow.h"

#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "platform/win95/MoviePlayer.h"

namespace {

constinit const char* subtitleFontName = MovieWindow::kStartFont;
constexpr int32_t kWhite = 255;

}  // namespace

void MovieWindow::setSubtitleFontName(const char* name) { subtitleFontName = name ? name : kStartFont; }
const char* MovieWindow::getSubtitleFontName() { return subtitleFontName; }

MovieWindow::MovieWindow(const char* movieName, const char* subtitleFile, bool twoFiles) : IoWin(kWindowName) {
  if (twoFiles) {
    const FileName audio(FT_MOVIE_AUDIO, movieName);
    const FileName video(FT_MOVIE_VIDEO, movieName);
    player = new (MM_HERE) MoviePlayer(audio.get(), video.get(), MoviePlayer::kWindowFlags, 0, 0);
  } else {
    const FileName file(FT_MOVIE, movieName);
    player = new (MM_HERE) MoviePlayer(file.get(), MoviePlayer::kWindowFlags, 0, 0);
    // With twoFiles a subtitle file is ignored.
    if (subtitleFile) player->setSubtitles(subtitleFile, subtitleFontName, kWhite, kWhite, kWhite);
  }
  IoWinManager::push(this);
}

MovieWindow::~MovieWindow() { delete player; }

IoWinResult MovieWindow::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_STOP;
  // Tested before the player's state, so Escape answers IWR_DELETE_STOP even when the movie has
  // already ended.
  if (event->type == IWE_CHARACTER && event->code == kEscape) return IWR_DELETE_STOP;
  if (!player) return IWR_DELETE_PASS;
  // The end of a movie is noticed here, at the next event, since update answers IWR_HANDLED even
  // after the player has finished.
  if (player->isFinished()) return IWR_DELETE_PASS;
  return IWR_HANDLED;
}

IoWinResult MovieWindow::update() {
  if (player) player->update();
  return IWR_HANDLED;
}

void MovieWindow::draw() {
  if (player) player->draw();
}
