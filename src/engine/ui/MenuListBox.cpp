/*
 * Keeps a linked list of text lines and draws the page of them that starts at firstVisible. The
 * constructor reads its blocks after the base class has read its own, then settles the defaults
 * that the row arithmetic needs. New lines go through addItem, which gets its record from
 * takeRecord: a heap record for an unlimited list, a slot of the records array for a limited one.
 * Scrolling moves firstVisible and clicks move selected, so whatever removes records must mend
 * both pointers.
 */
#include "engine/ui/MenuListBox.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/MenuLoad.h"
#include "engine/ui/String.h"

namespace {

constexpr const char* kMethod = "MenuListBox::load";
constexpr uint32_t kJustifyChunk = iffTag("JSTY");
constexpr uint32_t kLimitChunk = iffTag("NEXT");
constexpr uint32_t kFontChunk = iffTag("LBF ");
constexpr uint32_t kSharedFontChunk = iffTag("LBFS");
constexpr uint32_t kSelectEventChunk = iffTag("LBSE");
constexpr uint32_t kTextHeightChunk = iffTag("LBTH");
constexpr uint32_t kSelectedFontChunk = iffTag("LBHF");
constexpr uint32_t kSharedSelectedFontChunk = iffTag("LBHS");
constexpr uint32_t kMaxJustify = 15;
// More lines than a menu could ever show; a bigger limit is a broken file.
constexpr int32_t kMaxLimit = 65535;
constexpr int32_t kLeftButton = 0;
// Rows are counted from 2 pixels below the top edge.
constexpr int32_t kRowTop = 2;
// The longest int32, -2147483648, takes 11 characters and a NUL.
constexpr int32_t kNumberRoom = 16;

}  // namespace

