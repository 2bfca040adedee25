/*
 * Holds the demo campaign as texts and, in addDemoCampaign, parses them and writes the series,
 * mission and disc layout files. The series program runs the mission by its index, and the mission
 * text carries the functions that the rooms' hotspots and the two briefing actors call. The parts
 * find each other by name: "demo.mis" must agree between the series, the layout and the archive
 * path, and the actors' BriefHawk and BriefRaiders must be functions of the mission text. The
 * compiler sees only strings, so a mistake in a script cannot show before the builder runs.
 */
#include "databuild/DemoCampaign.h"

#include "databuild/CampaignWriter.h"
#include "databuild/SectorWriter.h"

namespace databuild {

// The one "mission" line is index 0, the value put in s0 before MCP_RunMission. SeriesStage is 1
// while the mission runs and 2 once it has returned, so the flag tells how far the series has
// come. The function has no loop: after the second assignment it ends, and the series with it.
const char* const kDemoSeriesText = R"(; The demo series: one mission, then the end of the series.
program SeriesMain
mission demo.mis

flags
  long SeriesStage 0
end

crcs
  SeriesMain
  SeriesStage
end

; Commands take operands: s0 is a scratch word holding the mission index.
function SeriesMain
  _Assign_Fi SeriesStage, 1
  _Assign_Fi s0, 0
  MCP_RunMission s0
  _Assign_Fi SeriesStage, 2
end
)";

// MissionMain tests Flights after Fly has raised it: 1 goes back to top, 2 falls through to the
// debriefing. Fly copies result into HitPoints before MS_MissionSuccess sets it anew for Won.
// SectorPlayer resets s6 and s7 on each pass, because the carrier test shrinks s6 from 1000000 to
// 2000 and s7 marks a hostile found in that pass alone. SectorHostile uses s1 = 1 both as its side
// and to activate itself, so a new side value needs its own assignment. The endless loops wait a
// second on each pass.
const char* const kDemoMissionText = R"(; The demo mission: rooms, briefing and a flight, twice; then the
; debriefing, whose Escape ends the mission.
program MissionMain
room hangar.rm
room bar.rm
sector patrol.sct

flags
  long Visits 0
  long Flights 0
  long HitPoints 0
  long Won 0
end

crcs
  MissionMain
  player
  wingman
  bandit1
  bandit2
  bandit3
  bandit4
  carrier
  landing
  nav1
  nav2
  sun
  Hawk
  Raiders
  Fly
  Visits
  Flights
  HitPoints
  Won
end

; Room and sector numbers are operands too: s0 holds 0.
function MissionMain
  _Assign_Fi s0, 0
top:
  MS_RunGameflow s0
  _Add_FFi Visits, Visits, 1
  MS_RunBriefing
  _Call_ii Fly, 0
  _Compare_Fii Flights, <, 2
  _If_F cond
  {
    _Goto top
  }
  MS_RunDebriefing
  MS_Exit
end

; The flight starts with the launch from the sector's "carrier": an object's
; number is the CRC of its name. A death in the flight offers the death
; movie (DemoEndFlight.h) before the end of the series.
function Fly
  MS_DeathMovieQueueClear
  _Assign_Fi s0, 90
  MS_DeathMovieQueueAdd s0
  _Assign_Fi s0, carrier
  MS_ShowTakeoffSequence s0
  _Assign_Fi s0, 0
  MS_RunSpaceflight s0
  _Add_FFi Flights, Flights, 1
  MS_GetPlayerHitPoints
  _Assign_FF HitPoints, result
  MS_MissionSuccess
  _Assign_FF Won, result
end

; The sector's objects (DemoSector.h). Flag 3 is an object's side: 0 the
; player's friends, 1 the hostiles. The ships wake and fly the fighter AI;
; the player lands on the landing carrier once within 2000 of it. Once no
; hostile is left, a player back within 2000 of the launch carrier ends the
; flight (the mission goes on to its rooms).
function SectorPlayer
  _Assign_Fi s0, 3
  _Assign_Fi s1, 0
  SF_SetObjectFlag s0, s1
  _Assign_Fi s0, 1
  _Assign_Fi s2, 0
  _Assign_Fi s3, landing
  _Assign_Fi s5, 0
