/*
 * Turns debris sets into the IFF bytes of the debris file and writes the debris fuzz seeds with
 * the same code. debrisFile puts the VERI chunk first, then has addDebrisSet append one chunk for
 * each set in the order given. writeDebrisSeeds runs three small inputs through it and also writes
 * the one appearance file their pieces name.
 */
#include "databuild/DebrisWriter.h"

#include <filesystem>

#include "databuild/AppearanceWriter.h"
#include "databuild/FileBytes.h"
#include "databuild/MeshGeometry.h"

namespace databuild {

IffChunk& addDebrisSet(IffForm& parent, const DebrisSetSource& source) {
  IffChunk& chunk = parent.chunk("DOBJ");
  // A count that is set replaces only this number, not the loop below: count 5 with two pieces
  // writes 5 and then two records.
  chunk.i32(source.objectType).i32(source.key).i32(source.count.value_or(int32_t(source.pieces.size())));
  for (const DebrisPieceSource& piece : source.pieces)
    chunk.str(piece.appearance).f32(piece.scale).f32(piece.mass).f32(piece.kick).i32(piece.explosion);
  return chunk;
}

std::vector<uint8_t> debrisFile(const std::vector<DebrisSetSource>& sets, int32_t version) {
  IffForm root("LIST");
  root.chunk("VERI").i32(version);
  for (const DebrisSetSource& set : sets) addDebrisSet(root, set);
  return root.bytes();
}

std::string debrisPath() { return "space\\debris.iff"; }

void writeDebrisSeeds(const std::string& root) {
  const std::filesystem::path directory = std::filesystem::path(root) / "debris";
  std::filesystem::create_directories(directory);
  DebrisSetSource ship;
  ship.objectType = 29;
  ship.key = 1;
  ship.pieces = {{"shard", 1.0f, 2.0f, 5.0f, 0}, {"shard", 0.5f, 1.0f, 8.0f, 0}};
  DebrisSetSource other;
  other.objectType = 7;
  other.key = 0;
  other.pieces = {{"shard", 2.0f, 3.0f, 1.0f, 0}};
  writeFileBytes((directory / "sets").string(), debrisFile({ship, other}));
  DebrisSetSource empty;
  empty.objectType = 41;
  // The empty set's chunk is just 41, 0 and 0, and a set with two pieces follows it.
  writeFileBytes((directory / "empty").string(), debrisFile({empty, ship}));
  DebrisSetSource exploding = ship;
  exploding.pieces[0].explosion = 7;
  writeFileBytes((directory / "exploding").string(), debrisFile({exploding}));

  // The appearance the inputs may name.
  const std::filesystem::path files = std::filesystem::path(root) / "debris-files";
  std::string path = appearancePath("shard");
  // Where the host treats a backslash as an ordinary character, parent_path would otherwise find
  // no directory to create.
  for (char& c : path)
    if (c == '\\') c = '/';
  std::filesystem::create_directories((files / path).parent_path());
  writeFileBytes((files / path).string(),
                 appearanceFile(AppearanceSource::meshOf(boxMesh("shard", {1.0f, 1.0f, 1.0f}, 0x7f808080u))));
}

}  // namespace databuild
