/*
 * Passes events, updates and drawing on to a single child chosen by index. The choice is made
 * afresh on each call through the virtual getSelection, which returns a stored index or the value
 * of a shared integer, so a changed integer switches the child without further notice.
 */
#include "engine/ui/MenuSelect.h"

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/MenuLoad.h"
#include "engine/ui/MenuResource.h"

namespace {

constexpr uint32_t kIntegerChunk = iffTag("INT ");

}  // namespace

// --- MenuSelect ---

MenuSelect::MenuSelect(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuElement(parent, width, height, iff) {}

int32_t MenuSelect::getSelection() {
  return selection;
}

void MenuSelect::setSelection(int32_t index) {
  selection = index;
}

MenuElement* MenuSelect::getSelectedChild() {
  return getChild(getSelection());
}

IoWinResult MenuSelect::processEvent(IoWinEvent* event) {
  MenuElement* child = getSelectedChild();
  if (child == nullptr) return IWR_PASS;
  // The child gets coordinates relative to this element. The event is changed in place and must be
  // restored, since it belongs to the caller: with the left edge at 10, mouseX goes from 25 to 15
  // and back.
  event->mouseX -= getX0();
  event->mouseY -= getY0();
  const IoWinResult result = child->processEvent(event);
  event->mouseX += getX0();
  event->mouseY += getY0();
  return result;
}

IoWinResult MenuSelect::update() {
  MenuElement* child = getSelectedChild();
  return child != nullptr ? child->update() : IWR_PASS;
}

void MenuSelect::drawAt(int32_t x, int32_t y) {
  if (MenuElement* child = getSelectedChild()) child->drawAt(x + getX0(), y + getY0());
}

// --- MenuIntSelect ---

MenuIntSelect::MenuIntSelect(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuSelect(parent, width, height, iff) {
  static constexpr const char* kMethod = "MenuIntSelect::load";
  if (iff == nullptr) return;
  if (!menuload::require(*iff, kIntegerChunk, kMethod, reportName())) return;
  char* wanted = menuload::wholeString(*iff, kMethod, reportName());
  if (wanted == nullptr) return;
  integer = findSharedInt(wanted);
  if (integer == nullptr) menuload::fail(*iff, kMethod, reportName(), "no shared integer '%s'", wanted);
  MemoryManager::free(wanted);
}

int32_t MenuIntSelect::getSelection() {
  return integer != nullptr ? integer->getValue() : 0;
}

void MenuIntSelect::setSelection(int32_t index) {
  // The integer wraps or clamps the index into its own range, so the resulting selection may
  // differ from the index given.
  if (integer != nullptr) integer->setValue(index);
}
