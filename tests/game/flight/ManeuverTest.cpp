/*
 * Checks the maneuvers a ship flies under a powered control: their creation by name, the choice
 * from six lists, the stack that holds what runs, and the flight itself. Most tests load a ship
 * whose lists name the maneuvers, start one on the control's stack with a target, update it, and
 * read the result from the stack, the steering record and the posted messages. A composite
 * maneuver swaps itself on the stack for parts with their own data, so those tests inspect the
 * levels one by one. The fixtures install the factory before a ship is loaded and remove it after
 * their ships are deleted.
 */
#include "game/flight/Maneuver.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/AttackManeuvers.h"
#include "game/flight/BulletFixture.h"
#include "game/flight/ComponentAttackManeuver.h"
#include "game/flight/CompositeManeuvers.h"
#include "game/flight/ManeuverParts.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/ShipFixture.h"
#include "host/DebugOutput.h"

namespace {

using Lists = std::array<std::vector<std::string>, 6>;
using Messages = std::vector<std::pair<int32_t, float>>;

// Radians in one degree; a turn of 40 degrees is 40 * 0.01745 = 0.698.
constexpr float kDegrees = 0.017453292f;
// The speed pilot() writes into the engines. Expected throttles are fractions of it: a wanted
// speed of 22.5 gives 22.5 / 30 = 0.75.
constexpr float kAvailable = 30.0f;

// Ships and targets go into `objects`, which TearDown deletes. `control` belongs to the ship built
// last, and stack(), start() and drain() work on that one, so a test with several ships reaches
// just the latest through them.
class ManeuverTest : public ShipFixture {
 protected:
  void SetUp() override {
    ShipFixture::SetUp();
    // The factory has to be there before pilot() runs, because a ship turns its maneuver names
    // into maneuvers while it loads.
    ManeuverFactory::install();
    writeHull();
    writePicture(Ship::kPictureBase + 7);
  }
  void TearDown() override {
    // Ships go first, while the factory and the ship fixture they were built on are still up.
    for (Object* object : objects) delete object;
    objects.clear();
    ManeuverFactory::remove();
    ShipFixture::TearDown();
  }

  // A ship of the lists at the origin facing +z under a powered control,
  // its engines giving kAvailable (none when asked); not in the world.
  Ship* pilot(const Lists& lists, bool withEngines = true, uint32_t typeIndex = 0) {
    databuild::ShipSource source = fighterSource();
    source.maneuvers = lists;
    source.typeIndex = typeIndex;
    // Clears every system of the ship, not just the engines; getEngines() is then null, which the
    // check further down allows for.
    if (!withEngines) source.systems.clear();
    // Numbered by the objects made so far, so a second pilot in the same test gets a file of its
    // own.
    const std::string file = "pilot" + std::to_string(objects.size());
    writeShip(file, source);
    auto* ship = new (MM_HERE) Ship(file.c_str(), nullptr);
    ship->setName("pilot");
    objects.push_back(ship);
    control = new (MM_HERE) PoweredControl;
    ship->setControl(control);
    // The control thinks once before the speed is set and the queue drained, so start-up messages
    // are not mistaken for those of a maneuver.
    control->think(kStep);
    if (ship->getEngines() != nullptr) ship->getEngines()->availableSpeed = kAvailable;
    drain();
    return ship;
  }
  // The pilot sits at the origin facing +z, so the position is also the target's place as seen by
  // the ship: z is the distance ahead, negative behind.
  SpaceObject* target(Vector position, int32_t kind = OBJECT_SHIP) {
    SpaceObject* object = makeObject("target", kind, 12, position);
    objects.push_back(object);
    return object;
  }
  // What the control posted since the last drain.
  Messages drain() {
    Messages seen;
    ControlMessageQueue& queue = control->getSecondQueue();
    queue.rewind();
    while (!queue.atEnd()) {
      int32_t id = 0;
      float value = 0.0f;
      queue.get(&id, &value, nullptr);
      seen.emplace_back(id, value);
      queue.next();
    }
    // Marking and then consuming drops what was just read. Without it the next drain would return
    // the same messages again and the exact counts in the tests would fail.
    queue.mark();
    queue.consume();
    return seen;
  }
  ManeuverStack& stack() { return control->getManeuverStack(); }
  static Maneuver* listed(Ship* ship, int32_t list, int32_t i) { return ship->getManeuvers(list).maneuvers[i]; }
  // Starts the ship's maneuver against the target as the AI does.
  Maneuver* start(Ship* ship, int32_t list, int32_t i, SpaceObject* t) {
    Maneuver* maneuver = listed(ship, list, i);
    // The maneuver has to be on the stack before it is updated, because a composite replaces
    // itself there. It is pushed without data; just the parts of a composite carry some.
    EXPECT_TRUE(stack().push(maneuver, nullptr));
    maneuver->init(t, &control->getSteering(PoweredControl::kManeuverSteering), nullptr);
    return maneuver;
  }

