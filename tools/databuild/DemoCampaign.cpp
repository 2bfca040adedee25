#include "databuild/DemoCampaign.h"

#include "databuild/CampaignWriter.h"

namespace databuild {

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

const char* const kDemoMissionText = R"(; The demo mission: rooms, briefing and a flight, twice.
program MissionMain
room hangar.rm
sector patrol.sct

flags
  long Visits 0
  long Flights 0
  long HitPoints 0
end

crcs
  MissionMain
  Fly
  Visits
  Flights
  HitPoints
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
  MS_Exit
end

function Fly
  _Assign_Fi s0, 0
  MS_RunSpaceflight s0
  _Add_FFi Flights, Flights, 1
  MS_GetPlayerHitPoints
  _Assign_FF HitPoints, result
end
)";

const char* const kDemoLayoutText = "1 demo.mis demo\n";

void addDemoCampaign(TreWriter& archive) {
  archive.add("mission\\demo.srs", seriesFile(parseSeriesText(kDemoSeriesText, "demo.srs"), "demo.srs"));
  archive.add("mission\\demo.mis", missionFile(parseMissionText(kDemoMissionText, "demo.mis"), "demo.mis"));
  archive.add("game\\cdlayout.iff", discLayoutFile(parseDiscLayoutText(kDemoLayoutText, "cdlayout")));
}

}  // namespace databuild
