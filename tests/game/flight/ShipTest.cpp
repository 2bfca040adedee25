/*
 * Writes ship files with the data builder, constructs ships from them and compares the resulting
 * fields, child objects and hook calls with the values that went in. Most tests alter one
 * databuild::ShipSource, pass it to load, drive the ship directly through calls such as
 * takeDamage, alter or save, then read its members or the fixture's log. The ship type table and
 * the hook services are shared by all ships, so a test sets them before the call that needs them.
 * Fatal errors are checked in child processes, where the constructor or the table loader is
 * expected to exit with code 1.
 */
#include "game/flight/Ship.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "engine/engine/Crc.h"
#include "engine/graphics/Material.h"
#include "game/flight/RotatingObject.h"
#include "game/flight/ShipFixture.h"

namespace {

// Ships made through load belong to the ships list. TearDown does not delete them, so a test that
// keeps ships ends with deleteShips, while the file layer and hooks are still installed.
class ShipTest : public ShipFixture {
 protected:
  void SetUp() override {
    ShipFixture::SetUp();
    writeHull();
    writeAppearance("dish", databuild::AppearanceSource::meshOf(databuild::boxMesh("dish", {1, 0.2f, 1}, kGrey)));
  }
  // The table is static and would outlive the test. This runs even when no table was loaded or the
  // test has already freed it, so freeTypeTable has to accept both.
  void TearDown() override {
    Ship::freeTypeTable();
    ShipFixture::TearDown();
  }
  // The test fighter with shields, armour and an armour-hit explosion.
  static databuild::ShipSource armoured() {
    databuild::ShipSource ship = fighterSource();
    // Replaces the list from fighterSource, so the engines have to be named again.
    ship.systems = {enginesSystem(fighterEngines()), shieldSystem(50.0f, 50.0f)};
    databuild::ArmorSource armor;
    // Front and rear get 50 each, left and right 40 each; the damage report test scales its levels
    // from these same maxima.
    armor.values = {50.0f, 50.0f, 40.0f, 40.0f};
    // Names the system behind each side: what reaches the front armour also wears down the
    // shields.
    armor.systems = {{"FRON", SYSTEM_SHIELDS}, {"REAR", SYSTEM_ENGINES}};
    ship.armor = armor;
    ship.explosions = {3, 4, 5};
    return ship;
  }
  Ship* load(const std::string& name, const databuild::ShipSource& source) {
    writeShip(name, source);
    // The constructor reads the file by name, so the file has to be written first. The returned
    // pointer is good until deleteShips.
    ships.push_back(new (MM_HERE) Ship(name.c_str(), nullptr));
    return ships.back();
  }
  // By default writes a well-formed table. A smaller count shortens both the entries and the
  // stated count; wrongAt gives one entry its neighbour's index, so 7 makes the eighth entry claim
  // to be 8. The default of -1 matches no entry.
  void writeTable(int32_t count = Ship::kTypeCount, int32_t wrongAt = -1) {
    std::vector<databuild::ShipTypeEntry> entries;
    for (int32_t i = 0; i < count; ++i)
      entries.push_back({i == wrongAt ? i + 1 : i, "type" + std::to_string(i), 1000 + i});
    writeFile(databuild::shipTablePath(), databuild::shipTableFile(entries, count));
  }
  void deleteShips() {
    for (Ship* ship : ships) delete ship;
    // Emptied so that a second call cannot delete the same ships again.
    ships.clear();
  }

