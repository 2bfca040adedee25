// The flight world's step without drawing with 200 self-searching missiles
// among 200 ships: each missile without a target scans world list 0 on four
// steps in ten, then steers toward what it found, thrusts and rolls. The
// missiles never run out (a lifetime of a day) and nothing collides, so the
// scene holds its 400 objects. The goal is 2,000 world steps a second on
// one core; the program prints the rate and its ratio to the goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "databuild/MissileWriter.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Random.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Missile.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"

namespace {

constexpr double kGoalStepsPerSecond = 2000.0;
constexpr int kShips = 200;
constexpr int kMissiles = 200;
constexpr int32_t kSearcher = 6;
constexpr float kStep = SpaceflightWorld::kFixedStep;

void installOnce() {
  static bool done = [] {
    MemoryManager::install();
    AIPriorityList::install();
    gameOptions.constantModelUpdate = 1;
    Missile::installPool();
    databuild::MissileTableSource table;
    databuild::MissileTypeSource& searcher = table.types[kSearcher];
    searcher.flags = databuild::kMissileSelfSearch | databuild::kMissileSide;
    searcher.lifetime = 86400.0f;
    searcher.lockRange = 30000.0f;
    searcher.seekerCone = 90.0f;
    searcher.roll = 3.0f;
    static std::vector<uint8_t> bytes = databuild::missileFile(table);
    Iff iff;
    iff.setBuffer(false, bytes.data(), int32_t(bytes.size()));
    Missile::readTypes(iff);
    return true;
  }();
  (void)done;
}

// A fresh world: the ships on sides 1 and 2 spread over a 2,000-unit cube,
// a missile from every ship.
void buildWorld() {
  installOnce();
  seedRandom(7);
  SpaceflightWorld::install();
  RandomGenerator place(99);
  std::vector<SpaceObject*> ships;
  for (int i = 0; i < kShips; ++i) {
    auto* ship = new (MM_HERE) SpaceObject(OBJECT_SHIP, nullptr);
    ship->setName(("ship" + std::to_string(i)).c_str());
    ship->setSide(1 + i % 2);
    ship->move(float(place.next() % 2000), float(place.next() % 2000), float(place.next() % 2000));
    ship->yaw(float(place.next() % 628) * 0.01f);
    SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips);
    ships.push_back(ship);
  }
  for (int i = 0; i < kMissiles; ++i) {
    Missile::launch(kSearcher, ships[size_t(i % kShips)], Vector::zero, Vector(0.0f, 0.0f, 5.0f),
                    Missile::kRollBySide);
  }
}

void BM_WorldStepWithMissiles(benchmark::State& state) {
  buildWorld();
  for (auto _ : state) SpaceflightWorld::step(kStep);
  state.SetItemsProcessed(state.iterations());
  SpaceflightWorld::remove();
}
BENCHMARK(BM_WorldStepWithMissiles);

// Best of several rounds of many steps, in steps a second.
double stepRate() {
  buildWorld();
  constexpr int kSteps = 1000;
  const double seconds = bench::bestSeconds(5, [] {
    for (int i = 0; i < kSteps; ++i) SpaceflightWorld::step(kStep);
  });
  const bool intact = SpaceflightWorld::getList(SpaceflightWorld::kMissiles)->getCount() == kMissiles &&
                      SpaceflightWorld::getList(SpaceflightWorld::kShips)->getCount() == kShips;
  SpaceflightWorld::remove();
  if (!intact) std::printf("the flight lost objects while it ran\n");
  return kSteps / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  bench::runBenchmarks(argc, argv);
  const double rate = stepRate();
  std::printf("world steps with %d self-searching missiles among %d ships: %.0f a second, "
              "ratio to the 2,000 goal %.2f\n",
              kMissiles, kShips, rate, rate / kGoalStepsPerSecond);
  return 0;
}
