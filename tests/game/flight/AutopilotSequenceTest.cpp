#include "game/flight/CAutopilotSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "databuild/FormationWriter.h"
#include "engine/engine/Crc.h"
#include "engine/ui/IoWinEvent.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/Engines.h"
#include "game/flight/Formation.h"
#include "game/flight/FormationManager.h"
#include "game/flight/GunSystem.h"
#include "game/flight/PoweredControlFixture.h"

namespace {

constexpr float kFrame = 1.0f / 32.0f;
constexpr int32_t kPlayerSide = 1;
constexpr int32_t kHostileSide = 13;

#ifndef EXPECT_VECTOR_NEAR
#define EXPECT_VECTOR_NEAR(actual, expected, tolerance) \
  do {                                                  \
    const Vector a_ = (actual);                         \
    const Vector e_ = (expected);                       \
    EXPECT_NEAR(a_.x, e_.x, tolerance);                 \
    EXPECT_NEAR(a_.y, e_.y, tolerance);                 \
    EXPECT_NEAR(a_.z, e_.z, tolerance);                 \
  } while (false)
#endif

Vector positionOf(const Object* object) {
  Vector position;
  object->getWorld().getPosition(position);
  return position;
}

class AutopilotSequenceTest : public PoweredControlFixture {
 protected:
  void SetUp() override {
    PoweredControlFixture::SetUp();
    FormationManager::clearTable();
    player = flyer(nullptr, fighterSource(), Vector::zero, "player");
    player->sphereIndex = 0;
    Formation::addToWing(0, player);
    CSpaceflight::setPlayerShip(player);
    // Two nav spheres, as a mission's loader sets them up before the flight
    // starts (the world keeps the installed ones once, in list 6).
    for (int32_t slot = 1; slot <= 2; ++slot) {
      SpaceflightWorld::getSphere(slot)->installed = 1;
      SpaceflightWorld::getSphere(slot)->sphereIndex = slot;
    }
    SpaceflightWorld::buildSpheres();
  }
  void TearDown() override {
    delete autopilot;
    autopilot = nullptr;
    CSpaceflight::setPlayerShip(nullptr);
    FormationManager::remove();
    FormationManager::clearTable();
    PoweredControlFixture::TearDown();
  }

  // The sphere of the slot (1 or 2) numbered, at a place, shown.
  static CActionSphere* sphere(int32_t slot, Vector position, float radius, float arrival = 0.0f,
                               int32_t number = -1) {
    CActionSphere* s = SpaceflightWorld::getSphere(slot);
    s->hidden = 0;
    s->interceptPlayer = 0;
    s->sphereIndex = number < 0 ? slot : number;
    s->radius = radius;
    s->arrivalDistance = arrival;
    s->localTransform().m[3] = position.x;
    s->localTransform().m[7] = position.y;
    s->localTransform().m[11] = position.z;
    s->updateWorldTransform();
    return s;
  }
  static void hide(CActionSphere* s, bool intercept = true) {
    s->hidden = 1;
    s->interceptPlayer = intercept ? 1 : 0;
  }
  // The current nav: sphere 1 far ahead of the player.
  CActionSphere* nav(Vector position = Vector(0.0f, 0.0f, 10000.0f), float arrival = 500.0f) {
    CActionSphere* s = sphere(1, position, 1000.0f, arrival);
    SpaceflightWorld::setCurrentSphere(1);
    return s;
  }
  // A friendly wing leader with an escort offset.
  Ship* leader(const char* name, Vector offset, int32_t side = kPlayerSide, Vector at = Vector(0, 0, 3000)) {
    Ship* s = flyer(nullptr, fighterSource(), at, name);
    s->setSide(side);
    s->sphereIndex = 0;
    Formation::addToWing(0, s);
    control->setOffset(offset);
    return s;
  }
  CAutopilotSequence* start() {
    autopilot = new (MM_HERE) CAutopilotSequence;
    return autopilot;
  }
  // Frames of 1/32 s until the autopilot answers 2 (then it is deleted);
  // the number of frames, or -1 past the limit.
  int32_t runToEnd(int32_t limit = 1000, bool stepWorld = false) {
    for (int32_t frame = 1; frame <= limit; ++frame) {
      if (stepWorld) steps(1);
      if (autopilot->advance(kFrame) == IWR_DELETE_PASS) {
        delete autopilot;
        autopilot = nullptr;
        return frame;
      }
    }
    return -1;
  }

