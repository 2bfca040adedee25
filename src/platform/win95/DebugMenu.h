// The layout of the window's popup debug menu, as one constant table that
// Wind::buildDebugMenu turns into menus. A submenu row opens a submenu whose
// items are the rows up to its matching end row; an end row at the
// outermost level ends the table.
//
// Only "Play M&usic", "Clear &Mono", "Mono &New Line", "E&xit" and the
// developer screens (handed to the opener the game installs) act; the
// print, flag and key items carry no action and are shown unchecked. "Play
// M&usic" plays the music the game loaded at start (until the flight screen
// plays it itself).
#pragma once

#include <cstdint>

struct DebugMenuRow {
  int32_t kind;
  const char* text;  // null for the fixed items
  int32_t number;
};

namespace DebugMenu {

enum Kind : int32_t {
  kSubmenu = 0,
  kPrint = 1,
  kFlag = 2,
  kKey = 3,
  kEnd = 4,
  kSeparator = 5,
  kClearMono = 6,
  kMonoNewLine = 7,
  kExit = 8,
  kPlayMusic = 9,
  kScreen = 10,
};

// Command ids: print, flag and key items add their number to their base.
constexpr int32_t kPrintBase = 41000;
constexpr int32_t kFlagBase = 42000;
constexpr int32_t kKeyBase = 43000;
constexpr int32_t kExitId = 44000;
constexpr int32_t kClearMonoId = 44001;
constexpr int32_t kMonoNewLineId = 44002;
constexpr int32_t kPlayMusicId = 44003;
// Screen items: the base plus the screen's number, 0 to kScreenCount - 1.
constexpr int32_t kScreenBase = 45000;
constexpr int32_t kScreenCount = 6;

constexpr int32_t kPrintCount = 45;
constexpr int32_t kFlagCount = 56;
constexpr int32_t kKeyCount = 16;

constexpr const char* kClearMonoText = "Clear &Mono";
constexpr const char* kMonoNewLineText = "Mono &New Line";
constexpr const char* kExitText = "E&xit";
constexpr const char* kPlayMusicText = "Play M&usic";

// The whole menu, ending with an outermost end row.
extern const DebugMenuRow table[];

}  // namespace DebugMenu
