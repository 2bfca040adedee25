// The text widgets of the menus, laid out in a text box with the wrapping
// and justification of Font::putStr.
//
//   TEXT  MenuText     a literal text, a language string or a String set by
//                      the screen; or a tooltip ("TIP ") shown after the
//                      mouse rests 0.5 s on it
//   TXVR  MenuTextVar  string and font follow a shared integer, one FORM
//                      TXVE variant per value (at least 2)
//   TINT  MenuTextInt  a shared integer as a decimal number
//
// TEXT blocks after the base blocks, in this order: CHUNK "TIP "
// (optional); the font, CHUNK FONT {r, g, b, name} or else CHUNK FNTS (a
// shared FONT's name); the text, CHUNK LANG {file, section} with CHUNK TXID
// {id}, or else CHUNK TEXT (the literal, with its NUL); CHUNK JSTY
// (optional, 0 to 15); the box, CHUNK TBOX {x0, y0, x1, y1} (offsets from
// the element's corner) or CHUNK TREL {x, y, w, h} (negative values count
// from the element's extents), default the element's rectangle.
//
// A resource a file names that is not there (a shared font, the integer of
// TXSI) is a fatal report naming it and the element. A TXVR or TINT without
// its integer, and a TXVR value without a variant, show the text's own
// string and font. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/MenuElement.h"
#include "engine/ui/Rect.h"

class Font;
class LanguageSection;
class MenuResourceInteger;
class String;

class MenuText : public MenuElement {
 public:
  static constexpr int32_t kMaxJustify = 15;
  static constexpr int32_t kNameRoom = 64;

  MenuText(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
  ~MenuText() override;

  // A tooltip asks the window stack for its tooltip while the mouse is over
  // it (and answers 1 to that end-of-frame event).
  IoWinResult processEvent(IoWinEvent* event) override;
  // The literal text, else the String, else the section's string, in the
  // box; nothing for a tooltip. Then the children.
  void drawAt(int32_t x, int32_t y) override;

  virtual Font* getFont() const { return font; }
  virtual LanguageSection* getSection() const { return section; }
  virtual int32_t getTextId() const { return textId; }
  // The literal text, or null.
  virtual const char* getText() const { return literal; }
  virtual void setFont(Font* newFont) { font = newFont; }
  virtual void setInt(int32_t value);
  virtual void setText(const char* text);
  virtual void setText(const String& text);
  virtual void setTextId(int32_t id);

  bool isTooltip() const { return tooltip != 0; }
  int32_t getJustify() const { return justify; }
  Rect getBox() const { return box; }
  const String* getTextString() const { return textString; }

 protected:
  // TXED reads CHUNK TEXT whatever else the file holds.
  MenuText(MenuElement* parent, int32_t width, int32_t height, Iff* iff, bool literalOnly);
  // A font chunk {r, g, b, name} or else a chunk naming a shared font;
  // null when neither is there. failed: a report was made.
  Font* readFont(Iff& iff, uint32_t ownTag, uint32_t sharedTag, const char* method, bool* failed);
  // A shared integer named by the whole chunk of the tag (required).
  MenuResourceInteger* readInteger(Iff& iff, uint32_t tag, const char* method);
  // Replaces the literal text without touching the String (TXED's buffer).
  void replaceLiteral(char* text);
  // The text the box shows now, as a C string (literal, String or section
  // string), or null.
  const char* shownText() const;

 private:
  void loadText(Iff& iff, bool literalOnly);

  Font* font = nullptr;
  LanguageSection* section = nullptr;
  int32_t justify = 0;
  int32_t textId = 0;
  char* literal = nullptr;
  String* textString = nullptr;
  uint8_t tooltip = 0;
  Rect box;
};

class MenuTextVar : public MenuText {
 public:
  static constexpr int32_t kMinVariants = 2;

  struct Variant {
    Font* font;  // null: the text's font
    LanguageSection* section;
    int32_t textId;
  };

  MenuTextVar(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
  ~MenuTextVar() override;

  Font* getFont() const override;
  LanguageSection* getSection() const override;
  int32_t getTextId() const override;

  int32_t getVariantCount() const { return variantCount; }
  MenuResourceInteger* getInteger() const { return integer; }

 private:
  // The variant of the integer's value, or null.
  const Variant* current() const;

  Variant* variants = nullptr;
  int32_t variantCount = 0;
  MenuResourceInteger* integer = nullptr;
};

class MenuTextInt : public MenuText {
 public:
  MenuTextInt(MenuElement* parent, int32_t width, int32_t height, Iff* iff);

  // The integer's value as decimal text, in one buffer all TINT widgets
  // share (the text's literal without an integer).
  const char* getText() const override;
  MenuResourceInteger* getInteger() const { return integer; }

 private:
  MenuResourceInteger* integer = nullptr;
};
