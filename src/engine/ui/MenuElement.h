// MenuElement: the base of every menu widget and every menu screen. A menu
// is a tree of elements read from a FORM ELEM file (file type 8): each
// element is a window (IoWin) with a rectangle relative to its parent, its
// children, the shared resources it declares (MenuResource.h) and, at the
// root, a table of keyboard tab stops.
//
// Reading: an element's FORM holds its base blocks, each optional, found by
// forward search in this order: CHUNK NAME; CHUNK RECT {x0, y0, x1, y1} or
// PTWH {x, y, w, h} or "PT  " {x, y} (negative values count from the
// parent's size); FORM SHRD (resources); FORM SUBS (children, each built
// through the create hook the game installs, Game::createMenuElement);
// CHUNK GATE (gate mode 2) or GATD (gate mode 3). The widget's own blocks
// follow. Unknown widget kinds and resource kinds are skipped.
//
// Widgets talk upward with numeric event ids: sendEvent offers an id to the
// element's own resources and then to its parent's sendEvent, up to the
// screen at the root, which overrides sendEvent to act on the ids.
//
// Rules callers live by:
// - An element owns its children and resources; deleting the root deletes
//   the tree. A tree is built once and never changes shape.
// - Events reach the children with the mouse position made local to the
//   element (its x0, y0 subtracted); a widget compares it with its own
//   rectangle, which is in its parent's coordinates.
// - Menu files are untrusted: a broken or missing block the element needs
//   is a fatal report naming the element ("<Class>::load - (DB) ...");
//   coordinates stay within +-32767 and elements nest at most kMaxNesting
//   deep. Should a report return, the element keeps safe defaults.
// - The Shift state for Shift+Tab is read from the host's input layer.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"
#include "engine/ui/Rect.h"

class Iff;
class Bitmap;
class Font;
class MenuResource;
class MenuResourceInteger;
class MenuResourceIntegerAnimation;
struct IoWinEvent;

class MenuElement : public IoWin {
 public:
  static constexpr int32_t kTabStopCapacity = 64;
  // DirectInput scan codes of the keys the root acts on.
  static constexpr int32_t kTabKey = 15;
  static constexpr uint8_t kLeftShiftKey = 42;
  static constexpr uint8_t kRightShiftKey = 54;
  // Elements nest at most this deep (a root is depth 0).
  static constexpr int32_t kMaxNesting = 32;

  // Gate modes: 0 and 2 make the element a tab stop, 1 and 3 do not.
  static constexpr int32_t kGateStop = 0;
  static constexpr int32_t kGateNone = 1;
  static constexpr int32_t kGateFileStop = 2;
  static constexpr int32_t kGateFileNone = 3;

  struct TabStop {
    int32_t x;
    int32_t y;
  };

