/*
 * Turns script text into a frame-ordered list of actions. load reads the whole file and hands it
 * to parse, which cuts each line at '#', splits it at blanks, checks the frame and passes the
 * remaining words to parseAction. The small token parsers answer a bad token with an empty
 * optional, which makes parseAction return false; parse then drops what it has gathered and
 * returns only the error.
 */
#include "host/headless/HeadlessScript.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace host {

namespace {

constexpr int32_t kMaxScanCode = 255;
constexpr int32_t kMaxCharacter = 255;
constexpr int32_t kMouseButtons = 8;
constexpr int32_t kJoyAxes = 8;
constexpr int32_t kJoyButtons = 32;
constexpr int32_t kHatMax = 35999;

// A whole token as a number: decimal, or hexadecimal with "0x". No octal,
// nothing trailing, nothing outside int32.
std::optional<int32_t> number(const std::string& token) {
  if (token.empty()) return std::nullopt;
  // "0x1F" gives 31 and "010" gives 10. A bare "0x" is too short to count as hexadecimal, so it is
  // read as decimal and fails at the 'x'.
  const bool hex = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
  const char* start = token.c_str() + (hex ? 2 : 0);
  // strtoll would itself accept a leading blank or sign, so "+5" and "0x-5" are refused here,
  // while "-5" passes.
  if (*start == '+' || *start == ' ' || (hex && *start == '-')) return std::nullopt;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old error would otherwise reject a
  // good number.
  errno = 0;
  const long long parsed = std::strtoll(start, &end, hex ? 16 : 10);
  if (errno != 0 || end == start || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(parsed);
}

std::optional<int32_t> inRange(const std::string& token, int32_t low, int32_t high) {
  auto value = number(token);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

std::optional<int32_t> upDown(const std::string& token) {
  if (token == "down") return 1;
  if (token == "up") return 0;
  return std::nullopt;
}

// One action from the tokens after the frame; false when they are not one.
bool parseAction(const std::vector<std::string>& words, ScriptAction& action) {
  using Kind = ScriptAction::Kind;
  const size_t count = words.size();
  const std::string& verb = words[0];
  // Writes the action only when both fields are good. A verb without one of the fields passes a
  // plain 0, which always counts as good.
  auto set = [&](Kind kind, std::optional<int32_t> number, std::optional<int32_t> value) {
    if (!number || !value) return false;
    action.kind = kind;
    action.number = *number;
    action.value = *value;
    return true;
  };
  if (verb == "key" && count == 3) return set(Kind::Key, inRange(words[1], 0, kMaxScanCode), upDown(words[2]));
  if (verb == "char" && count == 2) return set(Kind::Char, inRange(words[1], 0, kMaxCharacter), 0);
  if (verb == "mouse" && count == 3) {
    auto x = number(words[1]);
    auto y = number(words[2]);
    if (!x || !y) return false;
    action.kind = Kind::Mouse;
    action.x = *x;
    action.y = *y;
    return true;
  }
  if (verb == "button" && count == 3) {
    return set(Kind::Button, inRange(words[1], 0, kMouseButtons - 1), upDown(words[2]));
  }
  if (verb == "joy" && count >= 3) {
    if (words[1] == "axis" && count == 4) return set(Kind::JoyAxis, inRange(words[2], 0, kJoyAxes - 1), number(words[3]));
    if (words[1] == "button" && count == 4) {
      return set(Kind::JoyButton, inRange(words[2], 0, kJoyButtons - 1), upDown(words[3]));
    }
    if (words[1] == "hat" && count == 3) {
      auto hat = number(words[2]);
      // Emptying the value makes set fail: 36000 and -2 are refused, -1 and 0 to 35999 pass.
      if (hat && *hat != -1 && (*hat < 0 || *hat > kHatMax)) hat.reset();
      return set(Kind::JoyHat, 0, hat);
    }
    return false;
  }
  if (verb == "focus" && count == 2) return set(Kind::Focus, 0, inRange(words[1], 0, 1));
  if (verb == "command" && count == 2) return set(Kind::Command, number(words[1]), 0);
  if (verb == "quit" && count == 2) return set(Kind::Quit, 0, number(words[1]));
  if (verb == "shot" && count == 2) {
    action.kind = Kind::Shot;
    action.file = words[1];
    return true;
  }
  return false;
}

}  // namespace

HeadlessScript HeadlessScript::parse(std::string_view text, const std::string& name) {
  HeadlessScript script;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int32_t lineNumber = 1; std::getline(lines, line); ++lineNumber) {
    if (const size_t comment = line.find('#'); comment != std::string::npos) line.erase(comment);
    std::istringstream tokens(line);
    std::vector<std::string> words;
    for (std::string word; tokens >> word;) words.push_back(word);
    if (words.empty()) continue;
    ScriptAction action;
    action.line = lineNumber;
    // A lone frame number has no verb and counts as bad. The test of frame before parseAction also
    // keeps it from reading words[0] of an empty list.
    const auto frame = words.size() >= 2 ? inRange(words[0], 0, INT32_MAX) : std::nullopt;
    words.erase(words.begin());
    if (!frame || !parseAction(words, action)) {
      script.actions.clear();
      script.error = "headlessScript " + name + ":" + std::to_string(lineNumber) + ": bad action";
      return script;
    }
    action.frame = *frame;
    script.actions.push_back(std::move(action));
  }
  // A plain sort could swap actions of equal frame, such as a key's down and up.
  std::stable_sort(script.actions.begin(), script.actions.end(),
                   [](const ScriptAction& a, const ScriptAction& b) { return a.frame < b.frame; });
  return script;
}

HeadlessScript HeadlessScript::load(const std::string& path) {
  // Carriage returns stay in the text read this way, but the token split treats them as blanks.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    HeadlessScript script;
    script.error = "headlessScript " + path + ": cannot read";
    return script;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), path);
}

}  // namespace host
