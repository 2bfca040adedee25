// Capital ships on the data builder's demo carrier: loading FORM CAPS, the
// part queries and target walks, parts dying into wrecks, the turret
// cursor, the death without bridge and engine, the hull and part hit tests
// in the collision pass, damage and the saved state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "databuild/CapsWriter.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/CapitalShipComponent.h"
#include "game/flight/CollisionQuery.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/ShieldEmitter.h"
#include "game/flight/ShipFixture.h"
#include "game/flight/Turret.h"

namespace {

using databuild::CapsComponentSource;
using databuild::CapsSource;

// Records what the ship tells its control.
class RecordingControl : public SpaceControl {
 public:
  void onDamage(float amount) override { damage.push_back(amount); }
  void onDestroyed(SpaceObject* killer) override {
    destroyed += 1;
    lastKiller = killer;
  }
  std::vector<float> damage;
  int32_t destroyed = 0;
  // Starts at a fake non-null address so that a test can tell an onDestroyed call that passed a
  // null killer from no call at all.
  SpaceObject* lastKiller = reinterpret_cast<SpaceObject*>(1);
};

class CapitalShipTest : public ShipFixture {
 protected:
  // The base fixture is set up first because writeFile belongs to it. The demo files must be in
  // place before load(), which opens them by name.
  void SetUp() override {
    ShipFixture::SetUp();
    for (const databuild::CapsFile& file : databuild::demoCarrierFiles()) writeFile(file.path, file.bytes);
  }
  // Runs after tests that did not install the collision manager too, and comes before the base
  // fixture tears down its own state.
  void TearDown() override {
    CCollisionManager::remove();
    ShipFixture::TearDown();
  }

