/*
 * Sorts the demo ship files into the corpora of the ship readers and adds small hand-made cases.
 * Every demo file goes under "ship-files" with its path kept; ships, the table and one cone are
 * also copied to their own corpus. The rest are built here: glow materials, irregular ship tables,
 * hardpoint lists and a three-sided cone.
 */
#include "databuild/ShipSeeds.h"

#include <algorithm>
#include <string>

#include "databuild/AppearanceWriter.h"
#include "databuild/DemoShips.h"
#include "databuild/FileBytes.h"
#include "databuild/MaterialWriter.h"
#include "databuild/ShipWriter.h"

namespace databuild {

void writeShipSeeds(const std::filesystem::path& corpus) {
  namespace fsys = std::filesystem;
  for (const char* kind : {"ship", "ship_table", "hardpoints", "cone", "ship-files"})
    fsys::create_directories(corpus / kind);
  const auto write = [](const fsys::path& path, const std::vector<uint8_t>& bytes) {
    fsys::create_directories(path.parent_path());
    writeFileBytes(path.string(), bytes);
  };

  for (const DemoShipFile& file : demoShipFiles()) {
    std::string path = file.path;
    // The paths use backslashes, which are ordinary characters in a POSIX file name; the prefix
    // tests below also expect "/".
    std::replace(path.begin(), path.end(), '\\', '/');
    write(corpus / "ship-files" / path, file.bytes);
    if (path.rfind("ships/", 0) == 0) write(corpus / "ship" / fsys::path(path).filename(), file.bytes);
    if (path.rfind("game/", 0) == 0) write(corpus / "ship_table" / "demo.iff", file.bytes);
    if (path == "mesh/abcone.iff") write(corpus / "cone" / "abcone.iff", file.bytes);
  }
  for (uint32_t type = 0; type < 4; ++type) {
    AlphaMaterialSource picture;
    picture.width = 2;
    picture.height = 2;
    picture.alpha = {0, 0, 0, 0};
    std::string path = materialPath(905 + type);
    std::replace(path.begin(), path.end(), '\\', '/');
    write(corpus / "ship-files" / path, alphaMaterialFile(picture));
  }

  std::vector<ShipTypeEntry> entries;
  for (int32_t i = 0; i < 29; ++i) entries.push_back({i, "fighter1", 10});
  // The table announces 28 entries but holds 29.
  write(corpus / "ship_table" / "short.iff", shipTableFile(entries, 28));
  // The indices now run 0, 1, 2, 4, 4, 5, so 3 is missing and 4 is there twice; the count is the
  // true 29.
  entries[3].index = 4;
  write(corpus / "ship_table" / "order.iff", shipTableFile(entries));

  IffForm hard("HARD");
  // "gun" appears twice, so a lookup by name meets a duplicate.
  const HardpointSource points[] = {HardpointSource::at("gun", {1, 2, 3}), HardpointSource::at("pod_left", {-4, 0, -2}),
                                    HardpointSource::at("gun", {0, 0, 0})};
  for (const HardpointSource& point : points) {
    IffChunk& chunk = hard.chunk("HPNT");
    for (float value : point.transform) chunk.f32(value);
    chunk.str(point.name);
  }
  write(corpus / "hardpoints" / "three.iff", hard.bytes());
  write(corpus / "hardpoints" / "empty.iff", IffForm("HARD").bytes());

  ConeFileSource small = exhaustCone(1.0f, 1.0f, 3.0f, 3, {colorMaterialId(255, 128, 0)});
  write(corpus / "cone" / "small.iff", coneFile(small));
}

}  // namespace databuild
