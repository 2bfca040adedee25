/*
 * Packs credit lines into IFF bytes, builds the pictures, menu and mission that go with them, and
 * writes the timed input scripts that drive headless runs through those screens. addDemoCredits()
 * fills the archive, while demoCreditsTextFiles() returns the response files and scripts that lie
 * beside it. Both credits files come from one line table and one writer, which the fuzz seeds use
 * as well. The longer scripts keep a running frame count, so a changed delay moves everything
 * after it, the run's length included. The shot lists give file names by position and must keep
 * the order in which the scripts take them.
 */
#include "databuild/DemoCredits.h"

#include <cmath>
#include <string>

#include "databuild/BitmapWriter.h"
#include "databuild/CampaignWriter.h"
#include "databuild/DataBuildError.h"
#include "databuild/DemoCampaign.h"
#include "databuild/DemoEndFlight.h"
#include "databuild/DemoMenus.h"
#include "databuild/DemoRooms.h"
#include "databuild/DemoScript.h"
#include "databuild/FileBytes.h"
#include "databuild/FontWriter.h"
#include "databuild/IffWriter.h"
#include "databuild/IndexedCanvas.h"
#include "databuild/LanguageWriter.h"
#include "databuild/MenuDescription.h"
#include "databuild/PilotWriter.h"
#include "databuild/Typefaces.h"