  std::vector<Ship*> ships;
};
using ShipDeathTest = ShipTest;

TEST_F(ShipTest, AShipFileBuildsTheWholeShip) {
  databuild::ShipSource source = armoured();
  source.typeIndex = 3;
  source.formationClass = 7;
  source.cockpit = "cockpit1";
  source.cockpitNumber = 4;
  source.maneuvers[5] = {"Chase"};
  // A part names its hardpoint, its appearance and its turning rates in degrees per second.
  source.parts = {{"dish", "dish", {90, 0, 0}}};
  databuild::SparkSource spark;
  source.sparks = std::vector<databuild::SparkSource>{spark, spark};
  Ship* ship = load("full", source);
  EXPECT_EQ(ship->getObjectType(), OBJECT_SHIP);
  EXPECT_EQ(ship->asType(OBJECT_SHIP), ship);
  EXPECT_EQ(ship->typeCode, 29);
  EXPECT_EQ(ship->typeIndex, 3);
  EXPECT_EQ(ship->formationClass, 7);
  ASSERT_NE(ship->getPicture(), nullptr);
  EXPECT_EQ(ship->getAppearance()->getType(), APPEARANCE_INSTANCE);
  EXPECT_EQ(ship->cockpitNumber, 4);
  EXPECT_STREQ(ship->getCockpitName(), "cockpit1");
  EXPECT_EQ(ship->getManeuvers(0).count, 2);
  EXPECT_STREQ(ship->getManeuvers(0).names[1], "Spiral");
  EXPECT_EQ(ship->getManeuvers(5).count, 1);
  EXPECT_EQ(ship->getManeuvers(3).count, 0);
  EXPECT_EQ(ship->getMass(), 10.0f);
  const float radius = ship->getRadius();
  // The inertia of a solid sphere, two fifths of mass times radius squared, with the ship's own
  // radius.
  EXPECT_FLOAT_EQ(ship->getInertia(), 0.4f * 10.0f * radius * radius);
  EXPECT_EQ(ship->hitPoints, 100.0f);
  EXPECT_EQ(ship->maxHitPoints, 100.0f);
  EXPECT_EQ(ship->getSystemCount(), 2);
  ASSERT_NE(ship->getArmor(), nullptr);
  EXPECT_EQ(ship->getArmor()->getLeftMax(), 40.0f);
  // The armour points at the ship's own shield system, not at a copy, so damage through either is
  // seen by both.
  EXPECT_EQ(ship->getArmor()->getSystem(Armor::kFront, 0), ship->getShields());
  EXPECT_EQ(ship->deathExplosion, 3);
  EXPECT_EQ(ship->finalExplosion, 4);
  EXPECT_EQ(ship->armorHitExplosion, 5);
  int32_t sparkCount = 0;
  for (const Ship::ShipSpark* s = ship->getSparks(); s != nullptr; s = s->next) ++sparkCount;
  EXPECT_EQ(sparkCount, 2);
  // The dish spins at its hardpoint.
  RotatingObject* dish = nullptr;
  // The part is recognised as the child without a name. The cast relies on that child being the
  // dish's RotatingObject.
  for (int32_t i = 0; i < ship->getChildCount(); ++i) {
    if (ship->getChild(i)->getName() == nullptr) dish = static_cast<RotatingObject*>(ship->getChild(i));
  }
  ASSERT_NE(dish, nullptr);
  // The hull's dish hardpoint lies at (0, 2, 0), and m[7] is the y translation.
  EXPECT_EQ(dish->getLocal().m[7], 2.0f);
  // The file gives degrees and the object keeps radians: 90 becomes about 1.5708 per second.
  EXPECT_FLOAT_EQ(dish->yawRate, 90.0f * 0.017453292f);
  deleteShips();
}

TEST_F(ShipTest, AFileWithoutShipFormGivesTheDefaultShip) {
  // Static so that the hook's lambda can set it without a capture.
  static Control* made = nullptr;
  ShipHooks::services().defaultControl = []() -> Control* { return made = new (MM_HERE) SpaceControl; };
  databuild::ShipSource source;
  source.withShipForm = false;
  Ship* ship = load("bare", source);
  EXPECT_EQ(ship->getControl(), made);
  ASSERT_NE(ship->getPowerPlant(), nullptr);
  EXPECT_EQ(ship->getPowerPlant()->maxOutput, 100.0f);
  EXPECT_EQ(ship->getPowerPlant()->output, 100.0f);
  ASSERT_EQ(ship->getSystemCount(), 1);
  Engines* engines = ship->getEngines();
  ASSERT_NE(engines, nullptr);
  EXPECT_EQ(engines->base[0], 300.0f);
  EXPECT_EQ(ship->getArmor(), nullptr);
  deleteShips();
}

TEST_F(ShipTest, AMissingHitPointChunkGivesTwoHundred) {
  databuild::ShipSource source = fighterSource();
  // Leaves the chunk out of the file altogether, which is different from writing a zero.
  source.hitPoints.reset();
  Ship* ship = load("nohits", source);
  EXPECT_EQ(ship->hitPoints, 200.0f);
  EXPECT_EQ(ship->maxHitPoints, 200.0f);
  deleteShips();
}

TEST_F(ShipTest, FinalPowerSharesOfEnginesGunsAndShields) {
  using Kind = databuild::SystemSource::Kind;
  struct Case {
    const char* name;
    std::vector<databuild::SystemSource> systems;
    bool addGuns;
    float engines, guns, shields;
  };
  // Full power is split evenly among whichever of engines, guns and shields the ship has: one gets
  // 1, two get 0.5 each, three get a third each. Other systems take no share.
  const Case cases[] = {
      {"shields only", {shieldSystem(10, 10)}, false, 0.0f, 0.0f, 1.0f},
      {"engines and shields", {shieldSystem(10, 10), enginesSystem(fighterEngines())}, false, 0.5f, 0.0f, 0.5f},
      {"all three", {shieldSystem(10, 10), enginesSystem(fighterEngines())}, true, 1.0f / 3, 1.0f / 3, 1.0f / 3},
      {"a repair form makes nothing", {otherSystem(Kind::kRepair), enginesSystem(fighterEngines())}, false, 1.0f,
       0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    databuild::ShipSource source = fighterSource();
    source.systems = c.systems;
    Ship* ship = load(c.name, source);
    // Stays null when the case adds no guns; getShare is then asked about null and has to answer
    // 0.
    PoweredSystem* guns = nullptr;
    if (c.addGuns) {
      // Guns join with their own issue; a typed system stands in.
      guns = new (MM_HERE) PoweredSystem;
      guns->type = SYSTEM_GUNS;
      ship->addPoweredSystem(guns);
      // Loading set the shares before the guns joined, so they have to be worked out again.
      ship->setPowerShares();
    }
    PowerPlant& plant = *ship->getPowerPlant();
    EXPECT_NEAR(plant.getShare(ship->getSystem(SYSTEM_ENGINES)), c.engines, 1e-5f) << c.name;
    EXPECT_NEAR(plant.getShare(guns), c.guns, 1e-5f) << c.name;
    EXPECT_NEAR(plant.getShare(ship->getSystem(SYSTEM_SHIELDS)), c.shields, 1e-5f) << c.name;
  }
  deleteShips();
}

TEST_F(ShipTest, DamagePassesShieldsThenArmourThenHull) {
  Ship* ship = load("armoured", armoured());
  // From here the playerShip hook answers with this ship instead of null.
  log.player = ship;
  struct Case {
    float amount;
    float front, armor, hull;
    std::vector<std::string> flashes;
    std::vector<int32_t> explosions;
  };
  const std::string blue = "0 0 255 85 0.10", red = "255 0 0 85 0.15", hull = "255 0 0 85 0.30";
  // The hits add up on one ship, so the order matters. 30 takes the front shield from 50 to 20. Of
  // 40, the shield stops 20 and the armour drops from 50 to 30. Of 60, the empty shield stops
  // nothing, the armour stops 30 and the hull loses 30. The blue flash still comes with the shield
  // at zero, and the system behind the armour is charged the full 20 and 60 that arrived, not just
  // the part that got through.
  const Case cases[] = {
      {30.0f, 20.0f, 50.0f, 100.0f, {blue}, {}},
      {40.0f, 0.0f, 30.0f, 100.0f, {blue, red}, {5}},
      {60.0f, 0.0f, 0.0f, 70.0f, {blue, red, hull}, {5}},
  };
  for (const Case& c : cases) {
    // Emptied for each hit, so the comparison sees that hit's hooks alone, while the ship's levels
    // carry over.
    log.flashes.clear();
    log.explosions.clear();
    DamageRecord record;
    record.amount = c.amount;
    record.shieldsApply = 1;
    record.armorApply = 1;
    ship->takeDamage(Vector(0, 0, 1), record);
    EXPECT_FLOAT_EQ(ship->getShields()->frontLevel, c.front) << c.amount;
    EXPECT_FLOAT_EQ(ship->getArmor()->getFront(), c.armor) << c.amount;
    EXPECT_FLOAT_EQ(ship->hitPoints, c.hull) << c.amount;
    EXPECT_EQ(log.flashes, c.flashes) << c.amount;
    EXPECT_EQ(log.explosions, c.explosions) << c.amount;
  }
  // The armour's front system (the shields) took what reached the armour.
  EXPECT_FLOAT_EQ(ship->getShields()->integrity, 100.0f - 20.0f - 60.0f);
  // A record for the hull alone.
  DamageRecord direct;
  // Neither apply flag is set, so the hull goes from 70 to 60 and the rear shield keeps its 50
  // although the hit comes from behind.
  direct.amount = 10.0f;
  ship->takeDamage(Vector(0, 0, -1), direct);
  EXPECT_FLOAT_EQ(ship->hitPoints, 60.0f);
  EXPECT_FLOAT_EQ(ship->getShields()->rearLevel, 50.0f);
  deleteShips();
}

TEST_F(ShipTest, CollisionsHandTheOtherFiftyPoints) {
  Ship* first = load("first", armoured());
  Ship* second = load("second", fighterSource());
  const Vector behind(0, 0, -1);
  // The ship called upon deals the damage and the argument receives it: second has no shields or
  // armour, so its hull falls from 100 to 50.
  first->onCollision(second, &behind);
  EXPECT_FLOAT_EQ(second->hitPoints, 50.0f);
  // A collision without another object has to be harmless.
  first->onCollision(nullptr, &behind);
  // Now first receives the 50 points from behind. Its rear shield holds exactly 50, so it ends at
  // zero and the hull is untouched.
  second->onCollision(first, &behind);
  EXPECT_FLOAT_EQ(first->getShields()->rearLevel, 0.0f);
  EXPECT_FLOAT_EQ(first->hitPoints, 100.0f);
  deleteShips();
}

TEST_F(ShipTest, TheSavedStateLoadsBackWhole) {
  Ship* saved = load("saved", armoured());
  // Each value is moved away from what a freshly loaded ship has, so the checks cannot pass unless
  // load restores it.
  saved->hitPoints = 80.0f;
  saved->getShields()->frontLevel = 12.0f;
  saved->getArmor()->setFront(25.0f);
  saved->getEngines()->throttle = 0.5f;
  saved->setVelocity(Vector(0, 0, 12));
  Iff writer(512, true);
  writer.insertForm(iffTag("TEST"));
  saved->save(writer, true);
  writer.exitForm();
  writer.goToTop();
  ASSERT_TRUE(writer.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  ASSERT_TRUE(writer.seek(iffTag("SHIP"), Iff::kChunkOnly | Iff::kEnter));
  // The chunk holds the object, engine, shield and armour records and nothing more; a change to
  // any record's size changes this sum.
  EXPECT_EQ(writer.getChunkLength(), SpaceObject::kSpacBytes + Engines::kSaveBytes + ShieldSystem::kSaveBytes +
                                         Armor::kSaveBytes);
  writer.exitChunk();
  // Back to the start of the form, because load has to find the SHIP chunk itself.
  writer.rewindForm();
  Ship* loaded = load("loaded", armoured());
  ASSERT_TRUE(loaded->load(writer, true));
  EXPECT_EQ(loaded->hitPoints, 80.0f);
  EXPECT_FLOAT_EQ(loaded->getVelocity().z, 12.0f);
  EXPECT_EQ(loaded->getShields()->frontLevel, 12.0f);
  // Armour is saved as a byte fraction of its maximum, rounded down: 25 of 50 is 127.5 of 255,
  // stored as 127, which loads as about 24.9. The throttle loses precision the same way, 0.5
  // coming back as about 0.498, while hit points and shield levels return exactly.
  EXPECT_NEAR(loaded->getArmor()->getFront(), 127 * 50.0f * 0.003921569f, 1e-4f);
  EXPECT_NEAR(loaded->getEngines()->throttle, 127 * 0.003921569f, 1e-6f);
  deleteShips();
}

TEST_F(ShipTest, SparksRunInTheirHullRange) {
  // Static so that the effect hook can reach them without a capture. The hook returns the same
  // trail object every time; the test owns it and deletes it after the ships.
  static int32_t trails = 0;
  static Object* trail = nullptr;
  trail = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  FlightHooks::services().createEffect = [](int32_t kind, Object*) -> Object* {
    if (kind == Ship::kSparkEffect) ++trails;
    return trail;
  };
  databuild::ShipSource source = fighterSource();
  databuild::SparkSource spark;
  spark.minPercent = 0.0f;
  spark.maxPercent = 50.0f;
  spark.offset = {0, 0, -5};
  // Equal limits leave one possible displacement, so the distance can be checked although the
  // angle is free.
  spark.minDisplacement = spark.maxDisplacement = 1.0f;
  source.sparks = std::vector<databuild::SparkSource>{spark};
  Ship* ship = load("sparky", source);
  struct Case {
    float hitPoints;
    bool sparks;
  };
  // With a maximum of 100, hit points equal the percentage. Both ends of the 0 to 50 range belong
  // to it: 50 and 0 spark, 60 does not.
  const Case cases[] = {{100.0f, false}, {60.0f, false}, {50.0f, true}, {10.0f, true}, {0.0f, true}};
  for (const Case& c : cases) {
    trails = 0;
    ship->hitPoints = c.hitPoints;
    // Longer than the longest interval.
    for (int32_t i = 0; i < 8; ++i) ship->alter(kStep);
    EXPECT_EQ(trails > 0, c.sparks) << c.hitPoints;
  }
  // At the offset, displaced by 1 about the forward axis.
  const Xform& at = trail->getLocal();
  EXPECT_NEAR(at.m[11], -5.0f, 1e-4f);
  // Only the distance from the axis is fixed, so x and y are checked together.
  EXPECT_NEAR(std::hypot(at.m[3], at.m[7]), 1.0f, 1e-4f);
  // A ship without hit points to lose shows nothing, and divides by none.
  trails = 0;
  ship->maxHitPoints = 0.0f;
  ship->hitPoints = -5.0f;
  // Clears flags left by earlier arithmetic, so a division by zero found afterwards comes from
  // this alter.
  std::feclearexcept(FE_ALL_EXCEPT);
  ship->alter(kStep);
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO));
  EXPECT_EQ(trails, 0);
  deleteShips();
  delete trail;
}

TEST_F(ShipTest, TheDamageReport) {
  Ship* ship = load("report", armoured());
  struct Case {
    float hull;
    float armor;  // each side's share of its maximum
    bool noArmor;
    int32_t comm;
  };
  // Hull loss decides first: 99 of 100 gives 46 even with full armour. With a whole hull, armour
  // below three quarters gives 44, while exactly 0.75 still counts as sound and gives 45. The case
  // with noArmor stays last because it replaces the ship's armour for good.
  const Case cases[] = {{99.0f, 1.0f, false, 46}, {100.0f, 1.0f, false, 45}, {100.0f, 0.7f, false, 44},
                        {100.0f, 0.75f, false, 45}, {100.0f, 0.0f, true, 45}};
  for (const Case& c : cases) {
    ship->hitPoints = c.hull;
    Armor* armor = ship->getArmor();
    // The setters take levels, not shares: 0.7 means 35 at front and rear and 28 on the sides.
    armor->setFront(50.0f * c.armor);
    armor->setRear(50.0f * c.armor);
    armor->setLeft(40.0f * c.armor);
    armor->setRight(40.0f * c.armor);
    if (c.noArmor) ship->setArmor(new (MM_HERE) Armor);
    EXPECT_EQ(ship->getDamageReportComm(), c.comm) << c.hull << " " << c.armor;
  }
  deleteShips();
}

TEST_F(ShipTest, APowerUpAnnouncesItselfAndRunsOut) {
  Ship* ship = load("lucky", fighterSource());
  log.player = ship;
  ship->powerupKind = 2;
  ship->powerupTimer.period = 1.0f;
  ship->newPowerup = 1;
  // The first update announces the power-up once and clears newPowerup, but half of the one-second
  // period is still to run.
  ship->updatePowerup(0.5f);
  EXPECT_EQ(log.plaque, std::vector<std::string>{"POWERUP 195"});
  EXPECT_EQ(log.flashes, std::vector<std::string>{"0 255 0 85 0.30"});
  EXPECT_EQ(ship->newPowerup, 0);
  EXPECT_EQ(ship->powerupKind, 2);
  // The second half second reaches the period exactly, which already ends the power-up. Nothing
  // new is announced.
  ship->updatePowerup(0.5f);
  EXPECT_EQ(ship->powerupKind, 0);
  EXPECT_EQ(ship->powerupTimer.period, 0.0f);
  EXPECT_EQ(log.plaque.size(), 1u);
  deleteShips();
}

TEST_F(ShipTest, TheTypeTableNamesShipsAndSpawnNamesCount) {
  writeTable();
  Ship::loadTypeTable();
  ASSERT_TRUE(Ship::isTypeTableLoaded());
  EXPECT_STREQ(Ship::getTypeFileName(0), "type0");
  EXPECT_STREQ(Ship::getTypeFileName(28), "type28");
  EXPECT_EQ(Ship::getTypeNameId(5), 1005);
  // One past the last type, 28. An index outside the table gives -1 for a name id and null for a
  // file name.
  EXPECT_EQ(Ship::getTypeNameId(29), -1);
  EXPECT_EQ(Ship::getTypeFileName(-1), nullptr);
  writeShip("type3", fighterSource());
  // The number is turned into a file name through the table, so the table has to be loaded and
  // type3 written before this.
  auto* ship = new (MM_HERE) Ship(3);
  ships.push_back(ship);
  EXPECT_STREQ(ship->getFileName(), "type3");
  // The id is that of entry 0, not 1003: the number given to the constructor chose the file, but
  // the source sets no type index of its own.
  EXPECT_EQ(FlightHooks::services().shipTypeNameId(ship), 1000);
  for (int32_t i = 1; i <= 3; ++i) {
    // Numbers are used up by assignSpawnName, not by construction, so the unnamed ship above took
    // none and the first name is spawn1. The counter holds the next number, 4 after three names.
    auto* spawned = new (MM_HERE) Ship(3);
    ships.push_back(spawned);
    spawned->assignSpawnName();
    const std::string name = "spawn" + std::to_string(i);
    EXPECT_STREQ(spawned->getName(), name.c_str());
    EXPECT_EQ(spawned->getId(), crcString(name.c_str()));
  }
  EXPECT_EQ(Ship::getSpawnCounter(), 4);
  deleteShips();
  // Freed here and not left to TearDown, to check that the name hook goes away with the table.
  Ship::freeTypeTable();
  EXPECT_FALSE(Ship::isTypeTableLoaded());
  EXPECT_EQ(FlightHooks::services().shipTypeNameId, nullptr);
}

TEST_F(ShipDeathTest, BrokenTypeTablesAreFatal) {
  // One entry short of the 29 types, with a stated count that agrees with the entries.
  writeTable(28);
  EXPECT_EXIT(Ship::loadTypeTable(), testing::ExitedWithCode(1),
              "ship.iff out of sync. please rebuild dsrc.game.ship.ship.xmf");
  // The count is right this time, but the entry at 7 carries index 8, which has its own message.
  writeTable(Ship::kTypeCount, 7);
  EXPECT_EXIT(Ship::loadTypeTable(), testing::ExitedWithCode(1),
              "ship.iff out of sync. please check dsrc.game.ship.ship.xmf");
  // Type numbers outside the table read past it.
  writeTable();
  // Loaded in the test's own process, since what runs inside EXPECT_EXIT happens in a child and
  // leaves nothing behind. The range check on the type number needs a loaded table.
  Ship::loadTypeTable();
  EXPECT_EXIT(Ship(29), testing::ExitedWithCode(1), "ship type 29 is not in the ship table");
  EXPECT_EXIT(Ship(-1), testing::ExitedWithCode(1), "ship type -1 is not in the ship table");
}

TEST_F(ShipDeathTest, BrokenShipFilesAreFatal) {
  using Kind = databuild::SystemSource::Kind;
  struct Case {
    const char* name;
    databuild::ShipSource source;
    const char* message;
  };
  // Each case starts from a sound fighter with one thing wrong, so the message can only come from
  // the check meant. Every push copies the source, which is then free to be changed for the next
  // case.
  std::vector<Case> cases;
  databuild::ShipSource source = fighterSource();
  source.typeIndex = 29;
  cases.push_back({"type index", source, "a ship type index outside 0..28"});
  source = fighterSource();
  source.explosions = {28, 0, 0};
  cases.push_back({"first explosion", source, "firstExplosion out of range"});
  // Puts the first explosion back in range, so that the final one is the value refused.
  source.explosions = {0, -1, 0};
  cases.push_back({"final explosion", source, "finalExplosion out of range"});
  // Range-checked like the other two: it names an explosion type too.
  source.explosions = {0, 0, 40};
  cases.push_back({"armour-hit explosion", source, "armorHitExplosion out of range"});
  source = fighterSource();
  databuild::SystemSource other;
  other.kind = Kind::kOther;
  other.otherTag = "WHAT";
  source.systems.push_back(other);
  cases.push_back({"system", source, "Unknown ship system type."});
  source = fighterSource();
  // The dish appearance exists but the hull has no hardpoint of this name, so the hardpoint lookup
  // is what fails.
  source.parts = {{"nowhere", "dish", {1, 0, 0}}};
  cases.push_back({"part", source, "Ship::load part: can't find hardpoint nowhere"});
  source = fighterSource();
  source.withExplosions = false;
  cases.push_back({"no explosions", source, "no explosion form"});
  source = fighterSource();
  // Every ordered comparison with NaN is false, so a plain test for a negative mass would let it
  // through.
  source.mass = std::nanf("");
  cases.push_back({"mass", source, "a mass that is negative or not finite"});
  for (const Case& c : cases) {
    writeShip(c.name, c.source);
    // The ship is built in the child process, so there is nothing to add to the ships list or
    // delete.
    EXPECT_EXIT(Ship(c.name, nullptr), testing::ExitedWithCode(1), c.message) << c.name;
  }
}

}  // namespace
