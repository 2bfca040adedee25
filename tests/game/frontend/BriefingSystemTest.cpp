// The briefing module: FORM BREF and its untrusted indices, the steps of
// 1/32 s, the scene fit (and the mended fit of one actor or of actors at
// one spot), the voice-over's sample and subtitle, bitmap animations (0
// frames per second refused, empty or outside slots fatal), Escape, and R
// restarting with the flags as they were when the briefing began.
#include "game/frontend/BriefingSystem.h"

#include <gtest/gtest.h>

#include <cmath>

#include "BriefingFixture.h"
#include "databuild/DemoBriefing.h"
#include "databuild/DemoMenus.h"
#include "databuild/IffWriter.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CompositeAppearance.h"
#include "support/MenuFixture.h"
#include "engine/graphics/ObjectList.h"
#include "game/mission/MissionClock.h"

namespace {

constexpr const char* kScripts =
    "function Change\n"
    "  BRIEF_Activate\n"
    "  _Assign_Fi Changed, 7\n"
    "  _Assign_Fi s0, 100\n  _Assign_Fi s1, 0\n  _Assign_Fi s2, 1\n"
    "  BRIEF_MoveSeconds s0, s1, s2\n"
    "  _Assign_Fi s7, 100000\n"
    "  BRIEF_WaitSeconds s7\n"
    "end\n"
    "function Voice\n"
    "  _Assign_Fi s0, 3\n  _Assign_Fi s1, 12\n  _Assign_Fi s2, 2\n"
    "  BRIEF_Voiceover s0, s1, s2\n"
    "  _Assign_Fi s7, 100000\n"
    "  BRIEF_WaitSeconds s7\n"
    "end\n"
    "function Followed\n"
    "  0xe8741400\n"
    "  _Assign_Fi s7, 100000\n"
    "  BRIEF_WaitSeconds s7\n"
    "end\n";

class BriefingSystemTest : public BriefingFixture {
 protected:
  void SetUp() override {
    BriefingFixture::SetUp();
    scripts(kScripts);
  }
};

TEST_F(BriefingSystemTest, ReadsTheTables) {
  databuild::BrefSource source;
  source.bitmaps = {{0, "arrow"}, {4, "map"}};
  source.shapes = {{9, "fighter", 2.5f}, {65, "carrier", 0.5f}};
  startBriefing(source);
  EXPECT_STREQ(BriefingSystem::bitmapName(0), "arrow");
  EXPECT_STREQ(BriefingSystem::bitmapName(4), "map");
  EXPECT_EQ(BriefingSystem::bitmapName(1), nullptr);
  EXPECT_STREQ(BriefingSystem::shapeName(9), "fighter");
  EXPECT_EQ(BriefingSystem::shapeScale(9), 2.5f);
  EXPECT_STREQ(BriefingSystem::shapeName(65), "carrier");
  EXPECT_EQ(BriefingSystem::shapeName(10), nullptr);
  EXPECT_EQ(BriefingSystem::makeShape(10), nullptr);
  EXPECT_EQ(BriefingSystem::actors()->getCapacity(), 100);
  EXPECT_FALSE(BriefingSystem::isDone());
}

TEST_F(BriefingSystemTest, BrokenFilesAreFatal) {
  struct Case {
    databuild::BrefSource source;
    const char* message;
  };
  std::vector<Case> cases(6);
  cases[0] = {{}, "bitmap index 5 out of range \\(0 to 4\\)"};
  cases[0].source.bitmaps = {{5, "x"}};
  cases[1] = {{}, "bitmap index -1 out of range"};
  cases[1].source.bitmaps = {{-1, "x"}};
  cases[2] = {{}, "shape index 66 out of range \\(0 to 65\\)"};
  cases[2].source.shapes = {{66, "x", 1.0f}};
  cases[3] = {{}, "shape index -3 out of range"};
  cases[3].source.shapes = {{-3, "x", 1.0f}};
  cases[4] = {{}, "shape 2 has no scale"};
  cases[4].source.rawShapeItems = {{2, 0, 0, 0, 'a', 0}};
  cases[5] = {{}, "BriefingSystem::load - bitmap entry too short"};
  cases[5].source.rawBitmapItems = {{1, 0}};
  for (const Case& c : cases) {
    EXPECT_EXIT(startBriefing(c.source), testing::ExitedWithCode(1), c.message) << c.message;
  }
  EXPECT_EXIT(
      {
        Iff iff;
        std::vector<uint8_t> other = databuild::IffForm("XXXX").bytes();
        iff.setBuffer(false, other.data(), int32_t(other.size()));
        BriefingSystem::setUp(iff);
      },
      testing::ExitedWithCode(1), "FORM BREF expected");
}

// A FORM among the entries is passed over; a broken block ends the table
// with its report instead of looping on it.
TEST_F(BriefingSystemTest, BlocksThatAreNoEntriesArePassedOver) {
  databuild::IffForm root("BREF");
  databuild::IffForm& bitmaps = root.form("BITM");
  bitmaps.form("XXXX").chunk("DATA").i32(7);
  bitmaps.chunk("ITEM").i32(1).str("arrow");
  root.form("OBJS");
  std::vector<uint8_t> file = root.bytes();
  Iff iff;
  iff.setBuffer(false, file.data(), int32_t(file.size()));
  BriefingSystem::setUp(iff);
  EXPECT_STREQ(BriefingSystem::bitmapName(1), "arrow");
  // The fuzzers' case: a FORM BITM whose first block claims more than it
  // holds.
  std::vector<uint8_t> broken = {'F', 'O', 'R', 'M', 0,   0,   0,   28,  'B', 'R', 'E', 'F',
                                 'F', 'O', 'R', 'M', 0,   0,   0,   6,   'B', 'I', 'T', 'M',
                                 'F', 'O', 'R', 'M', 0,   0,   0,   4,   'O', 'B', 'J', 'S'};
  Iff brokenIff;
  brokenIff.setBuffer(false, broken.data(), int32_t(broken.size()));
  EXPECT_EXIT(BriefingSystem::setUp(brokenIff), testing::ExitedWithCode(1), "Iff::");
}

// Actors at (0, 0, 0) and (100, 0, 0) end at -500 and 500, their home
// positions with them; the first update runs no step.
TEST_F(BriefingSystemTest, FitsTheSceneIntoFiveHundred) {
  startBriefing();
  CBriefingObject* a = actor("Alpha", Vector(0, 0, 0));
  CBriefingObject* b = actor("Beta", Vector(100, 0, 0));
  BriefingSystem::runFrame(1.0f);
  EXPECT_TRUE(BriefingSystem::isFitted());
  EXPECT_EQ(MissionClock::now(), 0.0f);
  EXPECT_FLOAT_EQ(positionOf(a).x, -500.0f);
  EXPECT_FLOAT_EQ(positionOf(b).x, 500.0f);
  EXPECT_FLOAT_EQ(a->getHomePosition().x, -500.0f);
  EXPECT_EQ(BriefingSystem::getDistance(), -200.0f);
  EXPECT_EQ(BriefingSystem::getCameraMode(), 0);
}

// Mended: the camera stood d (-200) units along its own view axis, in front
// of the point it should look at: under the map plane looking down, and in
// the orbit view between the centre and the target, facing away from it.
// The screen showed neither grid nor actors. Now the point looked at is
// -d ahead: the pan point in the map view, the followed actor in the orbit
// view, both in the middle of the viewport (0, 80) to (639, 399).
TEST_F(BriefingSystemTest, TheCameraLooksAtTheScene) {
  const auto onScreen = [](const Vector& point, int32_t* x = nullptr, int32_t* y = nullptr) {
    int32_t px = 0;
    int32_t py = 0;
    const bool seen = BriefingSystem::camera()->projectToScreen(point, &px, &py, false, false) && px >= 0 &&
                      px <= 639 && py >= 80 && py <= 399;
    if (x != nullptr) *x = px;
    if (y != nullptr) *y = py;
    return seen;
  };
  const auto distanceTo = [](const Vector& point) {
    return std::sqrt((positionOf(BriefingSystem::camera()) - point).lengthSquared());
  };

  // The map view over the centre, from above, zoomed out to see both.
  startBriefing();
  CBriefingObject* west = actor("West", Vector(0, 0, 0));
  CBriefingObject* east = actor("East", Vector(100, 0, 0));
  fit();
  BriefingSystem::setZoom(-1500.0f, 0.0f);
  BriefingSystem::step();
  EXPECT_GT(positionOf(BriefingSystem::camera()).y, 0.0f);
  EXPECT_NEAR(distanceTo(Vector()), 1500.0f, 1.0f);
  int32_t x = 0;
  int32_t y = 0;
  EXPECT_TRUE(onScreen(Vector(), &x, &y));
  EXPECT_NEAR(x, 320, 2);
  EXPECT_NEAR(y, 240, 2);
  EXPECT_TRUE(onScreen(positionOf(west)));
  EXPECT_TRUE(onScreen(positionOf(east)));

  // West followed at the start distance: the pan point reaches it. Then the
  // orbit view: beyond West, looking over it at the centre and East; with
  // swoop the camera glides and turns there by limited steps.
  for (const bool swoop : {false, true}) {
    SCOPED_TRACE(swoop ? "swoop" : "no swoop");
    startBriefing();
    west = actor("West", Vector(0, 0, 0), "Followed");
    east = actor("East", Vector(100, 0, 0));
    fit();
    steps(64);
    EXPECT_NEAR(distanceTo(positionOf(west)), 200.0f, 1.0f);
    EXPECT_TRUE(onScreen(positionOf(west), &x, &y));
    EXPECT_NEAR(x, 320, 2);
    EXPECT_NEAR(y, 240, 2);
    EXPECT_FALSE(onScreen(positionOf(east)));

    BriefingSystem::setCameraSwoop(swoop);
    BriefingSystem::setCameraMode(1);
    steps(1);
    if (swoop) {
      EXPECT_GT(std::fabs(distanceTo(Vector()) - 700.0f), 10.0f);
      steps(255);
    }
    EXPECT_NEAR(distanceTo(Vector()), 700.0f, 1.0f);
    EXPECT_TRUE(onScreen(positionOf(west), &x, &y));
    EXPECT_NEAR(x, 320, 2);
    EXPECT_NEAR(y, 240, 2);
    EXPECT_TRUE(onScreen(Vector()));
    EXPECT_TRUE(onScreen(positionOf(east)));
  }
}

// Mended: one actor, or all at one spot (R = 0), are centred and not
// scaled (the division by R made NaN positions).
TEST_F(BriefingSystemTest, FitOfOneSpotCentresOnly) {
  struct Case {
    std::vector<Vector> positions;
  };
  const Case cases[] = {
      {{Vector(30, 40, 50)}},
      {{Vector(7, 7, 7), Vector(7, 7, 7)}},
      {{}},
  };
  for (const Case& c : cases) {
    startBriefing();
    std::vector<CBriefingObject*> made;
    for (const Vector& p : c.positions) made.push_back(actor(made.empty() ? "Alpha" : "Beta", p));
    fit();
    EXPECT_TRUE(BriefingSystem::isFitted());
    for (CBriefingObject* object : made) {
      const Vector p = positionOf(object);
      EXPECT_EQ(p.x, 0.0f);
      EXPECT_EQ(p.y, 0.0f);
      EXPECT_EQ(p.z, 0.0f);
    }
  }
}

// A frame of 0.1 s runs three steps and keeps 0.00625 s.
TEST_F(BriefingSystemTest, StepsOfOneThirtySecond) {
  startBriefing();
  actor("Alpha", Vector(0, 0, 0));
  fit();
  BriefingSystem::runFrame(0.1f);
  EXPECT_FLOAT_EQ(MissionClock::now(), 3 * BriefingSystem::kStep);
  EXPECT_NEAR(BriefingSystem::accumulator(), 0.00625f, 1e-6f);
}

// Series 3, number 12: sample (3 + 400) * 10000 + 12, text 12 of series 3.
TEST_F(BriefingSystemTest, VoiceOverSampleAndSubtitle) {
  EXPECT_EQ(BriefingSystem::speechSample(3, 12), 4030012);
  startBriefing();
  actor("Alpha", Vector(0, 0, 0), "Voice");
  fit();
  BriefingSystem::step();
  EXPECT_EQ(BriefingSystem::lastSpeechSample(), 4030012);
  EXPECT_TRUE(BriefingSystem::subtitleShowing());
  EXPECT_EQ(BriefingSystem::subtitleSeries(), 3);
  EXPECT_EQ(BriefingSystem::subtitleNumber(), 12);
}

// Mended: 0 frames per second (or fewer) is refused with a warning instead
// of an animation with an infinite frame period. Slots outside 0 to 4, or
// without a name, are fatal.
TEST_F(BriefingSystemTest, BitmapAnimationChecks) {
  databuild::BrefSource source;
  source.bitmaps = {{0, "arrow"}};
  startBriefing(source);
  BriefingSystem::playBitmapAnimation(0, 50, 50, 0, 1);
  BriefingSystem::playBitmapAnimation(0, 50, 50, -4, 1);
  EXPECT_EQ(BriefingSystem::animationCount(), 0);
  EXPECT_EXIT(BriefingSystem::playBitmapAnimation(5, 0, 0, 10, 0), testing::ExitedWithCode(1),
              "BriefingSystem::playBitmapAnimation - bitmap 5 out of range \\(0 to 4\\)");
  EXPECT_EXIT(BriefingSystem::playBitmapAnimation(-1, 0, 0, 10, 0), testing::ExitedWithCode(1),
              "bitmap -1 out of range");
  EXPECT_EXIT(BriefingSystem::playBitmapAnimation(2, 0, 0, 10, 0), testing::ExitedWithCode(1),
              "BriefingSystem::playBitmapAnimation - bitmap 2 has no name");
}

// Escape sets done at once; later frames run no steps.
TEST_F(BriefingSystemTest, EscapeEnds) {
  startBriefing();
  actor("Alpha", Vector(0, 0, 0), "Change");
  fit();
  BriefingSystem::runFrame(BriefingSystem::kStep);
  const float clock = MissionClock::now();
  BriefingSystem::handleKey(BriefingSystem::kEscapeKey);
  EXPECT_TRUE(BriefingSystem::isDone());
  BriefingSystem::runFrame(1.0f);
  EXPECT_EQ(MissionClock::now(), clock);
}

// R: every actor home with its script from the start, the clock at 0, swoop
// on, and the flags back to their values when the briefing began.
TEST_F(BriefingSystemTest, RestartRestoresActorsAndFlags) {
  startBriefing();
  CBriefingObject* a = actor("Alpha", Vector(0, 0, 0), "Change");
  actor("Beta", Vector(100, 0, 0));
  fit();
  BriefingSystem::runFrame(0.5f);
  EXPECT_EQ(seriesFlag("Changed"), 7);
  EXPECT_TRUE(a->isVisible());
  EXPECT_NE(positionOf(a).x, -500.0f);
  BriefingSystem::handleKey(BriefingSystem::kRestartKey);
  EXPECT_EQ(seriesFlag("Changed"), 0);
  EXPECT_EQ(positionOf(a).x, -500.0f);
  EXPECT_FALSE(a->isVisible());
  EXPECT_TRUE(a->isReady());
  EXPECT_EQ(MissionClock::now(), 0.0f);
  EXPECT_TRUE(BriefingSystem::getSwoop());
  EXPECT_EQ(BriefingSystem::cameraList()->getCount(), 0);
  EXPECT_FALSE(BriefingSystem::isDone());
  // The script runs again from its start.
  BriefingSystem::step();
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(seriesFlag("Changed"), 0);
  BriefingSystem::step();
  EXPECT_EQ(seriesFlag("Changed"), 7);
}

// The screen over the demo's files: the menu's buttons restart (1) and end
// (9999, taken over by the next event), Escape ends, R restarts; the
// cursor mode and the detail level are restored when it goes.
class BriefingScreenTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    write("menu/briefing.iff", databuild::buildMenuFromDescription(databuild::demoBriefingMenuDescription(),
                                                                   "briefing", {databuild::demoMenuCursorPicture()}));
    write("briefing/briefing.iff", databuild::briefingFile(databuild::demoBriefing()));
  }
};

