// The mission's briefing: its actors from the sector file and the mission's
// own sector block, the briefing state's end by Escape and its restart by R;
// and the developer's additions at flight start, the "-l" objects and the
// "dorvaneMission" scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "databuild/DorvWriter.h"
#include "databuild/IffWriter.h"
#include "databuild/SectorWriter.h"
#include "engine/engine/CommandLine.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/ObjectList.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/frontend/BriefingActor.h"
#include "game/frontend/BriefingSystem.h"
#include "game/mission/CampaignFixture.h"
#include "game/mission/CProgram.h"

namespace {

// The key code the restart test taps for R.
constexpr int32_t kRestartKey = 19;

// A series that runs mission 0 of the layout and ends.
constexpr const char* kOneMissionSeries =
    "program SeriesMain\nmission m.mis\nfunction SeriesMain\n  _Assign_Fi s0, 0\n  MCP_RunMission s0\nend\n";

// Briefs, counts the briefings and briefs again (so that the end of the
// first briefing shows as the start of the second).
constexpr const char* kBriefingMission = R"(program Main
room r.rm
sector s.sct
sector t.sct
flags
  long Briefings 0
  long Changed 0
end
crcs
  Alpha
  Beta
  Gamma
  Delta
  Epsilon
  Zeta
  Eta
  Theta
  AlphaBrief
end
function Main
  MS_RunBriefing
  _Add_FFi Briefings, Briefings, 1
  MS_RunBriefing
end
; Waits a second, changes a flag and holds.
function AlphaBrief
  _Assign_Fi s0, 1
  BRIEF_WaitSeconds s0
  _Assign_Fi Changed, 1
  _Assign_Fi s0, 100000
  BRIEF_WaitSeconds s0
end
)";

// Every kind of object; those with an explicit briefing flag 0 and a kind
// that may be briefed become actors.
constexpr const char* kSectorText = R"(object fighter Alpha 100 0 50 20
  BriefingData i32 0 f32 1 0.5 0
  Orientation i32 90 0 0
  0xded3032d text32 AlphaBrief
end
object fighter Beta 0 0 0 20
end
object capship Gamma 0 0 0 26
  BriefingData i32 1 f32 1 1 1
end
object buoy Delta -100 0 0 9
  BriefingData i32 0 f32 0 0 1
end
object light Epsilon 0 0 0 3
  BriefingData i32 0 f32 0 0 1
end
object mark Zeta 0 0 10 31
  BriefingData i32 0 f32 0 1 0
end
)";

class CMissionBriefingTest : public CampaignFixture {
 protected:
  // The mission "m.mis" of the text with the sector file s.sct and the
  // objects of its first two SCTR blocks, started by a one-mission series.
  void startMission(const std::string& missionText, const std::string& sectorText,
                    const std::string& firstBlock = "", const std::string& secondBlock = "") {
    // The files go out in full before the controller is made. The three frames after that take the
    // series to its mission and the mission into its first briefing.
    writeSeries("one", kOneMissionSeries);
    databuild::MissionSource source = databuild::parseMissionText(missionText, "m.mis");
    // Both blocks are added even when empty, because a block belongs to a sector by position: the
    // first to s.sct, the second to t.sct. Skipping an empty first block would move the second one
    // to the wrong sector.
    for (const std::string& block : {firstBlock, secondBlock}) {
      source.sectorObjects.push_back(
          block.empty() ? std::vector<uint8_t>{}
                        : databuild::sectorObjectsBytes(databuild::parseSectorText(block, "block").objects));
    }
    write("mission/m.mis", databuild::missionFile(source, "m.mis"));
    // With empty text no sector file is written, so a test can leave s.sct missing or write its
    // own version beforehand.
    if (!sectorText.empty()) writeSector("s.sct", databuild::sectorFile(databuild::parseSectorText(sectorText, "s")));
    writeLayout("1 m.mis\n");
    new (MM_HERE) CMcp("one", true);
    frames(3);
  }
  void writeSector(const std::string& name, const std::vector<uint8_t>& bytes) { write("mission/" + name, bytes); }

