// The demo's credits, winning end and debriefing data, and the headless
// runs that show them:
//
//   menu\credit_l.iff   the credits of the main menu's credits item (FORM CRED)
//   menu\credit_w.iff   the credits of the winning end, for the left third
//   menu\credbitm.iff   the picture under the main menu's credits
//   font\mikity12.iff   the credits' font
//   menu\debrief.iff    the objectives viewer's menu: its frame, the list's
//                       box and the button that closes it (event 9999)
//   mission\wrapup.srs, mission\wrapup.mis, mission\wrapup.iff
//                       the series "wrapup": the demo mission's rooms and
//                       flight, then its debriefing (the objectives viewer)
//
// The texts are the language file "Credits" (section "Credits",
// tools/text/english.txt) and "msnames" ("Mission Names") and "objectiv"
// ("Objectives": 1 to 9 the viewer's words, from 10 the objectives) of
// tools/text/pilots.txt.
//
// Credits file (FT_MENU):
//     FORM CRED {
//       FORM TITL | FORM NAME {
//         CHUNK MVMT { int32 x, y, dx, dy }
//         CHUNK TEXT { int32 text number in "Credits" }
//       } ...
//     }
//
// Beside the archives: "credits.rsp" (the test page "credits": the credits
// scrolling, R restarting them), "wrapup.rsp" (the series "wrapup": the
// stellar map from its hotspot, the flight, the objectives viewer and the
// kill count) and "winning.rsp" (the demo series to a death whose Continue
// ends in the winning end), each with its script and screen shots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/TreWriter.h"

namespace databuild {

struct CreditLineSource {
  std::string kind = "NAME";  // the FORM's type: TITL or NAME
  int32_t x = 0;
  int32_t y = 0;
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t text = 0;
  bool movement = true;  // write MVMT
  bool textChunk = true;  // write TEXT
};

std::vector<uint8_t> creditsFile(const std::vector<CreditLineSource>& lines);

// The demo's two credits files' lines.
std::vector<CreditLineSource> demoLosingCredits();
std::vector<CreditLineSource> demoWinningCredits();
// The text numbers of "Credits" the demo has (0 to count - 1).
constexpr int32_t kDemoCreditsTexts = 12;

// The headless runs' screens, in the order their scripts take them.
enum class DemoCreditsScreen {
  kCredits,       // the main menu's credits scrolling
  kCreditsAgain,  // the same after R
  kStellarMap,    // the stellar map over the hangar
  kObjectives,    // the objectives viewer after the flight
  kKills,         // the kill-count splash after the series
  kWinningCredits,  // the winning credits beside the main-menu scene
};
struct DemoCreditsShot {
  std::string fileName;
  DemoCreditsScreen screen;
};
std::vector<DemoCreditsShot> demoCreditsShots();  // credits.rsp
std::vector<DemoCreditsShot> demoWrapupShots();   // wrapup.rsp
std::vector<DemoCreditsShot> demoWinningShots();  // winning.rsp

void addDemoCredits(TreWriter& archive);
// "credits.rsp", "wrapup.rsp", "winning.rsp" and their scripts.
std::vector<DemoTextFile> demoCreditsTextFiles();
// The fuzz corpus <corpus>/credits.
void writeCreditsSeeds(const std::filesystem::path& corpus);

}  // namespace databuild
