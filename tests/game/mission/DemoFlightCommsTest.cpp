// The demo flight's radio and its scripted extras, on the demo mission's
// own data: every line a flying pilot can say lasts as long as its speech
// and has its recording; the wingman reports in by helmet comm; the second
// nav point spawns its patrol when the player arrives; a flight won by its
// script reports success to the mission.
#include <gtest/gtest.h>

#include <string>

#include "databuild/DemoComms.h"
#include "databuild/Speech.h"
#include "engine/engine/Crc.h"
#include "engine/engine/FileName.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PlayerControl.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/mission/CMission.h"
#include "game/mission/CProgram.h"
#include "game/mission/Comm.h"
#include "game/mission/MessageObject.h"
#include "game/mission/PilotTable.h"
#include "game/mission/StatisticsCampaignFixture.h"
#include "game/mission/StatisticsTracker.h"
#include "platform/win95/TreeFile.h"

namespace {

// The scripts look once a second: more frames than that.
constexpr int kScriptSecond = 40;
// The wingman reports in 15 s after the flight starts.
constexpr int kReportFrames = 17 * 32;

// The mission's result comes from the statistics, as in the game.
class DemoFlightCommsTest : public StatisticsCampaignFixture {
 protected:
  void flyDemo() {
    CampaignFixture::flyDemo();
    ASSERT_NE(mission(), nullptr);
    // The program's commands before the flight, one an update.
    for (int i = 0; i < 12 && CSpaceflight::getPlayerShip() == nullptr; ++i) frame();
    ASSERT_EQ(mission()->getState(), CMission::kSpaceflight);
    ASSERT_NE(CSpaceflight::getPlayerShip(), nullptr);
    frames(3);
  }
  static Object* numbered(const char* name) { return ObjectRegistry::findByNumber(int32_t(crcString(name))); }
  static void moveTo(Object* object, const Vector& at) {
    object->localTransform().m[3] = at.x;
    object->localTransform().m[7] = at.y;
    object->localTransform().m[11] = at.z;
    object->updateWorldTransform();
  }
  static PoweredControl* controlOf(Object* object) {
    return object != nullptr ? dynamic_cast<PoweredControl*>(object->getControl()) : nullptr;
  }
};

TEST_F(DemoFlightCommsTest, EveryLineOfAFlyingPilotLastsAsLongAsItsSpeechAndIsRecorded) {
  flyDemo();
  for (const int32_t pilot : databuild::demoSpeakingPilots()) {
    SCOPED_TRACE(pilot);
    const char* setName = PilotTable::getCommSetName(pilot);
    ASSERT_NE(setName, nullptr);
    const uint32_t id = Comm::loadCommSet(setName, pilot);
    ASSERT_NE(id, 0u);
    for (const databuild::DemoCommLine& line : databuild::demoCommLines()) {
      SCOPED_TRACE(line.text);
      ASSERT_EQ(Comm::getCategoryCount(id, line.category), 1);
      const MessageObject* t = Comm::randomComm(id, line.category);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->mediaType, line.media);
      // The builder's own recording (espeak-ng's speech or the fallback
      // tone), at least the line's slot, plus the table's 0.1 s.
      const float spoken = databuild::demoCommRecording(line).seconds();
      EXPECT_GE(spoken, databuild::speechSlot(line.text) - 0.001f);
      EXPECT_NEAR(Comm::transmissionTime(Comm::commKey(pilot, *t)), spoken + Comm::kTimeMargin, 0.01f);
      const int32_t number = pilot * Comm::kVoiceScale + line.comm;
      const FileType type = line.media == 0 ? FT_SPEECH : line.media == 2 ? FT_COMM_MOVIE : FT_COMM_AUDIO;
      EXPECT_TRUE(TreeFile::exists(FileName(type, number).get()));
    }
    Comm::releaseCommSet(id);
  }
  for (const char* picture : {"dbhelm1", "wphelm1", "bwhelm1", "conf"})
    EXPECT_TRUE(TreeFile::exists(FileName(FT_COMM_VIDEO, picture).get())) << picture;
}

TEST_F(DemoFlightCommsTest, TheWingmanReportsInByHelmetComm) {
  flyDemo();
  PoweredControl* player = controlOf(CSpaceflight::getPlayerShip());
  Object* wingman = numbered("wingman");
  ASSERT_NE(player, nullptr);
  ASSERT_NE(wingman, nullptr);
  bool heard = false;
  for (int i = 0; i < kReportFrames && !heard; ++i) {
    frame();
    const MessageObject* m = player->getCurrentIncoming();
    heard = m != nullptr && m->category == databuild::kDemoHelmetCategory && m->getSender() == wingman;
    if (heard) {
      EXPECT_EQ(m->mediaType, 1);
    }
  }
  EXPECT_TRUE(heard);
}

TEST_F(DemoFlightCommsTest, TheSecondNavSpawnsItsPatrolWhenThePlayerArrives) {
  flyDemo();
  Ship* player = CSpaceflight::getPlayerShip();
  ASSERT_NE(SpaceflightWorld::getSphere(2), nullptr);
  constexpr int32_t kPatrol[] = {3, 8};
  frames(kScriptSecond * 2);
  for (const int32_t pilot : kPatrol) EXPECT_EQ(ObjectRegistry::findByExtraId(pilot), nullptr) << pilot;

  // Inside the sphere, short of the landing carrier's reach: the patrol is
  // made, and its script wakes it on the player's side.
  Vector centre;
  numbered("landing")->getWorld().getPosition(centre);
  moveTo(player, centre + Vector(0.0f, 0.0f, 2600.0f));
  frames(kScriptSecond * 2);
  Object* patrol[2] = {};
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(kPatrol[i]);
    patrol[i] = ObjectRegistry::findByExtraId(kPatrol[i]);
    ASSERT_NE(patrol[i], nullptr);
    PoweredControl* control = controlOf(patrol[i]);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getPilotIndex(), kPatrol[i]);
    EXPECT_TRUE(patrol[i]->isActive());
    EXPECT_FALSE(SpaceObject::from(patrol[i])->isHostileTo(player));
  }
  // Once only.
  frames(kScriptSecond * 2);
  for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(ObjectRegistry::findByExtraId(kPatrol[i]), patrol[i]);
}

TEST_F(DemoFlightCommsTest, AFlightWonByItsScriptReportsSuccessToTheMission) {
  flyDemo();
  for (const char* bandit : {"bandit1", "bandit2", "bandit3", "bandit4"}) {
    Object* ship = numbered(bandit);
    ASSERT_NE(ship, nullptr) << bandit;
    ship->deactivate();
  }
  frames(kScriptSecond * 2);
  // SF_Exit ended the flight; the mission asked for its result.
  for (int i = 0; i < 400 && mission() != nullptr && mission()->getState() == CMission::kSpaceflight; ++i) frame();
  frames(4);
  ASSERT_NE(mission(), nullptr);
  EXPECT_EQ(mission()->getProgram()->getInt32FlagValueFromCrc(crcString("Won")), 1);
}

}  // namespace
