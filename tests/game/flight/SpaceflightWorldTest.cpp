/*
 * Drives the static flight world through whole steps and reads back its lists, clocks and
 * counters. Small subclasses of objects and controls act as probes: the step calls their alter,
 * endStep and applySteering, where they record what they see or change the world from inside. The
 * last test flies one seeded world twice and compares checksums, which needs ids, generators and
 * the aim error reset before the world is built again.
 */
#include "game/flight/SpaceflightWorld.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "game/flight/CActionSphere.h"
#include "game/flight/FlightFixture.h"
#include "game/flight/SpaceflightClock.h"
#include "game/mission/MissionClock.h"

namespace {

class SpaceflightWorldTest : public FlightFixture {};

TEST_F(SpaceflightWorldTest, FixedStepsFromTheAccumulatedFrameTime) {
  struct Frame {
    float seconds;
    uint32_t stepsAfter;
    float accumulator;
  };
  // The first frame is one step of 1/32 s whatever it measured; then 0.02 s
  // frames: none, then one leaving 0.00875, none again; then three.
  const Frame frames[] = {
      {0.25f, 1, 0.0f}, {0.02f, 1, 0.02f}, {0.02f, 2, 0.00875f}, {0.02f, 2, 0.02875f}, {0.07f, 5, 0.005f},
  };
  // The accumulator and the counter carry over, so the order of the rows matters. With a step of
  // 0.03125 s, the third frame brings 0.02 + 0.02 = 0.04, one step and 0.00875 left; the fifth
  // brings 0.02875 + 0.07 = 0.09875, three steps and 0.005 left.
  for (const Frame& f : frames) {
    SpaceflightWorld::update(f.seconds);
    EXPECT_EQ(SpaceflightWorld::getStepCounter(), f.stepsAfter) << f.seconds;
    EXPECT_NEAR(SpaceflightWorld::getAccumulator(), f.accumulator, 1e-6f) << f.seconds;
  }
  EXPECT_FLOAT_EQ(SpaceflightClock::getTime(), 5 * kStep);
  EXPECT_FLOAT_EQ(MissionClock::now(), 5 * kStep);
  // Steps asked for this way run even in a frame of no length and are used up by it: 5 + 2 = 7.
  // The 0.005 s still in the accumulator is too short to add another.
  SpaceflightWorld::setPendingSteps(2);
  SpaceflightWorld::update(0.0f);
  EXPECT_EQ(SpaceflightWorld::getStepCounter(), 7u);
  EXPECT_EQ(SpaceflightWorld::getPendingSteps(), 0);
  EXPECT_EQ(SpaceflightWorld::stepLength(), kStep);
}

TEST_F(SpaceflightWorldTest, WithoutFixedStepsEachFrameIsOneStepOfItsTime) {
  gameOptions.constantModelUpdate = 0;
  SpaceflightWorld::update(0.1f);  // the first: 1/32 s
  SpaceflightWorld::update(0.1f);
  // Far shorter than 1/32 s, yet it is a step of its own, because nothing is accumulated in this
  // mode. The clock ends at 0.03125 + 0.1 + 0.005 = 0.13625 s.
  SpaceflightWorld::update(0.005f);
  EXPECT_EQ(SpaceflightWorld::getStepCounter(), 3u);
  EXPECT_FLOAT_EQ(SpaceflightClock::getTime(), kStep + 0.1f + 0.005f);
}

// An object that answers false is deleted in its step; one that another
// object removes during the pass is not altered.
TEST_F(SpaceflightWorldTest, ObjectsLeavingDuringThePass) {
  static int altered[3];
  static Object* victim = nullptr;
  class Mortal : public SpaceObject {
   public:
    Mortal(int slot, bool keep, bool kills)
        : SpaceObject(OBJECT_CARGO, nullptr), slot(slot), keep(keep), kills(kills) {}
    bool alter(float dt) override {
      altered[slot] += 1;
      if (kills) SpaceflightWorld::removeObject(victim, SpaceflightWorld::kShips, true);
      SpaceObject::alter(dt);
      return keep;
    }
    int slot;
    bool keep;
    bool kills;
  };
  // The killer is added first, so it is altered while its victim, the last of the three, still
  // waits for its turn. The quitter between them puts both ways of leaving into one pass.
  auto* killer = new (MM_HERE) Mortal(0, true, true);
  auto* quitter = new (MM_HERE) Mortal(1, false, false);
  auto* removed = new (MM_HERE) Mortal(2, true, false);
  victim = removed;
  for (Object* object : {static_cast<Object*>(killer), static_cast<Object*>(quitter), static_cast<Object*>(removed)}) {
    ASSERT_TRUE(SpaceflightWorld::addObject(object, SpaceflightWorld::kShips));
  }
  steps(1);
  EXPECT_EQ(altered[0], 1);
  EXPECT_EQ(altered[1], 1);
  EXPECT_EQ(altered[2], 0);
  EXPECT_EQ(list(SpaceflightWorld::kShips).getCount(), 1);
  // The killer calls removeObject again in the second step; without this it would pass the pointer
  // of an object that has already left.
  victim = nullptr;
  steps(1);
  EXPECT_EQ(altered[0], 2);
  EXPECT_EQ(altered[1], 1);
}

// Every list is checked before an insert: a full one refuses with a
// warning and changes nothing.
TEST_F(SpaceflightWorldTest, FullListsRefuseInserts) {
  for (int32_t index : {int32_t(SpaceflightWorld::kLights), int32_t(SpaceflightWorld::kCameras)}) {
    for (int32_t i = 0; i < SpaceflightWorld::kCapacities[index]; ++i) {
      ASSERT_TRUE(SpaceflightWorld::addObject(makeObject("filler", OBJECT_CARGO), index));
    }
    SpaceObject* extra = makeObject("extra", OBJECT_CARGO);
    EXPECT_FALSE(SpaceflightWorld::hasRoom(index, false));
    EXPECT_FALSE(SpaceflightWorld::addObject(extra, index));
    EXPECT_EQ(list(index).getCount(), SpaceflightWorld::kCapacities[index]);
    // A refused object stays with the caller, who has to delete it.
    delete extra;
  }
  SpaceObject* lost = makeObject("lost");
  EXPECT_FALSE(SpaceflightWorld::addObject(lost, 8));
  delete lost;
  for (int32_t i = 0; i < SpaceflightWorld::kExtraCapacity; ++i) {
    ASSERT_TRUE(SpaceflightWorld::addExtraObject(makeObject("view", OBJECT_CARGO)));
  }
  SpaceObject* view = makeObject("view", OBJECT_CARGO);
  EXPECT_FALSE(SpaceflightWorld::addExtraObject(view));
  delete view;
  // The extra list does not own its objects.
  ObjectList& extra = *SpaceflightWorld::getExtraList();
  while (extra.getCount() > 0) {
    Object* object = extra.get(0);
    SpaceflightWorld::removeExtraObject(object);
    delete object;
  }
}

// The step after the AI queue's passes: the snapshots follow the end-of-step
// handover (an object that joins list 0 there is altered in the same step,
// one that joins while the controls steer is not); the step depth is raised
// while objects move; the field manager sees lists 0 to 2 after the alter
// pass, then the collisions run, then the views of the extra list move, so a
// view never lags a step behind what it follows.
std::vector<std::string> order;

// Writes its tag and the step depth before it moves, so the shared log shows when its turn came
// and whether the depth was already raised at that moment.
class Logged : public SpaceObject {
 public:
  explicit Logged(const char* tag) : SpaceObject(OBJECT_CARGO, nullptr), tag(tag) { setName(tag); }
  bool alter(float dt) override {
    order.push_back(tag + " at depth " + std::to_string(SpaceflightWorld::getStepDepth()));
    return SpaceObject::alter(dt);
  }
  std::string tag;
};

// Adds one object at the end-of-step handover and one during the steering. Both test the same flag
// and applySteering clears it, so each is made once, and the first is made only because the
// handover comes before the steering.
class Spawner : public SpaceControl {
 public:
  void endStep() override {
    SpaceControl::endStep();
    if (spawn) SpaceflightWorld::addObject(new (MM_HERE) Logged("handed over"), SpaceflightWorld::kShips);
  }
  void applySteering() override {
    if (spawn) SpaceflightWorld::addObject(new (MM_HERE) Logged("steered"), SpaceflightWorld::kShips);
    spawn = false;
  }
  bool spawn = true;
};

TEST_F(SpaceflightWorldTest, TheStepAfterTheAIQueue) {
  order.clear();
  missionCode(kIdleScript);
  auto* view = new (MM_HERE) Logged("view");
  ASSERT_TRUE(SpaceflightWorld::addExtraObject(view));
  auto* ship = new (MM_HERE) Logged("ship");
  auto* control = new (MM_HERE) Spawner;
  ship->setControl(control);
  control->getProgram()->start(function("Idle"));
  ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
  FlightHooks::services().fieldUpdate = [](ObjectList& objects) {
    for (int32_t i = 0; i < SpaceflightWorld::kListCount; ++i) {
      if (&objects == SpaceflightWorld::getList(i)) order.push_back("field manager on list " + std::to_string(i));
    }
  };
  FlightHooks::services().collisionProcess = [](float) {
    order.push_back("collisions at depth " + std::to_string(SpaceflightWorld::getStepDepth()));
  };
  steps(1);
  const std::vector<std::string> expected = {
      "ship at depth 1",         "handed over at depth 1", "field manager on list 0", "field manager on list 1",
      "field manager on list 2", "collisions at depth 1",  "view at depth 1",
  };
  EXPECT_EQ(order, expected);
  EXPECT_EQ(SpaceflightWorld::getStepDepth(), 0);
  order.clear();
  steps(1);
  ASSERT_GE(order.size(), 3u);
  // The list keeps the order of arrival: ship, handed over, steered. The object added by the
  // steering takes its first turn here, one step after it joined.
  EXPECT_EQ(order[2], "steered at depth 1");
  SpaceflightWorld::removeExtraObject(view);
  delete view;
}

TEST_F(SpaceflightWorldTest, ADormantObjectThatCannotWakeStaysDormant) {
  for (int32_t i = 0; i < SpaceflightWorld::kCapacities[SpaceflightWorld::kShips]; ++i) {
    ASSERT_TRUE(SpaceflightWorld::addObject(makeObject("filler", OBJECT_CARGO), SpaceflightWorld::kShips));
  }
  SpaceObject* sleeper = makeObject("sleeper");
  SpaceControl* control = attachIdle(sleeper);
  sleeper->deactivate();
  ASSERT_TRUE(SpaceflightWorld::addObject(sleeper, SpaceflightWorld::kDormant));
  control->getSecondQueue().event(SpaceObject::kMessageWakeUp, 0.0f, intptr_t(0));
  steps(1);
  // The ship list is full, so the wake-up has no place to move the sleeper to. It must then leave
  // everything as it was; an object taken off the dormant list before room was found would be in
  // no list at all.
  EXPECT_TRUE(listed(SpaceflightWorld::kDormant, sleeper));
  EXPECT_FALSE(sleeper->isActive());
  EXPECT_TRUE(SpaceflightWorld::isCounted(sleeper));
}

TEST_F(SpaceflightWorldTest, LookupsAndNeighbours) {
  SpaceObject* a = makeObject("a");
  SpaceObject* b = makeObject("b");
  SpaceObject* c = makeObject("c", OBJECT_CARGO);
  ASSERT_TRUE(SpaceflightWorld::addObject(a, SpaceflightWorld::kShips));
  ASSERT_TRUE(SpaceflightWorld::addObject(b, SpaceflightWorld::kShips));
  ASSERT_TRUE(SpaceflightWorld::addObject(c, SpaceflightWorld::kEffects));
  EXPECT_EQ(SpaceflightWorld::findObject(c->getId(), -1), c);
  EXPECT_EQ(SpaceflightWorld::findObject(c->getId(), SpaceflightWorld::kShips), nullptr);
  EXPECT_EQ(SpaceflightWorld::findObject(c->getId(), 12), nullptr);
  EXPECT_EQ(SpaceflightWorld::getLookupCount(), 3);
  // The last argument says whether the walk wraps around. The walk does not go on from b to c,
  // which is in the effect list, so b is the end without wrapping and a follows it with wrapping.
  EXPECT_EQ(SpaceflightWorld::nextObject(-1, a, false), b);
  EXPECT_EQ(SpaceflightWorld::nextObject(-1, b, false), nullptr);
  EXPECT_EQ(SpaceflightWorld::nextObject(-1, b, true), a);
  EXPECT_EQ(SpaceflightWorld::prevObject(SpaceflightWorld::kShips, a, true), b);
  EXPECT_EQ(SpaceflightWorld::nextObject(SpaceflightWorld::kShips, nullptr, false), a);

  // Removal by number needs a number, an entry in the registry and a list index that names the
  // list c is really in. Afterwards both the registry and the list have let go of it.
  c->objectNumber = 77;
  ASSERT_TRUE(ObjectRegistry::addAny(c));
  c->setListIndex(SpaceflightWorld::kEffects);
  EXPECT_TRUE(SpaceflightWorld::removeObjectByNumber(77, true));
  EXPECT_EQ(ObjectRegistry::findByNumber(77), nullptr);
  EXPECT_EQ(list(SpaceflightWorld::kEffects).getCount(), 0);
}

TEST_F(SpaceflightWorldTest, ClearingForAJump) {
  // The same object type is put in two lists on purpose: a missile among the ships is removed by
  // its type, while the missile list is left alone.
  SpaceObject* missile = makeObject("missile", OBJECT_MISSILE);
  SpaceObject* ship = makeObject("ship");
  ASSERT_TRUE(SpaceflightWorld::addObject(missile, SpaceflightWorld::kShips));
  ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
  ASSERT_TRUE(SpaceflightWorld::addObject(makeObject("bullet", OBJECT_BULLET), SpaceflightWorld::kBullets));
  ASSERT_TRUE(SpaceflightWorld::addObject(makeObject("flash", OBJECT_EXPLOSION), SpaceflightWorld::kEffects));
  ASSERT_TRUE(SpaceflightWorld::addObject(makeObject("flying", OBJECT_MISSILE), SpaceflightWorld::kMissiles));
  SpaceflightWorld::clearForJump();
  EXPECT_EQ(list(SpaceflightWorld::kShips).getCount(), 1);
  EXPECT_TRUE(listed(SpaceflightWorld::kShips, ship));
  EXPECT_EQ(list(SpaceflightWorld::kBullets).getCount(), 0);
  EXPECT_EQ(list(SpaceflightWorld::kEffects).getCount(), 0);
  EXPECT_EQ(list(SpaceflightWorld::kMissiles).getCount(), 1);
  EXPECT_EQ(SpaceflightWorld::getRenderSkipCount(), SpaceflightWorld::kJumpRenderSkips);
}

TEST_F(SpaceflightWorldTest, SphereCycling) {
  // Slot 0 is the main sphere and is counted without being flagged here, so three installed slots
  // make four. It is neither put in the sphere list nor reached by cycling, which goes from 3 on
  // to 1 and back from 1 to 3.
  for (int32_t slot = 1; slot <= 3; ++slot) SpaceflightWorld::getSphere(slot)->installed = 1;
  SpaceflightWorld::buildSpheres();
  ASSERT_EQ(SpaceflightWorld::getSphereCount(), 4);
  EXPECT_EQ(list(SpaceflightWorld::kSpheres).getCount(), 3);
  const int32_t forward[] = {1, 2, 3, 1};
  for (int32_t expected : forward) {
    SpaceflightWorld::nextSphere();
    EXPECT_EQ(SpaceflightWorld::getCurrentSphere(), expected);
  }
  SpaceflightWorld::setCurrentSphere(1);
  SpaceflightWorld::prevSphere();
  EXPECT_EQ(SpaceflightWorld::getCurrentSphere(), 3);
}

TEST_F(SpaceflightWorldTest, BuildingSpheresWithOnlyTheMainOne) {
  CActionSphere* main = SpaceflightWorld::getSphere(0);
  SpaceObject* active = makeObject("active");
  SpaceObject* sleeping = makeObject("sleeping");
  attachIdle(sleeping);
  // The flag tells the build where an object goes: with it false the object is put in the dormant
  // list, inactive, instead of among the ships.
  sleeping->wasActive = false;
  ASSERT_TRUE(main->addObject(active));
  ASSERT_TRUE(main->addObject(sleeping));
  SpaceflightWorld::getSphere(2)->installed = 1;  // after a gap: not used
  SpaceflightWorld::buildSpheres();
  // Counting stops at slot 1, the first not installed, so slot 2 adds nothing. With the main
  // sphere alone, its objects move into the world's lists and the slots are emptied; the pointer
  // main is not used after this.
  EXPECT_EQ(SpaceflightWorld::getSphereCount(), 1);
  for (int32_t slot = 0; slot < SpaceflightWorld::kSphereSlots; ++slot) {
    EXPECT_EQ(SpaceflightWorld::getSphere(slot), nullptr) << slot;
  }
  EXPECT_EQ(list(SpaceflightWorld::kSpheres).getCount(), 0);
  EXPECT_TRUE(listed(SpaceflightWorld::kShips, active));
  EXPECT_TRUE(active->isActive());
  EXPECT_TRUE(listed(SpaceflightWorld::kDormant, sleeping));
  EXPECT_FALSE(sleeping->isActive());
  EXPECT_EQ(SpaceflightWorld::getAIQ()->getCount(), 1);
}

TEST_F(SpaceflightWorldTest, DeactivatingAndActivatingASphere) {
  // A second sphere is needed: with the main one alone, building would empty the slots and
  // getSphere(1) would give null.
  SpaceflightWorld::getSphere(1)->installed = 1;
  SpaceflightWorld::buildSpheres();
  SpaceObject* ship = makeObject("ship");
  SpaceObject* sleeper = makeObject("sleeper");
  SpaceObject* stranger = makeObject("stranger");
  for (SpaceObject* object : {ship, sleeper}) {
    object->sphereIndex = 1;
    attachIdle(object);
  }
  sleeper->deactivate();
  ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
  ASSERT_TRUE(SpaceflightWorld::addObject(sleeper, SpaceflightWorld::kDormant));
  ASSERT_TRUE(SpaceflightWorld::addObject(stranger, SpaceflightWorld::kShips));
  // Objects are picked by their sphereIndex from both the ship list and the dormant list, so the
  // stranger stays. The state of each is noted in wasActive, and their controls leave the AI
  // queue.
  SpaceflightWorld::deactivateSphere(1);
  CActionSphere* sphere = SpaceflightWorld::getSphere(1);
  EXPECT_FALSE(sphere->isActive());
  EXPECT_EQ(sphere->getObjects().getCount(), 2);
  EXPECT_EQ(list(SpaceflightWorld::kShips).getCount(), 1);
  EXPECT_EQ(list(SpaceflightWorld::kDormant).getCount(), 0);
  EXPECT_EQ(SpaceflightWorld::getAIQ()->getCount(), 0);
  EXPECT_TRUE(ship->wasActive);
  EXPECT_FALSE(sleeper->wasActive);
  // The way back reads wasActive; without it the sleeper would come back awake together with the
  // ship.
  SpaceflightWorld::activateSphere(1);
  EXPECT_TRUE(sphere->isActive());
  EXPECT_TRUE(listed(SpaceflightWorld::kShips, ship));
  EXPECT_TRUE(ship->isActive());
  EXPECT_TRUE(listed(SpaceflightWorld::kDormant, sleeper));
  EXPECT_EQ(SpaceflightWorld::getAIQ()->getCount(), 2);
  EXPECT_EQ(sphere->getObjects().getCount(), 0);
  // Sphere numbers outside the slots are ignored.
  SpaceflightWorld::activateSphere(10);
  SpaceflightWorld::deactivateSphere(-1);
}

// Bodies pushed by their controls' steering with impulses from their own
// seeded generators, half of them damped and each of them scripted: the
// same inputs give the same world, bit for bit. The checksum is printed so
// that a change of behaviour shows; g++, clang++ and the sanitizer build
// give the same one.
class Thruster : public SpaceControl {
 public:
  explicit Thruster(uint32_t seed) : random(seed) {}
  void applySteering() override {
    auto* body = SpaceObject::from(getOwner());
    // One draw after the other: the order in which a call's arguments are
    // evaluated differs between compilers.
    float values[6];
    // A draw of 0 gives -0.5 and one of 32767 gives 0.5, so these make forces of -2 and 2 along an
    // axis and torques of -0.01 and 0.01.
    for (float& value : values) value = float(random.next()) / 32767.0f - 0.5f;
    body->addForce(Vector(values[0] * 4.0f, values[1] * 4.0f, values[2] * 4.0f));
    body->addTorque(Vector(values[3] * 0.02f, values[4] * 0.02f, values[5] * 0.02f));
  }
  RandomGenerator random;
};

class DeterministicFlightTest : public FlightFixture {
 protected:
  static constexpr int32_t kBodies = 24;
  static constexpr int32_t kSteps = 1000;

