// The demo's main menu (the game's MenuMain and its scene):
//
//     menu\menumain.iff     FORM MENU {INFO, seven FORM "3DT " lines, FORM
//                           BITM {NAME mmframe}, SAMP}
//     menu\mmframe.iff      the frame drawn over the letters
//     mesh\font3d\ovr1_XX   one letter mesh per character code XX (upper
//                           case), the glyph of DejaVu Sans Bold rendered
//                           by FreeType and its covered cells extruded
//     mission\mainmenu.mis  the scene behind the menu: fighters of two
//                           sides fighting past a neutral, invulnerable
//                           player ship (sector mmscene.sct)
//     audio\soundfx         the menu's effects 14, 70, 103 and its sound
//
// The lines' texts are strings 200 to 206 of "menutext"/"Menu"
// (tools/text/english.txt); each line's advances come from the same glyphs.
// The start files "mainmenu.rsp" (the menu, its letters, the arrows and a
// new game into the demo series' first room), "mainmenu-quit.rsp" (quit
// from the menu) and "mainmenu-continue.rsp" (continue: the automatic save
// loaded, or the menu kept when there is none) run headless with screen
// shots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/TreWriter.h"

namespace databuild {

// One FORM "3DT " line.
struct MenuMainLine {
  int32_t textNumber = 0;
  float reserved = 0.0f;
  float zoomMin = 0.0f;
  float zoomMax = 0.0f;
  float distanceMin = 0.0f;
  float distanceMax = 0.0f;
  float spinMin = 0.0f;
  float spinMax = 0.0f;
  std::vector<float> spacing;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float scale = 1.0f;
};

struct MenuMainSource {
  int32_t info = 1;
  std::vector<MenuMainLine> lines;
  std::string background;  // empty: no FORM BITM
  int32_t sample = -1;     // below 0: no SAMP
};

// The file FORM MENU of the source.
std::vector<uint8_t> menuMainFile(const MenuMainSource& source);

constexpr int32_t kMainMenuFirstText = 200;
constexpr int32_t kMainMenuLines = 7;
constexpr int32_t kMainMenuSound = 104;
constexpr const char* kMainMenuBackground = "mmframe";

// The demo's menu, its letters' advances measured on the texts of
// tools/text/english.txt.
MenuMainSource demoMainMenu();
// The menu file, the frame, the letter meshes, the sounds and the scene.
void addDemoMainMenu(TreWriter& archive);

// A headless run that starts at the main menu (32 frames a second): the
// splashes skipped (DemoScript::skipSplashes) go by frame 12 and the menu
// starts the frame after; its letters start at 1 s, fly in and are in place
// 2.2 s later at the latest. From the Enter on New game or Continue the
// game's first room is drawn within kDemoMainMenuStartFrames.
constexpr int32_t kDemoMainMenuFlyingFrame = 60;
constexpr int32_t kDemoMainMenuInPlaceFrame = 150;
constexpr int32_t kDemoMainMenuStartFrames = 120;

enum class MainMenuShot { kFlyingIn, kInPlace, kArrows, kFirstRoom, kQuitted, kContinued };
struct MainMenuShotEntry {
  const char* fileName;
  MainMenuShot what;
};
std::vector<MainMenuShotEntry> demoMainMenuShots();
std::vector<DemoTextFile> demoMainMenuTextFiles();

// The fuzz target's seeds (<corpus>/menumain: the demo menu and a small
// one) and its files (<corpus>/menumain-files: "menutext" with strings 0
// to 3, the letters A, B and blank, the frame).
void writeMainMenuSeeds(const std::filesystem::path& corpus);

}  // namespace databuild