  Ship* player = nullptr;
  CAutopilotSequence* autopilot = nullptr;
  std::vector<uint8_t> formationBytes;
};

// ---------------------------------------------------------------------------
// Duration and escorts

TEST_F(AutopilotSequenceTest, TheCruiseLastsFiveSecondsAndAQuarterPerEscortUpToTwenty) {
  struct Case {
    int32_t leaders;
    int32_t escorts;
    int32_t frames;  // of 1/32 s
  };
  const Case cases[] = {{0, 0, 160}, {4, 4, 192}, {20, 20, 320}, {24, 20, 320}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaders);
    nav();
    std::vector<Ship*> ships;
    for (int32_t i = 0; i < c.leaders; ++i)
      ships.push_back(leader(("escort" + std::to_string(i)).c_str(), Vector(float(20 * (i + 1)), 0.0f, 0.0f)));
    start();
    EXPECT_EQ(CAutopilotSequence::getEscortCount(), c.escorts);
    EXPECT_FLOAT_EQ(autopilot->getDurationTimer().period, 5.0f + 0.25f * float(c.escorts));
    EXPECT_TRUE(CAutopilotSequence::isRunning());
    EXPECT_EQ(runToEnd(), c.frames);
    EXPECT_FALSE(CAutopilotSequence::isRunning());
    for (Ship* s : ships) SpaceflightWorld::removeObject(s, SpaceflightWorld::kShips, true);
  }
}

// Leaders take the player's place moved by their escort offset, wing members
// their slot at their leader; hostile ships, leaders without an offset and
// ships without a wing stay where they are and out of the list.
TEST_F(AutopilotSequenceTest, EscortsFormUpAroundThePlayer) {
  databuild::FormationsSource formations;
  formations.formations.push_back(databuild::veeFormation(4, 5));
  formationBytes = databuild::formationFile(formations);
  Iff iff;
  iff.setBuffer(false, formationBytes.data(), int32_t(formationBytes.size()));
  ASSERT_TRUE(FormationManager::load(iff));
  nav();
  player->localTransform().m[3] = 100.0f;
  player->updateWorldTransform();

  databuild::ShipSource veeLeader = fighterSource();
  veeLeader.formationClass = 4;
  Ship* alpha = flyer(nullptr, veeLeader, Vector(0, 0, 3000), "alpha");
  alpha->sphereIndex = 0;
  Formation::addToWing(0, alpha);
  control->setOffset(Vector(50.0f, 0.0f, 0.0f));
  Ship* beta = flyer(nullptr, fighterSource(), Vector(0, 0, 4000), "beta");
  Formation::addToWing(crcString("alpha"), beta);
  Ship* hostile = leader("hostile", Vector(30.0f, 0.0f, 0.0f), kHostileSide);
  Ship* idle = leader("idle", Vector::zero);
  Ship* loner = flyer(nullptr, fighterSource(), Vector(0, 0, 5000), "loner");

  start();
  ASSERT_EQ(CAutopilotSequence::getEscortCount(), 2);
  EXPECT_EQ(CAutopilotSequence::getEscort(0), alpha);
  EXPECT_EQ(CAutopilotSequence::getEscort(1), beta);
  EXPECT_EQ(CAutopilotSequence::getEscort(2), nullptr);
  EXPECT_VECTOR_NEAR(positionOf(alpha), Vector(150.0f, 0.0f, 0.0f), 1e-3f);
  Vector aim;
  Vector slot;
  ASSERT_TRUE(Formation::getSlotPoints(crcString("alpha"), beta, aim, slot));
  EXPECT_VECTOR_NEAR(positionOf(beta), positionOf(alpha) + slot, 1e-3f);
  for (Ship* s : {alpha, beta}) {
    auto* c = dynamic_cast<PoweredControl*>(s->getControl());
    EXPECT_EQ(c->aiMode, 1);
    EXPECT_EQ(c->getManeuverStack().getTop(), -1);
    EXPECT_VECTOR_NEAR(s->getVelocity(), Vector(0.0f, 0.0f, 50.0f), 1e-4f);
    EXPECT_TRUE(s->getEngines()->isExternallyDriven());
  }
  EXPECT_VECTOR_NEAR(player->getVelocity(), Vector(0.0f, 0.0f, 50.0f), 1e-4f);
  EXPECT_VECTOR_NEAR(positionOf(hostile), Vector(0, 0, 3000), 1e-3f);
  EXPECT_VECTOR_NEAR(positionOf(idle), Vector(0, 0, 3000), 1e-3f);
  EXPECT_VECTOR_NEAR(positionOf(loner), Vector(0, 0, 5000), 1e-3f);
}

// The cruise holds the player to its heading at 50 units a second while the
// world moves it, however the ship was turned meanwhile.
TEST_F(AutopilotSequenceTest, TheCruiseKeepsTheHeadingAndSpeed) {
  nav();
  start();
  player->yaw(0.5f);
  player->setVelocity(Vector(10.0f, 0.0f, 0.0f));
  EXPECT_EQ(autopilot->advance(kFrame), IWR_PASS);
  Vector forward;
  player->getWorld().getForward(forward);
  EXPECT_VECTOR_NEAR(forward, Vector(0.0f, 0.0f, 1.0f), 1e-5f);
  EXPECT_VECTOR_NEAR(player->getVelocity(), Vector(0.0f, 0.0f, 50.0f), 1e-4f);
}

