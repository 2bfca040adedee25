/*
 * Builds what the demo shows when a flight ends (menu, ejection bang, death movie, pod and rescue
 * ships) and writes the headless scripts that play through it. The data side gathers files by path
 * in demoEndFlightFiles, which addDemoEndFlight puts into the archive together with the sound and
 * the movie. The script side keeps a running frame number: each step is placed relative to the one
 * before, and ShotScript hands out the screen shot names in list order. The waits between steps
 * rest on the timings in the header and the constants here, so a change to the menu layout, the
 * movie's length or a delay has to be carried into them.
 */
#include "databuild/DemoEndFlight.h"

#include <cmath>
#include <cstdio>

#include "databuild/AppearanceWriter.h"
#include "databuild/DemoMenus.h"
#include "databuild/DemoScript.h"
#include "databuild/DemoText.h"
#include "databuild/FontWriter.h"
#include "databuild/MaterialWriter.h"
#include "databuild/MenuDescription.h"
#include "databuild/MeshGeometry.h"
#include "databuild/MovieWriter.h"
#include "databuild/SampleWriter.h"
#include "databuild/ToneSweep.h"

namespace databuild {

namespace {

std::string menuDescription() {
  // The scripts click the buttons' centres, which the header holds as constants: Retry at 255 +
  // 130 / 2 = 320 across and 200 + 22 / 2 = 211 down. Moving a button means changing its constant
  // too. The last number of each BTEV is the button's answer, 1 to 3.
  return R"(# The end-of-flight screens' menu: retry (1), continue (2), quit (3). The
# screen draws its title at the top.
ELEM rcq_menu {
  shared {
    BITM button { picture button }
    FONT label { FONT 224 224 255 "ansi08" }
  }
  children {
)" + demoMenuCursorArea() + R"(    RECT ground { rect 0 0 639 479 COLR 24 16 40 FILL }
    RECT frame { rect 200 170 439 330 COLR 120 110 170 }
    BUTT retry {
      ptwh 255 200 130 22
      BTEV 0 2 1
      children { SBIT { SBIT button } TEXT { rect 4 4 126 18 FNTS label TEXT "Retry" JSTY 3 } }
    }
    BUTT continue {
      ptwh 255 240 130 22
      BTEV 0 2 2
      children { SBIT { SBIT button } TEXT { rect 4 4 126 18 FNTS label TEXT "Continue" JSTY 3 } }
    }
    BUTT quit {
      ptwh 255 280 130 22
      BTEV 0 2 3
      children { SBIT { SBIT button } TEXT { rect 4 4 126 18 FNTS label TEXT "Quit" JSTY 3 } }
    }
  }
}
)";
}

// A bang: noise falling off fast under a low thud.
SampleSpec ejectBang() {
  // The envelope climbs to full within t = 0.005, which avoids a click at the start, and then
  // decays to about 0.05 by t = 0.5.
  return tone::sweep(0.6, 90.0, 40.0, 0.7, 12, [](double t) { return std::min(1.0, t * 200.0) * std::exp(-6.0 * t); });
}

// Dark red with a white bar growing across the middle, and a tune. Long,
// so that a headless run finds it playing whenever its start comes.
constexpr int32_t kDeathMovieSeconds = 8;
MovieSpec deathMovieSpec() {
  constexpr int32_t kWidth = 320;
  constexpr int32_t kHeight = 192;
  MovieSpec spec;
  spec.copies = false;
  // Follows the frame rate MovieSpec comes with, so the picture lasts as long as the tone made
  // from the same number of seconds.
  const int32_t count = kDeathMovieSeconds * spec.framesPerSecond;
  for (int32_t i = 0; i < count; ++i) {
    MovieFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.rgb.resize(size_t(kWidth) * kHeight * 3);
    // Multiplies before dividing, as (i + 1) / count alone would be 0 in integers until the last
    // frame. The bar reaches x = 160 halfway through and ends at 304, 16 pixels short of the right
    // edge like its start on the left.
    const int32_t barEnd = 16 + (kWidth - 32) * (i + 1) / count;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const bool bar = y >= 88 && y < 104 && x >= 16 && x < barEnd;
        uint8_t* p = &frame.rgb[(size_t(y) * kWidth + x) * 3];
        for (int c = 0; c < 3; ++c) p[c] = bar ? 255 : kDemoDeathMovieGround[c];
      }
    spec.frames.push_back(std::move(frame));
  }
  spec.audio = movieTone(double(kDeathMovieSeconds));
  return spec;
}

