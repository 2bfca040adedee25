/*
 * Writes explosion files as a FORM EXPL: first the material lists, then the sample lists, then one
 * TYPE form for each explosion type. explosionFile() is the plain route from source to bytes,
 * while fillExplosionForm() works on a root the caller holds, so that more can be added before the
 * bytes are taken. writeExplosionSeeds() uses both to write a set of small inputs, along with
 * material files for them.
 */
#include "databuild/ExplosionWriter.h"

#include <filesystem>

#include "databuild/FileBytes.h"
#include "databuild/MaterialWriter.h"

namespace databuild {

// An optional field writes its chunk whenever it is set, whatever its value: a sample of -1 is
// written, while an unset one leaves no SAMP at all. The returned form belongs to the parent and
// lets the caller add to it.
IffForm& addExplosionType(IffForm& parent, const ExplosionTypeSource& source) {
  IffForm& type = parent.form("TYPE");
  type.chunk("INFO").i32(source.id);
  if (source.generator) type.chunk("GEN ").i32(*source.generator);
  if (source.mass) type.chunk("MASS").f32(*source.mass);
  if (source.sample) type.chunk("SAMP").i32(*source.sample);
  if (source.scale) {
    IffChunk& scale = type.chunk("SCAL");
    for (float value : *source.scale) scale.f32(value);
  }
  addParticleType(type, source.particles, kExplosionParticleForm);
  return type;
}

void fillExplosionForm(IffForm& root, const ExplosionFileSource& source) {
  // Each inner list becomes a MAT form of its own, with one ID chunk for each range. The ends are
  // written as given, neither ordered nor checked.
  for (const auto& ranges : source.materialForms) {
    IffForm& form = root.form("MAT ");
    for (const auto& [first, last] : ranges) form.chunk("ID  ").i32(first).i32(last);
  }
  for (const auto& numbers : source.sampleForms) {
    IffForm& form = root.form("SAMP");
    for (int32_t number : numbers) form.chunk("ID  ").i32(number);
  }
  for (const ExplosionTypeSource& type : source.types) addExplosionType(root, type);
}

std::vector<uint8_t> explosionFile(const ExplosionFileSource& source) {
  IffForm root("EXPL");
  fillExplosionForm(root, source);
  return root.bytes();
}

std::string explosionPath() { return "game\\explsion\\explos.iff"; }

void writeExplosionSeeds(const std::string& root) {
  const std::filesystem::path directory = std::filesystem::path(root) / "explosions";
  std::filesystem::create_directories(directory);

  // burst has id 1 and its generator is 2, the id of small, so the "chain" file holds a type that
  // leads to another.
  ExplosionTypeSource burst;
  burst.id = 1;
  burst.mass = 2.0f;
  burst.scale = std::array<float, 4>{1.0f, 1.0f, 1.0f, 0.5f};
  burst.particles.pixels = ParticleRange{20, 0.5f, 1.0f};
  burst.particles.generators = ParticleRange{2, 0.2f, 0.4f};
  burst.particles.control = ParticleControl{1, 0.0f, 1.0f, 2.0f, 4.0f, 0.0f, 0.0f};
  burst.generator = 2;
  ExplosionTypeSource small;
  small.id = 2;
  small.sample = -1;
  small.particles.pixels = ParticleRange{5, 0.1f, 0.3f};
  small.particles.fountains = ParticleRange{1, 0.5f, 0.5f};
  small.particles.control = ParticleControl{2, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 2.0f};

  ExplosionFileSource chain;
  chain.types = {burst, small};
  writeFileBytes((directory / "chain").string(), explosionFile(chain));

  ExplosionFileSource lists;
  // Unusual lists on purpose: the range 7 to 3 runs backwards and sample 1 appears twice.
  lists.materialForms = {{{5, 5}, {7, 3}}};
  lists.sampleForms = {{1, 1, 200}};
  lists.types = {small};
  IffForm extra("EXPL");
  fillExplosionForm(extra, lists);
  // Added after the types, a chunk that the writer itself does not produce.
  extra.chunk("JUNK").i32(1);
  writeFileBytes((directory / "lists").string(), extra.bytes());

  // Here the generators form a circle: type 1 names 3, and type 3 names 1.
  ExplosionTypeSource ring = burst;
  ring.generator = 3;
  ExplosionTypeSource back = burst;
  back.id = 3;
  back.generator = 1;
  ExplosionFileSource ringFile;
  ringFile.types = {ring, back};
  writeFileBytes((directory / "ring").string(), explosionFile(ringFile));

  // Keeps the sample, pixels, fountains and control of small, and adds sprites whose materials,
  // 300 to 301, are also listed in the file's MAT form.
  ExplosionTypeSource fire = small;
  fire.id = 4;
  SpriteParticles flames;
  flames.range = ParticleRange{3, 0.2f, 0.4f};
  flames.firstMaterial = 300;
  flames.lastMaterial = 301;
  flames.rotationMode = 5;
  fire.particles.sprites = flames;
  ExplosionFileSource sprites;
  sprites.materialForms = {{{300, 301}}};
  sprites.types = {fire};
  writeFileBytes((directory / "sprites").string(), explosionFile(sprites));

  // The materials the inputs may preload: 300 as itself, 301 only 8000
  // above.
  const std::filesystem::path files = std::filesystem::path(root) / "explosion-files";
  for (uint32_t id : {300u, 8301u, 7100u}) {
    AlphaMaterialSource material;
    material.width = material.height = 2;
    material.red = 255;
    material.alpha = {0, 0, 0, 0};
    std::string path = materialPath(id);
    // The archive path uses backslashes, which are ordinary name characters outside Windows;
    // without the change parent_path() would not find the directories there.
    for (char& c : path)
      if (c == '\\') c = '/';
    std::filesystem::create_directories((files / path).parent_path());
    writeFileBytes((files / path).string(), alphaMaterialFile(material));
  }
}

}  // namespace databuild
