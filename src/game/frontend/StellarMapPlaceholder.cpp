/*
 * Shows a title and a hint and answers every event as handled until it closes. The installed
 * opener constructs the window, the constructor pushes it, and the window's own answers to events
 * then end it. Shutdown deletes it and goes on to the windows below, whereas the Enter release
 * stops here.
 */
#include "game/frontend/StellarMapPlaceholder.h"

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "game/mission/CampaignHooks.h"

void StellarMapPlaceholder::install() {
  CampaignHooks::setOpener(CampaignHooks::kStellarMap, [](int32_t) { new (MM_HERE) StellarMapPlaceholder(); });
}

StellarMapPlaceholder::StellarMapPlaceholder() : IoWin(kWindowName) { IoWinManager::push(this); }

StellarMapPlaceholder::~StellarMapPlaceholder() = default;

IoWinResult StellarMapPlaceholder::update() { return IWR_HANDLED; }

IoWinResult StellarMapPlaceholder::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type == IWE_KEY_UP && event->code == kEnterKey) return IWR_DELETE_STOP;
  return IWR_HANDLED;
}

void StellarMapPlaceholder::draw() {
  Font* font = LanguageManager::getFont(kFontName, 255, 255, 255);
  const int32_t width = GL::getScreenWidth();
  const int32_t height = GL::getScreenHeight();
  // On a 640 x 480 screen a title 200 pixels wide starts at 320 - 100 = 220, in row 480 / 16 = 30.
  font->putStrAt(kTitle, centredX(width, font->pixelWidth(kTitle)), height / kTitleRowDivisor);
  font->putStrAt(kHint, centredX(width, font->pixelWidth(kHint)), height / 2);
}