// Where the script points in the hangar (DemoRooms.cpp): its wall.
constexpr int32_t kWallX = 320, kWallY = 100;
// The script's frames (32 a second).
constexpr int32_t kSettle = 8;
// The death camera a second in.
constexpr int32_t kDeathCameraShot = 32;
// After Control+E: the pod leaves after 1 s and flies 5 s, "Later..." for
// 3 s, the rescue ship arrives in 5 s; 24 s in all, then the rooms.
constexpr int32_t kLaterShot = 32 + 160 + 48;
// Frame 388 after the key: past the pod's 6 s and the card's 3 s, then 100 frames into the 160 of
// the rescue ship's arrival.
constexpr int32_t kRescueShot = 32 + 160 + 96 + 100;
// 832 frames: the 24 s of the sequence and 2 s more for the rooms to come up.
constexpr int32_t kEjectFrames = 24 * 32 + 64;
// Keeps the run going a little past its last shot.
constexpr int32_t kEndFrames = 16;

}  // namespace

std::vector<uint8_t> demoEndFlightMenuFile() {
  return buildMenuFromDescription(menuDescription(), kDemoEndFlightMenu, demoMenuPictures());
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> demoEndFlightFiles() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  files.emplace_back(std::string("menu\\") + kDemoEndFlightMenu + ".iff", demoEndFlightMenuFile());
  // Picks the fonts by name; a name that matches nothing is left out silently, so a font renamed
  // in demoFonts has to be renamed here. "ansi08" is also named in the menu description.
  for (const FontSource& font : demoFonts())
    if (font.name == "eurose20" || font.name == "ansi08")
      files.emplace_back("font\\" + font.name + ".iff", fontFile(rasterizeFont(font)));
  const auto mesh = [&files](const MeshSource& source) {
    files.emplace_back(appearancePath(source.name), appearanceFile(AppearanceSource::meshOf(source)));
  };
  mesh(bubbleMesh("ejectpod", 3.0f, 10, 6, colorMaterialId(240, 140, 30)));
  mesh(hullMesh("sar", 2, colorMaterialId(230, 230, 235), colorMaterialId(200, 40, 40)));
  mesh(hullMesh("aaceship", 2, colorMaterialId(60, 160, 80), colorMaterialId(40, 40, 50)));
  return files;
}

void addDemoEndFlight(TreWriter& archive) {
  // The demo's own text set has the font.
  for (auto& [path, bytes] : demoEndFlightFiles())
    if (path.rfind("font\\", 0) != 0) archive.add(path, std::move(bytes));
  archive.add(samplePath(kDemoEjectSample), writeSample(ejectBang()));
  // Padded to four digits, so movie 90 becomes "movie\0090.wve".
  char movie[32];
  std::snprintf(movie, sizeof movie, "movie\\%04d.wve", kDemoDeathMovie);
  archive.add(movie, writeMovie(deathMovieSpec()));
}

// The order is the order in which demoEndFlightTextFiles takes its shots. A shot added or dropped
// there needs its entry added or dropped at the same place here, or the later names land on the
// wrong screens.
std::vector<DemoEndFlightShot> demoEndFlightShots() {
  using Screen = DemoEndFlightScreen;
  return {
      {"endflight-01-hangar.bmp", Screen::kHangar},        {"endflight-02-cockpit.bmp", Screen::kCockpit},
      {"endflight-03-deathcam.bmp", Screen::kDeathCamera}, {"endflight-04-menu.bmp", Screen::kMenu},
      {"endflight-05-hangar.bmp", Screen::kHangar},        {"endflight-06-menu.bmp", Screen::kMenu},
      {"endflight-07-movie.bmp", Screen::kMovie},          {"endflight-08-end.bmp", Screen::kSeriesEnd},
  };
}

std::vector<DemoEndFlightShot> demoEjectShots() {
  using Screen = DemoEndFlightScreen;
  return {
      {"eject-01-later.bmp", Screen::kLater},
      {"eject-02-rescue.bmp", Screen::kRescue},
      {"eject-03-hangar.bmp", Screen::kHangar},
  };
}