  std::vector<Object*> objects;
  PoweredControl* control = nullptr;
};

using ManeuverDeathTest = ManeuverTest;

TEST_F(ManeuverTest, FactoryKnowsTheFourteenNamesWithTheirCase) {
  // Type index 7 is needed for "brennickspiralattack", which ends the process on another type;
  // with the default of 0 the loop would die at the fourth name.
  Ship* ship = pilot({}, true, 7);
  const char* names[] = {"flee",     "attack",     "chaseattack", "brennickspiralattack", "componentattack",
                         "yoyo",     "barrelroll", "launchchaff", "loop",                 "yawavoid",
                         "pitchavoid", "rolloutavoid", "sirenavoid", "attackflee"};
  for (const char* name : names) {
    Maneuver* maneuver = createManeuver(name, ship);
    ASSERT_NE(maneuver, nullptr) << name;
    EXPECT_STREQ(maneuver->getName(), name);
    EXPECT_EQ(maneuver->getOwner(), ship);
    // Made outside the ship's lists, so the test has to delete it.
    delete maneuver;
  }
  // Names match exactly: a capital, a trailing space or an empty name gives null, and so does a
  // null name.
  for (const char* name : {"Attack", "YOYO", "flee ", "", "spiral"}) {
    EXPECT_EQ(createManeuver(name, ship), nullptr) << name;
  }
  EXPECT_EQ(createManeuver(nullptr, ship), nullptr);
}

TEST_F(ManeuverDeathTest, SpiralAttackOnlyOnClassSeven) {
  Ship* ship = pilot({});
  // EXPECT_EXIT runs the statement in a child process, so the exit with code 1 does not end the
  // test run. The ship's name in the message is the one pilot() set.
  EXPECT_EXIT(createManeuver("brennickspiralattack", ship), testing::ExitedWithCode(1),
              "Attempted to add brennickattackmaneuver to non-brennick ship.  \\[pilot\\]");
}

TEST_F(ManeuverTest, ShipListsSkipUnknownNamesAndNamesPastTwenty) {
  Lists lists;
  lists[0] = {"attack", "Yoyo", "yoyo"};
  // Twenty-one entries with the odd one at index 20, the first place past the limit, so the
  // warning has to name "flee" and nothing before it.
  lists[2] = std::vector<std::string>(21, "loop");
  lists[2][20] = "flee";
  // Capture starts before the ship is built, since the warnings come out while its lists are
  // loaded.
  host::startDebugCapture();
  Ship* ship = pilot(lists);
  const std::string debug = host::debugCapture();
  EXPECT_NE(debug.find("unknown maneuver \"Yoyo\" in ATTK ignored"), std::string::npos) << debug;
  EXPECT_NE(debug.find("more than 20 maneuvers in GUNS; \"flee\" ignored"), std::string::npos) << debug;
  const Ship::ManeuverList& attack = ship->getManeuvers(0);
  ASSERT_EQ(attack.count, 2);
  EXPECT_STREQ(attack.maneuvers[0]->getName(), "attack");
  // The skipped "Yoyo" leaves no gap: the third name of the list lands at index 1.
  EXPECT_STREQ(attack.maneuvers[1]->getName(), "yoyo");
  EXPECT_STREQ(attack.names[1], "yoyo");
  ASSERT_EQ(ship->getManeuvers(2).count, 20);
  for (int32_t i = 0; i < 20; ++i) {
    ASSERT_NE(listed(ship, 2, i), nullptr);
    EXPECT_EQ(listed(ship, 2, i)->getList(), 2);
  }
  EXPECT_EQ(listed(ship, 0, 1)->getList(), 0);
  EXPECT_EQ(ship->getManeuvers(1).count, 0);
}

TEST_F(ManeuverTest, NewPoweredControlStartsAtFullThrottle) {
  // This control has no ship and has not had a step, so whatever its first queue holds was posted
  // on construction.
  PoweredControl fresh;
  ControlMessageQueue& queue = fresh.getFirstQueue();
  queue.mark();  // what the ship's systems will see in the first step
  queue.rewind();
  ASSERT_FALSE(queue.atEnd());
  int32_t id = 0;
  float value = 0.0f;
  queue.get(&id, &value, nullptr);
  EXPECT_EQ(id, Maneuver::kMessageThrottleSet);
  EXPECT_EQ(value, 1.0f);
  EXPECT_EQ(fresh.getCurrentSteering(), &fresh.getSteering(PoweredControl::kIdleSteering));
}

TEST_F(ManeuverTest, ChoosingFallsBackToTheFirstAndAnEmptyListPushesNothing) {
  Lists lists;
  lists[0] = {"attack", "componentattack"};
  lists[1] = {"launchchaff"};
  Ship* ship = pilot(lists);
  // Attack needs a range of at least 150 and componentattack a component, so neither applies to a
  // plain ship at 50 and the first entry is taken regardless.
  SpaceObject* close = target({0, 0, 50});  // too close to attack, and no component
  ASSERT_TRUE(control->chooseManeuver(0, close));
  EXPECT_EQ(stack().topManeuver(), listed(ship, 0, 0));
  EXPECT_EQ(stack().topData(), nullptr);
  EXPECT_EQ(control->getCurrentManeuverList(), 0);
  EXPECT_EQ(control->getCurrentSteering(), &control->getSteering(PoweredControl::kManeuverSteering));
  EXPECT_EQ(listed(ship, 0, 0)->getTarget(), close);
  EXPECT_EQ(listed(ship, 0, 0)->getSteering(), &control->getSteering(PoweredControl::kManeuverSteering));

  // The missile list goes on top of what runs.
  ASSERT_TRUE(control->chooseManeuver(1, close));
  // getTop() is an index: 0 means one maneuver on the stack, 1 means two, with the attack still
  // waiting underneath.
  EXPECT_EQ(stack().getTop(), 1);
  EXPECT_EQ(control->getCurrentManeuverList(), 1);

  // No maneuvers in list 3: the stack is cleared, nothing pushed, the list kept.
  EXPECT_FALSE(control->chooseManeuver(3, close));
  EXPECT_TRUE(stack().isEmpty());
  EXPECT_EQ(control->getCurrentManeuverList(), 1);
  // The lists run from 0 to 5, so 6 is the first index out of range; it is refused with false.
  EXPECT_FALSE(control->chooseManeuver(6, close));
}

TEST_F(ManeuverTest, LockedStackNeitherPushesNorInitialises) {
  Lists lists;
  lists[0] = {"flee"};
  lists[2] = {"attack"};
  Ship* ship = pilot(lists);
  SpaceObject* far = target({0, 0, 400});
  ASSERT_TRUE(control->chooseManeuver(0, far));
  // The lock must hold back the whole choice. Clearing, pushing, init or the change of list
  // happening alone would leave the control half way between two maneuvers.
  stack().lock();
  EXPECT_FALSE(control->chooseManeuver(2, far));
  EXPECT_EQ(stack().topManeuver(), listed(ship, 0, 0));  // not cleared either
  // A null steering record shows that init was not reached for the maneuver that could not be
  // pushed.
  EXPECT_EQ(listed(ship, 2, 0)->getSteering(), nullptr);
  EXPECT_EQ(listed(ship, 2, 0)->getTarget(), nullptr);
  EXPECT_EQ(control->getCurrentManeuverList(), 0);
  stack().unlock();
}

TEST_F(ManeuverTest, ForceManeuverFindsTheNamedOne) {
  Lists lists;
  lists[3] = {"yawavoid", "pitchavoid"};
  Ship* ship = pilot(lists);
  SpaceObject* ahead = target({0, 0, 100});
  control->ForceManeuver("pitchavoid", 3, ahead);
  // "yawavoid" stands first in the list, so getting index 1 shows that the name decided and not
  // the order.
  EXPECT_EQ(stack().topManeuver(), listed(ship, 3, 1));
  EXPECT_EQ(control->getCurrentManeuverList(), 3);
}

TEST_F(ManeuverDeathTest, ForceManeuverWithoutTheNameIsFatal) {
  Lists lists;
  lists[3] = {"pitchavoid"};
  pilot(lists);
  SpaceObject* ahead = target({0, 0, 100});
  // Differs from the listed name by case alone and still counts as missing. The target's text in
  // the message is left open by the pattern.
  EXPECT_EXIT(control->ForceManeuver("PitchAvoid", 3, ahead), testing::ExitedWithCode(1),
              "ForceManeuver\\(PitchAvoid,List=3,targ=.*\\) failed to find maneuver on ship pilot.");
}

TEST_F(ManeuverTest, AheadIsJudgedOnTheDirectionToTheTarget) {
  Lists lists;
  lists[0] = {"yoyo", "yawavoid", "sirenavoid", "attack", "componentattack"};
  Ship* ship = pilot(lists);
  SpaceObject* component = target({0, 0, 400}, OBJECT_CAPSHIP_COMPONENT);
  Object* hull = target({0, 0, 400});
  // Being the child of another object is what makes this a part, which the plain maneuvers refuse
  // below.
  hull->addChild(component, false);
  struct Case {
    Vector v;
    bool behind;  // yoyo
    bool ahead;   // yawavoid
  };
  const Case cases[] = {
      {{0, 0, -50}, true, false},
      {{0, 0, 50}, false, true},
      // 11 degrees off the side: the raw z (20) was taken as ahead.
      {{100, 0, 20}, true, false},
      {{10, 0, 200}, false, true},
      {{0, 0, 0}, true, false},
  };
  for (const Case& c : cases) {
    // The range turns the z component into a direction. For (100, 0, 20) that is 20 / 102 = 0.2,
    // too little to be ahead; for (10, 0, 200) it is 200 / 200.2 = 0.999. The zero vector has no
    // direction and counts as behind, which also covers a range of 0.
    const float range = std::sqrt(c.v.lengthSquared());
    EXPECT_EQ(listed(ship, 0, 0)->isApplicable(nullptr, range, c.v.x, c.v.y, c.v.z), c.behind) << c.v.z;
    EXPECT_EQ(listed(ship, 0, 1)->isApplicable(nullptr, range, c.v.x, c.v.y, c.v.z), c.ahead) << c.v.z;
    // The siren avoid has no demand on direction and applies in every case here, the zero vector
    // included.
    EXPECT_TRUE(listed(ship, 0, 2)->isApplicable(nullptr, range, c.v.x, c.v.y, c.v.z));
  }
  // A part of another object is for the component attack only.
  EXPECT_FALSE(listed(ship, 0, 0)->isApplicable(component, 50, 0, 0, -50));
  EXPECT_FALSE(listed(ship, 0, 1)->isApplicable(component, 50, 0, 0, 50));
  EXPECT_FALSE(listed(ship, 0, 3)->isApplicable(component, 400, 0, 0, 400));
  EXPECT_TRUE(listed(ship, 0, 4)->isApplicable(component, 400, 0, 0, 400));
  EXPECT_FALSE(listed(ship, 0, 4)->isApplicable(nullptr, 400, 0, 0, 400));
  // The lower limit for attack is inclusive: 150 is accepted, 149 refused.
  EXPECT_TRUE(listed(ship, 0, 3)->isApplicable(nullptr, 150, 0, 0, 150));
  EXPECT_FALSE(listed(ship, 0, 3)->isApplicable(nullptr, 149, 0, 0, 149));
  // Component and hull are both in `objects` and deleted separately, so the link between them is
  // undone first.
  hull->removeChild(component);
}

TEST_F(ManeuverTest, YoyoPushesAlternatingTurnsTheLastFirst) {
  Lists lists;
  lists[2] = {"yoyo"};
  Ship* ship = pilot(lists);
  SpaceObject* behind = target({0, 0, -100});
  auto* yoyo = static_cast<YoyoManeuver*>(start(ship, 2, 0, behind));
  EXPECT_FLOAT_EQ(yoyo->getReferenceSpeed(), 0.75f * kAvailable);
  // Calling replace() directly fixes the count, direction and axis that update() would otherwise
  // settle, so the exact angles can be checked.
  yoyo->replace(2, 1.0f, TurnData::kYawAxis);
  ASSERT_EQ(stack().getTop(), 2);  // the yoyo itself is gone
  // From the bottom up: 60, then -120, with +120 on top. Flown from the top down the ship swings
  // +120, -120, +60. These two wait under the top and are not initialised yet, so their angles are
  // still in radians.
  const float expected[] = {60.0f * kDegrees, -120.0f * kDegrees};
  for (int32_t i = 0; i < 2; ++i) {
    auto* turn = static_cast<TurnData*>(stack().dataAt(i));
    EXPECT_FLOAT_EQ(turn->angle, expected[i]) << i;
    EXPECT_EQ(turn->axis, TurnData::kYawAxis);
    EXPECT_FLOAT_EQ(turn->speed, 0.75f * kAvailable);
    EXPECT_STREQ(stack().maneuverAt(i)->getName(), "Yoyo");
    EXPECT_EQ(stack().maneuverAt(i)->getList(), 2);
  }
  // The +120 runs first: initialised at once, its angle now the sign and
  // its goal the ship turned by 120 degrees.
  auto* first = static_cast<TurnData*>(stack().topData());
  EXPECT_EQ(first->angle, 1.0f);
  Vector forward;
  first->goal.getForward(forward);
  EXPECT_NEAR(forward.heading(), 120.0f * kDegrees, 1e-4f);
  EXPECT_EQ(stack().topManeuver()->getSteering(), &control->getSteering(PoweredControl::kManeuverSteering));
  // The parts get no target: a turn needs just the goal worked out from its angle and the ship's
  // attitude.
  EXPECT_EQ(stack().topManeuver()->getTarget(), nullptr);
  // Throttle for 22.5 of 30.
  const Messages posted = drain();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].first, Maneuver::kMessageThrottleSet);
  EXPECT_FLOAT_EQ(posted[0].second, 0.75f);
}