  // What outlives a world, the id counter, the shared generator and the aim error, is set back
  // before the new one is filled; otherwise the second flight would start from other values. The
  // world is left standing for the caller to look at.
  uint64_t fly() {
    SpaceflightWorld::remove();
    Object::resetIdCounter();
    seedRandom(kSeed);
    Target::resetAimError();
    SpaceflightWorld::install();
    for (int32_t i = 0; i < kBodies; ++i) {
      PoweredObject* body = makePowered(("body" + std::to_string(i)).c_str(), OBJECT_SHIP, 1 + i % 3,
                                        Vector(float(i) * 10.0f, float(i % 5), float(-i)));
      body->setDamped(i % 2 == 0);
      giveSphere(body, 2.0f);
      body->setMass(5.0f + float(i));
      auto* control = new (MM_HERE) Thruster(1000u + uint32_t(i));
      body->setControl(control);
      control->getProgram()->start(function("Idle"));
      EXPECT_TRUE(SpaceflightWorld::addObject(body, SpaceflightWorld::kShips));
    }
    // Everyone aims at its nearest hostile, which fills the threat lists.
    for (int32_t i = 0; i < list(SpaceflightWorld::kShips).getCount(); ++i) {
      // A loop of its own, because a body can select only what is already in the list; done while
      // building, the first would find nobody.
      SpaceObject::from(list(SpaceflightWorld::kShips).get(i))->getTarget().selectNearest();
    }
    // Each update brings exactly one step's time, and 1/32 has an exact binary form, so nothing
    // stays in the accumulator: 1000 updates make 1000 steps, 31.25 s of flight.
    for (int32_t i = 0; i < kSteps; ++i) SpaceflightWorld::update(kStep);
    EXPECT_EQ(SpaceflightWorld::getStepCounter(), uint32_t(kSteps));
    return worldChecksum();
  }
};

TEST_F(DeterministicFlightTest, TheSameInputsGiveTheSameWorld) {
  missionCode(kIdleScript);
  const uint64_t first = fly();
  const uint64_t second = fly();
  std::printf("flight state checksum after %d steps of %d bodies: %016" PRIx64 "\n", kSteps, kBodies, first);
  RecordProperty("flight_state_checksum", std::to_string(first));
  EXPECT_EQ(first, second);
  // The bodies did move and turn.
  SpaceObject* body = SpaceObject::from(list(SpaceflightWorld::kShips).get(0));
  // Two still or empty worlds would also have equal checksums. An unturned body has 1 as the first
  // element of its matrix, and the count shows that no body was lost.
  EXPECT_NE(body->getWorld().m[0], 1.0f);
  EXPECT_EQ(list(SpaceflightWorld::kShips).getCount(), kBodies);
}

}  // namespace
