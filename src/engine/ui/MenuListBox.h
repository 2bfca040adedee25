// MenuListBox (LBOX): lines of text that scroll, with one selected line and
// ids sent on every left click inside it. Screens fill it (addString,
// addInt), scroll it (scrollUp, scrollDown, setScrollPosition, usually from
// a slider's id) and read the selection.
//
// Blocks after the base blocks, in this order: CHUNK JSTY (optional,
// justify 0 to 15 as Font::putStr); CHUNK NEXT (required: the most items
// it holds, 0 for no limit); the item font: CHUNK "LBF " {r, g, b, name} or
// CHUNK LBFS (a shared FONT's name), default "terminal" in white; CHUNK
// LBSE (any number: ids of a left click); CHUNK LBTH (optional: the row
// height, default the font's line height, above 0); the selected-item font:
// CHUNK LBHF or LBHS, default the item font.
//
// Rows shown = height / row height. A limited list drops its oldest line to
// take a new one; a list added to line by line keeps its newest line in
// view. A list lower than one row shows nothing and scrolls nowhere, and no
// operation ever reaches past its items. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/MenuElement.h"

class Font;
class String;

class MenuListBox : public MenuElement {
 public:
  static constexpr const char* kDefaultFont = "terminal";
  static constexpr int32_t kFontNameRoom = 64;
  // Scroll positions are taken below 1, so the last position still shows
  // a full page.
  static constexpr float kMaxScrollPosition = 0.999f;

  struct Item {
    String* text;  // owned, 8-bit; null in a free record of a limited list
    Font* font;    // null: the list's item font
    Item* previous;
    Item* next;
    uint8_t linked;  // in the list
  };

  MenuListBox(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
  ~MenuListBox() override;

  // Inside it answers 1; a left button down there selects the row under the
  // mouse (none past the last item) and sends the LBSE ids.
  IoWinResult processEvent(IoWinEvent* event) override;
  void drawAt(int32_t x, int32_t y) override;

  void addString(const char* text, Font* font);
  void addInt(int32_t value, Font* font);
  // Takes ownership of the text.
  void addItem(String* text, Font* font);
  void scrollUp();
  void scrollDown();
  void setScrollPosition(float position);
  float getScrollPosition() const;
  void clear();
  void clearSelection() { selected = nullptr; }
  // Item index (the first for 0 or less; none past the end).
  void select(int32_t index);
  void selectByText(const char* text);
  String* getSelectedItem() const;
  int32_t getSelectedIndex() const;
  const char* getSelectedText() const;
  int32_t findIndex(const char* text) const;

  int32_t getCount() const { return count; }
  int32_t getVisibleRows() const { return visibleRows; }
  int32_t getTextHeight() const { return textHeight; }
  int32_t getLimit() const { return limit; }
  // The index of the first item shown (0 for an empty list).
  int32_t getFirstVisibleIndex() const;
  // The text of item index, null outside the items.
  const char* getText(int32_t index) const;
  Font* getItemFont() const { return itemFont; }
  Font* getSelectedFont() const { return selectedFont; }

 private:
  // The font of a "LBF "-style chunk {r, g, b, name} or of a shared FONT
  // named by a chunk; null when neither chunk is there.
  Font* readFont(Iff& iff, uint32_t ownTag, uint32_t sharedTag, bool* failed);
  Item* itemAt(int32_t index) const;
  int32_t indexOf(const Item* item) const;
  // Items from this one to the end.
  int32_t countFrom(const Item* item) const;
  // A record for a new item (see addItem).
  Item* takeRecord();
  void unlink(Item* item);

  uint8_t unlimited = 1;
  int32_t limit = 0;
  int32_t visibleRows = 0;
  int32_t* selectEvents = nullptr;
  int32_t selectEventCount = 0;
  Font* itemFont = nullptr;
  Font* selectedFont = nullptr;
  Item* first = nullptr;
  Item* last = nullptr;
  Item* firstVisible = nullptr;
  Item* selected = nullptr;
  int32_t count = 0;
  int32_t textHeight = 0;
  int32_t justify = 0;
  // The records of a limited list, made at load.
  Item* records = nullptr;
};
