// The objectives viewer and the stellar-map placeholder: where their texts
// stand, what is listed and left out, the keys and the openers the rooms
// and the mission reach them through.
#include "game/frontend/ObjectivesViewer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "databuild/PilotWriter.h"
#include "game/frontend/StellarMapPlaceholder.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/StatisticsTracker.h"
#include "support/MenuFixture.h"

namespace {

using databuild::ObjectiveSource;
using StatisticsTracker::MissionStatistics;

// Each test writes an objectives file, starts a mission on it and opens the viewer. What the
// viewer shows is judged by where glyphs are drawn, not by their letters: a text is found by the x
// of its left edge and the y of its line.
class ObjectivesViewerTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    GL::setScreenSizeForTests(kWidth, kHeight, 16);
    // The button covers x from 440 and y from 430, 130 by 26 pixels, so the click at (500, 440) in
    // the key test lands on it and sends 9999.
    write("menu/debrief.iff",
          databuild::buildMenuFromDescription(
              "ELEM debrief { children { BUTT close { ptwh 440 430 130 26 BTEV 0 2 9999 } } }", "debrief", {}));
    databuild::LanguageSectionSource objectives;
    objectives.language = "English";
    objectives.section = "Objectives";
    // One letter each, the objectives' texts two: a glyph row is one line.
    for (int32_t i = 0; i < 13; ++i) objectives.strings.push_back({i < 10 ? "w" : "ob", 0, 0});
    write("language/objectiv.eng", databuild::languageFile({objectives}));
    databuild::LanguageSectionSource names;
    names.language = "English";
    names.section = "Mission Names";
    // The section's single name has number 0, so a mission with another nameId has no name to
    // show.
    names.strings.push_back({"patrol", 0, 0});
    write("language/msnames.eng", databuild::languageFile({names}));
    StatisticsTracker::reset();
  }
  void TearDown() override {
    StatisticsTracker::reset();
    CampaignHooks::reset();
    MenuFixture::TearDown();
  }

  // The objectives are written as m.iff and the mission is started as m.mis, so the file has to
  // exist before the start. The returned record is the tracker's own: later changes to the
  // counters show through it.
  MissionStatistics* startWith(std::vector<ObjectiveSource> objectives, int32_t nameId = 0) {
    databuild::MissionObjectivesSource source;
    source.nameId = nameId;
    source.objectives = std::move(objectives);
    write("mission/m.iff", databuild::objectivesFile(source));
    StatisticsTracker::startMission("m.mis");
    return StatisticsTracker::getMissionStatistics();
  }
  static ObjectiveSource objective(int32_t category, int32_t text, bool tracked = true) {
    ObjectiveSource source;
    source.category = category;
    source.textId = text;
    source.tracked = tracked ? 1 : 0;
    // Three counts out of four complete the objective, which makes 75 percent at that moment.
    source.total = 4;
    source.needed = 3;
    return source;
  }
  // The (x, y) of every glyph drawn.
  std::set<std::pair<int32_t, int32_t>> glyphs() const {
    // Being a set, it holds a position once however often it is drawn to, so count answers 0 or 1.
    std::set<std::pair<int32_t, int32_t>> at;
    for (const std::string& entry : gl.named("drawBitmap")) {
      int32_t x = 0, y = 0;
      if (std::sscanf(entry.c_str(), "drawBitmap %*s %d %d", &x, &y) == 2) at.insert({x, y});
    }
    return at;
  }
  // Matches x exactly, so a text is seen by a glyph that starts at that left edge.
  std::set<int32_t> rowsAt(int32_t x) const {
    std::set<int32_t> rows;
    for (const auto& [gx, gy] : glyphs())
      if (gx == x) rows.insert(gy);
    return rows;
  }
  std::set<std::pair<int32_t, int32_t>> drawn(ObjectivesViewer* viewer) {
    // The update comes first because it refreshes what the viewer shows; the record of calls is
    // then cleared to leave the draw alone in it.
    viewer->update();
    gl.calls.clear();
    viewer->draw();
    return glyphs();
  }
};

