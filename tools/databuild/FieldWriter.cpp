/*
 * Writes the asteroid-field table and the demo meshes that it names. fieldFile wraps one APPR
 * chunk per kind, and addDemoField and writeFieldSeeds both draw on demoFieldKinds and kRocks, for
 * the archive and the fuzz corpus respectively. The two lists are tied together only by the rock
 * names, so a rename must change both.
 */
#include "databuild/FieldWriter.h"

#include <filesystem>

#include "databuild/AppearanceWriter.h"
#include "databuild/FileBytes.h"
#include "databuild/MaterialWriter.h"
#include "databuild/MeshGeometry.h"
#include "databuild/TreWriter.h"

namespace databuild {

namespace {

struct RockShape {
  const char* name;
  float halfSize;
  uint32_t color;
};

constexpr RockShape kRocks[] = {
    {"rocksmall", 4.0f, colorMaterialId(120, 110, 100)},
    {"rockmedium", 10.0f, colorMaterialId(100, 95, 90)},
    {"rocklarge", 24.0f, colorMaterialId(80, 78, 75)},
};

// The box is flattened a little on two axes: a halfSize of 10 gives 10, 8 and 9.
std::vector<uint8_t> rockFile(const RockShape& rock) {
  return appearanceFile(AppearanceSource::meshOf(
      boxMesh(rock.name, {rock.halfSize, rock.halfSize * 0.8f, rock.halfSize * 0.9f}, rock.color)));
}

}  // namespace

// The order of the calls is the file layout and differs from the member order of FieldKindSource,
// where scale precedes mass.
IffChunk& addFieldKind(IffForm& objects, const FieldKindSource& kind) {
  IffChunk& chunk = objects.chunk("APPR");
  chunk.i32(kind.mass).i32(kind.hitPoints).i32(kind.third).str(kind.appearance).f32(kind.scale);
  chunk.i32(kind.collides ? 1 : 0).f32(kind.share);
  return chunk;
}

std::vector<uint8_t> fieldFile(const std::vector<FieldKindSource>& kinds, int32_t gridCells, int32_t gridExtent) {
  IffForm root("FLDM");
  root.chunk("GRID").i32(gridCells).i32(gridExtent);
  IffForm& objects = root.form("FOBJ");
  for (const FieldKindSource& kind : kinds) addFieldKind(objects, kind);
  return root.bytes();
}

std::string fieldPath() { return "space\\fieldmgr.iff"; }

// The shares are the last numbers, 60 + 30 + 10 = 100; changing one means rebalancing the others.
std::vector<FieldKindSource> demoFieldKinds() {
  return {
      {"rocksmall", 1.0f, 200, 1, 0, true, 60.0f},
      {"rockmedium", 1.0f, 2000, 1, 0, true, 30.0f},
      {"rocklarge", 1.0f, 20000, 1, 0, false, 10.0f},
  };
}

void addDemoField(TreWriter& archive) {
  for (const RockShape& rock : kRocks) archive.add(appearancePath(rock.name), rockFile(rock));
  archive.add(fieldPath(), fieldFile(demoFieldKinds()));
  // The navigation buoy's look.
  archive.add(appearancePath("jumpbuoy"),
              appearanceFile(AppearanceSource::meshOf(boxMesh("jumpbuoy", {2.0f, 6.0f, 2.0f}, colorMaterialId(230, 200, 40)))));
}

void writeFieldSeeds(const std::string& root) {
  const std::filesystem::path directory = std::filesystem::path(root) / "fieldmgr";
  std::filesystem::create_directories(directory);
  writeFileBytes((directory / "demo").string(), fieldFile(demoFieldKinds()));
  writeFileBytes((directory / "halves").string(),
                 fieldFile({{"rocksmall", 1.0f, 10, 1, 0, true, 50.0f}, {"rocklarge", 2.0f, 90, 2, 0, false, 50.0f}}));
  writeFileBytes((directory / "empty").string(), fieldFile({}));
  // A single kind with a share of 40, so the total stays below 100.
  writeFileBytes((directory / "short").string(), fieldFile({{"rockmedium", 1.0f, 10, 1, 0, true, 40.0f}}));

  const std::filesystem::path files = std::filesystem::path(root) / "fieldmgr-files";
  for (const RockShape& rock : kRocks) {
    std::string path = appearancePath(rock.name);
    // Archive paths use backslashes, which are ordinary name characters on POSIX systems; as
    // slashes they become real directories.
    for (char& c : path)
      if (c == '\\') c = '/';
    std::filesystem::create_directories((files / path).parent_path());
    writeFileBytes((files / path).string(), rockFile(rock));
  }
}

}  // namespace databuild