namespace {

// A script of the demo with its shots taken in order.
struct ShotScript {
  explicit ShotScript(std::vector<DemoEndFlightShot> list) : shots(std::move(list)) {}
  // Each call uses up the next name; asking for more shots than the list holds throws from at().
  void shot(int32_t frame) { script.shot(frame, shots.at(next++).fileName); }
  // From the hangar through the briefing into the flight, where debug mode
  // is typed and Control and the key pressed (D: the own ship destroyed,
  // E: eject); answers the frame of the key.
  int32_t flyAndPress(int32_t frame, int32_t key, bool cockpitShot) {
    // The launch frame is the base for both the cockpit shot and the typing of debug mode. Without
    // cockpitShot no name is used up, so the list must have no cockpit entry for that flight.
    const int32_t launch = script.leaveForFlight(frame);
    if (cockpitShot) shot(launch + kDemoCockpitFrames);
    return script.pressInDebugMode(launch, key);
  }

  DemoScript script;
  std::vector<DemoEndFlightShot> shots;
  size_t next = 0;
};

}  // namespace

std::vector<DemoTextFile> demoEndFlightTextFiles() {
  ShotScript death(demoEndFlightShots());
  // An alias, so the steps written here and the shots taken through death end up in one script
  // text, in the order of the calls.
  DemoScript& script = death.script;
  script.comment("The demo played headless to a death in the flight: the death camera, the menu and");
  script.comment("its retry back to the hangar; a second death's continue plays the death movie and");
  script.comment("then the end sequence.");
  script.skipSplashes();
  int32_t frame = 20;
  script.pointAt(frame, kWallX, kWallY);
  death.shot(frame + kSettle);
  frame += kSettle + 2;
  script.comment("The launch pad, the briefing left by Escape, the launch; debug mode (STARFIRE) and");
  script.comment("Control+D destroy the own ship.");
  frame = death.flyAndPress(frame, kKeyD, true);
  script.comment("The death camera, then the menu after 5 s; Retry loads the automatic save.");
  death.shot(frame + kDeathCameraShot);
  // The camera's 160 frames and 8 to settle: the menu is shot 168 frames after the key and clicked
  // 2 frames later.
  frame += kDemoDeathCameraFrames + kSettle;
  death.shot(frame);
  frame += 2;
  script.click(frame, kDemoEndButtonX, kDemoRetryButtonY);
  // The 4 frames cover the click up to its release, from which the header's waits count.
  frame += 4 + kDemoRetryFrames;
  death.shot(frame);
  frame += 2;
  script.comment("Out again and dead again; Continue plays the queued death movie, then the series ends.");
  frame = death.flyAndPress(frame, kKeyD, false);
  frame += kDemoDeathCameraFrames + kSettle;
  death.shot(frame);
  frame += 2;
  script.click(frame, kDemoEndButtonX, kDemoContinueButtonY);
  death.shot(frame + 4 + kDemoDeathMovieShot);
  // Waits 400 frames after the release, while the movie itself lasts 8 * 32 = 256, which leaves
  // room for a slow start.
  frame += 4 + kDemoDeathMovieShot + kDemoDeathMovieOver;
  script.comment("The end sequence.");
  death.shot(frame);
  // Taken before the ejection's script uses frame again from 20.
  const int32_t deathFrames = frame + kEndFrames;

  // The mission flies one flight afresh (a later one shows the ended
  // flight again): the ejection has a run of its own.
  ShotScript eject(demoEjectShots());
  eject.script.comment("The demo played headless to an ejection: Control+E in the flight; the pod flies off,");
  eject.script.comment("\"Later...\", the rescue ship tows it in and leaves; 24 s after the key the flight is");
  eject.script.comment("over and the mission back in its rooms.");
  eject.script.skipSplashes();
  frame = eject.flyAndPress(20, kKeyE, false);
  // Both shots count from the frame of the key, which stays in frame until the whole sequence is
  // added below.
  eject.shot(frame + kLaterShot);
  eject.shot(frame + kRescueShot);
  frame += kEjectFrames;
  eject.shot(frame);
  const int32_t ejectFrames = frame + kEndFrames;

  return {
      responseFile("endflight.rsp",
                   "The demo played to a death in the flight: the death camera, the end menu, retry and continue, "
                   "with screen shots (endflight-*.bmp).",
                   "endflight.txt", deathFrames),
      {"endflight.txt", script.text},
      responseFile("eject.rsp",
                   "The demo played to an ejection in the flight and its rescue, with screen shots (eject-*.bmp).",
                   "eject.txt", ejectFrames),
      {"eject.txt", eject.script.text},
  };
}

}  // namespace databuild
