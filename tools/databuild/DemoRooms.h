// The demo mission's two front-end rooms (room files of RoomWriter.h; the
// pictures are drawn here at build time):
//
//   mission\hangar.rm    room 0: the hangar deck, with three hotspots: the
//                        door to the bar (GF_LoadRoom), the launch pad
//                        (GF_Exit: leaves the rooms; Tab from the room's
//                        start selects it) and the mission computer (plays
//                        movie 170); then the star chart (the stellar map),
//                        the squadron's board (the kill board), the
//                        simulator pod and the ship viewer (the object
//                        viewer)
//   mission\bar.rm       room 1: the bar, with its door back to the hangar
//                        and three terminals: save, load and the service
//                        history
//   gameflow\hangar.iff, gameflow\bar.iff       the 640 x 480 backgrounds
//   gameflow\hdoor.iff, gameflow\hcomp.iff, gameflow\hpad.iff,
//   gameflow\bdoor.iff   the hotspots' animations, 12 frames each: idle
//                        0 to 3 (a slow pulse), hover 4 to 7 (bright) and
//                        fidget 8 to 11 (a sweep now and then)
//
// The labels are entries of the language section "Gameflow" in the
// language file "gameflow" (tools/text/english.txt): 0 Hangar, 1 Bar,
// 2 Mission computer, 3 Launch, 4 to 10 the front end's screens. The hotspots' click functions are the demo
// mission's (DemoCampaign.cpp): kDemoToBarFunction and the others below.
// The rooms' loops are the demo's samples 60 (hangar) and 59 (bar).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/RoomWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr const char* kDemoHangarRoom = "hangar.rm";
constexpr const char* kDemoBarRoom = "bar.rm";
// The hotspots by name (ids are the names' CRCs).
constexpr const char* kDemoBarDoorHotspot = "BarDoor";
constexpr const char* kDemoComputerHotspot = "Computer";
constexpr const char* kDemoLaunchHotspot = "LaunchPad";
constexpr const char* kDemoHangarDoorHotspot = "HangarDoor";
constexpr const char* kDemoStellarMapHotspot = "StarChart";
constexpr const char* kDemoKillBoardHotspot = "KillBoard";
constexpr const char* kDemoSimulatorHotspot = "Simulator";
constexpr const char* kDemoObjectViewerHotspot = "ShipViewer";
constexpr const char* kDemoSaveHotspot = "SaveTerminal";
constexpr const char* kDemoLoadHotspot = "LoadTerminal";
constexpr const char* kDemoHistoryHotspot = "HistoryTerminal";
// The click functions, in the demo mission's script.
constexpr const char* kDemoToBarFunction = "GoToBar";
constexpr const char* kDemoToHangarFunction = "GoToHangar";
constexpr const char* kDemoComputerFunction = "PlayBriefingMovie";
constexpr const char* kDemoLaunchFunction = "LeaveRooms";
constexpr const char* kDemoStellarMapFunction = "OpenStellarMap";
constexpr const char* kDemoKillBoardFunction = "OpenKillBoard";
constexpr const char* kDemoSimulatorFunction = "OpenSimulator";
constexpr const char* kDemoObjectViewerFunction = "OpenObjectViewer";
constexpr const char* kDemoSaveFunction = "OpenSaveGame";
constexpr const char* kDemoLoadFunction = "OpenLoadGame";
constexpr const char* kDemoHistoryFunction = "OpenHistory";
// Where the cursor finds the star chart (its middle).
constexpr int32_t kDemoStarChartX = 510;
constexpr int32_t kDemoStarChartY = 100;
// Where the scripts click the hangar's launch pad and kill board, and the
// doors between the hangar and the bar (on each hotspot).
constexpr int32_t kDemoLaunchPadX = 530, kDemoLaunchPadY = 400;
constexpr int32_t kDemoKillBoardX = 215, kDemoKillBoardY = 95;
constexpr int32_t kDemoBarDoorX = 100, kDemoBarDoorY = 260;
constexpr int32_t kDemoHangarDoorX = 540, kDemoHangarDoorY = 260;
constexpr int32_t kDemoRoomMovie = 170;
constexpr int32_t kDemoSpotFrames = 12;

RoomSource demoHangarRoom();
RoomSource demoBarRoom();

struct DemoRoomFile {
  std::string path;  // archive path, "mission\hangar.rm"
  std::vector<uint8_t> bytes;
};
// The room files and their pictures.
std::vector<DemoRoomFile> demoRoomFiles();
void addDemoRooms(TreWriter& archive);

}  // namespace databuild
