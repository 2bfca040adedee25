#include "game/flight/CLandingSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "databuild/DemoLanding.h"
#include "engine/graphics/LensFlare.h"
#include "engine/ui/IoWinEvent.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CameraFixture.h"
#include "game/flight/Engines.h"
#include "game/flight/StillCamera.h"

namespace {

constexpr float kTick = 1.0f / 32.0f;

std::vector<int32_t>* effects = nullptr;

class LandingSequenceTest : public CameraFixture {
 protected:
  void SetUp() override {
    CameraFixture::SetUp();
    writeHull();
    writeShip("fighter", fighterSource());
    writeAppearance(CLandingSequence::kHangarAppearance, databuild::AppearanceSource::meshOf(databuild::hangarMesh()));
    ship = launch("fighter", "lander");
    carrier = target(Vector(0.0f, 0.0f, 0.0f), 50.0f, "carrier");
    effects = &played;
    ShipHooks::services().playEffect = [](int32_t effect) { effects->push_back(effect); };
    LensFlare::suppressed = false;
  }
  void TearDown() override {
    delete landing;
    landing = nullptr;
    LensFlare::suppressed = false;
    effects = nullptr;
    CameraFixture::TearDown();
  }

  CLandingSequence* start() {
    landing = new (MM_HERE) CLandingSequence(ship, carrier);
    return landing;
  }
  // Ticks until the state is reached (or the limit); the ticks it took.
  int32_t runUntilState(int32_t state, int32_t limit = 2000) {
    for (int32_t n = 0; n < limit; ++n) {
      if (landing->getState() == state) return n;
      EXPECT_EQ(landing->advance(kTick), IWR_PASS);
    }
    return -1;
  }
  static IoWinEvent event(int32_t type, int32_t code) {
    IoWinEvent e;
    e.type = type;
    e.code = code;
    return e;
  }

