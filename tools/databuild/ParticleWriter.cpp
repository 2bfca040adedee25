/*
 * Serialises particle descriptions into IFF forms and writes sample files made from them. Both
 * addParticleType and particleTypeFile pass through fill, so a type nested in a parent and one in
 * its own file get the same chunks in the same order. writeParticleSeeds builds its samples in
 * memory and saves them under the given root.
 */
#include "databuild/ParticleWriter.h"

#include <filesystem>

#include "databuild/FileBytes.h"

namespace databuild {

namespace {

// The three values that PIXL, GEN and FOUN consist of and that TM3S begins with; a change here
// alters all four chunks.
void writeRange(IffChunk& chunk, const ParticleRange& range) {
  chunk.i32(range.count).f32(range.minLife).f32(range.maxLife);
}

// Tests the optional parts in a fixed order, so the chunk order does not depend on the order in
// which the caller set them. A source with nothing set gives an empty form.
void fill(IffForm& form, const ParticleTypeSource& source) {
  if (source.pixels) writeRange(form.chunk("PIXL"), *source.pixels);
  if (source.generators) writeRange(form.chunk("GEN "), *source.generators);
  if (source.fountains) writeRange(form.chunk("FOUN"), *source.fountains);
  if (source.sprites) {
    const SpriteParticles& sprites = *source.sprites;
    IffChunk& chunk = form.chunk("TM3S");
    // The range goes first and the nine sprite values follow in the same chunk, twelve values in
    // all. The spin limits are written whatever the rotation mode is.
    writeRange(chunk, sprites.range);
    chunk.f32(sprites.startSize).f32(sprites.endSize).i32(sprites.firstMaterial).i32(sprites.lastMaterial);
    chunk.f32(sprites.startFrameRate).f32(sprites.endFrameRate).i32(sprites.rotationMode);
    chunk.f32(sprites.minSpin).f32(sprites.maxSpin);
  }
  if (source.control) {
    const ParticleControl& control = *source.control;
    form.chunk("CTRL")
        .i32(control.method)
        .f32(control.minStartRadius)
        .f32(control.maxStartRadius)
        .f32(control.minSpeed)
        .f32(control.maxSpeed)
        .f32(control.minAcceleration)
        .f32(control.maxAcceleration);
  }
}

}  // namespace

IffForm& addParticleType(IffForm& parent, const ParticleTypeSource& source, const std::string& formType) {
  IffForm& form = parent.form(formType);
  fill(form, source);
  return form;
}

std::vector<uint8_t> particleTypeFile(const ParticleTypeSource& source) {
  IffForm form(kParticleFormType);
  fill(form, source);
  return form.bytes();
}

}  // namespace databuild

namespace databuild {

void writeParticleSeeds(const std::string& root) {
  const std::filesystem::path directory = std::filesystem::path(root) / "particles";
  std::filesystem::create_directories(directory);
  ParticleTypeSource burst;
  burst.pixels = ParticleRange{40, 0.5f, 1.5f};
  burst.fountains = ParticleRange{1, 2.0f, 2.0f};
  burst.control = ParticleControl{1, 0.0f, 2.0f, 5.0f, 20.0f, 0.0f, 0.0f};
  writeFileBytes((directory / "burst.iff").string(), particleTypeFile(burst));

  ParticleTypeSource smoke;
  smoke.sprites = SpriteParticles{{12, 1.0f, 3.0f}, 2.0f, 8.0f, 300, 303, 8.0f, 2.0f, 5, -1.0f, 1.0f};
  smoke.generators = ParticleRange{3, 1.0f, 2.0f};
  smoke.control = ParticleControl{2, 1.0f, 3.0f, 0.0f, 0.0f, 2.0f, 6.0f};
  writeFileBytes((directory / "smoke.iff").string(), particleTypeFile(smoke));

  // A copy of smoke, so it must come after smoke is complete. It keeps the generators and the
  // sprite sizes, and the two dereferences below rely on smoke having set both sprites and
  // control.
  ParticleTypeSource still = smoke;
  still.sprites->rotationMode = 0;
  still.control->method = 3;
  writeFileBytes((directory / "still.iff").string(), particleTypeFile(still));
  // Built by hand because fill cannot write a chunk it has no field for. The extra NOTE comes
  // first, so a reader has to get past it to reach PIXL and CTRL.
  IffForm odd(kParticleFormType);
  odd.chunk("NOTE").str("unexpected");
  odd.chunk("PIXL").i32(3).f32(1.0f).f32(1.0f);
  odd.chunk("CTRL").i32(1).f32(0).f32(1).f32(1).f32(2).f32(0).f32(0);
  writeFileBytes((directory / "odd.iff").string(), odd.bytes());
}

}  // namespace databuild
