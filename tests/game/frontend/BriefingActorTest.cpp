// The briefing actor and its BRIEF_ commands: the words as the assembler
// spells their names, the wait and fly-to timing, the explosion, the name
// display, the camera words, and the mended faults (fly-to of no time,
// detaching an actor that is not attached, attaching to itself or to its
// own child, commands that name a missing actor, shape kinds out of the
// table, unknown words).
#include "game/frontend/BriefingActor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BriefingFixture.h"
#include "engine/graphics/ObjectList.h"

namespace {

// Each function ends holding its actor (a wait that never ends).
#define HOLD "  _Assign_Fi Done, 1\n  _Assign_Fi s7, 100000\n  BRIEF_WaitSeconds s7\n"
constexpr const char* kScripts =
    "function Wait2\n"
    "  _Assign_Fi s0, 2\n"
    "  BRIEF_WaitSeconds s0\n" HOLD
    "end\n"
    "function WaitMs\n"
    "  _Assign_Fi s0, 500\n"
    "  BRIEF_WaitMilliseconds s0\n" HOLD
    "end\n"
    "function Move\n"
    "  _Assign_Fi s0, 100\n  _Assign_Fi s1, 200\n  _Assign_Fi s2, 2\n"
    "  BRIEF_MoveSeconds s0, s1, s2\n" HOLD
    "end\n"
    "function MoveNow\n"
    "  _Assign_Fi s0, 100\n  _Assign_Fi s1, 200\n  _Assign_Fi s2, 0\n"
    "  BRIEF_MoveSeconds s0, s1, s2\n" HOLD
    "end\n"
    "function GotoBack\n"
    "  _Assign_Fi s0, 10\n  _Assign_Fi s1, 20\n  _Assign_Fi s2, 30\n  _Assign_Fi s3, -5\n  _Assign_Fi s4, 0\n"
    "  BRIEF_GotoPointSeconds s0, s1, s2, s3, s4\n" HOLD
    "end\n"
    "function Explode\n"
    "  BRIEF_Activate\n"
    "  BRIEF_Explode\n" HOLD
    "end\n"
    "function Ends\n"
    "  BRIEF_Activate\n"
    "end\n"
    "function Name4\n"
    "  _Assign_Fi s0, 4\n"
    "  BRIEF_DisplayName s0\n" HOLD
    "end\n"
    "function Name1\n"
    "  _Assign_Fi s0, 1\n"
    "  BRIEF_DisplayName s0\n" HOLD
    "end\n"
    "function Name7\n"
    "  _Assign_Fi s0, 7\n"
    "  BRIEF_DisplayName s0\n" HOLD
    "end\n"
    "function CameraPos\n"
    "  _Assign_Fi s0, 100\n  _Assign_Fi s1, 999\n  _Assign_Fi s2, -50\n"
    "  BRIEF_SetCameraPos s0, s1, s2\n"
    "  0xe8741400\n" HOLD
    "end\n"
    "function ZoomNow\n"
    "  _Assign_Fi s0, 300\n  _Assign_Fi s1, 0\n"
    "  BRIEF_SetZoomSeconds s0, s1\n" HOLD
    "end\n"
    "function Zoom1\n"
    "  _Assign_Fi s0, 120\n  _Assign_Fi s1, 1\n"
    "  BRIEF_SetZoomSeconds s0, s1\n" HOLD
    "end\n"
    "function Detach\n"
    "  _Assign_Fi s0, 0\n"
    "  BRIEF_DetachFromObj s0\n" HOLD
    "end\n"
    "function AttachSelf\n"
    "  _Assign_Fi s0, 0\n"
    "  BRIEF_AttachToObj Self, s0, s0, s0\n" HOLD
    "end\n"
    "function AttachOther\n"
    "  _Assign_Fi s0, 5\n"
    "  BRIEF_AttachToObj Other, s0, s0, s0\n" HOLD
    "end\n"
    "function AttachThenDetach\n"
    "  _Assign_Fi s0, 5\n"
    "  BRIEF_AttachToObj Other, s0, s0, s0\n"
    "  BRIEF_DetachFromObj s0\n" HOLD
    "end\n"
    "function FaceMissing\n"
    "  BRIEF_FaceObject Nobody\n" HOLD
    "end\n"
    "function GetXMissing\n"
    "  BRIEF_GetXObj Nobody\n" HOLD
    "end\n"
    "function GotoMissing\n"
    "  _Assign_Fi s0, 1\n"
    "  BRIEF_GotoObjRelWorldSeconds Nobody, s0, s0, s0, s0, s0\n" HOLD
    "end\n"
    "function CameraObjMissing\n"
    "  BRIEF_SetCameraPosObj Nobody\n" HOLD
    "end\n"
    "function MoveObjMissing\n"
    "  _Assign_Fi s0, 1\n"
    "  BRIEF_MoveObjSeconds Nobody, s0\n" HOLD
    "end\n"
    "function GetXOther\n"
    "  BRIEF_GetXObj Other\n"
    "  _Assign_FF Changed, result\n" HOLD
    "end\n"
    "function Shape70\n"
    "  _Assign_Fi s0, 70\n"
    "  BRIEF_SetAppearance s0\n" HOLD
    "end\n"
    "function ShapeUnnamed\n"
    "  _Assign_Fi s0, 20\n"
    "  BRIEF_SetAppearance s0\n" HOLD
    "end\n"
    "function Unknown\n"
    "  BRIEF_NoSuchThing\n"
    "end\n"
    "function Exit\n"
    "  BRIEF_Exit\n" HOLD
    "end\n";
#undef HOLD

class BriefingActorTest : public BriefingFixture {
 protected:
  void SetUp() override {
    BriefingFixture::SetUp();
    scripts(kScripts);
    startBriefing();
  }
};

// The words of the set are the assembler's words of their names, so demo
// and test scripts reach them by name.
TEST_F(BriefingActorTest, CommandWordsAreTheirNames) {
  struct Case {
    const char* name;
    uint32_t operands;
    uint32_t word;
  };
  const Case cases[] = {
      {"BRIEF_Activate", 0, 0xd7a9c900},          {"BRIEF_Deactivate", 0, 0xa6752f00},
      {"BRIEF_SetAppearance", 1, 0x15213f04},     {"BRIEF_SetColor", 3, 0x0eba380c},
      {"BRIEF_SetSize", 1, 0xc969ef04},           {"BRIEF_DisplayName", 1, 0x66a33b04},
      {"BRIEF_DisplayNamePos", 2, 0x2b1a1308},    {"BRIEF_GetX", 0, 0xe3748000},
      {"BRIEF_GetY", 0, 0x9473b000},              {"BRIEF_GetZ", 0, 0x0d7ae100},
      {"BRIEF_GetXObj", 1, 0xa39d6f04},           {"BRIEF_GetYObj", 1, 0x1b210804},
      {"BRIEF_GetZObj", 1, 0x0994a704},           {"BRIEF_FaceObject", 1, 0xb501be04},
      {"BRIEF_GotoPointSeconds", 5, 0x35151d14},  {"BRIEF_GotoObjRelWorldSeconds", 6, 0x6793c818},
      {"BRIEF_GotoObjRelFrameSeconds", 6, 0x8204ce18}, {"BRIEF_MoveSeconds", 3, 0xb712960c},
      {"BRIEF_MoveMilliseconds", 3, 0x8049dd0c},  {"BRIEF_MoveObjSeconds", 2, 0x8d6c6e08},
      {"BRIEF_MoveObjMilliseconds", 2, 0xbad93008}, {"BRIEF_AttachToObj", 4, 0xc4b8a910},
      {"BRIEF_DetachFromObj", 1, 0xb0817704},     {"BRIEF_WaitSeconds", 1, 0x26ea8604},
      {"BRIEF_WaitMilliseconds", 1, 0x2619b604},  {"BRIEF_Voiceover", 3, 0x1c85ea0c},
      {"BRIEF_PlayBitmapAnimation", 5, 0x4ea4fb14}, {"BRIEF_SetCameraMode", 1, 0x4bb4ec04},
      {"BRIEF_SetCameraSwoop", 1, 0x72ed0104},    {"BRIEF_SetCameraPos", 3, 0x2715f50c},
      {"BRIEF_SetCameraPosObj", 1, 0x5b0d4f04},   {"BRIEF_SetZoomSeconds", 2, 0xf964ad08},
      {"BRIEF_SetZoomMilliseconds", 2, 0xc6e12208}, {"BRIEF_Explode", 0, 0xff2b5a00},
      {"BRIEF_Exit", 0, 0x90377800},
  };
  for (const Case& c : cases) EXPECT_EQ(word(c.name, 4 * c.operands), c.word) << c.name;
}

// A 2 s wait completes in its 65th step: the first starts it, 64 steps of
// 1/32 s follow. 500 ms completes in the 17th.
TEST_F(BriefingActorTest, WaitsCompleteInTheirStep) {
  struct Case {
    const char* function;
    int32_t step;
  };
  for (const Case c : {Case{"Wait2", 65}, Case{"WaitMs", 17}}) {
    SCOPED_TRACE(c.function);
    startBriefing();
    CBriefingObject* a = actor("Alpha", Vector(0, 0, 0), c.function);
    actor("Beta", Vector(100, 0, 0));
    fit();
    steps(c.step - 1);
    EXPECT_FALSE(a->isReady());
    steps(1);
    EXPECT_TRUE(a->isReady());
    EXPECT_EQ(seriesFlag("Done"), 0);
    steps(1);
    EXPECT_EQ(seriesFlag("Done"), 1);
    setSeriesFlag("Done", 0);
  }
}

// (100, 200, 2): 64 moving steps toward (100, 1, 200); nothing moves in the
// first.
TEST_F(BriefingActorTest, MoveSecondsFliesThere) {
  CBriefingObject* a = actor("Alpha", Vector(0, 0, 0), "Move");
  actor("Beta", Vector(0, 0, 0));  // both at one spot: the fit keeps them
  fit();
  steps(1);
  EXPECT_EQ(positionOf(a).z, 0.0f);
  steps(63);
  EXPECT_FALSE(a->isReady());
  steps(1);
  EXPECT_TRUE(a->isReady());
  const Vector end = positionOf(a);
  EXPECT_NEAR(end.x, 100.0f, 15.0f);
  EXPECT_NEAR(end.y, 1.0f, 15.0f);
  EXPECT_NEAR(end.z, 200.0f, 15.0f);
}

// Mended: a fly-to of no time (or less) arrives at once instead of dividing
// by zero.
TEST_F(BriefingActorTest, FlyToOfNoTimeArrivesAtOnce) {
  for (const char* function : {"MoveNow", "GotoBack"}) {
    SCOPED_TRACE(function);
    startBriefing();
    CBriefingObject* a = actor("Alpha", Vector(0, 0, 0), function);
    fit();
    steps(1);
    EXPECT_TRUE(a->isReady());
    const Vector at = positionOf(a);
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    if (std::string(function) == "MoveNow") {
      EXPECT_EQ(at.x, 100.0f);
      EXPECT_EQ(at.y, 1.0f);
      EXPECT_EQ(at.z, 200.0f);
    } else {
      EXPECT_EQ(at.x, 10.0f);
      EXPECT_EQ(at.z, 30.0f);
    }
  }
}

// Red marker from size 0 to 10 in steps of 1, then gone: 13 steps.
TEST_F(BriefingActorTest, ExplosionTakesThirteenSteps) {
  CBriefingObject* a = actor("Alpha", Vector(0, 0, 0), "Explode");
  fit();
  steps(1);  // Activate
  EXPECT_TRUE(a->isVisible());
  steps(1);
  EXPECT_EQ(a->getKind(), CBriefingObject::kKindExplosionMarker);
  EXPECT_EQ(a->getSize(), 0.0f);
  EXPECT_EQ(a->getColour(), CBriefingObject::packColour(255, 0, 0));
  steps(10);
  EXPECT_EQ(a->getSize(), 10.0f);
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(a->isReady());
  steps(1);
  EXPECT_FALSE(a->isReady());
  steps(1);
  EXPECT_TRUE(a->isReady());
  EXPECT_FALSE(a->isVisible());
}

TEST_F(BriefingActorTest, EndedScriptHidesTheActorWhereItStands) {
  CBriefingObject* a = actor("Alpha", Vector(0, 0, 0), "Ends");
  actor("Beta", Vector(100, 0, 0));
  fit();
  steps(1);
  EXPECT_TRUE(a->isVisible());
  steps(1);
  EXPECT_FALSE(a->isVisible());
  EXPECT_EQ(positionOf(a).x, -500.0f);
}

TEST_F(BriefingActorTest, DisplayNameModes) {
  CBriefingObject* typed = actor("Alpha", Vector(0, 0, 0), "Name4");
  CBriefingObject* stuck = actor("Beta", Vector(0, 0, 0), "Name7");
  fit();
  steps(1);
  EXPECT_TRUE(typed->isLabelOn());
  EXPECT_EQ(typed->getLabelShown(), 0);
  // Without frame time the typewriter does not advance; mode 7 never ends.
  steps(20);
  EXPECT_FALSE(typed->isReady());
  EXPECT_FALSE(stuck->isReady());
  EXPECT_EQ(seriesFlag("Done"), 0);
}

// Names of 100 characters or more are cut to the label's buffer.
TEST_F(BriefingActorTest, LongNamesAreCutToTheLabel) {
  const std::string name(150, 'n');
  CBriefingObject* a = actor(name.c_str(), Vector(0, 0, 0), "Name1");
  fit();
  steps(1);
  EXPECT_TRUE(a->isLabelOn());
  EXPECT_EQ(a->getLabelShown(), 150);
  char text[CBriefingObject::kLabelBuffer];
  EXPECT_EQ(a->labelText(text, CBriefingObject::kLabelBuffer), 99);
  EXPECT_EQ(std::string(text), name.substr(0, 99));
}

TEST_F(BriefingActorTest, CameraWords) {
  CBriefingObject* a = actor("Alpha", Vector(0, 0, 0), "CameraPos");
  fit();
  steps(1);
  // (100, 0, -50), then the map view's first quarter of the way back to
  // its target (0, 0, 0) in the same step.
  EXPECT_EQ(BriefingSystem::getPanPoint().x, 75.0f);
  EXPECT_EQ(BriefingSystem::getPanPoint().y, 0.0f);
  EXPECT_EQ(BriefingSystem::getPanPoint().z, -37.5f);
  steps(1);
  EXPECT_TRUE(a->isCameraTarget());
}

// Mended: a zoom of no time sets the distance at once; one of a second
// reaches it in 32 steps.
TEST_F(BriefingActorTest, Zooms) {
  actor("Alpha", Vector(0, 0, 0), "ZoomNow");
  fit();
  steps(1);
  EXPECT_EQ(BriefingSystem::getDistance(), 300.0f);
  EXPECT_FALSE(BriefingSystem::isZooming());
  EXPECT_TRUE(std::isfinite(BriefingSystem::getDistance()));

  startBriefing();
  actor("Alpha", Vector(0, 0, 0), "Zoom1");
  fit();
  steps(1);
  EXPECT_TRUE(BriefingSystem::isZooming());
  steps(31);
  EXPECT_FALSE(BriefingSystem::isZooming());
  EXPECT_NEAR(BriefingSystem::getDistance(), 120.0f, 0.01f);
}

// Mended: detaching an actor that is not attached does nothing (it stayed
// in the actor list once).
TEST_F(BriefingActorTest, DetachWhenNotAttachedDoesNothing) {
  actor("Alpha", Vector(0, 0, 0), "Detach");
  actor("Beta", Vector(100, 0, 0));
  fit();
  steps(2);
  EXPECT_EQ(BriefingSystem::actors()->getCount(), 2);
}

TEST_F(BriefingActorTest, AttachAndDetach) {
  // The parent steps first (it is older), so the child runs one command a
  // step; from then on it steps with its parent.
  CBriefingObject* b = actor("Beta", Vector(100, 0, 0));
  CBriefingObject* a = actor("Alpha", Vector(0, 0, 0), "AttachThenDetach");
  setSeriesFlag("Other", int32_t(b->getNameCrc()));
  fit();
  steps(1);
  EXPECT_EQ(a->getParent(), b);
  EXPECT_EQ(BriefingSystem::actors()->getCount(), 1);
  EXPECT_EQ(positionOf(a).x, 505.0f);
  EXPECT_EQ(positionOf(a).y, 5.0f);
  steps(1);
  EXPECT_EQ(a->getParent(), nullptr);
  EXPECT_EQ(BriefingSystem::actors()->getCount(), 2);
  EXPECT_EQ(positionOf(a).x, 505.0f);
}

// Mended: attaching to itself, or to its own child, would make a loop of
// the scene tree: nothing happens.
TEST_F(BriefingActorTest, AttachToItselfOrItsChildDoesNothing) {
  CBriefingObject* a = actor("Alpha", Vector(0, 0, 0), "AttachSelf");
  actor("Beta", Vector(100, 0, 0));
  setSeriesFlag("Self", int32_t(a->getNameCrc()));
  fit();
  steps(2);
  EXPECT_EQ(a->getParent(), nullptr);
  EXPECT_EQ(BriefingSystem::actors()->getCount(), 2);

  // Beta under Alpha, then Alpha onto Beta.
  startBriefing();
  CBriefingObject* parent = actor("Alpha", Vector(0, 0, 0), "AttachOther");
  CBriefingObject* child = actor("Beta", Vector(100, 0, 0), "AttachOther");
  fit();
  setSeriesFlag("Other", int32_t(parent->getNameCrc()));
  child->alter(BriefingSystem::kStep);
  ASSERT_EQ(child->getParent(), parent);
  setSeriesFlag("Other", int32_t(child->getNameCrc()));
  parent->alter(BriefingSystem::kStep);
  EXPECT_EQ(parent->getParent(), nullptr);
  EXPECT_EQ(BriefingSystem::actors()->getCount(), 1);
}

TEST_F(BriefingActorTest, GetObjReadsTheOtherActor) {
  actor("Alpha", Vector(0, 0, 0), "GetXOther");
  CBriefingObject* b = actor("Beta", Vector(100, 0, 0));
  setSeriesFlag("Other", int32_t(b->getNameCrc()));
  fit();
  steps(2);
  EXPECT_EQ(seriesFlag("Changed"), 500);
}

// A missing actor: MoveObj falls back to the world point; the commands that
// need one end in a fatal report naming both actors, never a null access.
TEST_F(BriefingActorTest, MoveObjWithoutTheActorFliesToTheCentre) {
  CBriefingObject* a = actor("Alpha", Vector(0, 0, 0), "MoveObjMissing");
  actor("Beta", Vector(100, 0, 0));
  fit();
  steps(33);
  EXPECT_TRUE(a->isReady());
  EXPECT_LT(std::fabs(positionOf(a).x), 500.0f);
}

class BriefingActorMissingTest : public BriefingActorTest, public testing::WithParamInterface<const char*> {};

TEST_P(BriefingActorMissingTest, IsFatalNamingBoth) {
  EXPECT_EXIT(
      {
        actor("Alpha", Vector(0, 0, 0), GetParam());
        fit();
        steps(2);
      },
      testing::ExitedWithCode(1), "CBriefingObject::update \\(Alpha\\) - BRIEF_.*no actor 3039");
}

INSTANTIATE_TEST_SUITE_P(Commands, BriefingActorMissingTest,
                         testing::Values("FaceMissing", "GetXMissing", "GotoMissing", "CameraObjMissing"));

TEST_F(BriefingActorTest, BadShapesAndWordsAreFatal) {
  EXPECT_EXIT(
      {
        actor("Alpha", Vector(0, 0, 0), "Shape70");
        fit();
        steps(1);
      },
      testing::ExitedWithCode(1), "BRIEF_SetAppearance : shape 70 out of range");
  EXPECT_EXIT(
      {
        actor("Alpha", Vector(0, 0, 0), "ShapeUnnamed");
        fit();
        steps(1);
      },
      testing::ExitedWithCode(1), "BRIEF_SetAppearance : shape 20 has no name");
  EXPECT_EXIT(
      {
        actor("Alpha", Vector(0, 0, 0), "Unknown");
        fit();
        steps(1);
      },
      testing::ExitedWithCode(1), "CBriefingObject::update \\(Alpha\\) - unknown command");
}

TEST_F(BriefingActorTest, ExitEndsTheBriefing) {
  CBriefingObject* a = actor("Alpha", Vector(0, 0, 0), "Exit");
  fit();
  BriefingSystem::runFrame(0.1f);
  EXPECT_TRUE(BriefingSystem::isDone());
  EXPECT_FALSE(a->isReady());
  EXPECT_EQ(seriesFlag("Done"), 0);
}

}  // namespace
