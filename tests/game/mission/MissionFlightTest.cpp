// The mission's flight state with the flight screen on the demo mission's
// sector ("patrol.sct", built from its file): what a flight starts with,
// the takeoff the demo mission asks for, the hit points a flight leaves,
// and the two ways it ends: the end request (which ends the mission, and
// the series goes on) and the landing at the second nav sphere's carrier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine/Crc.h"
#include "engine/graphics/ObjectList.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CLandingSequence.h"
#include "game/flight/CStarCamera.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/Formation.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PlayerControl.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/TakeoffSequence.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/CampaignFixture.h"

namespace {

// The demo sector (tools/databuild DemoSector) and its scripts (DemoCampaign).
constexpr int32_t kPlayerSide = 0;
constexpr int32_t kHostileWingSize = 2;
constexpr float kArrivalDistance = 600.0f;
// The player's script lands him within this distance of "landing".
constexpr float kLandingDistance = 2000.0f;
// The scripts look once a second: more frames than that.
constexpr int kScriptSecond = 40;

int32_t numberOf(const char* name) { return int32_t(crcString(name)); }

// The demo mission, started afresh by its series whenever it ends.
constexpr const char* kLoopSeries =
    "program SeriesMain\nmission demo.mis\nfunction SeriesMain\n  _Assign_Fi s0, 0\ntop:\n  MCP_RunMission s0\n"
    "  _Goto top\nend\n";

class MissionFlightTest : public CampaignFixture {
 protected:
  // The demo campaign (or the looping series) up to its flight: the rooms
  // left, the briefing done.
  void flyDemo(bool loop = false) {
    writeDemoCampaign();
    if (loop) writeSeries("loop", kLoopSeries);
    new (MM_HERE) CMcp(loop ? "loop" : "demo", true);
    frames(3);
    leaveRooms();
    leaveBriefing();
    ASSERT_NE(mission(), nullptr);
    ASSERT_EQ(mission()->getState(), CMission::kSpaceflight);
    ASSERT_NE(CSpaceflight::getPlayerShip(), nullptr);
    // The objects' scripts set their sides and wake them.
    frames(3);
  }
  static CapitalShip* carrier(const char* name) {
    Object* object = ObjectRegistry::findByNumber(numberOf(name));
    return object != nullptr ? dynamic_cast<CapitalShip*>(object) : nullptr;
  }
  static SpaceObject* named(const char* name) {
    ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
    for (int32_t i = 0; i < ships->getCount(); ++i) {
      if (ships->get(i)->getName() != nullptr && std::string(ships->get(i)->getName()) == name)
        return SpaceObject::from(ships->get(i));
    }
    return nullptr;
  }
  static Vector positionOf(const Object* object) {
    Vector position;
    object->getWorld().getPosition(position);
    return position;
  }
  static void moveTo(Object* object, const Vector& at) {
    object->localTransform().m[3] = at.x;
    object->localTransform().m[7] = at.y;
    object->localTransform().m[11] = at.z;
    object->updateWorldTransform();
  }
  // Frames until the flight has stopped (at most n); the frames it took.
  static int runUntilStopped(int n) {
    int i = 0;
    for (; i < n && !CSpaceflight::isFlightStopped(); ++i) frame();
    return i;
  }
};
using MissionFlightDeathTest = MissionFlightTest;

TEST_F(MissionFlightTest, AFlightStartsWithItsViewsThePlayerTheWingsTheCarriersAndTwoNavSpheres) {
  flyDemo();
  CSpaceflight* flight = mission()->getSpaceflight();
  ASSERT_NE(flight, nullptr);
  EXPECT_EQ(IoWinManager::stackTop(), flight);
  EXPECT_TRUE(exists("replay.wsg"));
  for (int32_t view = 0; view < CSpaceflight::kViewCount; ++view)
    EXPECT_NE(CSpaceflight::getView(view), nullptr) << view;
  EXPECT_EQ(CSpaceflight::getCurrentView(), CSpaceflight::kCockpitView);
  EXPECT_EQ(CStarCamera::getSkyElementCount(), 3);

  // The player flies under his own control, with a wingman in his wing.
  Ship* player = CSpaceflight::getPlayerShip();
  EXPECT_NE(dynamic_cast<PlayerControl*>(player->getControl()), nullptr);
  EXPECT_EQ(player->getSide(), kPlayerSide);
  SpaceObject* wingman = named("wingman");
  ASSERT_NE(wingman, nullptr);
  EXPECT_TRUE(Formation::sameWing(player, wingman));
  EXPECT_EQ(Formation::getWingSize(Formation::nameCrc(player)), 2);
  // Two hostile wings of two.
  for (const char* leader : {"bandit1", "bandit3"}) {
    SpaceObject* ship = named(leader);
    ASSERT_NE(ship, nullptr) << leader;
    EXPECT_TRUE(ship->isHostileTo(player)) << leader;
    EXPECT_TRUE(Formation::isWingLeader(ship)) << leader;
    EXPECT_EQ(Formation::getWingSize(Formation::nameCrc(ship)), kHostileWingSize) << leader;
  }
  // The friendly carriers: the launch carrier at the first nav sphere, the
  // landing carrier at the centre of the second.
  CapitalShip* launch = carrier("carrier");
  CapitalShip* landing = carrier("landing");
  ASSERT_NE(launch, nullptr);
  ASSERT_NE(landing, nullptr);
  EXPECT_FALSE(launch->isHostileTo(player));
  EXPECT_FALSE(landing->isHostileTo(player));

  // The main sphere and two nav spheres; the player's nav point is the
  // landing carrier's sphere, so the autopilot takes him there.
  EXPECT_EQ(SpaceflightWorld::getSphereCount(), 3);
  EXPECT_EQ(SpaceflightWorld::getCurrentSphere(), 2);
  for (int32_t slot : {1, 2}) {
    CActionSphere* sphere = SpaceflightWorld::getSphere(slot);
    ASSERT_NE(sphere, nullptr) << slot;
    EXPECT_TRUE(sphere->installed) << slot;
    EXPECT_EQ(sphere->sphereIndex, slot);
    EXPECT_FLOAT_EQ(sphere->arrivalDistance, kArrivalDistance);
  }
  CActionSphere* first = SpaceflightWorld::getSphere(1);
  CActionSphere* second = SpaceflightWorld::getSphere(2);
  EXPECT_LT(first->distanceSquaredTo(positionOf(player)), first->radius * first->radius);
  EXPECT_LT(first->distanceSquaredTo(positionOf(launch)), first->radius * first->radius);
  EXPECT_LT(second->distanceSquaredTo(positionOf(landing)), 1.0f);
  // The autopilot stops within the landing reach, so its arrival lands.
  EXPECT_LT(second->arrivalDistance, kLandingDistance);
}

TEST_F(MissionFlightTest, TheDemoFlightTakesOffFromItsLaunchCarrier) {
  TakeoffSequence::install();
  flyDemo();
  // The mission's flight function asked for the launch from "carrier".
  EXPECT_EQ(CMission::takeoffRequested, 1);
  EXPECT_EQ(CMission::takeoffShipNumber, numberOf("carrier"));
  EXPECT_TRUE(TakeoffSequence::isRunning());
}

TEST_F(MissionFlightDeathTest, ATakeoffFromAShipThatIsNotThereIsFatal) {
  writeFlightData();
  writeSeries("one", "program SeriesMain\nmission m.mis\nfunction SeriesMain\n  _Assign_Fi s0, 0\n  MCP_RunMission s0\nend\n");
  writeMission("m.mis",
               "program Main\nsector patrol.sct\nfunction Main\n  _Assign_Fi s0, 3\n  MS_ShowTakeoffSequence s0\n"
               "  _Assign_Fi s0, 0\n  MS_RunSpaceflight s0\nend\n" +
               demoSectorPrograms());
  writeLayout("1 m.mis\n");
  EXPECT_EXIT(
      {
        new (MM_HERE) CMcp("one", true);
        frames(6);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "DB: CMission::update baseShip not found for takeoff sequence");
}

TEST_F(MissionFlightTest, TheEndRequestStopsTheFlightAfterItsTimeAndTheSeriesGoesOn) {
  flyDemo(true);
  // These frames are not drawn, and the cockpit takes its messages off its
  // queue only when it is drawn: an outside view flies the long wait.
  CSpaceflight::switchView(CSpaceflight::kChaseView, nullptr);
  frames(10);
  CSpaceflight::requestEnd(5.0f);
  // 140 frames are less than 5 s, 180 more.
  frames(140);
  EXPECT_FALSE(CSpaceflight::isFlightStopped());
  EXPECT_EQ(mission()->getState(), CMission::kSpaceflight);
  frames(40);
  // The series controller ended the mission; the series starts it afresh,
  // in its rooms, with a flight of its own to come.
  ASSERT_NE(mission(), nullptr);
  EXPECT_EQ(mission()->getState(), CMission::kGameflow);
  EXPECT_EQ(mission()->getSpaceflight(), nullptr);
  EXPECT_EQ(flag("Flights"), 0);
  // The ended mission left from its flight; the new one went to its rooms.
  const std::vector<int> states = statesSeen();
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(std::vector<int>(states.end() - 2, states.end()), (std::vector<int>{1, 0}));
}

TEST_F(MissionFlightTest, FlyingUpToTheLandingCarrierLandsAndEndsTheFlight) {
  flyDemo(true);
  Ship* player = CSpaceflight::getPlayerShip();
  CapitalShip* landing = carrier("landing");
  ASSERT_NE(landing, nullptr);
  const Vector centre = positionOf(landing);

  // Outside the script's distance nothing happens; inside it the landing
  // starts, once.
  moveTo(player, centre + Vector(0.0f, 0.0f, kLandingDistance + 300.0f));
  frames(kScriptSecond);
  EXPECT_FALSE(CSFProgram::landingCreated);
  EXPECT_FALSE(CLandingSequence::isRunning());
  moveTo(player, centre + Vector(0.0f, 0.0f, kLandingDistance - 300.0f));
  frames(kScriptSecond);
  EXPECT_TRUE(CSFProgram::landingCreated);
  EXPECT_TRUE(CLandingSequence::isRunning());

  // The landing's end request ends the flight, and with it the mission; the
  // series goes on.
  EXPECT_LT(runUntilStopped(1200), 1200);
  frames(4);
  EXPECT_FALSE(CLandingSequence::isRunning());
  ASSERT_NE(mission(), nullptr);
  EXPECT_EQ(mission()->getState(), CMission::kGameflow);
}

struct HitPointCase {
  const char* name;
  float share;  // of the player's maximum
  int32_t percent;
};

class MissionFlightHitPointTest : public MissionFlightTest, public testing::WithParamInterface<HitPointCase> {};

TEST_P(MissionFlightHitPointTest, TheEndedFlightLeavesThePlayersHitPointsForTheProgram) {
  flyDemo();
  Ship* player = CSpaceflight::getPlayerShip();
  player->hitPoints = player->maxHitPoints * GetParam().share;
  endFlight(8);
  EXPECT_EQ(flag("Flights"), 1);
  EXPECT_EQ(flag("HitPoints"), GetParam().percent);
  EXPECT_FLOAT_EQ(mission()->getPlayerHitPointPercent(), float(GetParam().percent));
}

INSTANTIATE_TEST_SUITE_P(Table, MissionFlightHitPointTest,
                         testing::Values(HitPointCase{"threeQuarters", 0.75f, 75}, HitPointCase{"full", 1.0f, 100},
                                         HitPointCase{"aboveTheMaximum", 1.5f, 100},
                                         HitPointCase{"belowNothing", -0.25f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
