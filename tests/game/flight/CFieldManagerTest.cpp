// The field manager: reading "fieldmgr", the draw of a kind by share, the
// cells of coordinates, records taken only where free, promotion by touch
// in the object's own cell, the rock's drift and rest back into the grid
// with its hit points, the loose rocks a jump returns, and the conserved
// count of rocks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FieldFixture.h"
#include "engine/graphics/Camera.h"

namespace {

using FieldManagerTest = FieldFixture;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A draw that lands exactly on the end of a share still belongs to that share. With shares of 50
// and 50, draw 500 gives kind 0 and draw 501 gives kind 1.
TEST_F(FieldManagerTest, TheDrawWalksTheSharesInFileOrder) {
  installField({kind("pebble", 50.0f), kind("boulder", 50.0f)});
  struct Case {
    int32_t draw;
    int32_t kind;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{500, 0}, Case{501, 1}, Case{999, 1}}) {
    SCOPED_TRACE(c.draw);
    EXPECT_EQ(CFieldManager::kindForDraw(float(c.draw) * CFieldManager::kDrawStep), c.kind);
  }
  // The generator's own draws stay inside the kinds.
  for (int32_t i = 0; i < 200; ++i) {
    const int32_t index = CFieldManager::chooseFieldItemIndex();
    EXPECT_TRUE(index == 0 || index == 1);
  }
}