// The world runs on under the cruise: an escort destroyed meanwhile drops
// out of the list's reach, and the cruise carries the others.
TEST_F(AutopilotSequenceTest, AnEscortDestroyedDuringTheCruiseIsLeftOut) {
  nav();
  Ship* first = leader("first", Vector(30.0f, 0.0f, 0.0f));
  Ship* second = leader("second", Vector(-30.0f, 0.0f, 0.0f));
  start();
  ASSERT_EQ(CAutopilotSequence::getEscortCount(), 2);
  ASSERT_TRUE(SpaceflightWorld::removeObject(first, SpaceflightWorld::kShips, true));
  second->setVelocity(Vector::zero);
  EXPECT_EQ(autopilot->advance(kFrame), IWR_PASS);
  EXPECT_EQ(CAutopilotSequence::getEscort(0), nullptr);
  EXPECT_EQ(CAutopilotSequence::getEscort(1), second);
  EXPECT_VECTOR_NEAR(second->getVelocity(), Vector(0.0f, 0.0f, 50.0f), 1e-4f);
  EXPECT_EQ(runToEnd(), 175);
}

TEST_F(AutopilotSequenceTest, OnlyTheShutdownPassesEverythingElseIsSwallowed) {
  nav();
  start();
  IoWinEvent shutdown;
  shutdown.type = IWE_SHUTDOWN;
  IoWinEvent key;
  key.type = IWE_KEY_UP;
  key.code = 1;
  EXPECT_EQ(autopilot->processEvent(&shutdown), IWR_DELETE_PASS);
  EXPECT_EQ(autopilot->processEvent(&key), IWR_HANDLED);
}

// ---------------------------------------------------------------------------
// The path ahead

