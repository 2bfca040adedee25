/*
 * Loads and draws text widgets whose words come from a literal, a String or a language section,
 * tried in that order. MenuText reads its font, text source, justification and box from the file,
 * then drawAt and the tooltip path fetch font, section and id through getters. MenuTextVar and
 * MenuTextInt replace some of these getters, so a shared integer chooses a variant or becomes the
 * text itself at the moment of drawing. Both load after the base text and fall back to it when
 * they have no integer.
 */
#include "engine/ui/MenuText.h"

#include <cstdio>
#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/MenuLoad.h"
#include "engine/ui/MenuResource.h"
#include "engine/ui/String.h"

namespace {

constexpr const char* kTextMethod = "MenuText::load";
constexpr uint32_t kTipChunk = iffTag("TIP ");
constexpr uint32_t kFontChunk = iffTag("FONT");
constexpr uint32_t kSharedFontChunk = iffTag("FNTS");
constexpr uint32_t kLanguageChunk = iffTag("LANG");
constexpr uint32_t kTextIdChunk = iffTag("TXID");
constexpr uint32_t kTextChunk = iffTag("TEXT");
constexpr uint32_t kJustifyChunk = iffTag("JSTY");
constexpr uint32_t kBoxChunk = iffTag("TBOX");
constexpr uint32_t kRelativeBoxChunk = iffTag("TREL");
constexpr uint32_t kIntegerNameChunk = iffTag("TXSI");
constexpr uint32_t kVariantForm = iffTag("TXVE");
constexpr uint32_t kVariantFontChunk = iffTag("TXVF");
constexpr uint32_t kVariantSharedFontChunk = iffTag("TXVS");
constexpr uint32_t kVariantTextChunk = iffTag("TXVA");
// The longest int32_t text, -2147483648, takes 11 characters and a terminator, so 16 bytes hold
// every value.
constexpr int32_t kNumberRoom = 16;

// The text of every TINT widget, written when asked for.
constinit char numberText[kNumberRoom] = {};

// Reads {file, section} texts of the entered chunk and loads the section
// (fatal when it is missing); null after a report.
LanguageSection* readSection(Iff& iff, const char* method, const char* element) {
  char file[MenuText::kNameRoom];
  char name[MenuText::kNameRoom];
  if (!menuload::readText(iff, file, MenuText::kNameRoom, method, element)) return nullptr;
  if (!menuload::readText(iff, name, MenuText::kNameRoom, method, element)) return nullptr;
  return LanguageManager::loadSection(file, name, 0, false, true);
}

}  // namespace

// --- MenuText ---

