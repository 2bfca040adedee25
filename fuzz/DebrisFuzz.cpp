// The debris reader on untrusted bytes: the input is the file "debris"
// (FORM LIST of DOBJ chunks), read by Debris::install against one installed
// explosion type (7) and the appearances of a small file set the seed
// writer made (FUZZ_DEBRIS_FILES). When it installs, objects of several
// types and keys die in an empty flight world and scatter what the file
// gives them; then everything is uninstalled. A broken file must end in the
// fatal report (which returns under the fuzzer) and never in a crash, a
// huge allocation or a read outside an array.
#include <cstdint>

#include "FuzzSupport.h"
#include "databuild/ExplosionWriter.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/ParticleSystem.h"
#include "game/Game.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/Debris.h"
#include "game/flight/ExplodingObject.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/SpaceflightWorld.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr int32_t kKinds[] = {0, 7, 13, 29, 31, 41};
constexpr int32_t kKeys[] = {-1, 0, 1, 2, 3};

void installExplosions() {
  databuild::ExplosionFileSource file;
  databuild::ExplosionTypeSource type;
  type.id = 7;
  type.particles.pixels = databuild::ParticleRange{4, 0.1f, 0.2f};
  type.particles.control = databuild::ParticleControl{1, 0.0f, 0.0f, 1.0f, 2.0f, 0.0f, 0.0f};
  file.types = {type};
  static std::vector<uint8_t> image = databuild::explosionFile(file);
  Iff iff;
  iff.setBuffer(false, image.data(), int32_t(image.size()));
  if (!ExplodingObject::install(iff)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  installFuzzFileLayer(FUZZ_DEBRIS_FILES);
  Appearance::setCreateHook(Game::createAppearance);
  Particle::installPool();
  AIPriorityList::install();
  installExplosions();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  if (Debris::install(input.iff)) {
    SpaceflightWorld::install();
    for (int32_t kind : kKinds) {
      for (int32_t key : kKeys) {
        auto* dying = new (MM_HERE) SpaceObject(kind, nullptr);
        dying->typeCode = key;
        dying->setVelocity(Vector(0.0f, 5.0f, 0.0f));
        Debris::spawn(dying);
        delete dying;
      }
    }
    SpaceflightWorld::remove();
  }
  // A returned fatal report leaves the thread marked fatal, and a pool
  // destroyed in that mode keeps its memory; uninstall destroys the
  // field-object pool after every input.
  PerThreadData::get()->fatal = 0;
  Debris::uninstall();
  return 0;
}