  static std::vector<CBriefingObject*> actors() {
    std::vector<CBriefingObject*> list;
    ObjectList* objects = BriefingSystem::actors();
    // Without a list of actors the result is empty, so a test then fails on its comparison and not
    // on a null pointer.
    if (objects == nullptr) return list;
    for (int32_t i = 0; i < objects->getCount(); ++i)
      list.push_back(static_cast<CBriefingObject*>(objects->get(i)->asType(CBriefingObject::kType)));
    return list;
  }
  // The names come in list order, so comparing them also checks the order in which the actors were
  // loaded.
  static std::vector<std::string> actorNames() {
    std::vector<std::string> names;
    for (CBriefingObject* actor : actors()) names.emplace_back(actor->getName());
    return names;
  }
  static CBriefingObject* actorNamed(const char* name) {
    return BriefingSystem::findObject(crcString(name));
  }
};
using CMissionBriefingDeathTest = CMissionBriefingTest;

TEST_F(CMissionBriefingTest, OnlyObjectsWithBriefingFlagZeroOfTheBriefedKindsBecomeActors) {
  startMission(kBriefingMission, kSectorText);
  ASSERT_NE(mission(), nullptr);
  ASSERT_EQ(mission()->getState(), CMission::kBriefing);
  ASSERT_NE(mission()->getBriefing(), nullptr);
  // Beta has no flag (1), Gamma's is 1, Epsilon is a light.
  EXPECT_EQ(actorNames(), (std::vector<std::string>{"Alpha", "Delta", "Zeta"}));

  CBriefingObject* alpha = actorNamed("Alpha");
  ASSERT_NE(alpha, nullptr);
  // The colour comes from the three floats behind the briefing flag, scaled to 255 and cut down:
  // 1, 0.5, 0 give 255, 127, 0, as 127.5 loses its fraction.
  EXPECT_EQ(alpha->getColour(), GL::packRGB(255, 127, 0));
  EXPECT_EQ(actorNamed("Delta")->getColour(), GL::packRGB(0, 0, 255));
  EXPECT_EQ(alpha->getKind(), CBriefingObject::kInitialKind);
  // The briefing program runs: after a second the flag is set.
  EXPECT_NE(alpha->getProgram()->getCurrentInstruction(), nullptr);
  // Delta names no briefing function, so its program has nothing to run, while Alpha's is in the
  // middle of its wait.
  EXPECT_EQ(actorNamed("Delta")->getProgram()->getCurrentInstruction(), nullptr);
  // Enough frames to take the mission clock past Alpha's wait of one second.
  frames(40);
  EXPECT_EQ(flag("Changed"), 1);

  // The orientation is the property's degrees in radians.
  Object probe(OBJECT_PLAIN, nullptr, nullptr, 0);
  // Alpha's property says 90 degrees on the first axis, which is half of pi here.
  probe.setOrientation(3.14159265f / 2.0f, 0.0f, 0.0f);
  // These nine elements are the rotation part of the 4x4 matrix. The rest is left out because
  // Alpha stands at 100 0 50 and the probe at the origin.
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
    EXPECT_NEAR(alpha->getLocal().m[i], probe.getLocal().m[i], 1e-5f) << i;
}

TEST_F(CMissionBriefingTest, TheMissionsSectorBlockFollowsTheSectorFilesObjects) {
  // Eta goes into the block of s.sct and Theta into that of t.sct. The briefing is for the first
  // sector, so Eta alone joins, behind the actors from the sector file.
  startMission(kBriefingMission, kSectorText,
               "object mark Eta 5 5 5 21\n  BriefingData i32 0 f32 0 0 0\nend\n",
               "object mark Theta 5 5 5 21\n  BriefingData i32 0 f32 0 0 0\nend\n");
  ASSERT_EQ(mission()->getState(), CMission::kBriefing);
  // The second sector's block is not the current sector's.
  EXPECT_EQ(actorNames(), (std::vector<std::string>{"Alpha", "Delta", "Zeta", "Eta"}));
}

