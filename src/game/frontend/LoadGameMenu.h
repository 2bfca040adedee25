// LoadGameMenu: the load screen, the menu file "load"; and, built on it,
// HistoryScreen (HistoryScreen.h). Both list the saved games in the three
// columns of SaveGameColumns, the games the game saved itself ("autosave",
// "replay") included, and load (kLoad: CMcp::loadGame, then the screen
// closes) or delete (kDelete) the selected one. The game's own saves may be
// loaded but not deleted: that is refused with a plaque message.
//
// After a deletion the load screen selects the newest game left and
// scrolls to the top; the history screen selects nothing. Only the load
// screen has the shared integer "deleteButtonDisabled" (1 with no game).
// The widgets and shared integers a screen names must be in its menu file:
// a missing one is a fatal report naming it.
//
// The window belongs to the window stack once made. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/MenuElement.h"
#include "game/frontend/SaveGameList.h"

class LoadGameMenu : public MenuFileElement {
 public:
  static constexpr const char* kMenuFile = "load";
  static constexpr int32_t kLoad = 1000;
  static constexpr int32_t kDelete = 3000;
  static constexpr int32_t kClose = 9999;
  static constexpr int32_t kEscapeKey = 1;

  // Reads the menu file, fills the lists, selects the first row and pushes
  // itself.
  LoadGameMenu();
  ~LoadGameMenu() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void sendEvent(int32_t eventId, MenuElement* source) override;

  // Installs the openers of CampaignHooks::kLoadGame and kHistory.
  static void install();

  bool isClosing() const { return closing != 0; }
  const SaveGameColumns& getColumns() const { return columns; }

 protected:
  LoadGameMenu(const char* menuFile, bool history);

 private:
  void fillLists();
  void loadSelected();
  void deleteSelected();

  const char* menuFile;
  bool history;
  uint8_t closing = 0;
  MenuResourceInteger* verifyMenu = nullptr;
  MenuResourceInteger* deleteButtonDisabled = nullptr;
  SaveGameColumns columns;
  SaveGameList list;
};