  // Writes a variant under its own name, so a test can change one part of the demo source and then
  // load it by that name without touching the demo carrier.
  void writeCaps(const std::string& name, const CapsSource& source) {
    writeFile(databuild::capitalShipPath(name), databuild::capitalShipFile(source));
  }
  // Returns a ship outside the world, with the caller as owner: tests that use it directly delete
  // it themselves. Use launchCarrier() when the world should hold the ship.
  CapitalShip* load(const char* file = databuild::kDemoCarrier) {
    auto* ship = new (MM_HERE) CapitalShip(file, 0);
    ship->setName("carrier");
    return ship;
  }
  // A loaded carrier in world list 0.
  CapitalShip* launchCarrier(const char* file = databuild::kDemoCarrier) {
    CapitalShip* ship = load(file);
    // EXPECT rather than ASSERT, because a fatal assertion needs a void function and this one
    // returns the ship.
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    return ship;
  }
  static SpaceObject* moving(const char* name, int32_t type, Vector position, Vector velocity, float radius) {
    SpaceObject* object = makeObject(name, type, 12, position);
    giveSphere(object, radius);
    object->setVelocity(velocity);
    return object;
  }
  // A wreck is recognised as a plain child object wearing the wreck mesh. The type check matters:
  // a living part switched to its destroyed mesh keeps its own object type and is not counted.
  static int32_t countWrecks(const CapitalShip* ship, const char* look) {
    int32_t wrecks = 0;
    for (int32_t i = 0; i < ship->getChildCount(); ++i) {
      const Object* child = ship->getChild(i);
      if (child->getObjectType() != OBJECT_PLAIN || child->getAppearance() == nullptr) continue;
      if (std::string(child->getAppearance()->getName()) == look) wrecks += 1;
    }
    return wrecks;
  }
  // Reads the translation column of the row-major 3x4 world matrix. The result is only as fresh as
  // the last world update, so code that edits the local matrix must update the world transform
  // first.
  static Vector positionOf(const Object* object) {
    const Xform& w = object->getWorld();
    return Vector(w.m[3], w.m[7], w.m[11]);
  }
};

using CapitalShipDeathTest = CapitalShipTest;

TEST_F(CapitalShipTest, LoadsTheCarrierWithItsPartsAtTheirHardpoints) {
  CapitalShip* ship = load();
  EXPECT_EQ(ship->getObjectType(), OBJECT_CAPITAL_SHIP);
  EXPECT_EQ(ship->asType(OBJECT_CAPITAL_SHIP), ship);
  EXPECT_NE(ship->asType(OBJECT_POWERED), nullptr);
  ASSERT_EQ(ship->getComponentCount(), 5);
  ASSERT_EQ(ship->getTurretCount(), 3);
  ASSERT_EQ(ship->getEmitterCount(), 1);
  ASSERT_EQ(ship->getDockingPointCount(), 2);
  EXPECT_EQ(ship->getSystemCount(), 1);
  EXPECT_EQ(ship->getMass(), 50000.0f);
  const float radius = ship->getRadius();
  // The inertia is that of a solid sphere, two fifths of mass times radius squared, computed from
  // the radius of the loaded ship.
  EXPECT_FLOAT_EQ(ship->getInertia(), 0.4f * radius * radius * 50000.0f);
  EXPECT_EQ(ship->deathExplosion, 1);
  EXPECT_EQ(ship->finalExplosion, 2);

  // Categories: kinds 0 to 3, turret kinds 4 and 5, emitters, nothing else.
  const int32_t counts[] = {1, 2, 1, 1, 2, 1, 1, 0, 0};
  // The counts add up to the parts above: 1+2+1+1 components, 2+1 turrets and 1 emitter make 5, 3
  // and 1. Categories 7 and 8 lie past the last kind and give 0 rather than an error.
  for (int32_t category = 0; category < 9; ++category) {
    EXPECT_EQ(ship->countComponents(category), counts[category]) << category;
  }
  EXPECT_EQ(ship->countComponents(-1), 0);
  // With several components of a kind the first one is returned: the engines sit at 1 and 2, and
  // kind 1 gives number 1.
  EXPECT_EQ(ship->getComponentOfKind(1), ship->getComponent(1));
  EXPECT_EQ(ship->getComponentOfKind(3), ship->getComponent(4));
  // Kind 4 is a turret kind. Only the component array is searched, so the answer is null although
  // such turrets exist.
  EXPECT_EQ(ship->getComponentOfKind(4), nullptr);
  EXPECT_EQ(ship->getComponentOfKind(-1), nullptr);

  // The bridge owns the emitter; both sit at their hardpoints of the ship.
  CapitalShipComponent* bridge = ship->getComponent(0);
  ShieldEmitter* emitter = ship->getEmitter(0);
  EXPECT_EQ(bridge->getObjectType(), OBJECT_CAPSHIP_COMPONENT);
  EXPECT_EQ(emitter->getObjectType(), OBJECT_SHIELD_EMITTER);
  EXPECT_EQ(bridge->getEmitter(), emitter);
  EXPECT_EQ(emitter->getComponent(), bridge);
  EXPECT_FALSE(ship->getComponent(1)->hasEmitter());
  EXPECT_EQ(bridge->getParent(), ship);
  EXPECT_EQ(bridge->getParentShip(), ship);
  EXPECT_EQ(positionOf(bridge).y, 14.0f);
  EXPECT_EQ(positionOf(emitter).z, -20.0f);
  EXPECT_EQ(bridge->hitPoints, 400.0f);
  EXPECT_EQ(bridge->maxHitPoints, 400.0f);
  // The mass is the largest finite float, which makes a part practically immovable when something
  // runs into it.
  EXPECT_EQ(bridge->getMass(), 3.4028235e38f);
  EXPECT_STREQ(bridge->getAppearance()->getName(), "carrier_bridge");
  // Comes after the check of the intact mesh because it replaces the part's appearance in place.
  bridge->showDestroyed();
  EXPECT_STREQ(bridge->getAppearance()->getName(), "carrier_bridge_wreck");

  // CHLD: bridge and engines 2, hangar and launch bay 1, turrets and
  // emitter 6.
  const int32_t explosions[] = {2, 2, 2, 1, 1};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(ship->getComponent(i)->finalExplosion, explosions[i]) << i;
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(ship->getTurret(i)->finalExplosion, 6) << i;
  EXPECT_EQ(emitter->finalExplosion, 6);
  EXPECT_EQ(ship->getTurret(0)->getPartKind(), ChildObject::kGunTurret);
  EXPECT_EQ(ship->getTurret(2)->getPartKind(), ChildObject::kMissileTurret);

  const CapitalShip::DockingPoint* dock = ship->getDockingPoint(1);
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->approach.x, 6.0f);
  EXPECT_EQ(dock->approach.y, -60.0f);
  EXPECT_EQ(dock->secondLook.z, 40.0f);
  EXPECT_EQ(ship->getDockingPoint(2), nullptr);
  delete ship;
}

