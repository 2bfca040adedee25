// Skerrit carriers and mother ships: ship files with FORM MSMS and a ship
// table from the data builder, flown in a headless flight world with fixed
// steps. A carrier launches its three skerrits when its watched slot is
// empty (or when it dies first) and destroys itself 15 s later; a mother
// ship's seven sub-ships orbit it, fire in turn, and fly on as fighters
// when it dies. Craft made during a step join the world after it.
#include "game/flight/MultiShipControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "databuild/DemoShips.h"
#include "databuild/DemoSkerrits.h"
#include "engine/graphics/AppearanceInstance.h"
#include "game/flight/BulletFixture.h"
#include "game/flight/Formation.h"
#include "game/flight/MissileSystem.h"

namespace {

constexpr int32_t kSkerritType = 5;
constexpr int32_t kStepsPerSecond = 32;

// In the game a missing script function is the resolver's own fatal
// report; this resolver answers null, as one whose report returned, so that
// the multi-ship's reports show.
class QuietResolver : public TestResolver {
 public:
  uint32_t* findFunctionStart(uint32_t crc, const char*, const char*) override {
    for (CMasterCodeBlock* code : {missionCode, seriesCode}) {
      if (code == nullptr) continue;
      if (uint32_t* image = code->findFunctionStart(crc)) return image;
    }
    return nullptr;
  }
};

constexpr const char* kScripts =
    "function Idle\n"
    "  _Assign_Fi s0, 1\n"
    "idle:\n"
    "  AI_WaitSeconds s0\n"
    "  _Goto idle\n"
    "end\n"
    "function Farewell\n"
    "  _Assign_Fi s0, 1\n"
    "end\n";

class MultiShipControlTest : public BulletFixture {
 protected:
  void SetUp() override {
    BulletFixture::SetUp();
    resolver = std::make_unique<QuietResolver>();
    ScriptResolver::install(resolver.get());
    missionCode(kScripts);
    // Quicker than a turn of the seven sub-ships, so each fires whenever it is its turn.
    for (databuild::BulletTypeSource& type : types.types) type.refireDelay = 0.1f;
    installBullets();
    writeHull();
    for (const char* spent : MultiShipControl::kSpentAppearances) {
      writeAppearance(spent, databuild::AppearanceSource::meshOf(databuild::boxMesh(spent, {2, 1, 4}, kGrey)));
    }
    writeShip("skerrit", skerritSource());
    writePicture(Ship::kPictureBase + kSkerritType);
    std::vector<databuild::ShipTypeEntry> entries;
    for (int32_t i = 0; i < Ship::kTypeCount; ++i) entries.push_back({i, "skerrit", 100 + i});
    writeFile(databuild::shipTablePath(), databuild::shipTableFile(entries));
    Ship::loadTypeTable();
  }
  void TearDown() override {
    SpaceflightWorld::remove();
    Formation::freeWings();
    Ship::freeTypeTable();
    BulletFixture::TearDown();
  }

  // A small fighter with a gun on each pod.
  static databuild::ShipSource skerritSource() {
    databuild::ShipSource ship = fighterSource();
    ship.typeIndex = kSkerritType;
    databuild::SystemSource guns;
    guns.kind = databuild::SystemSource::Kind::kGuns;
    guns.guns.barrels = {barrel(0, "pod_left"), barrel(0, "pod_right")};
    ship.systems.push_back(guns);
    return ship;
  }
  // A multi-ship of the kind; its missile rack holds the loads.
  static databuild::ShipSource multiSource(int32_t kind, std::vector<std::pair<int32_t, int32_t>> loads = {},
                                           int32_t spawnType = kSkerritType) {
    databuild::ShipSource ship = fighterSource();
    databuild::SystemSource missiles;
    missiles.kind = databuild::SystemSource::Kind::kMissiles;
    missiles.missiles.leftHardpoint = "pod_left";
    missiles.missiles.rightHardpoint = "pod_right";
    missiles.missiles.loads = std::move(loads);
    ship.systems.push_back(missiles);
    ship.multiShip = databuild::MultiShipSource{kind, spawnType};
    return ship;
  }