  // What builds a child from its FORM (Game::createMenuElement). Without a
  // hook the children are built by MenuElement::create directly.
  using CreateHook = MenuElement* (*)(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
  static void setCreateHook(CreateHook hook);
  static CreateHook getCreateHook();

  // An unnamed window with the rectangle (0, 0, width - 1, height - 1) and
  // gate mode 1; a root gets its tab-stop table. Then load (nothing is read
  // for a null Iff).
  MenuElement(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
  ~MenuElement() override;

  // Enters the next FORM, builds the widget its form type names and leaves
  // the FORM; null (the FORM left all the same) for an unknown type.
  static MenuElement* create(MenuElement* parent, int32_t width, int32_t height, Iff* iff);

  // Reads the base blocks.
  void load(Iff* iff);

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  // drawAt (0, 0).
  void draw() override;

  // The first own resource of that kind and name (compared case-sensitively;
  // a resource without a name, or a null name, never matches), else the
  // parent's; null at the root.
  virtual MenuResource* findShared(int32_t kind, const char* name);
  // Offers the id to the own resources, then to the parent's sendEvent.
  virtual void sendEvent(int32_t eventId, MenuElement* source);
  // Draws the children at (x + x0, y + y0); widgets draw themselves here too.
  virtual void drawAt(int32_t x, int32_t y);

  // The rectangle offset by the x0, y0 of every ancestor.
  void getScreenRect(Rect* out) const;
  // Into the root's table, sorted by y then x; a point already there, or one
  // past the 64 entries, is not added.
  void addTabStop(int32_t x, int32_t y);
  // This element or the first of its descendants (depth first, in list
  // order) whose name equals name; null when none or for a null name.
  MenuElement* findByName(const char* elementName);

  Bitmap* findSharedBitmap(const char* resourceName);
  Font* findSharedFont(const char* resourceName);
  MenuResourceInteger* findSharedInt(const char* resourceName);
  MenuResourceIntegerAnimation* findSharedIntAnimation(const char* resourceName);

  const char* getElementName() const { return elementName; }
  int32_t getX0() const { return x0; }
  int32_t getY0() const { return y0; }
  int32_t getX1() const { return x1; }
  int32_t getY1() const { return y1; }
  Rect getRect() const { return Rect{x0, y0, x1, y1}; }
  void setRect(const Rect& rect);
  // Width and height of the rectangle (x1 - x0 + 1, y1 - y0 + 1).
  int32_t getWidth() const { return x1 - x0 + 1; }
  int32_t getHeight() const { return y1 - y0 + 1; }
  MenuElement* getParent() const { return parent; }
  MenuElement* getFirstChild() const { return firstChild; }
  MenuElement* getNextSibling() const { return nextSibling; }
  int32_t getChildCount() const;
  // The child at index in list order, null outside 0 to count - 1.
  MenuElement* getChild(int32_t index) const;
  MenuResource* getFirstResource() const { return resources; }
  int32_t getGateMode() const { return gateMode; }
  // The root of the tree.
  MenuElement* getRoot();
  // Root only (0 and null elsewhere).
  int32_t getTabStopCount() const { return tabStopCount; }
  const TabStop* getTabStops() const { return tabStops; }
  int32_t getCurrentTabStop() const { return currentTabStop; }
  // The number of ancestors.
  int32_t getDepth() const;

 protected:
  // Buttons, toggles and text fields are tab stops unless the file said.
  void makeTabStopByDefault();
  // True when the point (in the parent's coordinates) lies in the rectangle,
  // corners included.
  bool contains(int32_t x, int32_t y) const { return x0 <= x && x <= x1 && y0 <= y && y <= y1; }
  // The name for fatal reports ("(unnamed)" when the element has none).
  const char* reportName() const;

 private:
  void loadRectangle(Iff& iff, int32_t width, int32_t height);
  void loadShared(Iff& iff);
  void loadChildren(Iff& iff);
  void addResource(MenuResource* resource);
  void addChild(MenuElement* child);
  // Tab and Shift+Tab on a root: the next or previous stop, and the mouse there.
  void stepTabStop(bool backward);

  char* elementName = nullptr;
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  MenuResource* resources = nullptr;
  MenuElement* parent = nullptr;
  MenuElement* firstChild = nullptr;
  MenuElement* nextSibling = nullptr;
  TabStop* tabStops = nullptr;
  int32_t tabStopCount = 0;
  int32_t currentTabStop = 0;
  int32_t gateMode = kGateNone;
  uint8_t gateFromFile = 0;
  // The size the element was built in (its parent's), kept for PTWH.
  int32_t builtWidth = 0;
  int32_t builtHeight = 0;
};

// A full-screen menu read from the menu file of a name, named after it and
// pushed on the window stack at once. It stands for the whole screen:
// nothing below it sees input or updates. A missing file is fatal.
class MenuFileElement : public MenuElement {
 public:
  explicit MenuFileElement(const char* fileName);

  // 2 to the shutdown event, else 1 (after the children saw the event).
  IoWinResult processEvent(IoWinEvent* event) override;
  // 1 (after the tree's update).
  IoWinResult update() override;
};
