// The demo's kill board, simulator and object viewer data:
//
//   menu\killbord.iff     the kill board: three columns, the page buttons
//                         (100 all, 1000 Ironhorns, 1001 Nightjars, 1002
//                         Grey Lances, shown while that squadron has pilots),
//                         page up and down (550, 500) and close (9999)
//   menu\simulatr.iff     the simulator: mission and ship choosers, the
//                         ship's window, start (10000) and close (9999)
//   menu\objviewr.iff     the object viewer: the model's window, the entry,
//                         statistics, turn and zoom buttons, the six light
//                         sliders and close (9999)
//   game\viewobj.iff      VIEWOBJ: the simulator's fourteen ship models (the
//                         demo's four hulls with their pods, boosters and
//                         arms on their hardpoints)
//   gameflow\viewer.iff   VIEWER: the four hulls the viewer steps through
//   mission\s0.mis, s1.mis  the simulator's missions: the demo mission's
//                         file (its patrol sector) flown as a scene
//
// The texts are in tools/text/english.txt: "oviewer" (section
// "ViewerStats") and "simulatr" (section "Simulator"). The kill board plays
// the rooms' loop 59 (DemoSounds.h).
#pragma once

#include <string>
#include <vector>

#include "databuild/TreWriter.h"
#include "databuild/ViewerWriter.h"

namespace databuild {

constexpr int32_t kDemoSimulatorMissions = 2;

std::vector<ViewerObjectSource> demoViewerObjects();
std::vector<ViewerEntrySource> demoViewerEntries();
std::string demoKillBoardMenuDescription();
std::string demoSimulatorMenuDescription();
std::string demoObjectViewerMenuDescription();

void addDemoViewers(TreWriter& archive);

}  // namespace databuild
