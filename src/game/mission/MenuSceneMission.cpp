#include "game/mission/MenuSceneMission.h"

#include "engine/ui/IoWinManager.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CStarCamera.h"
#include "game/frontend/Cockpit.h"
#include "game/mission/CMcp.h"
#include "game/mission/MissionPlaceholders.h"

MenuSceneMission::MenuSceneMission(const char* fileName, bool keepCockpit)
    : CMission(fileName, false), keepCockpit(keepCockpit ? 1 : 0) {
  // The star camera's on-screen texts stay hidden in a menu scene: its
  // camera-name count is lowered here and raised again by the destructor.
  CStarCamera::setCameraNameSwitch(CStarCamera::getCameraNameSwitch() - 1);
  CMcp::pushMissionNode(this);
  IoWinManager::push(this);
}

MenuSceneMission::~MenuSceneMission() { CStarCamera::setCameraNameSwitch(CStarCamera::getCameraNameSwitch() + 1); }

IoWinResult MenuSceneMission::update() {
  if (finished) return IWR_DELETE_PASS;
  init();
  if (spaceflight == nullptr) {
    startSpaceflight(0);
    // The cockpit comes with the flight: only now can it be hidden.
    if (!keepCockpit) {
      if (Cockpit* cockpit = Cockpit::hookedCockpit()) {
        cockpit->hideStructure();
        cockpit->hideGauges();
      }
    }
    IoWinManager::push(spaceflight);
    return IWR_HANDLED;
  }
  if (sectorChangePending) {
    loadSector(getSectorName(currentSector));
    sectorChangePending = 0;
  }
  if (CSpaceflight::isFlightStopped()) {
    IoWinManager::unlink(spaceflight);
    return IWR_DELETE_PASS;
  }
  return IWR_HANDLED;
}
