// SaveGameMenu: the save screen, the menu file "save". The player types a
// name, or picks a saved game in the list to replace (the three columns of
// SaveGameColumns), and saves; or deletes the picked game. Saving under the
// name of a game that exists, or over a picked one, asks first: the screen
// sends itself kConfirm, which the menu file's shared resources answer (by
// raising "verifyMenu" and showing a panel whose buttons send kSave or
// kCancelName).
//
// The rules callers and menu files live by:
// - A typed name passes the save-name rules for the player (SaveGameName):
//   a refused one is told on the plaque and nothing is written.
// - Over a picked game, the new file is written first; the picked one is
//   deleted only when the save succeeded and its name differs from the new
//   one (ASCII case folded, as the file system matches names). A failed
//   save keeps the picked game.
// - The games the game saves under its own names are not offered.
// - The widgets and shared integers named below must be in the menu file:
//   a missing one is a fatal report naming it.
//
// The window belongs to the window stack once made. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/MenuElement.h"
#include "game/frontend/SaveGameList.h"

class MenuText;
class MenuTextEdit;

class SaveGameMenu : public MenuFileElement {
 public:
  static constexpr const char* kMenuFile = "save";
  static constexpr int32_t kSave = 2000;
  static constexpr int32_t kDelete = 3000;
  static constexpr int32_t kSaveRequested = 6000;
  static constexpr int32_t kConfirm = 7000;
  static constexpr int32_t kCancelName = 9000;
  static constexpr int32_t kClose = 9999;
  static constexpr int32_t kEscapeKey = 1;

  // Reads the menu file, fills the lists and pushes itself.
  SaveGameMenu();
  ~SaveGameMenu() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void sendEvent(int32_t eventId, MenuElement* source) override;

  // Installs the opener of CampaignHooks::kSaveGame.
  static void install();

  const char* getReplacedName() const { return replacedName; }
  bool isClosing() const { return closing != 0; }
  const SaveGameColumns& getColumns() const { return columns; }
  MenuTextEdit* getEditField() const { return editField; }
  MenuText* getLabel() const { return label; }

 private:
  void fillLists();
  void save();
  void deleteSelected();
  void setReplacedName(const char* name);
  void resetTexts();
  void setTexts(const char* text);
  bool verifying() const;

  uint8_t closing = 0;
  MenuResourceInteger* verifyMenu = nullptr;
  MenuResourceInteger* deleteButtonDisabled = nullptr;
  SaveGameColumns columns;
  MenuText* label = nullptr;
  MenuTextEdit* editField = nullptr;
  SaveGameList list;
  char* defaultText = nullptr;
  char* replacedName = nullptr;
};
