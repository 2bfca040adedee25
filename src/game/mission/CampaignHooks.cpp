/*
 * Keeps one function pointer per screen and a struct of service pointers, empty until other
 * modules fill them. open() calls the screen's function or reports that there is none, and reset()
 * empties both tables again.
 */
#include "game/mission/CampaignHooks.h"

#include "engine/engine/Reporters.h"

namespace CampaignHooks {

namespace {

constinit Opener openers[kScreenCount] = {};
constinit Services installed{};

// Indexed by Screen, so the order must follow the enum; a new screen needs its name at the same
// position here.
constexpr const char* kScreenNames[kScreenCount] = {
    "MoviePlaceholder", "SaveGameMenu", "LoadGameMenu",   "HistoryScreen",        "ObjectViewer",    "KillBoard",
    "SimulatorMenu",    "ExitMenu",     "StellarMapPlaceholder", "ObjectivesViewer", "takeoff sequence",
    "EscapeMenu",
};

}  // namespace

void setOpener(Screen screen, Opener opener) {
  if (screen >= 0 && screen < kScreenCount) openers[screen] = opener;
}

bool open(Screen screen, int32_t argument) {
  if (screen < 0 || screen >= kScreenCount) return false;
  if (openers[screen] == nullptr) {
    DebugMessage("CampaignHooks::open - %s (%d) is not part of the program yet\n", kScreenNames[screen],
                 static_cast<int>(argument));
    return false;
  }
  openers[screen](argument);
  return true;
}

const char* screenName(Screen screen) {
  return screen >= 0 && screen < kScreenCount ? kScreenNames[screen] : "(no screen)";
}

// Hands out the struct itself, so a module installs a service by assigning its field.
Services& services() { return installed; }

void reset() {
  for (Opener& opener : openers) opener = nullptr;
  installed = Services{};
}

}  // namespace CampaignHooks
