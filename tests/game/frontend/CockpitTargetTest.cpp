// The target camera display: its viewport from VCAM, messages 104 and 105
// with their plaque notices, the choice of view (missile, rear, target),
// nothing at all while varCameraVDU is clear, and a destroyed target that
// leaves the display empty instead of a dangling entry in the camera list.
#include "game/frontend/CockpitTarget.h"

#include <gtest/gtest.h>

#include "TargetingFixture.h"
#include "engine/engine/ControlMessageQueue.h"
#include "engine/graphics/ObjectList.h"
#include "game/flight/Cargo.h"
#include "game/flight/DustCamera.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/MissileCameraSequence.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/Options.h"

namespace {

// Each test here calls player(), builds the gauge with display(), sets a target or posts message
// ids, and then steps it with update(0.1f). The results are read back from the gauge's mode,
// active camera and camera list, from the queued plaques and from the recorded GL calls. The
// camera option, the plaque manager and the missile camera sequence are reached through static
// members, so what a test changes there has to be put back before the next one runs.
constexpr const char* kTargForm =
    "FORM TARG {\n CHUNK VIEW { i32 400 10 560 130 }\n"
    " FORM QUAD { FORM SHAR { CHUNK NUMR { i32 1 }\n"
    "  CHUNK DATA { i32 0x7f303030 f32 0 0 160 120 0 0 1 1 } } }\n"
    " CHUNK VCAM { i32 4 4 156 116 }\n}\n";

class CockpitTargetTest : public TargetingFixture {
 protected:
  // The option is saved before it is overwritten, so TearDown can restore the value found here. It
  // is set to 1 because a clear option would leave the display blank in every test.
  void SetUp() override {
    TargetingFixture::SetUp();
    savedVdu = Options::applied.varCameraVDU;
    Options::applied.varCameraVDU = 1;
    CPlaqueManager::installForTest(640, 480);
  }
  // Undoes SetUp in reverse: queued plaques go first, then their manager, then the option, and the
  // base fixture last.
  void TearDown() override {
    CPlaqueManager::clear();
    CPlaqueManager::remove();
    Options::applied.varCameraVDU = savedVdu;
    TargetingFixture::TearDown();
  }
  CockpitTarget* display() { return gauge<CockpitTarget>(kTargForm); }
  // Only queues the id; the view changes at the gauge's next update().
  void post(int32_t id) { cockpit->getMessageQueue()->event(id, 0.0f, intptr_t(0)); }
  // The queued plaque lines ("[speaker] text\n"), then an empty queue.
  static std::vector<std::string> notices() {
    std::vector<std::string> texts;
    // Each text is copied into a std::string, so the result stays valid after the queue is cleared
    // below.
    for (const PlaqueMessage* message = CPlaqueManager::getHead(); message != nullptr; message = message->next)
      texts.push_back(static_cast<const char*>(message->text->getBuffer()));
    // Emptying the queue makes each call return only the notices raised since the previous one.
    CPlaqueManager::clear();
    return texts;
  }
  static std::string line(const char* text) { return std::string("[title 293] ") + text + "\n"; }