TEST_F(BriefingScreenTest, ButtonsAndKeys) {
  const int32_t detail = DetailAppear::detailLevel;
  {
    BriefingSystem screen;
    EXPECT_TRUE(BriefingSystem::isInitialised());
    EXPECT_STREQ(BriefingSystem::bitmapName(0), databuild::kDemoBriefingBitmap);
    EXPECT_STREQ(BriefingSystem::shapeName(9), "fighter");
    EXPECT_EQ(DetailAppear::detailLevel, BriefingSystem::kDetailLevel);
    ASSERT_NE(screen.findByName("done"), nullptr);
    ASSERT_NE(screen.findByName("replay"), nullptr);
    screen.update();
    EXPECT_TRUE(BriefingSystem::isFitted());
    screen.draw();

    send(&screen, IWE_KEY_DOWN, BriefingSystem::kRestartKey);
    EXPECT_TRUE(BriefingSystem::getSwoop());
    EXPECT_FALSE(BriefingSystem::isDone());

    BriefingSystem::setCameraSwoop(false);
    click(&screen, 60, 40);  // Replay
    EXPECT_TRUE(BriefingSystem::getSwoop());

    click(&screen, 560, 40);  // Done: taken over by the next event
    EXPECT_FALSE(BriefingSystem::isDone());
    send(&screen, IWE_MOUSE_MOVED);
    EXPECT_TRUE(BriefingSystem::isDone());
  }
  EXPECT_FALSE(BriefingSystem::isInitialised());
  EXPECT_EQ(DetailAppear::detailLevel, detail);

  BriefingSystem screen;
  EXPECT_FALSE(BriefingSystem::isDone());
  send(&screen, IWE_KEY_DOWN, BriefingSystem::kEscapeKey);
  EXPECT_TRUE(BriefingSystem::isDone());
}

}  // namespace
