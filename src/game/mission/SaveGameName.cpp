/*
 * Checks a saved game's name and builds a file name only from one that passes. check returns the
 * first rule broken, in a fixed order, and describe turns that verdict into text. fileName checks
 * as the game itself, so a caller holding a player's name must first call check with
 * Source::kPlayer to have the game's own names refused.
 */
#include "game/mission/SaveGameName.h"

#include <cstdio>
#include <cstring>

#include "engine/engine/AsciiCase.h"

namespace SaveGameName {

namespace {

constexpr const char* kGameFiles[] = {"autosave", "replay", "options.ops"};
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstPrintable = 0x20;

}  // namespace

bool isGameFile(const char* name) {
  if (name == nullptr) return false;
  for (const char* own : kGameFiles) {
    if (compareNoCase(name, own) == 0) return true;
  }
  return false;
}

Verdict check(const char* name, Source source) {
  if (name == nullptr || name[0] == '\0') return Verdict::kEmpty;
  // Looks at no more than 64 bytes, however long the name is; a result of 64 means over 63
  // characters.
  const size_t length = strnlen(name, size_t(kMaxLength) + 1);
  if (length > size_t(kMaxLength)) return Verdict::kTooLong;
  for (size_t i = 0; i < length; ++i) {
    // As a signed char, bytes from 0x80 up would be negative and count as control characters.
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < kFirstPrintable || c == kDelete) return Verdict::kControl;
    if (c == '/' || c == '\\') return Verdict::kSeparator;
    if (c == ':') return Verdict::kDrive;
  }
  // Two dots in a row are refused anywhere: "a..b" fails, "a.b" passes.
  if (std::strstr(name, "..") != nullptr) return Verdict::kParent;
  if (source == Source::kPlayer && isGameFile(name)) return Verdict::kGameFile;
  return Verdict::kOk;
}

const char* describe(Verdict verdict) {
  switch (verdict) {
    case Verdict::kOk:
      return "the name can be saved";
    case Verdict::kEmpty:
      return "a saved game needs a name";
    case Verdict::kTooLong:
      return "the name is too long";
    case Verdict::kSeparator:
      return "a name cannot contain '/' or '\\'";
    case Verdict::kParent:
      return "a name cannot contain '..'";
    case Verdict::kDrive:
      return "a name cannot contain ':'";
    case Verdict::kControl:
      return "a name cannot contain control characters";
    case Verdict::kGameFile:
      return "that name belongs to the game";
  }
  return "the name is refused";
}

bool fileName(const char* name, char* out, size_t room) {
  if (out == nullptr || room == 0) return false;
  out[0] = '\0';
  if (check(name, Source::kGame) != Verdict::kOk) return false;
  const int written = std::snprintf(out, room, "%s%s", name, kExtension);
  // snprintf returns the length it needed, so a cut name is caught: 63 + 4 = 67 characters fit 68
  // bytes but not 67.
  return written > 0 && size_t(written) < room;
}

}  // namespace SaveGameName
