// SavedGame: the layout of a saved game, FORM SAVE, and its checker. The
// series controller writes and reads the file (CMcp::saveGame,
// CMcp::loadGame, CMcp::recoverFromSavegame); this module says what a good
// file is, without reporting, so that a broken or foreign file is refused
// with a message before anything of the running game is given up.
//
//   FORM SAVE
//     CHUNK VERS   crcString of the title, of the version, of the series name
//     CHUNK CMIS   i32 the series' current mission index
//     FORM "MCP "
//       CHUNK GFLG u32 n, n flag records (the series flags)
//       CHUNK MFLG u32 n, n flag records (the mission flags)
//       FORM PROG  the series program (CProgram::save)
//       CHUNK ROOM i32 the mission's current room
//       FORM PROG  the mission program
//
// Files of older writers still pass: a GFLG without a count (no series
// flags), no MFLG (no mission flags), programs without their frame chunks.
// Pure; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine/Iff.h"

namespace SavedGame {

constexpr uint32_t kFormSave = iffTag("SAVE");
constexpr uint32_t kChunkVersion = iffTag("VERS");
constexpr uint32_t kChunkMission = iffTag("CMIS");
constexpr uint32_t kFormState = iffTag("MCP ");
constexpr uint32_t kChunkSeriesFlags = iffTag("GFLG");
constexpr uint32_t kChunkMissionFlags = iffTag("MFLG");
constexpr uint32_t kFormProgram = iffTag("PROG");
constexpr uint32_t kChunkRoom = iffTag("ROOM");
constexpr int32_t kFlagRecordSize = 12;

// What the checker read from a good file.
struct Header {
  uint32_t title = 0;
  uint32_t version = 0;
  uint32_t series = 0;
  int32_t missionIndex = 0;
  int32_t room = 0;
  uint32_t seriesFlagCount = 0;
  const uint8_t* seriesFlags = nullptr;  // seriesFlagCount records of 12 bytes
  bool hasMissionFlags = false;
  uint32_t missionFlagCount = 0;
  const uint8_t* missionFlags = nullptr;
};

// Null when the image is a whole saved game (every block the reader needs
// there and long enough, every count within its chunk), else what is wrong.
const char* check(const uint8_t* data, size_t size, Header& header);

// Checks one FORM PROG's blocks (the required six and the optional frame
// chunks); null when good.
const char* checkProgram(const uint8_t* data, uint32_t length);

}  // namespace SavedGame