  // The multi-ship of the source in world list 0 on side 2, its program
  // idling, skerrit programs set.
  Ship* launchMulti(const databuild::ShipSource& source, Vector position = Vector::zero,
                    const char* name = "carrier") {
    writeShip(name, source);
    auto* ship = new (MM_HERE) Ship(name, nullptr);
    place(ship, name, 2, position);
    multi = new (MM_HERE) MultiShipControl(name);
    ship->setControl(multi);
    multi->getProgram()->start(function("Idle"));
    multi->attachSkerritProgram(crcString("Idle"));
    multi->attachSkerritDeathProgram(crcString("Farewell"));
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    return ship;
  }

  // The ships of world list 0 named "spawn...".
  static std::vector<Ship*> spawnedInWorld() {
    std::vector<Ship*> found;
    ObjectList& ships = list(SpaceflightWorld::kShips);
    for (int32_t i = 0; i < ships.getCount(); ++i) {
      const char* name = ships.get(i)->getName();
      if (name != nullptr && std::string(name).rfind("spawn", 0) == 0) {
        found.push_back(static_cast<Ship*>(ships.get(i)->asType(OBJECT_SHIP)));
      }
    }
    return found;
  }
  static bool showsSpent(Ship* ship, int32_t kind) {
    auto* instance = dynamic_cast<AppearanceInstance*>(ship->getAppearance());
    return instance != nullptr &&
           instance->getWrapped() == Appearance::loadNamed(MultiShipControl::kSpentAppearances[kind], 1.0f, false);
  }
  static float distance(const Object* a, const Object* b) {
    const Vector p = position(a);
    const Vector q = position(b);
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
  }

