/*
 * Shows one bitmap until a key closes it, with an optional line of kill count text. In the kind
 * with the text, update() counts down a hold during which processEvent() swallows input; the other
 * kind can be closed at once. The window pushes itself in its constructor, so it has to be made
 * with new and left to the window stack.
 */
#include "game/frontend/SplashScreen.h"

#include <cstdio>

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "engine/engine/FileName.h"
#include "game/flight/PlayerControl.h"

SplashScreen::SplashScreen(const char* bitmapName, bool showKills)
    : IoWin(kWindowName),
      bitmap(new (MM_HERE) Bitmap(FileName(FT_GAMEFLOW, bitmapName).get(), nullptr)),
      showKills(showKills ? 1 : 0),
      holdTimer(kHoldSeconds, Timer::kPeriod),
      holding(showKills ? 1 : 0) {
  PlayerControl::setKillCount(0);
  IoWinManager::push(this);
}

SplashScreen::~SplashScreen() {
  delete bitmap;
}

IoWinResult SplashScreen::update() {
  if (showKills && holding) {
    holdTimer.elapsed += Clock::frameTime();
    // The hold ends in the first frame that reaches 3 seconds: with frames of 0.5 seconds, the
    // sixth.
    if (holdTimer.elapsed >= holdTimer.period) {
      holdTimer.elapsed = 0.0f;
      holding = 0;
    }
  }
  // Nothing below a full-screen picture runs while it shows.
  return IWR_HANDLED;
}

IoWinResult SplashScreen::processEvent(IoWinEvent* event) {
  // The shutdown is no input: a window that kept it would never be deleted.
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (showKills && holding) return IWR_HANDLED;
  switch (event->type) {
    case IWE_KEY_DOWN:
      // The key is used up with the picture.
      return IWR_DELETE_STOP;
    default:
      return IWR_HANDLED;
  }
}

void SplashScreen::draw() {
  bitmap->draw(0, 0, 0);
  if (!showKills) return;
  char text[32];
  std::snprintf(text, sizeof text, kKillsFormat, static_cast<int>(PlayerControl::getKillCount()));
  Font* font = LanguageManager::getFont(kKillsFont, 255, 255, 255);
  // Half the text's width is taken off the middle of the screen: at 640 by 480, a text 100 pixels
  // wide starts at x = 270, y = 30.
  font->putStrAt(text, GL::getScreenWidth() / 2 - font->pixelWidth(text) / 2,
                 GL::getScreenHeight() / kKillsRowDivisor);
}
