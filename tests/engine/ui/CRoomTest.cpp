// Front-end rooms and their hotspots, and the base of the in-flight menus.
#include "engine/ui/CRoom.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Palette.h"
#include "engine/ui/CHotspot.h"
#include "engine/ui/SpaceflightMenu.h"
#include "support/MenuFixture.h"

namespace {

// A program that runs a function and answers what the test says.
class FakeProgram : public HotspotProgram {
 public:
  bool holdsCode() const override { return code; }
  void reset() override { log->push_back("reset"); }
  bool run() override {
    log->push_back(name);
    // The name is logged before the action runs, so the log shows the program even when its action
    // changes the hotspot.
    if (action) action();
    return finishes;
  }
  // Points at the fixture's log and is dereferenced without a check, so the factory sets it before
  // handing the program out.
  std::vector<std::string>* log = nullptr;
  std::string name;
  bool code = true;
  bool finishes = true;
  std::function<void()> action;
};

// Owns the room a test creates. Hotspots added to a room are left to it, while a test that keeps a
// hotspot outside any room deletes it itself.
class CRoomTest : public MenuFixture {
 protected:
  static constexpr const char* kNames[] = {"evaluate", "click", "fidget", "hover"};

  void SetUp() override {
    MenuFixture::SetUp();
    // The factory lambda captures nothing, so it reaches the running test's log through this
    // static pointer.
    current = this;
    CHotspot::setProgramFactory([](CHotspot* hotspot, CHotspot::Program which) -> HotspotProgram* {
      auto* program = new FakeProgram;
      program->log = &current->log;
      // Names read as id, space, kind: the hover program of hotspot 0 logs "0 hover". kNames is
      // indexed by the Program value, so its order has to match that enum.
      program->name = std::to_string(hotspot->getId()) + " " + kNames[which];
      return program;
    });
  }
  void TearDown() override {
    CHotspot::setProgramFactory(nullptr);
    // The room goes before the base fixture is torn down. Tests that make no room leave the
    // pointer null, and deleting null does nothing.
    delete room;
    MenuFixture::TearDown();
  }
  static FakeProgram& program(CHotspot* hotspot, CHotspot::Program which) {
    // The downcast holds because the factory installed in SetUp creates nothing but FakeProgram.
    return *static_cast<FakeProgram*>(hotspot->getProgram(which));
  }
  static CHotspot* square(int32_t id, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Room for exactly the four corners added below, which run around the outline in order. The
    // caller owns the result.
    auto* hotspot = new CHotspot(id, 4);
    hotspot->addVertex(x0, y0);
    hotspot->addVertex(x1, y0);
    hotspot->addVertex(x1, y1);
    hotspot->addVertex(x0, y1);
    return hotspot;
  }
  // Makes count frames of a single pixel each, using entry 1 (white) of a two-colour palette; the
  // tests care about frame numbers and positions, not about the picture.
  static Bitmap* frames(int32_t count) {
    auto* bitmap = new Bitmap(count);
    const uint8_t rgb[] = {0, 0, 0, 255, 255, 255};
    Palette* palette = Palette::create(2, rgb);
    const uint8_t pixel = 1;
    for (int32_t i = 0; i < count; ++i) bitmap->setFrame(i, &pixel, 1, 1, palette, false, 0, 0, true);
    Palette::release(palette);
    return bitmap;
  }
  // The frames shown over that many animation steps.
  static std::vector<int32_t> animate(CHotspot* hotspot, int steps, bool hovered, float seconds = 0.125f) {
    std::vector<int32_t> shown;
    for (int i = 0; i < steps; ++i) {
      // Time passes before the hotspot is animated, so each entry is the frame after that step and
      // the starting frame is not listed. The default of 0.125 s is one period at 8 frames a
      // second.
      passFrame(seconds);
      hotspot->animate(hovered);
      shown.push_back(hotspot->getFrame());
    }
    return shown;
  }

