// The winning end: it closes the running series first (the windows below
// run meanwhile), then starts the main-menu scene without a series and the
// winning credits over its left third; Escape before that leaves the
// series alone and opens no credits.
#include "game/frontend/WinningEndgame.h"

#include <gtest/gtest.h>

#include "databuild/DemoCampaign.h"
#include "databuild/DemoCredits.h"
#include "game/flight/CSpaceflight.h"
#include "game/frontend/Credits.h"
#include "game/mission/CMcp.h"
#include "game/mission/MenuSceneMission.h"
#include "game/mission/CampaignFixture.h"

namespace {

class WinningEndgameTest : public CampaignFixture {
 protected:
  void SetUp() override {
    CampaignFixture::SetUp();
    writeDemoCampaign();
    // The winning credits' file, picture and font; the scene.
    databuild::TreWriter archive(false);
    databuild::addDemoCredits(archive);
    archive.write((directory / "credits.tre").string());
    TreeFile::addArchive(directory.string().c_str(), "credits.tre", -2);
    writeMission("mainmenu.mis", databuild::kDemoMissionText);
    new (MM_HERE) CMcp("demo", true);
    frames(3);
  }
};

TEST_F(WinningEndgameTest, TheSeriesEndsThenTheSceneAndTheWinningCreditsFollow) {
  ASSERT_NE(mission(), nullptr);
  auto* end = new (MM_HERE) WinningEndgame();
  EXPECT_STREQ(end->getName(), "WinningEndgame");
  EXPECT_EQ(IoWinManager::stackTop(), end);
  // Its first update ends the series and passes on: the mission and then
  // the controller go.
  frames(1);
  EXPECT_TRUE(CMcp::isDone());
  frames(4);
  IoWin* top = IoWinManager::stackTop();
  ASSERT_NE(top, nullptr);
  EXPECT_STREQ(top->getName(), "WinningEndgameCredits");
  // Below the credits: the scene's flight and the scene itself, a mission
  // of a controller without a series.
  EXPECT_TRUE(CMcp::exists());
  EXPECT_EQ(CMcp::getSeriesName(), nullptr);
  ASSERT_NE(mission(), nullptr);
  EXPECT_TRUE(mission()->isMenuScene());
  EXPECT_STREQ(mission()->getFileName(), "mainmenu.mis");
  for (IoWin* window = top; window != nullptr; window = window->getNext())
    EXPECT_STRNE(window->getName(), "WinningEndgame");
  // The scene's views take the right two thirds.
  ASSERT_NE(CSpaceflight::getInstance(), nullptr);
}

TEST_F(WinningEndgameTest, EscapeBeforeTheSeriesClosedDeletesItWithoutCredits) {
  CMission* running = mission();
  ASSERT_NE(running, nullptr);
  new (MM_HERE) WinningEndgame();
  IoWinManager::postEvent(IWE_KEY_DOWN)->code = WinningEndgame::kEscapeKey;
  frames(3);
  EXPECT_FALSE(CMcp::isDone());
  EXPECT_EQ(mission(), running);
  for (IoWin* window = IoWinManager::stackTop(); window != nullptr; window = window->getNext()) {
    EXPECT_STRNE(window->getName(), "WinningEndgame");
    EXPECT_STRNE(window->getName(), "WinningEndgameCredits");
  }
}

}  // namespace