TEST_F(AutopilotSequenceTest, ABlockedPathIsClearedUpwardTenUnitsAtATime) {
  nav();
  const float playerRadius = player->getRadius();
  struct Case {
    const char* what;
    int32_t list;
    float radius;
    float z;
    float expectedY;
  };
  // Blocked while the player is below the reach (radius + player radius).
  const float reach = 20.0f + playerRadius;
  const Case cases[] = {
      {"a ship ahead", SpaceflightWorld::kShips, 20.0f, 200.0f, 10.0f * std::ceil(reach / 10.0f)},
      {"a missile ahead", SpaceflightWorld::kMissiles, 20.0f, 450.0f, 10.0f * std::ceil(reach / 10.0f)},
      {"beyond 500 units", SpaceflightWorld::kShips, 20.0f, 500.0f + reach, 0.0f},
      {"never clear: 100 shifts", SpaceflightWorld::kShips, 5000.0f, 200.0f, 1000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->localTransform() = Xform::identity;
    player->updateWorldTransform();
    SpaceObject* block = makeObject("block", c.list == SpaceflightWorld::kShips ? OBJECT_SHIP : OBJECT_MISSILE, 12,
                                    Vector(0.0f, 0.0f, c.z));
    giveSphere(block, c.radius);
    ASSERT_TRUE(SpaceflightWorld::addObject(block, c.list));
    start();
    EXPECT_NEAR(positionOf(player).y, c.expectedY, 1e-3f);
    EXPECT_EQ(positionOf(player).x, 0.0f);
    EXPECT_EQ(positionOf(player).z, 0.0f);
    delete autopilot;
    autopilot = nullptr;
    SpaceflightWorld::removeObject(block, c.list, true);
  }
}

// ---------------------------------------------------------------------------
// The jump

// The player and every friendly ship of no sphere move by the same offset;
// the player, itself such a ship, moves once and ends at the arrival point.
TEST_F(AutopilotSequenceTest, TheJumpEndsAtTheArrivalPointAndMovesThePlayerOnce) {
  nav(Vector(0.0f, 0.0f, 10000.0f), 500.0f);
  Ship* friendNoSphere = flyer(nullptr, fighterSource(), Vector(3000.0f, 0.0f, 0.0f), "friend");
  friendNoSphere->sphereIndex = 0;
  Ship* friendInSphere = flyer(nullptr, fighterSource(), Vector(-3000.0f, 0.0f, 0.0f), "held");
  friendInSphere->sphereIndex = 2;
  Ship* enemy = flyer(nullptr, fighterSource(), Vector(0.0f, 3000.0f, 0.0f), "enemy");
  enemy->sphereIndex = 0;
  enemy->setSide(kHostileSide);
  start();
  ASSERT_EQ(runToEnd(), 160);
  EXPECT_VECTOR_NEAR(positionOf(player), Vector(0.0f, 0.0f, 9500.0f), 1e-2f);
  EXPECT_VECTOR_NEAR(positionOf(friendNoSphere), Vector(3000.0f, 0.0f, 9500.0f), 1e-2f);
  EXPECT_VECTOR_NEAR(positionOf(friendInSphere), Vector(-3000.0f, 0.0f, 0.0f), 1e-2f);
  EXPECT_VECTOR_NEAR(positionOf(enemy), Vector(0.0f, 3000.0f, 0.0f), 1e-2f);
  Vector forward;
  player->getWorld().getForward(forward);
  EXPECT_VECTOR_NEAR(forward, Vector(0.0f, 0.0f, 1.0f), 1e-6f);
}

// With the world moving everyone during the cruise, the arrival point is
// still where the player ends, off the centre towards where it came from.
TEST_F(AutopilotSequenceTest, TheJumpEndsAtTheArrivalPointWhileTheWorldRuns) {
  nav(Vector(0.0f, 0.0f, 10000.0f), 500.0f);
  player->yaw(0.3f);
  start();
  ASSERT_EQ(runToEnd(1000, true), 160);
  EXPECT_NEAR(std::sqrt(Vector::distance(positionOf(player), Vector(0.0f, 0.0f, 10000.0f))), 500.0f, 1e-2f);
  EXPECT_LT(positionOf(player).z, 10000.0f);
}

// A player at the target's centre has no direction: no fatal report, and it
// comes out on the sphere's backward axis at the arrival distance.
TEST_F(AutopilotSequenceTest, APlayerAtTheTargetsCentreArrivesOnItsBackwardAxis) {
  CActionSphere* target = nav(Vector::zero, 100.0f);
  target->yaw(1.5707964f);  // forward along +x
  ASSERT_EQ(positionOf(player).lengthSquared(), 0.0f);
  start();
  EXPECT_EQ(autopilot->getTargetSphere(), 1);
  ASSERT_EQ(runToEnd(), 160);
  EXPECT_VECTOR_NEAR(positionOf(player), Vector(-100.0f, 0.0f, 0.0f), 1e-3f);
}

// ---------------------------------------------------------------------------
// The hidden-sphere check

TEST_F(AutopilotSequenceTest, AHiddenInterceptingSphereOnTheWayBecomesTheTarget) {
  struct Case {
    const char* what;
    Vector centre;
    float radius;
    bool hidden;
    bool intercept;
    Vector player;
    int32_t number;  // -1: the slot's
    int32_t expected;
  };
  const Case cases[] = {
      {"on the way", {0, 0, 3000}, 600, true, true, {0, 0, 0}, -1, 2},
      {"shown", {0, 0, 3000}, 600, false, true, {0, 0, 0}, -1, 1},
      {"not intercepting", {0, 0, 3000}, 600, true, false, {0, 0, 0}, -1, 1},
      // Points 2000 and 3000 lie exactly on the edge: outside.
      {"marched along its edge", {0, 0, 2500}, 500, true, true, {0, 0, 0}, -1, 1},
      // The march starts 1000 units out; its last point may lie beyond T.
      {"behind the player", {0, 0, -700}, 600, true, true, {0, 0, 0}, -1, 1},
      {"just past the target", {0, 0, 10500}, 100, true, true, {0, 0, 500}, -1, 2},
      // The player's own sphere never intercepts it, whatever its slot.
      {"around the player", {0, 0, 0}, 1500, true, true, {0, 0, 0}, -1, 1},
      {"around the player, numbered apart from its slot", {0, 0, 0}, 1500, true, true, {0, 0, 0}, 7, 1},
      // A player exactly on the edge is outside it.
      {"with the player on its edge", {0, 0, 1500}, 1500, true, true, {0, 0, 0}, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nav(Vector(0.0f, 0.0f, 10000.0f));
    CActionSphere* hidden = sphere(2, c.centre, c.radius, 0.0f, c.number);
    hidden->hidden = c.hidden ? 1 : 0;
    hidden->interceptPlayer = c.intercept ? 1 : 0;
    player->localTransform() = Xform::identity;
    player->localTransform().m[11] = c.player.z;
    player->updateWorldTransform();
    start();
    EXPECT_EQ(autopilot->getTargetSphere(), c.expected);
    delete autopilot;
    autopilot = nullptr;
  }
}

// The jump stops at the intercepting sphere's arrival point.
TEST_F(AutopilotSequenceTest, TheJumpStopsAtTheInterceptingSphere) {
  nav(Vector(0.0f, 0.0f, 10000.0f));
  CActionSphere* trap = sphere(2, Vector(0.0f, 0.0f, 4000.0f), 800.0f, 300.0f);
  hide(trap);
  start();
  ASSERT_EQ(runToEnd(), 160);
  EXPECT_VECTOR_NEAR(positionOf(player), Vector(0.0f, 0.0f, 3700.0f), 1e-2f);
}

}  // namespace
