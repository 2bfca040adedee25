// The sector loader: a mission "m.mis" that flies its sector "s.sct" at
// once, with the sector file and the mission's own SCTR objects written by
// the data builder (SectorWriter), on the demo's flight data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "databuild/DemoCampaign.h"
#include "databuild/DemoCockpit.h"
#include "databuild/DemoSector.h"
#include "databuild/PropertyWriter.h"
#include "databuild/SectorWriter.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/ObjectList.h"
#include "game/flight/Armor.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CStarCamera.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/Formation.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/Planetoid.h"
#include "game/flight/PlayerControl.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/mission/CEventProgram.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/CampaignFixture.h"
#include "game/mission/SectorObjects.h"
#include "game/mission/StatisticsTracker.h"

namespace {

namespace key = databuild::property;
using databuild::SectorObject;
using databuild::SectorSource;

// The mission named here is the one writeSector() puts at mission/m.mis.
constexpr const char* kSeries =
    "program SeriesMain\nmission m.mis\nfunction SeriesMain\n  _Assign_Fi s0, 0\n  MCP_RunMission s0\nend\n";

// The objects' scripts: Idle waits for ever, Wake wakes its object first,
// Leave ends the flight.
constexpr const char* kMission = R"(program Main
sector s.sct
crcs
  player
  wingman
  bandit
  carrier
  nav1
  sun
  moon
end
function Main
  _Assign_Fi s0, 0
  MS_RunSpaceflight s0
  MS_Exit
end
function Idle
  _Assign_Fi s0, 1
idle:
  AI_WaitSeconds s0
  _Goto idle
end
function Wake
  _Assign_Fi s1, 1
  SF_ActivateSelf s1
  _Assign_Fi s0, 1
wake:
  AI_WaitSeconds s0
  _Goto wake
end
function Handler
  _Assign_Fi s1, 0
end
function Event1
  _Assign_Fi s1, 0
end
function Event2
  _Assign_Fi s1, 0
end
function Death
  _Assign_Fi s1, 0
end
function Leave
  SF_Exit
end
)";

// Kind 19 makes the player's ship. The x position is a parameter so that two players can be placed
// apart in one sector.
SectorObject player(float x = 0.0f) {
  SectorObject object = databuild::sectorObject("escort", "player", x, 0.0f, 0.0f, 19);
  // The Idle script never returns, so the flight goes on until something else ends it.
  object.name(key::kMainProgram, "Idle").i32(key::kPilotName, {7});
  return object;
}

// Kind 20 makes a fighter. Sphere 0 is the main sphere; with another number the fighter belongs to
// that action sphere and waits for it.
SectorObject fighter(const char* name, int32_t sphere = 0) {
  SectorObject object = databuild::sectorObject("bandit", name, 100.0f, 0.0f, 500.0f, 20);
  // The fighter starts dormant, and Wake is what brings it into the list of ships. With Idle it
  // would stay asleep.
  object.name(key::kMainProgram, "Wake").i32(key::kPilotName, {9}).i32(key::kStartNavPoint, {sphere});
  return object;
}

// Kind 24 makes a sky element together with its light. Flares 1 to 5 exist; a number such as 6
// gives a warning and no flare.
SectorObject heavenlyBody(int32_t lightType, int32_t flare) {
  SectorObject object = databuild::sectorObject("", "sun", -1000.0f, 500.0f, 1000.0f, 24);
  object.i32(key::kSkyObject, {3}).i32(key::kTypeLight, {lightType}).f32(key::kIntensity, {0.9f, 0.8f, 0.7f});
  object.i32(key::kLensFlare, {flare});
  return object;
}

