// The asteroid field in a running world: belts of N rocks (N = 100 to
// 8,000) laid along a curve through the grid, with S ships (2 or 20)
// flying through them and 4 bullets ahead of each ship ("guns on"), in
// microseconds per world step (the objects' updates, the field manager on
// lists 0 to 2 with its promotions and the rocks coming to rest). Ships and
// bullets wrap around at the belt's ends, so every step sees the same kind
// of scene. The goal: 8,000 rocks and 20 ships under 1 ms a step on one
// core. The rock meshes are written by the data builder into a temporary
// directory of the program's own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "databuild/FieldWriter.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/ExtentTree.h"
#include "game/Game.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/CAsteroidBelt.h"
#include "game/flight/CFieldManager.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr double kGoalMicroseconds = 1000.0;
constexpr float kStep = 0.03125f;
constexpr float kBeltEnd = 3000.0f;
constexpr float kShipSpeed = 200.0f;
constexpr float kBulletSpeed = 1000.0f;
constexpr int32_t kBulletsPerShip = 4;

std::filesystem::path root;

void installOnce() {
  static bool done = [] {
    MemoryManager::install();
    PerThreadData::create();
    FileStreamer::install();
    TreeFile::install();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    std::random_device device;
    root = std::filesystem::temp_directory_path() / ("fieldbench-" + std::to_string(device()));
    databuild::writeFieldSeeds(root.string());
    TreeFile::addSearchDirectory((root / "fieldmgr-files").string().c_str(), 0);
    Appearance::setCreateHook(Game::createAppearance);
    AIPriorityList::install();
    return true;
  }();
  (void)done;
}

Appearance* sphere(float radius) {
  auto* shape = new (MM_HERE) Appearance(APPEARANCE_MESH, nullptr, 1.0f);
  shape->setExtents(new (MM_HERE) ExtentTree(&Vector::zero, radius));
  return shape;
}

struct Scene {
  std::vector<SpaceObject*> movers;
};

Scene build(int32_t rocks, int32_t ships) {
  installOnce();
  SpaceflightWorld::install();
  std::vector<uint8_t> image = databuild::fieldFile(databuild::demoFieldKinds());
  Iff iff;
  iff.setBuffer(false, image.data(), int32_t(image.size()));
  CFieldManager::generator().seed = 1;
  CFieldManager::install(iff);
  CAsteroidBelt belt;
  belt.init(-kBeltEnd, 0.0f, 0.0f, rocks, 7, 150, 0, 0, 0);
  belt.addControlPoint(1, 0.0f, 400.0f, 0.0f, false);
  belt.addControlPoint(2, kBeltEnd, 0.0f, 0.0f, false);
  belt.populate();
  Scene scene;
  for (int32_t i = 0; i < ships; ++i) {
    const float y = float(i % 5) * 60.0f - 120.0f + 200.0f;
    const float z = float(i / 5) * 60.0f - 90.0f;
    const float x = -kBeltEnd + float(i) * 250.0f;
    auto* ship = new (MM_HERE) SpaceObject(OBJECT_SHIP, nullptr);
    ship->setAppearance(sphere(12.0f));
    ship->localTransform().m[3] = x;
    ship->localTransform().m[7] = y;
    ship->localTransform().m[11] = z;
    ship->updateWorldTransform();
    ship->setVelocity(Vector(kShipSpeed, 0.0f, 0.0f));
    SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips);
    scene.movers.push_back(ship);
    for (int32_t b = 0; b < kBulletsPerShip; ++b) {
      auto* bullet = new (MM_HERE) SpaceObject(OBJECT_BULLET, nullptr);
      bullet->setAppearance(sphere(1.0f));
      bullet->localTransform().m[3] = x + 30.0f * float(b + 1);
      bullet->localTransform().m[7] = y;
      bullet->localTransform().m[11] = z;
      bullet->updateWorldTransform();
      bullet->setVelocity(Vector(kBulletSpeed, 0.0f, 0.0f));
      SpaceflightWorld::addObject(bullet, SpaceflightWorld::kBullets);
      scene.movers.push_back(bullet);
    }
  }
  return scene;
}

void tearDown() {
  SpaceflightWorld::remove();
  CFieldManager::remove();
}

void step(Scene& scene) {
  for (SpaceObject* mover : scene.movers) {
    if (mover->getWorld().m[3] > kBeltEnd) {
      mover->localTransform().m[3] -= 2.0f * kBeltEnd;
      mover->updateWorldTransform();
    }
  }
  SpaceflightWorld::step(kStep);
}

void BM_FieldStep(benchmark::State& state) {
  Scene scene = build(int32_t(state.range(0)), int32_t(state.range(1)));
  for (auto _ : state) step(scene);
  state.counters["rocks"] = double(CFieldManager::getItemCount());
  tearDown();
}
BENCHMARK(BM_FieldStep)->ArgsProduct({{100, 1000, 8000}, {2, 20}})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::runBenchmarks(argc, argv);
  for (const int32_t rocks : {100, 1000, 8000}) {
    for (const int32_t ships : {2, 20}) {
      Scene scene = build(rocks, ships);
      for (int32_t i = 0; i < 64; ++i) step(scene);
      const double micro = bench::bestSeconds(5, [&scene] {
                             for (int32_t i = 0; i < 64; ++i) step(scene);
                           }) *
                           1e6 / 64.0;
      std::printf("field, %d rocks and %d ships: %.1f us a step\n", int(rocks), int(ships), micro);
      if (rocks == 8000 && ships == 20)
        std::printf("8,000 rocks and 20 ships: ratio to the 1 ms goal %.2f\n", micro / kGoalMicroseconds);
      tearDown();
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
