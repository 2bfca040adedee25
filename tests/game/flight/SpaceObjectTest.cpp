/*
 * Exercises a space object alone and inside a running flight: flags and sides, damage and dying,
 * control messages, saved state, collision times and display texts. The flight tests build objects
 * with makeObject, attach a control where messages or counting matter, add them to a world list,
 * post to the control's second queue and call steps, which makes the object read the message.
 * Results are then read from the world lists, the spheres and the side counters in ObjectRegistry.
 * Saved state passes through Iff buffers in memory. Fatal reports are checked with death tests,
 * whose failing statement runs in a child process, so the parent's objects stay as they were.
 */
#include "game/flight/SpaceObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "databuild/FlightStateWriter.h"
#include "game/flight/AIRules.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CollisionQuery.h"
#include "game/flight/FlightFixture.h"
#include "support/LanguageFixture.h"

namespace {

class SpaceObjectTest : public FlightFixture {
 protected:
  // Serialises the form into image, points iff at those bytes and enters the form TEST, so the
  // reader can go straight to load. The root must therefore carry the tag TEST. Each call
  // overwrites image and repoints the same iff, so finish with one reader before opening the next.
  Iff& open(const databuild::IffForm& root) {
    image = root.bytes();
    iff.setBuffer(false, image.data(), int32_t(image.size()));
    iff.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter);
    return iff;
  }
  static void post(SpaceObject* object, int32_t id, float value) {
    object->getControl()->getInputQueue()->event(id, value, intptr_t(0));
  }

  // A member rather than a local of open, because iff is given a pointer into it that is used
  // after open has returned. Declared before iff, so it is also destroyed after it.
  std::vector<uint8_t> image;
  Iff iff;
};
using SpaceObjectDeathTest = SpaceObjectTest;

// Counts what a control hears.
class ListeningControl : public SpaceControl {
 public:
  // Records the call and then runs the normal handling, so that a test sees the killer exactly as
  // the object passed it on. A null killer is recorded like any other.
  void onDestroyed(SpaceObject* killerObject) override {
    destroyedCalls += 1;
    lastKiller = killerObject;
    SpaceControl::onDestroyed(killerObject);
  }
  // Only records: unlike onDestroyed it does not pass the call on to SpaceControl.
  void onKill(SpaceObject* victim) override { kills += 1, lastVictim = victim; }
  int destroyedCalls = 0;
  int kills = 0;
  SpaceObject* lastKiller = nullptr;
  SpaceObject* lastVictim = nullptr;
};