TEST_F(ManeuverTest, CompositesLeaveTheStackAndReportNotFinished) {
  Lists lists;
  lists[0] = {"yoyo", "barrelroll", "loop"};
  Ship* ship = pilot(lists);
  SpaceObject* behind = target({0, 0, -100});
  for (int32_t i = 0; i < 3; ++i) {
    stack().clear();
    Maneuver* composite = start(ship, 0, i, behind);
    drain();
    // False although the composite has left the stack: the caller pops the top when a maneuver
    // reports finished, and that would now throw away the first part.
    EXPECT_FALSE(composite->update(kStep)) << i;
    ASSERT_FALSE(stack().isEmpty());
    for (int32_t level = 0; level <= stack().getTop(); ++level) {
      EXPECT_NE(stack().maneuverAt(level), composite);
      // The composite was pushed with null data, so data on every level confirms that just parts
      // are left.
      EXPECT_NE(stack().dataAt(level), nullptr);
    }
    const Messages posted = drain();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted[0], std::make_pair(Maneuver::kMessageThrottleSet, 1.0f)) << i;
  }
  // The loop: two half loops of pitch.
  ASSERT_EQ(stack().getTop(), 1);
  EXPECT_STREQ(stack().topManeuver()->getName(), "Loop180");
  EXPECT_EQ(static_cast<TurnData*>(stack().dataAt(0))->axis, TurnData::kPitchAxis);
  // Level 0 is not initialised yet and keeps its angle of 180 degrees; on the top level init has
  // already reduced the angle to a sign. The direction is left open, hence fabs.
  EXPECT_FLOAT_EQ(std::fabs(static_cast<TurnData*>(stack().dataAt(0))->angle), 180.0f * kDegrees);
}