class CMissionSectorsTest : public CampaignFixture {
 protected:
  // The series controller loads the pilot table through the game's hooks.
  void SetUp() override {
    CampaignFixture::SetUp();
    StatisticsTracker::installHooks();
  }
  // Writes all that a flight needs, so it has to come before fly(). It may be called again within
  // a test: the files are overwritten, and the next fly() reads the new ones.
  void writeSector(const SectorSource& sector, const std::vector<SectorObject>& missionObjects = {},
                   float hullScale = 1.0f, float armourScale = 1.0f) {
    writeFlightData();
    // Tests that loop over cases call this repeatedly, and the flag keeps the cockpit archive from
    // being registered more than once.
    if (!cockpitWritten) {
      // The player's cockpit, in an archive of its own.
      databuild::TreWriter archive(false);
      databuild::addDemoCockpit(archive);
      archive.write((directory / "cockpit.tre").string());
      TreeFile::addArchive(directory.string().c_str(), "cockpit.tre", -1);
      cockpitWritten = true;
    }
    databuild::IffForm tuning("PLYR");
    // Three factors: the hull, the armour, and a third that stays at 1.
    tuning.chunk("DATA").f32(hullScale).f32(armourScale).f32(1.0f);
    write(std::string("game/") + CMission::kPlayerTuningFile + ".iff", tuning.bytes());
    writeSeries("one", kSeries);
    databuild::MissionSource mission = databuild::parseMissionText(kMission, "m.mis");
    // A single entry belongs to the mission's first sector, s.sct. Without objects the mission
    // adds nothing to the sector file.
    if (!missionObjects.empty()) mission.sectorObjects = {databuild::sectorObjectsBytes(missionObjects)};
    write("mission/m.mis", databuild::missionFile(mission, "m.mis"));
    // Tests that need a damaged sector let this write a good one and then overwrite it.
    write("mission/s.sct", databuild::sectorFile(sector));
    writeLayout("1 m.mis\n");
  }
  bool cockpitWritten = false;
  // Takes the list by value and moves it, so a caller can pass a braced list or a vector it has
  // built.
  static SectorSource objects(std::vector<SectorObject> list) {
    SectorSource sector;
    sector.objects = std::move(list);
    return sector;
  }
  // Runs the series into the mission's flight.
  static void fly() {
    // Everything must be on disk by now, since the controller loads the series, the mission and
    // the sector during the frames below.
    new (MM_HERE) CMcp("one", true);
    frames(3);
    // A failed ASSERT leaves only fly(), not the calling test, which then goes on. Inside
    // EXPECT_EXIT a plain return from fly() counts as a failure, because the process did not exit.
    ASSERT_NE(mission(), nullptr);
    ASSERT_EQ(mission()->getState(), CMission::kSpaceflight);
  }
  // Gives the first object of that name in one list, or null. An object that is dormant or waits
  // in a sphere is not found under kShips; look such objects up through ObjectRegistry.
  static Object* find(const char* name, int32_t list) {
    ObjectList* objects = SpaceflightWorld::getList(list);
    for (int32_t i = 0; i < objects->getCount(); ++i) {
      // Objects may have no name, and a std::string must not be built from a null pointer, so null
      // is tested first.
      if (objects->get(i)->getName() != nullptr && std::string(objects->get(i)->getName()) == name)
        return objects->get(i);
    }
    return nullptr;
  }
};
using CMissionSectorsDeathTest = CMissionSectorsTest;

// Each kind from 0 to 32 appears in exactly one of these lists, so moving a kind to another action
// means editing two of them. The values -1 and 1000 show that numbers beyond the table are
// answered too, as unsupported.
TEST(SectorObjects, TheKindTable) {
  using SectorObjects::KindAction;
  for (int32_t kind : {1, 2, 4, 6, 7, 8}) EXPECT_EQ(SectorObjects::actionOf(kind), KindAction::kOldFormat) << kind;
  for (int32_t kind : {0, 11, 12, 15, 16, 30, 32, -1, 1000})
    EXPECT_EQ(SectorObjects::actionOf(kind), KindAction::kUnsupported) << kind;
  for (int32_t kind : {13, 14, 17, 18}) EXPECT_EQ(SectorObjects::actionOf(kind), KindAction::kDrop) << kind;
  EXPECT_EQ(SectorObjects::actionOf(31), KindAction::kSkip);
  for (int32_t kind : {3, 5, 9, 10, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29})
    EXPECT_EQ(SectorObjects::actionOf(kind), KindAction::kCreate) << kind;
  // 0 and 6 lie just outside the valid flares 1 to 5, and both give null instead of a neighbouring
  // set.
  EXPECT_EQ(SectorObjects::flareSet(0), nullptr);
  EXPECT_EQ(SectorObjects::flareSet(6), nullptr);
  ASSERT_NE(SectorObjects::flareSet(2), nullptr);
  EXPECT_EQ(SectorObjects::flareSet(2)->firstMaterial, 808u);
  EXPECT_EQ(SectorObjects::flareSet(2)->blue, 255);
}

