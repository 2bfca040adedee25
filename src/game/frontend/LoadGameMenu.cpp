/*
 * Shows the saved games and turns widget events into loading, deleting or closing. The constructor
 * looks up the shared integers and widgets first, then fills the lists and selects a row, since
 * filling writes to what was looked up. Widget events arrive in sendEvent, which acts on the list
 * at once but only marks the window as closing; processEvent answers the next event with the
 * deletion.
 */
#include "game/frontend/LoadGameMenu.h"

#include <string>

#include "engine/engine/MemoryManager.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/MenuListBox.h"
#include "engine/ui/MenuResource.h"
#include "game/frontend/HistoryScreen.h"
#include "game/mission/CMcp.h"
#include "game/mission/CampaignHooks.h"

namespace {

// The pointer is dropped on purpose: the window pushes itself and the stack owns it.
void openLoad(int32_t) { new (MM_HERE) LoadGameMenu; }
void openHistory(int32_t) { new (MM_HERE) HistoryScreen; }

}  // namespace

LoadGameMenu::LoadGameMenu() : LoadGameMenu(kMenuFile, false) {}

LoadGameMenu::LoadGameMenu(const char* menuFile, bool history)
    : MenuFileElement(menuFile), menuFile(menuFile), history(history) {
  const char* method = history ? "HistoryScreen::HistoryScreen" : "LoadGameMenu::LoadGameMenu";
  verifyMenu = requireInteger(this, "verifyMenu", method, menuFile);
  // Stays null for the history screen, which is why fillLists tests it before writing.
  if (!history) deleteButtonDisabled = requireInteger(this, "deleteButtonDisabled", method, menuFile);
  columns.find(this, method, menuFile);
  fillLists();
  columns.selectRow(0);
}

LoadGameMenu::~LoadGameMenu() {
  list.clear();
  columns.clear();
}

void LoadGameMenu::install() {
  CampaignHooks::setOpener(CampaignHooks::kLoadGame, openLoad);
  CampaignHooks::setOpener(CampaignHooks::kHistory, openHistory);
}

IoWinResult LoadGameMenu::processEvent(IoWinEvent* event) {
  if (closing) return IWR_DELETE_STOP;
  if (event->type == IWE_KEY_DOWN && event->code == kEscapeKey) return IWR_DELETE_STOP;
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  MenuElement::processEvent(event);
  return IWR_HANDLED;
}

IoWinResult LoadGameMenu::update() {
  MenuElement::update();
  return IWR_HANDLED;
}

void LoadGameMenu::sendEvent(int32_t eventId, MenuElement* source) {
  MenuElement::sendEvent(eventId, source);
  const bool verifying = verifyMenu != nullptr && verifyMenu->getValue() == 1;
  switch (eventId) {
    case SaveGameColumns::kScrollBarMoved:
      columns.scrollBarMoved(verifying);
      break;
    case SaveGameColumns::kScrollUp:
    case SaveGameColumns::kScrollDown:
      columns.scroll(eventId == SaveGameColumns::kScrollDown, verifying);
      break;
    case SaveGameColumns::kSelectionChanged:
      columns.keepInStep(source);
      break;
    case kLoad:
      loadSelected();
      break;
    case kDelete:
      deleteSelected();
      break;
    case kClose:
      closing = 1;
      break;
    default:
      break;
  }
}

void LoadGameMenu::fillLists() {
  columns.fill(list, true);
  if (deleteButtonDisabled != nullptr) deleteButtonDisabled->setValue(list.count() == 0 ? 1 : 0);
}

void LoadGameMenu::loadSelected() {
  if (const char* name = columns.selectedName()) {
    // The load ends the mission under the screen; the name is the list's.
    const std::string chosen = name;
    CMcp::loadGame(chosen.c_str());
  }
  // Set even when no row was selected, so the load button then just closes the screen.
  closing = 1;
}

void LoadGameMenu::deleteSelected() {
  const char* selected = columns.selectedName();
  if (selected == nullptr) return;
  const std::string name = selected;
  // A refused or failed deletion leaves the lists and the selection as they were.
  if (!SaveGameList::deleteGame(name.c_str())) return;
  fillLists();
  if (history) return;
  if (SaveGameList::Entry* newest = list.first()) {
    // The row is searched by name, so it need not equal the entry's position in the list. With no
    // game left, nothing is selected.
    if (columns.names != nullptr) columns.selectRow(columns.names->findIndex(newest->name));
    columns.toTop();
  }
}