namespace databuild {

namespace {

constexpr int32_t kCreditsEm = 12;
// The credits climb a pixel a frame, a line every 40 pixels.
constexpr int32_t kLineGap = 40;
constexpr int32_t kClimb = -1;
constexpr int32_t kLosingFirstY = 100;
constexpr int32_t kWinningFirstY = 240;

// Lays the lines out downwards from firstY, 40 pixels apart, with dx left at 0 so that they move
// only vertically. Line i shows string i, so kinds needs one entry per text. From a first y of 100
// the twelve lines stand at 100, 140 and so on to 540.
std::vector<CreditLineSource> demoLines(int32_t firstY) {
  // Titles, each followed by its names; the last line a title alone.
  const char* const kinds[kDemoCreditsTexts] = {"TITL", "TITL", "NAME", "TITL", "NAME", "TITL",
                                                "NAME", "TITL", "NAME", "TITL", "NAME", "TITL"};
  std::vector<CreditLineSource> lines;
  for (int32_t i = 0; i < kDemoCreditsTexts; ++i) {
    CreditLineSource line;
    line.kind = kinds[i];
    line.x = 0;
    line.y = firstY + i * kLineGap;
    line.dy = kClimb;
    line.text = i;
    lines.push_back(line);
  }
  return lines;
}

// A night sky over a ridge, smaller than the screen so that it is centred.
BitmapSource creditsBackground() {
  constexpr int32_t kPictureWidth = 560;
  constexpr int32_t kPictureHeight = 400;
  BitmapSource bitmap;
  // Entries 0 to 31 are the sky's gradient. The stars and the ridge are drawn by index further
  // down, so their two colours must stay right behind it.
  for (int i = 0; i < 32; ++i) bitmap.palette.colors.push_back({uint8_t(10 + i), uint8_t(8 + i / 2), uint8_t(40 + i * 2)});
  bitmap.palette.colors.push_back({230, 230, 200});  // 32 stars
  bitmap.palette.colors.push_back({24, 30, 20});     // 33 the ridge
  IndexedCanvas picture(kPictureWidth, kPictureHeight, 0);
  // Spreads the 32 sky colours over 400 rows: row 0 takes colour 0, row 200 colour 16 and row 399
  // colour 31 (12768 / 400 rounded down), so the gradient stops short of the stars' index 32.
  for (int32_t y = 0; y < kPictureHeight; ++y) picture.fill(0, y, kPictureWidth - 1, y, uint16_t(y * 32 / kPictureHeight));
  // The fixed seed and the 32-bit wrapping arithmetic put the stars in the same places in every
  // build. The upper bits are used because the low bits of such a generator repeat after few
  // steps.
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return int32_t((seed >> 16) % range);
  };
  for (int i = 0; i < 90; ++i) {
    // x is drawn in a statement of its own: as arguments of one call, the two draws could be
    // evaluated in either order, and the picture would then depend on the compiler.
    const int32_t x = next(kPictureWidth);
    picture.disc(x, next(300), 1.0, 32);
  }
  for (int32_t x = 0; x < kPictureWidth; ++x) {
    // The ridge's top swings between rows 310 and 350. The stars' centres lie in rows 0 to 299, so
    // the ridge covers none of them.
    const int32_t top = 330 + int32_t(std::lround(20 * std::sin(x / 40.0)));
    picture.fill(x, top, x, kPictureHeight - 1, 33);
  }
  bitmap.frames.push_back(picture.toFrame(false));
  return bitmap;
}

// A bevelled button face.
BitmapSource buttonPicture() {
  BitmapSource bitmap;
  bitmap.palette.colors = {{0, 0, 0}, {200, 210, 240}, {30, 34, 60}, {70, 84, 140}};
  // 130 by 26 is the size debriefMenu() gives the close button. The dark edges are drawn last and
  // so win the two corners they share with the light ones.
  IndexedCanvas face(130, 26, 3);
  face.fill(0, 0, 129, 0, 1);
  face.fill(0, 0, 0, 25, 1);
  face.fill(0, 25, 129, 25, 2);
  face.fill(129, 0, 129, 25, 2);
  bitmap.frames.push_back(face.toFrame(false));
  return bitmap;
}

// Returns the description that buildMenuFromDescription() turns into the menu file. The cursor
// area is spliced in ahead of the screen's own children, and the picture it needs, like the one
// called "button", is handed over by addDemoCredits().
std::string debriefMenu() {
  return R"(# The objectives viewer's screen: the frame and the list's box; the
# viewer draws the texts. The button sends 9999, which closes it.
ELEM debrief {
  shared {
    BITM button { picture button }
    FONT label { FONT 255 255 255 "ansi08" }
  }
  children {
)" + demoMenuCursorArea() + R"(    RECT background { rect 0 0 639 479 COLR 8 16 36 FILL }
    RECT frame { rect 60 60 579 419 COLR 90 110 170 }
    RECT list { rect 70 100 569 372 COLR 50 64 110 }
    BUTT close {
      ptwh 440 430 130 26
      BTEV 0 2 9999
      children {
        SBIT { SBIT button }
        TEXT { rect 4 6 126 20 FNTS label LANG objectiv Objectives TXID 9 JSTY 3 }
      }
    }
  }
}
)";
}

// The series "wrapup": the demo mission's rooms, its flight and then the
// debriefing. The mission is the demo mission with another entry.
const char* const kWrapupSeriesText = R"(; The series "wrapup": one mission, then the end.
; Its mission is entry 1 of the disc layout (after the demo's).
program SeriesMain
mission demo.mis
mission wrapup.mis

crcs
  SeriesMain
end

function SeriesMain
  _Assign_Fi s0, 1
  MCP_RunMission s0
end
)";

// Fly is called but not defined here: this text works only when appended to the demo mission, as
// wrapupMissionText() does.
const char* const kWrapupMain = R"(; The rooms, a flight, then the debriefing.
function WrapupMain
  _Assign_Fi s0, 0
  MS_RunGameflow s0
  _Call_ii Fly, 0
  MS_RunDebriefing
  MS_Exit
end
)";

// Makes the second mission out of the demo's: the program line names WrapupMain instead of
// MissionMain and that function is appended, while the rest stays as it is. A demo mission without
// the expected program line stops the build with an exception.
std::string wrapupMissionText() {
  std::string text = kDemoMissionText;
  const std::string entry = "program MissionMain";
  const size_t at = text.find(entry);
  if (at == std::string::npos) throw DataBuildError("the demo mission has no entry for the series \"wrapup\"");
  text.replace(at, entry.size(), "program WrapupMain");
  return text + "\n" + kWrapupMain;
}

