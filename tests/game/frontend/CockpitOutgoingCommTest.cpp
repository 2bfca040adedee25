// The outgoing-comm gauge: the comm menu (key 48) and its five options,
// each posted to the player's control and each with a click; and the
// player's own comms on the plaque with their speech.
#include "game/frontend/CockpitOutgoingComm.h"

#include <gtest/gtest.h>

#include "CommGaugeFixture.h"

namespace {

class CockpitOutgoingCommTest : public CommGaugeFixture {
 protected:
  void TearDown() override {
    CommGaugeFixture::TearDown();
    Formation::freeWings();
  }

  // The player (and who else the test adds) with the gauge.
  CockpitOutgoingComm* ocom(const std::vector<databuild::CommTemplateSource>& templates = {comm(27, 1)}) {
    writeCommSet(templates);
    talkingPlayer();
    auto* gauge = new (MM_HERE) CockpitOutgoingComm(cockpit);
    gauges.push_back(gauge);
    gauge->setRect(400, 300, 630, 470);
    orders();  // what the player's control was given before
    return gauge;
  }
  // The keys as the cockpit's copy of the control's messages, one update.
  void press(CockpitOutgoingComm* gauge, std::initializer_list<int32_t> keys) {
    clearMessages();
    for (int32_t key : keys) post(key, 1.0f);
    gauge->update(kStep);
    clearMessages();
  }
  // The ids the gauge posted to the player's control (then cleared).
  std::vector<int32_t> orders() {
    std::vector<int32_t> ids;
    ControlMessageQueue& queue = controlOf(player)->getFirstQueue();
    for (queue.rewind(); !queue.atEnd(); queue.next()) {
      int32_t id = 0;
      float value = 0.0f;
      intptr_t data = 0;
      queue.get(&id, &value, &data);
      if (data == 0 && value == 1.0f) ids.push_back(id);
    }
    queue.mark();
    queue.consume();
    return ids;
  }
  static std::vector<std::string> clicks(int32_t n) {
    return std::vector<std::string>(size_t(n), "116 " + std::to_string(int32_t(FT_SOUNDFX)));
  }
  // Two wingmen behind the player; the first in that AI mode.
  void wing(int32_t firstMode) {
    Formation::addToWing(0, player);
    Ship* first = talker("first", 0, {0, 0, 100}, 2);
    Ship* second = talker("second", 0, {0, 0, 200}, 3);
    ASSERT_TRUE(Formation::addToWing(Formation::nameCrc(player), first));
    ASSERT_TRUE(Formation::addToWing(Formation::nameCrc(player), second));
    controlOf(first)->aiMode = firstMode;
  }
  void target(Ship* ship) { SpaceObject::from(player)->getTarget().setTarget(SpaceObject::from(ship), false); }
};
using CockpitOutgoingCommDeathTest = CockpitOutgoingCommTest;

TEST_F(CockpitOutgoingCommTest, KeyFortyEightOpensAndClosesTheMenu) {
  CockpitOutgoingComm* gauge = ocom();
  // Closed: the options are not read and do not click.
  press(gauge, {CockpitOutgoingComm::kKeyOption4});
  EXPECT_TRUE(orders().empty());
  EXPECT_TRUE(takeSounds().empty());
  press(gauge, {CockpitOutgoingComm::kKeyMenu});
  EXPECT_TRUE(gauge->isMenuOpen());
  EXPECT_EQ(cockpit->getDisplayMode() & 7, CockpitOutgoingComm::kMenuDisplayMode);
  EXPECT_EQ(takeSounds(), clicks(1));
  // Other keys and messages with data are not the menu's.
  press(gauge, {17});
  cockpit->getMessageQueue()->event(CockpitOutgoingComm::kKeyMenu, 1.0f, intptr_t(1));
  gauge->update(kStep);
  clearMessages();
  EXPECT_TRUE(gauge->isMenuOpen());
  EXPECT_TRUE(takeSounds().empty());
  press(gauge, {CockpitOutgoingComm::kKeyMenu});
  EXPECT_FALSE(gauge->isMenuOpen());
  EXPECT_EQ(cockpit->getDisplayMode(), Cockpit::kDefaultDisplayMode);
  EXPECT_EQ(takeSounds(), clicks(1));
  // The display mode alone opens it too.
  cockpit->setDisplayMode(CockpitOutgoingComm::kMenuDisplayMode);
  gauge->update(kStep);
  EXPECT_TRUE(gauge->isMenuOpen());
}

// Option 1 taunts a hostile target (message 70, even with a comm already
// queued) and greets a friend with at most one category-27 comm queued.
TEST_F(CockpitOutgoingCommTest, OptionOneAgainstHostileAndFriend) {
  CockpitOutgoingComm* gauge = ocom();
  Ship* hostile = talker("hostile", 1, {0, 0, 300}, 2);
  Ship* friendly = talker("friend", 0, {0, 0, 400}, 3);
  press(gauge, {CockpitOutgoingComm::kKeyMenu});
  takeSounds();

  target(friendly);
  press(gauge, {CockpitOutgoingComm::kKeyOption1});
  press(gauge, {CockpitOutgoingComm::kKeyOption1});
  EXPECT_TRUE(orders().empty());
  EXPECT_EQ(controlOf(player)->getOutgoingQueue().getCount(), 1);
  EXPECT_TRUE(controlOf(player)->isCommQueued(CockpitOutgoingComm::kFriendlyCategory));
  EXPECT_EQ(takeSounds(), clicks(2));

  target(hostile);
  press(gauge, {CockpitOutgoingComm::kKeyOption1});
  EXPECT_EQ(orders(), (std::vector<int32_t>{CockpitOutgoingComm::kTauntHostile}));
  EXPECT_EQ(controlOf(player)->getOutgoingQueue().getCount(), 1);
  EXPECT_EQ(takeSounds(), clicks(1));

  // No target: nothing, but a click.
  SpaceObject::from(player)->getTarget().setTarget(nullptr, false);
  press(gauge, {CockpitOutgoingComm::kKeyOption1});
  EXPECT_TRUE(orders().empty());
  EXPECT_EQ(takeSounds(), clicks(1));
}

TEST_F(CockpitOutgoingCommTest, OptionsWithoutWingmenStillClick) {
  CockpitOutgoingComm* gauge = ocom();
  press(gauge, {CockpitOutgoingComm::kKeyMenu});
  takeSounds();
  press(gauge, {CockpitOutgoingComm::kKeyOption2, CockpitOutgoingComm::kKeyOption3, CockpitOutgoingComm::kKeyOption5});
  EXPECT_TRUE(orders().empty());
  EXPECT_EQ(takeSounds(), clicks(3));
  // Option 4 needs no wingmen.
  press(gauge, {CockpitOutgoingComm::kKeyOption4});
  EXPECT_EQ(orders(), (std::vector<int32_t>{CockpitOutgoingComm::kOrder72}));
  EXPECT_EQ(takeSounds(), clicks(1));
}

TEST_F(CockpitOutgoingCommTest, WingOrdersFollowTheFirstWingmansMode) {
  struct Case {
    int32_t mode;
    int32_t option2;
  };
  const Case cases[] = {{0, CockpitOutgoingComm::kOrderAttack},
                        {1, CockpitOutgoingComm::kOrderFormUp},
                        {2, CockpitOutgoingComm::kOrderFormUp},
                        {3, CockpitOutgoingComm::kOrderAttack}};
  CockpitOutgoingComm* gauge = ocom();
  wing(0);
  press(gauge, {CockpitOutgoingComm::kKeyMenu});
  for (const Case& c : cases) {
    controlOf(Formation::getWingMember(Formation::nameCrc(player), 1))->aiMode = c.mode;
    takeSounds();
    press(gauge, {CockpitOutgoingComm::kKeyOption2, CockpitOutgoingComm::kKeyOption3, CockpitOutgoingComm::kKeyOption5});
    EXPECT_EQ(orders(), (std::vector<int32_t>{c.option2, CockpitOutgoingComm::kOrder55, CockpitOutgoingComm::kOrder71}))
        << c.mode;
    EXPECT_EQ(takeSounds(), clicks(3));
  }
}

// The player's own comm: its line on the plaque under the player's call
// sign for its duration, and his voice; special comms are not shown.
TEST_F(CockpitOutgoingCommTest, ThePlayersCommsGoToThePlaqueWithSpeech) {
  CockpitOutgoingComm* gauge = ocom({comm(4, 3, 0, 0)});
  controlOf(player)->sendComm(4, 0);
  steps(2);
  ASSERT_NE(controlOf(player)->getCurrentOutgoing(), nullptr);
  gauge->update(kStep);
  const float duration = controlOf(player)->getCurrentOutgoing()->duration;
  const std::string speaker =
      static_cast<const char*>(SpaceObject::from(player)->getSecondaryDisplayedVDUId().getBuffer());
  EXPECT_EQ(plaqueLines(), (std::vector<std::string>{"[" + speaker + "] line 3\n"}));
  EXPECT_EQ(takeSounds(), (std::vector<std::string>{"10003 " + std::to_string(int32_t(FT_SPEECH))}));
  EXPECT_FLOAT_EQ(gauge->getRemaining(), duration);
  gauge->update(0.5f);
  EXPECT_FLOAT_EQ(gauge->getRemaining(), duration - 0.5f);
  EXPECT_TRUE(plaqueLines().empty());
  EXPECT_TRUE(takeSounds().empty());
}

TEST_F(CockpitOutgoingCommTest, SpecialCommsOfThePlayerAreNotShown) {
  writeFile(databuild::specialCommPath(1), databuild::specialCommFile({{0, 2}}));
  CockpitOutgoingComm* gauge = ocom({comm(4, 3, 0, 0)});
  controlOf(player)->sendSpecialComm(1, 2);
  gauge->update(kStep);
  steps(1);
  gauge->update(kStep);
  EXPECT_TRUE(plaqueLines().empty());
  EXPECT_TRUE(takeSounds().empty());
}

TEST_F(CockpitOutgoingCommDeathTest, APictureCommFromThePlayerIsFatal) {
  CockpitOutgoingComm* gauge = ocom({comm(4, 3, 1, 0), comm(5, 3, 9, 0)});
  EXPECT_EXIT(
      {
        controlOf(player)->sendComm(4, 0);
        steps(2);
        gauge->update(kStep);
      },
      testing::ExitedWithCode(1), "Comm sent by player is not wild.  Does not compute.  10003");
  EXPECT_EXIT(
      {
        controlOf(player)->sendComm(5, 0);
        steps(2);
        gauge->update(kStep);
      },
      testing::ExitedWithCode(1), "Unknown video type on comm Content#5 send from player.");
}

// The menu draws over the element list: target line and options.
TEST_F(CockpitOutgoingCommTest, TheMenuDrawsItsLines) {
  CockpitOutgoingComm* gauge = ocom();
  Ship* hostile = talker("hostile", 1, {0, 0, 300}, 2);
  target(hostile);
  gl.clear();
  gauge->draw();
  const size_t closed = gl.calls.size();
  press(gauge, {CockpitOutgoingComm::kKeyMenu});
  gl.clear();
  gauge->draw();
  EXPECT_GT(gl.calls.size(), closed);
  wing(1);
  gl.clear();
  gauge->draw();
}

}  // namespace
