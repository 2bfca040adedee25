// MenuTestPage: the test page "menus" (testPage=menus). It shows the demo
// menu "testmenu", which uses every widget kind and every shared resource
// kind, and lists the event ids the menu sends it, newest first (repeats of
// one id counted, not listed again). It acts on a few of them: the volume
// slider sets the volume integer and follows it, the list's scroll bar
// scrolls the list, a list click shows the chosen line, the page button
// turns the selector, 400 (the Room button, or "r") shows the room, 999
// (the Close button, or "q") closes the page.
//
// The room is built in code, as the mission's room loader will build rooms
// from room files: the background "testroom" and four hotspots over its
// door (a rectangle), its console (an L, concave), its viewport (not
// clickable) and its launch pad (disabled by its evaluate program until the
// door has been clicked), each animated with the bitmap "testspot". Their
// programs are small ones of the page's own: a click lists 1000 + the
// hotspot's number, the start of a hover 2000 + its number. The pointer
// follows the mouse, the left button clicks, the right button and Tab walk
// the hotspots, Escape goes back to the menu.
//
// The window pushes itself; the window stack owns it. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/MenuElement.h"

class Bitmap;
class CRoom;

class MenuTestPage : public MenuFileElement {
 public:
  static constexpr const char* kPageName = "menus";
  static constexpr const char* kMenuFile = "testmenu";
  static constexpr int32_t kCloseEvent = 999;
  static constexpr int32_t kRoomEvent = 400;
  static constexpr int32_t kClickBase = 1000;
  static constexpr int32_t kHoverBase = 2000;
  // Entries of the list of events heard.
  static constexpr int32_t kHeardCapacity = 32;
  static constexpr int32_t kListLines = 30;

  struct Heard {
    int32_t id;
    int32_t count;
  };

  // The TestPages opener: makes and pushes the page.
  static void open();

  MenuTestPage();
  ~MenuTestPage() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;
  void sendEvent(int32_t eventId, MenuElement* source) override;

  bool showsRoom() const { return room != nullptr && inRoom; }
  CRoom* getRoom() const { return room; }
  // The events heard, newest first.
  int32_t getHeardCount() const { return heardCount; }
  const Heard& getHeard(int32_t index) const { return heard[index]; }
  bool isClosing() const { return closing != 0; }
  // The door was clicked (the launch pad is enabled from then on).
  bool isUnlocked() const { return unlocked != 0; }
  void noteHotspot(int32_t id, bool click);

 private:
  void buildRoom();
  void record(int32_t id);
  void drawHeard(int32_t x, int32_t y, int32_t lines);
  IoWinResult roomEvent(IoWinEvent* event);

  CRoom* room = nullptr;
  uint8_t inRoom = 0;
  uint8_t closing = 0;
  uint8_t unlocked = 0;
  int32_t lastHovered = -1;
  Bitmap* arrowCursor = nullptr;
  Bitmap* handCursor = nullptr;
  Heard heard[kHeardCapacity] = {};
  int32_t heardCount = 0;
};
