// A campaign fixture whose series controller and missions drive the
// statistics through the campaign hooks, as the game installs them.
#pragma once

#include "game/mission/CampaignFixture.h"
#include "game/mission/StatisticsTracker.h"

class StatisticsCampaignFixture : public CampaignFixture {
 protected:
  void SetUp() override {
    CampaignFixture::SetUp();
    StatisticsTracker::installHooks();
  }
  void TearDown() override {
    CampaignFixture::TearDown();
    StatisticsTracker::removeHooks();
  }
};
