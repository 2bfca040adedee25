/*
 * Builds the scene before the menu, so that the menu ends on top; startScene is static because
 * MenuMain::update calls it again after a game.
 */
#include "game/frontend/MenuInit.h"

#include "engine/engine/MemoryManager.h"
#include "engine/ui/IoWinManager.h"
#include "game/frontend/MenuMain.h"
#include "game/mission/CMcp.h"
#include "game/mission/CMission.h"

MenuInit::MenuInit() : IoWin(kWindowName) { IoWinManager::push(this); }

void MenuInit::startScene() {
  new (MM_HERE) CMcp(nullptr, true);
  CMcp::pushMission(kSceneMission, false);
  CMission::clearTakeoffRequest();
}

IoWinResult MenuInit::update() {
  startScene();
  new (MM_HERE) MenuMain;
  return IWR_DELETE_PASS;
}
