// MenuTextEdit (TXED): an editable text field. A left click in it starts
// editing: the field takes the window stack's capture (so clicks elsewhere
// reach no other widget), hides the mouse cursor, pushes cursor mode 0 so
// that keys no longer drive the mouse, and draws a blinking text cursor.
// Characters that are allowed are appended up to the maximum length,
// backspace removes the last one, Delete empties the field, Enter ends the
// edit (with the minimum length) and sends its id, Escape ends it too.
// Typed characters are Windows-1252 bytes; by default 0x20 to 0x7E are
// allowed (ALLW adds characters, DALW takes them away).
//
// Blocks after the TEXT blocks (read with CHUNK TEXT as the initial text):
// CHUNK TXEF {r, g, b, name} or TXES (the font while editing); CHUNK TXMX
// (the maximum length, 0 to 2047; required when the initial text is empty,
// which is truncated to it); TXEV (the Enter id); TXEM (the minimum length);
// ALLW and DALW. The field is a tab stop unless the file says otherwise.
//
// Deleting the field mid-edit gives the capture back (to the window that
// held it before, unless that window is gone) and pops its cursor mode.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/ui/MenuText.h"
#include "platform/win95/Clock.h"

class MenuTextEdit : public MenuText {
 public:
  static constexpr float kBlinkSeconds = 0.25f;
  // The longest text a field can hold: what Font::putStr can lay out.
  static constexpr int32_t kMaxLength = 2047;
  // DirectInput scan codes and characters the field acts on.
  static constexpr int32_t kDeleteKey = 211;
  static constexpr int32_t kEnterKey = 28;
  static constexpr int32_t kKeypadEnterKey = 156;
  static constexpr int32_t kEscapeKey = 1;
  static constexpr int32_t kBackspace = 8;

  MenuTextEdit(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
  ~MenuTextEdit() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  // The text as MenuText draws it, then the blinking cursor while editing.
  void drawAt(int32_t x, int32_t y) override;

  // The edit font while editing, when there is one.
  Font* getFont() const override;
  // Into the edit buffer, at most the maximum length.
  void setInt(int32_t value) override;
  void setText(const char* text) override;
  void setText(const String& text) override;
  // The field keeps its buffer: a text id empties it.
  void setTextId(int32_t id) override;

  // As a click does; nothing while editing.
  void beginEdit();
  // Ends the edit keeping the text; nothing when not editing.
  void endEdit();
  void setClearOnEdit(bool on) { clearOnEdit = on ? 1 : 0; }

  bool isEditing() const { return editing != 0; }
  bool isCursorVisible() const { return cursorVisible != 0; }
  int32_t getLength() const { return length; }
  int32_t getMaxLength() const { return maxLength; }
  int32_t getMinLength() const { return minLength; }
  bool isAllowed(uint8_t character) const { return allowed[character] != 0; }

 private:
  void loadEdit(Iff& iff);
  // Replaces the buffer's text with at most the maximum length of text.
  void store(const char* text);

  Timer blink{kBlinkSeconds, Timer::kPeriod};
  uint8_t cursorVisible = 1;
  Font* editFont = nullptr;
  int32_t maxLength = 0;
  int32_t length = 0;
  int32_t enterEvent = 0;
  uint8_t editing = 0;
  char* savedText = nullptr;
  int32_t minLength = 0;
  WatchPointer previousCapture;
  uint8_t allowed[256] = {};
  uint8_t clearOnEdit = 0;
  // The buffer of maximum length + 1 bytes (the text's literal).
  char* buffer = nullptr;
};