// The player flies under his own control in his list, tuned by the tuning
// file; a fighter sleeps in the main sphere until the spheres are built,
// then its script wakes it; the sector's sky background is 1500 + value.
TEST_F(CMissionSectorsTest, ThePlayerAndAFighterWithPilotCommsWingAndScripts) {
  SectorSource sector = objects({player(), fighter("bandit")});
  sector.hasProperties = true;
  sector.properties = {{key::kSectorBackground, {5, 0, 0, 0}}};
  // Index 1 is the fighter. Its properties are added in place, on top of those that fighter() has
  // set.
  sector.objects[1]
      .text(key::kWing, "player")
      .text(key::kCommSet, "squad1")
      .name(key::kEventHandler, "Handler")
      .name(key::kEvents[0], "Event1")
      .name(key::kEvents[1], "Event2")
      .name(key::kSecondProgram, "Death")
      .i32(key::kTargetVduId, {5})
      .i32(key::kCommVduId, {6})
      .i32(key::kOrientation, {90, 0, 0});
  // Doubles the hull and halves the armour, so that a mix-up of the two factors would show.
  writeSector(sector, {}, 2.0f, 0.5f);
  fly();

  Ship* ship = CSpaceflight::getPlayerShip();
  ASSERT_NE(ship, nullptr);
  EXPECT_STREQ(ship->getName(), "player");
  // An object's number is the CRC of its name taken as a signed integer. Scripts and tests find it
  // in the registry by that number.
  EXPECT_EQ(ship->objectNumber, int32_t(crcString("player")));
  EXPECT_NE(dynamic_cast<PlayerControl*>(ship->getControl()), nullptr);
  EXPECT_EQ(ship->pilotIndex, 7);
  EXPECT_EQ(find("player", SpaceflightWorld::kShips), ship);
  EXPECT_EQ(ObjectRegistry::findByNumber(int32_t(crcString("player"))), ship);
  // The tuning file doubles the hull.
  const Ship reference("escort", nullptr);
  // The reference ship is built directly, without the sector loader, so it has the untuned values
  // to compare with.
  EXPECT_FLOAT_EQ(ship->maxHitPoints, reference.maxHitPoints * 2.0f);
  EXPECT_FLOAT_EQ(ship->hitPoints, ship->maxHitPoints);
  // Armour is compared only if both ships have some.
  if (ship->getArmor() != nullptr && reference.getArmor() != nullptr) {
    EXPECT_FLOAT_EQ(ship->getArmor()->getFrontMax(), reference.getArmor()->getFrontMax() * 0.5f);
  }

  SpaceObject* bandit = SpaceObject::from(ObjectRegistry::findByNumber(int32_t(crcString("bandit"))));
  ASSERT_NE(bandit, nullptr);
  EXPECT_EQ(bandit->sphereIndex, 0);
  EXPECT_EQ(bandit->pilotIndex, 9);
  EXPECT_EQ(bandit->primaryVduId, 5);
  EXPECT_EQ(bandit->secondaryVduId, 6);
  // The wing property names the player, which puts both ships in one wing.
  EXPECT_TRUE(Formation::sameWing(bandit, ship));
  auto* control = dynamic_cast<SpaceControl*>(bandit->getControl());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->getProgram()->getOwner(), bandit);
  // The second program, Death, is held apart from the main one.
  EXPECT_NE(control->getDeathProgram(), nullptr);
  EXPECT_EQ(control->getProgram()->getEventCount(), 2);
  // Two events give bits 0 and 1, which is 1 + 2 = 3: both are enabled from the start.
  EXPECT_EQ(control->getProgram()->getEnabledMask(), 3u);
  // Woken by its script from the dormant list into the ships.
  frames(3);
  // The script needs some updates to run SF_ActivateSelf, hence the frames before this check.
  EXPECT_TRUE(bandit->isActive());
  EXPECT_EQ(find("bandit", SpaceflightWorld::kShips), bandit);
}