TEST_F(ManeuverTest, BarrelRollHoldsRollAgainstAxisFour) {
  Lists lists;
  lists[0] = {"barrelroll"};
  Ship* ship = pilot(lists);
  auto* roll = static_cast<BarrelRollManeuver*>(start(ship, 0, 0, nullptr));
  roll->replace(-1.0f);
  ASSERT_EQ(stack().getTop(), 0);
  auto* hold = static_cast<AxisHoldData*>(stack().topData());
  EXPECT_STREQ(stack().topManeuver()->getName(), "BarrelRoll");
  EXPECT_EQ(hold->duration, 3.0f);
  EXPECT_EQ(hold->roll, -1.0f);
  // The fourth axis takes the opposite sign of the roll: -1 on one gives +1 on the other.
  EXPECT_EQ(hold->axis4, 1.0f);
  EXPECT_EQ(hold->yaw, 0.0f);
  EXPECT_FLOAT_EQ(hold->speed, 0.75f * kAvailable);  // no target
}

TEST_F(ManeuverTest, TurnTakesTheSignOfItsAngle) {
  Ship* ship = pilot({});
  const struct {
    float degrees;
    float sign;
  } cases[] = {{30.0f, 1.0f}, {0.0f, -1.0f}, {-30.0f, -1.0f}, {1e-6f, 1.0f}};
  // Zero falls on the negative side, so the sign comes from a strict "greater than zero". The case
  // of 1e-6 degrees, about 1.7e-8 radians, shows that there is no dead zone around it.
  for (const auto& c : cases) {
    TurnManeuver turn("Turn", ship);
    TurnData data;
    data.axis = TurnData::kPitchAxis;
    data.angle = c.degrees * kDegrees;
    // Init overwrites data.angle: it goes in as radians and comes out as +1 or -1, with the amount
    // kept in the goal. Initialising the same data twice would therefore turn by one radian.
    turn.init(nullptr, &control->getSteering(PoweredControl::kManeuverSteering), &data);
    EXPECT_EQ(data.angle, c.sign) << c.degrees;
    EXPECT_FALSE(turn.isStarted());
    // It pushes the pitch axis its way.
    drain();
    turn.update(kStep);
    const Messages posted = drain();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted[0], std::make_pair(Maneuver::kMessagePitch, c.sign)) << c.degrees;
  }
}

TEST_F(ManeuverTest, TurnEndsWhenTheGoalIsPassed) {
  Ship* ship = pilot({});
  TurnManeuver turn("Turn", ship);
  TurnData data;
  data.axis = TurnData::kYawAxis;
  data.angle = 30.0f * kDegrees;
  // A turn accepts a null steering record as well as a null target.
  turn.init(nullptr, nullptr, &data);
  EXPECT_FALSE(turn.update(kStep));  // the goal lies 30 degrees to the side
  EXPECT_TRUE(turn.isStarted());
  // The ship is turned by hand: after 20 degrees 10 are left and the turn goes on; after 15 more
  // it stands at 35, 5 past the goal, and the turn ends. The world transform is refreshed each
  // time because rotateY changes the local one alone.
  ship->localTransform().rotateY(20.0f * kDegrees);
  ship->updateWorldTransform();
  EXPECT_FALSE(turn.update(kStep));
  ship->localTransform().rotateY(15.0f * kDegrees);
  ship->updateWorldTransform();
  EXPECT_TRUE(turn.update(kStep));
}

