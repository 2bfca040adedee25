// The demo's game menu, quit question and option screens, menu files read
// by the screens of the same names (game/frontend/EscapeMenu.h, ExitMenu.h,
// OptionsAudioScreen.h, OptionsGraphicsScreen.h, OptionsGameScreen.h):
//
//   menu\escape.iff     a panel over the rooms or the flight; its buttons
//                       follow "varGameSituation": 0 load, options, quit;
//                       1 and 2 also abort flight and end mission
//   menu\exit.iff       "Quit the game?" with Quit and Stay
//   menu\optionsa.iff   audio and video: the four sliders, the four integers
//   menu\optionsf.iff   graphics: the thirteen switches
//   menu\optionsg.iff   gameplay: difficulty, control type, five switches
//   audio\soundfx\00000004.iff  the music slider's feedback (samples 1 and
//                       82 of the other two sliders are in the demo already)
//
// Every button also has a key (its underlined letter, typed), so that the
// headless scripts need no aiming. The widget names, shared integers and
// event numbers are the screens'; the layout is the demo's own.
//
// demoOptionsScript writes "options.rsp" and "options.txt": the demo
// campaign's hangar, Escape, the options changed and kept (OK), changed and
// dropped (Cancel), Alt+X and Stay, the flight, Escape there, the flight's
// Control+X and Stay, the flight aborted from the game menu back to the
// hangar, and Alt+X quitting the game, with a screen shot of each screen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr int32_t kDemoMusicFeedbackSample = 4;

// Where the audio screen's sliders lie (x, y of the top left, width,
// height) and how far the knob travels (the width less the knob's 12 and 1).
struct DemoSliderPlace {
  int32_t x, y, width, height;
};
constexpr int32_t kDemoSliderTravel = 200;
constexpr DemoSliderPlace kDemoMusicSlider{240, 120, 213, 16};
constexpr DemoSliderPlace kDemoEffectsSlider{240, 150, 213, 16};
constexpr DemoSliderPlace kDemoMovieSlider{240, 180, 213, 16};
constexpr DemoSliderPlace kDemoGammaSlider{240, 210, 213, 16};

// The readable descriptions of the five menus (MenuDescription.h).
std::string demoEscapeMenuDescription();
std::string demoExitMenuDescription();
std::string demoOptionsAudioDescription();
std::string demoOptionsGraphicsDescription();
std::string demoOptionsGameDescription();
// The five menus and sample 4 into the archive.
void addDemoOptionMenus(TreWriter& archive);

enum class DemoOptionsShot {
  kHangar,
  kEscapeMenu,     // over the rooms: situation 0
  kAudio,          // the audio screen as it opened
  kAudioChanged,   // music down, gamma up
  kGraphics,
  kGame,
  kExitMenu,       // over the rooms
  kFlight,
  kFlightEscape,   // over the flight: situation 1
  kFlightExit,     // the exit menu over the flight
};
struct DemoOptionsShotEntry {
  std::string fileName;
  DemoOptionsShot screen;
};
// In the order the script takes them.
std::vector<DemoOptionsShotEntry> demoOptionsShots();
// The slider positions the script leaves: OK keeps music at this volume
// and gamma at its top; the Cancel round moves music elsewhere.
constexpr float kDemoOptionsMusicKept = 5.0f;
constexpr int32_t kDemoOptionsGammaKept = 200;
// The shot the script asks for after the quit, which never comes.
constexpr const char* kDemoOptionsAfterQuitShot = "options-12-after-quit.bmp";
// "options.rsp" and "options.txt".
std::vector<DemoTextFile> demoOptionsScript();

// The seeds of the option menus' fuzz target in root/option-menus: each of
// the five menus after the byte that picks its screen (0 to 4).
void writeOptionMenuSeeds(const std::filesystem::path& root);

}  // namespace databuild
