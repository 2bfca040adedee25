/*
 * Shows one line of text until enough frame time has passed or a key release sets the over flag.
 * The line is formatted once, in the constructor, into a heap copy that the destructor frees.
 * Updates are passed on even when the flag is set, so the owner has to poll it and remove the
 * window.
 */
#include "game/mission/MissionPlaceholders.h"

#include <cstdio>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/StrDup.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/LanguageManager.h"
#include "platform/win95/Clock.h"

namespace {

constexpr const char* kFont = "terminal";
constexpr int32_t kTextSize = 160;

}  // namespace

PlaceholderScreen::PlaceholderScreen(const char* windowName, const char* what, const char* detail)
    : IoWin(windowName) {
  char line[kTextSize];
  // Text beyond 159 characters is cut, and a null detail prints as "-".
  std::snprintf(line, sizeof line, "%s: %s (Enter or Escape ends it)", what, detail ? detail : "-");
  text = strDup(line);
}

PlaceholderScreen::~PlaceholderScreen() { MemoryManager::free(text); }

IoWinResult PlaceholderScreen::processEvent(IoWinEvent* event) {
  // The mission owns the screen and deletes it.
  if (event->type == IWE_SHUTDOWN) return IWR_PASS;
  if (event->type == IWE_KEY_UP && (event->code == kEnterKey || event->code == kEscapeKey)) over = 1;
  return IWR_HANDLED;
}

IoWinResult PlaceholderScreen::update() {
  if (!over) {
    elapsed += Clock::frameTime();
    // With frames of 0.5 seconds the fourth update reaches 2.0 and ends the screen.
    if (elapsed >= kSeconds) over = 1;
  }
  return IWR_PASS;
}

void PlaceholderScreen::draw() {
  IoWin::draw();
  // Nothing to draw on before the rasterizer is up (tests).
  if (text == nullptr || GL::current() == nullptr) return;
  if (Font* font = LanguageManager::getFont(kFont, 255, 255, 255)) font->putStrAt(text, kTextX, kTextY);
}
