// Font: a bitmap font. One multi-frame Bitmap whose frame n is the glyph of
// character code n, drawn in the one colour chosen when the font is loaded
// (palette entry 0 black, entry 1 that colour). A frame's width is the
// character's advance and the tallest frame is the line height.
//
// Codes: 8-bit text is read as unsigned codes 0 to 255, 32-bit units are
// used as they are (so a sign-extended 16-bit unit is negative). Codes below
// 256 index the glyph frames directly; a code without a frame (negative, or
// past the frames the file holds) measures 0 and draws nothing, as Bitmap
// draws nothing for a frame it does not have. Codes of 256 and above go
// through the glyph maps of the file's GLST chunks, and a code without a map
// is a fatal report. Code 10 breaks the line; code 32 advances by the space
// advance and draws nothing.
//
// Fonts are shared (Fontman) and so are their pen, margins, centre flag and
// draw alpha: users set the pen (or draw with putStrAt) before drawing.
// putStr into a rectangle uses module work space and is not re-entrant.
// An unloaded font draws nothing and measures 0. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/Rect.h"

class Bitmap;
class Iff;
class Palette;
class String;

class Font {
 public:
  // Text and line limits of putStr's work space.
  static constexpr int32_t kMaxTextLength = 2048;
  static constexpr int32_t kMaxLines = 128;
  // The letters whose average width is the space advance.
  static constexpr const char* kAverageLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // putStr's justification bits.
  static constexpr int32_t kJustifyRight = 2;
  static constexpr int32_t kJustifyCentre = 3;
  static constexpr int32_t kJustifyBottom = 8;
  static constexpr int32_t kJustifyMiddle = 12;

  // Copies the name; nothing is loaded.
  explicit Font(const char* name);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Loads the font file of the name in that colour; without a name the font
  // stays unloaded. Answers the loaded flag.
  bool load(int32_t r, int32_t g, int32_t b);

  void setPosition(int32_t x, int32_t y);
  // Pen x to the left margin, pen y one line down.
  void newLine();

  void PutChar(int32_t c, int32_t x, int32_t y);
  // At the pen, which moves (centred between the margins when the centre
  // flag is set).
  void PutStr(const char* text);
  void PutStr(const String& text);
  // From (x, y); the pen does not move.
  void putStrAt(const char* text, int32_t x, int32_t y);
  void putStrAt(const String& text, int32_t x, int32_t y);
  // Wraps at spaces and justifies into the rectangle (jr: 0 or 1 left,
  // 2 right, 3 centred; plus 0 or 4 top, 8 bottom, 12 middle). A line takes
  // words while its advance stays below the width x1 - x0 + 1; one word
  // exactly as wide fits on a line of its own; a wider word, or a rectangle
  // lower than one line, is a fatal report. out, when
  // given, receives the area drawn: the first line's x and y, the
  // rectangle's x1 and the bottom of the last line.
  void putStr(const char* text, const Rect& rect, int32_t jr, Rect* out);
  void putStr(const String& text, const Rect& rect, int32_t jr, Rect* out);

  // The advance of one character.
  int32_t pixelWidth(int32_t c) const;
  // The sum of the advances of the text.
  int32_t pixelWidth(const char* text) const;
  // The widest line (lines end at code 10); 8-bit text only.
  int32_t pixelWidth(const String& text) const;
  // The height of glyph frame c (0 for a code without a frame).
  int32_t charHeight(int32_t c) const;

  const char* getName() const { return name; }
  bool isLoaded() const { return loaded != 0; }
  int32_t getLineHeight() const { return lineHeight; }
  int32_t getFixedAdvance() const { return fixedAdvance; }
  int32_t getSpaceAdvance() const { return spaceAdvance; }
  void setSpaceAdvance(int32_t advance) { spaceAdvance = advance; }
  bool getProportional() const { return proportional != 0; }
  void setProportional(bool on) { proportional = on ? 1 : 0; }
  // 0: none; otherwise the frame-buffer write alpha used while drawing.
  int32_t getDrawAlpha() const { return drawAlpha; }
  void setDrawAlpha(int32_t alpha) { drawAlpha = alpha; }
  int32_t getPenX() const { return penX; }
  int32_t getPenY() const { return penY; }
  int32_t getLeftMargin() const { return leftMargin; }
  int32_t getRightMargin() const { return rightMargin; }
  void setMargins(int32_t left, int32_t right) {
    leftMargin = left;
    rightMargin = right;
  }
  bool getCentre() const { return centre != 0; }
  void setCentre(bool on) { centre = on ? 1 : 0; }
  Bitmap* getBitmap() const { return bitmap; }
  Palette* getPalette() const { return palette; }

 private:
  // The frames drawn on top of each other for one code of 256 and above.
  struct GlyphMap {
    int32_t code;
    int32_t count;
    int32_t* frames;
    GlyphMap* next;
  };

  bool loadIFF(int32_t r, int32_t g, int32_t b);
  // The FORM BITM at block index of FORM FONT (the cursor is inside it).
  void loadBitmap(Iff& iff, int32_t index, int32_t r, int32_t g, int32_t b);
  void loadGlyphMap(Iff& iff);
  const GlyphMap* findGlyphMap(int32_t code) const;
  // The frame's width or height; 0 for a code the bitmap has no frame for.
  int32_t frameWidth(int32_t frame) const;
  int32_t frameHeight(int32_t frame) const;
  // The widest line of 8-bit text.
  int32_t widestLine(const char* text) const;
  // Draws 8-bit text or 32-bit units from (x, y), which move on; a line
  // feed goes to the left margin of the next line.
  template <typename Unit>
  void drawText(const Unit* text, int32_t& x, int32_t& y);
  // x for the centre flag; false after a fatal report.
  bool centredPenX(int32_t width);

  char* name;
  uint8_t loaded = 0;
  uint8_t proportional = 1;
  int32_t fixedAdvance = 0;
  int32_t lineHeight = 0;
  int32_t spaceAdvance = 0;
  int32_t drawAlpha = 0;
  int32_t penX = 0;
  int32_t penY = 0;
  int32_t leftMargin = 0;
  int32_t rightMargin = 0;
  uint8_t centre = 0;
  Bitmap* bitmap = nullptr;
  Palette* palette = nullptr;
  GlyphMap* glyphMaps = nullptr;
};