// The scripts' places and frames (32 frames a second).
constexpr int32_t kPadX = 530, kPadY = 400;
// Frames left after an input for the screen to react, before a shot or the next input.
constexpr int32_t kSettle = 8;
constexpr int32_t kLaunched = 396 + 12;  // the rooms left, the launch over
constexpr int32_t kDebugDelay = 40;
constexpr int32_t kKillTries = 9;
constexpr int32_t kPatrolOver = 176;  // the flight ended, the viewer up
constexpr int32_t kKillsHold = 160;
constexpr int32_t kEndFrames = 32;
// The winning end: the briefing, the launch, debug mode; the death camera
// for 5 s before the end menu; the death movie and its end.
constexpr int32_t kBriefingFrames = 128;
constexpr int32_t kLaunchFrames = 396;
// 168 frames: the 5 s of the death camera at 32 frames a second, plus the settling time.
constexpr int32_t kDeathMenu = 160 + kSettle;
constexpr int32_t kMovieOver = 4 + 12 + 48;
constexpr int32_t kWinningShot = 96;
constexpr int32_t kCreditsShot = 48;
constexpr int32_t kCreditsRestart = 96;

}  // namespace

// Writes one form per line in the order given; an empty list gives a CRED form without lines. The
// two flags leave a chunk out, as the odd seed does with TEXT. The length check serves IFF's
// four-byte form type and does not limit the kind to TITL and NAME, which that seed also relies
// on.
std::vector<uint8_t> creditsFile(const std::vector<CreditLineSource>& lines) {
  IffForm root("CRED");
  for (const CreditLineSource& line : lines) {
    if (line.kind.size() != 4) throw DataBuildError("a credits line's kind must have four letters: " + line.kind);
    IffForm& form = root.form(line.kind);
    if (line.movement) form.chunk("MVMT").i32(line.x).i32(line.y).i32(line.dx).i32(line.dy);
    if (line.textChunk) form.chunk("TEXT").i32(line.text);
  }
  return root.bytes();
}

std::vector<CreditLineSource> demoLosingCredits() { return demoLines(kLosingFirstY); }
std::vector<CreditLineSource> demoWinningCredits() { return demoLines(kWinningFirstY); }

std::vector<DemoCreditsShot> demoCreditsShots() {
  return {{"credits-01-scroll.bmp", DemoCreditsScreen::kCredits},
          {"credits-02-restart.bmp", DemoCreditsScreen::kCreditsAgain}};
}

std::vector<DemoCreditsShot> demoWinningShots() {
  return {{"winning-01-credits.bmp", DemoCreditsScreen::kWinningCredits}};
}

// The wrapup script takes these names one after another, a name per shot, so adding, dropping or
// moving one here needs the same change there.
std::vector<DemoCreditsShot> demoWrapupShots() {
  return {{"wrapup-01-stellarmap.bmp", DemoCreditsScreen::kStellarMap},
          {"wrapup-02-objectives.bmp", DemoCreditsScreen::kObjectives},
          {"wrapup-03-kills.bmp", DemoCreditsScreen::kKills}};
}

// Several names must agree across these entries: "debrief" and "button" with the text of
// debriefMenu(), and wrapup.mis with the mission line of the series. The mission and its
// objectives share the base name "wrapup".
void addDemoCredits(TreWriter& archive) {
  archive.add("menu\\credit_l.iff", creditsFile(demoLosingCredits()));
  archive.add("menu\\credit_w.iff", creditsFile(demoWinningCredits()));
  archive.add("menu\\credbitm.iff", bitmapFile(creditsBackground()));
  archive.add("font\\mikity12.iff", fontFile(rasterizeFont({"mikity12", kDejaVuSansBold, kCreditsEm, false})));
  archive.add("menu\\debrief.iff",
              buildMenuFromDescription(debriefMenu(), "debrief", {{"button", buttonPicture()}, demoMenuCursorPicture()}));
  archive.add("mission\\wrapup.srs", seriesFile(parseSeriesText(kWrapupSeriesText, "wrapup.srs"), "wrapup.srs"));
  archive.add("mission\\wrapup.mis", missionFile(parseMissionText(wrapupMissionText(), "wrapup.mis"), "wrapup.mis"));
  archive.add("mission\\wrapup.iff", objectivesFile(demoObjectives()));
}

