// PrimElemList: the display list of one cockpit gauge, read from the element
// chunks of the gauge's FORM in the cockpit file: lines, circles, triangles,
// bitmaps, texts of the cockpit language section and live variables of the
// player ship (bars, numbers, strings, bitmap frames, moving offsets).
//
// Element coordinates are authored in a design space and scaled once, by
// preProcess, to the gauge's rectangle: setRect must run before preProcess.
// Every scaled element needs a SCAL element before it; a file that breaks
// this, a zero divider, a record of the wrong size for its fixed kind, a
// negative circle or a registry overflow is a fatal report (at load or at
// preparation), never a division by zero or an overrun. Scaling and
// interpolation use 64-bit intermediates; results are clamped to int32.
//
// The list owns its element records, the bitmaps it registers and one
// reference of each material it registers. Variables read the cockpit's ship
// through a watch pointer, so a destroyed ship draws as no ship (value 0).
// Main thread only; drawing is 2D except TRI_, which opens its own 3D pass.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"

class Bitmap;
class Cockpit;
class Font;
class Iff;
class LanguageSection;
class Material;
class Ship;

// The element types, by chunk tag (the numbers are the file's).
enum PrimElemType : int32_t {
  PE_LINE = 2,
  PE_CIRC = 3,
  PE_TEXT = 4,
  PE_COLR = 5,
  PE_SCAL = 6,
  PE_FONT = 7,
  PE_VARI = 8,
  PE_FLAG = 9,
  PE_TCUR = 10,
  PE_BITM = 11,
  PE_TRI = 12,
  PE_BFIL = 13,
  PE_BFID = 14,
};

// VARI displays (record word 0).
enum PrimElemDisplay : int32_t {
  PE_DISPLAY_BAR = 0,
  PE_DISPLAY_NUMBER = 1,
  PE_DISPLAY_OFFSET = 2,
  PE_DISPLAY_STRING = 3,
  PE_DISPLAY_BITMAP = 4,
};

// VARI variables (record word 1).
enum PrimElemVariable : int32_t {
  PE_VAR_SPEED = 0,
  PE_VAR_YAW_RATE = 1,
  PE_VAR_PITCH_RATE = 2,
  PE_VAR_ENGINE_SHARE = 3,
  PE_VAR_GUN_SHARE = 4,
  PE_VAR_SHIELD_SHARE = 5,
  PE_VAR_PLAYER_NAME = 6,
  PE_VAR_TARGET_NAME = 7,
  PE_VAR_TARGET_HIT_POINTS = 8,
  PE_VAR_TARGET_DISTANCE = 9,
  PE_VAR_TARGET_FRONT_SHIELD = 10,
  PE_VAR_TARGET_REAR_SHIELD = 11,
  PE_VAR_NAV_POINT = 12,
  PE_VAR_NAV_DISTANCE = 13,
  PE_VAR_GUN_ENERGY = 14,
  PE_VAR_GUN_AMMO = 15,
  PE_VAR_AFTERBURNER_FUEL = 16,
  PE_VAR_COUNT = 17,
};

// Record sizes in bytes, by type (the chunk's length over this is the count).
constexpr int32_t kPrimElemLineSize = 16;
constexpr int32_t kPrimElemCircSize = 12;
constexpr int32_t kPrimElemTextSize = 4;
constexpr int32_t kPrimElemColrSize = 12;
constexpr int32_t kPrimElemScalSize = 24;
constexpr int32_t kPrimElemFontSize = 16;
constexpr int32_t kPrimElemVariSize = 48;
constexpr int32_t kPrimElemFlagSize = 4;
constexpr int32_t kPrimElemTcurSize = 8;
constexpr int32_t kPrimElemBitmSize = 28;
constexpr int32_t kPrimElemTriSize = 32;
constexpr int32_t kPrimElemBfilSize = 16;
constexpr int32_t kPrimElemBfidSize = 12;
// The name fields: FONT, BITM and BFIL names of 16 bytes, the VARI bitmap
// name of 8 (p4 and p5); a name that fills its field has no NUL.
constexpr int32_t kPrimElemNameSize = 16;
constexpr int32_t kPrimElemShortNameSize = 8;

class PrimElemList;

// One element: a heap copy of its record (int32 words; names are the bytes
// of their words).
struct PrimElem {
  int32_t type = 0;
  int32_t* record = nullptr;
  PrimElem* next = nullptr;
  Font* font = nullptr;
  LanguageSection* section = nullptr;

  // Draws a VARI element of the list.
  static void draw(PrimElemList& list, PrimElem& element);
  // The variable's value for the list's ship (0 when it cannot be formed);
  // text, when given, receives the string of a string variable or null,
  // side the side class of variable 7 (PE_SIDE_*).
  static int32_t getValue(const PrimElemList& list, int32_t variable, const char** text, int32_t* side);
};

