// The ship loader on untrusted bytes: the input is a ship file (FORM SHIP
// with its system forms: shields, engines with cones, pods, booster and
// arms, armour, parts, explosions, sparks), read by Ship::load with the
// appearances, cones and pictures it names found in a small file set that
// the seed writer made (FUZZ_SHIP_FILES). What loads is then used as the
// game uses it: a few world steps at full throttle and yaw, hits from four
// sides, its state saved and loaded back. A broken file must end in the
// fatal report (which returns under the fuzzer) and never in a crash or a
// read outside an array.
#include <cstdint>

#include "FlightFuzzSupport.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "game/flight/Engines.h"
#include "game/flight/ShieldSystem.h"
#include "game/flight/Ship.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr float kStep = 0.03125f;
constexpr int32_t kSteps = 8;

void fly(Ship& ship) {
  if (Engines* engines = ship.getEngines()) {
    engines->throttle = 1.0f;
    engines->lastInputs[Engines::kYaw] = 1.0f;
  }
  for (int32_t i = 0; i < kSteps; ++i) {
    ship.beginFrame(kStep);
    ship.alter(kStep);
  }
  const Vector sides[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
  for (const Vector& side : sides) {
    DamageRecord hit;
    hit.amount = 15.0f;
    hit.shieldsApply = 1;
    hit.armorApply = 1;
    ship.takeDamage(side, hit);
  }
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
  Ship ship;
  ship.setName("fuzzed");
  ship.load(input.iff);
  if (fatalText()[0] != 0) return 0;
  fly(ship);
  saveAndLoad(ship);
  return 0;
}
