/*
 * Draws a title and a hint centred on the screen, and answers window events so that the window
 * stays until shutdown or the release of Escape.
 */
#include "platform/win95/InputMapEditor.h"

#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "platform/win95/Dinput.h"

namespace {

constexpr const char* kFontName = "eurose20";
constexpr int32_t kWhite = 255;
constexpr int32_t kSpaceAdvance = 8;
constexpr int32_t kDrawAlpha = 1;
constexpr int32_t kTitleRowDivisor = 16;

void putCentred(Font* font, const char* text, int32_t y) {
  // Half the text width is taken off the screen's middle: 100 pixels of text on a 640-pixel screen
  // start at 270.
  font->putStrAt(text, GL::getScreenWidth() / 2 - font->pixelWidth(text) / 2, y);
}

}  // namespace

InputMapEditor::InputMapEditor() : IoWin(kName) {
  IoWinManager::push(this);
}

void InputMapEditor::draw() {
  Font* font = LanguageManager::getFont(kFontName, kWhite, kWhite, kWhite);
  // Without the font the frame stays blank, but events are still handled.
  if (!font) return;
  font->setProportional(true);
  font->setSpaceAdvance(kSpaceAdvance);
  font->setDrawAlpha(kDrawAlpha);
  putCentred(font, kTitle, GL::getScreenHeight() / kTitleRowDivisor);
  putCentred(font, kHint, GL::getScreenHeight() / 2);
}

IoWinResult InputMapEditor::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  // The press of Escape falls through to the plain handled answer below.
  if (event->type == IWE_KEY_UP && event->code == dinput::kKeyEscape) return IWR_DELETE_STOP;
  return IWR_HANDLED;
}

IoWinResult InputMapEditor::update() {
  return IWR_HANDLED;
}
