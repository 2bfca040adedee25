// The wire grid and the debug marks against the recording rasterizer: the
// grid's lines and marker lines, the corners and divisions it refuses, and
// marks that are drawn once, where their point projects.
#include "engine/graphics/WireGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/graphics/DebugPrim.h"
#include "support/GraphicsFixture.h"
#include "support/VertexRecordingGl.h"

namespace {

// Takes the actual value first; what names the line in a failure message.
void expectNear(const Vector& actual, const Vector& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Supplies the corners of a 10 by 10 square in the plane y = 0. p0-p1 and p2-p3 are opposite
// edges, and so are p0-p2 and p1-p3; the two families of grid lines join these pairs.
class WireGridTest : public GraphicsFixture {
 protected:
  VertexRecordingGl vgl;
  const Vector p0{0, 0, 0}, p1{10, 0, 0}, p2{0, 0, 10}, p3{10, 0, 10};
};

TEST_F(WireGridTest, TwoDivisionsGiveThreeLinesEachWay) {
  CWireGrid grid(p0, p1, p2, p3, 2);
  // Both borders are drawn, so the count is the divisions plus one.
  ASSERT_EQ(grid.getCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const float at = 5.0f * float(i);
    // The first family runs from edge p0-p1 to edge p2-p3: lines x = 0, 5, 10.
    expectNear(grid.firstStarts()[i], Vector(at, 0, 0), "first from " + std::to_string(i));
    expectNear(grid.firstEnds()[i], Vector(at, 0, 10), "first to " + std::to_string(i));
    // The second from edge p0-p2 to edge p1-p3: lines z = 0, 5, 10.
    expectNear(grid.secondStarts()[i], Vector(0, 0, at), "second from " + std::to_string(i));
    expectNear(grid.secondEnds()[i], Vector(10, 0, at), "second to " + std::to_string(i));
  }
  // (1, 0, 0) x (0, 0, 1) = (0, -1, 0), times 10, lengthened by 1.25 each end.
  expectNear(grid.getNormalLine().from, Vector(5, -11.25f, 5), "normal from");
  expectNear(grid.getNormalLine().to, Vector(5, 11.25f, 5), "normal to");
  // The cross line spans 10 and gains 0.625 at both ends, a sixteenth of its length, just as 1.25
  // is a sixteenth of the normal line's 20.
  expectNear(grid.getCrossLine().from, Vector(-0.625f, 0, 5), "cross from");
  expectNear(grid.getCrossLine().to, Vector(10.625f, 0, 5), "cross to");
  expectNear(grid.getAlongLine().from, Vector(5, 0, -0.625f), "along from");
  expectNear(grid.getAlongLine().to, Vector(5, 0, 10.625f), "along to");
}

TEST_F(WireGridTest, TheMarkersAreDrawnOnlyWhenAskedFor) {
  CWireGrid grid(p0, p1, p2, p3, 4);
  EXPECT_EQ(grid.markers, 0);
  grid.render();
  // Four divisions give 5 lines each way, so 10 without the markers.
  ASSERT_EQ(vgl.lines.size(), 10u);
  for (const auto& line : vgl.lines) EXPECT_EQ(line.pixel, GL::packRGB(0, 64, 0));
  ASSERT_EQ(vgl.transforms.size(), 1u);
  EXPECT_EQ(vgl.transforms[0].m[3], 0.0f);
  // Clears the recording, so the indexes below belong to the second render alone, where the three
  // markers follow the ten grid lines.
  vgl.forget();
  grid.markers = 1;
  grid.render();
  ASSERT_EQ(vgl.lines.size(), 13u);
  // Cross, along, normal.
  EXPECT_EQ(vgl.lines[10].pixel, GL::packRGB(192, 0, 0));
  EXPECT_EQ(vgl.lines[11].pixel, GL::packRGB(192, 0, 0));
  EXPECT_EQ(vgl.lines[12].pixel, GL::packRGB(192, 192, 0));
  expectNear(vgl.lines[12].from, grid.getNormalLine().from, "normal line");
}

TEST_F(WireGridTest, ResetBuildsTheGridAgain) {
  CWireGrid grid(p0, p1, p2, p3, 1);
  EXPECT_EQ(grid.getCount(), 2);
  // Four divisions of a grid 20 wide are 5 apart. A count of 5 shows that the earlier two lines
  // are replaced, not added to.
  grid.reset(p0, Vector(20, 0, 0), p2, Vector(20, 0, 10), 4);
  EXPECT_EQ(grid.getCount(), 5);
  expectNear(grid.firstStarts()[1], Vector(5, 0, 0), "a step of 5");
}

// EXPECT_EXIT runs its statement in a child process, so the exit does not end the test. Equal
// corners give an edge of length zero, which has no direction: p0-p1 in the first case, p0-p2 in
// the second.
TEST_F(WireGridTest, CornersAndDivisionsThatGiveNoGridAreFatal) {
  EXPECT_EXIT(CWireGrid(p0, p0, p2, p3, 2), testing::ExitedWithCode(1), "CWireGrid::reset unable to normalize ya");
  EXPECT_EXIT(CWireGrid(p0, p1, p0, p3, 2), testing::ExitedWithCode(1), "CWireGrid::reset unable to normalize yb");
  // The along line of a grid whose far edge has the same middle as its near one.
  EXPECT_EXIT(CWireGrid(p0, p1, p1, p0, 2), testing::ExitedWithCode(1), "CWireGrid::reset unable to normalize atob");
  EXPECT_EXIT(CWireGrid(p0, p1, p2, p3, 0), testing::ExitedWithCode(1), "CWireGrid::reset: 0 divisions, not 1 to 4096");
  EXPECT_EXIT(CWireGrid(p0, p1, p2, p3, -3), testing::ExitedWithCode(1), "CWireGrid::reset: -3 divisions");
}

// ------------------------------------------------------------ debug marks

class DebugPrimTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // The pool has to exist before a test queues marks, because add drops them without one.
    DebugPrim::installPool();
    camera.setViewport(0, 0, 639, 479);
  }
  void TearDown() override {
    // One test has removed the pool itself by this time, so a second removal has to be accepted.
    DebugPrim::removePool();
    GraphicsFixture::TearDown();
  }
  // A world point 100 ahead that projects to (x, y) after truncation.
  Vector screenPoint(int32_t x, int32_t y) {
    // Inverts the projection: the screen x is centre + x * scale / depth, so x is depth * (screen
    // - centre) / scale. The added 0.5 aims at the middle of the pixel, so a small rounding error
    // does not push the truncated result to its neighbour.
    const float depth = 100.0f;
    const float* projection = camera.getProjection();
    return Vector(depth * (float(x) + 0.5f - float(camera.getCenterX())) / projection[2],
                  depth * (float(y) + 0.5f - float(camera.getCenterY())) / projection[3], depth);
  }