TEST_F(CMissionSectorsDeathTest, TwoPlayersInOneSectorLoadAreFatal) {
  writeSector(objects({player(), player(50.0f)}));
  EXPECT_EXIT(fly(), testing::ExitedWithCode(1), "player has already been created");
}

TEST_F(CMissionSectorsDeathTest, APlayerInTheFileAndOneInTheMissionsBlockAreFatal) {
  // The two players come from different sources, so the check has to last over the whole load of
  // the sector and not just one block.
  writeSector(objects({player()}), {player(50.0f)});
  EXPECT_EXIT(fly(), testing::ExitedWithCode(1), "player has already been created");
}

// The mission's own objects of the sector join the file's.
TEST_F(CMissionSectorsTest, TheMissionsBlockAddsObjects) {
  // Only the player is in the sector file, so a bandit in the registry can have come only from the
  // mission's block.
  writeSector(objects({player()}), {fighter("bandit")});
  fly();
  EXPECT_NE(ObjectRegistry::findByNumber(int32_t(crcString("bandit"))), nullptr);
}

TEST_F(CMissionSectorsDeathTest, KindsThatAreFatal) {
  struct Case {
    int32_t kind;
    const char* message;
  };
  const Case cases[] = {{1, "Object moon using old property list format"},
                        {30, "Object moon currently using unsupported object type 30"},
                        {12, "unsupported object type 12"}};
  // The files are written in the parent, once per case, and each child process then loads the
  // version just written. A kind of the old format has its own message, while 12 and 30 share one.
  for (const Case& c : cases) {
    writeSector(objects({player(), databuild::sectorObject("x", "moon", 0, 0, 0, c.kind)}));
    EXPECT_EXIT(fly(), testing::ExitedWithCode(1), c.message) << c.kind;
  }
}

// Kind 31 is skipped without reading its properties (a broken one too);
// kinds 13, 14, 17, 18 read theirs and make nothing.
TEST_F(CMissionSectorsTest, SkippedKindsMakeNothing) {
  std::vector<SectorObject> list = {player()};
  SectorObject skipped = databuild::sectorObject("x", "moon", 0, 0, 0, 31);
  skipped.i32(0x12345678, {1});
  list.push_back(skipped);
  for (int32_t kind : {13, 14, 17, 18})
    list.push_back(databuild::sectorObject("x", "moon", 0, 0, 0, kind).i32(key::kOrientation, {1, 2, 3}));
  writeSector(objects(list));
  fly();
  // Only the player is left: none of the five other objects reached the list of ships.
  EXPECT_EQ(SpaceflightWorld::getList(SpaceflightWorld::kShips)->getCount(), 1);
  EXPECT_EQ(ObjectRegistry::findByNumber(int32_t(crcString("moon"))), nullptr);
}

// A light of type 0 makes nothing; type 2 a directional light in list 4.
TEST_F(CMissionSectorsTest, LightsByType) {
  // Kind 3 is a light on its own, without a sky element.
  SectorObject none = databuild::sectorObject("", "sun", 0, 0, 0, 3);
  none.i32(key::kTypeLight, {0});
  writeSector(objects({player(), none}));
  fly();
  EXPECT_EQ(SpaceflightWorld::getList(SpaceflightWorld::kLights)->getCount(), 0);
}

