/*
 * Runs an editable field on one fixed-size buffer that doubles as the base class's literal, so
 * whatever is typed is what MenuText::drawAt shows. The constructor settles the maximum length
 * first, because the buffer is sized from it once. Setters, clearing and Escape rewrite the text
 * through store, while typing and backspace change its end in place, and both keep length and the
 * terminating zero in step. beginEdit and endEdit bracket the capture and the cursor mode, and the
 * editing flag decides how events, font and cursor behave.
 */
#include "engine/ui/MenuTextEdit.h"

#include <cstdio>
#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/StrDup.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/MenuLoad.h"
#include "engine/ui/String.h"
#include "platform/win95/Mouse.h"
#include "platform/win95/Wind.h"

namespace {

constexpr const char* kMethod = "MenuTextEdit::load";
constexpr uint32_t kEditFontChunk = iffTag("TXEF");
constexpr uint32_t kSharedEditFontChunk = iffTag("TXES");
constexpr uint32_t kMaxChunk = iffTag("TXMX");
constexpr uint32_t kEnterChunk = iffTag("TXEV");
constexpr uint32_t kMinChunk = iffTag("TXEM");
constexpr uint32_t kAllowChunk = iffTag("ALLW");
constexpr uint32_t kDisallowChunk = iffTag("DALW");
constexpr int32_t kLeftButton = 0;
// Printable by the C classification in the "C" locale.
constexpr int32_t kFirstPrintable = 0x20;
constexpr int32_t kLastPrintable = 0x7E;
// The longest value, -2147483648, needs 11 characters and a zero.
constexpr int32_t kNumberRoom = 16;

}  // namespace

