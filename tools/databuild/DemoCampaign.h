// The demo's campaign: the series "demo" (mission\demo.srs), its one mission
// "demo.mis" (mission\demo.mis) and the disc layout (game\cdlayout.iff).
//
// The series program runs mission 0 and ends. The mission's program walks
// its states twice over: the rooms, the briefing, then a flight (from a
// called function, so a saved "replay" waits inside it), and ends; its
// flags count the visits to the rooms and the flights. Its two rooms are
// DemoRooms.h's; the rooms' hotspot functions are in its script.
// Its own block of its sector holds the briefing's two actors (kind 31:
// the flight makes nothing of them), whose functions are in its script too.
#pragma once

#include <string>

#include "databuild/TreWriter.h"

namespace databuild {

// The scripts in the builder's text forms (CampaignWriter.h).
extern const char* const kDemoSeriesText;
extern const char* const kDemoMissionText;
extern const char* const kDemoLayoutText;

// Adds the three files to the archive.
void addDemoCampaign(TreWriter& archive);

}  // namespace databuild
