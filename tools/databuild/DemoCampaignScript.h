// The demo campaign played headless through its screens as a player goes
// through them, with a screen shot of each: "campaign.rsp" runs the script
// "campaign.txt". In the hangar the mouse hovers over the bar door, a click
// on the mission computer plays its movie (Escape skips it), the bar door
// leads to the bar and its door back; the launch pad leaves the rooms for
// the briefing, Escape for the flight: the launch in the cockpit, the
// hostiles destroyed in debug mode, the autopilot and the landing. The end
// of the flight ends the mission and the demo series: "Flight complete"
// with the kills, after its hold a key to the last picture and a key that
// ends the game.
#pragma once

#include <string>
#include <vector>

#include "databuild/DemoData.h"

namespace databuild {

enum class DemoCampaignScreen {
  kHangar,
  kHover,  // the hangar, the cursor over the bar door: its hover animation and label
  kMovie,
  kBar,
  kLaunchPad,  // the hangar, the cursor over the launch pad
  kBriefing,
  kCockpit,  // the launch from the carrier
  kFlightComplete,
  kThanks,  // the last picture
};

struct DemoCampaignShot {
  std::string fileName;  // "campaign-01-hangar.bmp"
  DemoCampaignScreen screen;
};
// In the order the script takes them.
std::vector<DemoCampaignShot> demoCampaignShots();
// "campaign.rsp" and "campaign.txt".
std::vector<DemoTextFile> demoCampaignTextFiles();

}  // namespace databuild
