// Building the pilot table (FT_PILOTS: "pilots\pilots.iff") and a mission's
// objectives file (FT_MISSION: "mission\<mission name>.iff").
//
//     FORM DATA {
//       NUM_ {int32 count}
//       FORM <any> {                       one per pilot
//         <any> {u32 number, A, callsign, B, C1..C6, squadron,
//                kills, counter 1..3, bullets, missiles}
//         COMM {name, comm set disc 1, disc 2, disc 3}
//       } ...
//     }
//     FORM MISN {
//       [NAME {int32 mission name string number}]
//       [FORM MOBJ { NUMO {int32 n}, MOBJ {disabled, category, text, unused,
//                    state, tracked, total, needed, count} ... }]
//       [FORM PLTS { SQDN {int32 roster, int32 pilots...} ... }]
//       [FORM DBLK { PLST {int32 pilots...} }]
//     }
//
// The writers write what they are given (counts that disagree with the
// pilots, short chunks), so tests can build broken files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "databuild/TreWriter.h"

namespace databuild {

struct PilotSource {
  uint32_t number = 1;
  uint32_t valueA = 0;
  uint32_t callsign = 0;  // string number in "Callsigns"
  uint32_t valueB = 0;
  std::array<uint32_t, 6> valuesC = {};
  uint32_t squadron = 0;
  // kills, counters 1 to 3, bullets fired, missiles fired
  std::array<uint32_t, 6> statistics = {};
  std::string name;
  std::array<std::string, 3> commSets;  // discs 1 to 3
  std::string formType = "PILT";
  std::string chunkTag = "DATA";
  // Words of the first chunk to leave out at its end (a short chunk).
  int32_t dropWords = 0;
  bool withComm = true;
};

struct PilotsSource {
  int32_t count = 1;  // NUM_; a valid table holds count - 1 pilots
  std::vector<PilotSource> pilots;
};

// Pilots numbered 1 to pilots under NUM_ = pilots + 1, each named "pNNN"
// after its number, with callsign number - 1, squadron (number - 1) % 3,
// comm sets "squadN" of its squadron and small skill values.
PilotsSource numberedPilots(int32_t pilots);
std::vector<uint8_t> pilotsFile(const PilotsSource& source);

struct ObjectiveSource {
  int32_t disabled = 0;
  int32_t category = 1;
  int32_t textId = 0;
  int32_t unused = 0;
  int32_t state = 0;
  int32_t tracked = 1;
  int32_t total = 0;
  int32_t needed = 0;
  int32_t count = 0;
};

struct RosterSource {
  int32_t index = 0;
  std::vector<int32_t> pilots;
};

struct MissionObjectivesSource {
  std::optional<int32_t> nameId;
  // FORM MOBJ when set; NUMO is objectiveCount when given, else the size.
  std::optional<std::vector<ObjectiveSource>> objectives;
  std::optional<int32_t> objectiveCount;
  std::vector<RosterSource> rosters;  // FORM PLTS when not empty
  std::optional<std::vector<int32_t>> killBoard;
};

std::vector<uint8_t> objectivesFile(const MissionObjectivesSource& source);

// The demo campaign's pilots (120, squadrons 0 to 2, the language section
// "Callsigns" numbers them 0 to 119) and the objectives of its mission
// "demo.mis": three objectives, the rosters 0 to 2 and a kill board of
// pilots 1 to 73 (74 is the player, whose row the board adds itself).
PilotsSource demoPilots();
MissionObjectivesSource demoObjectives();
// Adds "pilots\pilots.iff" and "mission\demo.iff" to the archive.
void addDemoPilots(TreWriter& archive);
// The fuzz corpus <corpus>/pilots: pilot tables and objectives files (the
// target reads every input as both).
void writePilotSeeds(const std::filesystem::path& corpus);

}  // namespace databuild