TEST_F(SpaceObjectTest, FlagsAndTheirIndexes) {
  SpaceObject* object = makeObject("flags");
  struct Case {
    int32_t index;
    int32_t initial;
    int32_t written;
    int32_t after;
  };
  // Indexes 1 and 2 store a truth value: 5 and -1 both read back as 1. Index 3 keeps the number
  // itself, 12 becoming 7. Indexes 0 and 5 start at 1 and can be cleared. Indexes 4, 7 and -1 read
  // 0 and ignore the write without failing. All rows use one object, but no index occurs twice, so
  // each initial value is still untouched when it is read.
  const Case cases[] = {
      {0, 1, 0, 0}, {1, 0, 5, 1}, {2, 0, -1, 1}, {3, 12, 7, 7}, {4, 0, 1, 0}, {5, 1, 0, 0}, {7, 0, 1, 0}, {-1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(object->getFlag(c.index), c.initial) << c.index;
    object->setFlag(c.index, c.written);
    EXPECT_EQ(object->getFlag(c.index), c.after) << c.index;
  }
  delete object;
}

// Side rows s against columns t: 'h' when an object of side s is hostile to
// an observer of side t, 'f' when friendly, '.' neither.
TEST_F(SpaceObjectTest, HostilityBetweenEverySide) {
  // The table is not symmetric: side 0 is hostile to an observer of side 12, while side 12 is
  // neither hostile nor friendly to side 0, nor even to its own side. Sides 13 and 14 are friendly
  // to each other and neutral to an observer of side 12. Sides 0 to 11 are friendly only to
  // themselves.
  const char* const table[15] = {
      "fhhhhhhhhhhhhhh",  // 0
      "hfhhhhhhhhhhhhh",  // 1
      "hhfhhhhhhhhhhhh",  // 2
      "hhhfhhhhhhhhhhh",  // 3
      "hhhhfhhhhhhhhhh",  // 4
      "hhhhhfhhhhhhhhh",  // 5
      "hhhhhhfhhhhhhhh",  // 6
      "hhhhhhhfhhhhhhh",  // 7
      "hhhhhhhhfhhhhhh",  // 8
      "hhhhhhhhhfhhhhh",  // 9
      "hhhhhhhhhhfhhhh",  // 10
      "hhhhhhhhhhhfhhh",  // 11
      "...............",  // 12: neutral to all
      "hhhhhhhhhhhh.ff",  // 13
      "hhhhhhhhhhhh.ff",  // 14
  };
  SpaceObject* a = makeObject("a");
  SpaceObject* b = makeObject("b");
  for (int32_t s = 0; s < 15; ++s) {
    for (int32_t t = 0; t < 15; ++t) {
      // The row is the side of the object being judged and the column that of the observer, so
      // swapping a and b would test the transposed table.
      a->setSide(s);
      b->setSide(t);
      const char expected = table[s][t];
      EXPECT_EQ(a->isHostileTo(b), expected == 'h') << s << " against " << t;
      EXPECT_EQ(isFriendly(a, b), expected == 'f') << s << " against " << t;
    }
  }
  delete a;
  delete b;
}

TEST_F(SpaceObjectTest, CountQueriesReadTheSideCounters) {
  // Two of side 1, one of 2, one neutral, one of 13; a counted object is in
  // the world with a control.
  const int32_t sides[] = {1, 1, 2, 12, 13};
  // The control is attached before the object enters the world, since an object counts for its
  // side only when it has one.
  for (int32_t i = 0; i < 5; ++i) {
    SpaceObject* object = makeObject(("s" + std::to_string(i)).c_str(), OBJECT_SHIP, sides[i]);
    attachIdle(object);
    ASSERT_TRUE(SpaceflightWorld::addObject(object, SpaceflightWorld::kShips));
  }
  struct Case {
    int32_t side;
    int32_t hostile;
    int32_t friendly;
    int32_t neutral;
  };
  // Observer 1 sees sides 2 and 13 as hostile, both objects of side 1 as friendly and side 12 as
  // neutral: 2, 2, 1. For observer 12 the object of side 13 is neutral as well, which gives 3, 0,
  // 2. The three numbers add up to the five objects in each row.
  const Case cases[] = {{1, 2, 2, 1}, {2, 3, 1, 1}, {12, 3, 0, 2}, {13, 3, 1, 1}, {0, 4, 0, 1}};
  // Never added to the world, so it is not in the counters itself: with side 1 it finds 2 friends,
  // not 3. Its side can thus change from row to row without moving a count.
  SpaceObject* observer = makeObject("observer");
  for (const Case& c : cases) {
    observer->setSide(c.side);
    EXPECT_EQ(observer->hostileCount(), c.hostile) << c.side;
    EXPECT_EQ(observer->friendlyCount(), c.friendly) << c.side;
    EXPECT_EQ(observer->neutralCount(), c.neutral) << c.side;
  }
  delete observer;
}

// A side is an index into the counters: one outside 0 to 14 (a script's
// value) is refused and counts nothing.
TEST_F(SpaceObjectTest, ASideOutOfRangeChangesNoCounter) {
  SpaceObject* ship = makeObject("ship", OBJECT_SHIP, 3);
  attachIdle(ship);
  ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
  ASSERT_EQ(ObjectRegistry::getSideCount(3), 1);
  for (int32_t bad : {15, -1, 1000, INT32_MIN}) {
    // Goes through setFlag, the path that takes a raw number. The refusal must come before the
    // number is used as an index, or INT32_MIN and 1000 would reach outside the 15 counters.
    ship->setFlag(SpaceObject::kFlagSide, bad);
    EXPECT_EQ(ship->getSide(), 3) << bad;
  }
  // Looks at the whole range, because a refused side that still took the ship out of side 3, or
  // put it into another one, would show only in the counters.
  for (int32_t side = 0; side < 15; ++side) EXPECT_EQ(ObjectRegistry::getSideCount(side), side == 3 ? 1 : 0);
  // A good side moves the count.
  ship->setSide(5);
  // Both ends of the move are checked: adding to side 5 without taking from side 3 would count the
  // ship twice.
  EXPECT_EQ(ObjectRegistry::getSideCount(3), 0);
  EXPECT_EQ(ObjectRegistry::getSideCount(5), 1);
}

TEST_F(SpaceObjectTest, DamageDestroysOnlyVulnerableLivingObjectsOnce) {
  SpaceObject* object = makeObject("target");
  auto* control = new (MM_HERE) ListeningControl;
  object->setControl(control);
  DamageRecord half;
  // One half is exact in binary, so 0.5 - 0.5 is exactly 0 and the comparisons below need no
  // tolerance.
  half.amount = 0.5f;

  // While this flag is 0 a hit that would be lethal changes neither the hit points nor the state.
  object->setFlag(SpaceObject::kFlagVulnerable, 0);
  object->hitPoints = 0.5f;
  object->takeDamage(Vector::zero, half);
  EXPECT_EQ(object->hitPoints, 0.5f);
  EXPECT_FALSE(object->isDying());

  object->setFlag(SpaceObject::kFlagVulnerable, 1);
  object->takeDamage(Vector::zero, half);  // 0 counts as destroyed
  EXPECT_EQ(object->hitPoints, 0.0f);
  EXPECT_TRUE(object->isDying());
  EXPECT_EQ(control->destroyedCalls, 1);

  object->takeDamage(Vector::zero, half);  // dying: lower, not again
  EXPECT_EQ(object->hitPoints, -0.5f);
  EXPECT_EQ(control->destroyedCalls, 1);
  delete object;
}

// Dying lasts 0 s without a control, else 0.2 s + 0.01 s x k with k from the
// generator; then the object leaves the world and is deleted.
TEST_F(SpaceObjectTest, DamageToDyingToRemovalInTheirDelays) {
  // Without a control this object is in the list but not in the side counters, which is why the
  // count of side 12 below is 1 and not 2.
  SpaceObject* plain = makeObject("plain", OBJECT_CARGO);
  ASSERT_TRUE(SpaceflightWorld::addObject(plain, SpaceflightWorld::kShips));
  SpaceObject* piloted = makeObject("piloted");
  attachIdle(piloted);
  ASSERT_TRUE(SpaceflightWorld::addObject(piloted, SpaceflightWorld::kShips));
  ASSERT_EQ(ObjectRegistry::getSideCount(12), 1);

  DamageRecord lethal;
  lethal.amount = 1000.0f;
  plain->takeDamage(Vector::zero, lethal);
  EXPECT_EQ(plain->getDyingTimer().period, 0.0f);

  // Replays the flight's generator from the same seed. The first number fits only if nothing was
  // drawn before the piloted ship's death, so the death of plain, with its delay of 0, must not
  // draw one either.
  RandomGenerator replay(kSeed);
  // Scales the number to 0 to 180 hundredths of a second. A draw of 16384 gives 16384 * 180 /
  // 32767 = 90 after truncation, hence a period of 0.2 + 0.9 = 1.1 s; the largest, 32767, gives
  // 180 and 2.0 s.
  const int32_t k = int32_t(int64_t(replay.next()) * 180 / 32767);
  piloted->takeDamage(Vector::zero, lethal);
  const float period = 0.2f + 0.01f * float(k);
  EXPECT_EQ(piloted->getDyingTimer().period, period);
  ASSERT_GE(period, 0.2f);
  ASSERT_LE(period, 2.0f);

  steps(1);
  EXPECT_FALSE(listed(SpaceflightWorld::kShips, plain));  // gone at its next step
  ASSERT_TRUE(listed(SpaceflightWorld::kShips, piloted));
  int32_t stepsTaken = 1;
  // Starts at one step because the step that removed plain has also run the piloted ship's timer.
  // The sum grows as that timer does: the ship must stay listed while it is below the period and
  // be gone after the step that reaches it. With a period of 0.2 s and steps of 1/32 s that is the
  // seventh step, at 0.21875 s.
  float elapsed = kStep;
  while (elapsed < period) {
    ASSERT_TRUE(listed(SpaceflightWorld::kShips, piloted)) << stepsTaken;
    steps(1);
    stepsTaken += 1;
    elapsed += kStep;
  }
  EXPECT_FALSE(listed(SpaceflightWorld::kShips, piloted));
  // Leaving the list is not enough: the AI queue and the side counter must let go of the ship too,
  // since it is deleted.
  EXPECT_EQ(SpaceflightWorld::getAIQ()->getCount(), 0);
  EXPECT_EQ(ObjectRegistry::getSideCount(12), 0);
}

TEST_F(SpaceObjectTest, MessageNinetyNineDamagesByItsValue) {
  SpaceObject* ship = makeObject("ship");
  SpaceControl* control = attachIdle(ship);
  ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
  control->getSecondQueue().event(SpaceObject::kMessageDamage, 50.0f, intptr_t(0));
  control->getSecondQueue().event(SpaceObject::kMessageDamage, 50.0f, intptr_t(1));  // data: not ours
  steps(1);
  // Only the message whose data is 0 counts: 200 - 50 = 150. Had the second one been taken as
  // well, 100 would be left.
  EXPECT_EQ(ship->hitPoints, 150.0f);
}

TEST_F(SpaceObjectTest, SleepAndWakeMoveBetweenOwnListAndDormant) {
  SpaceObject* ship = makeObject("ship");
  SpaceControl* control = attachIdle(ship);
  ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));

  control->getSecondQueue().event(SpaceObject::kMessageWakeUp, 1.0f, intptr_t(0));  // active: nothing
  steps(1);
  EXPECT_TRUE(listed(SpaceflightWorld::kShips, ship));
  EXPECT_TRUE(ship->isActive());

  // From here on the ship must still read its messages while it is dormant, otherwise the wake-up
  // further down could never reach it.
  control->getSecondQueue().event(SpaceObject::kMessageSleep, 0.0f, intptr_t(0));
  steps(1);
  EXPECT_FALSE(listed(SpaceflightWorld::kShips, ship));
  EXPECT_TRUE(listed(SpaceflightWorld::kDormant, ship));
  EXPECT_FALSE(ship->isActive());
  EXPECT_EQ(ObjectRegistry::getSideCount(12), 1);  // dormant ones are counted

  control->getSecondQueue().event(SpaceObject::kMessageSleep, 0.0f, intptr_t(0));  // inactive: nothing
  steps(1);
  EXPECT_TRUE(listed(SpaceflightWorld::kDormant, ship));

  control->getSecondQueue().event(SpaceObject::kMessageWakeUp, 0.0f, intptr_t(0));
  steps(1);
  // Waking returns the ship to the list it was first added to, and it must leave kDormant in the
  // same step so that no two lists hold it.
  EXPECT_TRUE(listed(SpaceflightWorld::kShips, ship));
  EXPECT_FALSE(listed(SpaceflightWorld::kDormant, ship));
  EXPECT_TRUE(ship->isActive());
}

