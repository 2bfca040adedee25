/*
 * Runs a menu screen with a turning ship in a 3D window, and starts the chosen mission. The menu's
 * shared integers hold the player's choices; update() copies the ship choice to
 * CMission::simulatorShip and rebuilds the model when it changes. sendEvent() only notes a close
 * or a start, and the next processEvent() carries it out. The constructor and destructor must stay
 * paired, since they push and pop the cursor mode and raise and lower CMission::simulatorMission.
 */
#include "game/frontend/SimulatorMenu.h"

#include <cstdio>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/ObjectList.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/MenuResource.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/ObjectPosition.h"
#include "game/frontend/CViewerObjectManager.h"
#include "game/mission/CMcp.h"
#include "game/mission/CMission.h"
#include "game/mission/CampaignHooks.h"
#include "platform/win95/Wind.h"

namespace {

// The menus' cursor, while the screen is open.
constexpr int32_t kCursorMode = 3;
constexpr int32_t kCameraLists = 1;
// The light and the ship.
constexpr int32_t kListCapacity = 2;
// A white light of full intensity.
constexpr float kLightColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kShipDistanceInRadii = 2.0f;
constexpr int32_t kFileNameRoom = 32;

}  // namespace

// The sum is made in 64 bits so that a huge choice cannot overflow. With the offset, choice 3
// gives entry 10, while choice 9 gives 16, past the table, and current is kept. Without it the
// whole table is still allowed, so choice 9 gives entry 9.
int32_t SimulatorMenu::shipIndexFor(int32_t choice, bool developer, int32_t current) {
  const int64_t index = int64_t(choice) + (developer ? kDeveloperOffset : 0);
  return index >= 0 && index < kShipCount ? int32_t(index) : current;
}

std::string SimulatorMenu::missionFileName(int32_t mission) {
  char name[kFileNameRoom];
  std::snprintf(name, sizeof name, "s%i.mis", int(mission));
  return name;
}

void SimulatorMenu::install() { CampaignHooks::setOpener(CampaignHooks::kSimulator, open); }

void SimulatorMenu::open(int32_t) { new (MM_HERE) SimulatorMenu; }

SimulatorMenu::SimulatorMenu() : MenuFileElement(kMenuName) {
  Wind::pushCursorMode(kCursorMode);
  camera = new (MM_HERE) Camera(kCameraLists);
  camera->setViewport(kViewport[0], kViewport[1], kViewport[2], kViewport[3]);
  list = new (MM_HERE) ObjectList(kListCapacity, 0, true, true, kMenuName);
  camera->addObjectList(list);
  light = new (MM_HERE) Light(Light::kAmbient, kLightColor, 0.0f);
  list->insert(light);
  ++CMission::simulatorMission;
  CMission::simulatorShip = 0;
  selectedMission = findSharedInt("selectedMission");
  selectedShip = findSharedInt("varSelectedShip");
  for (const char* name : {"selectedMission", "varSelectedShip"})
    if (findSharedInt(name) == nullptr)
      Fatal("SimulatorMenu::SimulatorMenu - (DB) menu \"%s\" has no integer \"%s\"", kMenuName, name);
}

SimulatorMenu::~SimulatorMenu() {
  Wind::popCursorMode();
  --CMission::simulatorMission;
  // Taken off first, so the camera holds no pointer to the list when it is deleted.
  camera->removeObjectList(list);
  // The light and the ship go with the list.
  list->clear(true);
  delete list;
  delete camera;
}

void SimulatorMenu::takeSelectedShip() {
  if (selectedShip == nullptr) return;
  // The key flips the toggle at any time, but it counts only while debug mode is on.
  const bool developer = CSpaceflight::isDebugMode() && developerToggle;
  CMission::simulatorShip = shipIndexFor(selectedShip->getValue(), developer, CMission::simulatorShip);
}

IoWinResult SimulatorMenu::processEvent(IoWinEvent* event) {
  // The window goes at the first event after the close was noted, whatever that event is.
  if (done) return IWR_DELETE_STOP;
  if (event->type == IWE_KEY_DOWN) {
    if (event->code == kKeyEscape) return IWR_DELETE_PASS;
    if (event->code == kKeyDeveloper) developerToggle = !developerToggle;
  }
  if (chosenMission != kNoMission) {
    CMcp::pushMission(missionFileName(chosenMission).c_str(), true);
    takeSelectedShip();
    chosenMission = kNoMission;
  }
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  MenuElement::processEvent(event);
  return IWR_HANDLED;
}

// The list is emptied without deleting, because the light is used again and the old ship must be
// out of the list before it is deleted. shownShip is set even when no object could be made, so
// update() does not try again every frame.
void SimulatorMenu::showShip(int32_t index) {
  list->clear(false);
  list->insert(light);
  delete shipObject;
  shipObject = CViewerObjectManager::createViewerObject(kShipTable[index]);
  shownShip = index;
  if (shipObject != nullptr) list->insert(shipObject);
}

IoWinResult SimulatorMenu::update() {
  takeSelectedShip();
  // shownShip starts at -1, which no table entry has, so the first update always builds a ship.
  if (CMission::simulatorShip != shownShip) showShip(CMission::simulatorShip);
  if (shipObject != nullptr) {
    // turnAngle is the whole angle so far, not a step, so each frame must start from the unturned
    // ship; otherwise the turns would pile up.
    shipObject->resetOrientation();
    // A step per frame, whatever the frame's length.
    turnAngle += kTurnPerFrame;
    shipObject->yaw(turnAngle);
    shipObject->pitch(pitch);
    // The distance grows with the ship, so large and small ones fill the window alike: a radius of
    // 10 puts it at z = 20.
    setPosition(shipObject, Vector(0.0f, 0.0f, kShipDistanceInRadii * shipObject->getRadius()));
  }
  MenuElement::update();
  return IWR_HANDLED;
}

void SimulatorMenu::draw() {
  MenuElement::draw();
  // Rendered after the menu, so that the ship lies over the menu's picture.
  camera->render(true);
}

void SimulatorMenu::sendEvent(int32_t eventId, MenuElement* source) {
  MenuElement::sendEvent(eventId, source);
  if (eventId == kEventClose) {
    done = true;
  } else if (eventId == kEventStart && selectedMission != nullptr) {
    // Entries count from 1; an entry below it starts nothing.
    const int32_t mission = selectedMission->getValue() - 1;
    // The first entry, value 1, becomes mission 0 and so "s0.mis".
    if (mission >= 0) chosenMission = mission;
  }
}
