/*
 * Turns mouse and character input over menu elements into the event ids that the menu file lists
 * for them. The MenuElement constructor reads the common chunks and builds the children first; the
 * constructors here then read their own records from the same open form. processEvent compares the
 * input with the element's rectangle and hands matching ids to sendEvent, which carries them up
 * through the parents. Buttons share a single press state, so a press on one button replaces a
 * press on another.
 */
#include "engine/ui/MenuButton.h"

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/MenuLoad.h"
#include "engine/ui/MenuResource.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Mouse.h"

namespace {

constexpr uint32_t kButtonEventChunk = iffTag("BTEV");
constexpr uint32_t kIntegerForm = iffTag("INT ");
constexpr uint32_t kHoverEventChunk = iffTag("HVEV");
constexpr uint32_t kKeyChunk = iffTag("INFO");

constexpr int32_t kLeftButton = 0;
constexpr int32_t kRightButton = 1;

// The one press of all buttons.
struct PressState {
  // Not owned; null when no press is waiting for its release.
  MenuButton* button;
  int32_t mouseButton;
  Timer timer;
};
constinit PressState press{nullptr, 0, Timer{}};

// Other mouse buttons fail this test and go on to the children like any other event.
bool isMenuButton(int32_t code) {
  return code == kLeftButton || code == kRightButton;
}

}  // namespace

// --- MenuButton ---

