/*
 * Runs one numbered movie as a window on the window stack. Installing the opener lets a campaign
 * movie command create the window; its constructor silences other sound, settles the file name,
 * builds the player and pushes the window as its last step. From then on calls from the window
 * stack drive it: update() advances the player and tells when the screen goes, draw() shows the
 * picture, and processEvent() handles shutdown and skipping. The destructor frees the player.
 */
#include "game/frontend/MoviePlaceholder.h"

#include <cstdio>
#include <cstring>

#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/ui/CRoom.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/frontend/Gameflow.h"
#include "game/frontend/Options.h"
#include "game/mission/CampaignHooks.h"
#include "platform/win95/MoviePlayer.h"
#include "platform/win95/SoundManager.h"
#include "platform/win95/Streamer.h"
#include "platform/win95/TreeFile.h"

namespace {

constinit bool installed = false;

// Movie replacements: {value, movie id}; nothing fills the table.
struct MovieReplacement {
  int32_t value;
  int32_t movieId;
};
constexpr int32_t kReplacementCapacity = 1;
constinit MovieReplacement replacements[kReplacementCapacity] = {};
// Bounds the search in findMovieIndex(): while it is 0 the zeroed entry is not compared, so even
// movie id 0 answers -1.
constinit int32_t replacementCount = 0;

// The pointer is not kept, because the constructor pushes the window and the stack owns it from
// there.
void openMovie(int32_t movieNumber) { new (MM_HERE) MoviePlaceholder(movieNumber); }

}  // namespace

void MoviePlaceholder::install() {
  installed = true;
  CampaignHooks::setOpener(CampaignHooks::kMovie, openMovie);
}

void MoviePlaceholder::remove() {
  installed = false;
  CampaignHooks::setOpener(CampaignHooks::kMovie, nullptr);
}

bool MoviePlaceholder::isInstalled() { return installed; }

int32_t MoviePlaceholder::findMovieIndex(int32_t movieId) {
  for (int32_t i = 0; i < replacementCount; ++i)
    if (replacements[i].movieId == movieId) return i;
  return -1;
}

void MoviePlaceholder::movieName(int32_t movieNumber, char (&name)[kNameLength]) {
  std::snprintf(name, kNameLength, "%04i", static_cast<int>(movieNumber));
  // The logo stands in for a movie the data lacks, and is always movie 170.
  if (movieNumber == kLogoNumber || !TreeFile::exists(FileName(FT_MOVIE, name).get()))
    std::snprintf(name, kNameLength, "%s", kLogoMovie);
}

MoviePlaceholder::MoviePlaceholder(int32_t movieNumber) : IoWin(kWindowName), movieNumber(movieNumber) {
  // The movie takes the sound over; the room starts its loop again after.
  Streamer::stop();
  SoundManager::stopAll();
  if (CRoom* room = Gameflow::getCurrentRoom()) room->restartSound();
  movieName(movieNumber, name);
  if (!gameOptions.noPlayMovies) {
    player = new (MM_HERE) MoviePlayer(FileName(FT_MOVIE, name).get(), kPlayerFlags, 0, 0);
    if (Options::applied.varMovieSubtitles)
      player->setSubtitles(name, kSubtitleFont, kSubtitleGrey, kSubtitleGrey, kSubtitleGrey);
  }
  started = 0;
  escapeDown = 0;
  // Pushed last, so the window stack receives a window whose name, player and flags are already
  // set.
  IoWinManager::push(this);
}

MoviePlaceholder::~MoviePlaceholder() {
  // Deleting the player stops it and releases its sound buffer and streams.
  delete player;
  player = nullptr;
}

IoWinResult MoviePlaceholder::update() {
  // The null test must stay ahead of isFinished(), and the whole check ahead of the player's
  // update below.
  if (gameOptions.noPlayMovies || player == nullptr || player->isFinished()) return IWR_DELETE_PASS;
  player->update();
  started = 1;
  return IWR_HANDLED;
}

void MoviePlaceholder::draw() {
  if (player != nullptr && player->getState() == MoviePlayer::kStatePlaying) player->draw();
}

IoWinResult MoviePlaceholder::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->code == kEscapeKey) {
    if (event->type == IWE_KEY_DOWN) {
      escapeDown = 1;
    } else if (event->type == IWE_KEY_UP && escapeDown) {
      return IWR_DELETE_STOP;
    }
  }
  return IWR_HANDLED;
}