TEST_F(SpaceObjectTest, ReturningToAnInactiveSphereStoresADormantObject) {
  CActionSphere* sphere = SpaceflightWorld::getSphere(2);
  sphere->deactivate();
  SpaceObject* ship = makeObject("ship");
  ship->sphereIndex = 2;
  SpaceControl* control = attachIdle(ship);
  // Made inactive before it joins kDormant, so that its state agrees with its list. An active
  // object is not allowed to return to an inactive sphere.
  ship->deactivate();
  ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kDormant));
  control->getSecondQueue().event(SpaceObject::kMessageReturnToSphere, 0.0f, intptr_t(0));
  steps(1);
  EXPECT_FALSE(listed(SpaceflightWorld::kDormant, ship));
  EXPECT_EQ(sphere->getObjects().getCount(), 1);
  // wasActive keeps the state at the moment of storing. It was inactive, so the sphere's
  // activation puts it back among the dormant objects and not into kShips.
  EXPECT_FALSE(ship->wasActive);
  EXPECT_FALSE(SpaceflightWorld::isCounted(ship));
  // The sphere's activation brings it back, counted once.
  SpaceflightWorld::activateSphere(2);
  EXPECT_TRUE(listed(SpaceflightWorld::kDormant, ship));
  // One entry in the queue and one in the counter show that storing took the ship out of both and
  // that activation entered it once.
  EXPECT_EQ(SpaceflightWorld::getAIQ()->getCount(), 1);
  EXPECT_EQ(ObjectRegistry::getSideCount(12), 1);
}

