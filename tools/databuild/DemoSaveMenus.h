// The demo's saved-game screens: the menu files "save", "load" and
// "history" (menu\<name>.iff), each with the three list columns and their
// scroll bar, and a confirmation panel shown while the shared integer
// "verifyMenu" is 1; and the headless script "savegames.rsp" that saves a
// game under a typed name, loads it, shows the history and tries to delete
// "autosave".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/TreWriter.h"

namespace databuild {

// The ids the buttons of the demo's panels send to ask, besides the
// screens' own event numbers.
constexpr int32_t kDemoAskDeleteEvent = 3100;
constexpr int32_t kDemoKeepEvent = 3200;

// Where the demo menus put what a script clicks (screen coordinates).
struct DemoSaveMenuLayout {
  static constexpr int32_t kRowX = 100, kFirstRowY = 92, kRowHeight = 16;  // the name column's rows
  static constexpr int32_t kEditX = 200, kEditY = 339;                     // the save screen's name field
  static constexpr int32_t kButtonY = 431;                                 // the row of buttons:
  static constexpr int32_t kSaveX = 105, kDeleteX = 245, kCloseX = 525;    // save or load, delete, close
  static constexpr int32_t kYesX = 265, kNoX = 415, kPanelY = 293;         // the confirmation panel's
};

// The shots of "savegames.txt", in order: the save screen after the typed
// save, the load screen, the history screen after the refused delete.
constexpr const char* kDemoSaveShot = "savegames-01-save.bmp";
constexpr const char* kDemoLoadShot = "savegames-02-load.bmp";
constexpr const char* kDemoHistoryShot = "savegames-03-history.bmp";
// The name the script types.
constexpr const char* kDemoTypedSave = "Pilot";

struct DemoScript;
// From the hangar: through the bar door to the bar and its save terminal; a
// click in the name field clears it, `name` is typed and Enter saves the
// game. Answers the frame by which the save screen shows the saved game; it
// is still open (its Close button: DemoSaveMenuLayout::kCloseX, kButtonY).
int32_t demoSaveFromHangar(DemoScript& script, int32_t frame, const char* name);

std::string demoSaveMenuDescription();
std::string demoLoadMenuDescription();
std::string demoHistoryMenuDescription();
void addDemoSaveMenus(TreWriter& archive);
// "savegames.rsp" and "savegames.txt": from the hangar to the bar, whose
// terminals open the screens; the save under the typed name, its load from
// the load screen, and on the history screen the delete of "autosave"
// (which the game refuses; the run's directory must hold one).
std::vector<DemoTextFile> demoSaveGameTextFiles();

}  // namespace databuild
