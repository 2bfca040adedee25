#include "databuild/DemoCampaignScript.h"

#include "databuild/DemoScript.h"

namespace databuild {

namespace {

// Where the cursor goes: on the hangar's wall, its bar door, mission
// computer and launch pad; the bar's door (DemoRooms.cpp).
constexpr int32_t kWallX = 320, kWallY = 100;
constexpr int32_t kBarDoorX = 100, kBarDoorY = 260;
constexpr int32_t kComputerX = 320, kComputerY = 250;
constexpr int32_t kPadX = 530, kPadY = 400;
constexpr int32_t kHangarDoorX = 540, kHangarDoorY = 260;

// The script's frames. A hotspot's hover animation runs at 8 pictures a
// second; the movie, two seconds long, starts the frame after the click.
constexpr int32_t kSettle = 8;            // a room drawn after a click or a move
constexpr int32_t kHoverFrames = 16;      // the hover animation under way
constexpr int32_t kMovieShot = 16;        // the movie under way, far from its end
constexpr int32_t kBriefingFrames = 128;  // the briefing's first 4 s
constexpr int32_t kCockpitShot = 130;     // the launch's countdown in the cockpit
constexpr int32_t kLaunched = 396;        // the launch is over
constexpr int32_t kDebugMode = 40;        // out of the tube before the key code
// The sector's four hostiles (DemoSector.cpp): a ship that still dies may
// be the nearest one again, so there are tries to spare.
constexpr int32_t kKillTries = 9;
// The last hostile gone, the player's script ends the flight at its next
// look (once a second) and the mission shows its rooms again.
constexpr int32_t kPatrolOver = 160;
// The second flight ends at once and the mission shows its debriefing;
// Escape closes it, and the mission and the series end and show their
// picture.
constexpr int32_t kSecondFlight = 48;
constexpr int32_t kDebriefingClosed = 8;
// "Flight complete" takes keys after a hold of 3 s.
constexpr int32_t kEndGap = 8;
constexpr int32_t kCompleteHold = 160;
constexpr int32_t kEndFrames = 32;

}  // namespace

std::vector<DemoCampaignShot> demoCampaignShots() {
  using Screen = DemoCampaignScreen;
  return {
      {"campaign-01-hangar.bmp", Screen::kHangar},
      {"campaign-02-hover.bmp", Screen::kHover},
      {"campaign-03-movie.bmp", Screen::kMovie},
      {"campaign-04-hangar.bmp", Screen::kHangar},
      {"campaign-05-bar.bmp", Screen::kBar},
      {"campaign-06-hangar.bmp", Screen::kHangar},
      {"campaign-07-launchpad.bmp", Screen::kLaunchPad},
      {"campaign-08-briefing.bmp", Screen::kBriefing},
      {"campaign-09-cockpit.bmp", Screen::kCockpit},
      {"campaign-10-hangar.bmp", Screen::kHangar},
      {"campaign-11-complete.bmp", Screen::kFlightComplete},
      {"campaign-12-thanks.bmp", Screen::kThanks},
  };
}

std::vector<DemoTextFile> demoCampaignTextFiles() {
  const std::vector<DemoCampaignShot> shots = demoCampaignShots();
  size_t next = 0;
  DemoScript script;
  const auto shot = [&script, &shots, &next](int32_t frame) { script.shot(frame, shots.at(next++).fileName); };

  script.comment("The demo campaign played headless through its screens, with a screen shot of each.");
  script.comment("The game's cursor moves by the mouse's moves: each move to a place first pins it in");
  script.comment("the top left corner.");
  script.skipSplashes();
  int32_t frame = 20;
  script.comment("The hangar; the cursor over the bar door: its hover animation and its label.");
  script.pointAt(frame, kWallX, kWallY);
  shot(frame + kSettle);
  frame += kSettle + 2;
  script.pointAt(frame, kBarDoorX, kBarDoorY);
  shot(frame + kHoverFrames);
  frame += kHoverFrames + kSettle;
  script.comment("The mission computer plays its movie; Escape (down, then up) skips it.");
  script.click(frame, kComputerX, kComputerY);
  shot(frame + 4 + kMovieShot);
  frame += 4 + kMovieShot + 4;
  script.key(frame, kKeyEscape);
  shot(frame + kSettle);
  frame += kSettle + kSettle;
  script.comment("Through the bar door to the bar, and back through its door.");
  script.click(frame, kBarDoorX, kBarDoorY);
  shot(frame + 4 + kHoverFrames);
  frame += 4 + kHoverFrames + 10;
  script.click(frame, kHangarDoorX, kHangarDoorY);
  shot(frame + 4 + kHoverFrames);
  frame += 4 + kHoverFrames + 10;
  script.comment("The launch pad, and its click: the rooms are left for the briefing.");
  script.pointAt(frame, kPadX, kPadY);
  shot(frame + kHoverFrames);
  frame += kHoverFrames + 4;
  script.click(frame, kPadX, kPadY);
  frame += 4 + kBriefingFrames;
  script.comment("The briefing a few seconds in; R plays it again from its start, and Escape leaves");
  script.comment("it for the flight.");
  shot(frame);
  frame += kSettle;
  script.key(frame, kKeyR);
  frame += kSettle;
  script.key(frame, kKeyEscape);
  script.comment("The launch from the carrier, in the cockpit.");
  shot(frame + kCockpitShot);
  frame += kLaunched;
  script.comment("Debug mode (the flight screen's key code STARFIRE); Control+K destroys the nearest");
  script.comment("hostile (R), one after the other. With no hostile left and the launch carrier");
  script.comment("near, the player's script ends the flight: the mission goes back to its rooms.");
  frame = script.debugMode(frame + kDebugMode);
  frame = script.destroyHostiles(frame, kKillTries);
  frame += kPatrolOver;
  shot(frame);
  script.comment("Out again: the launch pad, the briefing left at once, and the flight, which has");
  script.comment("ended, ends again at once; after the mission's second flight its debriefing shows, and");
  script.comment("Escape closes it, which ends the mission and the demo series.");
  frame += kSettle;
  script.click(frame, kPadX, kPadY);
  frame += 4 + kBriefingFrames;
  script.key(frame, kKeyEscape);
  frame += kSecondFlight;
  script.key(frame, kKeyEscape);
  frame += kDebriefingClosed;
  script.comment("\"Flight complete\" with the kills; after its hold a key shows the last picture, and a");
  script.comment("key ends the game.");
  shot(frame);
  frame += kCompleteHold;
  script.key(frame, kKeySpace);
  shot(frame + kEndGap);
  frame += 2 * kEndGap;
  script.key(frame, kKeySpace);

  return {
      responseFile("campaign.rsp",
                   "The demo campaign played headless: the rooms, the briefing, the flight and the rooms again, "
                   "with screen shots (campaign-*.bmp).",
                   "campaign.txt", frame + kEndFrames),
      {"campaign.txt", script.text},
  };
}

}  // namespace databuild
