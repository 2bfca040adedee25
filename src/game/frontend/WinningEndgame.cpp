/*
 * Works in two phases, told apart by whether a CMcp exists: update ends the old series until its
 * controller is gone, then sets up scene and credits within a single call.
 */
#include "game/frontend/WinningEndgame.h"

#include "engine/engine/MemoryManager.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/flight/CSpaceflight.h"
#include "game/frontend/Credits.h"
#include "game/mission/CMcp.h"
#include "game/mission/CMission.h"

WinningEndgame::WinningEndgame() : IoWin(kWindowName) { IoWinManager::push(this); }

WinningEndgame::~WinningEndgame() = default;

IoWinResult WinningEndgame::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type == IWE_KEY_DOWN && event->code == kEscapeKey) return IWR_DELETE_STOP;
  return IWR_HANDLED;
}

IoWinResult WinningEndgame::update() {
  if (CMcp::exists()) {
    CSpaceflight::stopFlight();
    CMcp::endSeries();
    return IWR_PASS;
  }
  // From here a CMcp exists again, so this call must also delete the window: another update would
  // end the new controller's run.
  new (MM_HERE) CMcp(nullptr, true);
  CMcp::pushMission(kSceneMission, true);
  CMission::clearTakeoffRequest();
  WinningEndgameCredits::placeSceneViews();
  new (MM_HERE) WinningEndgameCredits();
  return IWR_DELETE_PASS;
}
