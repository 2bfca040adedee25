// The input widgets of the menus. None draws anything itself: the player
// sees their children (bitmaps and texts). Every id goes out through
// sendEvent with the widget as the source.
//
//   BUTT    MenuButton  mouse presses, releases and clicks inside it become
//                       ids (CHUNK BTEV {button 0 left / 1 right, action
//                       0 press / 1 release / 2 click, id}, any number)
//   TOGG    MenuToggle  a button with an integer of its own (FORM "INT ",
//                       optional) that its own ids change
//   HOVR    MenuHover   ids when the mouse comes over it and while it is
//                       elsewhere (CHUNK HVEV {enter id, leave id})
//   "KEY "  MenuKey     an id when a character is typed with the mouse over
//                       it (CHUNK INFO {int8 character, int32 id}, required)
//
// A click is a press and a release of the same mouse button on the same
// button, the mouse never leaving it, within 0.5 s of frame time. The press
// state is one for all buttons of all menus; deleting the pressed button
// forgets the press. Buttons and toggles are tab stops unless the file
// gives GATE or GATD. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/MenuElement.h"

class MenuResourceInteger;

class MenuButton : public MenuElement {
 public:
  static constexpr int32_t kPress = 0;
  static constexpr int32_t kRelease = 1;
  static constexpr int32_t kClick = 2;
  // A press older than this (in frame time) makes no click.
  static constexpr float kClickSeconds = 0.5f;

  struct ButtonEvent {
    int32_t button;
    int32_t action;
    int32_t eventId;
  };

  MenuButton(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
  ~MenuButton() override;

  IoWinResult processEvent(IoWinEvent* event) override;

  int32_t getButtonEventCount() const { return buttonEventCount; }
  // The button pressed now (null: none) and the mouse button that pressed it.
  static MenuButton* pressedButton();
  static int32_t pressedMouseButton();
  // Frame time since the press.
  static float pressElapsed();

 private:
  // Sends the id of every record of the mouse button and action, in file order.
  void sendAction(int32_t button, int32_t action);

  ButtonEvent* buttonEvents = nullptr;
  int32_t buttonEventCount = 0;
};

class MenuToggle : public MenuButton {
 public:
  MenuToggle(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
  ~MenuToggle() override;

  // The base behaviour, then the own integer's onEvent.
  void sendEvent(int32_t eventId, MenuElement* source) override;
  virtual MenuResourceInteger* getInteger() const { return integer; }

 private:
  MenuResourceInteger* integer = nullptr;
};

class MenuHover : public MenuElement {
 public:
  struct HoverEvent {
    int32_t enterEventId;
    int32_t leaveEventId;
  };

  MenuHover(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
  ~MenuHover() override;

  // Sends the enter ids once when the mouse comes over it.
  IoWinResult processEvent(IoWinEvent* event) override;
  // Sends the leave ids on every update while the mouse is elsewhere.
  IoWinResult update() override;

  bool isInside() const { return inside != 0; }

 private:
  HoverEvent* hoverEvents = nullptr;
  int32_t hoverEventCount = 0;
  uint8_t inside = 0;
};

class MenuKey : public MenuElement {
 public:
  MenuKey(MenuElement* parent, int32_t width, int32_t height, Iff* iff);

  IoWinResult processEvent(IoWinEvent* event) override;

  int8_t getCharacter() const { return character; }
  int32_t getEventId() const { return eventId; }

 private:
  int8_t character = 0;
  int32_t eventId = 0;
};
