// The particle-system reader on untrusted bytes: ParticleSystemType::load of
// the input as a particle FORM, the install-time check of its sprite
// materials (none are cached here, so any sprite range is refused through
// the report, which returns), then a system made from a type that passed,
// advanced and moved for a few seconds with every sprite's frame chosen. A
// broken type must end in the fatal report and never in a crash, a hang, a
// division by zero or an index outside the particle arrays.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/ParticleSystem.h"

namespace {

// Inputs that ask for more particles than this pass the loader but are not
// run, so one input stays fast.
constexpr int32_t kMostParticles = 4096;
constexpr float kSteps[] = {0.0f, 0.03125f, 0.5f, 1.0f, 2.5f, 0.001f, 7.0f, 0.25f};
volatile int32_t sink;

void move(ParticleSystem& system, Particle* particle) {
  if (!particle->isAlive()) return;
  particle->updatePosition(&system);
  int32_t id = 0;
  if (particle->mode == Particle::kModeSprite && particle->currentMaterialId(&id)) sink = id;
  particle->sinceUpdate = 0.0f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  Particle::installPool();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  ParticleSystemType type;
  type.load(input.iff);
  if (type.check() != nullptr) return 0;
  const int64_t total = int64_t(type.pixel.count) + type.generator.count + type.fountain.count + type.sprite.count;
  if (total > kMostParticles) return 0;
  startFuzzInput();
  type.checkMaterials("fuzz");
  ParticleSystem system(&type);
  system.systemAcceleration = Vector(0.0f, -1.0f, 0.0f);
  for (float dt : kSteps) {
    system.update(dt);
    for (int32_t i = 0; i < system.getPixelCount(); ++i) move(system, system.getPixel(i));
    for (int32_t i = 0; i < system.getSpriteCount(); ++i) move(system, system.getSprite(i));
    for (int32_t i = 0; i < system.getGeneratorCount(); ++i) move(system, system.getGenerator(i));
  }
  system.removeParticle(0);
  sink = system.isAlive() ? 1 : 0;
  return 0;
}
