// The explosion reader on untrusted bytes: the input is the file "explos"
// (FORM EXPL of material ranges, sample lists and types), read by
// ExplodingObject::install with the materials it may name found in a small
// file set the seed writer made (FUZZ_EXPLOSION_FILES). When it installs,
// every type is started in an empty flight world and run for a few steps,
// generator explosions and all, then everything is uninstalled. A broken
// file must end in the fatal report (which returns under the fuzzer) and
// never in a crash, a hang, an endless chain of explosions or a read outside
// an array.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/ParticleSystem.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/ExplodingObject.h"
#include "game/flight/ExplosionType.h"
#include "game/flight/SpaceflightWorld.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr float kStep = 0.03125f;
constexpr int32_t kSteps = 40;
// Inputs whose types ask for more particles than this are read, not run.
constexpr int64_t kMostParticles = 4096;

int64_t particlesOf(const ExplosionType* type) {
  const ParticleSystemType& p = type->particleSystem;
  return int64_t(p.pixel.count) + p.generator.count + p.fountain.count + p.sprite.count;
}

void run() {
  int64_t total = 0;
  for (const ExplosionType* type = ExplosionType::first(); type != nullptr; type = type->next)
    total += particlesOf(type);
  if (total > kMostParticles) return;
  SpaceflightWorld::install();
  for (const ExplosionType* type = ExplosionType::first(); type != nullptr; type = type->next)
    ExplodingObject::createExplosion(type->id, Vector(1.0f, 2.0f, 3.0f), Vector(0.0f, 0.0f, 10.0f));
  ObjectList& effects = *SpaceflightWorld::getList(SpaceflightWorld::kEffects);
  for (int32_t step = 0; step < kSteps && effects.getCount() > 0; ++step) {
    for (int32_t i = 0; i < effects.getCount();) {
      Object* object = effects.get(i);
      if (object->alter(kStep)) {
        ++i;
      } else {
        SpaceflightWorld::removeObject(object, SpaceflightWorld::kEffects, true);
      }
    }
  }
  SpaceflightWorld::remove();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  installFuzzFileLayer(FUZZ_EXPLOSION_FILES);
  Particle::installPool();
  AIPriorityList::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  if (ExplodingObject::install(input.iff)) run();
  ExplodingObject::uninstall();
  // The particle pool and its material cache stay: a pool removed after a
  // fatal report that returned keeps its memory, and preloading skips
  // materials already cached.
  return 0;
}
