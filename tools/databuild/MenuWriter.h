// Building menu files (FORM ELEM) from a tree of element sources, as the
// game's menu reader expects them (engine/ui/MenuElement.h): each element's
// base blocks first (NAME, its rectangle, FORM SHRD, FORM SUBS, GATE or
// GATD), then the widget's own blocks, all in the order the reader searches
// for them, whatever order the source gave them in.
//
// The writer knows every widget kind and resource kind and the blocks each
// reads: a block a kind does not read, values that do not fit the block's
// record, a second copy of a block that comes once, two blocks of which the
// kind reads only one, and a missing required block throw DataBuildError
// "<source>:<line>: <kind> '<name>': <what>", the line being the block's or,
// for a missing block, the element's. Frame lists (SIAE, AB3E) must end in
// -1 or -2 after a frame; rectangles stay within +-32767.
//
// The root is always a plain element (ELEM): a menu file holds one FORM
// ELEM whose blocks describe it. Bitmaps (a widget's own FORM BITM, a BITM
// resource) come from a picture table the caller gives, or are made from a
// size and a frame count (frames of solid colours).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "databuild/BitmapWriter.h"

namespace databuild {

// A block of a widget or resource: a chunk with its data, or a FORM with
// its own blocks; a FORM BITM carries its picture instead.
struct MenuBlockSource {
  std::string tag;  // chunk tag or form type, four characters
  bool form = false;
  std::vector<uint8_t> data;             // a chunk's
  std::vector<MenuBlockSource> blocks;   // a FORM's
  std::optional<BitmapSource> bitmap;    // a FORM BITM's frames
  int line = 0;
};

struct MenuResourceSource {
  std::string kind;  // form type: BITM, FONT, "INT ", IANS, SMOS, SOND
  std::string name;  // empty: no NAME chunk
  std::vector<MenuBlockSource> blocks;
  std::optional<BitmapSource> bitmap;  // BITM
  int line = 0;
};

enum class MenuRectKind { kNone, kRect, kPointSize, kPoint };

struct MenuElementSource {
  std::string kind = "ELEM";  // form type of the widget
  std::string name;           // empty: no NAME chunk
  MenuRectKind rectKind = MenuRectKind::kNone;
  int32_t rect[4] = {};  // x0 y0 x1 y1, x y w h, or x y
  std::vector<MenuResourceSource> shared;
  std::vector<MenuElementSource> children;
  bool gate = false;      // GATE
  bool gateNone = false;  // GATD
  std::vector<MenuBlockSource> blocks;  // the widget's own
  int line = 0;
};

// A frame source of count frames of width x height pixels, frame i of one
// colour of its own (a palette of 256 colours); hot spots at 0, 0.
BitmapSource solidFrames(int32_t count, int32_t width, int32_t height);

// The FORM ELEM of the root (whose kind must be ELEM).
std::vector<uint8_t> menuFile(const MenuElementSource& root, const std::string& sourceName);
// An element's FORM, for fixtures that place it themselves.
std::vector<uint8_t> menuElementForm(const MenuElementSource& element, const std::string& sourceName);

// True for the nineteen widget kinds and the six resource kinds.
bool isMenuElementKind(const std::string& kind);
bool isMenuResourceKind(const std::string& kind);

// The value layout of a block a kind reads, for the readable description
// (empty when the kind does not read the tag as a chunk): a letter per value,
//   i int32   b int8 (or a one-byte text)   u uint8   f float
//   s text with its NUL   c characters without a NUL   l int32 list   - none
// (owner: an element kind, a resource kind, or "TXVE" inside a TXVR).
std::string menuChunkLayout(const std::string& owner, const std::string& tag);
// Whether the owner reads a FORM of that type among its own blocks.
bool menuOwnForm(const std::string& owner, const std::string& formType);

}  // namespace databuild