std::vector<DemoTextFile> demoCreditsTextFiles() {
  std::vector<DemoTextFile> files;
  {
    // The shots are at frames 48 and 98. R comes at 96, so the second shot finds the restarted
    // credits hardly moved; Escape follows at 104 and the run ends at 136.
    const std::vector<DemoCreditsShot> shots = demoCreditsShots();
    DemoScript script;
    script.comment("The main menu's credits (the test page \"credits\") scrolling, then R: from the start again.");
    script.shot(kCreditsShot, shots.at(0).fileName);
    script.key(kCreditsRestart, kKeyR);
    script.shot(kCreditsRestart + 2, shots.at(1).fileName);
    script.comment("Escape closes them.");
    script.key(kCreditsRestart + kSettle, kKeyEscape);
    const int32_t frames = kCreditsRestart + kSettle + kEndFrames;
    files.push_back({"credits.rsp",
                     "# The credits scrolling, with screen shots (credits-*.bmp).\nhostBackend=headless\n"
                     "series=demo\ntestPage=credits\nheadlessScript=credits.txt\nheadlessFrames=" +
                         std::to_string(frames) + "\n"});
    files.push_back({"credits.txt", script.text});
  }
  {
    const std::vector<DemoCreditsShot> shots = demoWrapupShots();
    size_t next = 0;
    DemoScript script;
    // Hands out the names in list order; at() throws if the script takes more shots than the list
    // has.
    const auto shot = [&script, &shots, &next](int32_t frame) { script.shot(frame, shots.at(next++).fileName); };
    script.comment("The series \"wrapup\": the stellar map from the hangar's star chart, the flight and its");
    script.comment("debriefing, then the kill count.");
    script.skipSplashes();
    // The count runs: star chart clicked at 20, map shot at 32, Enter at 40, launch pad at 48,
    // debug mode begun at 500.
    int32_t frame = 20;
    script.click(frame, kDemoStarChartX, kDemoStarChartY);
    shot(frame + 4 + kSettle);
    frame += 4 + 2 * kSettle;
    script.comment("Enter, released, closes the map; the launch pad leaves the rooms for the flight.");
    script.key(frame, kKeyEnter);
    frame += kSettle;
    script.click(frame, kPadX, kPadY);
    frame += 4 + kLaunched;
    script.comment("Debug mode; the hostiles destroyed; the player's script ends the flight and the");
    script.comment("mission shows its objectives.");
    // debugMode() and destroyHostiles() return the frame from which the script goes on, so their
    // result replaces the running count instead of being added to it.
    frame = script.debugMode(frame + kDebugDelay);
    frame = script.destroyHostiles(frame, kKillTries);
    frame += kPatrolOver;
    shot(frame);
    script.comment("Escape closes the viewer; the mission and the series end: the kill count.");
    frame += kSettle;
    script.key(frame, kKeyEscape);
    frame += 2 * kSettle;
    shot(frame);
    // The kill count stays up for 160 frames, 5 s, before the two presses of Space.
    frame += kKillsHold;
    script.key(frame, kKeySpace);
    frame += kSettle;
    script.key(frame, kKeySpace);
    // The count now becomes the run's length, so this margin must follow the last input or the run
    // would end before the input had its effect.
    frame += kEndFrames;
    files.push_back({"wrapup.rsp",
                     "# The series \"wrapup\" played headless, with screen shots (wrapup-*.bmp).\n"
                     "hostBackend=headless\nseries=wrapup\nheadlessScript=wrapup.txt\nheadlessFrames=" +
                         std::to_string(frame) + "\n"});
    files.push_back({"wrapup.txt", script.text});
  }
  {
    const std::vector<DemoCreditsShot> shots = demoWinningShots();
    DemoScript script;
    script.comment("The demo series to a death in the flight; Continue plays the death movie, then the winning");
    script.comment("end: the series closes and the winning credits scroll beside the main-menu scene.");
    script.skipSplashes();
    // Here the launch pad is clicked at 20, Escape comes at 152, and debug mode begins at 588,
    // after 396 frames of launch and 40 of delay.
    int32_t frame = 20;
    script.click(frame, kPadX, kPadY);
    frame += 4 + kBriefingFrames;
    script.key(frame, kKeyEscape);
    frame += kLaunchFrames;
    frame = script.debugMode(frame + kDebugDelay);
    // Control+D brings about the death. Continue is clicked 170 frames later, when the end menu
    // has had time to appear.
    script.controlKey(frame, kKeyD);
    frame += kDeathMenu + 2;
    script.click(frame, kDemoEndButtonX, kDemoContinueButtonY);
    // 64 frames for the death movie and its end, then 96 for the credits to scroll: the shot comes
    // 160 frames after the click.
    frame += kMovieOver + kWinningShot;
    script.shot(frame, shots.at(0).fileName);
    frame += kSettle;
    script.comment("Escape ends the credits and the scene.");
    script.key(frame, kKeyEscape);
    frame += kEndFrames;
    files.push_back({"winning.rsp",
                     "# The demo series to the winning end, with a screen shot (winning-*.bmp).\n"
                     "hostBackend=headless\nseries=demo\nheadlessScript=winning.txt\nheadlessFrames=" +
                         std::to_string(frame) + "\n"});
    files.push_back({"winning.txt", script.text});
  }
  return files;
}

