// The flight world's step without drawing with 100 AI fighters in 20 wings
// of five fighting: ten wings of "escort"s against ten of "bandit"s, in
// pairs (the demo's dogfight ships, DemoDogfight.h, made too tough to die
// so that the scene keeps its hundred), each under a fighter control with a pilot of
// the demo's table and its comm set, flying in the vee of five, hunting,
// choosing maneuvers, firing guns and missiles, and the collision pass,
// the bullets, missiles and comms of the game. The data builder writes the
// data into a temporary directory of the program's own. So many guns keep
// the bullet list (256) full: the shots it refuses are reported as
// warnings on the debug output, which is part of the cost measured (send
// stderr to /dev/null to read the figures). The goal is 1,000
// world steps a second on one core (the game needs 32); the program prints
// the rate and its ratio to the goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "databuild/CommWriter.h"
#include "databuild/DemoAppearances.h"
#include "databuild/DemoBullets.h"
#include "databuild/DemoDogfight.h"
#include "databuild/DemoEffects.h"
#include "databuild/DemoExplosions.h"
#include "databuild/DemoMaterials.h"
#include "databuild/DemoMissiles.h"
#include "databuild/DemoShips.h"
#include "databuild/DemoText.h"
#include "databuild/FormationWriter.h"
#include "databuild/PilotWriter.h"
#include "databuild/ScriptAssembler.h"
#include "databuild/TreWriter.h"
#include "engine/engine/Crc.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/QuadAppear.h"
#include "engine/graphics/Random.h"
#include "engine/ui/LanguageManager.h"
#include "game/Game.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/Bullet.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/Debris.h"
#include "game/flight/ExplodingObject.h"
#include "game/flight/FighterControl.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/FormationManager.h"
#include "game/flight/HardpointList.h"
#include "game/flight/Maneuver.h"
#include "game/flight/Missile.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/TrailObject.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/mission/CMasterCodeBlock.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/Comm.h"
#include "game/mission/PilotTable.h"
#include "game/mission/ScriptResolver.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/Sound.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr double kGoalStepsPerSecond = 1000.0;
constexpr int32_t kWings = 20;
constexpr int32_t kWingSize = 5;
constexpr int32_t kFighters = kWings * kWingSize;
constexpr float kStep = SpaceflightWorld::kFixedStep;
// The vee of five slots (the demo's formation 1).
constexpr uint32_t kVeeOfFive = 1;
constexpr float kToughHitPoints = 1.0e7f;
constexpr uint32_t kNoHunterType = 0;
constexpr int32_t kTargetPriority = 200;
constexpr const char* kEscort = "benchescort";
constexpr const char* kBandit = "benchbandit";
// The wings of a side stand in a row 200 apart, the sides 800 apart.
constexpr float kWingSpacing = 200.0f;
constexpr float kSideDistance = 800.0f;
constexpr float kHalfTurn = 3.1415927f;

// The resolver knows the dogfight pilots' script, which never ends.
class BenchResolver : public ScriptResolver {
 public:
  BenchResolver() {
    const std::vector<uint8_t> bytes = databuild::assembleScript(databuild::kDogfightScript, "ai bench").func;
    code = new (MM_HERE) CMasterCodeBlock(bytes.data(), int32_t(bytes.size()));
  }
  int32_t getFlagValue(uint32_t) override { return 0; }
  void setFlagValue(uint32_t, int32_t) override {}
  uint32_t* findFunctionStart(uint32_t crc, const char*, const char*) override { return code->findFunctionStart(crc); }
  const char* crcToName(uint32_t) override { return nullptr; }

  CMasterCodeBlock* code;
};

// The data directory, removed when the program ends.
std::filesystem::path root;

// Too tough to die, and of a type that hunts nobody by itself: a hundred
// fighters that each listed all fifty hostiles would need twice the
// design's 2,500 list elements, so each wing is given the five of the
// hostile wing it is paired with, as a mission script would.
databuild::ShipSource tough(databuild::ShipSource ship) {
  ship.hitPoints = kToughHitPoints;
  ship.typeCode = kNoHunterType;
  ship.formationClass = kVeeOfFive;
  return ship;
}

void installOnce() {
  static bool done = [] {
    MemoryManager::install();
    PerThreadData::create();
    FileStreamer::install();
    TreeFile::install();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    std::random_device device;
    root = std::filesystem::temp_directory_path() / ("aibench-" + std::to_string(device()));
    std::filesystem::create_directories(root);
    databuild::TreWriter archive(false);
    databuild::addDemoDogfightWorld(archive);
    archive.add(databuild::shipPath(kEscort), databuild::shipFile(tough(databuild::dogfightEscortShip())));
    archive.add(databuild::shipPath(kBandit), databuild::shipFile(tough(databuild::dogfightBanditShip())));
    archive.write((root / "bench.tre").string());
    TreeFile::addArchive(root.string().c_str(), "bench.tre", 1);
    Appearance::setCreateHook(Game::createAppearance);
    HardpointList::installHooks();
    CPlaqueManager::installForTest(640, 480);
    ScriptResolver::install(new (MM_HERE) BenchResolver);
    AIPriorityList::install();
    gameOptions.constantModelUpdate = 1;
    LanguageManager::install();
    PilotTable::load();
    Sound::install();
    CQuadAppear::installPool();
    Particle::installPool();
    TrailObject::installPool();
    TrailObject::installHooks();
    Bullet::install();
    Missile::install();
    ExplodingObject::install();
    Debris::install();
    ManeuverFactory::install();
    CCollisionManager::installHooks();
    FormationManager::installHooks();
    return true;
  }();
  (void)done;
}

