/*
 * Puts together the texts of the game menu, the quit question and three option screens, turns them
 * into menu files for the archive and into seed files, and writes a headless script that plays
 * through them. Small helpers each return a piece of menu description, which settingsScreen joins
 * for the option screens. A setting is held together by its event number: the button sends it and
 * the shared integer steps on it. The script aims at the same slider places the menus use and
 * types the letters given to the buttons, so layout, keys and script have to change together.
 */
#include "databuild/DemoOptionMenus.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "databuild/DemoMenus.h"
#include "databuild/DemoScript.h"
#include "databuild/FileBytes.h"
#include "databuild/MenuDescription.h"
#include "databuild/SampleWriter.h"

namespace databuild {

namespace {

std::string num(int32_t value) { return std::to_string(value); }

// The shared resources every one of these menus declares, then its own.
std::string shared(const std::string& own) {
  // The pieces are pasted in as they stand: own must be empty or consist of whole lines, each
  // ending in a line break. The picture names used here have to be in the table handed to
  // buildMenuFromDescription.
  return "  shared {\n"
         "    BITM button { picture button }\n"
         "    BITM slider { picture slider }\n"
         "    FONT title { FONT 255 220 96 \"eurose20\" }\n"
         "    FONT label { FONT 224 224 255 \"ansi08\" }\n"
         "    FONT value { FONT 255 255 128 \"ansi08\" }\n" +
         own + "  }\n";
}

std::string text(int32_t x, int32_t y, int32_t width, const std::string& words, const char* font = "label",
                 int32_t height = 16) {
  // ptwh takes a point and a size, while rect elsewhere takes left, top, right and bottom. The
  // words go between quotes without escaping, so they must not contain a quote themselves.
  return "    TEXT { ptwh " + num(x) + " " + num(y) + " " + num(width) + " " + num(height) + " FNTS " + font +
         " TEXT \"" + words + "\" }\n";
}

// A button of the demo's face with its label and the key that presses it
// (none for 0).
std::string button(const std::string& name, int32_t x, int32_t y, int32_t event, const std::string& label,
                   char key = 0) {
  // The label's rect is relative to the button: 4 4 126 18 leaves a margin of 4 inside the 130 x
  // 22 face.
  std::string out = "    BUTT " + name + " {\n      ptwh " + num(x) + " " + num(y) + " 130 22\n      BTEV 0 2 " +
                    num(event) + "\n      children { SBIT { SBIT button } TEXT { rect 4 4 126 18 FNTS label TEXT \"" +
                    label + "\" JSTY 3 } }\n    }\n";
  // The key stands beside the button, not inside it, and sends the same event, so a key press and
  // a click look alike to the receiver.
  if (key != 0) out += "    KEY { INFO \"" + std::string(1, key) + "\" " + num(event) + " }\n";
  return out;
}

// A shared integer that a button steps through min..max and round again.
std::string integer(const std::string& name, int32_t max, int32_t stepEvent) {
  // max is the highest value, not the number of values: varMovies with its three words gets MAXS 2
  // and runs 0, 1, 2 and back to 0.
  return "    INT " + name + " { MINS 0 MAXS " + num(max) + " CNGS " + num(stepEvent) + " 1 0 }\n";
}

// A setting's row: its label, and a button that steps the integer and
// shows its value's word.
std::string settingRow(const std::string& name, int32_t y, int32_t stepEvent, const std::string& label,
                       const std::vector<std::string>& words) {
  // The label is 16 high and the button 22, so 3 pixels down centres one against the other.
  std::string out = text(40, y + 3, 190, label);
  out += "    BUTT " + name + "Button {\n      ptwh 240 " + num(y) + " 130 22\n      BTEV 0 2 " + num(stepEvent) +
         "\n      children {\n        SBIT { SBIT button }\n        ISLT { rect 4 4 125 17 INT " + name +
         "\n          children {\n";
  // One child for each value, in order: the ISLT shows the child at the integer's position, so
  // value 1 of Movies shows "Some". The rect is relative to the ISLT, whose 4 4 125 17 leaves 121
  // by 13.
  for (const std::string& word : words)
    out += "            TEXT { rect 0 0 121 13 FNTS value TEXT \"" + word + "\" JSTY 3 }\n";
  out += "          }\n        }\n      }\n    }\n";
  return out;
}

// One row of an option screen. The name is the shared integer's and, with "Button" added, the
// button's. The number of words sets the integer's range, so there has to be at least one.
struct Setting {
  const char* name;
  const char* label;
  std::vector<std::string> words;
};

// The position is the value: 0 is Off and 1 is On.
const std::vector<std::string> kSwitch = {"Off", "On"};

// The events the value buttons send: the screens act on none of them.
constexpr int32_t kFirstStepEvent = 2001;

// A fill over the whole 640 x 480 screen and an outline 8 pixels inside it. It has to stand before
// the widgets in the children block so that they are drawn over it.
std::string background(int32_t r, int32_t g, int32_t b) {
  return "    RECT { rect 0 0 639 479 COLR " + num(r) + " " + num(g) + " " + num(b) + " FILL }\n" +
         "    RECT { rect 8 8 631 471 COLR 120 140 200 }\n";
}

// The tabs along the top, the defaults, Cancel and OK along the bottom.
std::string dialogButtons(const std::string& title) {
  // The option screens share these buttons with their events and keys, and demoOptionsScript types
  // the keys. The bottom row at y 430 is the limit for the rows that settingsScreen lays out.
  return text(20, 14, 600, title, "title", 28) + button("audioTab", 40, 60, 1001, "1 Audio and video", '1') +
         button("graphicsTab", 250, 60, 1003, "2 Graphics", '2') + button("gameTab", 460, 60, 1004, "3 Gameplay", '3') +
         button("defaults", 40, 430, 7000, "Defaults", 'd') + button("cancel", 320, 430, 9999, "Cancel", 'c') +
         button("ok", 470, 430, 10000, "OK", 'o');
}

std::string settingsScreen(const char* menu, const std::string& title, const std::string& extraShared,
                           const std::string& extraChildren, const std::vector<Setting>& settings, int32_t firstY,
                           int32_t r, int32_t g, int32_t b) {
  // Integers and rows go into different blocks of the text but must agree on name and event, so
  // one loop builds both. On the audio screen, which starts at 260, Movies gets event 2001 at y
  // 260, Comms 2002 at 284 and Movie subtitles 2004 at 332.
  std::string resources = extraShared;
  std::string rows;
  int32_t event = kFirstStepEvent;
  int32_t y = firstY;
  for (const Setting& setting : settings) {
    resources += integer(setting.name, int32_t(setting.words.size()) - 1, event);
    rows += settingRow(setting.name, y, event, setting.label, setting.words);
    ++event;
    y += 24;
  }
  return std::string("ELEM ") + menu + " {\n" + shared(resources) + "  children {\n" + demoMenuCursorArea() +
         background(r, g, b) + dialogButtons(title) + extraChildren + rows + "  }\n}\n";
}

std::string slider(const char* name, const DemoSliderPlace& place, int32_t event, const std::string& label) {
  // The place comes from the same constants that drag aims at in the script, so a slider moved
  // there takes the scripted mouse with it.
  return text(40, place.y, 190, label) + "    HSB " + name + " { ptwh " + num(place.x) + " " + num(place.y) + " " +
         num(place.width) + " " + num(place.height) + " BITS slider HSBE " + num(event) + " }\n";
}

SampleSpec feedbackTone() {
  constexpr uint32_t kRate = 22050;
  constexpr double kSeconds = 0.3;
  std::vector<int16_t> values;
  const int32_t count = int32_t(kRate * kSeconds);
  for (int32_t i = 0; i < count; ++i) {
    const double t = double(i) / kRate;
    // Ramps up over the first 0.02 s and down over the last, so that neither end clicks: at t =
    // 0.01 the factor is 0.5, and from 0.02 to 0.28 it is 1.
    const double edge = std::min(1.0, std::min(t, kSeconds - t) / 0.02);
    values.push_back(int16_t(std::lround(9000.0 * edge * std::sin(2.0 * M_PI * 440.0 * t))));
  }
  return pcmSample(values, 1, kRate);
}

}  // namespace

// Holds three panels, one for each value of varGameSituation: the first, for 0, lacks the two
// flight buttons, while 1 and 2 get the full set. The integer has no CNGS entry, so no button of
// this menu steps it.
std::string demoEscapeMenuDescription() {
  // What each situation offers: the rooms have no flight to abort or end.
  const auto panel = [](bool flight) {
    // Full screen, so that the keys work wherever the cursor is.
    std::string out = "      ELEM { rect 0 0 639 479\n        children {\n";
    int32_t y = 170;
    // y is held by reference and moves on with each button, so the optional ones leave no gap:
    // Resume lies at 234 in the rooms and at 298 in flight.
    const auto add = [&out, &y](const char* name, int32_t event, const char* label, char key) {
      out += button(name, 255, y, event, label, key);
      y += 32;
    };
    add("load", 1002, "Load game", 'l');
    add("options", 1003, "Options", 'o');
    // Leaving out a button leaves out its key too, so A and E send nothing from the rooms' panel.
    if (flight) {
      add("abort", 15000, "Abort flight", 'a');
      add("end", 10000, "End mission", 'e');
    }
    add("resume", 9999, "Resume", 'r');
    // In flight this is the sixth button, from y 330 to 352. The panel ends at 399, which leaves
    // room for one more.
    add("quit", 99999, "Quit game", 'q');
    return out + "        }\n      }\n";
  };
  return "ELEM escape {\n" + shared("    INT varGameSituation { MINS 0 MAXS 2 }\n") +
         "  children {\n" + demoMenuCursorArea() +
         "    RECT panel { rect 200 80 439 399 COLR 30 30 90 FILL }\n"
         "    RECT { rect 200 80 439 399 COLR 160 170 230 }\n"
         "    TEXT { rect 200 90 439 118 FNTS title TEXT \"Game menu\" JSTY 3 }\n"
         "    ISLT situation { rect 0 0 639 479 INT varGameSituation\n      children {\n" +
         panel(false) + panel(true) + panel(true) + "      }\n    }\n  }\n}\n";
}

std::string demoExitMenuDescription() {
  // The two answers send the same events as Quit game and Resume in the game menu, 99999 and 9999.
  // The buttons span 186 to 316 and 324 to 454, inside the panel's 180 to 459.
  return "ELEM exit {\n" + shared("") +
         "  children {\n" + demoMenuCursorArea() +
         "    RECT panel { rect 180 170 459 309 COLR 110 30 30 FILL }\n"
         "    RECT { rect 180 170 459 309 COLR 230 170 160 }\n"
         "    TEXT { rect 180 185 459 213 FNTS title TEXT \"Quit the game?\" JSTY 3 }\n" +
         button("quit", 186, 260, 99999, "Quit", 'q') + button("stay", 324, 260, 9999, "Stay", 's') + "  }\n}\n";
}

std::string demoOptionsAudioDescription() {
  // Each slider has an event of its own, 3 to 6, clear of the step events from 2001 and of those
  // the dialog buttons send.
  const std::string sliders = slider("musicVolumeSlider", kDemoMusicSlider, 3, "Music volume") +
                              slider("sfxVolumeSlider", kDemoEffectsSlider, 4, "Effects volume") +
                              slider("movieVolumeSlider", kDemoMovieSlider, 5, "Movie volume") +
                              slider("gammaCorrectionSlider", kDemoGammaSlider, 6, "Movie gamma");
  return settingsScreen("optionsa", "Options: audio and video", "", sliders,
                        {{"varMovies", "Movies", {"All", "Some", "None"}},
                         {"varComms", "Comms", {"Voice and video", "Voice", "Text"}},
                         {"varBitchingBetty", "Warning voice", kSwitch},
                         {"varMovieSubtitles", "Movie subtitles", kSwitch}},
                        260, 24, 40, 72);
}

std::string demoOptionsGraphicsDescription() {
  // Thirteen rows from y 100 put the last at 100 + 12 * 24 = 388, ending at 410. A fourteenth
  // would run from 412 to 434, into the buttons at 430. The step events here are 2001 to 2013.
  return settingsScreen("optionsf", "Options: graphics", "", "",
                        {{"varAcceleratorCard", "Accelerator card", kSwitch},
                         {"varCockpitStruts", "Cockpit struts", kSwitch},
                         {"varMissileTrails", "Missile trails", kSwitch},
                         {"varMuzzleFlash", "Muzzle flash", kSwitch},
                         {"varPointLights", "Point lights", kSwitch},
                         {"varPaletteFlash", "Palette flash", kSwitch},
                         {"varFog", "Fog", kSwitch},
                         {"varSuperDetail", "Super detail", kSwitch},
                         {"varTexturedSpace", "Textured space", kSwitch},
                         {"varLensFlare", "Lens flare", kSwitch},
                         {"varColoredLights", "Coloured lights", kSwitch},
                         {"varTranslucency", "Translucency", kSwitch},
                         {"varCameraVDU", "Camera display", kSwitch}},
                        100, 40, 64, 40);
}

std::string demoOptionsGameDescription() {
  // Difficulty has four words and so the values 0 to 3. A word added in the middle would renumber
  // those after it.
  return settingsScreen("optionsg", "Options: gameplay", "", "",
                        {{"varDifficultySetting", "Difficulty", {"Rookie", "Pilot", "Veteran", "Ace"}},
                         {"varControlType", "Control", {"Joystick", "Mouse"}},
                         {"varUseThrottle", "Joystick throttle", kSwitch},
                         {"varUseRudder", "Joystick rudder", kSwitch},
                         {"varPersistentGauges", "Persistent gauges", kSwitch},
                         {"varCameraSwitching", "Camera switching", kSwitch},
                         {"varInvulnerability", "Invulnerable", kSwitch}},
                        110, 64, 40, 40);
}

void addDemoOptionMenus(TreWriter& archive) {
  const MenuPictures pictures = demoMenuPictures();
  // For each menu the file's name, the ELEM's name and the second argument are the same word; keep
  // the three in step when adding one.
  archive.add("menu\\escape.iff", buildMenuFromDescription(demoEscapeMenuDescription(), "escape", pictures));
  archive.add("menu\\exit.iff", buildMenuFromDescription(demoExitMenuDescription(), "exit", pictures));
  archive.add("menu\\optionsa.iff", buildMenuFromDescription(demoOptionsAudioDescription(), "optionsa", pictures));
  archive.add("menu\\optionsf.iff", buildMenuFromDescription(demoOptionsGraphicsDescription(), "optionsf", pictures));
  archive.add("menu\\optionsg.iff", buildMenuFromDescription(demoOptionsGameDescription(), "optionsg", pictures));
  archive.add(samplePath(kDemoMusicFeedbackSample), writeSample(feedbackTone()));
}

namespace {

// The hangar's wall and launch pad (DemoRooms.cpp).
constexpr int32_t kWallX = 320, kWallY = 100;
constexpr int32_t kPadX = 530, kPadY = 400;
// Key codes for the script's "key" lines. The letters the menus react to go through type as
// characters instead.
constexpr int32_t kKeyX = 45;
constexpr int32_t kKeyLeftAlt = 56;
constexpr int32_t kSettle = 6;
constexpr int32_t kBriefingFrames = 132;  // the pad's click to the briefing shown
constexpr int32_t kLaunched = 400;        // the launch from the carrier is over
constexpr int32_t kEndFrames = 64;
constexpr int32_t kAbortFrames = 96;  // the abort, the load of "autosave", the hangar

// A typed character (the menus' keys).
void type(DemoScript& script, int32_t frame, char key) { script.line(frame, "char " + std::to_string(int(key))); }

// Presses the slider's bar at `from` pixels from its left end and drags it
// to `to`, inside the bar; answers the frame after the release.
int32_t drag(DemoScript& script, int32_t frame, const DemoSliderPlace& place, int32_t from, int32_t to) {
  const int32_t y = place.y + place.height / 2;
  script.pointAt(frame, place.x + from, y);
  script.line(frame + 3, "button 0 down");
  // Two moves on successive frames while the button is held. The second takes what the integer
  // division left over, so odd distances come out right: 100 to 185 is 42 and then 43. mouseX
  // itself is updated so that it matches the position last sent.
  script.mouseX += (to - from) / 2;
  script.line(frame + 4, "mouse " + std::to_string(script.mouseX) + " " + std::to_string(script.mouseY));
  script.mouseX += to - from - (to - from) / 2;
  script.line(frame + 5, "mouse " + std::to_string(script.mouseX) + " " + std::to_string(script.mouseY));
  script.line(frame + 7, "button 0 up");
  return frame + 9;
}

}  // namespace

// Writes each menu to a file of its own, its bytes preceded by one byte that numbers the screen.
// The folder may exist already; create_directories throws if it cannot be made.
void writeOptionMenuSeeds(const std::filesystem::path& root) {
  const std::filesystem::path directory = root / "option-menus";
  std::filesystem::create_directories(directory);
  const MenuPictures pictures = demoMenuPictures();
  // The order fixes the number in front of each file: escape 0, exit 1, optionsa 2, optionsf 3,
  // optionsg 4. Append new menus, so that numbers in use keep their meaning.
  const std::pair<const char*, std::string> menus[] = {
      {"escape", demoEscapeMenuDescription()},     {"exit", demoExitMenuDescription()},
      {"optionsa", demoOptionsAudioDescription()}, {"optionsf", demoOptionsGraphicsDescription()},
      {"optionsg", demoOptionsGameDescription()},
  };
  uint8_t screen = 0;
  for (const auto& [name, description] : menus) {
    // With braces this is a vector holding one byte, the number; parentheses would make a vector
    // of that many zeros.
    std::vector<uint8_t> seed{screen++};
    const std::vector<uint8_t> menu = buildMenuFromDescription(description, name, pictures);
    seed.insert(seed.end(), menu.begin(), menu.end());
    writeFileBytes((directory / (std::string(name) + ".seed")).string(), seed);
  }
}

std::vector<DemoOptionsShotEntry> demoOptionsShots() {
  using Shot = DemoOptionsShot;
  // Eleven names, in the order demoOptionsScript takes them. The hangar stands twice: at the start
  // and after the aborted flight.
  return {
      {"options-01-hangar.bmp", Shot::kHangar},       {"options-02-escape.bmp", Shot::kEscapeMenu},
      {"options-03-audio.bmp", Shot::kAudio},         {"options-04-audio-changed.bmp", Shot::kAudioChanged},
      {"options-05-graphics.bmp", Shot::kGraphics},   {"options-06-gameplay.bmp", Shot::kGame},
      {"options-07-exit.bmp", Shot::kExitMenu},       {"options-08-flight.bmp", Shot::kFlight},
      {"options-09-flight-escape.bmp", Shot::kFlightEscape}, {"options-10-flight-exit.bmp", Shot::kFlightExit},
      {"options-11-aborted.bmp", Shot::kHangar},
  };
}

std::vector<DemoTextFile> demoOptionsScript() {
  const std::vector<DemoOptionsShotEntry> shots = demoOptionsShots();
  size_t next = 0;
  DemoScript script;
  // Uses up the list one by one; at() throws if the script takes more shots than there are
  // entries. It leaves frame alone, so the code after each call has to move past the shot itself.
  const auto shot = [&script, &shots, &next](int32_t frame) { script.shot(frame, shots.at(next++).fileName); };

  script.comment("The game menu, the option screens and the quit question, headless, with a screen shot");
  script.comment("of each. Generated by the data builder.");
  script.skipSplashes();
  int32_t frame = 20;
  script.pointAt(frame, kWallX, kWallY);
  // The usual step: the shot comes kSettle frames after the input, time for the new screen to be
  // drawn, and the next input 2 frames after the shot.
  shot(frame + kSettle);
  frame += kSettle + 2;
  script.comment("Escape in the hangar: the game menu over the rooms; O its options.");
  script.key(frame, kKeyEscape);
  shot(frame + kSettle);
  frame += kSettle + 2;
  // In the game menu this letter is Options, while on an option screen it is OK, so a missed
  // screen change would turn it into something else.
  type(script, frame, 'o');
  shot(frame + kSettle);
  frame += kSettle + 2;
  script.comment("Music down near its left end, gamma to its right end.");
  // The target is a percentage of the slider's travel, turned into pixels and cut to a whole
  // number.
  frame = drag(script, frame, kDemoMusicSlider, 100, int32_t(kDemoOptionsMusicKept * kDemoSliderTravel / 100.0f));
  // Stops 4 pixels short of the bar's full width, as drag must stay inside the bar.
  frame = drag(script, frame, kDemoGammaSlider, 100, kDemoGammaSlider.width - 4);
  shot(frame + kSettle);
  frame += kSettle + 2;
  script.comment("The other two tabs and back; OK keeps it all, R resumes.");
  type(script, frame, '2');
  shot(frame + kSettle);
  frame += kSettle + 2;
  type(script, frame, '3');
  shot(frame + kSettle);
  frame += kSettle + 2;
  type(script, frame, '1');
  frame += kSettle;
  type(script, frame, 'o');
  frame += kSettle;
  type(script, frame, 'r');
  frame += kSettle;
  script.comment("Again, music to the middle, and Cancel drops it.");
  script.key(frame, kKeyEscape);
  frame += kSettle;
  type(script, frame, 'o');
  frame += kSettle;
  // Presses near the left end, where the first visit left the music, and moves right by 45 pixels
  // twice.
  frame = drag(script, frame, kDemoMusicSlider, 10, 100);
  type(script, frame, 'c');
  frame += kSettle;
  type(script, frame, 'r');
  frame += kSettle;
  script.comment("Alt+X: the quit question; S stays.");
  // Alt goes down a frame before X and is released two frames after X is sent, so that X arrives
  // while it is held.
  script.line(frame, "key " + std::to_string(kKeyLeftAlt) + " down");
  script.key(frame + 1, kKeyX);
  script.line(frame + 3, "key " + std::to_string(kKeyLeftAlt) + " up");
  shot(frame + kSettle);
  frame += kSettle + 2;
  type(script, frame, 's');
  frame += kSettle;
  script.comment("The launch pad, the briefing left by Escape, the flight.");
  script.click(frame, kPadX, kPadY);
  // The waits here matter: Escape sent too early would come before the briefing is shown, and the
  // shot taken too early would still show the launch.
  frame += kBriefingFrames;
  script.key(frame, kKeyEscape);
  frame += kLaunched;
  shot(frame);
  frame += 2;
  script.comment("Escape in flight: the game menu over the frozen flight; Escape closes it.");
  script.key(frame, kKeyEscape);
  shot(frame + kSettle);
  frame += kSettle + 2;
  // Closes the menu with Escape this time where the hangar visits used R, so both ways are played.
  script.key(frame, kKeyEscape);
  frame += kSettle;
  script.comment("Control+X in flight: the quit question; S stays.");
  script.controlKey(frame, kKeyX);
  shot(frame + kSettle);
  frame += kSettle + 2;
  type(script, frame, 's');
  frame += kSettle;
  script.comment("Escape, A: the flight aborted; the automatic save brings the hangar back.");
  script.key(frame, kKeyEscape);
  frame += kSettle;
  // Only the flight panels have this key, so it also depends on the script having reached the
  // flight.
  type(script, frame, 'a');
  frame += kAbortFrames;
  shot(frame);
  frame += 2;
  script.comment("Alt+X in the hangar: the quit question; Q quits the game.");
  script.line(frame, "key " + std::to_string(kKeyLeftAlt) + " down");
  script.key(frame + 1, kKeyX);
  script.line(frame + 3, "key " + std::to_string(kKeyLeftAlt) + " up");
  frame += kSettle;
  type(script, frame, 'q');
  script.comment("Never taken: the game has ended.");
  // Calls script.shot directly with a name outside the list, whose eleven entries are used up by
  // now. A file of this name would show that the quit did not end the game.
  script.shot(frame + kSettle, kDemoOptionsAfterQuitShot);

  // The limit lies 64 frames past the last step and so beyond the shot above at frame + 6; a lower
  // one could end the run before that shot was due and hide a failed quit.
  return {
      responseFile("options.rsp",
                   "The game menu, the option screens and the quit question played headless, with screen shots "
                   "(options-*.bmp).",
                   "options.txt", frame + kEndFrames),
      {"options.txt", script.text},
  };
}

}  // namespace databuild