  static inline CRoomTest* current = nullptr;
  std::vector<std::string> log;
  CRoom* room = nullptr;
};

// The name becomes the end of the generated test's name, so it has to be unique and made of
// letters, digits or underscores.
struct HitCase {
  const char* name;
  int32_t x;
  int32_t y;
  bool inside;
};

class CHotspotHitTest : public CRoomTest, public testing::WithParamInterface<HitCase> {};

TEST_P(CHotspotHitTest, SquareAndConcave) {
  CHotspot* hotspot = square(0, 100, 100, 200, 200);
  // An L: the notch at the top right is outside.
  CHotspot concave(1, 6);
  // The upright arm covers x 300 to 340 and the foot y 160 to 200, which leaves the notch right of
  // 340 and above 160.
  for (auto [x, y] : {std::pair{300, 100}, {340, 100}, {340, 160}, {420, 160}, {420, 200}, {300, 200}})
    concave.addVertex(x, y);
  const HitCase& c = GetParam();
  // The x coordinate picks the shape: points left of 300 are tested against the square, the others
  // against the L.
  EXPECT_EQ(c.x < 300 ? hotspot->withinBoundaries(c.x, c.y) : concave.withinBoundaries(c.x, c.y), c.inside);
  delete hotspot;
}

// The top and left edges of the square count as inside, while y 99, one pixel above the top edge,
// is outside. The notch corner point (360, 159) lies one pixel above the foot, so a test of the
// L's bounding box alone would wrongly accept it.
INSTANTIATE_TEST_SUITE_P(Points, CHotspotHitTest,
                         testing::Values(HitCase{"middle", 150, 150, true}, HitCase{"right", 250, 150, false},
                                         HitCase{"above", 150, 99, false}, HitCase{"topEdge", 150, 100, true},
                                         HitCase{"leftEdge", 100, 150, true}, HitCase{"lArm", 320, 120, true},
                                         HitCase{"lFoot", 400, 180, true}, HitCase{"lNotch", 400, 120, false},
                                         HitCase{"lNotchCorner", 360, 159, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The corners lie up to 4,000,000,000 apart, more than a signed 32-bit integer holds, and a
// product of two such distances reaches 1.6e19, more than a signed 64-bit one holds. The second
// point is inside the bounding box but left of the triangle.
TEST_F(CRoomTest, HitTestsOfHugeCornersDoNotOverflow) {
  CHotspot hotspot(0, 3);
  hotspot.addVertex(-2000000000, -2000000000);
  hotspot.addVertex(2000000000, -2000000000);
  hotspot.addVertex(0, 2000000000);
  EXPECT_TRUE(hotspot.withinBoundaries(0, 0));
  EXPECT_FALSE(hotspot.withinBoundaries(-1999999999, 1999999999));
}

TEST_F(CRoomTest, BoxCentreAndCapacity) {
  CHotspot hotspot(0, 2);
  hotspot.addVertex(-3, 4);
  hotspot.addVertex(10, 9);
  // The centres are halved sums of the two corners with the fraction dropped: (-3 + 10) / 2 = 3.5
  // gives 3, and (4 + 9) / 2 = 6.5 gives 6.
  EXPECT_EQ(hotspot.getCenterX(), 3);
  EXPECT_EQ(hotspot.getCenterY(), 6);
  // A death test runs its statement in a child process, so this hotspot still has two vertices for
  // the next check, which needs fewer than three.
  EXPECT_EXIT(hotspot.addVertex(1, 1), testing::ExitedWithCode(1), "vertexList is full");
  EXPECT_EXIT(hotspot.withinBoundaries(0, 5), testing::ExitedWithCode(1), "not enough vertices");
  EXPECT_EXIT(CHotspot(1, -1), testing::ExitedWithCode(1), "vertex capacity -1");
}

TEST_F(CRoomTest, ASeventeenthHotspotIsFatal) {
  room = new CRoom;
  for (int i = 0; i < CRoom::kMaxHotspots; ++i) room->addHotspot(square(i, 0, 0, 10, 10));
  // One more than kMaxHotspots ends the process with code 1. The room in the parent process keeps
  // only the hotspots of the loop.
  EXPECT_EXIT(room->addHotspot(square(16, 0, 0, 10, 10)), testing::ExitedWithCode(1), "too many hotspots");
}

TEST_F(CRoomTest, AHoverLoopShowsItsFramesButTheLast) {
  CHotspot* hotspot = square(0, 0, 0, 10, 10);
  hotspot->setBitmap(frames(8));
  hotspot->setHoverAnimation(0, 5, CHotspot::kModeLoop);
  hotspot->setFrameRate(8, true);
  // Starting from frame 0, each 0.125 s step advances by one. A loop over 0 to 5 wraps after 4, so
  // frame 5 is the end mark and is not shown.
  EXPECT_EQ(animate(hotspot, 7, true), std::vector<int32_t>({1, 2, 3, 4, 0, 1, 2}));
  // Half a period passes without a step.
  EXPECT_EQ(animate(hotspot, 2, true, 0.0625f), std::vector<int32_t>({2, 3}));
  delete hotspot;
}

struct FidgetCase {
  const char* name;
  int32_t mode;
  std::vector<int32_t> frames;  // from the fidget's start
  // Expected getFidget().state after the listed frames: 2 while looping, 3 while holding the last
  // frame, 0 once the idle range is back.
  int32_t finalState;
};

class CHotspotFidgetTest : public CRoomTest, public testing::WithParamInterface<FidgetCase> {};

TEST_P(CHotspotFidgetTest, TakesOverTheIdleRangeAfterItsDelay) {
  CHotspot* hotspot = square(0, 0, 0, 10, 10);
  hotspot->setBitmap(frames(16));
  hotspot->setIdleAnimation(0, 2, CHotspot::kModeLoop);
  hotspot->setFidgetAnimation(10, 14, GetParam().mode, 3.0f);
  hotspot->setFrameRate(4, true);
  // 3 s of frame time pass in twelve frames of 0.25 s.
  animate(hotspot, 12, false, 0.25f);
  // The delay has just run out on the twelfth step. State 1 is reached here, and the first frame
  // of the fidget range follows on the next step, where the expected list begins.
  EXPECT_EQ(hotspot->getFidget().state, 1);
  EXPECT_EQ(animate(hotspot, int(GetParam().frames.size()), false, 0.25f), GetParam().frames);
  EXPECT_EQ(hotspot->getFidget().state, GetParam().finalState);
  delete hotspot;
}

// The loop leaves out its last frame, 14, but bounce and hold reach it. Bounce runs up to 14 and
// down to 10, shows 11 once more and then drops to idle frame 0, because 11 lies outside the idle
// range 0 to 2.
INSTANTIATE_TEST_SUITE_P(
    Modes, CHotspotFidgetTest,
    // The idle frame lies outside the fidget's range: it goes to the
    // range's first frame at the next step, never past the bitmap.
    testing::Values(FidgetCase{"loopKeepsTheRange", CHotspot::kModeLoop, {10, 11, 12, 13, 10, 11, 12, 13}, 2},
                    FidgetCase{"bounceGivesItBack", CHotspot::kModeBounce, {10, 11, 12, 13, 14, 13, 12, 11, 10, 11, 0}, 0},
                    FidgetCase{"holdKeepsTheRange", CHotspot::kModeHold, {10, 11, 12, 13, 14, 14, 14}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// After a switch of range the frame ran on from outside it, past the
// bitmap's frames.
TEST_F(CRoomTest, AFrameOutsideTheRangeGoesBackIntoIt) {
  CHotspot* hotspot = square(0, 0, 0, 10, 10);
  hotspot->setBitmap(frames(8));
  hotspot->setIdleAnimation(4, 7, CHotspot::kModeLoop);
  hotspot->setHoverAnimation(0, 2, CHotspot::kModeLoop);
  hotspot->setFrameRate(8, true);
  // Frame 0 lies outside 4 to 7, so the three steps give 4, 5 and 6.
  animate(hotspot, 3, false);
  ASSERT_EQ(hotspot->getFrame(), 6);
  // Frame 6 lies outside the hover range, so the first step goes to 0 rather than on to 7. The
  // loop then alternates 0 and 1, since its last frame, 2, is not shown.
  EXPECT_EQ(animate(hotspot, 4, true), std::vector<int32_t>({0, 1, 0, 1}));
  delete hotspot;
}

TEST_F(CRoomTest, UpdateRunsThePrograms) {
  room = new CRoom;
  EXPECT_EQ(CRoom::getPointerX(), 0);  // the screen size is 0 in this test
  CHotspot* door = square(0, 100, 100, 200, 200);
  CHotspot* wall = square(1, 300, 100, 400, 200);
  wall->setFrameRate(0, false);
  CHotspot* locked = square(2, 100, 100, 200, 200);
  // Covers the same square as door but disables itself in its evaluate program, which update runs
  // before it looks for the hotspot under the pointer.
  program(locked, CHotspot::kEvaluate).action = [locked] { locked->setEnabled(false); };
  room->addHotspot(door);
  room->addHotspot(wall);
  room->addHotspot(locked);

  CRoom::setPointer(150, 150);
  room->update();
  // All evaluate programs run first, in the order the hotspots were added, and each run follows a
  // reset. Then the pointed hotspot runs hover and the other enabled one runs fidget; locked,
  // disabled by then, runs neither.
  EXPECT_EQ(log, (std::vector<std::string>{"reset", "0 evaluate", "reset", "1 evaluate", "reset", "2 evaluate", "reset",
                                           "0 hover", "reset", "1 fidget"}));
  EXPECT_EQ(room->getHoveredIndex(), 0);
  EXPECT_TRUE(CRoom::isPointerOverHotspot());
  log.clear();

  CRoom::setClickPending(true);
  room->update();
  // The click plays one sound, runs the click program, uses up the pending flag and leaves no
  // hotspot hovered, although the pointer has not moved.
  EXPECT_EQ(sound.calls, std::vector<std::string>({"play 65 10 0 100 0"}));
  EXPECT_NE(std::find(log.begin(), log.end(), "0 click"), log.end());
  EXPECT_FALSE(CRoom::isClickPending());
  EXPECT_EQ(room->getHoveredIndex(), -1);
  log.clear();

  // Over a hotspot that cannot be clicked: its fidget program, no label.
  CRoom::setPointer(350, 150);
  room->update();
  EXPECT_EQ(std::count(log.begin(), log.end(), "1 fidget"), 1);
  EXPECT_EQ(room->getHoveredIndex(), -1);
  EXPECT_FALSE(CRoom::isPointerOverHotspot());
}

TEST_F(CRoomTest, AProgramThatDoesNotFinishIsFatal) {
  room = new CRoom;
  CHotspot* door = square(0, 100, 100, 200, 200);
  // A run that answers false counts as unfinished. The hover program is reached only because the
  // pointer is placed inside door below.
  program(door, CHotspot::kHover).finishes = false;
  room->addHotspot(door);
  CRoom::setPointer(150, 150);
  EXPECT_EXIT(room->update(), testing::ExitedWithCode(1), "hover program should have finished, but didn't");
}

TEST_F(CRoomTest, DrawsTheBackgroundTheEnabledHotspotsAndTheLabel) {
  room = new CRoom;
  EXPECT_EXIT(room->draw(), testing::ExitedWithCode(1), "no background");
  room->setBackground(frames(1));
  CHotspot* door = square(0, 100, 100, 200, 200);
  door->setBitmap(frames(2));
  door->setBitmapPosition(110, 120);
  door->setTextId(3);
  CHotspot* hidden = square(1, 300, 100, 400, 200);
  hidden->setBitmap(frames(2));
  hidden->setEnabled(false);
  // Update runs the evaluate program before the draw, so the hotspot is disabled there as well as
  // directly above.
  program(hidden, CHotspot::kEvaluate).action = [hidden] { hidden->setEnabled(false); };
  room->addHotspot(door);
  room->addHotspot(hidden);
  LanguageManager::loadSection("menutext", "Gameflow", 0, false, true);
  CRoom::setPointer(150, 150);
  // The label belongs to the hovered hotspot, so the pointer and an update have to come before the
  // draw.
  room->update();
  gl.clear();
  room->draw();
  const std::vector<std::string> draws = gl.named("drawBitmap");
  ASSERT_EQ(draws.size(), 2u + 5u);  // background, door, "three"
  // The door's picture is placed by setBitmapPosition, not by its corner at (100, 100).
  EXPECT_NE(draws[1].find(" 110 120"), std::string::npos);
}

TEST_F(CRoomTest, SelectNextHotspotSkipsDisabledAndUnclickableOnes) {
  room = new CRoom;
  room->addHotspot(square(0, 0, 0, 10, 10));
  CHotspot* off = square(1, 20, 0, 30, 10);
  off->setClickable(false);
  room->addHotspot(off);
  CHotspot* disabled = square(2, 40, 0, 50, 10);
  program(disabled, CHotspot::kEvaluate).action = [disabled] { disabled->setEnabled(false); };
  room->addHotspot(disabled);
  room->addHotspot(square(3, 60, 0, 70, 10));
  // Without this update the evaluate program would not have run, and hotspot 2 would still be
  // enabled.
  room->update();
  room->selectNextHotspot(1);
  // The step passes over 1, which is unclickable, and 2, which is disabled. Selection also moves
  // the mouse and the room's pointer to the hotspot's centre: (60 + 70) / 2 = 65.
  EXPECT_EQ(room->getSelectedIndex(), 3);
  EXPECT_EQ(Mouse::getX(), 65);
  EXPECT_EQ(CRoom::getPointerX(), 65);
  room->selectNextHotspot(1);
  // Stepping wraps at both ends: forward from 3 to 0, and backward from 0 to 3.
  EXPECT_EQ(room->getSelectedIndex(), 0);
  room->selectNextHotspot(-1);
  EXPECT_EQ(room->getSelectedIndex(), 3);
}

TEST_F(CRoomTest, TheRoomSoundLoopsFromTheFirstUpdateAndEndsWithTheRoom) {
  room = new CRoom;
  room->setSound(58);
  room->update();
  room->update();
  delete room;
  // TearDown deletes room as well, so it must not keep the old pointer.
  room = nullptr;
  // Two updates still create and start just one loop, and deleting the room deletes it.
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"createLoop 58 10 0 -> loop#1", "start loop#1", "delete loop#1"}));
}

// --- The in-flight menu base ---

class EscapeMenu : public SpaceflightMenu {
 public:
  // Adds nothing to SpaceflightMenu beyond these constructor arguments, so the tests exercise the
  // base class's own behaviour.
  EscapeMenu() : SpaceflightMenu(nullptr, 640, 480, nullptr) {}
  ~EscapeMenu() override = default;
};

// What the hooks read and write. It is static because the hooks are lambdas without captures, and
// it therefore keeps its values from one test to the next unless a test sets them.
struct Flight {
  static inline int32_t control = 1;
  static inline bool ship = true;
  static inline int32_t triggers[2] = {};
  static inline SpaceflightMenu::CommMovie movie = SpaceflightMenu::kNoCommMovie;
  static inline std::vector<std::string> calls;
};

// Filled by position, so the order has to match the members of FlightHooks. Hooks that ask answer
// from Flight; those that act leave a word in calls or a value in triggers. It lives as long as
// the program, so the pointer given to setFlightHooks stays valid.
const SpaceflightMenu::FlightHooks kHooks{
    [] { return Flight::movie; },
    [] { Flight::calls.push_back("advance"); },
    [] { Flight::calls.push_back("stop"); },
    [] { Flight::calls.push_back("cockpit"); },
    [] { return Flight::control; },
    [] { return Flight::ship; },
    [](int32_t trigger, int32_t value) { Flight::triggers[trigger] = value; },
};

TEST_F(CRoomTest, InFlightMenusAreCounted) {
  EXPECT_EQ(SpaceflightMenu::getOpenMenuCount(), 0);
  auto* first = new EscapeMenu;
  auto* second = new EscapeMenu;
  // The address leads to the same counter that getOpenMenuCount reads; constructing a menu raises
  // it and deleting one lowers it.
  EXPECT_EQ(*SpaceflightMenu::openMenuCountAddress(), 2);
  delete second;
  EXPECT_EQ(SpaceflightMenu::getOpenMenuCount(), 1);
  delete first;
  EXPECT_EQ(SpaceflightMenu::getOpenMenuCount(), 0);
}

TEST_F(CRoomTest, InFlightMenusWorkTheTriggersUnderMouseControl) {
  SpaceflightMenu::setFlightHooks(&kHooks);
  EscapeMenu menu;
  EXPECT_EQ(send(&menu, IWE_BUTTON_DOWN, 0), IWR_HANDLED);
  send(&menu, IWE_BUTTON_DOWN, 1);
  EXPECT_EQ(Flight::triggers[0], 1);
  EXPECT_EQ(Flight::triggers[1], 1);
  send(&menu, IWE_BUTTON_UP, 0);
  EXPECT_EQ(Flight::triggers[0], 0);
  EXPECT_EQ(send(&menu, IWE_KEY_DOWN, 57), IWR_HANDLED);
  // With control at 2 a press no longer reaches the trigger, which stays at the 0 left by the
  // release above. Below, control is back at 1 but there is no ship, and the press is ignored
  // again.
  Flight::control = 2;
  send(&menu, IWE_BUTTON_DOWN, 0);
  EXPECT_EQ(Flight::triggers[0], 0);
  Flight::control = 1;
  Flight::ship = false;
  send(&menu, IWE_BUTTON_DOWN, 0);
  EXPECT_EQ(Flight::triggers[0], 0);
  // Hooks are shared by all menus, so they are taken away again before the next test.
  SpaceflightMenu::setFlightHooks(nullptr);
}

TEST_F(CRoomTest, InFlightMenusKeepTheCommMovieAndTheCockpitRunning) {
  SpaceflightMenu::setFlightHooks(&kHooks);
  EscapeMenu menu;
  Flight::calls.clear();
  for (auto movie : {SpaceflightMenu::kNoCommMovie, SpaceflightMenu::kCommMoviePlaying,
                     SpaceflightMenu::kCommMovieFinished}) {
    Flight::movie = movie;
    EXPECT_EQ(menu.update(), IWR_HANDLED);
  }
  // The cockpit runs on every update. With no movie it runs alone, a playing movie is advanced
  // before it, and a finished one is stopped before it.
  EXPECT_EQ(Flight::calls, (std::vector<std::string>{"cockpit", "advance", "cockpit", "stop", "cockpit"}));
  SpaceflightMenu::setFlightHooks(nullptr);
  // With no hooks set, an update still answers handled.
  EXPECT_EQ(menu.update(), IWR_HANDLED);
}

}  // namespace
