// SimulatorMenu: the training simulator's screen "simulatr" that a gameflow
// hotspot opens (GF_RunTrainingSimulator). The player picks a simulator
// mission and a ship; the chosen ship turns in a 3D window. Choosing a
// mission pushes the mission file "s%i.mis" as a menu scene on the series
// controller, and its ship loader gives the player the selected ship
// (CMission::simulatorShip) while a simulator screen exists
// (CMission::simulatorMission counts them).
//
// The menu must hold the shared integers "selectedMission" (1 and up: the
// mission to start, sent with id 10000) and "varSelectedShip" (0 to 6, or 0
// to 13 with the developer offset); a missing one is a fatal report. A ship
// choice outside the 14-entry table is refused: the ship shown and flown
// stays what it was. A mission choice below 1 starts nothing.
//
// Made with new (MM_HERE); it pushes itself and belongs to the window stack.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/MenuElement.h"

class Camera;
class Light;
class MenuResourceInteger;
class Object;
class ObjectList;

class SimulatorMenu : public MenuFileElement {
 public:
  static constexpr const char* kMenuName = "simulatr";
  static constexpr int32_t kShipCount = 14;
  // The viewer object of each ship of the table.
  static constexpr int32_t kShipTable[kShipCount] = {16, 18, 20, 15, 17, 19, 14, 26, 27, 2, 3, 6, 7, 1};
  // With the flight's debug mode and the toggle, the menu's choices 0 to 6
  // pick entries 7 to 13.
  static constexpr int32_t kDeveloperOffset = 7;
  static constexpr int32_t kEventClose = 9999;
  static constexpr int32_t kEventStart = 10000;
  static constexpr int32_t kKeyEscape = 1;
  static constexpr int32_t kKeyDeveloper = 30;
  static constexpr float kTurnPerFrame = 0.05f;
  static constexpr float kPitch = 0.7853982f * 0.5f;
  static constexpr int32_t kViewport[4] = {252, 71, 395, 190};
  static constexpr int32_t kNoMission = -1;

  // The table entry a menu choice picks, or current when the choice with
  // the offset falls outside the table.
  static int32_t shipIndexFor(int32_t choice, bool developer, int32_t current);
  // "s%i.mis" for the mission number.
  static std::string missionFileName(int32_t mission);

  SimulatorMenu();
  ~SimulatorMenu() override;

  // Gives CampaignHooks the opener (Game::install).
  static void install();
  static void open(int32_t argument);

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;
  void sendEvent(int32_t eventId, MenuElement* source) override;

  int32_t getChosenMission() const { return chosenMission; }
  int32_t getShownShip() const { return shownShip; }
  bool getDeveloperToggle() const { return developerToggle; }
  float getTurnAngle() const { return turnAngle; }
  Object* getShipObject() const { return shipObject; }
  Camera* getCamera() const { return camera; }

 private:
  // The ship the menu's choice selects now (CMission::simulatorShip).
  void takeSelectedShip();
  void showShip(int32_t index);

  bool done = false;
  int32_t chosenMission = kNoMission;
  MenuResourceInteger* selectedMission = nullptr;
  MenuResourceInteger* selectedShip = nullptr;
  Camera* camera = nullptr;
  ObjectList* list = nullptr;
  Object* shipObject = nullptr;
  Light* light = nullptr;
  float turnAngle = 0.0f;
  float pitch = kPitch;
  bool developerToggle = false;
  int32_t shownShip = -1;
};