TEST_F(ManeuverTest, AvoidsTurnAwayFromTheTarget) {
  Lists lists;
  lists[3] = {"yawavoid", "pitchavoid"};
  Ship* ship = pilot(lists);
  struct Case {
    int32_t maneuver;
    Vector at;
    const char* turnName;
    int32_t axis;
    float sign;
  };
  // Yaw takes the opposite sign of the target's x: -20 gives +1 and a heading of +40 degrees.
  // Pitch takes the same sign as its y: -20 gives -1 and a pitch of -40 degrees.
  const Case cases[] = {
      {0, {-20, 0, 100}, "YawAwayAvoid", TurnData::kYawAxis, 1.0f},
      {0, {20, 0, 100}, "YawAwayAvoid", TurnData::kYawAxis, -1.0f},
      {1, {0, -20, 100}, "PitchAwayAvoid", TurnData::kPitchAxis, -1.0f},
      {1, {0, 20, 100}, "PitchAwayAvoid", TurnData::kPitchAxis, 1.0f},
  };
  for (const Case& c : cases) {
    stack().clear();
    SpaceObject* t = target(c.at);
    Maneuver* avoid = start(ship, 3, c.maneuver, t);
    EXPECT_FALSE(avoid->update(kStep));
    // Two parts: the turn on top, already initialised, and the thrust below it waiting its turn.
    ASSERT_EQ(stack().getTop(), 1) << c.turnName;
    EXPECT_STREQ(stack().topManeuver()->getName(), c.turnName);
    auto* turn = static_cast<TurnData*>(stack().topData());
    EXPECT_EQ(turn->axis, c.axis);
    EXPECT_EQ(turn->angle, c.sign) << c.turnName << " " << c.at.x << " " << c.at.y;
    Vector forward;
    turn->goal.getForward(forward);
    const float turned = c.axis == TurnData::kYawAxis ? forward.heading() : forward.pitch();
    EXPECT_NEAR(turned, c.sign * 40.0f * kDegrees, 1e-4f);
    // Then the short thrust at full afterburner.
    EXPECT_STREQ(stack().maneuverAt(0)->getName(), "ShortThrust");
    auto* thrust = static_cast<AxisHoldData*>(stack().dataAt(0));
    EXPECT_EQ(thrust->duration, 0.75f);
    // Far above what the engines give, so the thrust asks for afterburner however fast the ship
    // already is.
    EXPECT_EQ(thrust->speed, 99999.0f);
    // Parts carry the list index of the composite they replace.
    EXPECT_EQ(stack().maneuverAt(0)->getList(), 3);
  }
}

TEST_F(ManeuverTest, AvoidsWithoutTargetFinishAtOnce) {
  Lists lists;
  lists[3] = {"yawavoid", "pitchavoid", "rolloutavoid", "sirenavoid"};
  Ship* ship = pilot(lists);
  for (int32_t i = 0; i < 4; ++i) {
    stack().clear();
    Maneuver* avoid = start(ship, 3, i, nullptr);
    // With nothing to turn away from, update() reports finished and pushes no parts. It must not
    // remove itself either, or the caller's pop would hit whatever lies below.
    EXPECT_TRUE(avoid->update(kStep)) << i;
    EXPECT_EQ(stack().getTop(), 0) << i;  // still itself, for the caller to pop
  }
}

TEST_F(ManeuverTest, RolloutAndSirenHolds) {
  Lists lists;
  lists[3] = {"rolloutavoid", "sirenavoid"};
  Ship* ship = pilot(lists);
  SpaceObject* t = target({-10, -10, 100});
  auto* rollout = static_cast<RolloutAvoidManeuver*>(start(ship, 3, 0, t));
  rollout->replace(-1.0f);
  // Three parts, run from the top: the roll, then the pitch away, then the short thrust. The pitch
  // at level 1 has not been initialised, so its angle is still -40 degrees in radians.
  ASSERT_EQ(stack().getTop(), 2);
  EXPECT_STREQ(stack().maneuverAt(0)->getName(), "ShortThrust");
  EXPECT_STREQ(stack().maneuverAt(1)->getName(), "RolloutPitchAwayAvoid");
  EXPECT_FLOAT_EQ(static_cast<TurnData*>(stack().dataAt(1))->angle, -40.0f * kDegrees);
  EXPECT_STREQ(stack().topManeuver()->getName(), "RolloutAwayAvoid");
  EXPECT_EQ(static_cast<AxisHoldData*>(stack().topData())->roll, 1.0f);
  // A speed the engines can reach reads back as it is; the 60 in the axis hold test, which needs
  // afterburner, is kept squared.
  EXPECT_FLOAT_EQ(static_cast<AxisHoldData*>(stack().topData())->speed, kAvailable);

  struct Case {
    bool coinToss;
    Vector v;
    float axis4;
    float axis5;
  };
  // With the toss true the y component decides and axis 5 gets the opposite sign. With it false x
  // decides: -1 gives +1 on axis 4, while +1 gives -1 on axis 5 and leaves axis 4 at rest.
  const Case cases[] = {
      {true, {0, -1, 0}, 0.0f, 1.0f},
      {true, {0, 1, 0}, 0.0f, -1.0f},
      {false, {-1, 0, 0}, 1.0f, 0.0f},
      {false, {1, 0, 0}, 0.0f, -1.0f},  // axis 5, not 4
  };
  for (const Case& c : cases) {
    stack().clear();
    auto* siren = static_cast<SirenAvoidManeuver*>(start(ship, 3, 1, t));
    siren->replace(c.coinToss, c.v);
    ASSERT_EQ(stack().getTop(), 0);
    auto* hold = static_cast<AxisHoldData*>(stack().topData());
    EXPECT_STREQ(stack().topManeuver()->getName(), "SirenAvoid");
    EXPECT_EQ(hold->axis4, c.axis4);
    EXPECT_EQ(hold->axis5, c.axis5);
    EXPECT_EQ(hold->duration, 1.0f);
  }
}