  uint8_t savedVdu = 1;
};

TEST_F(CockpitTargetTest, TheViewportIsVcamFromTheViewsCorner) {
  player();
  CockpitTarget* gauge = display();
  // VCAM is relative to the VIEW corner at 400, 10: 400 + 4 = 404, 10 + 4 = 14, 400 + 156 = 556
  // and 10 + 116 = 126.
  EXPECT_EQ(gauge->getVcamX0(), 404);
  EXPECT_EQ(gauge->getVcamY0(), 14);
  EXPECT_EQ(gauge->getVcamX1(), 556);
  EXPECT_EQ(gauge->getVcamY1(), 126);
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  gauge->getTargetCamera()->getViewport(&x0, &y0, &x1, &y1);
  EXPECT_EQ(x0, 404);
  EXPECT_EQ(y1, 126);
  gauge->getRearCamera()->getViewport(&x0, &y0, &x1, &y1);
  EXPECT_EQ(x1, 556);
  // With no target yet the list holds just the light; a shown target makes it 2.
  EXPECT_EQ(gauge->getTargetList()->getCount(), 1);
}

TEST_F(CockpitTargetTest, MessagesToggleTheViewsWithPlaqueNotices) {
  player();
  CockpitTarget* gauge = display();
  post(CockpitTarget::kMessageMissileView);
  post(CockpitTarget::kMessageRearView);
  gauge->update(0.1f);
  EXPECT_TRUE(gauge->isMissileViewOn());
  EXPECT_TRUE(gauge->isRearViewOn());
  // Both on and no missile in flight: the rear view shows.
  EXPECT_EQ(gauge->getMode(), CockpitTarget::kRearMode);
  EXPECT_EQ(gauge->getActiveCamera(), gauge->getRearCamera());
  EXPECT_EQ(notices(), (std::vector<std::string>{line(CockpitTarget::kMissileOn), line(CockpitTarget::kRearOn)}));
  // Marking and consuming drops the two messages already handled, so the next update meets only
  // the new rear view message.
  cockpit->getMessageQueue()->mark();
  cockpit->getMessageQueue()->consume();
  // The same id switches the view off again, as it is a toggle and not a request for one state.
  post(CockpitTarget::kMessageRearView);
  gauge->update(0.1f);
  EXPECT_FALSE(gauge->isRearViewOn());
  EXPECT_EQ(notices(), (std::vector<std::string>{line(CockpitTarget::kRearOff)}));
}

TEST_F(CockpitTargetTest, WithCameraVduClearNothingIsReadOrDrawn) {
  Ship* ship = player();
  CockpitTarget* gauge = display();
  // A valid target is set so that the blank display can only come from the cleared option.
  ship->getTarget().setTarget(fighter("target", {0.0f, 0.0f, 100.0f}), false);
  Options::applied.varCameraVDU = 0;
  post(CockpitTarget::kMessageMissileView);
  post(CockpitTarget::kMessageRearView);
  gauge->update(0.1f);
  EXPECT_FALSE(gauge->isShown());
  EXPECT_FALSE(gauge->isMissileViewOn());
  EXPECT_FALSE(gauge->isRearViewOn());
  EXPECT_TRUE(notices().empty());
  // Drops the calls recorded so far, so the check below covers draw() alone.
  gl.clear();
  gauge->draw();
  EXPECT_TRUE(gl.calls.empty());
}

TEST_F(CockpitTargetTest, TheTargetViewLooksAtTheTargetFromTwoRadii) {
  Ship* ship = player();
  CockpitTarget* gauge = display();
  Ship* target = fighter("target", {0.0f, 0.0f, 100.0f});
  // With radius 5 the camera stands two radii short of the target: 100 - 2 * 5 = 90 on z, looking
  // along +z.
  giveSphere(target, 5.0f);
  ship->getTarget().setTarget(target, false);
  gauge->update(0.1f);
  EXPECT_EQ(gauge->getMode(), CockpitTarget::kTargetMode);
  EXPECT_EQ(gauge->getActiveCamera(), gauge->getTargetCamera());
  ASSERT_EQ(gauge->getTargetList()->getCount(), 2);
  EXPECT_EQ(gauge->getShownTarget(), target);
  EXPECT_VECTOR_NEAR(positionOf(gauge->getTargetCamera()), Vector(0.0f, 0.0f, 90.0f), 1e-3f);
  EXPECT_VECTOR_NEAR(forwardOf(gauge->getTargetCamera()), Vector(0.0f, 0.0f, 1.0f), 1e-5f);
  gl.clear();
  gauge->draw();
  // The frame quads, the dark blue back, then the camera's own pass.
  EXPECT_EQ(gl.count("drawPolygons 1"), 1);
  // The back fills exactly the VCAM viewport, with the same corners as in the viewport test.
  EXPECT_EQ(gl.count("drawRect 404 14 556 126 " + std::to_string(GL::packRGB(0, 0, 32)) + " 1"), 1);
  EXPECT_EQ(gl.cameras.back(), gauge->getTargetCamera());
}

TEST_F(CockpitTargetTest, ACargoTargetAddsItsTwoLinesDashedUntilIdentified) {
  Ship* ship = player();
  CockpitTarget* gauge = display();
  // Clears the log before each update and draw, so the result holds the text bitmaps of the
  // current target only.
  const auto textDraws = [&] {
    gl.clear();
    gauge->update(0.1f);
    gauge->draw();
    return gl.named("drawBitmap");
  };
  // A ship target: no text.
  ship->getTarget().setTarget(fighter("target", {0.0f, 0.0f, 100.0f}), false);
  EXPECT_TRUE(textDraws().empty());
  // A cargo container not yet collected: string 265 at the view's bottom
  // left, then eight dashes below it, further in.
  auto* cargo = new (MM_HERE) Cargo(9000);
  giveSphere(cargo, 1.0f);
  place(cargo, "cargo", 12, {0.0f, 0.0f, 60.0f});
  ASSERT_TRUE(SpaceflightWorld::addObject(cargo, SpaceflightWorld::kShips));
  ship->getTarget().setTarget(cargo, false);
  const std::vector<std::string> draws = textDraws();
  ASSERT_FALSE(draws.empty());
  // The spaces around the number match a whole field: 404 is the viewport's left edge.
  EXPECT_NE(draws.front().find(" 404 "), std::string::npos) << draws.front();
  int dashes = 0;
  // Just one draw may have x 420, which is 16 right of the viewport's edge; the dashes after the
  // first lie at other positions.
  for (const std::string& draw : draws) dashes += draw.find(" 420 ") != std::string::npos ? 1 : 0;
  EXPECT_EQ(dashes, 1) << "the contents line starts at x 420";
}

TEST_F(CockpitTargetTest, ADestroyedTargetLeavesTheDisplayEmpty) {
  Ship* ship = player();
  CockpitTarget* gauge = display();
  Ship* target = fighter("target", {0.0f, 0.0f, 100.0f});
  ship->getTarget().setTarget(target, false);
  gauge->update(0.1f);
  // Proves the target was listed, so the later count of 1 shows a real removal.
  ASSERT_EQ(gauge->getTargetList()->getCount(), 2);
  // The ship goes between two updates, while the gauge still has it in its camera list.
  ASSERT_TRUE(SpaceflightWorld::getList(SpaceflightWorld::kShips)->remove(target, true, true));
  gauge->update(0.1f);
  EXPECT_EQ(gauge->getActiveCamera(), nullptr);
  EXPECT_EQ(gauge->getShownTarget(), nullptr);
  // Only the light is left: the gone target's pointer is not kept.
  EXPECT_EQ(gauge->getTargetList()->getCount(), 1);
  gl.clear();
  gauge->draw();
  EXPECT_TRUE(gl.calls.empty());
  // A new target shows again.
  Ship* next = fighter("next", {0.0f, 50.0f, 0.0f});
  ship->getTarget().setTarget(next, false);
  gauge->update(0.1f);
  EXPECT_EQ(gauge->getShownTarget(), next);
  EXPECT_EQ(gauge->getTargetList()->getCount(), 2);
}

TEST_F(CockpitTargetTest, TheConstructorClearsTheFollowedMissile) {
  Ship* ship = player();
  MissileCameraSequence::install();
  // The player's ship serves as a non-null value, so the null check after display() shows that the
  // constructor did the clearing.
  MissileCameraSequence::setCockpitMissile(ship);
  CockpitTarget* gauge = display();
  EXPECT_EQ(MissileCameraSequence::getCockpitMissile(), nullptr);
  // The missile view then follows a missile handed over later.
  Ship* missile = fighter("missile", {0.0f, 0.0f, 30.0f});
  MissileCameraSequence::setCockpitMissile(missile);
  post(CockpitTarget::kMessageMissileView);
  gauge->update(0.1f);
  EXPECT_EQ(gauge->getMode(), CockpitTarget::kMissileMode);
  EXPECT_EQ(gauge->getActiveCamera(), gauge->getMissileCamera());
  // The missile camera sits at the missile's own position, with no stand-off like the target
  // view's.
  EXPECT_VECTOR_NEAR(positionOf(gauge->getMissileCamera()), Vector(0.0f, 0.0f, 30.0f), 1e-3f);
  // The static pointer is reset before the fixture tears down, so it does not outlast the ship it
  // points to.
  MissileCameraSequence::setCockpitMissile(nullptr);
  MissileCameraSequence::remove();
}

}  // namespace