TEST_F(CMissionSectorsTest, ALightOfTypeTwoIsDirectional) {
  SectorObject directional = databuild::sectorObject("", "sun", 10, 20, 30, 3);
  directional.i32(key::kTypeLight, {2}).f32(key::kIntensity, {0.3f, 0.6f, 0.9f});
  writeSector(objects({player(), directional}));
  fly();
  ObjectList* lights = SpaceflightWorld::getList(SpaceflightWorld::kLights);
  ASSERT_EQ(lights->getCount(), 1);
  // The cast is unchecked and relies on this list holding nothing but lights.
  auto* light = static_cast<Light*>(lights->get(0));
  EXPECT_EQ(light->getKind(), Light::kDirectional);
  Vector at;
  light->getWorld().getPosition(at);
  // The z value shows that the object's position from the sector file reached the light.
  EXPECT_FLOAT_EQ(at.z, 30.0f);
}

TEST_F(CMissionSectorsDeathTest, AnUnknownLightTypeIsFatal) {
  SectorObject light = databuild::sectorObject("", "sun", 0, 0, 0, 3);
  // Type 4 is an error, whereas type 0 is accepted and makes no light.
  light.i32(key::kTypeLight, {4});
  writeSector(objects({player(), light}));
  EXPECT_EXIT(fly(), testing::ExitedWithCode(1), "CMission::mission_loadLight - invalid light type");
}

// A heavenly body: a sky element and its directional light with a flare,
// which becomes the sky element's object.
TEST_F(CMissionSectorsTest, AHeavenlyBodyWithALensFlare) {
  writeSector(objects({player(), heavenlyBody(2, 4)}));
  fly();
  EXPECT_EQ(CStarCamera::getSkyElementCount(), 1);
  ObjectList* lights = SpaceflightWorld::getList(SpaceflightWorld::kLights);
  ASSERT_EQ(lights->getCount(), 1);
  EXPECT_EQ(static_cast<Light*>(lights->get(0))->getKind(), Light::kDirectional);
  // The flare hangs on the light as its single child.
  EXPECT_EQ(lights->get(0)->getChildCount(), 1);
}

TEST_F(CMissionSectorsDeathTest, ALensFlareOnAPointLightIsFatal) {
  // Light type 3 is a point light. A flare needs a directional one, so the pair is refused even
  // though flare 1 exists.
  writeSector(objects({player(), heavenlyBody(3, 1)}));
  EXPECT_EXIT(fly(), testing::ExitedWithCode(1), "Attempted to attach a NON-DIRECTIONAL light to heavenly body");
}

TEST_F(CMissionSectorsTest, LensFlareSixWarnsAndHasNoFlare) {
  writeSector(objects({player(), heavenlyBody(2, 6)}));
  fly();
  // The bad number is only reported in the debug output. The load goes on and the light is still
  // made, just without a child.
  EXPECT_NE(host::debugCapture().find("lens flare 6 outside 1 to 5"), std::string::npos);
  ObjectList* lights = SpaceflightWorld::getList(SpaceflightWorld::kLights);
  ASSERT_EQ(lights->getCount(), 1);
  EXPECT_EQ(lights->get(0)->getChildCount(), 0);
}

