// WorkingFile: the player's own files in the working directory (saved
// games, "options.ops"), read whole. They are looked up through the host's
// confined, case-folding name lookup (host/Files.h) in the working directory
// only, never in an archive or another search directory, so a saved game is
// always the file that the game wrote there. They are written with
// Iff::write, which replaces a file whole or not at all.
//
// Main thread only (the reads do not go through the file streamer).
#pragma once

#include <cstdint>
#include <vector>

class Iff;

namespace WorkingFile {

// Larger files are refused: nothing the game writes comes near it.
constexpr int64_t kMaxSize = 4 * 1024 * 1024;

enum class Result { kRead, kMissing, kTooLarge, kUnreadable };

// The whole file into bytes (emptied first).
Result read(const char* name, std::vector<uint8_t>& bytes);
// The file exists as a regular file.
bool exists(const char* name);
// Points the Iff at the bytes (which must outlive its use of them).
void attach(Iff& iff, std::vector<uint8_t>& bytes);
const char* describe(Result result);

}  // namespace WorkingFile