TEST_F(ManeuverTest, AxisHoldPostsItsAxesUntilItsTimeIsUp) {
  Ship* ship = pilot({});
  AxisHoldManeuver hold("Hold", ship);
  AxisHoldData data;
  // Ends between two steps: after two updates half a step is left, so the third one finishes.
  data.duration = 2.5f * kStep;
  data.yaw = 0.2f;
  data.pitch = 0.1f;
  data.roll = 0.3f;
  data.axis4 = 0.4f;
  data.axis5 = 0.5f;
  data.speed = 2.0f * kAvailable;  // beyond the engines: afterburner
  SteeringRecord& record = control->getSteering(PoweredControl::kManeuverSteering);
  // Filled with leftovers on purpose, to show that init resets the record; an old aim point would
  // otherwise steer against the held axes.
  record.aimPoint = Vector(1, 2, 3);
  record.direct = 1;
  hold.init(nullptr, &record, &data);
  EXPECT_EQ(record.aimPoint.lengthSquared(), 0.0f);
  EXPECT_EQ(record.direct, 0);
  EXPECT_EQ(data.afterburner, 1.0f);
  // 2 * 30 = 60, squared 3600, so it can be compared with the squared length of the velocity.
  EXPECT_FLOAT_EQ(data.speed, 3600.0f);  // kept squared
  EXPECT_EQ(drain(), (Messages{{8, 1.0f}}));
  EXPECT_FALSE(hold.update(kStep));
  // Each axis goes out under its own id, yaw (2) before pitch (1). Message 9 comes first, and just
  // while the ship is too slow: at rest 0 is below 3600.
  EXPECT_EQ(drain(), (Messages{{9, 1.0f}, {2, 0.2f}, {1, 0.1f}, {3, 0.3f}, {4, 0.4f}, {5, 0.5f}}));
  // Fast enough: no afterburner.
  ship->setVelocity(Vector(0, 0, 61));
  EXPECT_FALSE(hold.update(kStep));
  EXPECT_EQ(drain().size(), 5u);
  EXPECT_TRUE(hold.update(kStep));
  // Three steps less the duration of 2.5 leave 0.5: the timer keeps the excess when it fires. The
  // finishing update posts no axes.
  EXPECT_FLOAT_EQ(data.elapsed, 0.5f * kStep);
  EXPECT_TRUE(drain().empty());
}

TEST_F(ManeuverTest, NoEnginesDivideNothing) {
  Lists lists;
  lists[0] = {"yoyo", "flee", "attackflee"};
  Ship* ship = pilot(lists, false);
  ASSERT_EQ(ship->getEngines(), nullptr);
  SpaceObject* t = target({0, 0, -60});
  t->setVelocity(Vector(0, 0, 10));
  auto* yoyo = static_cast<YoyoManeuver*>(start(ship, 0, 0, t));
  EXPECT_FLOAT_EQ(yoyo->getReferenceSpeed(), 12.0f);  // 1.2 x the target's speed
  yoyo->replace(2, -1.0f, TurnData::kPitchAxis);
  auto* turn = static_cast<TurnData*>(stack().topData());
  EXPECT_EQ(turn->afterburner, 0.0f);
  // Throttle and afterburner are ratios to the engines' speed, so with no engines a division would
  // bring infinity or NaN into the data.
  EXPECT_TRUE(std::isfinite(turn->speed));
  // No engines, no throttle for the parts.
  for (const auto& m : drain()) EXPECT_NE(m.first, Maneuver::kMessageThrottleSet);
  stack().clear();
  Maneuver* flee = start(ship, 0, 1, t);
  EXPECT_FALSE(flee->update(kStep));
  const SteeringRecord& record = control->getSteering(PoweredControl::kManeuverSteering);
  EXPECT_EQ(record.velocity.z, 0.0f);
  EXPECT_FLOAT_EQ(record.aimPoint.z, 6000.0f);  // away from the target
}

TEST_F(ManeuverTest, AttackFleeWithoutGunsRunsTo500) {
  Lists lists;
  lists[0] = {"attackflee"};
  Ship* ship = pilot(lists);
  struct Case {
    float distance;
    bool finished;
  };
  // The design compared the squared distance with 500: done beyond 22.4.
  const Case cases[] = {{30.0f, false}, {499.0f, false}, {501.0f, true}};
  for (const Case& c : cases) {
    stack().clear();
    SpaceObject* t = target({0, 0, c.distance});
    Maneuver* flee = start(ship, 0, 0, t);
    EXPECT_EQ(flee->update(kStep), c.finished) << c.distance;
  }
  // The upper limit is inclusive: 100 applies, 100.5 does not.
  EXPECT_TRUE(listed(ship, 0, 0)->isApplicable(nullptr, 100.0f, 0, 0, 100));
  EXPECT_FALSE(listed(ship, 0, 0)->isApplicable(nullptr, 100.5f, 0, 0, 100.5f));
}