// Sphere 1 is set up from its kind-21 object; a fighter of sphere 1 waits in
// it while the sphere is inactive.
TEST_F(CMissionSectorsTest, AnActionSphereAndItsObjects) {
  SectorObject nav = databuild::sectorObject("", "nav1", 0, 0, 8000, 21);
  // The four values are the sphere's number, its hidden flag, its radius and its arrival distance:
  // sphere 1, hidden, 3000 and 600.
  nav.name(key::kMainProgram, "Idle").i32(key::kNavPoint, {1, 1, 3000, 600}).i32(key::kDescNav, {44});
  writeSector(objects({player(), nav, fighter("bandit", 1)}));
  fly();
  // Sphere 0, the main one, is counted too, so one nav object gives 2.
  EXPECT_EQ(SpaceflightWorld::getSphereCount(), 2);
  CActionSphere* sphere = SpaceflightWorld::getSphere(1);
  ASSERT_NE(sphere, nullptr);
  EXPECT_TRUE(sphere->installed);
  EXPECT_EQ(sphere->sphereIndex, 1);
  EXPECT_FLOAT_EQ(sphere->radius, 3000.0f);
  EXPECT_FLOAT_EQ(sphere->arrivalDistance, 600.0f);
  EXPECT_EQ(sphere->nameString, 44);
  EXPECT_EQ(sphere->hidden, 1);
  EXPECT_FALSE(sphere->isActive());
  EXPECT_EQ(ObjectRegistry::findByNumber(int32_t(crcString("nav1"))), sphere);
  // The fighter is held in the sphere's own list. Its main program is Wake, yet it does not appear
  // among the ships while the sphere is inactive.
  EXPECT_EQ(sphere->getObjects().getCount(), 1);
  EXPECT_EQ(find("bandit", SpaceflightWorld::kShips), nullptr);
}

TEST_F(CMissionSectorsDeathTest, NumbersOutsideTheirTablesAreFatal) {
  struct Case {
    SectorObject object;
    const char* message;
  };
  SectorObject nav = databuild::sectorObject("", "nav1", 0, 0, 0, 21);
  // The first value is the sphere's number, and 10 is one past the last valid one, 9.
  nav.name(key::kMainProgram, "Idle").i32(key::kNavPoint, {10, 0, 100, 0});
  SectorObject belt = databuild::sectorObject("", "moon", 0, 0, 0, 23);
  // The belt number comes first here too: 4 is one past the last belt, 3.
  belt.i32(key::kFieldInfo, {4, 1, 1, 100, 0, 0, 0});
  SectorObject point = databuild::sectorObject("", "moon", 0, 0, 0, 5);
  // A control point refers to a belt by the same numbers, so it gets the same range check, here
  // from below with -1.
  point.i32(key::kControlPoint, {-1, 1});
  const Case cases[] = {{fighter("bandit", 10), "action sphere 10 outside 0 to 9"},
                        {fighter("bandit", -1), "action sphere -1 outside 0 to 9"},
                        {nav, "action sphere 10 outside 0 to 9"},
                        {belt, "asteroid belt 4 outside 0 to 3"},
                        {point, "asteroid belt -1 outside 0 to 3"}};
  for (const Case& c : cases) {
    // The player is always included, so that the bad number is the only thing wrong with the
    // sector.
    writeSector(objects({player(), c.object}));
    EXPECT_EXIT(fly(), testing::ExitedWithCode(1), c.message) << c.message;
  }
}

TEST_F(CMissionSectorsDeathTest, BrokenObjectBlocksAreFatalNamingTheFile) {
  databuild::IffForm noType("MED_");
  databuild::IffForm& object = noType.form("OBJS").form("OBJ_");
  // A COMN chunk of full length, 4 + 3 * 4 = 16 bytes, so the lack of a TYPE chunk before it is
  // the only fault.
  object.chunk("COMN").u32(1).f32(0).f32(0).f32(0);
  databuild::IffForm unterminated("MED_");
  // All 12 bytes are letters, so the name runs to the end of the chunk without a NUL.
  unterminated.form("OBJS").form("OBJ_").chunk("TYPE").raw("escortescort", 12);
  databuild::IffForm shortCommon("MED_");
  databuild::IffForm& second = shortCommon.form("OBJS").form("OBJ_");
  second.chunk("TYPE").str("x");
  // Only the first 4 bytes of the chunk are there and the position is missing.
  second.chunk("COMN").u32(1);
  struct Case {
    // The cases point at the forms above, which must therefore outlive the loop.
    const databuild::IffForm* file;
    const char* message;
  };
  const Case cases[] = {{&noType, "CMission::loadSectorObjects \\(s.sct\\) - missing CHUNK TYPE"},
                        {&unterminated, "the type name does not end inside CHUNK TYPE"},
                        {&shortCommon, "CHUNK COMN is too short"}};
  for (const Case& c : cases) {
    writeSector(objects({player()}));
    // Must follow writeSector(), which would otherwise put the good sector file back.
    write("mission/s.sct", c.file->bytes());
    EXPECT_EXIT(fly(), testing::ExitedWithCode(1), c.message) << c.message;
  }
  writeSector(objects({player()}));
  // A form of the right type with nothing in it: the media form is missed before any object is
  // read.
  write("mission/s.sct", databuild::IffForm("SECT").bytes());
  EXPECT_EXIT(fly(), testing::ExitedWithCode(1), "CMission::loadSector \\(s.sct\\) - missing FORM MED_");
}