  MultiShipControl* multi = nullptr;
};
using MultiShipControlDeathTest = MultiShipControlTest;

TEST_F(MultiShipControlTest, ACarrierWithAnEmptySlotLaunchesAtOnceAndDestroysItself15sLater) {
  // Kind 0 watches the selected slot: with no type selected it counts as
  // empty. Kinds 1 and 2 watch slots 21 and 17, here empty beside a
  // stocked slot.
  for (int32_t kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    Ship* carrier = launchMulti(multiSource(kind, {{3, 4}}), {100.0f * float(kind), 50.0f, 0.0f},
                                ("carrier" + std::to_string(kind)).c_str());
    EXPECT_EQ(multi->getKind(), kind);
    EXPECT_EQ(multi->getSpawnType(), kSkerritType);
    const int32_t before = list(SpaceflightWorld::kShips).getCount();
    steps(1);
    EXPECT_EQ(multi->getSkerritsLeft(), 0);
    EXPECT_TRUE(showsSpent(carrier, kind));
    // Made in the steering pass: held until the carrier's next think.
    ASSERT_EQ(multi->getHeldCount(), 3);
    EXPECT_EQ(list(SpaceflightWorld::kShips).getCount(), before);
    std::vector<Ship*> skerrits = {multi->getHeld(0), multi->getHeld(1), multi->getHeld(2)};
    // Set out from the carrier as it stood in the steering pass (it flew on
    // in the alter pass): 4 units from its axis, a third of a turn apart.
    Vector forward;
    carrier->getWorld().getForward(forward);
    Vector center;
    for (Ship* skerrit : skerrits) {
      EXPECT_FALSE(SpaceflightWorld::isCounted(skerrit));
      EXPECT_EQ(skerrit->typeIndex, kSkerritType);
      EXPECT_EQ(skerrit->getSide(), carrier->getSide());
      const Vector at = position(skerrit);
      center = Vector(center.x + at.x / 3.0f, center.y + at.y / 3.0f, center.z + at.z / 3.0f);
    }
    std::vector<Vector> offsets;
    for (Ship* skerrit : skerrits) {
      const Vector at = position(skerrit);
      offsets.emplace_back(at.x - center.x, at.y - center.y, at.z - center.z);
      EXPECT_NEAR(std::sqrt(offsets.back().lengthSquared()), MultiShipControl::kSkerritOffset, 1e-3f);
      EXPECT_NEAR(offsets.back().dot(forward), 0.0f, 1e-3f);
    }
    for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(offsets[i].dot(offsets[(i + 1) % 3]) / 16.0f, -0.5f, 1e-3f);
    // The carrier's centre then lay on its own axis, just behind it now.
    const Vector drift(center.x - position(carrier).x, center.y - position(carrier).y, center.z - position(carrier).z);
    EXPECT_NEAR(std::sqrt(drift.lengthSquared()), -drift.dot(forward), 1e-3f);
    steps(1);
    EXPECT_EQ(multi->getHeldCount(), 0);
    for (Ship* skerrit : skerrits) {
      EXPECT_TRUE(listed(SpaceflightWorld::kShips, skerrit));
      EXPECT_TRUE(SpaceflightWorld::isCounted(skerrit));
      EXPECT_EQ(ObjectRegistry::findById(skerrit->getId()), skerrit);
      auto* control = dynamic_cast<FighterControl*>(skerrit->getControl());
      ASSERT_NE(control, nullptr);
      EXPECT_GE(control->getPilotIndex(), 99);
      EXPECT_LE(control->getPilotIndex(), 114);
      EXPECT_NE(control->getDeathProgram(), nullptr);
      EXPECT_TRUE(Formation::isWingLeader(skerrit));
      EXPECT_EQ(multi->getIgnoreList()->getPriority(skerrit), 1);
    }
    // 15 s after the first step, counted from that step.
    steps(15 * kStepsPerSecond - 3);
    EXPECT_FALSE(carrier->isDying());
    steps(1);
    EXPECT_TRUE(carrier->isDying());
    EXPECT_TRUE(multi->isDead());
    EXPECT_EQ(multi->getHeldCount(), 0);
    // Its death launches nothing more.
    EXPECT_EQ(spawnedInWorld().size(), 3u * size_t(kind + 1));
  }
}

TEST_F(MultiShipControlTest, ACarrierDestroyedBeforeItsSlotEmptiesLaunchesOnDestruction) {
  Ship* carrier = launchMulti(multiSource(1, {{MultiShipControl::kTorpedoSlot, 2}}));
  steps(3 * kStepsPerSecond);
  EXPECT_EQ(multi->getSkerritsLeft(), 3);
  EXPECT_EQ(multi->getHeldCount(), 0);
  EXPECT_EQ(multi->getSelfDestructTimer().elapsed, 0.0f);
  EXPECT_FALSE(showsSpent(carrier, 1));

  DamageRecord record;
  record.amount = 1000.0f;
  carrier->takeDamage(Vector::zero, record);
  ASSERT_TRUE(carrier->isDying());
  EXPECT_EQ(multi->getSkerritsLeft(), 0);
  EXPECT_EQ(multi->getHeldCount(), 3);
  EXPECT_TRUE(showsSpent(carrier, 1));
  steps(1);
  EXPECT_EQ(spawnedInWorld().size(), 3u);
  // Dead, it no longer counts down.
  EXPECT_EQ(multi->getSelfDestructTimer().elapsed, 0.0f);
}

TEST_F(MultiShipControlTest, TorpedoAndMineCarriersFireByChance) {
  // Kinds 1 and 2 fire whatever the aim; kind 1 launches only a locked
  // guided weapon (it has none selected here); kinds 0 and 3 decide as
  // every powered ship, which holds fire at this aim.
  struct Case {
    int32_t kind;
    int32_t minTriggers;
    int32_t maxTriggers;
    int32_t minLaunches;
    int32_t maxLaunches;
  };
  const Case cases[] = {{0, 0, 0, 0, 0}, {1, 60, 140, 0, 0}, {2, 60, 140, 30, 90}, {3, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    launchMulti(multiSource(c.kind, {{MultiShipControl::kTorpedoSlot, 2}, {MultiShipControl::kMineSlot, 2}}),
                Vector::zero, ("carrier" + std::to_string(c.kind)).c_str());
    ControlMessageQueue& queue = multi->getSecondQueue();
    int32_t triggers = 0;
    int32_t launches = 0;
    for (int32_t i = 0; i < 1500; ++i) {
      multi->fireWeapons(0.5f, 100.0f, nullptr);
      for (queue.rewind(); !queue.atEnd(); queue.next()) {
        int32_t id = 0;
        float value = 0.0f;
        queue.get(&id, &value, nullptr);
        triggers += id == PoweredControl::kMessageTrigger ? 1 : 0;
        launches += id == PoweredControl::kMessageFireMissile ? 1 : 0;
      }
      queue.mark();
      queue.consume();
    }
    EXPECT_GE(triggers, c.minTriggers);
    EXPECT_LE(triggers, c.maxTriggers);
    EXPECT_GE(launches, c.minLaunches);
    EXPECT_LE(launches, c.maxLaunches);
  }
}

TEST_F(MultiShipControlTest, HeldSkerritsGoWithACarrierThatLeavesFirst) {
  Ship* carrier = launchMulti(multiSource(2));
  steps(1);
  ASSERT_EQ(multi->getHeldCount(), 3);
  // The flight ends before the next think: nothing is left behind.
  EXPECT_TRUE(SpaceflightWorld::removeObject(carrier, SpaceflightWorld::kShips, true));
  EXPECT_TRUE(spawnedInWorld().empty());
}

TEST_F(MultiShipControlTest, AMotherShipsSevenSubShipsOrbitWithGunsThatDrawNoEnergy) {
  Ship* mother = launchMulti(multiSource(3), Vector::zero, "mother");
  ASSERT_EQ(multi->getSubShipCount(), MultiShipControl::kSubShipCount);
  const float radius = mother->getRadius();
  std::set<std::string> names;
  for (int32_t i = 0; i < MultiShipControl::kSubShipCount; ++i) {
    Ship* sub = multi->getSubShip(i);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->getParent(), mother);
    EXPECT_FALSE(listed(SpaceflightWorld::kShips, sub));
    EXPECT_EQ(gunsOf(sub)->drawsEnergy, 0);
    EXPECT_NE(dynamic_cast<FighterControl*>(sub->getControl()), nullptr);
    EXPECT_EQ(multi->getSubShipRecord(i).radius, radius);
    names.insert(sub->getName());
  }
  EXPECT_EQ(names.size(), 7u);

  // The VDU ids given after binding reach every sub-ship.
  multi->setPrimaryVDUId(17);
  multi->setSecondaryVDUId(23);
  for (int32_t i = 0; i < MultiShipControl::kSubShipCount; ++i) {
    EXPECT_EQ(multi->getSubShip(i)->primaryVduId, 17);
    EXPECT_EQ(multi->getSubShip(i)->secondaryVduId, 23);
  }

  // Random signs: some orbits grow to the limit, some stay at the mother's
  // radius (the design's factor was never positive: none grew).
  steps(60 * kStepsPerSecond);
  int32_t grown = 0;
  for (int32_t i = 0; i < MultiShipControl::kSubShipCount; ++i) {
    const MultiShipControl::SubShip& record = multi->getSubShipRecord(i);
    Ship* sub = multi->getSubShip(i);
    EXPECT_GE(record.radius, radius);
    EXPECT_LE(record.radius, MultiShipControl::kMaxOrbitFactor * radius * 1.0001f);
    // Set on the orbit in the steering pass; the alter pass then carries it
    // by at most one step of its own flight.
    EXPECT_NEAR(distance(sub, mother), record.radius, 1.0f) << i;
    if (record.radius > radius * 1.5f) grown += 1;
  }
  EXPECT_GT(grown, 0);
  EXPECT_LT(grown, MultiShipControl::kSubShipCount);
}

TEST_F(MultiShipControlTest, TheMotherTestsOneSubShipsGunsPerStepInTurn) {
  Ship* mother = launchMulti(multiSource(3), Vector::zero, "mother");
  SpaceObject* hostile = makeObject("hostile", OBJECT_SHIP, 13);
  ASSERT_TRUE(hostile->isHostileTo(mother));
  ASSERT_TRUE(SpaceflightWorld::addObject(hostile, SpaceflightWorld::kShips));
  // Every gun ready (a new gun waits one refire period).
  steps(4);
  const int32_t first = multi->getCurrentSubShip();
  EXPECT_EQ(first, 4);
  for (int32_t turn = 0; turn < 2 * MultiShipControl::kSubShipCount; ++turn) {
    const int32_t current = multi->getCurrentSubShip();
    EXPECT_EQ(current, (first + turn) % MultiShipControl::kSubShipCount);
    Ship* sub = multi->getSubShip(current);
    // The hostile straight ahead of this step's sub-ship, well in range.
    Vector forward;
    sub->getWorld().getForward(forward);
    const Vector at = position(sub);
    hostile->localTransform().m[3] = at.x + 60.0f * forward.x;
    hostile->localTransform().m[7] = at.y + 60.0f * forward.y;
    hostile->localTransform().m[11] = at.z + 60.0f * forward.z;
    hostile->updateWorldTransform();
    std::vector<Bullet*> before = bullets();
    steps(1);
    std::set<const Object*> shooters;
    for (Bullet* bullet : bullets()) {
      if (std::find(before.begin(), before.end(), bullet) == before.end()) shooters.insert(bullet->getShooter());
    }
    EXPECT_EQ(shooters, std::set<const Object*>{sub}) << turn;
  }
}

TEST_F(MultiShipControlTest, ReleasedSubShipsJoinTheWorldAsFighters) {
  Ship* mother = launchMulti(multiSource(3), Vector::zero, "mother");
  steps(10);
  std::vector<Ship*> subs;
  std::vector<Vector> places;
  for (int32_t i = 0; i < MultiShipControl::kSubShipCount; ++i) {
    subs.push_back(multi->getSubShip(i));
    places.push_back(position(subs.back()));
  }
  DamageRecord record;
  record.amount = 1000.0f;
  mother->takeDamage(Vector::zero, record);
  ASSERT_TRUE(mother->isDying());
  EXPECT_EQ(multi->getHeldCount(), MultiShipControl::kSubShipCount);
  for (int32_t i = 0; i < MultiShipControl::kSubShipCount; ++i) {
    EXPECT_EQ(multi->getSubShip(i), nullptr);
    EXPECT_EQ(subs[i]->getParent(), nullptr);
    const Vector at = position(subs[i]);
    EXPECT_NEAR(at.x, places[i].x, 1e-3f);
    EXPECT_NEAR(at.y, places[i].y, 1e-3f);
    EXPECT_NEAR(at.z, places[i].z, 1e-3f);
  }
  steps(1);
  for (Ship* sub : subs) {
    EXPECT_TRUE(listed(SpaceflightWorld::kShips, sub));
    EXPECT_TRUE(SpaceflightWorld::isCounted(sub));
    EXPECT_EQ(ObjectRegistry::findById(sub->getId()), sub);
    EXPECT_EQ(gunsOf(sub)->drawsEnergy, 1);
    EXPECT_EQ(sub->getSide(), mother->getSide());
    EXPECT_TRUE(Formation::isWingLeader(sub));
    EXPECT_NE(dynamic_cast<FighterControl*>(sub->getControl()), nullptr);
  }
  // They outlive the mother (dying lasts at most 2 s).
  steps(3 * kStepsPerSecond);
  EXPECT_FALSE(listed(SpaceflightWorld::kShips, mother));
  for (Ship* sub : subs) EXPECT_TRUE(listed(SpaceflightWorld::kShips, sub));
}

TEST_F(MultiShipControlTest, TheDemoCarrierDropsMinesThenSkerrits) {
  for (auto files : {databuild::demoShipFiles, databuild::demoSkerritFiles}) {
    for (const databuild::DemoShipFile& file : files()) writeFile(file.path, file.bytes);
  }
  writePicture(Ship::kPictureBase + databuild::kDemoSkerritType);
  writePicture(Ship::kPictureBase + databuild::kDemoSkerritCarrierType);
  Ship::freeTypeTable();
  Ship::loadTypeTable();
  EXPECT_STREQ(Ship::getTypeFileName(databuild::kDemoSkerritType), "skerrit");
  auto* carrier = new (MM_HERE) Ship("triray", nullptr);
  place(carrier, "triray", 2, Vector::zero);
  multi = new (MM_HERE) MultiShipControl("triray");
  carrier->setControl(multi);
  EXPECT_EQ(multi->getKind(), databuild::kDemoSkerritCarrierKind);
  EXPECT_EQ(multi->getSpawnType(), databuild::kDemoSkerritType);
  EXPECT_EQ(MissileSystem::of(carrier)->getRemaining(MultiShipControl::kMineSlot), databuild::kDemoSkerritCarrierMines);
  Ship skerrit(multi->getSpawnType());
  EXPECT_STREQ(skerrit.getFileName(), "skerrit");
  EXPECT_NE(gunsOf(&skerrit), nullptr);
  delete carrier;
}

TEST_F(MultiShipControlDeathTest, BrokenMultiShipDataIsFatal) {
  struct Case {
    const char* name;
    databuild::ShipSource source;
    const char* message;
  };
  databuild::ShipSource plain = fighterSource();
  const Case cases[] = {
      {"kind4", multiSource(4), "MultiShipControl - \\(DB\\) kind4: multi-ship kind 4 is not 0..3"},
      {"kindm1", multiSource(-1), "MultiShipControl - \\(DB\\) kindm1: multi-ship kind -1 is not 0..3"},
      {"type29", multiSource(1, {}, 29), "MultiShipControl - \\(DB\\) type29: spawn type 29 is not in the ship table"},
      {"typem1", multiSource(3, {}, -1), "spawn type -1 is not in the ship table"},
      {"plain", plain, "MultiShipControl - \\(DB\\) plain has no FORM MSMS"},
  };
  for (const Case& c : cases) {
    writeShip(c.name, c.source);
    EXPECT_EXIT(MultiShipControl control(c.name), testing::ExitedWithCode(1), c.message) << c.name;
  }
  // Without the ship table no spawn type can be checked.
  writeShip("untabled", multiSource(1));
  Ship::freeTypeTable();
  EXPECT_EXIT(MultiShipControl control("untabled"), testing::ExitedWithCode(1),
              "spawn type 5 is not in the ship table");
}

TEST_F(MultiShipControlDeathTest, MissingSkerritProgramsAreFatal) {
  const uint32_t missing = crcString("Missing");
  // A carrier finds the programs when it launches.
  EXPECT_EXIT(
      {
        launchMulti(multiSource(2));
        multi->attachSkerritProgram(missing);
        steps(1);
      },
      testing::ExitedWithCode(1), "Could not find sub-ship program when spawning from multiship carrier");
  EXPECT_EXIT(
      {
        launchMulti(multiSource(2));
        multi->attachSkerritDeathProgram(missing);
        steps(1);
      },
      testing::ExitedWithCode(1), "Could not find sub-ship death program when spaning from carrier");
  // A mother binds her sub-ships when she is given them.
  EXPECT_EXIT(
      {
        launchMulti(multiSource(3), Vector::zero, "mother");
        multi->attachSkerritProgram(missing);
      },
      testing::ExitedWithCode(1), "Could not find skerrit's program");
  EXPECT_EXIT(
      {
        launchMulti(multiSource(3), Vector::zero, "mother");
        multi->attachSkerritDeathProgram(missing);
      },
      testing::ExitedWithCode(1), "Could not find skerrit's death program");
}

}  // namespace
