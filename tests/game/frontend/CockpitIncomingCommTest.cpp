// The incoming-comm gauge: what the player hears is played as speech, a
// helmet, full or conference video; the text goes to the plaque when the
// picture starts; one comm video at a time for the whole program.
#include "game/frontend/CockpitIncomingComm.h"

#include <gtest/gtest.h>

#include "CommGaugeFixture.h"
#include "platform/win95/MoviePlayer.h"

namespace {

class CockpitIncomingCommTest : public CommGaugeFixture {
 protected:
  // Pilot 2 speaks with voice 2; pilot 3 flies for an unknown squadron.
  void SetUp() override { CommGaugeFixture::SetUp(); }

  CockpitIncomingComm* icom(const std::string& vcam = "CHUNK VCAM { i32 8 6 150 110 }") {
    return make<CockpitIncomingComm>(ownForm("ICOM", {20, 300, 180, 420}, {quad(0, 0, 160, 120)}, vcam));
  }
  // The player and a wingman (pilot 2) who says the templates of the set.
  void talk(const std::vector<databuild::CommTemplateSource>& templates) {
    writeCommSet(templates);
    talkingPlayer();
    wingman = talker("wingman", 0, {0, 0, 100}, 2);
  }
  // The wingman says a comm of the category; the player hears it.
  void say(int32_t category) {
    controlOf(wingman)->sendComm(category, 0);
    steps(2);
  }
  // Updates until the comm's text has been posted (at most n updates).
  static int32_t updatesUntilText(CockpitIncomingComm* gauge, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) {
      gauge->update(kStep);
      if (gauge->isTextShown()) return i;
    }
    return -1;
  }
  std::string line(int32_t number) const {
    SpaceObject* speaker = SpaceObject::from(wingman);
    return "[" + std::string(static_cast<const char*>(speaker->getSecondaryDisplayedVDUId().getBuffer())) + "] line " +
           std::to_string(number) + "\n";
  }

  Ship* wingman = nullptr;
};
using CockpitIncomingCommDeathTest = CockpitIncomingCommTest;

TEST_F(CockpitIncomingCommTest, ReadsViewQuadsAndTheVideoPlace) {
  talk({comm(3, 0)});
  CockpitIncomingComm* gauge = icom();
  EXPECT_EQ(gauge->getX1(), 20);
  EXPECT_EQ(gauge->getY2(), 420);
  EXPECT_EQ(gauge->getQuadCount(), 1);
  EXPECT_EQ(gauge->getVideoX(), 28);
  EXPECT_EQ(gauge->getVideoY(), 306);
  EXPECT_EQ(gauge->getSecondX(), 170);
  EXPECT_EQ(gauge->getSecondY(), 410);
  EXPECT_FALSE(gauge->isEnabled());
  EXPECT_EQ(gauge->getCommNumber(), -1);
  EXPECT_EQ(CockpitIncomingComm::getCommMovie(), nullptr);
}

TEST_F(CockpitIncomingCommDeathTest, BrokenVcamIsFatal) {
  talk({comm(3, 0)});
  EXPECT_EXIT(icom("CHUNK VCAM { i32 8 6 150 }"), testing::ExitedWithCode(1), "CHUNK VCAM is 12 bytes, not 16");
  EXPECT_EXIT(icom(""), testing::ExitedWithCode(1), "no chunk VCAM");
}

