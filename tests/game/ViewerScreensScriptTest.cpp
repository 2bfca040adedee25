// The kill board, the object viewer and the simulator reached from the demo
// campaign's hangar, run headless by a script of this test's own
// ("viewers.rsp" and "viewers.txt" in the demo directory): the board and its
// Nightjars page, the viewer and its zoom, the simulator with its turning
// ship and the simulator flight it starts. Each shot shows its screen's own
// colours.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "databuild/DemoScript.h"
#include "support/DemoGameFixture.h"

namespace {

// The hangar's hotspots (DemoRooms.cpp) and the screens' buttons
// (DemoViewers.cpp).
constexpr int32_t kKillBoardX = 215, kKillBoardY = 95;
constexpr int32_t kViewerX = 427, kViewerY = 250;
constexpr int32_t kSimulatorX = 540, kSimulatorY = 255;
constexpr int32_t kNightjarsX = 310, kNightjarsY = 420;
constexpr int32_t kBoardCloseX = 320, kBoardCloseY = 456;
constexpr int32_t kZoomInX = 496, kZoomInY = 241;
constexpr int32_t kViewerCloseX = 550, kViewerCloseY = 451;
constexpr int32_t kStartX = 240, kStartY = 410;
constexpr int32_t kSettle = 10;
constexpr int32_t kZoomFrames = 12;
constexpr int32_t kFlightFrames = 120;

class ViewerScreensScriptTest : public DemoGameFixture {
 protected:
  ViewerScreensScriptTest() : DemoGameFixture("viewer-screens-script") {}

  void SetUp() override {
    DemoGameFixture::SetUp();
    databuild::DemoScript script;
    script.comment("The kill board, the object viewer and the simulator from the hangar.");
    script.skipSplashes();
    int32_t frame = 20;
    script.click(frame, kKillBoardX, kKillBoardY);
    frame += 4 + kSettle;
    script.shot(frame, "viewers-1-killboard.bmp");
    script.click(frame + 2, kNightjarsX, kNightjarsY);
    frame += 6 + kSettle;
    script.shot(frame, "viewers-2-nightjars.bmp");
    script.click(frame + 2, kBoardCloseX, kBoardCloseY);
    frame += 6 + kSettle;
    script.click(frame, kViewerX, kViewerY);
    frame += 4 + kSettle;
    script.shot(frame, "viewers-3-viewer.bmp");
    script.pointAt(frame + 2, kZoomInX, kZoomInY);
    script.line(frame + 4, "button 0 down");
    script.line(frame + 4 + kZoomFrames, "button 0 up");
    frame += 6 + kZoomFrames;
    script.shot(frame, "viewers-4-zoomed.bmp");
    script.click(frame + 2, kViewerCloseX, kViewerCloseY);
    frame += 6 + kSettle;
    script.click(frame, kSimulatorX, kSimulatorY);
    frame += 4 + kSettle;
    script.shot(frame, "viewers-5-simulator.bmp");
    script.click(frame + 2, kStartX, kStartY);
    frame += 6 + kFlightFrames;
    script.shot(frame, "viewers-6-flight.bmp");
    const databuild::DemoTextFile rsp =
        databuild::responseFile("viewers.rsp", "The hangar's kill board, object viewer and simulator, with shots.",
                                "viewers.txt", frame + kSettle);
    std::ofstream(dir_ / rsp.fileName) << rsp.text;
    std::ofstream(dir_ / "viewers.txt") << script.text;
  }

  std::vector<uint8_t> shot(const char* name) const {
    std::vector<uint8_t> bytes = readShot(dir_ / name);
    EXPECT_EQ(bytes.size(), kShotBytes) << name;
    if (bytes.size() != kShotBytes) bytes.assign(kShotBytes, 0);
    return bytes;
  }
};

TEST_F(ViewerScreensScriptTest, TheScriptVisitsTheThreeScreens) {
  ASSERT_EQ(runGame("viewers.rsp"), 0);

  // The board: its background and its panel, and the rows in the names
  // column in every squadron's colour.
  const Box names{60, 82, 300, 374};
  const auto colour = [](Rgb want) { return [want](Rgb c) { return near(c, want); }; };
  const Rgb ironhorns{120, 200, 255}, nightjars{255, 170, 80}, greyLances{200, 200, 200};
  const std::vector<uint8_t> board = shot("viewers-1-killboard.bmp");
  EXPECT_TRUE(near(shotPixel(board, 10, 300), {18, 22, 44}));
  EXPECT_TRUE(near(shotPixel(board, 45, 300), {32, 40, 78}));
  EXPECT_GT(count(board, names, colour(ironhorns)), 20);
  EXPECT_GT(count(board, names, colour(nightjars)), 20);
  EXPECT_GT(count(board, names, colour(greyLances)), 20);
  // The Nightjars' page: theirs alone.
  const std::vector<uint8_t> page = shot("viewers-2-nightjars.bmp");
  EXPECT_GT(count(page, names, colour(nightjars)), 20);
  EXPECT_EQ(count(page, names, colour(ironhorns)), 0);
  EXPECT_EQ(count(page, names, colour(greyLances)), 0);

  // The viewer: its frame around the model's window, the model lit inside;
  // zoomed in, the model fills more of it.
  const Box window{21, 51, 439, 349};
  const auto lit = [](Rgb c) { return c.r + c.g + c.b > 60; };
  const std::vector<uint8_t> viewer = shot("viewers-3-viewer.bmp");
  const std::vector<uint8_t> zoomed = shot("viewers-4-zoomed.bmp");
  EXPECT_TRUE(near(shotPixel(viewer, 5, 200), {30, 26, 48}));
  const int model = count(viewer, window, lit);
  EXPECT_GT(model, 500);
  EXPECT_GT(count(zoomed, window, lit), model * 3 / 2);

  // The simulator: its background, the ship turning in its window; then
  // the flight it started, over the simulator.
  const std::vector<uint8_t> simulator = shot("viewers-5-simulator.bmp");
  EXPECT_TRUE(near(shotPixel(simulator, 10, 300), {14, 30, 36}));
  EXPECT_GT(count(simulator, {253, 72, 395, 190}, [](Rgb c) { return !near(c, {14, 30, 36}); }), 200);
  const std::vector<uint8_t> flight = shot("viewers-6-flight.bmp");
  EXPECT_GT(count(flight, {0, 200, 60, 400}, [](Rgb c) { return !near(c, {14, 30, 36}); }), 2000);
}

}  // namespace