TEST_F(CMissionBriefingTest, WithoutTheSectorFileTheMissionsObjectsAreStillBriefed) {
  // The empty text leaves s.sct unwritten. A missing sector file is only noted in the debug
  // output, and the mission's own block is still loaded.
  startMission(kBriefingMission, "", "object mark Eta 5 5 5 21\n  BriefingData i32 0 f32 0 0 0\nend\n");
  ASSERT_EQ(mission()->getState(), CMission::kBriefing);
  EXPECT_EQ(actorNames(), (std::vector<std::string>{"Eta"}));
  EXPECT_NE(host::debugCapture().find("no sector file s.sct"), std::string::npos);
}

TEST_F(CMissionBriefingTest, AnObjectWithoutANameInTheListsIsNamedByItsId) {
  // The object is given by its id, and the id is in no crcs list, so the actor is named by its hex
  // digits without the 0x.
  startMission(kBriefingMission, "object mark 0x1234abcd 0 0 0 22\n  BriefingData i32 0 f32 0 0 0\nend\n");
  EXPECT_EQ(actorNames(), (std::vector<std::string>{"1234abcd"}));
}

TEST_F(CMissionBriefingTest, RRestartsTheBriefingAndEscapeEndsIt) {
  startMission(kBriefingMission, kSectorText);
  ASSERT_EQ(mission()->getState(), CMission::kBriefing);
  // Runs until Alpha's script has changed the flag, so that the restart has something to undo.
  frames(40);
  ASSERT_EQ(flag("Changed"), 1);
  EXPECT_GT(MissionClock::now(), 1.0f);
  // Kept to show that the restart reuses the same briefing system and does not build a second one.
  BriefingSystem* first = mission()->getBriefing();

  // R: the flags as they were when the briefing began, the clock from 0, the
  // scripts from their start (Alpha waits its second again).
  tapAndRun(kRestartKey, 2);
  // Two frames are far less than Alpha's second, so the flag cannot have been set again and 0 is
  // the restored value.
  EXPECT_EQ(flag("Changed"), 0);
  EXPECT_LT(MissionClock::now(), 0.5f);
  EXPECT_TRUE(BriefingSystem::getSwoop());
  EXPECT_EQ(mission()->getBriefing(), first);
  EXPECT_EQ(mission()->getState(), CMission::kBriefing);

  // Escape: the program goes on, to the second briefing.
  tapAndRun(kEscapeKey, 4);
  // Main adds 1 behind its first MS_RunBriefing and then briefs again. The count of 1 together
  // with the briefing state means that the first briefing ended and the second is running.
  EXPECT_EQ(flag("Briefings"), 1);
  EXPECT_EQ(mission()->getState(), CMission::kBriefing);
  EXPECT_EQ(actorNames(), (std::vector<std::string>{"Alpha", "Delta", "Zeta"}));
}

TEST_F(CMissionBriefingTest, AReleasedEscapeAloneDoesNotEndTheBriefing) {
  startMission(kBriefingMission, kSectorText);
  // Uses pressAndRun where the restart test ends the briefing with tapAndRun. Briefings stays 0
  // because Main has not got past its first MS_RunBriefing.
  pressAndRun(kEscapeKey, 3);
  EXPECT_EQ(flag("Briefings"), 0);
  EXPECT_EQ(mission()->getState(), CMission::kBriefing);
}

// The kinds of the old property-list format.
class CMissionOldFormatDeathTest : public CMissionBriefingTest, public testing::WithParamInterface<int> {};