// A return to the sphere together with a wake-up or a removal in one step,
// in either order, leaves the object in one place, its sphere: never also
// in a world list (deleted twice when the flight ends) nor deleted while the
// sphere still holds it.
TEST_F(SpaceObjectTest, AReturnToTheSphereLeavesTheObjectInOnePlace) {
  struct Case {
    const char* name;
    int32_t first;
    int32_t second;
    bool wasActive;
  };
  // wasActive depends on the order. A wake-up read first makes the ship active before it is
  // stored, so true is kept. Once the return has been read, a later wake-up or removal in the same
  // step no longer acts, and false stays.
  const Case cases[] = {
      {"wake, then return", SpaceObject::kMessageWakeUp, SpaceObject::kMessageReturnToSphere, true},
      {"return, then wake", SpaceObject::kMessageReturnToSphere, SpaceObject::kMessageWakeUp, false},
      {"return, then remove", SpaceObject::kMessageReturnToSphere, SpaceObject::kMessageRemove, false},
  };
  CActionSphere* sphere = SpaceflightWorld::getSphere(2);
  sphere->deactivate();
  for (const Case& c : cases) {
    SpaceObject* ship = makeObject(c.name);
    ship->sphereIndex = 2;
    SpaceControl* control = attachIdle(ship);
    ship->deactivate();
    ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kDormant));
    // Both messages are posted before the single step, so one pass over the queue meets them in
    // this order.
    control->getSecondQueue().event(c.first, 0.0f, intptr_t(0));
    control->getSecondQueue().event(c.second, 0.0f, intptr_t(0));
    steps(1);
    // Asserted and not just expected, because the next line takes element 0 of the sphere's list.
    ASSERT_EQ(sphere->getObjects().getCount(), 1) << c.name;
    ASSERT_EQ(sphere->getObjects().get(0), ship) << c.name;
    EXPECT_FALSE(listed(SpaceflightWorld::kShips, ship)) << c.name;
    EXPECT_FALSE(listed(SpaceflightWorld::kDormant, ship)) << c.name;
    EXPECT_FALSE(ship->isActive()) << c.name;
    EXPECT_EQ(ship->wasActive, c.wasActive) << c.name;
    EXPECT_FALSE(SpaceflightWorld::isCounted(ship)) << c.name;
    EXPECT_EQ(ObjectRegistry::getSideCount(12), 0) << c.name;
    // The flight's end deletes what the sphere holds; this case's object
    // goes now.
    sphere->clearObjects();
    // clearObjects only drops the pointers, so the ship still has to be deleted here. The sphere
    // must be empty by then: it would otherwise keep a dangling pointer, and the next case expects
    // a count of 1 again.
    delete ship;
  }
}

