// The headless platform's script: timed actions read from a text file. The
// format is described at the top of HeadlessPlatform.h. Parsing stops at the
// first bad line and names it; a script is all good or not used at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ScriptAction {
  enum class Kind { Key, Char, Mouse, Button, JoyAxis, JoyButton, JoyHat, Focus, Command, Quit, Shot };

  int32_t frame = 0;
  Kind kind = Kind::Quit;
  // key: scan code; char: character; button, joy button: button number;
  // joy axis: axis number; command: menu id.
  int32_t number = 0;
  // key, button, joy button: 1 down, 0 up; joy axis: position; joy hat:
  // hundredths of a degree or -1; focus: 0 or 1; quit: exit code.
  int32_t value = 0;
  int32_t x = 0;  // mouse
  int32_t y = 0;
  std::string file;  // shot: the picture's file name
  int32_t line = 0;  // the script line it came from
};

struct HeadlessScript {
  std::vector<ScriptAction> actions;  // by frame; one frame's in file order
  std::string error;                  // empty when the whole script parsed

  // `name` is the file name used in the error text.
  static HeadlessScript parse(std::string_view text, const std::string& name);
  static HeadlessScript load(const std::string& path);
};

}  // namespace host