TEST_P(CMissionOldFormatDeathTest, IsFatalNamingTheObject) {
  // The last number of the object line is its kind, here one of the old ones.
  const std::string sector = "object fighter Alpha 0 0 0 " + std::to_string(GetParam()) + "\nend\n";
  // Loading happens inside the child process, since that is where it stops. Getting as far as
  // exit(0) means the kind was accepted, and the test fails on the exit code.
  EXPECT_EXIT(
      {
        startMission(kBriefingMission, sector);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "Object Alpha using old object format " + std::to_string(GetParam()));
}

// The list has gaps: 3 and 5 are not among the old kinds, and 3 is the light of the sector text
// above.
INSTANTIATE_TEST_SUITE_P(Kinds, CMissionOldFormatDeathTest, testing::Values(1, 2, 4, 6, 7, 8));

// Sector objects laid out by hand, without their required blocks.
struct BrokenObjectCase {
  const char* name;
  int type;  // 0 none, 1 a name, 2 a name without its NUL
  // Whether the object gets its COMN chunk, which holds the name's checksum and the position.
  bool common;
  bool properties;
  const char* message;
};

class CMissionBrokenObjectDeathTest : public CMissionBriefingTest,
                                      public testing::WithParamInterface<BrokenObjectCase> {};

TEST_P(CMissionBrokenObjectDeathTest, IsFatalNamingTheBlock) {
  const BrokenObjectCase& c = GetParam();
  // The nesting a sector file needs: MED_ holds OBJS, and that holds one OBJ_ form for each
  // object.
  databuild::IffForm sector("MED_");
  databuild::IffForm& object = sector.form("OBJS").form("OBJ_");
  if (c.type == 1) object.chunk("TYPE").str("fighter");
  // str() ends its text with a zero byte, whereas raw() writes just the seven letters, so the
  // reader finds no end to the string.
  if (c.type == 2) object.chunk("TYPE").raw("fighter", 7);
  if (c.common) object.chunk("COMN").u32(crcString("Alpha")).f32(0).f32(0).f32(0);
  // Kind 20 is the one Alpha has in the sector text, so the kind itself gives no reason to refuse
  // the object.
  if (c.properties) object.form("PLST").form("PROP").chunk("KIND").i32(20);
  // The broken file is written first, and startMission() gets an empty sector text so that it does
  // not overwrite it.
  EXPECT_EXIT(
      {
        writeSector("s.sct", sector.bytes());
        startMission(kBriefingMission, "");
        std::exit(0);
      },
      testing::ExitedWithCode(1), c.message);
}

// Each case spoils one block and leaves the others good, so the message can be traced to that
// block. The name without its end is caught by the string reader and not by the mission.
INSTANTIATE_TEST_SUITE_P(
    Table, CMissionBrokenObjectDeathTest,
    testing::Values(BrokenObjectCase{"noType", 0, true, true, "CMission::loadBriefingObject - no TYPE chunk"},
                    BrokenObjectCase{"typeWithoutNul", 2, true, true, "Iff::readString"},
                    BrokenObjectCase{"noCommon", 1, false, true, "CMission::loadBriefingObject - no COMN chunk"},
                    BrokenObjectCase{"noProperties", 1, true, false, "CMission::loadBriefingObject - no FORM PLST"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CMissionBriefingDeathTest, ASectorFileWithoutMedIsFatal) {
  // A well-formed file of the wrong sort: it can be read, but the form the briefing looks for is
  // not in it.
  databuild::IffForm other("MISN");
  other.chunk("FUNC").u32(0);
  EXPECT_EXIT(
      {
        writeSector("s.sct", other.bytes());
        startMission(kBriefingMission, "");
        std::exit(0);
      },
      testing::ExitedWithCode(1), "CMission::loadBriefingObjects - sector s.sct has no FORM MED_");
}

// ---------------------------------------------------------------------------
// The developer's additions to the flight.

class CMissionDeveloperTest : public CMissionBriefingTest {
 protected:
  void TearDown() override {
    // The switches are shared by the whole process. Left in place, they would add their objects to
    // the flights of later tests.
    CommandLine::remove();
    CMissionBriefingTest::TearDown();
  }
  static std::vector<Object*> named(int32_t list, const char* name) {
    std::vector<Object*> found;
    ObjectList* objects = SpaceflightWorld::getList(list);
    for (int32_t i = 0; i < objects->getCount(); ++i) {
      const char* objectName = objects->get(i)->getName();
      // Objects may have no name, and a std::string must not be built from null, so that is tested
      // first.
      if (objectName != nullptr && std::string(objectName) == name) found.push_back(objects->get(i));
    }
    return found;
  }
  static Vector positionOf(const Object* object) {
    Vector position;
    object->getWorld().getPosition(position);
    return position;
  }
};
using CMissionDeveloperDeathTest = CMissionDeveloperTest;

TEST_F(CMissionDeveloperTest, EachLSwitchAddsAHeavyDampedObjectAtItsNumbers) {
  // The numbers after the name are x, y and z. Missing ones count as 0, so "10 20" gives 10, 20,
  // 0, and a fourth one is ignored, so "-1 2 3 4" gives -1, 2, 3.
  CommandLine::loadResponseFile("-lcube\n-lcube 10\n-lcube 10 20\n-lcube 10 20 30\n-lcube -1 2 3 4\n");
  flyDemo();
  ASSERT_EQ(mission()->getState(), CMission::kSpaceflight);
  const std::vector<Object*> cubes = named(SpaceflightWorld::kShips, "cube");
  ASSERT_EQ(cubes.size(), 5u);
  const Vector expected[] = {{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {10, 20, 30}, {-1, 2, 3}};
  for (size_t i = 0; i < cubes.size(); ++i) {
    // The ships' list holds plain Object pointers, and the mass and damping belong to SpaceObject,
    // so the pointer is converted and checked before use.
    SpaceObject* cube = SpaceObject::from(cubes[i]);
    ASSERT_NE(cube, nullptr) << i;
    EXPECT_EQ(cube->getObjectType(), 5) << i;
    EXPECT_TRUE(cube->isDamped()) << i;
    EXPECT_FLOAT_EQ(cube->getMass(), 100000.0f) << i;
    EXPECT_NE(cube->getAppearance(), nullptr) << i;
    const Vector at = positionOf(cube);
    // The world has stepped a few times since.
    EXPECT_NEAR(at.x, expected[i].x, 0.05f) << i;
    EXPECT_NEAR(at.y, expected[i].y, 0.05f) << i;
    EXPECT_NEAR(at.z, expected[i].z, 0.05f) << i;
  }
}

TEST_F(CMissionDeveloperDeathTest, AnLSwitchOver255CharactersIsFatal) {
  // The text that counts is what follows "-l" without the line end: "cube " has 5 characters, and
  // 251 digits make it 256, one too many. The 3 taken off below are the two of the switch and the
  // newline.
  const std::string text = "-lcube " + std::string(251, '1') + "\n";
  ASSERT_EQ(text.size() - 3, 256u);
  EXPECT_EXIT(
      {
        CommandLine::loadResponseFile(text.c_str());
        flyDemo();
        std::exit(0);
      },
      testing::ExitedWithCode(1), "CMission::loadCommandLineObjects - object text of 256 characters \\(at most 255\\)");
}

TEST_F(CMissionDeveloperTest, AnLSwitchOf255CharactersLoads) {
  // 5 characters, 249 zeros and the 7 make exactly 255. The leading zeros do not change the
  // number, so x is 7 only if the text was kept up to its last character.
  const std::string text = "-lcube " + std::string(249, '0') + "7\n";
  ASSERT_EQ(text.size() - 3, 255u);
  CommandLine::loadResponseFile(text.c_str());
  flyDemo();
  const std::vector<Object*> cubes = named(SpaceflightWorld::kShips, "cube");
  ASSERT_EQ(cubes.size(), 1u);
  EXPECT_NEAR(positionOf(cubes[0]).x, 7.0f, 0.05f);
}

TEST_F(CMissionDeveloperTest, TheDeveloperSceneAddsItsLightsObjectsAndPlayerAppearance) {
  databuild::DorvSource scene;
  scene.playerAppearance = "cube";
  scene.ambient = true;
  // The three parts differ, and their average is 0.5, the value expected in the fourth component
  // of the light's colour.
  scene.ambientColour[0] = 0.25f;
  scene.ambientColour[1] = 0.5f;
  scene.ambientColour[2] = 0.75f;
  // A plain object among the effects (the ships' list is for space objects).
  databuild::DorvObject marker;
  marker.name = "marker";
  marker.list = SpaceflightWorld::kEffects;
  // The same appearance as the player's, so that the two can be compared at the end.
  marker.appearance = "cube";
  marker.position[0] = 1.0f;
  marker.position[1] = 2.0f;
  marker.position[2] = 3.0f;
  databuild::DorvObject lamp;
  // Marks the entry as a light; its kind and colour below go with that.
  lamp.light = true;
  lamp.name = "lamp";
  lamp.list = SpaceflightWorld::kLights;
  lamp.lightKind = Light::kDirectional;
  lamp.colour[0] = 1.0f;
  scene.objects = {marker, lamp};
  write("mission/dev.mis", databuild::dorvFile(scene));
  // The option is the bare name; the file is looked for as dev.mis in the mission directory.
  gameOptions.dorvaneMission = "dev";
  flyDemo();
  ASSERT_EQ(mission()->getState(), CMission::kSpaceflight);

  const std::vector<Object*> markers = named(SpaceflightWorld::kEffects, "marker");
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_FLOAT_EQ(positionOf(markers[0]).z, 3.0f);
  EXPECT_NE(markers[0]->getAppearance(), nullptr);
  const std::vector<Object*> lamps = named(SpaceflightWorld::kLights, "lamp");
  ASSERT_EQ(lamps.size(), 1u);
  EXPECT_EQ(static_cast<Light*>(lamps[0])->getKind(), Light::kDirectional);

  // The ambient light, in the lights' list: the colour and its average.
  int32_t ambients = 0;
  ObjectList* lights = SpaceflightWorld::getList(SpaceflightWorld::kLights);
  for (int32_t i = 0; i < lights->getCount(); ++i) {
    // The type is checked before the cast, because a list hands out plain objects.
    if (lights->get(i)->getObjectType() != OBJECT_LIGHT) continue;
    auto* light = static_cast<Light*>(lights->get(i));
    // The flight may have other ambient lights, so the scene's own is picked out by its red part.
    // 0.25 has an exact float value, which makes the direct comparison reliable.
    if (light->getKind() != Light::kAmbient || light->getColor()[0] != 0.25f) continue;
    ++ambients;
    EXPECT_FLOAT_EQ(light->getColor()[3], 0.5f);
    EXPECT_EQ(light->getListIndex(), 3);
  }
  EXPECT_EQ(ambients, 1);
  // Both were given "cube", and the same pointer shows that the ship took on the scene's
  // appearance and shares it with the marker.
  EXPECT_EQ(CSpaceflight::getPlayerShip()->getAppearance(), markers[0]->getAppearance());
}

TEST_F(CMissionDeveloperDeathTest, TheDeveloperSceneMustBeFormDorv) {
  // A readable file with another form at its head, so the load must stop at the form check and not
  // at the opening of the file.
  databuild::IffForm other("MISN");
  other.chunk("FUNC").u32(0);
  write("mission/dev.mis", other.bytes());
  gameOptions.dorvaneMission = "dev";
  EXPECT_EXIT(
      {
        flyDemo();
        std::exit(0);
      },
      testing::ExitedWithCode(1), "CMission::CMission dorvane mission specified with non dorvane mission");
}

TEST_F(CMissionDeveloperDeathTest, AMissingDeveloperSceneIsFatal) {
  gameOptions.dorvaneMission = "absent";
  // The dots in the pattern match any character, so it holds whichever separator stands between
  // the directory and the file name.
  EXPECT_EXIT(
      {
        flyDemo();
        std::exit(0);
      },
      testing::ExitedWithCode(1), "mission.absent.mis' not found");
}

}  // namespace