  Ship* ship = nullptr;
  SpaceObject* carrier = nullptr;
  CLandingSequence* landing = nullptr;
  std::vector<int32_t> played;
};
using LandingSequenceDeathTest = LandingSequenceTest;

// The frame time is gathered and each whole 1/32 s runs one step.
TEST_F(LandingSequenceTest, EveryWholeTickOfTheFrameTimeRunsOneStep) {
  start();
  EXPECT_TRUE(CLandingSequence::isRunning());
  EXPECT_EQ(landing->advance(1.0f / 16.0f), IWR_PASS);
  EXPECT_EQ(landing->getTicks(), 2);
  // Shorter than the rest of a tick: nothing, until the rest is reached.
  EXPECT_EQ(landing->advance(0.02f), IWR_PASS);
  EXPECT_EQ(landing->advance(0.01f), IWR_PASS);
  EXPECT_EQ(landing->getTicks(), 2);
  EXPECT_EQ(landing->advance(0.00125f), IWR_PASS);
  EXPECT_EQ(landing->getTicks(), 3);
  delete landing;
  landing = nullptr;
  EXPECT_FALSE(CLandingSequence::isRunning());
}

// The whole landing: placed, 5 s of approach, the fly-in, 3 s of settling,
// 4 s of rest, then the flight's end request.
TEST_F(LandingSequenceTest, TheShipFliesIntoTheHangarAndTheFlightEnds) {
  start();
  ASSERT_EQ(landing->getSceneList()->getCount(), 2);
  EXPECT_EQ(landing->getViewedObject(), ship);

  ASSERT_EQ(runUntilState(CLandingSequence::kApproach), 1);
  // In front of the carrier's centre, facing it, engines stopped.
  const float front = 2.0f * (viewRadius(ship) + 50.0f);
  EXPECT_VECTOR_NEAR(positionOf(ship), Vector(0.0f, -2.0f * viewRadius(ship), front), 1e-3f);
  EXPECT_VECTOR_NEAR(forwardOf(ship), Vector(0.0f, 0.0f, -1.0f), 1e-5f);
  EXPECT_EQ(ship->getEngines()->throttle, 0.0f);
  EXPECT_EQ(ship->getEngines()->current, &ship->getEngines()->working);
  EXPECT_EQ(ship->getFlag(SpaceObject::kFlagCollides), 0);
  EXPECT_TRUE(played.empty());

  ASSERT_EQ(runUntilState(CLandingSequence::kFlyIn), 160);
  EXPECT_EQ(landing->getViewedObject(), landing->getHangar());
  EXPECT_EQ(landing->getSceneList()->find(ship->getId()), nullptr);
  EXPECT_NE(landing->getSceneList()->find(landing->getHangar()->getId()), nullptr);
  EXPECT_EQ(played, std::vector<int32_t>{CLandingSequence::kLandingSound});
  EXPECT_TRUE(LensFlare::suppressed);

  // The rest of the way at the approach's step: a quarter of it takes a
  // third of the approach's ticks.
  const int32_t flyIn = runUntilState(CLandingSequence::kSettle);
  EXPECT_GE(flyIn, 53);
  EXPECT_LE(flyIn, 55);
  EXPECT_EQ(runUntilState(CLandingSequence::kHold), 96);
  EXPECT_EQ(runUntilState(CLandingSequence::kEnd), 128);
  EXPECT_FALSE(CSpaceflight::isEndRequested());
  EXPECT_EQ(landing->advance(kTick), IWR_DELETE_PASS);
  EXPECT_TRUE(CSpaceflight::isEndRequested());
  delete landing;
  landing = nullptr;
  EXPECT_FALSE(LensFlare::suppressed);
}

// Lens flares suppressed by someone else stay suppressed after the landing.
TEST_F(LandingSequenceTest, OnlyTheFlareSuppressionItSetItClears) {
  start();
  LensFlare::suppressed = true;
  ASSERT_EQ(runUntilState(CLandingSequence::kFlyIn), 161);
  delete landing;
  landing = nullptr;
  EXPECT_TRUE(LensFlare::suppressed);
}

// A step of no length would never cover the distance: the fly-in ends.
TEST_F(LandingSequenceTest, AZeroStepLengthEndsTheFlyIn) {
  start();
  ASSERT_GT(runUntilState(CLandingSequence::kFlyIn), 0);
  landing->setStepForTest(Vector::zero, 0.0f);
  const Vector before = positionOf(ship);
  EXPECT_EQ(landing->advance(kTick), IWR_PASS);
  EXPECT_EQ(landing->getState(), CLandingSequence::kSettle);
  EXPECT_VECTOR_NEAR(positionOf(ship), before, 1e-6f);
}

TEST_F(LandingSequenceTest, EscapeReleasedEndsTheFlightEarly) {
  start();
  IoWinEvent down = event(IWE_KEY_DOWN, CLandingSequence::kEscapeKey);
  IoWinEvent otherUp = event(IWE_KEY_UP, 28);
  EXPECT_EQ(landing->processEvent(&down), IWR_HANDLED);
  EXPECT_EQ(landing->processEvent(&otherUp), IWR_HANDLED);
  EXPECT_FALSE(CSpaceflight::isEndRequested());
  IoWinEvent up = event(IWE_KEY_UP, CLandingSequence::kEscapeKey);
  EXPECT_EQ(landing->processEvent(&up), IWR_DELETE_PASS);
  EXPECT_TRUE(CSpaceflight::isEndRequested());
}

TEST_F(LandingSequenceTest, TheShutdownDeletesItWithoutEndingTheFlight) {
  start();
  IoWinEvent shutdown = event(IWE_SHUTDOWN, 0);
  EXPECT_EQ(landing->processEvent(&shutdown), IWR_DELETE_PASS);
  EXPECT_FALSE(CSpaceflight::isEndRequested());
}

// The carrier destroyed under the landing: the scene forgets it and the
// landing ends with the flight's end request.
TEST_F(LandingSequenceTest, ACarrierLostMidwayEndsTheLanding) {
  start();
  ASSERT_EQ(runUntilState(CLandingSequence::kApproach), 1);
  ASSERT_TRUE(SpaceflightWorld::removeObject(carrier, SpaceflightWorld::kShips, true));
  carrier = nullptr;
  EXPECT_EQ(landing->advance(kTick), IWR_DELETE_PASS);
  EXPECT_EQ(landing->getSceneList()->getCount(), 0);
  EXPECT_TRUE(CSpaceflight::isEndRequested());
}

TEST_F(LandingSequenceDeathTest, AnUnknownStateIsFatal) {
  start();
  landing->setStateForTest(6);
  EXPECT_EXIT(landing->advance(kTick), testing::ExitedWithCode(1), "PB: CLandingSequence::update unknown state");
}

}  // namespace