// Speech only: the speaker's voice plays and no line reaches the plaque
// from this gauge; "noSpeech" silences it.
TEST_F(CockpitIncomingCommTest, ASpeechOnlyCommPlaysWithoutAPlaqueLine) {
  talk({comm(3, 2), comm(4, 5)});
  CockpitIncomingComm* gauge = icom();
  say(3);
  ASSERT_NE(controlOf(player)->getCurrentIncoming(), nullptr);
  gauge->update(kStep);
  EXPECT_EQ(takeSounds(), (std::vector<std::string>{"20002 " + std::to_string(int32_t(FT_SPEECH))}));
  EXPECT_EQ(gauge->getCommNumber(), 2);
  EXPECT_FLOAT_EQ(gauge->getDuration(), 3.1f);
  EXPECT_FALSE(gauge->isEnabled());
  EXPECT_FALSE(gauge->isTextShown());
  gauge->update(kStep);
  EXPECT_TRUE(takeSounds().empty());  // the same comm plays once
  EXPECT_TRUE(plaqueLines().empty());

  gameOptions.noSpeech = 1;
  steps(int32_t(3.2f / kStep));
  say(4);
  ASSERT_NE(controlOf(player)->getCurrentIncoming(), nullptr);
  EXPECT_EQ(controlOf(player)->getCurrentIncoming()->commNumber, 5);
  gauge->update(kStep);
  EXPECT_EQ(gauge->getCommNumber(), 5);
  EXPECT_TRUE(takeSounds().empty());
  EXPECT_TRUE(plaqueLines().empty());
}

// A helmet comm: the speaker's squadron names the video, the comm's number
// its sound; the text is posted once, when the picture plays, and the
// listening time starts again then. The gauge hides when the video ends.
TEST_F(CockpitIncomingCommTest, AHelmetCommPostsItsTextWhenThePictureStarts) {
  talk({comm(3, 4, CockpitIncomingComm::kHelmet)});
  writeCommPair(commAudioPath(20004), commVideoPath("wphelm1"), 30);
  CockpitIncomingComm* gauge = icom();
  say(3);
  steps(3);
  gauge->update(kStep);
  ASSERT_NE(CockpitIncomingComm::getCommMovie(), nullptr);
  EXPECT_TRUE(gauge->isEnabled());
  EXPECT_GE(updatesUntilText(gauge, 20), 0);
  EXPECT_EQ(plaqueLines(), (std::vector<std::string>{line(4)}));
  EXPECT_FLOAT_EQ(controlOf(player)->getCurrentIncoming()->startTime, controlOf(player)->getCommClock());
  // Drawn while it plays: the frame quads in a 3D pass, then the picture.
  gl.clear();
  gauge->draw();
  EXPECT_EQ(gl.count("drawPolygons 1"), 1);
  for (int32_t i = 0; i < 100 && CockpitIncomingComm::getCommMovie() != nullptr; ++i) gauge->update(kStep);
  EXPECT_EQ(CockpitIncomingComm::getCommMovie(), nullptr);
  EXPECT_FALSE(gauge->isEnabled());
  EXPECT_TRUE(plaqueLines().empty());
  gl.clear();
  gauge->draw();
  EXPECT_EQ(gl.count("drawPolygons 1"), 0);
}

// The next comm stops the video still playing at once and starts its own;
// its own text comes when its own picture starts.
TEST_F(CockpitIncomingCommTest, ASecondVideoStopsTheFirst) {
  talk({comm(3, 0, CockpitIncomingComm::kHelmet), comm(4, 1, CockpitIncomingComm::kFullVideo)});
  writeCommPair(commAudioPath(20000), commVideoPath("wphelm1"), 200);
  writeCommMovie(commMoviePath(20001), 200);
  CockpitIncomingComm* gauge = icom();
  say(3);
  controlOf(wingman)->sendComm(4, 0);
  ASSERT_GE(updatesUntilText(gauge, 20), 0);
  EXPECT_EQ(plaqueLines(), (std::vector<std::string>{line(0)}));
  // Comm 0 lasts 1.1 s from its text; then comm 1 is heard.
  steps(int32_t(1.3f / kStep));
  ASSERT_NE(controlOf(player)->getCurrentIncoming(), nullptr);
  ASSERT_EQ(controlOf(player)->getCurrentIncoming()->commNumber, 1);
  gauge->update(kStep);
  EXPECT_EQ(gauge->getCommNumber(), 1);
  ASSERT_NE(CockpitIncomingComm::getCommMovie(), nullptr);
  EXPECT_FALSE(CockpitIncomingComm::getCommMovie()->isFinished());
  EXPECT_GE(updatesUntilText(gauge, 20), 0);
  EXPECT_EQ(plaqueLines(), (std::vector<std::string>{line(1)}));
}

