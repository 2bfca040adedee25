// Building the input map "inputmap" (win95\inputmap.iff): FORM IMAP with an
// optional FORM SHFT of modifier keys and one FORM PAGE per page, each with
// CHUNK INFO (the page number) and the optional chunks "KBD ", JOYX, JOYB
// and JPOV of its bindings. Empty lists write no chunk; no modifiers write
// no FORM SHFT. Values are written as given, so fixtures can hold broken
// ones.
//
//     databuild::InputMapSource map;
//     map.modifiers = {{42, 1}};
//     map.pages.push_back({0, {{57, 10, 1.0f, 12, 0.0f}}, {}, {}, {}});
//     archive.add(databuild::kInputMapPath, databuild::inputMapFile(map));
//
// The demo map binds the flight controls (the control-message ids the
// flight model reads) on page 0, with left Shift (bit 1) and left Control
// (bit 2) as modifiers; pages 1 to 3 repeat page 0 and add their own. It
// also binds the player's flight keys (targets, views, cameras, autopilot,
// wing orders, eject, the exit menu, the debug keys under Control): README
// "Flying" lists them.
#pragma once

#include <cstdint>
#include <vector>

#include "databuild/TreWriter.h"

namespace databuild {

constexpr const char* kInputMapPath = "win95\\inputmap.iff";

// A key or joystick button: key code or button number, then the binding.
struct InputBindingSource {
  int32_t index = 0;
  int32_t downMessage = 0;
  float downValue = 0.0f;
  int32_t upMessage = 0;
  float upValue = 0.0f;
};

struct InputAxisSource {
  int32_t axis = 0;
  int32_t continuousMessage = 0;
  int32_t changeMessage = 0;
};

struct InputHatSource {
  int32_t hat = 0;
  int32_t message = 0;
};

struct InputModifierSource {
  int32_t key = 0;
  int32_t bit = 0;
};

struct InputPageSource {
  int32_t number = 0;
  std::vector<InputBindingSource> keys;
  std::vector<InputAxisSource> axes;
  std::vector<InputBindingSource> buttons;
  std::vector<InputHatSource> hats;
};

struct InputMapSource {
  std::vector<InputModifierSource> modifiers;
  std::vector<InputPageSource> pages;
};

std::vector<uint8_t> inputMapFile(const InputMapSource& source);
InputMapSource demoInputMap();
// Adds the demo map at kInputMapPath.
void addDemoInputMap(TreWriter& archive);

}  // namespace databuild