TEST_F(CMissionSectorsTest, ACapitalShipAndAPlanetoid) {
  // Kind 26 makes a capital ship, and it takes its pilot and target display from the same
  // properties as a fighter.
  SectorObject carrier = databuild::sectorObject("carrier", "carrier", 0, 0, 2000, 26);
  carrier.name(key::kMainProgram, "Wake").i32(key::kPilotName, {6}).i32(key::kTargetVduId, {3});
  SectorObject moon = databuild::sectorObject("", "moon", 5000, 0, 0, 27);
  moon.i32(key::kPlanetAppearance, {7}).i32(key::kRadius, {100});
  writeSector(objects({player(), carrier, moon}));
  fly();
  auto* ship = dynamic_cast<CapitalShip*>(ObjectRegistry::findByNumber(int32_t(crcString("carrier"))));
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(ship->pilotIndex, 6);
  EXPECT_EQ(ship->primaryVduId, 3);
  // A planetoid, kind 27, is kept in the list of ships and is found there at once, without a
  // script to wake it.
  Object* planetoid = find("moon", SpaceflightWorld::kShips);
  ASSERT_NE(planetoid, nullptr);
  EXPECT_NE(dynamic_cast<Planetoid*>(planetoid), nullptr);
}

TEST_F(CMissionSectorsDeathTest, APilotOutsideTheTableIsFatal) {
  SectorObject bandit = fighter("bandit");
  // fighter() has already set pilot 9; the case relies on this later value being the one that is
  // read.
  bandit.i32(key::kPilotName, {5000});
  writeSector(objects({player(), bandit}));
  EXPECT_EXIT(fly(), testing::ExitedWithCode(1), "DB : Pilot out of range on object bandit");
}

TEST_F(CMissionSectorsDeathTest, AMissingMainProgramIsFatal) {
  // Built without fighter(), because that would give it a main program.
  SectorObject bandit = databuild::sectorObject("bandit", "bandit", 0, 0, 0, 20);
  bandit.i32(key::kPilotName, {9});
  writeSector(objects({player(), bandit}));
  EXPECT_EXIT(fly(), testing::ExitedWithCode(1), "CMcp::findFunctionStart - Object bandit");
}

// SF_Exit in an object's script ends the flight, and the mission goes on.
TEST_F(CMissionSectorsTest, SFExitEndsTheFlight) {
  SectorObject leaving = player();
  // player() has already set the Idle script. Clearing removes the pilot as well, so both are set
  // again below.
  leaving.properties.clear();
  leaving.name(key::kMainProgram, "Leave").i32(key::kPilotName, {7});
  writeSector(objects({leaving}));
  fly();
  frames(4);
  EXPECT_TRUE(CSpaceflight::isFlightStopped());
  // The mission may be gone by now, since MS_Exit follows the flight in its main program. Null is
  // tested first to keep the call from using a missing mission.
  EXPECT_TRUE(mission() == nullptr || mission()->getState() != CMission::kSpaceflight);
}

