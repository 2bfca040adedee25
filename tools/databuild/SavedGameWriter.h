// Saved games (FORM SAVE, "<name>.wsg") and "options.ops" (FORM OPTS) as the
// game writes them, for fixtures and fuzz seeds: the saved game's programs
// wait in their main blocks at the given instruction index.
//
//   FORM SAVE {VERS {crc title, crc version, crc series}, CMIS {mission},
//     FORM "MCP " {GFLG {n, records}, MFLG {n, records},
//       FORM PROG {series program}, ROOM {room}, FORM PROG {mission program}}}
//   FORM PROG {CBLK {name crc, pc, first fetch 0, 0, 0, 0, 0, 0, 0},
//     "BP  " {0}, CMPS {0}, ARGS {0}, RETR {0}, CMPR {0}}
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace databuild {

struct SavedFlag {
  std::string name;
  bool isLong = true;  // "long", else "int"
  int32_t value = 0;
};

struct SavedProgram {
  std::string function;  // the main function's name
  uint32_t pc = 0;       // the instruction index it waits at
};

struct SavedGameSource {
  std::string title;
  std::string version;
  std::string series;
  int32_t mission = 0;
  std::vector<SavedFlag> seriesFlags;
  std::vector<SavedFlag> missionFlags;
  SavedProgram seriesProgram;
  int32_t room = 0;
  SavedProgram missionProgram;
};

std::vector<uint8_t> savedGameFile(const SavedGameSource& source);

// "options.ops" with the defaults of every setting (76 bytes).
std::vector<uint8_t> defaultOptionsFile();

}  // namespace databuild
