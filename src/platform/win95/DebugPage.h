// Debug pages: fixed-size text pages that modules fill with status text (the
// maneuver list, the formations, a flight camera). The pages form one list,
// newest first, with one current page. Text wraps at the right edge; once
// the cursor is on the last row it stays there and later text overwrites it.
//
// Main thread only. The exit-chain record "debug page" frees every page.
#pragma once

#include <cstdint>

#include "engine/engine/Reporters.h"

class DebugPage {
 public:
  // Empties the page list and registers "debug page".
  static void install();
  // A new blank page at the head of the list, current when there was none;
  // it shows its id and size until it is cleared.
  static DebugPage* create(int32_t id, int32_t width, int32_t height);
  // Unlinks and frees the page; when it was current, the last page of the
  // list becomes current. Null is ignored.
  static void destroy(DebugPage* page);
  // All blanks, cursor at (0, 0).
  static void clear(DebugPage* page);
  // Writes at most 255 formatted characters at the cursor.
  static void printf(DebugPage* page, const char* format, ...) GAME_PRINTF(2, 3);
  // The lowest id, counting from 0, that no page uses.
  static int32_t freeId();

  static DebugPage* current();
  static DebugPage* first();

  int32_t id() const { return id_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t cursorX() const { return cursorX_; }
  int32_t cursorY() const { return cursorY_; }
  // width x height characters, row after row, NUL-terminated.
  const char* characters() const { return characters_; }
  DebugPage* next() const { return next_; }

 private:
  DebugPage() = default;
  ~DebugPage() = default;
  DebugPage(const DebugPage&) = delete;
  DebugPage& operator=(const DebugPage&) = delete;

  static void removeAll();
  void newLine();

  int32_t id_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t cursorX_ = 0;
  int32_t cursorY_ = 0;
  char* characters_ = nullptr;
  DebugPage* next_ = nullptr;
};