MenuText::MenuText(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuText(parent, width, height, iff, false) {}

// The box starts as the element's own rectangle and stays so unless the file gives TBOX or TREL.
// With literalOnly the LANG chunk is not tried and TEXT is required.
MenuText::MenuText(MenuElement* parent, int32_t width, int32_t height, Iff* iff, bool literalOnly)
    : MenuElement(parent, width, height, iff), box(getRect()) {
  if (iff != nullptr) loadText(*iff, literalOnly);
}

// The literal and the String belong to the widget; the font and the section are only referred to
// and are not deleted here.
MenuText::~MenuText() {
  MemoryManager::free(literal);
  literal = nullptr;
  delete textString;
  textString = nullptr;
}

// Chunks are taken in a fixed order: TIP, font, text source, JSTY, box. A failure returns at once,
// so the fields that come later keep their defaults.
void MenuText::loadText(Iff& iff, bool literalOnly) {
  if (menuload::enter(iff, kTipChunk)) {
    tooltip = 1;
    iff.exitChunk();
  }
  bool failed = false;
  font = readFont(iff, kFontChunk, kSharedFontChunk, kTextMethod, &failed);
  if (failed) return;
  if (font == nullptr) {
    menuload::fail(iff, kTextMethod, reportName(), "missing chunk FONT or FNTS");
    return;
  }
  if (!literalOnly && menuload::enter(iff, kLanguageChunk)) {
    section = readSection(iff, kTextMethod, reportName());
    iff.exitChunk();
    if (section == nullptr) return;
    if (!menuload::requireRecord(iff, kTextIdChunk, 4, kTextMethod, reportName())) return;
    textId = iff.readInt32();
    iff.exitChunk();
  } else {
    if (!menuload::require(iff, kTextChunk, kTextMethod, reportName())) return;
    literal = menuload::wholeString(iff, kTextMethod, reportName());
    if (literal == nullptr) return;
  }
  if (menuload::record(iff, kJustifyChunk, 4, kTextMethod, reportName())) {
    // Read as unsigned so that one comparison also refuses negative values: -1 arrives as
    // 4294967295.
    const uint32_t value = iff.readUint32();
    iff.exitChunk();
    if (value > uint32_t(kMaxJustify)) {
      Fatal("MenuText::load bad justify type (%d)", static_cast<int>(value));
      return;
    }
    justify = int32_t(value);
  }
  int32_t values[4] = {};
  const bool absolute = menuload::record(iff, kBoxChunk, 16, kTextMethod, reportName());
  if (absolute || menuload::record(iff, kRelativeBoxChunk, 16, kTextMethod, reportName())) {
    iff.readInt32Array(4, values);
    iff.exitChunk();
    for (int32_t value : values)
      if (!menuload::checkCoordinate(iff, value, kTextMethod, reportName())) return;
    const int32_t ex0 = getX0();
    const int32_t ey0 = getY0();
    if (absolute) {
      // All four values are offsets from the element's corner: with the corner at 100, 50 the
      // values 10, 5, 90, 25 give the box 110, 55, 190, 75.
      box = Rect{values[0] + ex0, values[1] + ey0, values[2] + ex0, values[3] + ey0};
    } else {
      // The box still equals the element's rectangle here, and its edges are inclusive, hence the
      // + 1. For x0 100 and x1 299 the width is 200: x -50 becomes 150, and with w 40 the box runs
      // from 250 to 290. A negative w counts from the full width, not from x: x 10 and w -20 give
      // 110 to 290.
      const int32_t width = box.x1 - box.x0 + 1;
      const int32_t height = box.y1 - box.y0 + 1;
      const int32_t x = values[0] < 0 ? values[0] + width : values[0];
      const int32_t y = values[1] < 0 ? values[1] + height : values[1];
      const int32_t w = values[2] < 0 ? values[2] + width : values[2];
      const int32_t h = values[3] < 0 ? values[3] + height : values[3];
      box = Rect{ex0 + x, ey0 + y, ex0 + x + w, ey0 + y + h};
    }
  }
}

// Tries the chunk with the font's own name first, then the shared one. When neither is present the
// result is null with failed untouched, and the caller decides: loadText reports it, while a
// variant of MenuTextVar goes without a font of its own.
Font* MenuText::readFont(Iff& iff, uint32_t ownTag, uint32_t sharedTag, const char* method, bool* failed) {
  if (menuload::enter(iff, ownTag)) {
    // Three 4-byte integers and at least one byte of name make 13.
    if (iff.getChunkLength() < 13) {
      menuload::fail(iff, method, reportName(), "font chunk %s too short", menuload::TagText(ownTag).text);
      iff.exitChunk();
      *failed = true;
      return nullptr;
    }
    const int32_t r = iff.readInt32();
    const int32_t g = iff.readInt32();
    const int32_t b = iff.readInt32();
    char name[kNameRoom];
    const bool read = menuload::readText(iff, name, kNameRoom, method, reportName());
    // Left before the result is looked at, so success and failure both leave the chunk.
    iff.exitChunk();
    if (!read) {
      *failed = true;
      return nullptr;
    }
    return LanguageManager::getFont(name, r, g, b);
  }
  if (menuload::enter(iff, sharedTag)) {
    char* wanted = menuload::wholeString(iff, method, reportName());
    if (wanted == nullptr) {
      *failed = true;
      return nullptr;
    }
    Font* found = findSharedFont(wanted);
    if (found == nullptr) {
      menuload::fail(iff, method, reportName(), "no shared font '%s'", wanted);
      *failed = true;
    }
    // Freed only now because the report above still prints the name.
    MemoryManager::free(wanted);
    return found;
  }
  return nullptr;
}

MenuResourceInteger* MenuText::readInteger(Iff& iff, uint32_t tag, const char* method) {
  if (!menuload::require(iff, tag, method, reportName())) return nullptr;
  char* wanted = menuload::wholeString(iff, method, reportName());
  if (wanted == nullptr) return nullptr;
  MenuResourceInteger* found = findSharedInt(wanted);
  if (found == nullptr) menuload::fail(iff, method, reportName(), "no shared integer '%s'", wanted);
  MemoryManager::free(wanted);
  return found;
}

// Takes ownership of text, which must come from MemoryManager because it is freed there later.
void MenuText::replaceLiteral(char* text) {
  MemoryManager::free(literal);
  literal = text;
}

void MenuText::setText(const char* text) {
  delete textString;
  textString = nullptr;
  // The copy is made before replaceLiteral frees the old literal.
  replaceLiteral(strDup(text));
}

void MenuText::setText(const String& text) {
  delete textString;
  MemoryManager::free(literal);
  literal = nullptr;
  textString = new (MM_HERE) String(text);
}

void MenuText::setInt(int32_t value) {
  char text[kNumberRoom];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  // setText copies the characters, so the local buffer may go; the widget shows this number until
  // it is set again.
  setText(text);
}

void MenuText::setTextId(int32_t id) {
  MemoryManager::free(literal);
  literal = nullptr;
  textId = id;
}

// Follows the same order as drawAt but can only return byte strings. A String of another character
// size gives null, without going on to the section, although drawAt would still pass it to the
// font.
const char* MenuText::shownText() const {
  if (const char* text = getText()) return text;
  if (textString != nullptr) {
    return textString->getCharacterSize() == String::kBytes ? static_cast<const char*>(textString->getBuffer())
                                                            : nullptr;
  }
  if (LanguageSection* shown = getSection()) {
    const String* text = shown->getStr(getTextId());
    if (text != nullptr && text->getCharacterSize() == String::kBytes)
      return static_cast<const char*>(text->getBuffer());
  }
  return nullptr;
}

IoWinResult MenuText::processEvent(IoWinEvent* event) {
  if (tooltip && event->type == IWE_END_OF_FRAME && contains(event->mouseX, event->mouseY)) {
    if (literal != nullptr) {
      IoWinManager::setTooltip(getFont(), literal);
    } else {
      IoWinManager::setTooltipFromSection(getFont(), getSection(), getTextId());
    }
    // Answering here keeps the event from MenuElement::processEvent.
    return IWR_HANDLED;
  }
  return MenuElement::processEvent(event);
}

// The box is moved by x and y for this call only. A tooltip widget puts no text on the screen
// here; its text goes out from processEvent. The base draws last, so what it draws lies over the
// text.
void MenuText::drawAt(int32_t x, int32_t y) {
  Font* shownFont = getFont();
  if (!tooltip && shownFont != nullptr) {
    const Rect shownBox{box.x0 + x, box.y0 + y, box.x1 + x, box.y1 + y};
    if (const char* text = getText()) {
      shownFont->putStr(text, shownBox, justify, nullptr);
    } else if (textString != nullptr) {
      shownFont->putStr(*textString, shownBox, justify, nullptr);
    } else if (LanguageSection* shown = getSection()) {
      if (String* text = shown->getStr(getTextId())) shownFont->putStr(*text, shownBox, justify, nullptr);
    }
  }
  MenuElement::drawAt(x, y);
}

// --- MenuTextVar ---

MenuTextVar::MenuTextVar(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuText(parent, width, height, iff) {
  static constexpr const char* kMethod = "MenuTextVar::load";
  if (iff == nullptr) return;
  MenuResourceInteger* found = readInteger(*iff, kIntegerNameChunk, kMethod);
  if (found == nullptr) return;
  // Counted ahead so that the array can be allocated once at its full size.
  const int32_t ahead = iff->getCount(Iff::kFormOnly | Iff::kMatchTag, kVariantForm);
  if (ahead < kMinVariants) {
    Fatal("MenuTextVar. load must contain at least %d entries to be effective.", static_cast<int>(kMinVariants));
    return;
  }
  variants = static_cast<Variant*>(MemoryManager::alloc(sizeof(Variant) * size_t(ahead), MM_HERE));
  while (variantCount < ahead && menuload::enterForm(*iff, kVariantForm)) {
    Variant variant{nullptr, nullptr, 0};
    bool failed = false;
    variant.font = readFont(*iff, kVariantFontChunk, kVariantSharedFontChunk, kMethod, &failed);
    if (!failed && menuload::require(*iff, kVariantTextChunk, kMethod, reportName())) {
      variant.section = readSection(*iff, kMethod, reportName());
      if (variant.section != nullptr) {
        // Exactly the 4 bytes of the id must remain after the two names.
        if (iff->getChunkBytesLeft() == 4) {
          variant.textId = iff->readInt32();
        } else {
          menuload::fail(*iff, kMethod, reportName(), "TXVA needs its text id after the names");
          // A null section marks the entry as failed, yet the chunk and the form are still left
          // below before the return.
          variant.section = nullptr;
        }
      }
      iff->exitChunk();
    } else {
      failed = true;
    }
    iff->exitForm();
    if (failed || variant.section == nullptr) return;
    // Counts only entries that were filled, so current never reaches raw memory if the loop ends
    // early.
    variants[variantCount++] = variant;
  }
  // Set last: after an early return current finds no integer, and the widget keeps to its base
  // text even if some variants were read.
  integer = found;
}

MenuTextVar::~MenuTextVar() {
  // Frees the array alone; the fonts and sections its entries point to are not owned.
  MemoryManager::free(variants);
}

// With three variants the values 0, 1 and 2 choose one; -1 or 3 gives null, which the getters take
// as the base font, section and id.
const MenuTextVar::Variant* MenuTextVar::current() const {
  if (integer == nullptr) return nullptr;
  const int32_t value = integer->getValue();
  return value >= 0 && value < variantCount ? &variants[value] : nullptr;
}

Font* MenuTextVar::getFont() const {
  const Variant* variant = current();
  // A variant may lack a font and then uses the base one. Its section needs no such test, since
  // loading refuses an entry without one.
  return variant != nullptr && variant->font != nullptr ? variant->font : MenuText::getFont();
}

LanguageSection* MenuTextVar::getSection() const {
  const Variant* variant = current();
  return variant != nullptr ? variant->section : MenuText::getSection();
}

int32_t MenuTextVar::getTextId() const {
  const Variant* variant = current();
  return variant != nullptr ? variant->textId : MenuText::getTextId();
}

// --- MenuTextInt ---

MenuTextInt::MenuTextInt(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuText(parent, width, height, iff) {
  if (iff != nullptr) integer = readInteger(*iff, kIntegerNameChunk, "MenuTextInt::load");
}

// Formats the integer's present value on each call, so a change shows at the next drawing. The
// buffer is shared by all these widgets: use or copy the result before asking another one.
const char* MenuTextInt::getText() const {
  if (integer == nullptr) return MenuText::getText();
  std::snprintf(numberText, sizeof numberText, "%d", static_cast<int>(integer->getValue()));
  return numberText;
}
