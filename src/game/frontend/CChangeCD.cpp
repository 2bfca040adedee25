/*
 * Swaps the mounted disc archives through two flags, done and checkPending. The constructor
 * settles what it can at once and pushes the window in every case, so even a screen with nothing
 * to ask lives until its first update. Input handlers only raise flags; update acts on them,
 * mounting the archives or telling the window stack to delete the screen.
 */
#include "game/frontend/CChangeCD.h"

#include <cstdio>

#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "game/Game.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"
#include "platform/win95/Wind.h"

namespace {

constexpr const char* kFont = "ansi08";

}  // namespace

bool CChangeCD::discSetUp() {
  const auto given = [](const char* directory) { return directory != nullptr && directory[0] != '\0'; };
  return given(gameOptions.cdDirectory) || given(gameOptions.installDirectory);
}

CChangeCD::CChangeCD(int32_t disc) : IoWin(kWindowName) {
  // Paired with the pop in the destructor, so the cursor mode is restored however the screen ends.
  Wind::pushCursorMode(kCursorMode);
  if (TreeFile::getMountedDisc() == disc) {
    done = 1;
  } else if (!discSetUp()) {
    // Run from the data tree: every disc is there.
    TreeFile::setMountedDisc(disc);
    done = 1;
  } else {
    done = 0;
    // Must be set before the first update, which looks for the disc TreeFile holds as needed, not
    // for the member neededDisc.
    TreeFile::setNeededDisc(disc);
    checkPending = 0;
    TreeFile::unmountAll();
    // A stream still reading from a disc's archive would lose its file.
    if (const int32_t open = fs::verifyNoFilesOpen()) {
      Fatal("PB: CChangeCD::CChangeCD - there are still %i open files", static_cast<int>(open));
    }
    // Only notes that the disc was found; update looks again before it mounts.
    if (TreeFile::diskPresent(disc)) checkPending = 1;
  }
  neededDisc = disc;
  IoWinManager::push(this);
}

CChangeCD::~CChangeCD() { Wind::popCursorMode(); }

IoWinResult CChangeCD::update() {
  if (done) return IWR_DELETE_PASS;
  if (checkPending) {
    if (TreeFile::diskPresent(TreeFile::getNeededDisc())) {
      TreeFile::mountAll();
      return IWR_DELETE_PASS;
    }
    // Clearing the flag limits the search to one per request instead of one per frame.
    checkPending = 0;
  }
  return IWR_HANDLED;
}

IoWinResult CChangeCD::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type == IWE_KEY_UP) {
    if (event->code == kEscapeKey) checkPending = 1;
    // What the menu's buttons will send.
    if (event->code == kTryAgainKey) sendEvent(kTryAgainEvent);
    if (event->code == kQuitKey) sendEvent(kQuitEvent);
  }
  return IWR_HANDLED;
}

void CChangeCD::sendEvent(int32_t eventId) {
  if (eventId == kTryAgainEvent) checkPending = 1;
  if (eventId == kQuitEvent) {
    done = 1;
    Game::requestQuit();
  }
}

void CChangeCD::draw() {
  if (done || GL::current() == nullptr) return;
  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  if (font == nullptr) return;
  char line[96];
  std::snprintf(line, sizeof line, "Please insert disc %d (Enter: try again, Q: quit)", static_cast<int>(neededDisc));
  font->putStrAt(line, kTextX, kTextY);
}
