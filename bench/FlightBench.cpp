// The flight world's step without drawing: 200 powered objects, each with
// a power plant charging four systems and a scripted control (an event
// handler every step and a main program that waits), all aiming at their
// nearest hostile so the threat lists fill every step. The goal is 5,000
// world steps a second on one core, more than 150 times the 32 a second the
// game needs; the program prints the rate and its ratio to the goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "databuild/ScriptAssembler.h"
#include "engine/engine/Crc.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Random.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/PowerPlant.h"
#include "game/flight/PoweredObject.h"
#include "game/flight/RepairSystem.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/mission/CMasterCodeBlock.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/ScriptResolver.h"

namespace {

constexpr double kGoalStepsPerSecond = 5000.0;
constexpr int kObjects = 200;
constexpr float kStep = SpaceflightWorld::kFixedStep;

// The main program waits a fifth of a second at a time; the handler tests
// a flag and counts every step.
constexpr const char* kScript =
    "function Main\n"
    "  _Assign_Fi s0, 200\n"
    "loop:\n"
    "  _Add_FFi s1, s1, 1\n"
    "  AI_WaitMilliseconds s0\n"
    "  _Goto loop\n"
    "end\n"
    "function Handler\n"
    "  _Add_FFi s2, s2, 1\n"
    "  _Compare_Fii s2, >, 1000000\n"
    "  _If_F cond\n"
    "  {\n"
    "    _Assign_Fi s2, 0\n"
    "  }\n"
    "end\n";

class BenchResolver : public ScriptResolver {
 public:
  BenchResolver() {
    const std::vector<uint8_t> bytes = databuild::assembleScript(kScript, "flight bench").func;
    code = new (MM_HERE) CMasterCodeBlock(bytes.data(), int32_t(bytes.size()));
  }
  int32_t getFlagValue(uint32_t) override { return 0; }
  void setFlagValue(uint32_t, int32_t) override {}
  uint32_t* findFunctionStart(uint32_t crc, const char*, const char*) override { return code->findFunctionStart(crc); }
  const char* crcToName(uint32_t) override { return nullptr; }

  CMasterCodeBlock* code;
};

// A system that charges as shields and guns do.
class Store : public PoweredSystem {
 public:
  explicit Store(SystemType systemType) { setCurve(systemType, 100.0f, 1.0f, 4.0f, 9.0f); }
  void charge(float dt, float power) override { fill(rate(power) * dt); }
  void update(float) override { drawUpTo(0.01f); }
};

// A ship's share of the step: its plant charges and its systems update at
// the start of the step, as Ship::beginFrame does.
class BenchShip : public PoweredObject {
 public:
  BenchShip() : PoweredObject(OBJECT_SHIP, nullptr) {}
  void beginFrame(float dt) override {
    PoweredObject::beginFrame(dt);
    getPowerPlant()->update(dt);
    for (int32_t i = 0; i < getSystemCount(); ++i) getSystemAt(i)->update(dt);
  }
};

void installOnce() {
  static bool done = [] {
    MemoryManager::install();
    CPlaqueManager::installForTest(640, 480);
    ScriptResolver::install(new (MM_HERE) BenchResolver);
    AIPriorityList::install();
    gameOptions.constantModelUpdate = 1;
    return true;
  }();
  (void)done;
}

// A fresh world of the 200 ships.
void buildWorld() {
  installOnce();
  seedRandom(7);
  SpaceflightWorld::install();
  RandomGenerator place(99);
  for (int i = 0; i < kObjects; ++i) {
    auto* ship = new (MM_HERE) BenchShip;
    ship->setName(("ship" + std::to_string(i)).c_str());
    ship->setSide(1 + i % 2);
    const float x = float(place.next() % 2000);
    const float y = float(place.next() % 2000);
    const float z = float(place.next() % 2000);
    ship->move(x, y, z);
    ship->setDamped(true);
    ship->setPowerPlant(new (MM_HERE) PowerPlant);
    ship->addPoweredSystem(new (MM_HERE) Store(SYSTEM_ENGINES));
    ship->addPoweredSystem(new (MM_HERE) Store(SYSTEM_SHIELDS));
    ship->addPoweredSystem(new (MM_HERE) Store(SYSTEM_GUNS));
    ship->addPoweredSystem(new (MM_HERE) RepairSystem);
    ship->getPowerPlant()->setShare(ship->getSystem(SYSTEM_SHIELDS), 0.3f);
    auto* control = new (MM_HERE) SpaceControl;
    ship->setControl(control);
    CSFProgram* program = control->getProgram();
    program->start(ScriptResolver::findFunction(crcString("Main"), "", ""));
    program->setEventHandler(ScriptResolver::findFunction(crcString("Handler"), "", ""));
    ship->addForce(Vector(float(i % 7), float(i % 5), 1.0f));
    SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips);
  }
  ObjectList& ships = *SpaceflightWorld::getList(SpaceflightWorld::kShips);
  for (int32_t i = 0; i < ships.getCount(); ++i) SpaceObject::from(ships.get(i))->getTarget().selectNearest();
}

void BM_WorldStep(benchmark::State& state) {
  buildWorld();
  for (auto _ : state) SpaceflightWorld::step(kStep);
  state.SetItemsProcessed(state.iterations());
  SpaceflightWorld::remove();
}
BENCHMARK(BM_WorldStep);

// Best of several rounds of many steps, in steps a second.
double stepRate() {
  buildWorld();
  constexpr int kSteps = 2000;
  const double seconds = bench::bestSeconds(5, [] {
    for (int i = 0; i < kSteps; ++i) SpaceflightWorld::step(kStep);
  });
  const bool intact = SpaceflightWorld::getList(SpaceflightWorld::kShips)->getCount() == kObjects;
  SpaceflightWorld::remove();
  if (!intact) std::printf("the flight lost objects while it ran\n");
  return kSteps / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  bench::runBenchmarks(argc, argv);
  const double rate = stepRate();
  std::printf("world steps of %d scripted powered objects: %.0f a second, ratio to the 5,000 goal %.2f\n", kObjects,
              rate, rate / kGoalStepsPerSecond);
  return 0;
}