// The two walks differ only in where they start from null: the subtarget walk begins at the
// emitter, the part walk at the last component. After that both go through the turrets, then the
// components, and back to the first turret.
TEST_F(CapitalShipTest, PartWalksFollowTheirOrder) {
  CapitalShip* ship = load();
  Object* emitter = ship->getEmitter(0);
  Object* firstTurret = ship->getTurret(0);
  Object* lastTurret = ship->getTurret(2);
  Object* firstComponent = ship->getComponent(0);
  Object* lastComponent = ship->getComponent(4);
  struct Case {
    Object* from;
    Object* subtarget;
    Object* partTarget;
  };
  const Case cases[] = {
      {nullptr, emitter, lastComponent},
      {emitter, firstTurret, firstTurret},
      {firstTurret, ship->getTurret(1), ship->getTurret(1)},
      {lastTurret, firstComponent, firstComponent},
      {firstComponent, ship->getComponent(1), ship->getComponent(1)},
      // From the last component the walk goes to the turrets, not back to
      // the emitters.
      {lastComponent, firstTurret, firstTurret},
      {ship, firstTurret, firstTurret},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ship->nextSubtarget(c.from), c.subtarget);
    EXPECT_EQ(ship->nextPartTarget(c.from), c.partTarget);
  }
  // The component walks wrap inside their own array, from 4 to 0 and from 0 to 4. Starting from an
  // object that is not a component gives null instead of a default.
  EXPECT_EQ(ship->nextComponent(nullptr), firstComponent);
  EXPECT_EQ(ship->nextComponent(lastComponent), firstComponent);
  EXPECT_EQ(ship->prevComponent(firstComponent), lastComponent);
  EXPECT_EQ(ship->prevComponent(ship->getComponent(2)), ship->getComponent(1));
  EXPECT_EQ(ship->nextComponent(firstTurret), nullptr);
  EXPECT_EQ(ship->prevComponent(emitter), nullptr);
  // Starts at -1 so that reading 3 afterwards proves findComponent wrote the index.
  int32_t index = -1;
  EXPECT_TRUE(ship->findComponent(ship->getComponent(3), &index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(ship->findComponent(firstTurret, &index));

  // The targeting reaches the walks through the flight hooks.
  CapitalShip::install();
  EXPECT_EQ(FlightHooks::nextSubTarget(ship, nullptr), emitter);
  // Going back from the first component wraps to the last one and does not step over to the
  // turrets.
  EXPECT_EQ(FlightHooks::prevSubTarget(ship, firstComponent), lastComponent);
  // The hooks are global state. Once they are removed the same call gives null even though the
  // ship still has its parts.
  CapitalShip::remove();
  EXPECT_EQ(FlightHooks::nextSubTarget(ship, nullptr), nullptr);
  delete ship;
}

TEST_F(CapitalShipTest, AShipWithoutPartsWalksToNothing) {
  CapsSource bare = databuild::demoCarrier();
  // Replacing the list also drops the bridge, and the emitter goes with it because the bridge owns
  // it. With the turrets reset below, one hangar is the only part left.
  bare.components = {{"HANG", {"hangar", "carrier_hangar", "", 10.0f}, {}}};
  bare.turrets.reset();
  writeCaps("bare", bare);
  // Such a ship dies in its first step: the loader says so.
  testing::internal::CaptureStderr();
  CapitalShip* ship = load("bare");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("components but neither bridge nor engine"), std::string::npos);
  Object* hangar = ship->getComponent(0);
  EXPECT_EQ(ship->nextSubtarget(nullptr), hangar);
  // With no turrets to go on to, the subtarget walk ends in null, while nextComponent below wraps
  // around to the same hangar.
  EXPECT_EQ(ship->nextSubtarget(hangar), nullptr);
  EXPECT_EQ(ship->nextPartTarget(nullptr), hangar);
  EXPECT_EQ(ship->nextComponent(hangar), hangar);
  delete ship;
}

TEST_F(CapitalShipTest, AnEmptyComponentFormBurnsAtEveryHardpointAndDiesAtOnce) {
  CapsSource hulk = databuild::demoCarrier();
  hulk.components.clear();
  hulk.turrets.reset();
  writeCaps("hulk", hulk);
  CapitalShip* ship = load("hulk");
  EXPECT_EQ(ship->getComponentCount(), 0);
  // The count comes from the mesh, so the test holds for any number of hardpoints. The children
  // must match it exactly: one fire per hardpoint and nothing else.
  const int32_t hardpoints = ship->getAppearance()->getHardpoints()->getCount();
  ASSERT_EQ(ship->getChildCount(), hardpoints);
  // Children are newest first: the last hardpoint's fire leads.
  for (int32_t h = 0; h < hardpoints; ++h) {
    // Turns the hardpoint number into a child index. With 10 hardpoints, hardpoint 0 is child 9
    // and hardpoint 9 is child 0.
    const Object* fire = ship->getChild(hardpoints - 1 - h);
    EXPECT_EQ(fire->getObjectType(), OBJECT_PLAIN);
    // Four fire looks are used in turn: hardpoints 0 and 4 both get number 1, hardpoint 5 gets
    // number 2.
    EXPECT_EQ(std::string(fire->getAppearance()->getName()), "kde_fir" + std::to_string(h % 4 + 1)) << h;
    const Xform& place = ship->getAppearance()->getHardpoints()->get(h).transform;
    EXPECT_EQ(fire->getLocal().m[3], place.m[3]);
    EXPECT_EQ(fire->getLocal().m[11], place.m[11]);
  }
  auto* control = new (MM_HERE) RecordingControl;
  ship->setControl(control);
  // One step is enough: with neither bridge nor engine there is no part whose delay has to run out
  // first.
  ship->alter(kStep);
  EXPECT_TRUE(ship->isDead());
  EXPECT_EQ(control->destroyed, 1);
  // Nobody shot the ship, so the killer is null. The recorder's starting value would fail here if
  // the call had not been made.
  EXPECT_EQ(control->lastKiller, nullptr);
  EXPECT_TRUE(control->isSuspended());
  delete ship;
}