sectorplayer:
  SF_GetDistance s3
  _Compare_Fii result, <, 2000
  _If_F cond
  {
    SF_ExitLand s3, s2
  }
  _Assign_Fi s6, 1000000
  _Assign_Fi s7, 0
  _Assign_Fi s4, bandit1
  SF_WithinRangeObj s4, s5, s6
  _If_F result
  {
    _Assign_Fi s7, 1
  }
  _Assign_Fi s4, bandit2
  SF_WithinRangeObj s4, s5, s6
  _If_F result
  {
    _Assign_Fi s7, 1
  }
  _Assign_Fi s4, bandit3
  SF_WithinRangeObj s4, s5, s6
  _If_F result
  {
    _Assign_Fi s7, 1
  }
  _Assign_Fi s4, bandit4
  SF_WithinRangeObj s4, s5, s6
  _If_F result
  {
    _Assign_Fi s7, 1
  }
  _Compare_Fii s7, ==, 0
  _If_F cond
  {
    _Assign_Fi s4, carrier
    _Assign_Fi s6, 2000
    SF_WithinRangeObj s4, s5, s6
    _If_F result
    {
      SF_SetMissionSuccess
      SF_Exit
    }
  }
  AI_WaitSeconds s0
  _Goto sectorplayer
end

function SectorFriend
  _Assign_Fi s0, 3
  _Assign_Fi s1, 0
  SF_SetObjectFlag s0, s1
  _Assign_Fi s1, 1
  SF_ActivateSelf s1
  _Assign_Fi s0, 1
sectorfriend:
  AI_WaitSeconds s0
  _Goto sectorfriend
end

function SectorHostile
  _Assign_Fi s0, 3
  _Assign_Fi s1, 1
  SF_SetObjectFlag s0, s1
  SF_ActivateSelf s1
  _Assign_Fi s0, 1
sectorhostile:
  AI_WaitSeconds s0
  _Goto sectorhostile
end

; The wingman reports in (a helmet comm: DemoComms.h) once the launch is
; well over.
function SectorWingman
  _Assign_Fi s0, 3
  _Assign_Fi s1, 0
  SF_SetObjectFlag s0, s1
  _Assign_Fi s1, 1
  SF_ActivateSelf s1
  _Assign_Fi s0, 15
  AI_WaitSeconds s0
  _Assign_Fi s0, 45
  AI_SendComm s0
  _Assign_Fi s0, 1
sectorwingman:
  AI_WaitSeconds s0
  _Goto sectorwingman
end

; Nav 2, the landing carrier's sphere, is where the autopilot goes; once
; the player is inside it the sphere wakes, and a patrol of two friendly
; fighters (ship type 0, pilots 3 and 8) joins him there.
function SectorNavSpawn
  _Assign_Fi s0, 2
  NAV_SetPlayerNav s0
  _Assign_Fi s0, 1
  _Assign_Fi s1, player
navspawnwait:
  AI_WaitSeconds s0
  NAV_WithinSphere s1
  _Compare_Fii result, ==, 0
  _If_F cond
  {
    _Goto navspawnwait
  }
  NAV_ActivateSelf
  AI_WaitSeconds s0
  _Assign_Fi s1, 0
  _Assign_Fi s2, 3
  _Assign_Fi s3, 0
  _Assign_Fi s4, 6400
  _Assign_Fi s5, 300
  _Assign_Fi s6, 12000
  NAV_CreateShip s1, s2, s3, SectorFriend, 11, s4, s5, s6
  _Assign_Fi s2, 8
  _Assign_Fi s4, 6500
  NAV_CreateShip s1, s2, s3, SectorFriend, 11, s4, s5, s6
navspawnidle:
  AI_WaitSeconds s0
  _Goto navspawnidle
end

; Nav 2, the landing carrier's sphere, is where the autopilot goes.
function SectorNav
  _Assign_Fi s0, 2
  NAV_SetPlayerNav s0
  _Assign_Fi s0, 1
sectornav:
  AI_WaitSeconds s0
  _Goto sectornav
end

; The rooms' hotspots (DemoRooms.h). A script names a room by the CRC of
; its file name.
function GoToBar
  _Assign_Fi s0, bar.rm
  GF_LoadRoom s0
end

function GoToHangar
  _Assign_Fi s0, hangar.rm
  GF_LoadRoom s0
end

function PlayBriefingMovie
  _Assign_Fi s0, 170
  SYS_PlayMovie s0
end

function LeaveRooms
  GF_Exit
end

; The front end's screens from the rooms' hotspots.
function OpenStellarMap
  GF_RunStellarMap
end

function OpenKillBoard
  GF_RunKillboard
end

function OpenSimulator
  GF_RunTrainingSimulator
end

function OpenObjectViewer
  GF_RunObjectViewer