// Side classes of variable 7 and their colours ("terminal" font).
enum PrimElemSide : int32_t {
  PE_SIDE_NEUTRAL = 0,
  PE_SIDE_FRIENDLY = 1,
  PE_SIDE_HOSTILE = 2,
};

class PrimElemList {
 public:
  static constexpr int32_t kMaterialCapacity = 16;
  static constexpr int32_t kBitmapCapacity = 16;
  static constexpr int32_t kColorCapacity = 256;

  // Empty, with the cockpit's ship (cockpit may be null: no ship).
  explicit PrimElemList(Cockpit* cockpit);
  ~PrimElemList();
  PrimElemList(const PrimElemList&) = delete;
  PrimElemList& operator=(const PrimElemList&) = delete;

  // Reads element chunks until the end of the current FORM; answers 1.
  int32_t load(Iff& iff);
  // The cockpit file of that name (FT_COCKPIT), its FORM COCK's chunks.
  void loadFile(const char* name);
  // Scales and registers every element once (after setRect).
  void preProcess();
  // Base point (x1, y1), width x2 - x1 + 1, height y2 - y1 + 1.
  void setRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Pen and offset to the base point, then every element in order.
  void drawAll();
  void draw(PrimElem& element);

  // The 16-byte name record of the n-th BFIL element, or null.
  const char* getBitmapName(int32_t n) const;
  // The three words of the n-th BFID element (-1 each when there is none).
  void getBitmapFrame(int32_t* first, int32_t* second, int32_t* third, int32_t n) const;

  // Append and answer the index; a full registry is fatal (index -1).
  int32_t registerMaterial(Material* material);
  int32_t registerBitmap(Bitmap* bitmap);
  int32_t registerColor(uint16_t color);

  // Helpers kept from the element chain's design (no callers in the game).
  static void setPair(int32_t* record, int32_t first, int32_t second);
  static int32_t getThird(const int32_t* record);
  void pushHead(PrimElem* element);
  void appendTail(PrimElem* element);

  // value x mul x size / div, 64-bit in between, truncated toward zero and
  // clamped to int32; 0 for a zero divider (reported where it is read).
  static int32_t scale(int32_t value, int32_t mul, int32_t size, int32_t div);
  // start + (end - start) x value / range, 64-bit in between, clamped.
  static int32_t interpolate(int32_t start, int32_t end, int32_t value, int64_t range);
  // The side class of a target seen from a ship (variable 7).
  static int32_t sideClass(int32_t shipSide, int32_t targetSide);

  // Read by the gauges and tests.
  Ship* getShip() const;
  PrimElem* getFirst() const { return head; }
  int32_t getElementCount() const;
  int32_t getX() const { return baseX; }
  int32_t getY() const { return baseY; }
  int32_t getWidth() const { return width; }
  int32_t getHeight() const { return height; }
  int32_t getPenX() const { return penX; }
  int32_t getPenY() const { return penY; }
  int32_t getOffsetX() const { return offsetX; }
  int32_t getOffsetY() const { return offsetY; }
  bool getOffsetMode() const { return offsetMode != 0; }
  uint16_t getCurrentColor() const { return currentColor; }
  Font* getCurrentFont() const { return currentFont; }
  int32_t getMaterialCount() const { return materialCount; }
  int32_t getBitmapCount() const { return bitmapCount; }
  int32_t getColorCount() const { return colorCount; }
  Material* getMaterial(int32_t index) const;
  Bitmap* getBitmap(int32_t index) const;
  uint16_t getColor(int32_t index) const;
  bool isPrepared() const { return prepared != 0; }

 private:
  friend struct PrimElem;

  // Fatal unless the element type may be placed by a SCAL before it.
  void append(int32_t type, const void* record, int32_t size);
  void drawTriangle(const int32_t* record);
  void drawText(const char* text, Font* font);
  void freeElements();

  PrimElem* head = nullptr;
  PrimElem* tail = nullptr;
  WatchPointer ship;
  Material** materials = nullptr;
  int32_t materialCount = 0;
  Bitmap** bitmaps = nullptr;
  int32_t bitmapCount = 0;
  uint16_t* colors = nullptr;
  int32_t colorCount = 0;
  int32_t baseX = 0;
  int32_t baseY = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t penX = 0;
  int32_t penY = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t offsetMode = 0;
  uint16_t currentColor = 0;
  Font* currentFont = nullptr;
  // Load: a SCAL element has been read (scaled elements need one before).
  uint8_t scaleSeen = 0;
  uint8_t prepared = 0;
};