// Writes three credits files, one regular and two unusual, and the language file that goes with
// them. An existing directory is accepted; one that cannot be created throws.
void writeCreditsSeeds(const std::filesystem::path& corpus) {
  const std::filesystem::path directory = corpus / "credits";
  std::filesystem::create_directories(directory);
  writeFileBytes((directory / "losing.iff").string(), creditsFile(demoLosingCredits()));
  std::vector<CreditLineSource> odd = demoWinningCredits();
  // Keeps three lines and spoils each in its own way: a kind other than TITL and NAME, a dy one
  // above the int32 minimum, and a missing TEXT chunk.
  odd.resize(3);
  odd[0].kind = "OTHR";
  odd[1].dy = -2147483647;
  odd[2].textChunk = false;
  writeFileBytes((directory / "odd.iff").string(), creditsFile(odd));
  // Built by hand because creditsFile() cannot write it: a NOTE chunk beside the lines, and an
  // XTRA chunk inside one.
  IffForm extra("CRED");
  extra.chunk("NOTE").str("skipped");
  IffForm& line = extra.form("TITL");
  line.chunk("MVMT").i32(0).i32(10).i32(1).i32(-1);
  line.chunk("TEXT").i32(1);
  line.chunk("XTRA").i32(7);
  writeFileBytes((directory / "extra.iff").string(), extra.bytes());
  // The section the lines' text numbers are checked against.
  const std::filesystem::path language = corpus / "credits-files" / "language";
  std::filesystem::create_directories(language);
  LanguageSectionSource section;
  section.language = "English";
  section.section = "Credits";
  // One string for each text number the demo's lines use, 0 to 11.
  for (int32_t i = 0; i < kDemoCreditsTexts; ++i) section.strings.push_back({"line " + std::to_string(i)});
  writeFileBytes((language / ("credits." + languageCode("English"))).string(), languageFile({section}));
}

}  // namespace databuild