  VertexRecordingGl vgl;
  Camera camera{1};
};

TEST_F(DebugPrimTest, ARectangleIsCentredOnItsPointAndCircleHasItsRadius) {
  // A width of 5 and a height of 3 around (100, 100) cover columns 98 to 102 and rows 99 to 101,
  // both ends included.
  DebugPrim::add(DebugPrim::kRectangle, 31, 5, 3, screenPoint(100, 100));
  DebugPrim::add(DebugPrim::kCircle, 63, 7, 0, screenPoint(200, 150));
  // The reserved shapes are accepted and used up, but they draw nothing.
  DebugPrim::add(DebugPrim::kReserved1, 63, 7, 0, screenPoint(200, 150));
  DebugPrim::add(DebugPrim::kReserved3, 63, 7, 0, screenPoint(200, 150));
  // Behind the camera: not drawn, but gone all the same.
  DebugPrim::add(DebugPrim::kCircle, 63, 7, 0, Vector(0, 0, -50));
  EXPECT_EQ(DebugPrim::queuedCount(), 5);
  DebugPrimManager::render(&camera);
  EXPECT_EQ(vgl.calls, (std::vector<std::string>{"drawRect 98 99 102 101 31 0", "drawCircle 200 150 7 63"}));
  EXPECT_EQ(DebugPrim::queuedCount(), 0);
  EXPECT_EQ(DebugPrim::poolUsedCount(), 0);
  // Each mark is drawn in one frame only.
  vgl.forget();
  DebugPrimManager::render(&camera);
  EXPECT_TRUE(vgl.calls.empty());
}

TEST_F(DebugPrimTest, AnUnknownShapeOrADrawInsideA3dPassIsFatal) {
  // add takes a shape it does not know; the failure comes when render reaches it.
  DebugPrim::add(4, 1, 1, 1, screenPoint(10, 10));
  EXPECT_EXIT(DebugPrimManager::render(&camera), testing::ExitedWithCode(1),
              "Unknown shape type in DebugPrimManager::render\\(\\)");
  // The unknown mark is still queued here, because the first render ran in a child process.
  // Getting the other message shows that the 3d check comes before the shape is looked at.
  GL::in3d = true;
  EXPECT_EXIT(DebugPrimManager::render(&camera), testing::ExitedWithCode(1), "attempted 2d routine in 3d mode");
  GL::in3d = false;
}

TEST_F(DebugPrimTest, RemovingThePoolDropsWhatIsQueued) {
  for (int32_t i = 0; i < 150; ++i) DebugPrim::add(DebugPrim::kCircle, 1, 2, 0, screenPoint(10, 10));
  EXPECT_EQ(DebugPrim::poolUsedCount(), 150);
  // Dropping the pool empties the queue too, and a mark added afterwards is ignored without an
  // error.
  DebugPrim::removePool();
  EXPECT_FALSE(DebugPrim::poolInstalled());
  DebugPrim::add(DebugPrim::kCircle, 1, 2, 0, screenPoint(10, 10));
  EXPECT_EQ(DebugPrim::queuedCount(), 0);
  DebugPrimManager::render(&camera);
  EXPECT_TRUE(vgl.calls.empty());
}

}  // namespace
