// Selectors: elements that show only one of their children. SLCT
// (MenuSelect) shows the child at its selection index, which the screen sets;
// ISLT (MenuIntSelect) the child at the value of a shared integer (CHUNK
// "INT ", required: the integer's name). Only the chosen child sees events,
// updates and draws; the selector itself registers no tab stop and updates
// no resources. An index outside the children (also a selector without
// children) chooses none. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/MenuElement.h"

class MenuResourceInteger;

class MenuSelect : public MenuElement {
 public:
  MenuSelect(MenuElement* parent, int32_t width, int32_t height, Iff* iff);

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void drawAt(int32_t x, int32_t y) override;

  virtual int32_t getSelection();
  virtual void setSelection(int32_t index);
  // The child shown now, or null.
  MenuElement* getSelectedChild();

 private:
  int32_t selection = 0;
};

class MenuIntSelect : public MenuSelect {
 public:
  MenuIntSelect(MenuElement* parent, int32_t width, int32_t height, Iff* iff);

  // The integer's value (0 without one).
  int32_t getSelection() override;
  void setSelection(int32_t index) override;
  MenuResourceInteger* getInteger() const { return integer; }

 private:
  MenuResourceInteger* integer = nullptr;
};
