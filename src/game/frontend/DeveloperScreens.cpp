/*
 * Turns a screen number into a newly made window. install registers open as the window layer's
 * callback and also calls it directly for the start-up options, so both routes go through the same
 * switch. No pointer to a new window is kept here.
 */
#include "game/frontend/DeveloperScreens.h"

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/frontend/BitmapViewer.h"
#include "game/frontend/FreeCameraWindow.h"
#include "game/frontend/LangShow.h"
#include "game/frontend/MeshViewer.h"
#include "game/frontend/NavMap.h"
#include "game/mission/MainTerminal.h"
#include "platform/win95/Wind.h"

namespace {

constexpr const char* kLanguageFile = "spacefli";
constexpr const char* kLanguageSection = "Spaceflight";

// An option that is null or an empty string counts as not given.
bool given(const char* option) { return option != nullptr && option[0] != '\0'; }

}  // namespace

void DeveloperScreens::install() {
  Wind::setScreenOpener(open);
  if (given(gameOptions.viewBitmap)) open(kBitmap);
  // With both options given, the mesh viewer is made after the bitmap viewer.
  if (given(gameOptions.viewMesh)) open(kMesh);
}

void DeveloperScreens::open(int32_t screen) {
  switch (screen) {
    case kNavMap:
    case kFreeCamera:
      // The test comes before either constructor, so without a flight world no window is made.
      if (!SpaceflightWorld::isInstalled()) {
        DebugMessage("DeveloperScreens: screen %d needs a flight\n", screen);
        return;
      }
      if (screen == kNavMap) {
        new (MM_HERE) NavMap();
      } else {
        new (MM_HERE) FreeCameraWindow();
      }
      break;
    case kLanguage:
      new (MM_HERE) LangShow(kLanguageFile, kLanguageSection, nullptr);
      break;
    case kBitmap:
      new (MM_HERE) BitmapViewer();
      break;
    case kMesh:
      new (MM_HERE) MeshViewer();
      break;
    case kMainTerminal:
      MainTerminal::open();
      break;
    default:
      break;
  }
}
