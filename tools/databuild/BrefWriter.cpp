/*
 * Builds briefing files as two tables of slot-numbered items and writes three of them as fuzz
 * seeds. Typed items precede raw ones within a table, and nothing is checked, so whatever the
 * source holds reaches the file.
 */
#include "databuild/BrefWriter.h"

#include "databuild/FileBytes.h"

namespace databuild {

std::vector<uint8_t> briefingFile(const BrefSource& source) {
  IffForm root("BREF");
  IffForm& bitmaps = root.form("BITM");
  for (const BrefBitmap& bitmap : source.bitmaps) bitmaps.chunk("ITEM").i32(bitmap.slot).str(bitmap.name);
  for (const std::vector<uint8_t>& raw : source.rawBitmapItems) bitmaps.chunk("ITEM").raw(raw);
  IffForm& shapes = root.form("OBJS");
  for (const BrefShape& shape : source.shapes) shapes.chunk("ITEM").i32(shape.slot).str(shape.name).f32(shape.scale);
  for (const std::vector<uint8_t>& raw : source.rawShapeItems) shapes.chunk("ITEM").raw(raw);
  return root.bytes();
}

std::string briefingPath(const std::string& name) { return "briefing\\" + name + ".iff"; }

void writeBriefingSeeds(const std::filesystem::path& corpus) {
  const std::filesystem::path directory = corpus / "briefing";
  std::filesystem::create_directories(directory);
  BrefSource full;
  full.bitmaps = {{0, "arrow"}, {4, "map"}};
  full.shapes = {{9, "fighter", 1.0f}, {65, "cube", 4.0f}};
  writeFileBytes((directory / "full.iff").string(), briefingFile(full));
  // An empty source still gives both inner forms, each without items.
  writeFileBytes((directory / "empty.iff").string(), briefingFile({}));
  BrefSource edges;
  // One past the last slot of each table: bitmaps end at 4, shapes at 65.
  edges.bitmaps = {{5, "past"}};
  edges.shapes = {{66, "past", 1.0f}};
  // Slot 9 in little-endian order, the name "x" with its NUL, and then no bytes for the scale.
  edges.rawShapeItems = {{9, 0, 0, 0, 'x', 0}};
  writeFileBytes((directory / "edges.iff").string(), briefingFile(edges));
}

}  // namespace databuild