TEST_F(ManeuverTest, TimedManeuversFinishWhenTheTimerFires) {
  Lists lists;
  lists[0] = {"flee"};
  lists[5] = {"flee"};
  lists[1] = {"launchchaff"};
  Ship* ship = pilot(lists);
  SpaceObject* t = target({0, 0, 300});
  const struct {
    int32_t list;
    int32_t steps;
  } cases[] = {{0, 96}, {5, 48}};  // 3 s and 1.5 s at 32 steps a second
  // The same maneuver runs half as long from list 5, so the list index sets its time: 3 * 32 = 96
  // steps against 1.5 * 32 = 48. All updates but the last must report not finished.
  for (const auto& c : cases) {
    stack().clear();
    Maneuver* flee = start(ship, c.list, 0, t);
    for (int32_t i = 1; i < c.steps; ++i) ASSERT_FALSE(flee->update(kStep)) << i;
    EXPECT_TRUE(flee->update(kStep));
  }
  // Chaff: finished at once.
  EXPECT_TRUE(start(ship, 1, 0, t)->update(kStep));
  // No target: finished.
  stack().clear();
  EXPECT_TRUE(start(ship, 0, 0, nullptr)->update(kStep));
}

TEST_F(ManeuverTest, ComponentRunBreaksOffAtAQuarterOfTheMissileRange) {
  Lists lists;
  lists[0] = {"componentattack"};
  lists[4] = {"flee"};
  Ship* ship = pilot(lists);
  struct Case {
    float distance;
    int32_t kind;
    bool breaksOff;
  };
  // No missile system: M = 12000 (a quarter 3000); no guns: G = 500 (125).
  const Case cases[] = {
      {2900.0f, OBJECT_CAPSHIP_COMPONENT, true},
      {3100.0f, OBJECT_CAPSHIP_COMPONENT, false},
      {120.0f, OBJECT_TURRET, true},
      {130.0f, OBJECT_TURRET, false},
  };
  for (const Case& c : cases) {
    stack().clear();
    // Breaking off leaves the current list at 4, and start() does not set it, so each case begins
    // again from 0.
    control->setCurrentManeuverList(0);
    SpaceObject* t = target({0, 0, c.distance}, c.kind);
    auto* run = static_cast<ComponentAttackManeuver*>(start(ship, 0, 0, t));
    EXPECT_EQ(run->getPhase(), ComponentAttackManeuver::kClimb);
    EXPECT_EQ(run->missileRange(), 12000.0f);
    EXPECT_EQ(run->gunRange(), 500.0f);
    // Init begins with the climb; the phase is set by hand to reach the break-off check without
    // flying there.
    run->setPhase(ComponentAttackManeuver::kRun);
    // False even when it breaks off: the top is then the flee maneuver, which the caller must not
    // pop.
    EXPECT_FALSE(run->update(kStep));
    EXPECT_EQ(control->getCurrentManeuverList(), c.breaksOff ? 4 : 0) << c.distance;
    EXPECT_EQ(stack().topManeuver(), c.breaksOff ? listed(ship, 4, 0) : run) << c.distance;
  }
}

TEST_F(ManeuverTest, RunningPopsFinishedManeuversAndStartsTheNextPart) {
  Lists lists;
  lists[0] = {"barrelroll"};
  pilot(lists);
  ASSERT_TRUE(control->chooseManeuver(0, nullptr));
  EXPECT_TRUE(control->runManeuver(kStep));  // the roll replaces itself
  ASSERT_EQ(stack().getTop(), 0);
  // 3 s of roll at 32 steps a second, then the stack is empty.
  for (int32_t i = 0; i < 96; ++i) {
    EXPECT_TRUE(control->runManeuver(kStep)) << i;
    // This ship is not in the world, so no step empties the queue; draining keeps 96 steps of
    // messages from piling up.
    drain();
  }
  EXPECT_TRUE(stack().isEmpty());
  EXPECT_FALSE(control->runManeuver(kStep));
}

// A control that records its fire decisions.
class RecordingControl : public PoweredControl {
 public:
  struct Decision {
    float cosine;
    float distance;
    SpaceObject* target;
  };
  // Does not call the base class, so no shot is fired and the arguments worked out by the attack
  // can be read afterwards.
  void fireWeapons(float cosine, float distance, SpaceObject* target) override {
    decisions.push_back({cosine, distance, target});
  }
  void chooseWeapons() override { ++choices; }
  std::vector<Decision> decisions;
  int32_t choices = 0;
};

// Like ManeuverTest but on the bullet fixture, for ships that need real guns and a gun range.
class ManeuverGunsTest : public BulletFixture {
 protected:
  void SetUp() override {
    BulletFixture::SetUp();
    ManeuverFactory::install();
    // Bullets are installed before gunship() loads a ship, as its guns refer to them.
    installBullets();
  }
  void TearDown() override {
    for (Object* object : objects) delete object;
    objects.clear();
    ManeuverFactory::remove();
    BulletFixture::TearDown();
  }
  Ship* gunship(const Lists& lists) {
    writeHull();
    databuild::ShipSource source = fighterSource();
    databuild::SystemSource guns;
    guns.kind = databuild::SystemSource::Kind::kGuns;
    guns.guns.barrels = {barrel(0, "dish")};
    // Added to the fighter's own systems, so the engines stay. Unlike pilot(), this sets no
    // available speed and drains nothing.
    source.systems.push_back(guns);
    source.maneuvers = lists;
    writeShip("gunship", source);
    auto* ship = new (MM_HERE) Ship("gunship", nullptr);
    ship->setName("gunship");
    objects.push_back(ship);
    control = new (MM_HERE) RecordingControl;
    ship->setControl(control);
    control->think(kStep);
    return ship;
  }
  SpaceObject* target(Vector position) {
    SpaceObject* object = makeObject("target", OBJECT_SHIP, 12, position);
    objects.push_back(object);
    return object;
  }

  std::vector<Object*> objects;
  RecordingControl* control = nullptr;
};