MenuTextEdit::MenuTextEdit(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuText(parent, width, height, iff, true) {
  // The defaults go in before loadEdit, which only adds to or removes from this table.
  for (int32_t c = kFirstPrintable; c <= kLastPrintable; ++c) allowed[c] = 1;
  makeTabStopByDefault();
  const char* initial = getText();
  const int32_t initialLength = initial != nullptr ? int32_t(std::strlen(initial)) : 0;
  // Until loadEdit reads a maximum, this holds the length of the initial text, and loadEdit relies
  // on that to tell whether TXMX may be left out.
  maxLength = initialLength <= kMaxLength ? initialLength : kMaxLength;
  if (iff != nullptr) loadEdit(*iff);
  // The edit buffer takes the text's place.
  buffer = static_cast<char*>(MemoryManager::alloc(size_t(maxLength) + 1, MM_HERE));
  buffer[0] = 0;
  length = 0;
  // The initial text still lies in the base's literal, so it is copied out before replaceLiteral
  // puts the buffer in that place.
  store(initial);
  replaceLiteral(buffer);
}

MenuTextEdit::~MenuTextEdit() {
  // Deleted mid-edit: capture and cursor mode go back as an edit's end does.
  if (editing) endEdit();
  // Only the saved copy is freed here, since the buffer was handed to the base as its literal.
  MemoryManager::free(savedText);
}

void MenuTextEdit::loadEdit(Iff& iff) {
  bool failed = false;
  editFont = readFont(iff, kEditFontChunk, kSharedEditFontChunk, kMethod, &failed);
  // A null font alone is no error, as both font chunks may be absent; the flag tells that case
  // from a reported failure.
  if (failed) return;
  const int32_t initialLength = maxLength;
  if (menuload::record(iff, kMaxChunk, 4, kMethod, reportName())) {
    const int32_t value = iff.readInt32();
    iff.exitChunk();
    if (value < 0 || value > kMaxLength) {
      menuload::fail(iff, kMethod, reportName(), "maximum length %d outside 0 to %d", static_cast<int>(value),
                     static_cast<int>(kMaxLength));
      return;
    }
    // This may be shorter than the initial text: with a maximum of 4, store later keeps the first
    // 4 characters of a 10-character text.
    maxLength = value;
  } else if (initialLength == 0) {
    menuload::fail(iff, kMethod, reportName(), "missing chunk TXMX for an empty text");
    return;
  }
  if (menuload::record(iff, kEnterChunk, 4, kMethod, reportName())) {
    enterEvent = iff.readInt32();
    iff.exitChunk();
  }
  if (menuload::record(iff, kMinChunk, 4, kMethod, reportName())) {
    minLength = iff.readInt32();
    iff.exitChunk();
  }
  int32_t count = 0;
  if (menuload::enter(iff, kAllowChunk)) {
    uint8_t* characters = menuload::wholeBytes(iff, &count);
    // The characters are unsigned bytes, so each index stays within the 256 entries, even for
    // codes above 127.
    for (int32_t i = 0; i < count; ++i) allowed[characters[i]] = 1;
    MemoryManager::free(characters);
  }
  // Read after ALLW, so a character listed in both chunks ends up disallowed.
  if (menuload::enter(iff, kDisallowChunk)) {
    uint8_t* characters = menuload::wholeBytes(iff, &count);
    for (int32_t i = 0; i < count; ++i) allowed[characters[i]] = 0;
    MemoryManager::free(characters);
  }
}

void MenuTextEdit::store(const char* text) {
  int32_t n = text != nullptr ? int32_t(std::strlen(text)) : 0;
  // Overlong text is cut, not refused; the buffer has one byte beyond maxLength for the zero.
  if (n > maxLength) n = maxLength;
  // The text may be the buffer itself.
  std::memmove(buffer, text != nullptr ? text : "", size_t(n));
  buffer[n] = 0;
  length = n;
}

Font* MenuTextEdit::getFont() const {
  return editing && editFont != nullptr ? editFont : MenuText::getFont();
}

void MenuTextEdit::setInt(int32_t value) {
  char text[kNumberRoom];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  // The digits are cut like any other text: 12345 in a field of maximum 3 becomes 123.
  store(text);
}

void MenuTextEdit::setText(const char* text) {
  store(text);
}

void MenuTextEdit::setText(const String& text) {
  // A string of 32-bit units has no byte text to copy, so it empties the field.
  store(text.getCharacterSize() == String::kBytes ? static_cast<const char*>(text.getBuffer()) : nullptr);
}

void MenuTextEdit::setTextId(int32_t) {
  store(nullptr);
}

void MenuTextEdit::beginEdit() {
  if (editing) return;
  MemoryManager::free(savedText);
  // Taken before clearOnEdit can empty the buffer, because Escape may have to restore this text.
  savedText = strDup(buffer);
  previousCapture.set(static_cast<IoWin*>(IoWinManager::setCapture(this)));
  if (clearOnEdit) store(nullptr);
  editing = 1;
  cursorVisible = 1;
  // Restarting the timer shows the cursor for a full period after the click.
  blink.elapsed = 0.0f;
  Wind::pushCursorMode(0);
}

void MenuTextEdit::endEdit() {
  if (!editing) return;
  // Cleared before the capture is released, so a nested call would return at once and the cursor
  // mode is popped once per edit.
  editing = 0;
  IoWinManager::releaseCapture(this, static_cast<IoWin*>(previousCapture.get()));
  previousCapture.set(nullptr);
  Wind::popCursorMode();
}

IoWinResult MenuTextEdit::processEvent(IoWinEvent* event) {
  if (!editing) {
    if (event->type == IWE_BUTTON_DOWN && event->code == kLeftButton && contains(event->mouseX, event->mouseY))
      beginEdit();
    // The click that starts an edit is passed on too; events are held back only from the next one.
    return IWR_PASS;
  }
  switch (event->type) {
    case IWE_END_OF_FRAME:
      Mouse::setCursor(nullptr, 0);
      blink.elapsed += Clock::frameTime();
      // A long frame may span several periods, and the remainder is carried over. With a period of
      // 0.25, a frame of 0.6 s from zero toggles twice, leaving the cursor as it was and 0.1 s
      // elapsed.
      while (blink.elapsed >= blink.period) {
        blink.elapsed -= blink.period;
        cursorVisible = cursorVisible ? 0 : 1;
      }
      break;
    case IWE_CHARACTER:
      if (event->code == kBackspace && length > 0) buffer[--length] = 0;
      // The range test comes before the table lookup and keeps out code 0, which would end the
      // text early. Requiring length below maxLength leaves room for the zero written after the
      // new character.
      if (event->code >= 1 && event->code <= 255 && allowed[event->code] && length < maxLength) {
        buffer[length++] = static_cast<char>(event->code);
        buffer[length] = 0;
      }
      break;
    case IWE_KEY_DOWN:
      if (event->code == kDeleteKey) {
        store(nullptr);
      } else if (event->code == kEnterKey || event->code == kKeypadEnterKey) {
        // With too short a text Enter does nothing and the edit goes on.
        if (length >= minLength) {
          // The id may close the screen: the edit ends first.
          endEdit();
          if (enterEvent != 0) sendEvent(enterEvent, this);
        }
      } else if (event->code == kEscapeKey) {
        endEdit();
        // A field with a minimum length gets back the text it had before the edit; one without is
        // emptied. endEdit leaves savedText allocated, so it can still be read here.
        store(minLength > 0 ? savedText : nullptr);
      }
      break;
    default:
      break;
  }
  return IWR_HANDLED;
}

void MenuTextEdit::drawAt(int32_t x, int32_t y) {
  MenuText::drawAt(x, y);
  if (!editing || !cursorVisible) return;
  Font* font = getFont();
  GL* gl = GL::current();
  if (font == nullptr || gl == nullptr) return;
  const Rect box = getBox();
  const int32_t bx0 = box.x0 + x;
  const int32_t by0 = box.y0 + y;
  const int32_t bx1 = box.x1 + x;
  const int32_t by1 = box.y1 + y;
  const int32_t width = font->pixelWidth(buffer);
  const int32_t lineHeight = font->getLineHeight();
  const int32_t justify = getJustify();
  int32_t cx = bx0 + width;
  // The low two bits place the text across the box: 3 centres, 2 aligns right, otherwise left. The
  // test for 3 comes first because 3 also contains bit 2. In a box from 100 to 200 with text 40
  // wide, the centred cursor stands at 200 - (100 - 40) / 2 = 170, the text's right end.
  if ((justify & 3) == 3) {
    cx = bx1 - ((bx1 - bx0) - width) / 2;
  } else if (justify & 2) {
    cx = bx1;
  }
  int32_t cy = by0 - 1;
  // Bits 4 and 8 do the same vertically: 12 centres and 8 alone aligns to the bottom. For a box
  // from 50 to 90 and a line height of 10, centring gives 20 - 5 + 50 = 65.
  if ((justify & 12) == 12) {
    cy = (by1 - by0) / 2 - lineHeight / 2 + by0;
  } else if (justify & 8) {
    cy = by1 - lineHeight;
  }
  // Two adjacent lines make the cursor two pixels wide.
  gl->drawLine(cx, cy, cx, cy + lineHeight - 1, GL::colorWhite);
  gl->drawLine(cx + 1, cy, cx + 1, cy + lineHeight - 1, GL::colorWhite);
}
