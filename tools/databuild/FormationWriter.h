// Building the formation table (FT_PILOTS: "pilots\frmation.iff").
//
//     FORM FRMS {
//       FORM FRMN {                          one per formation
//         TYPE {int32 index, int32 kept, int32 slot count}
//         SLOT {f32 aim x, y, z, f32 slot x, y, z} ...   slot count of them
//       } ...
//     }
//
// The writer writes what it is given (a slot count that disagrees with the
// slots, short slot chunks, bad indices), so tests can build broken files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "databuild/TreWriter.h"

namespace databuild {

struct FormationSlotSource {
  std::array<float, 3> aim = {};
  std::array<float, 3> position = {};
};

struct FormationSource {
  int32_t index = 0;
  int32_t kept = 0;
  std::optional<int32_t> slotCount;  // the slots' number when not given
  std::vector<FormationSlotSource> slots;
  std::string formType = "FRMN";
  std::string slotTag = "SLOT";
  // Bytes to leave off the end of every slot chunk (a short chunk).
  int32_t dropBytes = 0;
};

struct FormationsSource {
  std::string formType = "FRMS";
  std::vector<FormationSource> formations;
};

std::vector<uint8_t> formationFile(const FormationsSource& source);

// Formation index with n slots: a vee behind the leader, slot i at
// (+-30 * ((i + 1) / 2), 0, -30 * ((i + 1) / 2)), odd slots right, even left;
// aim points 100 units ahead of each slot. Slot 0 is the leader's own place.
FormationSource veeFormation(int32_t index, int32_t slots);
// The demo's fifteen formations: vees of 4 to 10 slots and lines abreast.
FormationsSource demoFormations();
// Adds "pilots\frmation.iff" to the archive.
void addDemoFormations(TreWriter& archive);
// The fuzz corpus <corpus>/formations.
void writeFormationSeeds(const std::filesystem::path& corpus);

}  // namespace databuild
