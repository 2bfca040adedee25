/*
 * Serializes missile types and a ship's missile load into IFF forms, and writes sample files made
 * from them. A type's fixed fields go into a 100-byte record by offset, and addMissileTable
 * follows that record with the appearance name and scale in the same chunk. The add functions
 * append to a parent form the caller owns; missileFile and writeMissileSeeds use a throwaway
 * parent and keep only the bytes of its child.
 */
#include "databuild/MissileWriter.h"

#include <cstring>
#include <filesystem>

#include "databuild/FileBytes.h"

namespace databuild {

namespace {

constexpr size_t kRecordBytes = 100;

// Little-endian whatever the host's byte order. out must already reach offset + 4, as nothing is
// grown here.
void putInt(std::vector<uint8_t>& out, size_t offset, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Stores the float's bit pattern, not a converted integer.
void putFloat(std::vector<uint8_t>& out, size_t offset, float value) {
  int32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  putInt(out, offset, bits);
}

}  // namespace

std::vector<uint8_t> missileRecordBytes(const MissileTypeSource& type) {
  std::vector<uint8_t> out(kRecordBytes, 0);
  putInt(out, 0, type.unused);
  putInt(out, 4, type.nameId);
  putInt(out, 8, type.sound);
  putFloat(out, 12, type.speed);
  putFloat(out, 16, type.lifetime);
  putFloat(out, 20, type.lockRange);
  putFloat(out, 24, type.yawRate);
  putFloat(out, 28, type.pitchRate);
  putFloat(out, 32, type.mass);
  putFloat(out, 36, type.acceleration);
  putFloat(out, 40, type.lockTime);
  putFloat(out, 44, type.damage);
  putFloat(out, 48, type.roll);
  putInt(out, 52, type.launchExplosion);
  putInt(out, 56, type.deathExplosion);
  putInt(out, 60, type.finalExplosion);
  putInt(out, 64, type.trailKind);
  putInt(out, 68, type.flags);
  putFloat(out, 72, type.refireDelay);
  putFloat(out, 76, type.decoySusceptibility);
  putFloat(out, 80, type.seekerCone);
  putInt(out, 84, type.unreadWord);
  putInt(out, 88, type.subMissileType);
  putFloat(out, 92, type.splitTime);
  putInt(out, 96, type.subMissileCount);
  return out;
}

void addMissileTable(IffForm& parent, const MissileTableSource& table) {
  IffForm& form = parent.form("MISS");
  if (table.withVersion) form.form("VERI");
  for (const MissileTypeSource& type : table.types) {
    std::vector<uint8_t> record = missileRecordBytes(type);
    // A negative shortenRecords counts as 0, and a cut of 100 or more leaves an empty record.
    const size_t cut = table.shortenRecords > 0 ? static_cast<size_t>(table.shortenRecords) : 0;
    record.resize(record.size() > cut ? record.size() - cut : 0);
    IffChunk& chunk = form.chunk("DATA");
    chunk.raw(record);
    // A shortened record also loses its name and scale, so the chunk really ends early instead of
    // having the name slide into the missing fields.
    if (cut == 0) chunk.str(type.appearance).f32(type.scale);
  }
}

std::vector<uint8_t> missileFile(const MissileTableSource& table) {
  // The file is the table's form alone.
  IffForm scratch("TEMP");
  // TEMP only serves as a parent; child 0 is the MISS form just added, and TEMP itself is not in
  // the result.
  addMissileTable(scratch, table);
  return scratch.child(0).bytes();
}

std::string missilePath() { return "game\\missile.iff"; }

void addMissileSystem(IffForm& parent, const MissileSystemSource& missiles) {
  IffForm& form = parent.form("MISS");
  IffChunk& system = form.chunk("SYST");
  for (float value : missiles.system) system.f32(value);
  form.chunk("DECY").i32(missiles.decoys);
  if (missiles.withHardpoints) form.chunk("HARD").str(missiles.leftHardpoint).str(missiles.rightHardpoint);
  // One DATA chunk per load, in order and without merging: the rack seed's two loads of type 2
  // stay separate.
  for (const auto& [type, count] : missiles.loads) form.chunk("DATA").i32(type).i32(count);
}

void writeMissileSeeds(const std::string& root) {
  const std::filesystem::path directory = std::filesystem::path(root) / "missiles";
  std::filesystem::create_directories(directory);
  MissileTableSource plain;
  writeFileBytes((directory / "plain").string(), missileFile(plain));

  MissileTableSource mixed;
  mixed.withVersion = false;
  for (size_t i = 0; i < mixed.types.size(); ++i) {
    // Multiplying by 37 varies the flag bits between types, and the mask keeps the nine defined
    // flags. Type 14 gets 518 & 511 = 6.
    mixed.types[i].flags = int32_t(i * 37) & 0x1ff;
    mixed.types[i].trailKind = int32_t(i % 3);
  }
  // The splits form a chain: type 4 releases four of type 5, and type 5 releases two of type 6.
  // The indexes rely on the table's default of 28 types.
  mixed.types[4].subMissileType = 5;
  mixed.types[4].subMissileCount = 4;
  mixed.types[4].splitTime = 0.5f;
  mixed.types[5].subMissileType = 6;
  mixed.types[5].subMissileCount = 2;
  mixed.types[5].splitTime = 0.25f;
  writeFileBytes((directory / "mixed").string(), missileFile(mixed));

  IffForm rack("HOLD");
  MissileSystemSource system;
  system.decoys = 3;
  system.loads = {{2, 5}, {27, 1}, {2, 2}};
  addMissileSystem(rack, system);
  writeFileBytes((directory / "rack").string(), rack.child(0).bytes());
}

}  // namespace databuild