// A screen opened over the flight deletes the video; the gauge hides on
// its next update and the same comm does not start again.
TEST_F(CockpitIncomingCommTest, AScreenOverTheFlightStopsTheVideo) {
  talk({comm(3, 6, CockpitIncomingComm::kConference)});
  writeCommPair(commAudioPath(20006), commVideoPath("conf"), 200);
  CockpitIncomingComm* gauge = icom();
  say(3);
  gauge->update(kStep);
  ASSERT_NE(CockpitIncomingComm::getCommMovie(), nullptr);
  EXPECT_TRUE(gauge->isEnabled());
  CockpitIncomingComm::stopVideo();
  EXPECT_EQ(CockpitIncomingComm::getCommMovie(), nullptr);
  gauge->update(kStep);
  EXPECT_FALSE(gauge->isEnabled());
  EXPECT_EQ(CockpitIncomingComm::getCommMovie(), nullptr);
}

// The flight ends while a comm video plays: the video goes with the gauge.
TEST_F(CockpitIncomingCommTest, TheVideoGoesWithTheGauge) {
  talk({comm(3, 6, CockpitIncomingComm::kConferenceAlt)});
  writeCommPair(commAudioPath(20006), commVideoPath("conf"), 200);
  CockpitIncomingComm* gauge = icom();
  say(3);
  gauge->update(kStep);
  ASSERT_NE(CockpitIncomingComm::getCommMovie(), nullptr);
  gauges.pop_back();
  delete gauge;
  EXPECT_EQ(CockpitIncomingComm::getCommMovie(), nullptr);
}

// A comm without a movie file finishes at once and hides the gauge.
TEST_F(CockpitIncomingCommTest, AMissingVideoEndsAtOnce) {
  talk({comm(3, 3, CockpitIncomingComm::kFullVideoAlt)});
  CockpitIncomingComm* gauge = icom();
  say(3);
  gauge->update(kStep);
  gauge->update(kStep);
  EXPECT_EQ(CockpitIncomingComm::getCommMovie(), nullptr);
  EXPECT_FALSE(gauge->isEnabled());
}

// Special comms speak with the series' voice and lines; parameter 0: the
// sender speaks.
TEST_F(CockpitIncomingCommTest, SpecialCommsSpeakWithTheSeriesVoice) {
  writeFile(databuild::specialCommPath(1), databuild::specialCommFile({{0, 2}}));
  talk({comm(3, 0)});
  CockpitIncomingComm* gauge = icom();
  controlOf(wingman)->sendSpecialComm(1, 2);
  steps(2);
  ASSERT_NE(controlOf(player)->getCurrentIncoming(), nullptr);
  gauge->update(kStep);
  EXPECT_EQ(takeSounds(), (std::vector<std::string>{"5010002 " + std::to_string(int32_t(FT_SPEECH))}));
  EXPECT_EQ(gauge->getSpeaker(), SpaceObject::from(wingman)->getSecondaryDisplayedVDUId());
}

TEST_F(CockpitIncomingCommDeathTest, FaultsInFlightAreFatal) {
  writeFile(databuild::specialCommPath(1), databuild::specialCommFile({{0, 2}}));
  talk({comm(3, 0, 7), comm(4, 1, CockpitIncomingComm::kHelmet)});
  CockpitIncomingComm* gauge = icom();
  EXPECT_EXIT(
      {
        say(3);
        gauge->update(kStep);
      },
      testing::ExitedWithCode(1), "Unknown video type on comm Content#3 send from wingman.");
  EXPECT_EXIT(
      {
        controlOf(wingman)->sendSpecialCommFrom(1, 2, 3);
        steps(2);
        gauge->update(kStep);
      },
      testing::ExitedWithCode(1),
      "Sending special comm FROM pilot #3: no object exists with this pilot.  SRS=1 Comm=2");
  EXPECT_EXIT(
      {
        Ship* stranger = talker("stranger", 0, {0, 100, 0}, 3);
        controlOf(player)->setPilotIndex(1);
        controlOf(stranger)->sendComm(4, 0);
        steps(2);
        gauge->update(kStep);
      },
      testing::ExitedWithCode(1), "CockpitIncomingComm::update illegal squadron");
}

}  // namespace
