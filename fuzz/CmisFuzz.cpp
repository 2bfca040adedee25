// The capital-ship missile loader on untrusted bytes: the input is a FORM
// CMIS file (type, damage, appearance, mass, power plant, engines, armour,
// explosions), read by CapshipMissile::load with the appearances it names
// found in the seed writer's ship file set (FUZZ_SHIP_FILES). What loads is
// then used as the game uses it: a few world steps at full throttle and
// yaw, hits from four sides with and without the armour, a ram into another
// missile, its state saved and loaded back. A broken file must end in the
// fatal report (which returns under the fuzzer) and never in a crash or a
// read outside an array.
#include <cstdint>

#include "FlightFuzzSupport.h"
#include "game/flight/CapshipMissile.h"
#include "game/flight/Engines.h"

namespace {

constexpr float kStep = 0.03125f;
constexpr int32_t kSteps = 8;

void fly(CapshipMissile& missile) {
  if (auto* engines = static_cast<Engines*>(missile.getSystem(SYSTEM_ENGINES))) {
    engines->throttle = 1.0f;
    engines->lastInputs[Engines::kYaw] = 1.0f;
  }
  for (int32_t i = 0; i < kSteps; ++i) {
    missile.beginFrame(kStep);
    missile.alter(kStep);
  }
  const Vector sides[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
  for (const Vector& side : sides) {
    DamageRecord hit;
    hit.amount = 15.0f;
    hit.armorApply = uint8_t(side.z > 0.0f ? 1 : 0);
    missile.takeDamage(side, hit);
  }
  CapshipMissile other(nullptr);
  missile.hit(&other, Vector(0, 0, 1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFlightObjectFuzzing(FUZZ_SHIP_FILES);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  CapshipMissile missile(nullptr);
  missile.setName("fuzzed");
  missile.load(input.iff);
  if (fatalText()[0] != 0) return 0;
  fly(missile);
  saveAndLoad(missile);
  return 0;
}
