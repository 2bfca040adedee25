/*
 * Records menus and message boxes, and answers each menu with one action from the script behind
 * events_, which a later pump then no longer sees.
 */
#include "host/headless/HeadlessDialogs.h"

#include <cstdio>
#include <utility>

#include "host/headless/HeadlessEvents.h"

namespace host {

namespace {

// Parents come before their children: an entry with a submenu of two gives depths 0, 1, 1.
void flatten(const Menu& menu, int32_t depth, std::vector<HeadlessDialogs::PopupLine>& lines) {
  for (const Menu::Item& item : menu.items()) {
    lines.push_back({depth, item.text, item.id, item.separator, item.submenu != nullptr, item.checked, item.acts});
    if (item.submenu) flatten(*item.submenu, depth + 1, lines);
  }
}

}  // namespace

void HeadlessDialogs::trackPopupMenu(const Menu& menu) {
  std::vector<PopupLine> lines;
  flatten(menu, 0, lines);
  popups_.push_back(std::move(lines));
  const ScriptAction action = events_.takeNextAction();
  if (action.kind == ScriptAction::Kind::Command) {
    events_.postMessage(commandMessage(action.number));
  } else {
    events_.deliver(action);
  }
}

void HeadlessDialogs::messageBox(const char* title, const char* text) {
  // Null becomes an empty string here, so the print below can use the record directly.
  messageBoxes_.push_back({title ? title : "", text ? text : ""});
  std::fprintf(stderr, "[%s] %s\n", messageBoxes_.back().title.c_str(), messageBoxes_.back().text.c_str());
  std::fflush(stderr);
}

}  // namespace host
