// MenuSceneMission: a flight scene made from a mission file without the
// mission's script: the main menu's background, the simulator's flights, a
// start mission named by the option "mission". It reads the file as a
// mission does, shows sector 0 as a flight and ends when the flight ends
// (or when the series controller ends it). The series controller makes it
// with CMcp::pushMission; it pushes itself, and its destruction takes its
// node off the controller's mission stack. It cannot be saved.
//
// Until the sector loader joins, the flight is the demo flight (CMission.h).
// Main thread only.
#pragma once

#include "game/mission/CMission.h"

class MenuSceneMission : public CMission {
 public:
  // keepCockpit clear: the flight shows no cockpit structure or gauges.
  explicit MenuSceneMission(const char* fileName, bool keepCockpit = true);
  ~MenuSceneMission() override;

  IoWinResult update() override;
  bool isMenuScene() const override { return true; }

 private:
  uint8_t keepCockpit = 1;
};