TEST_F(ObjectivesViewerTest, TheNameTheResultAndTheThreeGroupsStandWhereTheyBelong) {
  // One objective for each of the three groups. The middle one is not tracked, yet it is listed
  // and has its state drawn like the others.
  startWith({objective(1, 10), objective(2, 11, false), objective(3, 12)});
  auto* viewer = new (MM_HERE) ObjectivesViewer();
  EXPECT_EQ(IoWinManager::stackTop(), viewer);
  EXPECT_STREQ(viewer->getName(), "objectives viewer");
  const auto at = drawn(viewer);
  EXPECT_EQ(at.count({76, 75}), 1u);   // the mission's name
  EXPECT_EQ(at.count({76, 400}), 1u);  // the result's caption
  EXPECT_EQ(at.count({396, 400}), 1u);  // the result
  // Headings at the list's left, each objective indented by 20, a line of
  // 10 pixels each and one more between the groups.
  EXPECT_EQ(rowsAt(76), (std::set<int32_t>{75, 108, 138, 168, 400}));
  EXPECT_EQ(rowsAt(96), (std::set<int32_t>{118, 148, 178}));
  // The states from x = 451.
  EXPECT_EQ(rowsAt(451), (std::set<int32_t>{118, 148, 178}));
}

TEST_F(ObjectivesViewerTest, AGroupWithoutLinesSaysSoAndADisabledObjectiveIsNeverListed) {
  struct Case {
    const char* name;
    std::vector<ObjectiveSource> objectives;
    std::set<int32_t> indented;  // rows at x = 96
  };
  ObjectiveSource disabled = objective(2, 11);
  disabled.disabled = 1;
  // The objective even counts as complete, and being disabled still keeps it out of the list.
  disabled.state = 2;
  // An empty group takes one line for its notice, so the first two rows expect the same heights. A
  // second objective in the first group moves the later groups down by 10: 148 becomes 158 and 178
  // becomes 188.
  const Case cases[] = {
      {"no objectives", {}, {118, 148, 178}},
      {"a disabled one", {objective(1, 10), disabled}, {118, 148, 178}},
      {"two in the first group", {objective(1, 10), objective(1, 12)}, {118, 128, 158, 188}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatisticsTracker::reset();
    startWith(c.objectives);
    auto* viewer = new (MM_HERE) ObjectivesViewer();
    drawn(viewer);
    EXPECT_EQ(rowsAt(96), c.indented);
    // Taken off the stack before it is deleted, so that the next case does not start on top of
    // this viewer.
    IoWinManager::unlink(viewer);
    delete viewer;
  }
}

TEST_F(ObjectivesViewerTest, ThePercentFollowsTheCountersInTheSameFrame) {
  MissionStatistics* record = startWith({objective(1, 10)});
  auto* viewer = new (MM_HERE) ObjectivesViewer();
  drawn(viewer);
  EXPECT_FLOAT_EQ(record->objectives[0].percent, 0.0f);
  StatisticsTracker::objectiveIncrementCount(0);
  StatisticsTracker::objectiveIncrementCount(0);
  StatisticsTracker::objectiveIncrementCount(0);
  // Calling update alone is enough to work out percent and state: 3 of 4 is 75, and 3 is the
  // number needed.
  EXPECT_EQ(viewer->update(), IWR_HANDLED);
  EXPECT_FLOAT_EQ(record->objectives[0].percent, 75.0f);
  EXPECT_EQ(record->objectives[0].state, StatisticsTracker::kObjectiveComplete);
}

TEST_F(ObjectivesViewerTest, UntrustedNumbersDrawNothingAndLongListsAreCut) {
  // At 10 pixels a line, 40 objectives from y = 118 would run to 508, far past the result at 400.
  std::vector<ObjectiveSource> many(40, objective(1, 10));
  many[0].textId = 99;
  startWith(many, 7);
  auto* viewer = new (MM_HERE) ObjectivesViewer();
  const auto at = drawn(viewer);
  // No name (7 is not in "Mission Names"); the list stops inside its box.
  EXPECT_EQ(at.count({76, 75}), 0u);
  // Row 400 is left out because the result and its caption stand below the list's box.
  for (const auto& [x, y] : at)
    if (y != 400) {
      EXPECT_LE(y + kGlyphHeight - 1, ObjectivesViewer::kListY1) << x << " " << y;
    }
  EXPECT_EQ(rowsAt(96).count(118), 0u);  // text 99: no text, the line kept
  EXPECT_EQ(rowsAt(451).count(118), 1u);
}

TEST_F(ObjectivesViewerTest, StatesAndKeys) {
  // State 5 is none of the known ones and gets the same string as state 1.
  for (const auto& [state, string] : {std::pair{0, 6}, std::pair{2, 7}, std::pair{1, 8}, std::pair{5, 8}})
    EXPECT_EQ(ObjectivesViewer::stateString(state), string) << state;
  startWith({});
  auto* viewer = new (MM_HERE) ObjectivesViewer();
  // Escape closes when it is pressed. Its release, and another key, are merely handled.
  EXPECT_EQ(send(viewer, IWE_KEY_DOWN, 57), IWR_HANDLED);
  EXPECT_EQ(send(viewer, IWE_KEY_UP, ObjectivesViewer::kEscapeKey), IWR_HANDLED);
  EXPECT_EQ(send(viewer, IWE_KEY_DOWN, ObjectivesViewer::kEscapeKey), IWR_DELETE_STOP);
  EXPECT_EQ(send(viewer, IWE_SHUTDOWN), IWR_DELETE_PASS);
  // The close button's 9999: the next event deletes the screen.
  EXPECT_FALSE(viewer->isClosing());
  // The click just marks the viewer as closing; the mouse move after it brings the request to
  // delete.
  click(viewer, 500, 440);
  EXPECT_TRUE(viewer->isClosing());
  EXPECT_EQ(send(viewer, IWE_MOUSE_MOVED), IWR_DELETE_PASS);
  EXPECT_EQ(Wind::cursorMode(), ObjectivesViewer::kCursorMode);
  IoWinManager::unlink(viewer);
  delete viewer;
  EXPECT_NE(Wind::cursorMode(), ObjectivesViewer::kCursorMode);
}

TEST_F(ObjectivesViewerTest, TheOpenersPushTheScreens) {
  startWith({});
  // install registers each screen with the campaign hooks, and open then builds the screen by its
  // number. The second screen is pushed on top of the first.
  ObjectivesViewer::install();
  StellarMapPlaceholder::install();
  EXPECT_TRUE(CampaignHooks::open(CampaignHooks::kObjectivesViewer, 0));
  EXPECT_STREQ(IoWinManager::stackTop()->getName(), "objectives viewer");
  EXPECT_TRUE(CampaignHooks::open(CampaignHooks::kStellarMap, 0));
  EXPECT_STREQ(IoWinManager::stackTop()->getName(), "stellar map");
}

TEST_F(ObjectivesViewerTest, TheStellarMapClosesOnTheReleaseOfEnter) {
  auto* map = new (MM_HERE) StellarMapPlaceholder();
  struct Case {
    int32_t type;
    int32_t code;
    IoWinResult answer;
  };
  // This screen closes on the release of Enter, where the objectives viewer closes on the press of
  // Escape. The row that closes it comes last, and send leaves the window alive, so the same map
  // is still updated and drawn below.
  const Case cases[] = {
      {IWE_KEY_DOWN, StellarMapPlaceholder::kEnterKey, IWR_HANDLED},
      {IWE_KEY_UP, 1, IWR_HANDLED},
      {IWE_BUTTON_UP, 0, IWR_HANDLED},
      {IWE_SHUTDOWN, 0, IWR_DELETE_PASS},
      {IWE_KEY_UP, StellarMapPlaceholder::kEnterKey, IWR_DELETE_STOP},
  };
  for (const Case& c : cases) EXPECT_EQ(send(map, c.type, c.code), c.answer) << c.type << " " << c.code;
  EXPECT_EQ(map->update(), IWR_HANDLED);
  gl.calls.clear();
  map->draw();
  // Each text centred by its own width: 23 and 21 letters of 6 pixels.
  EXPECT_EQ(glyphs().count({320 - 23 * 6 / 2, 480 / 16}), 1u);
  EXPECT_EQ(glyphs().count({320 - 21 * 6 / 2, 240}), 1u);
  // Integer halves: 101 pixels on a 640-pixel screen start at 270.
  EXPECT_EQ(StellarMapPlaceholder::centredX(640, 101), 270);
}

}  // namespace
