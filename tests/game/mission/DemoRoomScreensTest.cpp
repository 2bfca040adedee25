// The demo rooms' hotspots for the front end's screens: each runs its
// gameflow command, which opens its screen through the opener that the
// screen's module installs; the first hotspots keep their places.
#include <gtest/gtest.h>

#include <vector>

#include "databuild/DemoRooms.h"
#include "game/mission/CMcp.h"
#include "game/mission/CampaignFixture.h"
#include "game/mission/CampaignHooks.h"

namespace {

// Clicks the demo rooms' hotspots in a running campaign and checks which screen each one opens.
// SetUp installs a recording function as the opener of each screen under test, then starts the
// campaign; a click ends in that function, which adds its screen to the list the test compares.
// The second test looks at the room sources directly, without clicks.
class DemoRoomScreensTest : public CampaignFixture {
 protected:
  // Static because the openers are plain functions with no fixture to write to. The list outlives
  // a test, so SetUp and each case clear it.
  static std::vector<int32_t>& opened() {
    static std::vector<int32_t> screens;
    return screens;
  }
  // The argument is ignored; each screen has its own instantiation, with its number built in.
  template <CampaignHooks::Screen screen>
  static void record(int32_t) {
    opened().push_back(screen);
  }
  void SetUp() override {
    CampaignFixture::SetUp();
    opened().clear();
    CampaignHooks::setOpener(CampaignHooks::kStellarMap, record<CampaignHooks::kStellarMap>);
    CampaignHooks::setOpener(CampaignHooks::kKillBoard, record<CampaignHooks::kKillBoard>);
    CampaignHooks::setOpener(CampaignHooks::kSimulator, record<CampaignHooks::kSimulator>);
    CampaignHooks::setOpener(CampaignHooks::kObjectViewer, record<CampaignHooks::kObjectViewer>);
    CampaignHooks::setOpener(CampaignHooks::kSaveGame, record<CampaignHooks::kSaveGame>);
    CampaignHooks::setOpener(CampaignHooks::kLoadGame, record<CampaignHooks::kLoadGame>);
    CampaignHooks::setOpener(CampaignHooks::kHistory, record<CampaignHooks::kHistory>);
    writeDemoCampaign();
    new (MM_HERE) CMcp("demo", true);
    frames(3);
  }
};

TEST_F(DemoRoomScreensTest, EachHotspotOpensItsScreen) {
  struct Case {
    const char* hotspot;
    CampaignHooks::Screen screen;
  };
  const Case hangar[] = {
      {databuild::kDemoStellarMapHotspot, CampaignHooks::kStellarMap},
      {databuild::kDemoKillBoardHotspot, CampaignHooks::kKillBoard},
      {databuild::kDemoSimulatorHotspot, CampaignHooks::kSimulator},
      {databuild::kDemoObjectViewerHotspot, CampaignHooks::kObjectViewer},
  };
  const Case bar[] = {
      {databuild::kDemoSaveHotspot, CampaignHooks::kSaveGame},
      {databuild::kDemoLoadHotspot, CampaignHooks::kLoadGame},
      {databuild::kDemoHistoryHotspot, CampaignHooks::kHistory},
  };
  for (const Case& c : hangar) {
    SCOPED_TRACE(c.hotspot);
    opened().clear();
    clickHotspot(c.hotspot, 1);
    // Comparing the whole list also catches a screen opened twice or a second one opened along
    // with it.
    EXPECT_EQ(opened(), std::vector<int32_t>{c.screen});
  }
  // The remaining hotspots are in the bar, so the hangar's cases must be done before going through
  // this door.
  clickHotspot(databuild::kDemoBarDoorHotspot);
  for (const Case& c : bar) {
    SCOPED_TRACE(c.hotspot);
    opened().clear();
    clickHotspot(c.hotspot, 1);
    EXPECT_EQ(opened(), std::vector<int32_t>{c.screen});
  }
}

TEST_F(DemoRoomScreensTest, TheFirstHotspotsKeepTheirPlaces) {
  const databuild::RoomSource hangar = databuild::demoHangarRoom();
  // Three first hotspots and the four screens clicked above make 7; the bar's door and three
  // screens make 4. Being an ASSERT, it also guards the indexing below.
  ASSERT_EQ(hangar.hotspots.size(), 7u);
  EXPECT_EQ(hangar.hotspots[0].id, databuild::hotspotId(databuild::kDemoBarDoorHotspot));
  EXPECT_EQ(hangar.hotspots[1].id, databuild::hotspotId(databuild::kDemoLaunchHotspot));
  EXPECT_EQ(hangar.hotspots[2].id, databuild::hotspotId(databuild::kDemoComputerHotspot));
  const databuild::RoomSource bar = databuild::demoBarRoom();
  ASSERT_EQ(bar.hotspots.size(), 4u);
  EXPECT_EQ(bar.hotspots[0].id, databuild::hotspotId(databuild::kDemoHangarDoorHotspot));
}

}  // namespace
