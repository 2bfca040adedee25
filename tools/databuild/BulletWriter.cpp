/*
 * Writes the bullet-type file and the gun form of a ship, and builds the fuzz seeds for both.
 * plainBulletTypes gives a complete, uniform table that callers alter entry by entry before
 * bulletFile turns it into chunks through addBulletType. The seeds come in two directories: the
 * inputs themselves, and a small file tree with the material and shape that those inputs refer to.
 */
#include "databuild/BulletWriter.h"

#include <filesystem>

#include "databuild/AppearanceWriter.h"
#include "databuild/FileBytes.h"
#include "databuild/MaterialWriter.h"

namespace databuild {

namespace {
constexpr int32_t kTypeCount = 23;
}

BulletFileSource plainBulletTypes(uint32_t material) {
  BulletFileSource source;
  for (int32_t i = 0; i < kTypeCount; ++i) {
    BulletTypeSource type;
    // The number equals the index, so a caller changes type 4 through types[4].
    type.number = i;
    type.material = material;
    source.types.push_back(type);
  }
  return source;
}

void addBulletType(IffForm& form, const BulletTypeSource& type) {
  IffChunk& chunk = form.chunk(type.tag);
  chunk.i32(type.number).i32(type.nameId).i32(type.sample);
  chunk.f32(type.speed).f32(type.range).f32(type.chargeValue).f32(type.energyPerShot).f32(type.damage);
  chunk.f32(type.refireDelay).i32(type.fixedDamage).f32(type.spin).i32(type.worldList).i32(type.appearanceKind);
  // The kind is the last fixed field because it selects what follows. A kind other than 0 or 1
  // ends the chunk here, with no appearance data.
  if (type.appearanceKind == 0) {
    chunk.str(type.appearance).f32(type.scale);
  } else if (type.appearanceKind == 1) {
    chunk.u32(type.material).f32(type.size);
  }
}

std::string bulletPath() { return "game\\bullet.iff"; }

std::vector<uint8_t> bulletFile(const BulletFileSource& source) {
  IffForm form("BULL");
  if (source.withVersion) form.form("VERI").chunk("DATA").i32(1);
  for (const BulletTypeSource& type : source.types) addBulletType(form, type);
  return form.bytes();
}

void addGuns(IffForm& parent, const GunsSource& guns) {
  IffForm& form = parent.form("GUNS");
  IffChunk& system = form.chunk("SYST");
  for (float value : guns.system) system.f32(value);
  for (const BarrelSource& barrel : guns.barrels)
    form.chunk(barrel.tag).i32(barrel.bulletType).i32(barrel.ammunition).str(barrel.hardpoint);
}

namespace {

void writeInto(const std::filesystem::path& root, std::string path, const std::vector<uint8_t>& bytes) {
  // "game\bullet.iff" becomes "game/bullet.iff", so that parent_path finds the directory even
  // where a backslash is an ordinary character in a file name.
  for (char& c : path)
    if (c == '\\') c = '/';
  std::filesystem::create_directories((root / path).parent_path());
  writeFileBytes((root / path).string(), bytes);
}

}  // namespace

void writeBulletSeeds(const std::string& root) {
  const std::filesystem::path directory = std::filesystem::path(root) / "bullets";
  std::filesystem::create_directories(directory);
  writeFileBytes((directory / "plain").string(), bulletFile(plainBulletTypes(kSeedBulletMaterial)));

  BulletFileSource mixed = plainBulletTypes(kSeedBulletMaterial);
  mixed.withVersion = true;
  // Types 1 to 6 each depart from the plain table in one respect, and type 1 alone takes the tail
  // with a name and a scale.
  mixed.types[1].appearanceKind = 0;
  mixed.types[1].appearance = "slug";
  mixed.types[1].scale = 0.5f;
  mixed.types[2].chargeValue = 1.5f;
  mixed.types[3].fixedDamage = 1;
  mixed.types[4].energyPerShot = 0.0f;
  mixed.types[5].spin = 90.0f;
  mixed.types[6].worldList = 3;
  writeFileBytes((directory / "mixed").string(), bulletFile(mixed));

  // A FORM GUNS alone, as the gun reader sees it inside a ship file.
  IffForm guns("GUNS");
  IffChunk& system = guns.chunk("SYST");
  // The loop binds to a member of the temporary, which keeps the whole GunsSource alive until the
  // loop ends.
  for (float value : GunsSource{}.system) system.f32(value);
  guns.chunk("GUN ").i32(0).i32(10).str("left");
  guns.chunk("GUN ").i32(0).i32(5).str("right");
  guns.chunk("GUN ").i32(4).i32(0).str("nose");
  writeFileBytes((directory / "guns").string(), guns.bytes());

  const std::filesystem::path files = std::filesystem::path(root) / "bullet-files";
  AlphaMaterialSource dot;
  dot.width = dot.height = 2;
  dot.red = 255;
  // One alpha value for each pixel, 2 x 2 = 4.
  dot.alpha = {0, 0, 0, 0};
  writeInto(files, materialPath(kSeedBulletMaterial), alphaMaterialFile(dot));
  writeInto(files, bulletPath(), bulletFile(plainBulletTypes(kSeedBulletMaterial)));
  writeInto(files, appearancePath("slug"),
            appearanceFile(AppearanceSource::meshOf(boxMesh("slug", {0.2f, 0.2f, 1.0f}, 0x7f808080u))));
}

}  // namespace databuild
