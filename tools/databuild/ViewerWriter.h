// Building the front end's viewer lists: "VIEWOBJ" (game\viewobj.iff, the
// models the object viewer and the simulator show) and "VIEWER"
// (gameflow\viewer.iff, the entries of the object viewer).
//
//     FORM LIST {                            VIEWOBJ
//       FORM "OBJ " {
//         DATA {int32 number, appearance name}
//         [FORM CHLD { DATA {child appearance, hardpoint name} ... }]
//       } ...
//     }
//     FORM LIST {                            VIEWER
//       FORM "OBJ " {
//         DATA {int32 viewer object number, int32 name text number}
//         STAT {int32 text numbers ...}
//         WEAP {int32 values ...}
//       } ...
//     }
//
// The writers write what they are given, so tests can build broken files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace databuild {

struct ViewerChildSource {
  std::string appearance;
  std::string hardpoint;
};

struct ViewerObjectSource {
  int32_t number = 0;
  std::string appearance;
  // FORM CHLD when not empty.
  std::vector<ViewerChildSource> children;
};

struct ViewerEntrySource {
  int32_t number = 0;
  int32_t nameText = 0;
  std::vector<int32_t> statTexts;
  std::vector<int32_t> weapons;
};

std::vector<uint8_t> viewObjectsFile(const std::vector<ViewerObjectSource>& objects);
std::vector<uint8_t> viewerFile(const std::vector<ViewerEntrySource>& entries);

// The fuzz corpora <corpus>/viewobj and <corpus>/viewer.
void writeViewerSeeds(const std::filesystem::path& corpus);

}  // namespace databuild