Ship* launch(const char* file, int32_t pilot, int32_t side, Vector at, float heading) {
  auto* ship = new (MM_HERE) Ship(file, nullptr);
  ship->setName(("fighter" + std::to_string(pilot)).c_str());
  ship->setOrientation(heading, 0.0f, 0.0f);
  ship->localTransform().m[3] = at.x;
  ship->localTransform().m[7] = at.y;
  ship->localTransform().m[11] = at.z;
  ship->updateWorldTransform();
  ship->setSide(side);
  ship->pilotIndex = pilot;
  auto* control = new (MM_HERE) FighterControl;
  ship->setControl(control);
  control->setPilotIndex(pilot);
  control->commSetId = Comm::loadCommSet(PilotTable::getCommSetName(pilot), pilot);
  control->getProgram()->start(ScriptResolver::findFunction(crcString(databuild::kDogfightFunction), "", ""));
  SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips);
  ObjectRegistry::add(ship);
  return ship;
}

// A fresh world of the 20 wings, run for two seconds so that the first
// target rebuild has sent the wings at each other.
void buildWorld() {
  installOnce();
  seedRandom(7);
  SpaceflightWorld::install();
  Comm::install();
  int32_t pilot = 1;
  Ship* wings[kWings][kWingSize] = {};
  for (int32_t wing = 0; wing < kWings; ++wing) {
    const int32_t side = wing % 2;
    const float x = float(wing / 2) * kWingSpacing - 4.5f * kWingSpacing;
    const float z = side == 0 ? 0.0f : kSideDistance;
    const float heading = side == 0 ? 0.0f : kHalfTurn;
    Ship* leader = nullptr;
    for (int32_t member = 0; member < kWingSize; ++member) {
      // The members in a loose vee behind the leader; they close up in
      // formation until the wing breaks.
      const float rank = float((member + 1) / 2);
      const float across = (member % 2 == 1 ? 1.0f : -1.0f) * 30.0f * rank;
      const float back = (side == 0 ? -1.0f : 1.0f) * 30.0f * rank;
      Ship* ship = launch(side == 0 ? kEscort : kBandit, pilot++, side, Vector(x + across, 0.0f, z + back), heading);
      wings[wing][member] = ship;
      if (member == 0) {
        leader = ship;
        Formation::addToWing(0, ship);
      } else {
        Formation::addToWing(Formation::nameCrc(leader), ship);
      }
    }
  }
  // Wings 2k and 2k + 1 (the two sides) fight each other.
  for (int32_t wing = 0; wing < kWings; ++wing) {
    for (Ship* ship : wings[wing]) {
      auto* control = static_cast<FighterControl*>(ship->getControl());
      for (Ship* enemy : wings[wing ^ 1]) control->addToAttackList(enemy, kTargetPriority);
    }
  }
  for (int32_t i = 0; i < 64; ++i) SpaceflightWorld::step(kStep);
}

void tearDown() {
  SpaceflightWorld::remove();
  Comm::remove();
}

int32_t fighterCount() {
  ObjectList& ships = *SpaceflightWorld::getList(SpaceflightWorld::kShips);
  int32_t count = 0;
  for (int32_t i = 0; i < ships.getCount(); ++i) count += ships.get(i)->getObjectType() == OBJECT_SHIP ? 1 : 0;
  return count;
}

void BM_AIWorldStep(benchmark::State& state) {
  buildWorld();
  for (auto _ : state) SpaceflightWorld::step(kStep);
  state.SetItemsProcessed(state.iterations());
  state.counters["bullets"] = double(SpaceflightWorld::getList(SpaceflightWorld::kBullets)->getCount());
  state.counters["missiles"] = double(SpaceflightWorld::getList(SpaceflightWorld::kMissiles)->getCount());
  tearDown();
}
BENCHMARK(BM_AIWorldStep);

// Best of several rounds of many steps, in steps a second.
double stepRate() {
  buildWorld();
  constexpr int kSteps = 1000;
  const double seconds = bench::bestSeconds(5, [] {
    for (int i = 0; i < kSteps; ++i) SpaceflightWorld::step(kStep);
  });
  const int32_t left = fighterCount();
  tearDown();
  if (left != kFighters) std::printf("the fight lost fighters while it ran: %d left\n", int(left));
  return kSteps / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  bench::runBenchmarks(argc, argv);
  const double rate = stepRate();
  std::printf("world steps with %d AI fighters in %d wings: %.0f a second, ratio to the 1,000 goal %.2f\n", kFighters,
              kWings, rate, rate / kGoalStepsPerSecond);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
