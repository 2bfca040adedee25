// The least end-of-flight screens and exit menu: each marks the end screen
// open and asks for the end of the flight in 5.0 s, once per flight; the
// flight screen's reset deletes them and clears the flag.
#include "game/frontend/EndSpaceflight.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/engine/MemoryManager.h"
#include "game/flight/CSpaceflight.h"
#include "game/frontend/ExitMenu.h"
#include "support/DataFileFixture.h"

namespace {

class EndSpaceflightTest : public DataFileFixture {
 protected:
  void TearDown() override {
    EndSpaceflight::reset();
    DataFileFixture::TearDown();
  }
};

struct Opener {
  const char* name;
  std::function<void()> open;
};

const Opener kOpeners[] = {
    {"death", [] { new (MM_HERE) EndSpaceflightDeath(nullptr); }},
    {"eject", [] { new (MM_HERE) EndSpaceflightEject(nullptr); }},
    {"traitor", [] { new (MM_HERE) EndSpaceflightTraitor(nullptr); }},
    {"exit menu", [] { new (MM_HERE) ExitMenu(); }},
};

TEST_F(EndSpaceflightTest, EachScreenRequestsTheEndOncePerFlight) {
  for (const Opener& first : kOpeners) {
    for (const Opener& second : kOpeners) {
      SCOPED_TRACE(std::string(first.name) + " then " + second.name);
      EndSpaceflight::reset();
      EXPECT_FALSE(EndSpaceflight::isOpen());
      first.open();
      EXPECT_TRUE(EndSpaceflight::isOpen());
      EXPECT_TRUE(CSpaceflight::isEndRequested());
      EXPECT_FLOAT_EQ(CSpaceflight::getEndTimeLeft(), EndSpaceflight::kEndSeconds);
      // A script asked for a quicker end since: a second screen does not
      // start the countdown again.
      CSpaceflight::requestEnd(1.0f);
      second.open();
      EXPECT_TRUE(EndSpaceflight::isOpen());
      EXPECT_FLOAT_EQ(CSpaceflight::getEndTimeLeft(), 1.0f);
      EXPECT_EQ(EndSpaceflight::heldCount() + ExitMenu::heldCount(), 2);
    }
  }
}

TEST_F(EndSpaceflightTest, ResetDeletesTheScreensAndClearsTheFlag) {
  new (MM_HERE) EndSpaceflightDeath(nullptr);
  new (MM_HERE) EndSpaceflightTraitor(nullptr);
  new (MM_HERE) ExitMenu();
  EXPECT_EQ(EndSpaceflight::heldCount(), 2);
  EXPECT_EQ(ExitMenu::heldCount(), 1);
  EndSpaceflight::reset();
  EXPECT_FALSE(EndSpaceflight::isOpen());
  EXPECT_EQ(EndSpaceflight::heldCount(), 0);
  EXPECT_EQ(ExitMenu::heldCount(), 0);
  // The next flight's first screen requests its end again.
  CSpaceflight::requestEnd(2.0f);
  new (MM_HERE) EndSpaceflightEject(nullptr);
  EXPECT_FLOAT_EQ(CSpaceflight::getEndTimeLeft(), EndSpaceflight::kEndSeconds);
  EXPECT_EQ(EndSpaceflight::heldCount(), 1);
}

TEST_F(EndSpaceflightTest, ScreensKnowTheirKind) {
  auto* death = new (MM_HERE) EndSpaceflightDeath(nullptr);
  auto* eject = new (MM_HERE) EndSpaceflightEject(nullptr);
  auto* traitor = new (MM_HERE) EndSpaceflightTraitor(nullptr);
  EXPECT_EQ(death->getEndKind(), EndSpaceflight::kDeath);
  EXPECT_EQ(eject->getEndKind(), EndSpaceflight::kEject);
  EXPECT_EQ(traitor->getEndKind(), EndSpaceflight::kTraitor);
  EXPECT_EQ(death->getPlayerShip(), nullptr);
}

}  // namespace