TEST_F(CapitalShipTest, LosingTheLastBridgeAndEngineKillsTheShipAndThenEveryPart) {
  CapitalShip* ship = load();
  auto* control = new (MM_HERE) RecordingControl;
  ship->setControl(control);
  // Components 0 to 2 are the bridge and both engines. Zero hit points do not remove them at once;
  // they start the random delay of each in the coming steps.
  for (int32_t i = 0; i < 3; ++i) ship->getComponent(i)->hitPoints = 0.0f;
  int32_t step = 0;
  // The cap is 200 steps of 1/32 s, or 6.25 s. That is well past the longest delay of 4 s, so a
  // ship that does not die fails the assertion instead of looping forever.
  for (; step < 200 && !ship->isDead(); ++step) {
    // Taken before the step, because afterwards the parts are already gone. It shows that the ship
    // dies in the step that removes its last command part, not one later.
    const bool commandLeft = ship->countComponents(ChildObject::kBridge) + ship->countComponents(ChildObject::kEngine) > 0;
    ship->alter(kStep);
    if (ship->isDead()) {
      // The same step that removed the last of them.
      EXPECT_TRUE(commandLeft);
      EXPECT_EQ(ship->countComponents(ChildObject::kBridge) + ship->countComponents(ChildObject::kEngine), 0);
    }
  }
  ASSERT_TRUE(ship->isDead());
  // The parts die after 0 to 4 s of their own.
  EXPECT_LE(float(step) * kStep, 4.0f + 2 * kStep);
  EXPECT_EQ(control->destroyed, 1);
  EXPECT_TRUE(control->isSuspended());
  // The dying ship sets its remaining parts to minus their maximum hit points, which starts their
  // own delays. Checked before the next loop, while the hangar and the first turret still exist.
  EXPECT_EQ(ship->getComponent(0)->hitPoints, -300.0f) << "the hangar";
  EXPECT_EQ(ship->getTurret(0)->hitPoints, -ship->getTurret(0)->maxHitPoints);
  int32_t more = 0;
  // The dead ship still has to be stepped, since it is the ship that runs its parts and collects
  // the dead ones.
  for (; more < 200 && ship->getComponentCount() + ship->getTurretCount() + ship->getEmitterCount() > 0; ++more) {
    ship->alter(kStep);
  }
  EXPECT_EQ(ship->getComponentCount() + ship->getTurretCount() + ship->getEmitterCount(), 0);
  EXPECT_LE(float(more) * kStep, 4.0f + 2 * kStep);
  // Every part left its wreck and exploded with its CHLD type.
  EXPECT_EQ(countWrecks(ship, "carrier_bridge_wreck"), 1);
  EXPECT_EQ(countWrecks(ship, "carrier_engine_wreck"), 2);
  EXPECT_EQ(countWrecks(ship, "carrier_turret_wreck"), 3);
  EXPECT_EQ(countWrecks(ship, "carrier_emitter_wreck"), 1);
  // Sorted because the random delays decide the order. Nine entries for nine parts: two of type 1
  // from hangar and launch bay, three of type 2 from bridge and engines, four of type 6 from
  // turrets and emitter. The ship's own death adds none.
  std::vector<int32_t> sorted = log.explosions;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int32_t>{1, 1, 2, 2, 2, 6, 6, 6, 6}));
  // Dead, the ship stays in the world and keeps drifting.
  ship->setVelocity(Vector(0, 0, 32));
  EXPECT_TRUE(ship->alter(kStep));
  // 32 units per second over one step of 1/32 s make 1.0, counted from the origin.
  EXPECT_FLOAT_EQ(positionOf(ship).z, 1.0f);
  delete ship;
}