MenuButton::MenuButton(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuElement(parent, width, height, iff) {
  static constexpr const char* kMethod = "MenuButton::load";
  makeTabStopByDefault();
  if (iff == nullptr) return;
  const int32_t ahead = iff->getCount(Iff::kChunkOnly | Iff::kMatchTag, kButtonEventChunk);
  if (ahead <= 0) return;
  // The count sizes the array and also bounds the loop, so a record cannot land past the end.
  buttonEvents = static_cast<ButtonEvent*>(MemoryManager::alloc(size_t(ahead) * sizeof(ButtonEvent), MM_HERE));
  while (buttonEventCount < ahead && menuload::record(*iff, kButtonEventChunk, 12, kMethod, reportName())) {
    ButtonEvent& record = buttonEvents[buttonEventCount++];
    record.button = iff->readInt32();
    record.action = iff->readInt32();
    record.eventId = iff->readInt32();
    iff->exitChunk();
  }
}

MenuButton::~MenuButton() {
  // A press of a button that is gone can make no click.
  if (press.button == this) press.button = nullptr;
  MemoryManager::free(buttonEvents);
}

MenuButton* MenuButton::pressedButton() {
  return press.button;
}

int32_t MenuButton::pressedMouseButton() {
  return press.mouseButton;
}

// Grows while a press is pending, so the value means something just while pressedButton() is not
// null.
float MenuButton::pressElapsed() {
  return press.timer.elapsed;
}

void MenuButton::sendAction(int32_t button, int32_t action) {
  for (int32_t i = 0; i < buttonEventCount; ++i) {
    const ButtonEvent record = buttonEvents[i];
    if (record.button == button && record.action == action) sendEvent(record.eventId, this);
  }
}

IoWinResult MenuButton::processEvent(IoWinEvent* event) {
  // Frame time is added before the position test. With frames of 0.2 s the total runs 0.2, 0.4,
  // 0.6, so the third end of frame drops the press and a later release makes no click.
  if (press.button == this && event->type == IWE_END_OF_FRAME) {
    press.timer.elapsed += Clock::frameTime();
    if (press.timer.elapsed >= kClickSeconds) {
      press.timer.elapsed = 0.0f;
      press.button = nullptr;
    }
  }
  // The mouse position is relative to the parent's corner here; MenuElement::processEvent shifted
  // it on the way down.
  if (!contains(event->mouseX, event->mouseY)) {
    // Leaving the button loses the click.
    if (press.button == this) press.button = nullptr;
    return MenuElement::processEvent(event);
  }
  if (event->type == IWE_BUTTON_DOWN && isMenuButton(event->code)) {
    // Stored before the ids go out, so code they reach already finds this button in
    // pressedButton(). A second mouse button takes the press over: left down, right down, left up
    // gives no click, and the right release after it gives none either.
    press.button = this;
    press.mouseButton = event->code;
    press.timer = Timer(kClickSeconds, Timer::kPeriod);
    sendAction(event->code, kPress);
    return IWR_HANDLED;
  }
  if (event->type == IWE_BUTTON_UP && isMenuButton(event->code)) {
    const int32_t button = event->code;
    // The release ids go out even when the press began elsewhere; a click also needs the stored
    // press to be this button's.
    sendAction(button, kRelease);
    if (press.button == this) {
      const bool click = press.mouseButton == button;
      // Cleared before the click ids go out, so their receivers see no pressed button.
      press.button = nullptr;
      press.mouseButton = button;
      if (click) sendAction(button, kClick);
    }
    return IWR_HANDLED;
  }
  return MenuElement::processEvent(event);
}

// --- MenuToggle ---

MenuToggle::MenuToggle(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuButton(parent, width, height, iff) {
  // Without the form the integer is still made, from a null Iff, so getInteger() has an object
  // either way.
  const bool own = iff != nullptr && menuload::enterForm(*iff, kIntegerForm);
  integer = new (MM_HERE) MenuResourceInteger(MenuResource::kInteger, this, own ? iff : nullptr);
  if (own) iff->exitForm();
}

MenuToggle::~MenuToggle() {
  delete integer;
}

// Ids from child elements pass through here as well, since MenuElement::sendEvent calls the
// parent's sendEvent.
void MenuToggle::sendEvent(int32_t eventId, MenuElement* source) {
  MenuButton::sendEvent(eventId, source);
  if (integer != nullptr) integer->onEvent(eventId, source);
}

// --- MenuHover ---

MenuHover::MenuHover(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuElement(parent, width, height, iff) {
  static constexpr const char* kMethod = "MenuHover::load";
  if (iff == nullptr) return;
  const int32_t ahead = iff->getCount(Iff::kChunkOnly | Iff::kMatchTag, kHoverEventChunk);
  if (ahead <= 0) return;
  hoverEvents = static_cast<HoverEvent*>(MemoryManager::alloc(size_t(ahead) * sizeof(HoverEvent), MM_HERE));
  while (hoverEventCount < ahead && menuload::record(*iff, kHoverEventChunk, 8, kMethod, reportName())) {
    HoverEvent& record = hoverEvents[hoverEventCount++];
    record.enterEventId = iff->readInt32();
    record.leaveEventId = iff->readInt32();
    iff->exitChunk();
  }
}

MenuHover::~MenuHover() {
  MemoryManager::free(hoverEvents);
}

IoWinResult MenuHover::processEvent(IoWinEvent* event) {
  if (event->type == IWE_END_OF_FRAME && contains(event->mouseX, event->mouseY)) {
    // The flag stops repeats: after the first end of frame inside, the enter ids wait until
    // update() has seen the mouse outside.
    if (!inside) {
      for (int32_t i = 0; i < hoverEventCount; ++i) sendEvent(hoverEvents[i].enterEventId, this);
    }
    inside = 1;
  }
  return MenuElement::processEvent(event);
}

IoWinResult MenuHover::update() {
  Rect screen;
  getScreenRect(&screen);
  const int32_t x = Mouse::getX();
  const int32_t y = Mouse::getY();
  // Both sides are screen coordinates. x1 and y1 still belong to the element: with x1 at 99 the
  // mouse is outside from 100 on.
  if (x < screen.x0 || x > screen.x1 || y < screen.y0 || y > screen.y1) {
    for (int32_t i = 0; i < hoverEventCount; ++i) sendEvent(hoverEvents[i].leaveEventId, this);
    inside = 0;
  }
  return MenuElement::update();
}

// --- MenuKey ---

MenuKey::MenuKey(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuElement(parent, width, height, iff) {
  static constexpr const char* kMethod = "MenuKey::load";
  if (iff == nullptr) return;
  if (!menuload::require(*iff, kKeyChunk, kMethod, reportName())) return;
  // One byte for the character and four for the id. Returning early leaves both fields at 0.
  if (!menuload::sized(*iff, 5, kMethod, reportName())) return;
  character = iff->readInt8();
  eventId = iff->readInt32();
  iff->exitChunk();
}

IoWinResult MenuKey::processEvent(IoWinEvent* event) {
  // The character compares as the signed byte the file holds.
  if (event->type == IWE_CHARACTER && contains(event->mouseX, event->mouseY) && event->code == character)
    sendEvent(eventId, this);
  return MenuElement::processEvent(event);
}
