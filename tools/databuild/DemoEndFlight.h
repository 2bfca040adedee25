// The demo's end-of-flight data:
//   menu\rcq_menu.iff     the menu of the end screens: a dark screen with
//                         three buttons, 1 retry, 2 continue, 3 quit (the
//                         screen draws its title over it)
//   the appearances "ejectpod" (the escape pod, a small orange sphere),
//   "sar" and "aaceship" (the rescue ships, hulls in white and in green)
//   audio\soundfx 12      the ejection's bang (a noise burst)
//   movie\0090.wve        the death movie the demo mission queues before each
//                         flight: 8 s of a dark red screen with a white
//                         bar growing across it, and a tune
// The rescue's tractor beam (71) and arrival (79) play the cockpit's lock
// tone and the landing's approach, which the demo has already.
//
// "endflight.rsp" plays the demo headless to a death in the flight (the own
// ship destroyed in debug mode), the death camera, the menu and its retry,
// back in the hangar; then a second death whose continue plays the death
// movie and then the end sequence. Its shots are "endflight-NN-<screen>.bmp".
// "eject.rsp" plays it to an ejection (Control+E), the card "Later...",
// the rescue and the hangar after it ("eject-NN-<screen>.bmp").
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr const char* kDemoEndFlightMenu = "rcq_menu";
constexpr int32_t kDemoEjectSample = 12;
constexpr int32_t kDemoDeathMovie = 90;
// Where the menu's buttons are (centres, on a 640 x 480 screen).
constexpr int32_t kDemoEndButtonX = 320;
constexpr int32_t kDemoRetryButtonY = 211;
constexpr int32_t kDemoContinueButtonY = 251;
constexpr int32_t kDemoQuitButtonY = 291;
// The scripts' frames (32 a second) around a death: the death camera runs
// 160 steps (5 s) before the menu; the menu's Retry has loaded the
// automatic save and drawn its rooms this long after the click's release;
// after Continue's release the death movie is under way (its start waits
// for its first blocks), and kDemoDeathMovieOver later well over.
constexpr int32_t kDemoDeathCameraFrames = 160;
constexpr int32_t kDemoRetryFrames = 64;
constexpr int32_t kDemoDeathMovieShot = 40;
constexpr int32_t kDemoDeathMovieOver = 360;
// The menu's ground and the death movie's.
constexpr uint8_t kDemoEndMenuGround[3] = {24, 16, 40};
constexpr uint8_t kDemoDeathMovieGround[3] = {150, 20, 20};

// menu\rcq_menu.iff.
std::vector<uint8_t> demoEndFlightMenuFile();
// What the end screens read, by path (the menu, the fonts "ansi08" of its
// buttons and "eurose20" of the title, the pod and the rescue ships), for tests that open them in a directory of
// their own.
std::vector<std::pair<std::string, std::vector<uint8_t>>> demoEndFlightFiles();
void addDemoEndFlight(TreWriter& archive);

enum class DemoEndFlightScreen {
  kHangar,
  kCockpit,
  kDeathCamera,
  kMenu,
  kLater,   // the eject screen's card
  kRescue,  // the rescue ship and the pod
  kMovie,
  kSeriesEnd,  // the end sequence, after the death movie
};
struct DemoEndFlightShot {
  std::string fileName;
  DemoEndFlightScreen screen;
};
std::vector<DemoEndFlightShot> demoEndFlightShots();
std::vector<DemoEndFlightShot> demoEjectShots();
// "endflight.rsp" and its script "endflight.txt", "eject.rsp" and
// "eject.txt".
std::vector<DemoTextFile> demoEndFlightTextFiles();

}  // namespace databuild