TEST_F(FieldManagerTest, CoordinatesFallIntoTheirCells) {
  struct Case {
    float c;
    int32_t cell;
  };
  // The expected values fit cells 8000 / 9 = 888.9 wide starting at -4000: 444 gives 4444 / 888.9
  // = 4.9995, so cell 4, and 445 gives 5.0006, so cell 5. Cell 9 therefore begins only at 4000
  // itself. Finite values outside the grid clamp to the end cells, even 1e30, while NaN and both
  // infinities give -1.
  const Case cases[] = {{-5000.0f, 0}, {-4000.0f, 0}, {-3000.0f, 1}, {0.0f, 4},   {444.0f, 4}, {445.0f, 5},
                        {3999.0f, 8},  {4000.0f, 9},  {1e30f, 9},    {kNan, -1}, {kInf, -1},  {-kInf, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(CFieldManager::cellOf(c.c), c.cell);
  }
  // The index runs x first, then y, then z, ten cells to an axis. Here x is in cell 9, y clamps to
  // 0 and z is in cell 4, which makes 904.
  EXPECT_EQ(CFieldManager::cellIndex(Vector(4000.0f, -5000.0f, 0.0f)), (9 * 10 + 0) * 10 + 4);
  // One bad coordinate is enough to void the whole index, although x and z are in the grid.
  EXPECT_EQ(CFieldManager::cellIndex(Vector(0.0f, kNan, 0.0f)), -1);
}

TEST_F(FieldManagerTest, BrokenFilesAreFatalAtInstall) {
  struct Case {
    const char* name;
    std::vector<databuild::FieldKindSource> kinds;
    const char* message;
  };
  databuild::FieldKindSource flat = kind("pebble", 100.0f);
  flat.scale = 0.0f;
  databuild::FieldKindSource notANumber = kind("pebble", 100.0f);
  notANumber.scale = kNan;
  // The rows isolate one check at a time. 40 + 40 stops at 80, short of 100. -1 + 101 does add up
  // to 100, so a check of the total alone would let it through. NaN must be refused explicitly,
  // because a plain "less than 0" comparison is false for it.
  const Case cases[] = {
      {"shares short of 100", {kind("pebble", 40.0f), kind("boulder", 40.0f)}, "do not reach 100"},
      {"share NaN", {kind("pebble", kNan)}, "a share that is below 0"},
      {"share below 0", {kind("pebble", -1.0f), kind("boulder", 101.0f)}, "a share that is below 0"},
      {"scale 0", {flat}, "a scale that is not above 0"},
      {"scale NaN", {notANumber}, "a scale that is not above 0"},
      {"missing appearance", {kind("nothing", 100.0f)}, "an appearance that does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeField(c.kinds);
    // EXPECT_EXIT runs the install in a child process, so the fatal exit leaves this process
    // without an installed field and the next row starts from the same state.
    EXPECT_EXIT(CFieldManager::install(), testing::ExitedWithCode(1), c.message);
  }
  databuild::IffForm noKinds("FLDM");
  noKinds.chunk("GRID").i32(10).i32(8000);
  writeFile(databuild::fieldPath(), noKinds.bytes());
  EXPECT_EXIT(CFieldManager::install(), testing::ExitedWithCode(1), "CFieldManager::install - no FORM FOBJ");
  databuild::IffForm shortKind("FLDM");
  shortKind.chunk("GRID").i32(10).i32(8000);
  // The kind's chunk holds just two integers, so the data ends early. The expected message begins
  // with "Iff::", which means the file reader stops the install and not one of the manager's own
  // checks.
  shortKind.form("FOBJ").chunk("APPR").i32(1).i32(1);
  writeFile(databuild::fieldPath(), shortKind.bytes());
  EXPECT_EXIT(CFieldManager::install(), testing::ExitedWithCode(1), "Iff::");
}

TEST_F(FieldManagerTest, AnEmptyFieldInstallsAndRemoveUndoesIt) {
  // Having no kinds is accepted at install; it becomes fatal only when a kind is drawn, as the
  // exit check below shows.
  installField({});
  EXPECT_EQ(CFieldManager::getKindCount(), 0);
  // The drawing proxies are taken from the FieldObject pool during install, so the pool is already
  // in use before a single rock exists.
  EXPECT_EQ(FieldObject::poolUsedCount(), CFieldManager::kProxyCount);
  EXPECT_NE(FlightHooks::services().fieldUpdate, nullptr);
  EXPECT_NE(FlightHooks::services().fieldReturn, nullptr);
  EXPECT_TRUE(FieldItem::poolInstalled());
  EXPECT_EXIT(CFieldManager::chooseFieldItemIndex(), testing::ExitedWithCode(1), "no field item kinds");
  // Removal has to clear both hooks as well as the pools, or the flight code would keep calling
  // into a manager that is gone.
  CFieldManager::remove();
  EXPECT_FALSE(CFieldManager::isInstalled());
  EXPECT_EQ(FlightHooks::services().fieldUpdate, nullptr);
  EXPECT_EQ(FlightHooks::services().fieldReturn, nullptr);
  EXPECT_FALSE(FieldItem::poolInstalled());
  EXPECT_FALSE(FieldObject::poolInstalled());
}

TEST_F(FieldManagerTest, RecordsAreMadeOnlyWhereTheSpotIsFree) {
  installField({kind("pebble", 100.0f)});
  const float radius = kindRadius(0);
  ASSERT_GT(radius, 0.0f);
  const Vector spot(100.0f, 0.0f, 0.0f);
  EXPECT_TRUE(CFieldManager::createFieldItem(spot));
  EXPECT_FALSE(CFieldManager::createFieldItem(spot));
  // Two rocks of one kind need their centres two radii apart. At 1.9 radii they overlap and the
  // spot is refused; at 2.1 radii it is free.
  EXPECT_FALSE(CFieldManager::createFieldItem(Vector(100.0f + 1.9f * radius, 0.0f, 0.0f)));
  EXPECT_TRUE(CFieldManager::createFieldItem(Vector(100.0f + 2.1f * radius, 0.0f, 0.0f)));
  // A NaN position has no cell, so the record is refused instead of being stored where no lookup
  // would find it.
  EXPECT_FALSE(CFieldManager::createFieldItem(Vector(kNan, 0.0f, 0.0f)));
  EXPECT_EQ(CFieldManager::getItemCount(), 2);
  EXPECT_EQ(CFieldManager::countCell(4, 4, 4), 2);
  EXPECT_EQ(CFieldManager::getKind(0)->count, 2);
  for (FieldItem* item : records()) {
    // Turned by up to 45 degrees on each axis; spin is that angle over the radius.
    EXPECT_LE(std::fabs(item->spinYaw * radius), 45.0f * 0.017453292f + 1e-5f);
    // A record keeps its hit points as a fraction of the full value, so 1 means undamaged.
    EXPECT_FLOAT_EQ(item->hitPoints, 1.0f);
    EXPECT_EQ(item->collides, 1);
  }
}

TEST_F(FieldManagerTest, ATouchedRecordBecomesAManagedFieldObject) {
  struct Case {
    bool collides;
    int32_t list;
  };
  // The kind's collision setting decides the world list a promoted rock joins: colliding rocks go
  // where the collision pass tests them against ships, the others go among the effects.
  for (const Case& c : {Case{true, SpaceflightWorld::kMissiles}, Case{false, SpaceflightWorld::kEffects}}) {
    SCOPED_TRACE(c.collides);
    installField({kind("boulder", 100.0f, c.collides, 1, 700)});
    ASSERT_TRUE(CFieldManager::createFieldItem(Vector(100.0f, 20.0f, -30.0f)));
    const Xform before = records()[0]->transform;
    SpaceObject* ship = addShip(Vector(100.0f + kindRadius(0) + 1.5f, 20.0f, -30.0f));
    steps(1);
    std::vector<FieldObject*> found = rocks(c.list);
    ASSERT_EQ(found.size(), 1u);
    FieldObject* rock = found[0];
    EXPECT_EQ(CFieldManager::getItemCount(), 0);
    EXPECT_EQ(rock->getFlag(SpaceObject::kFlagCollides), c.collides ? 1 : 0);
    // Promotion turns the record's fraction back into points, so a fraction of 1 gives the full
    // value.
    EXPECT_FLOAT_EQ(rock->hitPoints, rock->maxHitPoints);
    EXPECT_FLOAT_EQ(rock->getMass(), 700.0f);
    EXPECT_TRUE(rock->isDamped());
    EXPECT_FLOAT_EQ(rock->getWorld().m[3], before.m[3]);
    // The ship and the rock leave the world before the manager is removed, so the second case
    // installs into an empty scene.
    SpaceflightWorld::removeObject(ship, SpaceflightWorld::kShips, true);
    SpaceflightWorld::removeObject(rock, c.list, true);
    CFieldManager::remove();
  }
}

TEST_F(FieldManagerTest, ARecordAcrossTheCellBorderIsNeverPromoted) {
  installField({kind("pebble", 100.0f)});
  // Cells 4 and 5 meet at x = 444.4.
  ASSERT_TRUE(CFieldManager::createFieldItem(Vector(445.0f, 0.0f, 0.0f)));
  // The ship is 1 unit from the rock but in cell 4, while the rock is in cell 5. Only the ship's
  // own cell is searched, so eight steps of overlap promote nothing.
  SpaceObject* ship = addShip(Vector(444.0f, 0.0f, 0.0f));
  steps(8);
  EXPECT_EQ(CFieldManager::getItemCount(), 1);
  EXPECT_TRUE(rocks(SpaceflightWorld::kMissiles).empty());
  // At 446 the ship is still 1 unit away but now shares cell 5 with the rock, and a single step
  // promotes it.
  FlightFixture::place(ship, "ship", 12, Vector(446.0f, 0.0f, 0.0f));
  steps(1);
  EXPECT_EQ(CFieldManager::getItemCount(), 0);
  EXPECT_EQ(rocks(SpaceflightWorld::kMissiles).size(), 1u);
}

TEST_F(FieldManagerTest, APushedRockSlowsStopsAndReturnsWithItsHitPoints) {
  installField({kind("pebble", 100.0f)});
  ASSERT_TRUE(CFieldManager::createFieldItem(Vector(0.0f, 0.0f, 0.0f)));
  SpaceObject* ship = addShip(Vector(0.0f, 0.0f, 0.0f));
  steps(1);
  ASSERT_EQ(rocks(SpaceflightWorld::kMissiles).size(), 1u);
  FieldObject* rock = rocks(SpaceflightWorld::kMissiles)[0];
  // With the ship gone, nothing is left to touch the rock, so it can drift freely and would not be
  // promoted again right after it returns.
  SpaceflightWorld::removeObject(ship, SpaceflightWorld::kShips, true);
  rock->hitPoints = 120.0f;
  rock->setVelocity(Vector(3.0f, 0.0f, 0.0f));
  Vector last;
  int32_t count = 0;
  // The speed falls from 3 to below 0.25 after about 248 steps, since 3 * 0.99^248 is roughly
  // 0.248. The limit of 2000 only keeps a rock that never settles from hanging the test.
  while (!rocks(SpaceflightWorld::kMissiles).empty() && count < 2000) {
    const float before = rock->getVelocity().x;
    // The position is saved before the step, because the step may turn the rock back into a
    // record, after which the pointer must not be read. The break below keeps to the same rule.
    rock->getWorld().getPosition(last);
    steps(1);
    ++count;
    if (rocks(SpaceflightWorld::kMissiles).empty()) break;
    const float after = rock->getVelocity().x;
    if (after != 0.0f) {
      EXPECT_FLOAT_EQ(after, before * PhysicalObject::kDrag);
      EXPECT_GE(before * before, PhysicalObject::kRestSpeedSquared);
    } else {
      // Stopped exactly: its squared speed had fallen below 0.0625.
      EXPECT_LT(before * before, PhysicalObject::kRestSpeedSquared);
      // This also limits how long a stopped rock may stay loose. If it were still listed one step
      // after stopping, its earlier speed would be 0 and the check would fail.
      EXPECT_GT(before, 0.0f);
    }
  }
  EXPECT_LT(count, 2000);
  ASSERT_EQ(CFieldManager::getItemCount(), 1);
  FieldItem* item = records()[0];
  // 3 units a second dying away by 1 percent a 1/32 s step: about 9 units.
  EXPECT_GT(item->transform.m[3], 8.0f);
  EXPECT_FLOAT_EQ(item->transform.m[3], last.x);
  // 120 points stored as 0.6 means a full value of 200; the second promotion multiplies back to
  // 120.
  EXPECT_FLOAT_EQ(item->hitPoints, 0.6f);
  // Touched again, it comes back with the hit points it left with.
  addShip(positionOf(item->transform));
  steps(1);
  ASSERT_EQ(rocks(SpaceflightWorld::kMissiles).size(), 1u);
  EXPECT_FLOAT_EQ(rocks(SpaceflightWorld::kMissiles)[0]->hitPoints, 120.0f);
}

TEST_F(FieldManagerTest, ARockWithoutHitPointsNeverReturns) {
  struct Case {
    float hitPoints;
    bool listed;
  };
  // Neither rock becomes a record again, but they end differently: with exactly 0 hit points the
  // rock stays in its list, while with -5 it is taken out of the world.
  for (const Case& c : {Case{0.0f, true}, Case{-5.0f, false}}) {
    SCOPED_TRACE(c.hitPoints);
    installField({kind("pebble", 100.0f)});
    ASSERT_TRUE(CFieldManager::createFieldItem(Vector(0.0f, 0.0f, 0.0f)));
    SpaceObject* ship = addShip(Vector(0.0f, 0.0f, 0.0f));
    steps(1);
    SpaceflightWorld::removeObject(ship, SpaceflightWorld::kShips, true);
    ASSERT_EQ(rocks(SpaceflightWorld::kMissiles).size(), 1u);
    rocks(SpaceflightWorld::kMissiles)[0]->hitPoints = c.hitPoints;
    steps(40);
    EXPECT_EQ(CFieldManager::getItemCount(), 0);
    EXPECT_EQ(rocks(SpaceflightWorld::kMissiles).size(), c.listed ? 1u : 0u);
    for (FieldObject* rock : rocks(SpaceflightWorld::kMissiles))
      SpaceflightWorld::removeObject(rock, SpaceflightWorld::kMissiles, true);
    CFieldManager::remove();
  }
}

TEST_F(FieldManagerTest, AJumpReturnsLooseRocksToTheField) {
  installField({kind("boulder", 100.0f, false)});
  ASSERT_TRUE(CFieldManager::createFieldItem(Vector(0.0f, 0.0f, 0.0f)));
  SpaceObject* ship = addShip(Vector(0.0f, 0.0f, 0.0f));
  steps(1);
  SpaceflightWorld::removeObject(ship, SpaceflightWorld::kShips, true);
  ASSERT_EQ(rocks(SpaceflightWorld::kEffects).size(), 1u);
  // The rock is moving and no step runs before the jump, so its return comes from the jump itself
  // and not from coming to rest.
  rocks(SpaceflightWorld::kEffects)[0]->setVelocity(Vector(0.0f, 5.0f, 0.0f));
  // Debris is no rock of the field.
  auto* debris = new FieldObject(false, true);
  ASSERT_TRUE(SpaceflightWorld::addObject(debris, SpaceflightWorld::kEffects));
  SpaceflightWorld::clearForJump();
  // The list loses both objects, yet only one record appears below: the debris is dropped without
  // being counted as a rock.
  EXPECT_EQ(list(SpaceflightWorld::kEffects).getCount(), 0);
  EXPECT_EQ(CFieldManager::getItemCount(), 1);
}

TEST_F(FieldManagerTest, ShipsFlyingThroughABeltKeepEveryRock) {
  installField({kind("pebble", 70.0f), kind("boulder", 30.0f, false)});
  int32_t made = 0;
  // The belt has ten rows of 40 spots, 12 units apart. A spot may be refused when neighbours are
  // too close, so the test counts what was really made and not 400. Its x values reach 468, which
  // crosses the cell border at 444.4.
  for (int32_t i = 0; i < 400; ++i)
    made += CFieldManager::createFieldItem(Vector(float(i % 40) * 12.0f, float(i / 40) * 12.0f, 0.0f)) ? 1 : 0;
  ASSERT_GT(made, 300);
  for (int32_t i = 0; i < 4; ++i) {
    SpaceObject* ship = addShip(Vector(-20.0f, float(i) * 30.0f, 0.0f), 6.0f);
    ship->setVelocity(Vector(200.0f, 0.0f, 0.0f));
  }
  int32_t promotedAtMost = 0;
  for (int32_t step = 0; step < 96; ++step) {
    steps(1);
    // Pebbles become loose in the missile list and boulders, which do not collide, in the effects
    // list, so both must be added to account for the rocks.
    const int32_t loose = int32_t(rocks(SpaceflightWorld::kMissiles).size() + rocks(SpaceflightWorld::kEffects).size());
    promotedAtMost = std::max(promotedAtMost, loose);
    ASSERT_EQ(CFieldManager::getItemCount() + loose, made);
    // The manager's counter is compared with the records actually found, so a counter that drifts
    // from the grid's contents is noticed in the step where it happens.
    ASSERT_EQ(int32_t(records().size()), CFieldManager::getItemCount());
  }
  // Without a loose rock at some point, the conserved sum would hold trivially and prove nothing.
  EXPECT_GT(promotedAtMost, 0);
}

TEST_F(FieldManagerTest, DrawingLendsAtMostAHundredProxiesToRecordsInView) {
  installField({kind("pebble", 100.0f)});
  // 150 in view ahead, 10 behind the camera, 10 in view but beyond the 27 cells.
  for (int32_t i = 0; i < 150; ++i)
    ASSERT_TRUE(CFieldManager::createFieldItem(Vector(float(i % 15) * 8.0f - 56.0f, float(i / 15) * 8.0f - 36.0f, 300.0f)));
  // These share the camera's cell along z, so only the view test can exclude them. The next group,
  // at z = 2500, lies in cell 7 and the camera in cell 4, so there the reach of one cell to either
  // side excludes them.
  for (int32_t i = 0; i < 10; ++i) ASSERT_TRUE(CFieldManager::createFieldItem(Vector(float(i) * 8.0f, 0.0f, -200.0f)));
  for (int32_t i = 0; i < 10; ++i) ASSERT_TRUE(CFieldManager::createFieldItem(Vector(float(i) * 8.0f, 0.0f, 2500.0f)));
  std::vector<Xform> before;
  for (FieldItem* item : records()) before.push_back(item->transform);
  Camera camera(1);
  camera.setViewport(0, 0, 639, 479);
  CFieldManager::render(&camera);
  ObjectList* visible = CFieldManager::getVisibleList();
  ASSERT_NE(visible, nullptr);
  EXPECT_EQ(visible->getCount(), CFieldManager::kProxyCount);
  int32_t turned = 0;
  const std::vector<FieldItem*> after = records();
  // The comparison pairs records by position in the two lists, which works because drawing turns
  // records but neither adds nor removes them.
  for (size_t i = 0; i < after.size(); ++i) {
    const bool moved = after[i]->transform.m[0] != before[i].m[0] || after[i]->transform.m[1] != before[i].m[1];
    turned += moved ? 1 : 0;
    // Only records ahead within reach are drawn (and turned).
    if (moved) EXPECT_FLOAT_EQ(after[i]->transform.m[11], 300.0f);
  }
  // 150 records are in view, so the proxies run out. A record left without one is not turned
  // either, which keeps this count equal to the number drawn.
  EXPECT_EQ(turned, CFieldManager::kProxyCount);
  for (int32_t i = 0; i < visible->getCount(); ++i) EXPECT_FLOAT_EQ(visible->get(i)->getWorld().m[11], 300.0f);
  // The next frame starts from an empty list.
  camera.localTransform().m[11] = -6000.0f;
  camera.updateWorldTransform();
  CFieldManager::render(&camera);
  EXPECT_EQ(visible->getCount(), 0);
}

}  // namespace
