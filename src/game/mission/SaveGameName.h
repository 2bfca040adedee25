// SaveGameName: the rules that turn a saved game's name into a file. A
// saved game "<name>" is the file "<name>.wsg" in the working directory, and
// nowhere else: the name is one plain file-name component.
//
// Refused in every name: an empty name, one longer than kMaxLength, a path
// separator ("/" or "\"), "..", a drive letter (any ":"), and control
// characters (below 0x20, and 0x7F). A name that the player typed (the save
// screen's field, the load and history screens' deletes) is also refused
// when it names one of the game's own files, "autosave", "replay" and
// "options.ops", in any case: the file system matches names in any case
// (host/Files.h), so "AutoSave" would be "autosave.wsg". The game itself
// writes "autosave" and "replay" (the mission) through the same rules with
// its own names allowed.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace SaveGameName {

constexpr int32_t kMaxLength = 63;
constexpr const char* kExtension = ".wsg";
// The room a file name needs: the name, the extension and the NUL.
constexpr size_t kFileNameSize = size_t(kMaxLength) + 5;

enum class Verdict {
  kOk,
  kEmpty,
  kTooLong,
  kSeparator,
  kParent,
  kDrive,
  kControl,
  kGameFile,
};

// Who names the game: the player (typed or picked names) or the game itself.
enum class Source { kPlayer, kGame };

Verdict check(const char* name, Source source);
// A short text for the player, e.g. "a save name cannot contain '/' or '\'".
const char* describe(Verdict verdict);
// "<name>.wsg" into out (kFileNameSize bytes); false when the name is refused
// for the game itself (check with Source::kGame).
bool fileName(const char* name, char* out, size_t room);
// The game's own names ("autosave", "replay", "options.ops"), in any case.
bool isGameFile(const char* name);

}  // namespace SaveGameName