MenuListBox::MenuListBox(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuElement(parent, width, height, iff) {
  if (iff != nullptr) {
    bool failed = false;
    if (menuload::record(*iff, kJustifyChunk, 4, kMethod, reportName())) {
      // Read unsigned, so a negative value becomes a huge one and fails the upper check: -1 reads
      // as 4294967295.
      const uint32_t value = iff->readUint32();
      iff->exitChunk();
      if (value > kMaxJustify) {
        Fatal("MenuText::load bad justify type (%d)", static_cast<int>(value));
        failed = true;
      } else {
        justify = int32_t(value);
      }
    }
    if (!failed && menuload::requireRecord(*iff, kLimitChunk, 4, kMethod, reportName())) {
      const int32_t value = iff->readInt32();
      iff->exitChunk();
      if (value < 0 || value > kMaxLimit) {
        menuload::fail(*iff, kMethod, reportName(), "list limit %d outside 0 to %d", static_cast<int>(value),
                       static_cast<int>(kMaxLimit));
      } else if (value > 0) {
        unlimited = 0;
        limit = value;
        records = static_cast<Item*>(MemoryManager::alloc(sizeof(Item) * size_t(limit), MM_HERE));
        // Zeroed records have no text and linked 0, which is how takeRecord recognises a slot
        // never used.
        if (records != nullptr) std::memset(records, 0, sizeof(Item) * size_t(limit));
      }
    }
    if (!failed) itemFont = readFont(*iff, kFontChunk, kSharedFontChunk, &failed);
    // Counting the chunks first sizes the array once, and the loop below stops at that count.
    const int32_t ahead = iff->getCount(Iff::kChunkOnly | Iff::kMatchTag, kSelectEventChunk);
    if (!failed && ahead > 0) {
      selectEvents = static_cast<int32_t*>(MemoryManager::alloc(sizeof(int32_t) * size_t(ahead), MM_HERE));
      while (selectEventCount < ahead && menuload::record(*iff, kSelectEventChunk, 4, kMethod, reportName())) {
        selectEvents[selectEventCount++] = iff->readInt32();
        iff->exitChunk();
      }
    }
    if (!failed && menuload::record(*iff, kTextHeightChunk, 4, kMethod, reportName())) {
      textHeight = iff->readInt32();
      iff->exitChunk();
      if (textHeight <= 0) {
        Fatal("MenuListBox::load textHeight MUST be > 0 (%d was specified)", static_cast<int>(textHeight));
        textHeight = 0;
      }
    }
    if (!failed) selectedFont = readFont(*iff, kSelectedFontChunk, kSharedSelectedFontChunk, &failed);
  }
  if (unlimited == 0 && records == nullptr) {
    // The limit's records could not be had: the list takes nothing.
    unlimited = 0;
    // With limit 0 takeRecord hands out nothing and the destructor's loop over records does not
    // run.
    limit = 0;
  }
  // The order matters from here: row height and selected font both fall back on the item font, and
  // the rows need the row height.
  if (itemFont == nullptr) itemFont = LanguageManager::getFont(kDefaultFont, 255, 255, 255);
  if (textHeight <= 0 && itemFont != nullptr) textHeight = itemFont->getLineHeight();
  if (textHeight <= 0) {
    // A font without height would divide the rows by zero.
    if (iff != nullptr)
      menuload::fail(*iff, kMethod, reportName(), "item font %s has no line height", itemFont->getName());
    textHeight = 1;
  }
  if (selectedFont == nullptr) selectedFont = itemFont;
  // Only whole rows count: a height of 100 with rows of 12 gives 8. An inverted rectangle can give
  // a negative result, which becomes 0.
  const int32_t rows = getHeight() / textHeight;
  visibleRows = rows > 0 ? rows : 0;
}

// Each text is set to null once deleted, because the items of a limited list lie in records and
// the second pass would otherwise delete the same text twice.
MenuListBox::~MenuListBox() {
  Item* item = first;
  while (item != nullptr) {
    Item* next = item->next;
    delete item->text;
    item->text = nullptr;
    if (unlimited) MemoryManager::free(item);
    item = next;
  }
  if (!unlimited && records != nullptr) {
    for (int32_t i = 0; i < limit; ++i) delete records[i].text;
  }
  MemoryManager::free(records);
  MemoryManager::free(selectEvents);
}

// Null has two meanings for the caller: with failed untouched neither chunk was there and a
// default applies; with failed set the block was broken and the loading stops.
Font* MenuListBox::readFont(Iff& iff, uint32_t ownTag, uint32_t sharedTag, bool* failed) {
  if (menuload::enter(iff, ownTag)) {
    // Three int32 colours take 12 bytes and the name at least its NUL, hence 13.
    if (iff.getChunkLength() < 13) {
      menuload::fail(iff, kMethod, reportName(), "font chunk %s too short", menuload::TagText(ownTag).text);
      iff.exitChunk();
      *failed = true;
      return nullptr;
    }
    const int32_t r = iff.readInt32();
    const int32_t g = iff.readInt32();
    const int32_t b = iff.readInt32();
    char name[kFontNameRoom];
    const bool read = menuload::readText(iff, name, kFontNameRoom, kMethod, reportName());
    // Left before the result is tested, because readText stays in the chunk whether it succeeds or
    // not.
    iff.exitChunk();
    if (!read) {
      *failed = true;
      return nullptr;
    }
    return LanguageManager::getFont(name, r, g, b);
  }
  if (menuload::enter(iff, sharedTag)) {
    char* wanted = menuload::wholeString(iff, kMethod, reportName());
    if (wanted == nullptr) {
      *failed = true;
      return nullptr;
    }
    Font* font = findSharedFont(wanted);
    if (font == nullptr) {
      menuload::fail(iff, kMethod, reportName(), "no shared font '%s'", wanted);
      *failed = true;
    }
    MemoryManager::free(wanted);
    return font;
  }
  return nullptr;
}

MenuListBox::Item* MenuListBox::itemAt(int32_t index) const {
  if (index < 0) return nullptr;
  Item* item = first;
  while (item != nullptr && index-- > 0) item = item->next;
  return item;
}

int32_t MenuListBox::indexOf(const Item* item) const {
  int32_t index = 0;
  for (const Item* at = first; at != nullptr; at = at->next, ++index)
    if (at == item) return index;
  return -1;
}

int32_t MenuListBox::countFrom(const Item* item) const {
  int32_t n = 0;
  for (; item != nullptr; item = item->next) ++n;
  return n;
}

// Leaves the text and count to the caller. The view moves on to the next item and a selection of
// this item is dropped, so neither pointer stays on a record about to be reused.
void MenuListBox::unlink(Item* item) {
  if (firstVisible == item) firstVisible = item->next;
  if (selected == item) selected = nullptr;
  if (item->previous != nullptr) {
    item->previous->next = item->next;
  } else {
    first = item->next;
  }
  if (item->next != nullptr) {
    item->next->previous = item->previous;
  } else {
    last = item->previous;
  }
  item->previous = item->next = nullptr;
  item->linked = 0;
}

MenuListBox::Item* MenuListBox::takeRecord() {
  if (unlimited) {
    auto* item = static_cast<Item*>(MemoryManager::alloc(sizeof(Item), MM_HERE));
    if (item != nullptr) std::memset(item, 0, sizeof(Item));
    return item;
  }
  if (limit <= 0) return nullptr;
  // A full list recycles its oldest record. With limit 3 and lines A, B, C, adding D unlinks A and
  // sets count to 2; addItem then deletes A's text, appends the record as D and counts back to 3.
  if (count >= limit) {
    Item* oldest = first;
    if (oldest == nullptr) return nullptr;
    unlink(oldest);
    count = limit - 1;
    return oldest;
  }
  // An emptied record still in the list first, then one never used.
  for (Item* item = first; item != nullptr; item = item->next)
    if (item->text == nullptr) return item;
  for (int32_t i = 0; i < limit; ++i)
    if (!records[i].linked) return &records[i];
  return nullptr;
}

void MenuListBox::addItem(String* text, Font* font) {
  Item* item = takeRecord();
  if (item == nullptr) {
    delete text;
    return;
  }
  // A record emptied by clear is still linked and is refilled in its place; others join at the
  // tail.
  if (!item->linked) {
    item->previous = last;
    item->next = nullptr;
    if (last != nullptr) {
      last->next = item;
    } else {
      first = item;
      firstVisible = item;
    }
    last = item;
    item->linked = 1;
  }
  if (firstVisible == nullptr) firstVisible = first;
  delete item->text;
  item->text = text;
  item->font = font;
  ++count;
  // A list added to line by line keeps its newest line in view.
  if (countFrom(firstVisible) > visibleRows && firstVisible->next != nullptr) firstVisible = firstVisible->next;
}

void MenuListBox::addString(const char* text, Font* font) {
  addItem(new (MM_HERE) String(text), font);
}

void MenuListBox::addInt(int32_t value, Font* font) {
  char text[kNumberRoom];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  addString(text, font);
}

void MenuListBox::scrollUp() {
  if (firstVisible != nullptr && firstVisible->previous != nullptr) firstVisible = firstVisible->previous;
}

// Stops once the items from the top row to the end fit the page: with 10 items and 4 rows, at
// index 6.
void MenuListBox::scrollDown() {
  if (firstVisible != nullptr && firstVisible->next != nullptr && countFrom(firstVisible) > visibleRows)
    firstVisible = firstVisible->next;
}

void MenuListBox::setScrollPosition(float position) {
  // The negated comparison also turns a NaN into 0.
  if (!(position >= 0.0f)) position = 0.0f;
  if (position > kMaxScrollPosition) position = kMaxScrollPosition;
  int32_t k = 0;
  // There are count - visibleRows + 1 possible top items. With 10 items and 4 rows that is 7:
  // position 0.5 gives floor(3.5) = 3, and 1, cut to 0.999, gives floor(6.993) = 6, whose page
  // ends on the last item.
  if (count >= visibleRows) k = static_cast<int32_t>(std::floor(static_cast<float>(count - visibleRows + 1) * position));
  // A list lower than one row would otherwise scroll past its last item.
  if (k > count - 1) k = count - 1;
  if (k < 0) k = 0;
  Item* item = itemAt(k);
  firstVisible = item != nullptr ? item : first;
}

float MenuListBox::getScrollPosition() const {
  // Past this test the divisor is at least 1. With 10 items and 4 rows, top index 3 answers 0.5.
  if (count <= visibleRows) return 0.0f;
  const int32_t index = indexOf(firstVisible);
  return index > 0 ? static_cast<float>(index) / static_cast<float>(count - visibleRows) : 0.0f;
}

int32_t MenuListBox::getFirstVisibleIndex() const {
  const int32_t index = indexOf(firstVisible);
  return index > 0 ? index : 0;
}

// An unlimited list frees its records; a limited one keeps them linked with null text, for
// takeRecord to refill from the front.
void MenuListBox::clear() {
  Item* item = first;
  while (item != nullptr) {
    Item* next = item->next;
    delete item->text;
    item->text = nullptr;
    if (unlimited) MemoryManager::free(item);
    item = next;
  }
  if (unlimited) first = last = nullptr;
  selected = nullptr;
  firstVisible = first;
  count = 0;
}

void MenuListBox::select(int32_t index) {
  selected = itemAt(index < 0 ? 0 : index);
}

// An unknown or null text gives index -1, for which itemAt answers null, so the selection is
// cleared. select instead turns a negative index into the first item.
void MenuListBox::selectByText(const char* text) {
  selected = itemAt(findIndex(text));
}

String* MenuListBox::getSelectedItem() const {
  return selected != nullptr ? selected->text : nullptr;
}

int32_t MenuListBox::getSelectedIndex() const {
  return selected != nullptr ? indexOf(selected) : -1;
}

const char* MenuListBox::getSelectedText() const {
  if (selected == nullptr || selected->text == nullptr) return nullptr;
  return static_cast<const char*>(selected->text->getBuffer());
}

int32_t MenuListBox::findIndex(const char* text) const {
  if (text == nullptr) return -1;
  int32_t index = 0;
  for (const Item* item = first; item != nullptr; item = item->next, ++index) {
    const char* itemText = item->text != nullptr ? static_cast<const char*>(item->text->getBuffer()) : nullptr;
    if (itemText != nullptr && std::strcmp(itemText, text) == 0) return index;
  }
  return -1;
}

const char* MenuListBox::getText(int32_t index) const {
  const Item* item = itemAt(index);
  if (item == nullptr || item->text == nullptr) return nullptr;
  return static_cast<const char*>(item->text->getBuffer());
}

IoWinResult MenuListBox::processEvent(IoWinEvent* event) {
  if (!contains(event->mouseX, event->mouseY)) return MenuElement::processEvent(event);
  if (selectEventCount > 0 && event->type == IWE_BUTTON_DOWN && event->code == kLeftButton) {
    // Rows count from the first visible item: with y0 100, rows of 12 and the mouse at y 127, (127
    // - 100 - 2) / 12 gives row 2, the third item shown.
    const int32_t row = (event->mouseY - getY0() - kRowTop) / textHeight;
    Item* item = nullptr;
    if (row >= 0) {
      item = firstVisible;
      for (int32_t i = 0; i < row && item != nullptr; ++i) item = item->next;
    }
    // Set before the ids go out, so that a receiver already reads the new selection. A click past
    // the last item clears it.
    selected = item;
    for (int32_t i = 0; i < selectEventCount; ++i) sendEvent(selectEvents[i], this);
  }
  return IWR_HANDLED;
}

void MenuListBox::drawAt(int32_t x, int32_t y) {
  int32_t top = y + getY0();
  int32_t drawn = 0;
  for (Item* item = firstVisible; item != nullptr && drawn < visibleRows; item = item->next) {
    // An emptied record takes up no row on the screen.
    if (item->text == nullptr) continue;
    Font* font = item == selected ? selectedFont : (item->font != nullptr ? item->font : itemFont);
    if (font != nullptr) {
      const Rect box{x + getX0(), top, x + getX1() + 1, top + textHeight};
      font->putStr(*item->text, box, justify, nullptr);
    }
    top += textHeight;
    ++drawn;
  }
  // The children are drawn last and so lie over the lines.
  MenuElement::drawAt(x, y);
}