TEST_F(CapitalShipTest, APartWaitsItsRandomDelayAndCopiesItsShip) {
  CapitalShip* ship = load();
  ship->setSide(3);
  ship->setVelocity(Vector(1, 2, 3));
  CapitalShipComponent* hangar = ship->getComponent(3);
  // The part is stepped on its own, without its ship, so nothing removes it and the pointer stays
  // usable after it has died.
  EXPECT_TRUE(hangar->alter(kStep));
  EXPECT_EQ(hangar->getSide(), 3);
  EXPECT_EQ(hangar->getVelocity().z, 3.0f);
  EXPECT_FALSE(hangar->isTimerStarted());
  hangar->hitPoints = -1.0f;
  // This step only notices the lost hit points and starts the timer. It is not counted in the
  // waiting time below.
  hangar->alter(kStep);
  ASSERT_TRUE(hangar->isTimerStarted());
  const float delay = hangar->getDestructionDelay();
  EXPECT_GE(delay, 0.0f);
  EXPECT_LT(delay, 4.0f);
  float waited = 0.0f;
  // The 5 s limit lies above the longest delay and keeps the loop finite if the part fails to die.
  while (!hangar->isDead() && waited < 5.0f) {
    // True is returned even in the step in which the part dies. The part only marks itself dead,
    // and removing it is left to the ship.
    EXPECT_TRUE(hangar->alter(kStep));
    waited += kStep;
  }
  EXPECT_TRUE(hangar->isDead());
  // The part dies at the first step that reaches the delay. A delay of 1.01 s takes 33 steps, or
  // 1.03125 s. The small tolerance allows for rounding in the summed steps.
  EXPECT_GE(waited + 0.0001f, delay);
  EXPECT_LT(waited, delay + kStep + 0.0001f);
  delete ship;
}

TEST_F(CapitalShipTest, TheTurretCursorMovesOnPastALostTurretAndTheOrderIsKept) {
  CapitalShip* ship = load();
  // Remembered before any loss, so the survivors can be compared by identity once the array has
  // closed up.
  Turret* turrets[3] = {ship->getTurret(0), ship->getTurret(1), ship->getTurret(2)};
  ship->alter(kStep);
  EXPECT_EQ(ship->getTurretCursor(), 1) << "one turret thinks per step";
  // The turret at the cursor is lost: the next one is up.
  ship->destroyPart(turrets[1]);
  ASSERT_EQ(ship->getTurretCount(), 2);
  EXPECT_EQ(ship->getTurret(0), turrets[0]);
  EXPECT_EQ(ship->getTurret(1), turrets[2]);
  // The cursor keeps its value, but the array has moved down under it: place 1 now holds what was
  // turret 2, so no turret is skipped.
  EXPECT_EQ(ship->getTurretCursor(), 1);
  EXPECT_EQ(countWrecks(ship, "carrier_turret_wreck"), 1);
  // At the last place it wraps to the first.
  turrets[2]->setDead(true);
  // A part that is merely marked dead is collected in the ship's next step, whereas destroyPart
  // takes it out at once.
  ship->alter(kStep);
  ASSERT_EQ(ship->getTurretCount(), 1);
  EXPECT_EQ(ship->getTurret(0), turrets[0]);
  // The cursor was at 1 and only place 0 is left. Without the wrap it would point past the end of
  // the array.
  EXPECT_EQ(ship->getTurretCursor(), 0);
  // A turret before the cursor moves it down with the array.
  ship->destroyPart(turrets[0]);
  EXPECT_EQ(ship->getTurretCount(), 0);
  EXPECT_EQ(ship->getTurretCursor(), 0);
  // A step without turrets must neither index the empty array nor move the cursor round a count of
  // zero.
  ship->alter(kStep);
  delete ship;
}

TEST_F(CapitalShipTest, ALostEmitterLeavesItsComponentUnshielded) {
  CapitalShip* ship = load();
  CapitalShipComponent* bridge = ship->getComponent(0);
  // Component and emitter point at each other, so whichever goes first has to clear the pointer in
  // the other. Otherwise the survivor would keep a dangling pointer.
  ship->getEmitter(0)->setDead(true);
  ship->alter(kStep);
  EXPECT_EQ(ship->getEmitterCount(), 0);
  EXPECT_FALSE(bridge->hasEmitter());
  EXPECT_EQ(countWrecks(ship, "carrier_emitter_wreck"), 1);
  // The other way round: the emitter forgets its component.
  CapitalShip* other = load();
  ShieldEmitter* emitter = other->getEmitter(0);
  other->destroyPart(other->getComponent(0));
  // The emitter outlives the component it belonged to, which is why it can still be asked here.
  EXPECT_EQ(emitter->getComponent(), nullptr);
  delete other;
  delete ship;
}

TEST_F(CapitalShipTest, StatusDamageAndRam) {
  CapitalShip* ship = load();
  auto* control = new (MM_HERE) RecordingControl;
  ship->setControl(control);
  EXPECT_EQ(ship->getStatusId(), CapitalShip::kStatusWhole);
  DamageRecord none;
  // A record without damage still reaches the control, as an amount of 0, but leaves the status
  // whole. A control must therefore cope with zero amounts.
  ship->takeDamage(Vector::zero, none);
  EXPECT_EQ(control->damage, (std::vector<float>{0.0f}));
  EXPECT_EQ(ship->getStatusId(), CapitalShip::kStatusWhole);
  DamageRecord record;
  record.amount = 20.0f;
  record.armorApply = 1;
  ship->takeDamage(Vector::zero, record);
  EXPECT_EQ(ship->hitPoints, ship->maxHitPoints - 20.0f);
  EXPECT_EQ(ship->getStatusId(), CapitalShip::kStatusDamaged);

  SpaceObject* fighter = makeObject("fighter");
  auto* fighterControl = new (MM_HERE) RecordingControl;
  fighter->setControl(fighterControl);
  const float before = fighter->hitPoints;
  // Ramming is one-way here: the capital ship deals a fixed 50 points to the other object through
  // its damage path, so that object's control hears of it as well.
  ship->hit(fighter, Vector(0, 0, 1));
  EXPECT_EQ(fighter->hitPoints, before - CapitalShip::kRamDamage);
  EXPECT_EQ(fighterControl->damage, (std::vector<float>{50.0f}));
  delete fighter;
  delete ship;
}

