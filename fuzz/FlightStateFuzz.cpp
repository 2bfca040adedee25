// The readers of saved flight objects on untrusted bytes: chunk PHYS and
// chunk SPAC (with the HITP that may follow it), each as a chunk sought in
// the image's first FORM and as a body read from the first chunk entered
// directly. A chunk too short for its fields, a transform that is not
// finite or a broken HITP must end in the fatal report (which returns under
// the fuzzer) with nothing applied, and never in a crash or a read outside
// the image; whatever loads must leave finite numbers that save again.
#include <cmath>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/SpaceObject.h"

namespace {

void checkFinite(const SpaceObject& object) {
  const Vector& v = object.getVelocity();
  const float values[] = {v.x, v.y, v.z, object.getYawRate(), object.getPitchRate(), object.getRollRate()};
  for (float value : values) {
    if (!std::isfinite(value)) __builtin_trap();
  }
  if (!PhysicalObject::isFinite(object.getLocal().m)) __builtin_trap();
}

void saveAgain(SpaceObject& object) {
  Iff writer(256, true);
  writer.insertForm(iffTag("TEST"));
  object.save(writer, true);
  writer.exitForm();
}

// In the image's first FORM (or at the top when it has none).
void enterFirstForm(Iff& iff) {
  iff.goToTop();
  iff.enterForm();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  FuzzIff input(data, size);
  Iff& iff = input.iff;

  for (const bool asChunk : {true, false}) {
    for (const bool space : {false, true}) {
      startFuzzInput();
      enterFirstForm(iff);
      if (fatalText()[0] != 0) return 0;
      if (!asChunk && !iff.enterChunk()) continue;
      SpaceObject object(space ? OBJECT_SHIP : OBJECT_PHYSICAL, nullptr);
      object.setName("fuzzed");
      const bool loaded = space ? object.load(iff, asChunk) : object.PhysicalObject::load(iff, asChunk);
      if (!asChunk) iff.exitChunk();
      checkFinite(object);
      if (loaded && fatalText()[0] == 0) {
        if (!std::isfinite(object.hitPoints)) __builtin_trap();
        saveAgain(object);
      }
    }
  }
  return 0;
}
