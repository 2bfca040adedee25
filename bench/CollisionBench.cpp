// The collision pass of one world step with guns on: N ships (N = 10, 50,
// 200) spread at the same density (200 in a 2,000-unit cube), each with 4
// bullets in flight ahead of it and one missile for every fifth ship, with
// and without the broad phase in front of the pair tests. Every step starts
// from the same scene (what a step destroyed or moved is put back outside
// the timing), so each figure is the cost of one pass over that scene.
// The goal: 200 ships firing in under 2 ms a step on one core, growing no
// faster than n log n. The lists are the bench's own, as 800 bullets do not
// fit the world's list 1 (256); the program prints microseconds per step
// and the growth from one N to the next.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/ExtentTree.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Random.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/SpaceObject.h"

namespace {

constexpr double kGoalMicroseconds = 2000.0;
constexpr float kStep = 0.03125f;
constexpr int32_t kBulletsPerShip = 4;
constexpr int32_t kShipsPerMissile = 5;
constexpr float kCubeFor200 = 2000.0f;
constexpr float kShipRadius = 15.0f;
constexpr float kBulletRadius = 1.0f;
constexpr float kMissileRadius = 2.0f;
constexpr float kShipSpeed = 150.0f;
constexpr float kBulletSpeed = 1000.0f;
constexpr float kMissileSpeed = 400.0f;

void installOnce() {
  static bool done = [] {
    MemoryManager::install();
    CCollisionManager::install();
    return true;
  }();
  (void)done;
}

Appearance* sphere(float radius) {
  auto* shape = new (MM_HERE) Appearance(APPEARANCE_MESH, nullptr, 1.0f);
  shape->setExtents(new (MM_HERE) ExtentTree(&Vector::zero, radius));
  // The scene keeps a reference of its own: objects come and go.
  Appearance::addRef(shape);
  return shape;
}

// Where one object starts every step.
struct Slot {
  int32_t type;
  int32_t list;
  Vector position;
  Vector velocity;
  Appearance* shape;
  SpaceObject* object = nullptr;
  uint32_t id = 0;  // ids are never reused: a destroyed object is not found
};

class Scene {
 public:
  explicit Scene(int32_t ships) : lists{{256, 0, true, true, "ships"}, {1024, 0, true, true, "bullets"},
                                        {256, 0, true, true, "missiles"}} {
    installOnce();
    shipShape = sphere(kShipRadius);
    bulletShape = sphere(kBulletRadius);
    missileShape = sphere(kMissileRadius);
    RandomGenerator random(1234);
    const auto unit = [&random] { return float(random.next()) / 32767.0f; };
    const auto direction = [&unit] {
      for (;;) {
        const Vector v(unit() * 2 - 1, unit() * 2 - 1, unit() * 2 - 1);
        const float length = std::sqrt(v.lengthSquared());
        if (length > 0.1f && length <= 1.0f) return v * (1.0f / length);
      }
    };
    const float side = kCubeFor200 * std::cbrt(float(ships) / 200.0f);
    for (int32_t i = 0; i < ships; ++i) {
      const Vector home(unit() * side, unit() * side, unit() * side);
      const Vector heading = direction();
      slots.push_back({OBJECT_SHIP, 0, home, heading * kShipSpeed, shipShape});
      for (int32_t k = 0; k < kBulletsPerShip; ++k) {
        const Vector aim = direction();
        const float out = 30.0f + unit() * 400.0f;
        slots.push_back({OBJECT_BULLET, 1, home + aim * out, heading * kShipSpeed + aim * kBulletSpeed, bulletShape});
      }
      if (i % kShipsPerMissile == 0) {
        const Vector aim = direction();
        slots.push_back({OBJECT_MISSILE, 2, home + aim * (40.0f + unit() * 300.0f), aim * kMissileSpeed,
                         missileShape});
      }
    }
    reset();
  }
  ~Scene() {
    for (ObjectList& list : lists) list.clear(true);
    Appearance::release(shipShape);
    Appearance::release(bulletShape);
    Appearance::release(missileShape);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Back to the start: what the pass destroyed is made again, what it
  // moved, stopped or deactivated is put back.
  void reset() {
    for (Slot& slot : slots) {
      ObjectList& list = lists[slot.list];
      if (slot.object == nullptr || list.find(slot.id) == nullptr) {
        slot.object = new (MM_HERE) SpaceObject(slot.type, nullptr);
        slot.object->setAppearance(slot.shape);
        slot.id = slot.object->getId();
        list.insert(slot.object);
      }
      Xform& local = slot.object->localTransform();
      local.m[3] = slot.position.x;
      local.m[7] = slot.position.y;
      local.m[11] = slot.position.z;
      slot.object->updateWorldTransform();
      slot.object->setVelocity(slot.velocity);
      slot.object->activate();
    }
  }
  void pass() { CCollisionManager::processLists(&lists[0], &lists[1], &lists[2], kStep); }
  int32_t objectCount() const { return int32_t(slots.size()); }

 private:
  ObjectList lists[3];
  std::vector<Slot> slots;
  Appearance* shipShape = nullptr;
  Appearance* bulletShape = nullptr;
  Appearance* missileShape = nullptr;
};

void BM_CollisionPass(benchmark::State& state) {
  Scene scene(int32_t(state.range(0)));
  CCollisionManager::setBroadPhase(state.range(1) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
    scene.pass();
  }
  state.counters["objects"] = scene.objectCount();
  CCollisionManager::setBroadPhase(true);
}
BENCHMARK(BM_CollisionPass)->ArgsProduct({{10, 50, 200}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Best mean over rounds of many passes, the scene put back between passes
// outside the clock.
double microsecondsPerPass(int32_t ships, bool broad) {
  Scene scene(ships);
  CCollisionManager::setBroadPhase(broad);
  constexpr int kPasses = 100;
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    double total = 0.0;
    for (int i = 0; i < kPasses; ++i) {
      scene.reset();
      const auto start = std::chrono::steady_clock::now();
      scene.pass();
      benchmark::ClobberMemory();
      total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    best = std::min(best, total / kPasses);
  }
  CCollisionManager::setBroadPhase(true);
  return best * 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  bench::runBenchmarks(argc, argv);
  const int32_t counts[] = {10, 50, 200};
  double previous[2] = {0.0, 0.0};
  for (int32_t ships : counts) {
    const double plain = microsecondsPerPass(ships, false);
    const double broad = microsecondsPerPass(ships, true);
    std::printf("collision pass, %d ships with %d bullets and %d missiles: %.1f us a step with the broad phase, "
                "%.1f us all pairs",
                ships, ships * kBulletsPerShip, (ships + kShipsPerMissile - 1) / kShipsPerMissile, broad, plain);
    if (previous[0] > 0.0) {
      std::printf("; growth x%.2f (all pairs x%.2f)", broad / previous[1], plain / previous[0]);
    }
    std::printf("\n");
    previous[0] = plain;
    previous[1] = broad;
    if (ships == 200) {
      std::printf("200 ships firing: %.1f us a step, ratio to the 2 ms goal %.2f\n", broad, broad / kGoalMicroseconds);
    }
  }
  return 0;
}