TEST_F(CapitalShipTest, TheStateRoundTripsInChunkCshp) {
  CapitalShip* ship = load();
  ship->hitPoints = 123.0f;
  ship->setVelocity(Vector(3, 0, 6));
  ship->move(10, 20, 30);
  Iff writer(1024, true);
  // The outer form stands for the enclosing save file. The ship writes its own block inside it,
  // and the form has to be closed before reading starts.
  writer.insertForm(iffTag("TEST"));
  ship->save(writer, true);
  writer.exitForm();
  // The copy is first built from the same ship file and the saved state is then laid over it. Its
  // hit points therefore start at the maximum, and 123 can only come from the save.
  CapitalShip* copy = load();
  writer.goToTop();
  // Rewinding leaves the reader outside the form. It has to be entered so that the current tag is
  // the ship's own when load() is called.
  ASSERT_TRUE(writer.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  EXPECT_EQ(writer.getCurrentTag(), iffTag("CSHP"));
  ASSERT_TRUE(copy->load(writer, true));
  EXPECT_EQ(copy->hitPoints, 123.0f);
  EXPECT_EQ(positionOf(copy).y, 20.0f);
  EXPECT_EQ(copy->getVelocity().z, 6.0f);
  delete copy;
  delete ship;
}

// The hull is solid but harmless: what touches it without touching a part
// is sent back the way it came.
TEST_F(CapitalShipTest, AFighterBouncesOffTheHullUnharmed) {
  CCollisionManager::install();
  CapitalShip* ship = launchCarrier();
  // Under the hull, away from every part, crossing the bottom face (y = -10)
  // in this step.
  SpaceObject* fighter = moving("fighter", OBJECT_SHIP, Vector(0, -9.5f, -40), Vector(0, 32, 0), 2.0f);
  ASSERT_TRUE(SpaceflightWorld::addObject(fighter, SpaceflightWorld::kShips));
  const float before = fighter->hitPoints;
  CCollisionManager::process(kStep);
  // The speed is kept and only the direction turns. The fighter ends 1.5 units below its start,
  // from -9.5 to -11, which puts it back outside the bottom face.
  EXPECT_EQ(fighter->getVelocity().y, -32.0f);
  EXPECT_NEAR(positionOf(fighter).y, -11.0f, 1e-4f);
  EXPECT_EQ(fighter->hitPoints, before);
  EXPECT_EQ(ship->hitPoints, ship->maxHitPoints);
  EXPECT_EQ(ship->getVelocity().y, 0.0f);
  // Far from the hull nothing happens.
  fighter->setVelocity(Vector(0, -32, 0));
  fighter->localTransform().m[7] = -200.0f;
  // Writing into the local matrix does not change the world matrix. Without this update the
  // fighter would still count as being at its old place.
  fighter->updateWorldTransform();
  CCollisionManager::process(kStep);
  EXPECT_EQ(fighter->getVelocity().y, -32.0f);
}

TEST_F(CapitalShipTest, ABulletOnTheHullVanishesWithoutDamage) {
  CCollisionManager::install();
  CapitalShip* ship = launchCarrier();
  SpaceObject* bullet = moving("bullet", OBJECT_BULLET, Vector(0, -9.5f, -40), Vector(0, 32, 0), 0.5f);
  ASSERT_TRUE(SpaceflightWorld::addObject(bullet, SpaceflightWorld::kBullets));
  CCollisionManager::process(kStep);
  // The list is checked rather than the bullet, because the pointer must not be used once the
  // bullet has been removed.
  EXPECT_EQ(list(SpaceflightWorld::kBullets).getCount(), 0);
  EXPECT_EQ(ship->hitPoints, ship->maxHitPoints);
}

// A part answers its own contact: the pass must not bounce the other object
// a second time.
TEST_F(CapitalShipTest, AFighterOnAComponentIsBouncedOnce) {
  CCollisionManager::install();
  CapitalShip* ship = launchCarrier();
  CapitalShipComponent* bridge = ship->getComponent(0);
  // Down onto the bridge's top (y = 18).
  SpaceObject* fighter = moving("fighter", OBJECT_SHIP, Vector(0, 17.5f, 20), Vector(0, -32, 0), 2.0f);
  ASSERT_TRUE(SpaceflightWorld::addObject(fighter, SpaceflightWorld::kShips));
  CollisionQuery query;
  query.other = fighter;
  query.stepTime = kStep;
  // Called directly first, to see what the pass is told. The result 1 reports a contact, and the
  // mode says the bounce has been applied already. A second bounce would turn the velocity of 32
  // back into -32.
  EXPECT_EQ(ship->hitTest(&query), 1);
  EXPECT_EQ(query.firstHit, bridge);
  EXPECT_EQ(query.secondHit, fighter);
  EXPECT_EQ(query.mode, CollisionQuery::kAlreadyResolved);
  EXPECT_EQ(fighter->getVelocity().y, 32.0f);
  EXPECT_NEAR(positionOf(fighter).y, 19.0f, 1e-4f);

  // Through the pass: bounced up, the bridge unmoved and unharmed.
  fighter->setVelocity(Vector(0, -32, 0));
  // Velocity and height are both put back, since the direct call above has already moved the
  // fighter to 19 and turned it round.
  fighter->localTransform().m[7] = 17.5f;
  fighter->updateWorldTransform();
  CCollisionManager::process(kStep);
  EXPECT_EQ(fighter->getVelocity().y, 32.0f);
  EXPECT_EQ(positionOf(bridge).y, 14.0f);
  EXPECT_EQ(bridge->hitPoints, 400.0f);
}

// A docking fighter finds the ship's docking points, keeps the ship in its
// ignore list and passes through the hull.
TEST_F(CapitalShipDeathTest, ModuleInstallSetsTheDockingHooks) {
  CapitalShip::install();
  CCollisionManager::install();
  CapitalShip* ship = launchCarrier();
  // Built by hand instead of with makeObject because docking needs a powered object with a
  // PoweredControl.
  auto* fighter = new (MM_HERE) PoweredObject(OBJECT_SHIP, nullptr);
  place(fighter, "fighter", 12, Vector(0, -9.5f, -40));
  giveSphere(fighter, 2.0f);
  auto* control = new (MM_HERE) PoweredControl;
  fighter->setControl(control);
  EXPECT_TRUE(CCollisionManager::canCollide(fighter, ship));
  // False is returned while the docking is still under way, yet this first call already puts the
  // ship on the ignore list, as the next check shows.
  EXPECT_FALSE(control->dockTo(ship, 1, 1.0f, 1.0f, 1.0f));
  EXPECT_FALSE(CCollisionManager::canCollide(fighter, ship));
  // The exit happens in a child process, so the test goes on afterwards. The carrier has points 0
  // and 1, which makes 2 the first invalid number.
  EXPECT_EXIT(control->dockTo(ship, 2, 1.0f, 1.0f, 1.0f), testing::ExitedWithCode(1), "bogus docking point number. #=2");
  CapitalShip::remove();
  // The fighter was not added to the world and has to be deleted here, unlike the ship.
  delete fighter;
}

TEST_F(CapitalShipDeathTest, BrokenCapitalShipFilesAreFatal) {
  struct Case {
    const char* name;
    CapsSource source;
    const char* message;
  };
  // Each case starts from a fresh copy of the working demo and breaks one thing, so the expected
  // message can only come from that change.
  std::vector<Case> cases;
  const CapsSource demo = databuild::demoCarrier();
  CapsSource source = demo;
  source.components.assign(16, demo.components[1]);
  cases.push_back({"components", source, "loadComponents carrier-components: too many components!"});
  source = demo;
  source.turrets->assign(33, (*demo.turrets)[0]);
  cases.push_back({"turrets", source, "loadTurrets carrier-turrets: too many turrets!"});
  source = demo;
  source.components[2].tag = "WING";
  cases.push_back({"tag", source, "CapitalShip::loadComponents invalid component type"});
  source = demo;
  source.systems[0].kind = databuild::SystemSource::Kind::kShields;
  cases.push_back({"system", source, "carrier-system: Unknown capital ship system type"});
  source = demo;
  source.explosions = {28, 2};
  cases.push_back({"first", source, "carrier-first: firstExplosion out of range"});
  source = demo;
  source.explosions = {1, -1};
  cases.push_back({"final", source, "carrier-final: finalExplosion out of range"});
  source = demo;
  source.childExplosions->push_back({4, 28});
  cases.push_back({"child", source, "child explosion 28 out of range"});
  source = demo;
  source.docking->assign(11, (*demo.docking)[0]);
  cases.push_back({"docks", source, "more than 10 docking points"});
  source = demo;
  // The regular docking points are dropped so that the 80-byte chunk is the only one the loader
  // meets.
  source.docking.reset();
  source.rawDockChunks = {std::vector<uint8_t>(80, 0)};
  cases.push_back({"dock", source, "a docking point chunk that is not 84 bytes"});
  source = demo;
  source.components[3].part.hardpoint = "nowhere";
  cases.push_back({"hardpoint", source, "loadComponents carrier-hardpoint: can't find hardpoint nowhere"});
  source = demo;
  source.components[3].part.intact = "";
  source.components[3].part.destroyed = "";
  cases.push_back({"meshes", source, "ChildObject::ChildObject no componentn meshes in carrier-meshes"});
  source = demo;
  // Three letters without a closing zero byte: the string reader runs out of data before the name
  // ends.
  source.rawBase = std::vector<uint8_t>{'c', 'a', 'r'};
  cases.push_back({"base", source, "Iff::readString"});
  source = demo;
  // NaN compares false with everything, so a part with such hit points would never count as shot
  // down. The loader has to refuse it.
  source.components[1].part.hitPoints = NAN;
  cases.push_back({"points", source, "hit points that are not finite"});
  source = demo;
  source.withExplosions = false;
  cases.push_back({"noexpl", source, "no FORM EXPL"});
  for (const Case& c : cases) {
    const std::string name = std::string("carrier-") + c.name;
    writeCaps(name, c.source);
    // The messages are matched as regular expressions against the error output of a child process.
    // Several contain the file name, so the name written above must keep its prefix.
    EXPECT_EXIT(CapitalShip(name.c_str(), 0), testing::ExitedWithCode(1), c.message) << c.name;
  }
}

// In the world: the parts run as the ship's children, the ship stays in
// its list as a wreck, and the same start gives the same end.
TEST_F(CapitalShipTest, TheWorldBreaksTheCarrierApartTheSameWayEveryTime) {
  CCollisionManager::installHooks();
  // When the ship died, and which step each part went in.
  std::vector<std::vector<int32_t>> runs;
  for (int32_t run = 0; run < 2; ++run) {
    // Seeding again for each run gives the parts the same delays, which the comparison at the end
    // depends on.
    seedRandom(kSeed);
    CapitalShip* ship = launchCarrier();
    ship->setVelocity(Vector(0, 0, 10));
    for (int32_t i = 0; i < 3; ++i) ship->getComponent(i)->hitPoints = 0.0f;
    std::vector<int32_t> record;
    // Five components, three turrets and one emitter.
    int32_t parts = 9;
    for (int32_t step = 0; step < 300; ++step) {
      const bool wasDead = ship->isDead();
      steps(1);
      if (ship->isDead() && !wasDead) record.push_back(step);
      const int32_t left = ship->getComponentCount() + ship->getTurretCount() + ship->getEmitterCount();
      // One entry is written for each part lost, so two parts going in the same step record that
      // step twice.
      for (; parts > left; --parts) record.push_back(step);
    }
    ASSERT_TRUE(listed(SpaceflightWorld::kShips, ship));
    EXPECT_TRUE(ship->isDead());
    EXPECT_EQ(parts, 0);
    EXPECT_EQ(countWrecks(ship, "carrier_hangar_wreck"), 1);
    // 300 steps of 1/32 s at 10 units per second make 93.75 units. Dying must not have stopped or
    // slowed the ship.
    EXPECT_NEAR(positionOf(ship).z, 300 * kStep * 10.0f, 1e-2f);
    runs.push_back(record);
    // The first ship has to leave the list, or the second run would start with two carriers in the
    // world.
    SpaceflightWorld::removeObject(ship, SpaceflightWorld::kShips, true);
  }
  // One entry for the death of the ship and nine for its parts.
  EXPECT_EQ(runs[0].size(), 10u);
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(CapitalShipTest, UnusualButValidFilesLoad) {
  // No FORM CAPS: an empty ship. No turrets, no docking points, no CHLD.
  CapsSource other = databuild::demoCarrier();
  other.withCapsForm = false;
  writeCaps("other", other);
  CapitalShip* empty = load("other");
  EXPECT_EQ(empty->getComponentCount(), 0);
  // Unlike a ship whose component form is present but empty, this one gets no fires at its
  // hardpoints.
  EXPECT_EQ(empty->getChildCount(), 0);
  delete empty;
  CapsSource plain = databuild::demoCarrier();
  plain.turrets.reset();
  plain.docking.reset();
  plain.childExplosions.reset();
  plain.withVersion = true;
  writeCaps("plain", plain);
  CapitalShip* ship = load("plain");
  EXPECT_EQ(ship->getTurretCount(), 0);
  EXPECT_EQ(ship->getDockingPointCount(), 0);
  // Without a CHLD list the parts keep explosion type 0.
  EXPECT_EQ(ship->getComponent(0)->finalExplosion, 0);
  ship->alter(kStep);
  // Bridge and engines are still there, so losing the optional blocks alone does not kill the ship
  // in its first step.
  EXPECT_FALSE(ship->isDead());
  delete ship;
}

}  // namespace