TEST_F(ManeuverGunsTest, AttackFiresOnTheCosineOfTheAimOffTheNose) {
  Lists lists;
  lists[0] = {"attack", "chaseattack"};
  Ship* ship = gunship(lists);
  ASSERT_GE(gunsOf(ship)->getRange(), 600.0f);  // every case within reach
  struct Case {
    int32_t maneuver;
    Vector at;
    float cosine;
  };
  // The design passed the raw forward component (300 here), which fired at
  // targets 45 degrees off the nose.
  const Case cases[] = {
      {0, {0, 0, 300}, 1.0f},
      {0, {300, 0, 300}, 0.70710678f},
      {0, {0, -400, 300}, 0.6f},
      {1, {600, 0, 600}, 0.70710678f},  // beyond 0.75 of the gun range
  };
  for (const Case& c : cases) {
    control->decisions.clear();
    control->choices = 0;
    SpaceObject* t = target(c.at);
    Maneuver* attack = ship->getManeuvers(0).maneuvers[c.maneuver];
    // Not pushed on the stack: these attacks steer and fire themselves and are not replaced by
    // parts.
    attack->init(t, &control->getSteering(PoweredControl::kManeuverSteering), nullptr);
    EXPECT_FALSE(attack->update(kStep));
    ASSERT_EQ(control->decisions.size(), 1u);
    EXPECT_NEAR(control->decisions[0].cosine, c.cosine, 1e-3f) << c.at.x << " " << c.at.y;
    EXPECT_NEAR(control->decisions[0].distance, std::sqrt(c.at.lengthSquared()), 1e-2f);
    EXPECT_EQ(control->decisions[0].target, t);
    // Weapons are chosen once and fired once per update.
    EXPECT_EQ(control->choices, 1);
  }
}

TEST_F(ManeuverGunsTest, ChaseAttackKeepsThreeQuartersOfTheGunRange) {
  Lists lists;
  lists[5] = {"chaseattack"};
  Ship* ship = gunship(lists);
  const float keep = 0.75f * gunsOf(ship)->getRange();
  Maneuver* chase = ship->getManeuvers(5).maneuvers[0];
  SteeringRecord& record = control->getSteering(PoweredControl::kManeuverSteering);
  chase->init(target({0, 0, keep + 100.0f}), &record, nullptr);
  EXPECT_FALSE(chase->update(kStep));
  // The range vector holds what is left to close, not the whole distance: (keep + 100) - keep =
  // 100. One unit inside the keeping distance the chase is finished.
  EXPECT_NEAR(record.rangeVector.z, 100.0f, 0.05f);
  chase->init(target({0, 0, keep - 1.0f}), &record, nullptr);
  EXPECT_TRUE(chase->update(kStep));
}

// Runs the top maneuver in its process step, as the fighter AI does.
class ManeuverRunner : public PoweredControl {
 public:
  void process() override {
    // The control's own step comes first, then the top maneuver with the same step time.
    SpaceControl::process();
    runManeuver(getStepTime());
  }
};

class ManeuverFlightTest : public ManeuverTest {
 protected:
  // The test fighter in the world under the runner on the idle script.
  Ship* flier() {
    writeShip("flier", fighterSource());
    // Not added to `objects`: the world holds this ship, and the test takes it out through
    // removeObject.
    auto* ship = new (MM_HERE) Ship("flier", nullptr);
    ship->setName("flier");
    auto* runner = new (MM_HERE) ManeuverRunner;
    ship->setControl(runner);
    control = runner;
    // The test calls flier() once for each case, but the mission code is loaded just the first
    // time.
    if (resolver->missionCode == nullptr) missionCode(kIdleScript);
    runner->getProgram()->start(function("Idle"));
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    steps(2);
    return ship;
  }
};

TEST_F(ManeuverFlightTest, TheEnginesFlyEachTurnToItsGoal) {
  struct Case {
    int32_t axis;
    float degrees;
  };
  const Case cases[] = {{TurnData::kYawAxis, 40.0f},  {TurnData::kYawAxis, -40.0f}, {TurnData::kPitchAxis, 60.0f},
                        {TurnData::kPitchAxis, -60.0f}, {TurnData::kRollAxis, 90.0f}, {TurnData::kRollAxis, -90.0f}};
  for (const Case& c : cases) {
    // A fresh ship for each case, so every turn starts from the same attitude and without spin
    // left over from the one before.
    Ship* ship = flier();
    auto* turn = new (MM_HERE) TurnManeuver("Turn", ship);
    auto* data = ManeuverStack::newData<TurnData>();
    data->axis = c.axis;
    data->angle = c.degrees * kDegrees;
    // From here on the stack has both the turn and its data; the test deletes neither.
    ASSERT_TRUE(stack().push(turn, data));
    turn->init(nullptr, &control->getSteering(PoweredControl::kManeuverSteering), data);
    // Copied before flying, because the data may be gone once the stack has popped the finished
    // turn.
    const Xform goal = data->goal;
    int32_t n = 0;
    // At most 160 steps, 5 seconds at 32 a second, so a turn that does not end fails the check
    // below and does not hang the test.
    while (!stack().isEmpty() && n < 5 * 32) {
      steps(1);
      ++n;
    }
    EXPECT_TRUE(stack().isEmpty()) << c.axis << " " << c.degrees;
    // Within a few degrees of the goal, overshoot included.
    Vector forward;
    Vector goalForward;
    ship->getWorld().getForward(forward);
    goal.getForward(goalForward);
    // The up vector is compared as well, because a roll leaves the forward vector where it was and
    // would pass on that check alone. Up is the second column of the matrix, elements 1, 5 and 9.
    const Vector up(ship->getWorld().m[1], ship->getWorld().m[5], ship->getWorld().m[9]);
    const Vector goalUp(goal.m[1], goal.m[5], goal.m[9]);
    // cos(10 degrees) is 0.985, so each vector has to lie within 10 degrees of its goal.
    EXPECT_GT(forward.dot(goalForward), std::cos(10.0f * kDegrees)) << c.axis << " " << c.degrees;
    EXPECT_GT(up.dot(goalUp), std::cos(10.0f * kDegrees)) << c.axis << " " << c.degrees;
    SpaceflightWorld::removeObject(ship, SpaceflightWorld::kShips, true);
  }
}

}  // namespace