TEST_F(SpaceObjectDeathTest, AnActiveObjectReturningToAnInactiveSphereIsFatal) {
  CActionSphere* sphere = SpaceflightWorld::getSphere(3);
  // Named because the fatal report quotes the sphere as well as the ship.
  sphere->setName("nav 3");
  sphere->deactivate();
  SpaceObject* ship = makeObject("ship");
  ship->sphereIndex = 3;
  SpaceControl* control = attachIdle(ship);
  // The ship is left active and in kShips, the one difference from the tests above that store a
  // dormant ship in an inactive sphere.
  ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
  control->getSecondQueue().event(SpaceObject::kMessageReturnToSphere, 0.0f, intptr_t(0));
  EXPECT_DEATH(steps(1),
               "SpaceObject::alter \\(ship\\) - active object tried to switch to inactive action sphere nav 3");
}

TEST_F(SpaceObjectTest, HitPointsSurviveSaveAndLoad) {
  struct Case {
    float hitPoints;
    bool withHitp;
    float loaded;
    uint8_t byte;
  };
  // The byte in SPAC is the hit points limited to -1 to 250, truncated, plus 1: 300 gives 251, -5
  // gives 0 and 120.7 gives 121. Loading from the byte alone takes the 1 off again, so 120.7 comes
  // back as 120. When the chunk HITP is there its exact float wins, as with 5000.5.
  const Case cases[] = {
      {300.0f, false, 250.0f, 251}, {-5.0f, false, -1.0f, 0},     {300.0f, true, 300.0f, 251},
      {-5.0f, true, -5.0f, 0},      {120.7f, false, 120.0f, 121}, {5000.5f, true, 5000.5f, 251},
  };
  for (const Case& c : cases) {
    SpaceObject* saved = makeObject("saved");
    saved->hitPoints = c.hitPoints;
    saved->maxHitPoints = 400.0f;
    saved->setVelocity(Vector(1.0f, 2.0f, 3.0f));
    Iff writer(256, true);
    writer.insertForm(iffTag("TEST"));
    saved->save(writer, true);
    writer.exitForm();
    delete saved;

    // The file as an older one without HITP, or whole.
    writer.goToTop();
    ASSERT_TRUE(writer.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
    ASSERT_TRUE(writer.seek(iffTag("SPAC"), Iff::kChunkOnly | Iff::kEnter));
    EXPECT_EQ(writer.getChunkLength(), 61);
    EXPECT_EQ(writer.readUint8(), c.byte) << c.hitPoints;
    writer.exitChunk();
    // The loader gets a form built separately, not the saver's output, so that each side is
    // checked against the format itself and an error made by both could not cancel out.
    databuild::IffForm root("TEST");
    databuild::PhysicalState state;
    // The file's velocity is six times the one in memory: 18 is read back as 3, the z that was set
    // on the saved object.
    state.velocity = {6, 12, 18};
    databuild::addSpaceChunk(root, c.byte, state);
    if (c.withHitp) databuild::addHitPointChunk(root, c.hitPoints, 400.0f);

    SpaceObject* loaded = makeObject("loaded");
    ASSERT_TRUE(loaded->load(open(root), true));
    EXPECT_EQ(loaded->hitPoints, c.loaded) << c.hitPoints << (c.withHitp ? " with HITP" : "");
    EXPECT_FLOAT_EQ(loaded->getVelocity().z, 3.0f);
    delete loaded;
  }
}

TEST_F(SpaceObjectTest, ASavedObjectLoadsBackWhole) {
  SpaceObject* saved = makeObject("saved", OBJECT_SHIP, 12, Vector(1.0f, 2.0f, 3.0f));
  // Beyond what the byte in SPAC can hold, so it comes back only if save writes HITP and load
  // reads it.
  saved->hitPoints = 1234.5f;
  saved->maxHitPoints = 2000.0f;
  Iff writer(256, true);
  writer.insertForm(iffTag("TEST"));
  saved->save(writer, true);
  writer.exitForm();
  writer.goToTop();
  ASSERT_TRUE(writer.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  SpaceObject* loaded = makeObject("loaded");
  ASSERT_TRUE(loaded->load(writer, true));
  EXPECT_EQ(loaded->hitPoints, 1234.5f);
  EXPECT_EQ(loaded->maxHitPoints, 2000.0f);
  // Element 7 of the matrix holds the y of the place, 2.0 here. The loaded object was made without
  // a place, so the value must come from the file.
  EXPECT_EQ(loaded->getWorld().m[7], 2.0f);
  delete saved;
  delete loaded;
}

TEST_F(SpaceObjectDeathTest, BrokenSavedStateIsAFatalReportNamingTheObject) {
  databuild::PhysicalState state;
  {
    databuild::IffForm root("TEST");
    // The last argument cuts the chunk to 60 bytes, one short of the body.
    databuild::addSpaceChunk(root, 100, state, 60);
    // The object is made inside the death statement, so it exists only in the child process and
    // there is nothing to delete here.
    EXPECT_DEATH(makeObject("broken")->load(open(root), true),
                 "SpaceObject::load \\(broken\\) - chunk SPAC holds 60 bytes of the body, fewer than its 61");
  }
  {
    databuild::PhysicalState infinite = state;
    // One infinite element is enough to refuse the transform; the chunk has its full length, so
    // the length check passes first.
    infinite.transform[0] = INFINITY;
    databuild::IffForm root("TEST");
    databuild::addSpaceChunk(root, 100, infinite);
    EXPECT_DEATH(makeObject("broken")->load(open(root), true),
                 "SpaceObject::load \\(broken\\) - the transform in chunk SPAC is not finite");
  }
  {
    databuild::IffForm root("TEST");
    databuild::addSpaceChunk(root, 100, state);
    // A single float where the hit points and their maximum are expected: 4 bytes of 8. The SPAC
    // chunk before it is valid, so loading gets this far.
    root.chunk("HITP").f32(5.0f);
    EXPECT_DEATH(makeObject("broken")->load(open(root), true),
                 "SpaceObject::load \\(broken\\) - chunk HITP holds 4 bytes, not 8");
  }
  {
    databuild::IffForm root("TEST");
    databuild::addSpaceChunk(root, 100, state);
    databuild::addHitPointChunk(root, NAN, 10.0f);
    EXPECT_DEATH(makeObject("broken")->load(open(root), true),
                 "SpaceObject::load \\(broken\\) - the hit points in chunk HITP are not finite");
  }
}

// Two objects at rest in the same place: the contact lies at the start of
// the step, never at a NaN time.
TEST_F(SpaceObjectTest, HitTimesAreFiniteAlsoWithoutRelativeMotion) {
  SpaceObject* a = makeObject("a");
  SpaceObject* b = makeObject("b");
  giveSphere(a, 5.0f);
  giveSphere(b, 1.0f);
  struct Case {
    Vector velocityA;
    Vector velocityB;
    Vector placeB;
    bool hit;
    float time;
  };
  // Places are those at the end of the step and contact times count back from there: 0 is the end,
  // -kStep the start. At 128 a second b moves 4 units in 1/32 s, from 8 to 4, and meets the
  // distance 6 after half of them. At 256 it moves 8 units and meets it after 2, leaving three
  // quarters of the step. A pair already touching at the start gets -kStep.
  const Case cases[] = {
      {Vector::zero, Vector::zero, Vector::zero, true, -kStep},
      {Vector(1.0f, 0.0f, 0.0f), Vector(1.0f, 0.0f, 0.0f), Vector(2.0f, 0.0f, 0.0f), true, -kStep},
      // b came from x = 8 at 128 a second: it touched the 6-unit sphere
      // (5 + its own 1) halfway through the step; from 8 to 0, a quarter in.
      {Vector::zero, Vector(-128.0f, 0.0f, 0.0f), Vector(4.0f, 0.0f, 0.0f), true, -kStep * 0.5f},
      {Vector::zero, Vector(-256.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f), true, -kStep * 0.75f},
      {Vector::zero, Vector::zero, Vector(20.0f, 0.0f, 0.0f), false, 0.0f},
  };
  for (const Case& c : cases) {
    a->setVelocity(c.velocityA);
    b->setVelocity(c.velocityB);
    place(b, "b", 12, c.placeB);
    CollisionQuery query;
    query.other = b;
    query.stepTime = kStep;
    EXPECT_EQ(a->hitTest(&query) != 0, c.hit) << c.placeB.x;
    // Checked before misses are skipped: a query that finds nothing must leave a finite time too.
    EXPECT_TRUE(std::isfinite(query.timeOfContact));
    if (!c.hit) continue;
    EXPECT_NEAR(query.timeOfContact, c.time, 1e-6f) << c.placeB.x;
    // The object whose hitTest is called comes first and the one named in the query second.
    EXPECT_EQ(query.firstHit, a);
    EXPECT_EQ(query.secondHit, b);
    EXPECT_EQ(query.mode, CollisionQuery::kResolveMotion);
  }
  delete a;
  delete b;
}

// A kill by an unpiloted shooter (pilot index 0) names no killer: not the
// first unpiloted registered object, such as a nav sphere or cargo.
TEST_F(SpaceObjectTest, AKillByAnUnpilotedShooterNamesNoKiller) {
  CActionSphere* nav = SpaceflightWorld::getSphere(1);
  auto* navListener = new (MM_HERE) ListeningControl;
  nav->setControl(navListener);
  // Registered with pilot index 0, like the cargo below, so a search for the shooter's index 0
  // would find one of them if it were made.
  ASSERT_TRUE(ObjectRegistry::add(nav));
  SpaceObject* cargo = makeObject("cargo", OBJECT_CARGO);
  ASSERT_TRUE(ObjectRegistry::add(cargo));

  SpaceObject* victim = makeObject("victim");
  auto* victimListener = new (MM_HERE) ListeningControl;
  victim->setControl(victimListener);
  SpaceObject* bullet = makeObject("bullet", OBJECT_BULLET);
  DamageRecord record;
  record.amount = 1000.0f;
  record.source = bullet;
  victim->takeDamage(Vector::zero, record);
  EXPECT_TRUE(victim->isDying());
  EXPECT_EQ(victimListener->lastKiller, nullptr);
  EXPECT_EQ(navListener->kills, 0);

  // A piloted shooter's ship hears of its kill.
  SpaceObject* hunter = makeObject("hunter");
  hunter->pilotIndex = 7;
  auto* hunterListener = new (MM_HERE) ListeningControl;
  hunter->setControl(hunterListener);
  ASSERT_TRUE(ObjectRegistry::add(hunter));
  SpaceObject* second = makeObject("second");
  // The record still points to bullet, so the second hit sees the new index. The kill goes to the
  // registered ship with that index, not to the bullet, and hunter hears of it although second has
  // no control.
  bullet->pilotIndex = 7;
  second->takeDamage(Vector::zero, record);
  EXPECT_EQ(hunterListener->kills, 1);
  EXPECT_EQ(hunterListener->lastVictim, second);
  delete victim;
  delete second;
  delete bullet;
  delete cargo;
  delete hunter;
}

TEST_F(SpaceObjectTest, DisplayIdsOfNamesAndTheirLimits) {
  SpaceObject* cargo = makeObject("Cargo 7", OBJECT_CARGO);
  const String name = cargo->getDisplayedVDUId(0);
  EXPECT_STREQ(static_cast<const char*>(name.getBuffer()), "Cargo 7");
  delete cargo;
}

// The texts of the display ids from the section "TargetIds" of the language
// file "targetid": ids 2 to 217 are string numbers; 0 is a ship's type
// string (else the name); 1 is the callsign string of the pilot of a
// powered object's control.
class SpaceObjectTextTest : public LanguageFixture {
 protected:
  // String number n reads "target text n", so a result shows directly which number was looked up.
  // The loop includes kMaxVduId, as the highest id is valid.
  void SetUp() override {
    LanguageFixture::SetUp();
    FlightHooks::reset();
    std::vector<std::string> texts;
    for (int32_t i = 0; i <= SpaceObject::kMaxVduId; ++i) texts.push_back("target text " + std::to_string(i));
    writeSections(SpaceObject::kTargetIdFile, {section("English", SpaceObject::kTargetIdSection, texts)});
  }
  // The hooks are shared by the whole process, so the functions a test installs are taken out
  // again before the next test.
  void TearDown() override {
    FlightHooks::reset();
    LanguageFixture::TearDown();
  }
  // Copies the characters while the temporary String still exists; a bare pointer to its buffer
  // could not be used after this line.
  static std::string text(const SpaceObject& object, int32_t id) {
    return static_cast<const char*>(object.getDisplayedVDUId(id).getBuffer());
  }
};

TEST_F(SpaceObjectTextTest, DisplayIdsReadTheTargetIdStrings) {
  // The numbers 40 and 150 differ from the ids 0 and 1 that lead to them, so a text can come only
  // from the hook and not from using the id as a string number.
  FlightHooks::services().shipTypeNameId = [](const SpaceObject*) { return 40; };
  FlightHooks::services().pilotCallsignId = [](const SpaceObject*) { return 150; };
  SpaceObject crate(OBJECT_CARGO, nullptr);
  crate.setName("Crate 9");
  PoweredObject ship(OBJECT_SHIP, nullptr);
  ship.setName("Arrow 1");
  // Attached after construction, because the constructor refuses a control.
  ship.setControl(new (MM_HERE) SpaceControl);
  struct Case {
    const SpaceObject* object;
    int32_t id;
    const char* text;
  };
  const Case cases[] = {
      {&crate, 0, "Crate 9"},       {&crate, 2, "target text 2"},  {&crate, 217, "target text 217"},
      {&ship, 0, "target text 40"}, {&ship, 1, "target text 150"}, {&ship, 99, "target text 99"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(*c.object, c.id), c.text) << c.object->getName() << " " << c.id;
  // The stored ids take the same route as the explicit ones: 1 asks the callsign hook and yields
  // string 150, while 7 is a string number itself.
  ship.primaryVduId = 1;
  crate.secondaryVduId = 7;
  EXPECT_EQ(std::string(static_cast<const char*>(ship.getPrimaryDisplayedVDUId().getBuffer())), "target text 150");
  EXPECT_EQ(std::string(static_cast<const char*>(crate.getSecondaryDisplayedVDUId().getBuffer())), "target text 7");
}

TEST_F(SpaceObjectDeathTest, DisplayIdsOutOfRangeOrACallsignWithoutPilotAreFatal) {
  SpaceObject* cargo = makeObject("crate", OBJECT_CARGO);
  EXPECT_DEATH(cargo->getDisplayedVDUId(218), "SpaceObject::getDisplayedVDUId \\(crate\\) bogus target id 218");
  EXPECT_DEATH(cargo->getDisplayedVDUId(-1), "SpaceObject::getDisplayedVDUId \\(crate\\) bogus target id -1");
  // Id 1 is in range, but it needs a powered object with a pilot, so it is refused for cargo with
  // a report of its own.
  EXPECT_DEATH(cargo->getDisplayedVDUId(1),
               "SpaceObject::getDisplayedVDUId \\(crate\\) used TARGSTR_UseCallsign on non-powered object!");
  EXPECT_DEATH(cargo->displayVDUId(1, nullptr),
               "SpaceObject::displayVDUId \\(crate\\) used TARGSTR_UseCallsign on non-powered object!");
  EXPECT_DEATH(cargo->displayVDUId(300, nullptr), "SpaceObject::displayVDUId \\(crate\\) bogus target id 300");
  delete cargo;
}

TEST_F(SpaceObjectDeathTest, AControlGivenToTheConstructorIsFatal) {
  // The constructor's second parameter must be null; a control is handed over later through
  // setControl.
  EXPECT_DEATH(SpaceObject(OBJECT_SHIP, new (MM_HERE) SpaceControl),
               "PB : Illegal call to create an object with Control pointer.");
}

}  // namespace
