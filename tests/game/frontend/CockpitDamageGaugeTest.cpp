// The damage list: its systems in type order, the bars' lengths and colour
// thirds, the shared display claimed by message 60, ratios over a zero
// maximum, and the gauge made from a cockpit file.
#include "game/frontend/CockpitDamageGauge.h"

#include <gtest/gtest.h>

#include "PrimElemFixture.h"
#include "databuild/CockpitWriter.h"
#include "engine/engine/ControlMessageQueue.h"
#include "game/flight/PowerPlant.h"
#include "game/flight/PoweredSystem.h"
#include "game/frontend/CockpitDamageView.h"

namespace {

// Puts the gauge on a player's ship with three listed systems and compares the recorded drawLine
// calls with expected rows. The gauge belongs to the fixture, and a test must call update before
// it relies on whether the gauge is enabled.
class CockpitDamageGaugeTest : public PrimElemFixture {
 protected:
  void SetUp() override {
    PrimElemFixture::SetUp();
    GL::setScreenSizeForTests(640, 480, 2);
  }
  void TearDown() override {
    // The gauge was built on the cockpit, so it is deleted before the base fixture is torn down.
    // In a test that made no gauge the pointer is null and the delete does nothing.
    delete gauge;
    gauge = nullptr;
    PrimElemFixture::TearDown();
    GL::setScreenSizeForTests(0, 0, 0);
  }
  // The fighter (engines) with an untyped and a repair system added in
  // that order, and the gauge at (100, 200)-(199, 299).
  CockpitDamageGauge* makeGauge() {
    Cockpit* view = playerCockpit();
    // The untyped system goes in before the repair system, the reverse of their places in the
    // list, so the order test fails if the gauge keeps the order of adding.
    for (SystemType type : {SYSTEM_UNTYPED, SYSTEM_REPAIR}) {
      auto* system = new (MM_HERE) PoweredSystem;
      system->setCurve(type, 10.0f, 1.0f, 1.0f, 1.0f);
      system->maxIntegrity = 90.0f;
      system->integrity = 90.0f;
      player->addPoweredSystem(system);
    }
    gauge = new (MM_HERE) CockpitDamageGauge(view);
    gauge->setRect(100, 200, 199, 299);
    return gauge;
  }
  std::vector<std::string> lines() {
    // Clearing first leaves only the calls of this one draw in the recording.
    gl.clear();
    gauge->draw();
    return drawn("drawLine");
  }
  // A bar is four rows high and starts at x 102, two pixels inside the gauge's left edge. Length 0
  // still gives four rows, each from 102 to 102.
  static std::vector<std::string> bar(int32_t top, int32_t length, uint16_t colour) {
    std::vector<std::string> rows;
    for (int32_t y = top; y < top + 4; ++y)
      rows.push_back("drawLine 102 " + std::to_string(y) + " " + std::to_string(102 + length) + " " +
                     std::to_string(y) + " " + std::to_string(colour));
    return rows;
  }

