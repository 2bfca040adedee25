// Building briefing files (FT_BRIEFING: "briefing\briefing.iff"): the
// bitmap and shape tables a briefing's scripts refer to by number.
//
//     FORM BREF {
//       FORM BITM { ITEM {int32 slot 0..4, bitmap name} ... }
//       FORM OBJS { ITEM {int32 slot 0..65, appearance name, float scale} ... }
//     }
//
// The writer writes what it is given (slots out of range, names without
// their NUL through rawItems), so tests and seeds can build broken files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "databuild/IffWriter.h"

namespace databuild {

struct BrefBitmap {
  int32_t slot = 0;
  std::string name;
};

struct BrefShape {
  int32_t slot = 0;
  std::string name;
  float scale = 1.0f;
};

struct BrefSource {
  std::vector<BrefBitmap> bitmaps;
  std::vector<BrefShape> shapes;
  // Chunks appended as they are to FORM BITM and FORM OBJS.
  std::vector<std::vector<uint8_t>> rawBitmapItems;
  std::vector<std::vector<uint8_t>> rawShapeItems;
};

// The name the briefing screen opens.
constexpr const char* kBriefingFileName = "briefing";

std::vector<uint8_t> briefingFile(const BrefSource& source);
// The archive path of a briefing-type file ("briefing\<name>.iff").
std::string briefingPath(const std::string& name);
// The fuzz seeds of FORM BREF (fuzz/MakeSeeds.cpp): corpus "briefing".
void writeBriefingSeeds(const std::filesystem::path& corpus);

}  // namespace databuild