// The demo sector flown by the demo mission's flight function: the
// player with his wingman, the hostile wings on side 1, the two friendly
// carriers, the nav spheres (nav 2 the player's nav point), the sun's light
// with its flare, and the landing on "landing" once the player is near it.
TEST_F(CMissionSectorsTest, TheDemoSectorFlies) {
  // The empty sector is of no use here; the call is made for the flight data, the cockpit, the
  // series and the layout that it writes as well.
  writeSector(SectorSource{});
  databuild::TreWriter archive(false);
  databuild::addDemoSector(archive);
  archive.write((directory / "sector.tre").string());
  TreeFile::addArchive(directory.string().c_str(), "sector.tre", -1);
  // The empty sector file is taken away again, so that it cannot be loaded in place of the demo's.
  std::filesystem::remove(directory / "mission/s.sct");
  databuild::MissionSource demo = databuild::parseMissionText(databuild::kDemoMissionText, "demo.mis");
  // Starts the mission at its flight function instead of its usual main program.
  demo.program = "Fly";
  // Stored as m.mis in place of the mission from writeSector(), because that is the name the
  // series runs.
  write("mission/m.mis", databuild::missionFile(demo, "m.mis"));
  // The demo's flight program fills the death-movie queue first: two more updates.
  new (MM_HERE) CMcp("one", true);
  frames(5);
  ASSERT_NE(mission(), nullptr);
  ASSERT_EQ(mission()->getState(), CMission::kSpaceflight);
  // Further updates let the ships' own scripts run; the checks below expect the wingman and the
  // bandits to be awake.
  frames(3);

  Ship* player = CSpaceflight::getPlayerShip();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->getSide(), 0);
  SpaceObject* wingman = SpaceObject::from(ObjectRegistry::findByNumber(int32_t(crcString("wingman"))));
  ASSERT_NE(wingman, nullptr);
  EXPECT_TRUE(wingman->isActive());
  EXPECT_TRUE(Formation::sameWing(player, wingman));
  for (const char* name : {"bandit1", "bandit2", "bandit3", "bandit4"}) {
    SpaceObject* bandit = SpaceObject::from(ObjectRegistry::findByNumber(int32_t(crcString(name))));
    ASSERT_NE(bandit, nullptr) << name;
    EXPECT_TRUE(bandit->isActive()) << name;
    EXPECT_TRUE(bandit->isHostileTo(player)) << name;
  }
  EXPECT_TRUE(Formation::isWingLeader(ObjectRegistry::findByNumber(int32_t(crcString("bandit1")))));
  auto* landing = dynamic_cast<CapitalShip*>(ObjectRegistry::findByNumber(int32_t(crcString("landing"))));
  ASSERT_NE(landing, nullptr);
  EXPECT_FALSE(landing->isHostileTo(player));
  // The main sphere and two nav spheres, of which the player's, 2, must be the current one.
  EXPECT_EQ(SpaceflightWorld::getSphereCount(), 3);
  EXPECT_EQ(SpaceflightWorld::getCurrentSphere(), 2);
  EXPECT_EQ(CStarCamera::getSkyElementCount(), 3);
  EXPECT_EQ(SpaceflightWorld::getList(SpaceflightWorld::kLights)->getCount(), 2);

  // Near the landing carrier the player's script lands him.
  Vector at;
  landing->getWorld().getPosition(at);
  // Elements 3, 7 and 11 of the matrix hold the x, y and z of the position. The player is put 500
  // above the carrier and 1000 short of it in z, about 1118 away.
  player->localTransform().m[3] = at.x;
  player->localTransform().m[7] = at.y + 500.0f;
  player->localTransform().m[11] = at.z - 1000.0f;
  // The local matrix was written directly, so the world matrix has to be refreshed before anything
  // measures the distance.
  player->updateWorldTransform();
  // The landing is started by a script, which needs time to notice that the player is near.
  frames(40);
  EXPECT_TRUE(CSFProgram::landingCreated);
}

}  // namespace
