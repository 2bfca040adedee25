/*
 * Checks the mouse from installation to cursor drawing. Posted moves and buttons reach the
 * fixture's seen list only through IoWinManager::dispatchEvents(), so tests dispatch before they
 * look. Clip and position are shared by all of Mouse, and the clip's edges are inclusive. The
 * cursor bitmap lasts one frame: dispatching clears it, and it must be set again before draw().
 */
#include "platform/win95/Mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/InputFixture.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Palette.h"
#include "support/RecordingGl.h"

namespace {

class MouseTest : public InputFixture {};

TEST_F(MouseTest, InstallClipsToTheScreenAndRegisters) {
  Mouse::install();
  EXPECT_TRUE(Mouse::installed());
  EXPECT_EQ(host::kDefaultMouseButtonCount, Mouse::getButtonCount());
  // Starting at -1 makes a corner that getClip() leaves unwritten fail the checks below.
  int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
  Mouse::getClip(&x0, &y0, &x1, &y1);
  EXPECT_EQ(0, x0);
  EXPECT_EQ(0, y0);
  EXPECT_EQ(GL::getScreenWidth() - 1, x1);
  EXPECT_EQ(GL::getScreenHeight() - 1, y1);
  // Each output pointer may be null, which the later call for x0 alone relies on.
  Mouse::getClip(nullptr, nullptr, nullptr, nullptr);
  EXPECT_STREQ("mouse", ExitChain::first()->name);
  EXPECT_EQ(0, ExitChain::first()->runOnFatal);
  // A second install only clips again.
  Mouse::setClip(5, 5, 10, 10);
  Mouse::install();
  Mouse::getClip(&x0, nullptr, nullptr, nullptr);
  EXPECT_EQ(0, x0);
  EXPECT_EQ("mouse", std::string(ExitChain::first()->name));
  // The chain may end after the first entry, hence the empty name; a second "mouse" here would
  // mean install() registered twice.
  EXPECT_NE("mouse", std::string(ExitChain::first()->next ? ExitChain::first()->next->name : ""));
}

TEST_F(MouseTest, NoMouseIsFatal) {
  input().setMouseButtonCount(0);
  // The death test runs install() in a child process, so the fatal exit doesn't end the test run.
  EXPECT_DEATH(Mouse::install(), "Mouse::install no mouse found");
}

TEST_F(MouseTest, MovesAreClampedAndPostedWithThePosition) {
  start();
  // On the 480-line screen, -5 becomes 0 and 10000 becomes 479, in the event as well as in the
  // stored position.
  Mouse::postMove(-5, 10000);
  IoWinManager::dispatchEvents();
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(IWE_MOUSE_MOVED, seen[0].type);
  EXPECT_EQ(0, seen[0].x);
  EXPECT_EQ(479, seen[0].y);
  EXPECT_EQ(0, Mouse::getX());
  EXPECT_EQ(479, Mouse::getY());
}

TEST_F(MouseTest, ClipPullsTheCursorInWithoutAnEvent) {
  start();
  Mouse::postMove(300, 200);
  IoWinManager::dispatchEvents();
  // Drops the event of the first move, so anything seen later could come only from setClip().
  seen.clear();
  Mouse::setClip(10, 10, 100, 50);
  // 300 and 200 lie past the right and bottom edges, so the cursor lands on 100 and 50.
  EXPECT_EQ(100, Mouse::getX());
  EXPECT_EQ(50, Mouse::getY());
  IoWinManager::dispatchEvents();
  EXPECT_TRUE(seen.empty());
}

TEST_F(MouseTest, ButtonsCarryTheirNumber) {
  start();
  Mouse::postButtonDown(0);
  Mouse::postButtonUp(3);
  IoWinManager::dispatchEvents();
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ(IWE_BUTTON_DOWN, seen[0].type);
  EXPECT_EQ(0, seen[0].code);
  EXPECT_EQ(IWE_BUTTON_UP, seen[1].type);
  EXPECT_EQ(3, seen[1].code);
}

TEST_F(MouseTest, CursorIsDrawnOnlyWhenAScreenSetItThisFrame) {
  RecordingGl gl;
  start();
  Bitmap cursor(1);
  // Two colours of three bytes each; the 2 x 2 frame below uses index 1 throughout.
  Palette* palette = Palette::create(2, std::vector<uint8_t>(6).data());
  const std::vector<uint8_t> pixels(4, 1);
  cursor.setFrame(0, pixels.data(), 2, 2, palette, false, 0, 0, false);
  Mouse::postMove(30, 40);
  Mouse::setCursor(&cursor, 0);
  // The end of the frame clears it before the windows set theirs.
  IoWinManager::dispatchEvents();
  EXPECT_EQ(nullptr, Mouse::getCursorBitmap());
  // Forgets the calls recorded so far, so the count covers this draw alone.
  gl.clear();
  IoWinManager::draw();
  EXPECT_EQ(0, gl.count("drawBitmap"));
  Mouse::setCursor(&cursor, 0);
  IoWinManager::draw();
  // The position from postMove() outlives the cleared bitmap, so the cursor is drawn at 30, 40.
  EXPECT_EQ(1, gl.count("drawBitmap bitmap#1 30 40"));
  Mouse::remove();
  EXPECT_EQ(nullptr, Mouse::getCursorBitmap());
}

}  // namespace