end

function OpenSaveGame
  GF_SaveGame
end

function OpenLoadGame
  GF_LoadGame
end

function OpenHistory
  GF_History
end

; The briefing's actors, the mission's own objects of its sector (below).
; The player's wing: the camera backs off to show both actors, then a
; fighter shape typing its name, the voice-over and the closing-ring
; animation, then the flight to the patrol point.
function BriefHawk
  _Assign_Fi s0, -1500
  _Assign_Fi s1, 1
  BRIEF_SetZoomSeconds s0, s1
  _Assign_Fi s0, 9
  BRIEF_SetAppearance s0
  BRIEF_Activate
  _Assign_Fi s0, 4
  BRIEF_DisplayName s0
  _Assign_Fi s0, 1
  _Assign_Fi s1, 1
  _Assign_Fi s2, 4
  BRIEF_Voiceover s0, s1, s2
  _Assign_Fi s0, 0
  _Assign_Fi s1, 50
  _Assign_Fi s2, 50
  _Assign_Fi s3, 8
  _Assign_Fi s4, 1
  BRIEF_PlayBitmapAnimation s0, s1, s2, s3, s4
  _Assign_Fi s0, 150
  _Assign_Fi s1, 0
  _Assign_Fi s2, 150
  _Assign_Fi s3, 6
  _Assign_Fi s4, 0
  BRIEF_GotoPointSeconds s0, s1, s2, s3, s4
  _Assign_Fi s0, 3
  BRIEF_WaitSeconds s0
  BRIEF_Exit
end

; The raiders: a marker square with its name, closing in after two seconds.
function BriefRaiders
  _Assign_Fi s0, 1
  BRIEF_SetAppearance s0
  _Assign_Fi s0, 30
  BRIEF_SetSize s0
  BRIEF_Activate
  _Assign_Fi s0, 1
  BRIEF_DisplayName s0
  _Assign_Fi s0, 2
  BRIEF_WaitSeconds s0
  _Assign_Fi s0, 250
  _Assign_Fi s1, 0
  _Assign_Fi s2, 250
  _Assign_Fi s3, 7
  _Assign_Fi s4, 0
  BRIEF_GotoPointSeconds s0, s1, s2, s3, s4
  _Assign_Fi s0, 100000
  BRIEF_WaitSeconds s0
end
)";

namespace {

// The mission's own objects of its sector: briefing actors only (kind 31,
// of which the flight makes nothing), flag 0 with their colour and program.
const char* const kDemoBriefingObjectsText = R"(object mark Hawk 0 0 0 31
  BriefingData i32 0 f32 0.3 0.7 1
  0xded3032d text32 BriefHawk
end
object mark Raiders 1000 0 1000 31
  BriefingData i32 0 f32 1 0.3 0.2
  0xded3032d text32 BriefRaiders
end
)";

}  // namespace

// Entry 1 is the series "wrapup" of DemoCredits.h.
const char* const kDemoLayoutText = "1 demo.mis demo\n1 wrapup.mis wrapup\n";

// Call this once for an archive, since a duplicate archive name is a builder mistake
// (DataBuildError.h). The three files do not depend on the order in which they are added.
void addDemoCampaign(TreWriter& archive) {
  // The series goes straight from text to bytes, as nothing has to be added to it in between.
  archive.add("mission\\demo.srs", seriesFile(parseSeriesText(kDemoSeriesText, "demo.srs"), "demo.srs"));
  // The parsed mission is kept in a variable because its sector objects come from a separate text
  // and must be filled in before missionFile writes it.
  MissionSource mission = parseMissionText(kDemoMissionText, "demo.mis");
  // The actors are written in the sector text form, and just the parsed objects are taken from it.
  // The list holds one block, to go with the mission's one "sector" line; a second sector would
  // need a block of its own in the same order. The assignment replaces the whole list, so blocks
  // set earlier would be lost.
  mission.sectorObjects = {sectorObjectsBytes(parseSectorText(kDemoBriefingObjectsText, "demo.mis objects").objects)};
  archive.add("mission\\demo.mis", missionFile(mission, "demo.mis"));
  // The layout names two missions, but only demo.mis is added here; wrapup.mis has to reach the
  // archive by another call. Entries count from 0 by their line, so a new one belongs at the end,
  // or "wrapup" would no longer be entry 1.
  archive.add("game\\cdlayout.iff", discLayoutFile(parseDiscLayoutText(kDemoLayoutText, "cdlayout")));
}

}  // namespace databuild