  CockpitDamageGauge* gauge = nullptr;
};

TEST_F(CockpitDamageGaugeTest, ListsTheSystemsInTypeOrder) {
  makeGauge();
  ASSERT_EQ(gauge->getSystemCount(), 3);
  EXPECT_EQ(gauge->getSystem(0)->type, SYSTEM_REPAIR);
  EXPECT_EQ(gauge->getSystem(1)->type, SYSTEM_ENGINES);
  EXPECT_EQ(gauge->getSystem(2)->type, SYSTEM_UNTYPED);
  // An index past the last system gives null.
  EXPECT_EQ(gauge->getSystem(3), nullptr);
  EXPECT_EQ(gauge->getColour(CockpitDamageGauge::kGreen), GL::packRGB(0, 192, 0));
  EXPECT_EQ(gauge->getColour(CockpitDamageGauge::kYellow), GL::packRGB(192, 192, 0));
  EXPECT_EQ(gauge->getColour(CockpitDamageGauge::kRed), GL::packRGB(192, 0, 0));
}

TEST_F(CockpitDamageGaugeTest, BarsAreColouredByThirds) {
  struct Case {
    float value;
    float maximum;
    CockpitDamageGauge::BarColour colour;
  };
  // A value exactly on a limit takes the better colour: 60 of 90 is green and 30 of 90 is yellow,
  // while 59.9 and 29.9 fall one colour lower. A maximum of zero is red whatever the value.
  const Case cases[] = {
      {2.0f, 3.0f, CockpitDamageGauge::kGreen},   {60.0f, 90.0f, CockpitDamageGauge::kGreen},
      {59.9f, 90.0f, CockpitDamageGauge::kYellow}, {1.0f, 3.0f, CockpitDamageGauge::kYellow},
      {30.0f, 90.0f, CockpitDamageGauge::kYellow}, {29.9f, 90.0f, CockpitDamageGauge::kRed},
      {0.0f, 90.0f, CockpitDamageGauge::kRed},     {90.0f, 90.0f, CockpitDamageGauge::kGreen},
      {0.0f, 0.0f, CockpitDamageGauge::kRed},      {5.0f, 0.0f, CockpitDamageGauge::kRed},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CockpitDamageGauge::barColour(c.value, c.maximum), c.colour) << c.value << " / " << c.maximum;
}

TEST_F(CockpitDamageGaugeTest, DrawsOneBarPerSystemBelowThePlant) {
  makeGauge();
  player->getPowerPlant()->maxOutput = 100.0f;
  player->getPowerPlant()->output = 50.0f;
  gauge->getSystem(0)->integrity = 60.0f;  // two thirds of 90: green
  // makeGauge sets the integrity of the two systems it adds, so the engines need their maximum set
  // here.
  gauge->getSystem(1)->maxIntegrity = 90.0f;
  gauge->getSystem(1)->integrity = 29.0f;  // red
  gauge->getSystem(2)->integrity = 45.0f;  // yellow
  gauge->update(0.0f);
  ASSERT_TRUE(gauge->isEnabled());
  // Full length (199 - 102) x 0.8 = 77.6.
  const uint16_t green = gauge->getColour(CockpitDamageGauge::kGreen);
  // The plant's bar comes first, 16 pixels below the gauge's top, and the others follow every 16
  // pixels. Lengths are rounded down: 50 of 100 gives 38.8, so 38; 60 of 90 gives 51.7, so 51; 29
  // of 90 gives 25. The plant is green at half output, where a system at half integrity is yellow.
  std::vector<std::string> expected = bar(216, 38, green);
  for (const auto& rows : {bar(232, 51, green), bar(248, 25, gauge->getColour(CockpitDamageGauge::kRed)),
                           bar(264, 38, gauge->getColour(CockpitDamageGauge::kYellow))})
    expected.insert(expected.end(), rows.begin(), rows.end());
  EXPECT_EQ(lines(), expected);
}

TEST_F(CockpitDamageGaugeTest, RatiosOverAZeroMaximumAreZero) {
  EXPECT_EQ(CockpitDamageGauge::barLength(77.6f, 5.0f, 0.0f), 0);
  EXPECT_EQ(CockpitDamageGauge::barLength(77.6f, 0.0f, 0.0f), 0);
  // A negative maximum counts like zero, so no bar gets a negative length.
  EXPECT_EQ(CockpitDamageGauge::barLength(77.6f, 5.0f, -1.0f), 0);
  EXPECT_EQ(CockpitDamageGauge::barLength(77.6f, 5.0f, 10.0f), 38);
  makeGauge();
  player->getPowerPlant()->maxOutput = 0.0f;
  player->getPowerPlant()->output = 0.0f;
  gauge->getSystem(0)->maxIntegrity = 0.0f;
  gauge->update(0.0f);
  const std::vector<std::string> drawnLines = lines();
  // Four bars of four rows: an empty bar is still drawn. Row 0 belongs to the plant, green even at
  // zero output, and row 4 to the first system, red because its maximum is zero.
  ASSERT_EQ(drawnLines.size(), 16u);
  EXPECT_EQ(drawnLines[0], "drawLine 102 216 102 216 " + std::to_string(gauge->getColour(CockpitDamageGauge::kGreen)));
  EXPECT_EQ(drawnLines[4], "drawLine 102 232 102 232 " + std::to_string(gauge->getColour(CockpitDamageGauge::kRed)));
}

TEST_F(CockpitDamageGaugeTest, MessageSixtyClaimsTheSharedDisplay) {
  makeGauge();
  // The default mode has the damage bit.
  gauge->update(0.0f);
  EXPECT_TRUE(gauge->isEnabled());
  EXPECT_FALSE(lines().empty());
  // Another gauge claimed the display: hidden, and no message keeps it so.
  cockpit->setDisplayMode(2);
  gauge->update(0.0f);
  EXPECT_FALSE(gauge->isEnabled());
  EXPECT_TRUE(lines().empty());
  // A second update without a message shows that the gauge does not take the display back by
  // itself.
  gauge->update(0.0f);
  EXPECT_FALSE(gauge->isEnabled());
  // Other messages change nothing; message 60 shows it again.
  ControlMessageQueue* queue = cockpit->getMessageQueue();
  queue->event(59, 1.0f, intptr_t(0));
  gauge->update(0.0f);
  EXPECT_FALSE(gauge->isEnabled());
  // The message is only queued here; the next update reads it and shows the gauge.
  queue->event(CockpitDamageGauge::kDamageDisplayMessage, 1.0f, intptr_t(0));
  gauge->update(0.0f);
  EXPECT_TRUE(gauge->isEnabled());
  // The low four bits are exactly 4, so the claim replaces the other gauge's 2; adding the bit to
  // it would give 6.
  EXPECT_EQ(cockpit->getDisplayMode() & 15, 4);
  EXPECT_FALSE(lines().empty());
}

TEST_F(CockpitDamageGaugeTest, DrawsNothingWithoutItsShip) {
  makeGauge();
  // This update runs while the ship is still there, so the empty drawing below comes from the lost
  // ship and not from a gauge that was never updated.
  gauge->update(0.0f);
  ASSERT_TRUE(SpaceflightWorld::removeObject(player, SpaceflightWorld::kShips, true));
  // The ship has left the world, so the fixture's pointer is cleared to keep later code from using
  // it.
  player = nullptr;
  EXPECT_EQ(gauge->getShip(), nullptr);
  gauge->update(0.0f);
  EXPECT_TRUE(lines().empty());
}

TEST_F(CockpitDamageGaugeTest, ComesFromTheCockpitFile) {
  playerCockpit();
  databuild::CockpitSource source;
  source.gauges = databuild::commonGauge("DAMG", {64, 48, 191, 175},
                                         "CHUNK SCAL { i32 1 1 1 1 1 1 }\nCHUNK BFIL { hex " +
                                             std::string("6469616c000000000000000000000000") + " }");
  // The file must be written before the cockpit is made, because the constructor gets only the
  // name "damage" to find it by.
  writeFile(databuild::cockpitPath("damage"), databuild::cockpitFile(source));
  auto* file = view(new (MM_HERE) Cockpit(player, 2, CStarCamera::kViewListCapacity, "damage"));
  // The gauge made from the file is not stored in the fixture's own pointer, so TearDown does not
  // delete it. The cast gives null if the first gauge is of another type.
  auto* made = dynamic_cast<CockpitDamageGauge*>(file->getFirstGauge());
  ASSERT_NE(made, nullptr);
  // 640 x 480 design scale on a 640 x 480 screen.
  EXPECT_EQ((std::vector<int32_t>{made->getX1(), made->getY1(), made->getX2(), made->getY2()}),
            (std::vector<int32_t>{64, 48, 191, 175}));
  ASSERT_NE(made->getElements(), nullptr);
  // The rectangle includes both edges: 191 - 64 + 1 = 128.
  EXPECT_EQ(made->getElements()->getWidth(), 128);
  EXPECT_EQ(made->getBitmapFrames(), kBitmapFrames);
}

}  // namespace
