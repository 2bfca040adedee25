// The software accelerator's geometry, frame and frame-buffer behaviour,
// checked pixel by pixel through the Accelerator interface.
#include "host/Accelerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/FloatingPoint.h"
#include "host/accel/SoftCard.h"
#include "host/headless/HeadlessPlatform.h"

namespace {

using host::CardVertex;

constexpr uint16_t kBlack = 0x0000;
constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kGreen = 0x07E0;
// White at alpha 128 over black: 255 x 129 / 256 = 128 in each channel.
constexpr uint16_t kHalfWhite = (16 << 11) | (32 << 5) | 16;

CardVertex vertex(float x, float y, float r = 255.0f, float g = 255.0f, float b = 255.0f, float a = 255.0f) {
  CardVertex v;
  v.x = x;
  v.y = y;
  v.r = r;
  v.g = g;
  v.b = b;
  v.a = a;
  return v;
}

class AcceleratorTest : public testing::TestWithParam<host::SoftCard::Loops> {
 protected:
  static constexpr int32_t kSide = 32;

  void SetUp() override {
    host::CardSettings settings;
    settings.width = kSide;
    settings.height = kSide;
    ASSERT_TRUE(card.open(settings));
  }

  uint16_t pixel(int32_t x, int32_t y) const { return card.backBuffer()[y * card.width() + x]; }

  int32_t countPixels(uint16_t colour) const {
    int32_t count = 0;
    for (int32_t i = 0; i < card.width() * card.height(); ++i) count += card.backBuffer()[i] == colour;
    return count;
  }

  // Two clockwise triangles over [x0, x1) x [y0, y1), corners given by `like`.
  void drawRect(float x0, float y0, float x1, float y1, const CardVertex& like) {
    CardVertex corners[4] = {like, like, like, like};
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    for (int32_t i = 0; i < 4; ++i) corners[i].x = xs[i], corners[i].y = ys[i];
    card.drawTriangleFan(corners, 4);
  }

  host::HeadlessPlatform platform;
  host::HeadlessDisplay& display = platform.display();
  host::SoftCard card{&display, GetParam()};
};

TEST(AcceleratorOpenTest, SizesOutsideTheirRangesAreRefused) {
  struct Case {
    int32_t width, height;
    uint32_t textureBytes;
    bool opens;
  };
  const Case cases[] = {
      {640, 480, 4u << 20, true}, {1, 1, 8, true},        {4096, 4096, 8, true}, {0, 480, 8, false},
      {640, 0, 8, false},         {4097, 480, 8, false},  {640, -1, 8, false},   {640, 480, 7, false},
      {640, 480, (256u << 20) + 1, false},
  };
  for (const Case& c : cases) {
    host::SoftCard card(nullptr);
    EXPECT_EQ(card.open({c.width, c.height, c.textureBytes}), c.opens) << c.width << "x" << c.height;
    EXPECT_EQ(card.isOpen(), c.opens);
  }
}

TEST(AcceleratorOpenTest, DefaultsToA640By480BlackFrame) {
  host::SoftCard card(nullptr);
  ASSERT_TRUE(card.open(host::CardSettings{}));
  EXPECT_EQ(card.width(), 640);
  EXPECT_EQ(card.height(), 480);
  EXPECT_EQ(card.textureMaxAddress(), (4u << 20) - 8);
  const std::vector<uint16_t> black(640 * 480, kBlack);
  EXPECT_EQ(std::vector<uint16_t>(card.backBuffer(), card.backBuffer() + 640 * 480), black);
  EXPECT_EQ(std::vector<uint16_t>(card.frontBuffer(), card.frontBuffer() + 640 * 480), black);
}

TEST(AcceleratorOpenTest, AClosedCardDrawsNothing) {
  host::SoftCard card(nullptr);
  card.drawTriangle(vertex(0, 0), vertex(10, 0), vertex(0, 10));
  card.lockFrameBuffer(255);
  EXPECT_FALSE(card.frameBufferLocked());
  card.fillPixels(0, 0, kWhite, 4);
  card.clear(kWhite);
  card.swapBuffers();
  EXPECT_FALSE(card.isOpen());
}

TEST_P(AcceleratorTest, ARectangleOnWholePixelsCoversExactlyItsPixels) {
  drawRect(2, 3, 10, 7, vertex(0, 0));
  EXPECT_EQ(countPixels(kWhite), 8 * 4);
  EXPECT_EQ(pixel(2, 3), kWhite);
  EXPECT_EQ(pixel(9, 6), kWhite);
  EXPECT_EQ(pixel(10, 6), kBlack);  // right edge on the centre line of no pixel: excluded
  EXPECT_EQ(pixel(9, 7), kBlack);
  EXPECT_EQ(pixel(1, 3), kBlack);
  EXPECT_EQ(pixel(2, 2), kBlack);
}

TEST_P(AcceleratorTest, TrianglesSharingEdgesDrawEachPixelOnce) {
  // A fan of translucent triangles around an off-grid centre: a pixel drawn
  // twice would be brighter than the others.
  card.setBlending(true);
  const CardVertex centre = vertex(15.3f, 16.7f, 255, 255, 255, 128);
  CardVertex ring[9];
  const float xs[8] = {1.5f, 16.25f, 30.5f, 30.1f, 29.5f, 16.0f, 2.0f, 1.0f};
  const float ys[8] = {1.0f, 0.5f, 1.5f, 16.0f, 30.5f, 29.8f, 30.0f, 15.5f};
  for (int32_t i = 0; i < 8; ++i) ring[i] = vertex(xs[i], ys[i], 255, 255, 255, 128);
  ring[8] = ring[0];
  for (int32_t i = 0; i < 8; ++i) card.drawTriangle(centre, ring[i], ring[i + 1]);
  for (int32_t i = 0; i < kSide * kSide; ++i) {
    ASSERT_TRUE(card.backBuffer()[i] == kBlack || card.backBuffer()[i] == kHalfWhite) << "pixel " << i;
  }
  EXPECT_GT(countPixels(kHalfWhite), 600);
}

TEST_P(AcceleratorTest, PixelCentresAreAtHalfAndVerticesSnapToSixteenths) {
  // A left edge exactly through the centres of column 4 takes them (top-left
  // rule); 1/64 pixel further right snaps back onto the centres, 1/20 does not.
  struct Case {
    float left;
    bool column4Drawn;
  };
  const Case cases[] = {{4.5f, true}, {4.5f + 1.0f / 64, true}, {4.5f + 1.0f / 20, false}, {4.4f, true}};
  for (const Case& c : cases) {
    card.clear(kBlack);
    drawRect(c.left, 0, 10, 8, vertex(0, 0));
    EXPECT_EQ(pixel(4, 3) == kWhite, c.column4Drawn) << c.left;
    EXPECT_EQ(pixel(3, 3), kBlack) << c.left;
    EXPECT_EQ(pixel(5, 3), kWhite) << c.left;
  }
  // A right edge through the centres leaves them (they belong to the right).
  card.clear(kBlack);
  drawRect(0, 0, 4.5f, 8, vertex(0, 0));
  EXPECT_EQ(pixel(3, 3), kWhite);
  EXPECT_EQ(pixel(4, 3), kBlack);
  // Likewise a top edge through row centres takes them and a bottom edge does not.
  card.clear(kBlack);
  drawRect(0, 2.5f, 8, 5.5f, vertex(0, 0));
  EXPECT_EQ(pixel(3, 2), kWhite);
  EXPECT_EQ(pixel(3, 4), kWhite);
  EXPECT_EQ(pixel(3, 5), kBlack);
}

TEST_P(AcceleratorTest, CullingDropsCounterClockwiseTrianglesOnTheYDownScreen) {
  // (0, 0) -> (10, 0) -> (0, 10) turns clockwise as seen with y growing downwards,
  // which is how every polygon the program makes runs.
  const CardVertex a = vertex(0, 0), b = vertex(10, 0), c = vertex(0, 10);
  struct Case {
    host::Culling culling;
    bool clockwiseDrawn, counterClockwiseDrawn;
  };
  const Case cases[] = {{host::Culling::None, true, true}, {host::Culling::CounterClockwise, true, false}};
  for (const Case& test : cases) {
    card.setCulling(test.culling);
    card.clear(kBlack);
    card.drawTriangle(a, b, c);
    EXPECT_EQ(pixel(1, 1) == kWhite, test.clockwiseDrawn);
    card.clear(kBlack);
    card.drawTriangle(a, c, b);
    EXPECT_EQ(pixel(1, 1) == kWhite, test.counterClockwiseDrawn);
  }
}

TEST_P(AcceleratorTest, DepthLessOrEqualKeepsTheNearerSurface) {
  card.setDepthWrites(true);
  card.clear(kBlack);
  card.setDepthFunction(host::DepthFunction::LessOrEqual);
  CardVertex near = vertex(0, 0, 255, 0, 0);
  near.oow = 0.5f;  // w = 2
  CardVertex far = vertex(0, 0, 0, 255, 0);
  far.oow = 0.25f;  // w = 4
  drawRect(0, 0, 8, 8, near);
  drawRect(4, 0, 12, 8, far);  // behind: hidden where they overlap
  EXPECT_EQ(pixel(5, 4), kRed);
  EXPECT_EQ(pixel(10, 4), kGreen);
  drawRect(0, 0, 2, 8, vertex(0, 0, 0, 255, 0));  // nearer still (w 1): drawn over the red
  EXPECT_EQ(pixel(1, 4), kGreen);
  CardVertex same = vertex(0, 0, 0, 0, 255);
  same.oow = 0.5f;
  drawRect(6, 0, 7, 8, same);  // exactly the stored depth: less or equal passes
  EXPECT_EQ(pixel(6, 4), 0x001F);

  // Without depth writes the buffer keeps the old depth.
  card.setDepthWrites(false);
  CardVertex nearest = vertex(0, 0, 255, 255, 255);
  nearest.oow = 4.0f;
  drawRect(20, 0, 24, 8, nearest);
  drawRect(20, 0, 24, 8, far);
  EXPECT_EQ(pixel(21, 4), kGreen);

  // Always ignores the buffer.
  card.setDepthFunction(host::DepthFunction::Always);
  drawRect(0, 0, 8, 8, far);
  EXPECT_EQ(pixel(5, 4), kGreen);
}

TEST_P(AcceleratorTest, ClearFillsTheClipWindowWithColourAndFarthestDepth) {
  card.setDepthWrites(true);
  card.setDepthFunction(host::DepthFunction::LessOrEqual);
  CardVertex nearest = vertex(0, 0);
  nearest.oow = 100.0f;
  drawRect(0, 0, kSide, kSide, nearest);
  // Depth only, inside a window: colour writes off.
  card.setColourWrites(false);
  card.setClipWindow(0, 0, 8, 8);
  card.clear(kRed);
  card.setColourWrites(true);
  card.setClipWindow(0, 0, kSide, kSide);
  EXPECT_EQ(pixel(3, 3), kWhite);
  drawRect(0, 0, 16, 16, vertex(0, 0, 0, 255, 0));  // w 1: only passes where depth was cleared
  EXPECT_EQ(pixel(3, 3), kGreen);
  EXPECT_EQ(pixel(12, 12), kWhite);
  EXPECT_EQ(countPixels(kGreen), 64);
}

TEST_P(AcceleratorTest, ClearFillsEveryPixelOfTheWindowWithAnyColour) {
  // The whole window is filled in one run (by bytes when both bytes of the
  // colour match), a smaller one row by row.
  for (uint16_t colour : {kBlack, kWhite, kRed, uint16_t{0x1234}, uint16_t{0x5656}}) {
    card.setClipWindow(0, 0, kSide, kSide);
    card.clear(colour);
    EXPECT_EQ(countPixels(colour), kSide * kSide) << colour;
    card.setClipWindow(2, 3, 10, 7);
    card.clear(kGreen);
    EXPECT_EQ(countPixels(kGreen), 8 * 4) << colour;
    EXPECT_EQ(countPixels(colour), kSide * kSide - 8 * 4) << colour;
  }
}

TEST_P(AcceleratorTest, ClearingDepthInAWindowClearsExactlyIt) {
  struct Window {
    int32_t x0, y0, x1, y1;
  };
  const Window windows[] = {{0, 0, kSide, kSide}, {0, 0, 8, 8}, {3, 2, 13, 11}, {5, 5, 6, 6}, {29, 30, 32, 32}};
  CardVertex nearest = vertex(0, 0);
  nearest.oow = 100.0f;
  for (const Window& w : windows) {
    card.setClipWindow(0, 0, kSide, kSide);
    card.setDepthWrites(true);
    card.setDepthFunction(host::DepthFunction::LessOrEqual);
    card.clear(kBlack);
    drawRect(0, 0, kSide, kSide, nearest);
    card.setColourWrites(false);
    card.setClipWindow(w.x0, w.y0, w.x1, w.y1);
    card.clear(kBlack);
    card.setColourWrites(true);
    card.setClipWindow(0, 0, kSide, kSide);
    drawRect(0, 0, kSide, kSide, vertex(0, 0, 0, 255, 0));  // w 1: passes only where cleared
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        const bool inside = x >= w.x0 && x < w.x1 && y >= w.y0 && y < w.y1;
        ASSERT_EQ(pixel(x, y), inside ? kGreen : kWhite) << x << "," << y << " window " << w.x0 << "," << w.y0;
      }
    }
  }
}

TEST_P(AcceleratorTest, ColoursAreInterpolatedOnTheScreenAndClampedToRange) {
  // Red from 0 at x = 0 to 256 at x = 32 whatever the depth: screen space.
  CardVertex corners[4] = {vertex(0, 0, 0, 0, 0), vertex(32, 0, 256, 0, 0), vertex(32, 4, 256, 0, 0),
                           vertex(0, 4, 0, 0, 0)};
  corners[1].oow = corners[2].oow = 0.1f;
  card.drawTriangleFan(corners, 4);
  for (int32_t x : {0, 8, 15, 31}) {
    const uint32_t red = static_cast<uint32_t>(std::min(255.0, 8.0 * x + 4.0));
    EXPECT_EQ(pixel(x, 2), host::accel::packRgb565(red, 0, 0)) << x;
  }
}

TEST_P(AcceleratorTest, BlendingMixesSourceAlphaWithThePixel) {
  // Weight w = alpha + alpha / 128 (0 to 256); each channel of the pixel is
  // widened to 8 bits by repeating its top bits, then
  // (source x w + pixel x (256 - w)) / 256, truncated, packed by truncation.
  // The pixel below: 5-bit red 8 (66 wide), 6-bit green 32 (130), 5-bit blue 16 (132).
  constexpr uint16_t kBelow = (8 << 11) | (32 << 5) | 16;
  struct Case {
    uint16_t below;
    float r, g, b, alpha;
    uint16_t result;
  };
  const Case cases[] = {
      {kBlack, 255, 255, 255, 255, kWhite},
      {kBlack, 255, 255, 255, 128, kHalfWhite},
      {kBlack, 255, 255, 255, 0, kBlack},
      {kBelow, 255, 0, 128, 255, (31 << 11) | (0 << 5) | 16},
      {kBelow, 255, 0, 128, 0, kBelow},
      // w 64: red (255 x 64 + 66 x 192) / 256 = 113, green 130 x 192 / 256 = 97,
      // blue (128 x 64 + 132 x 192) / 256 = 131.
      {kBelow, 255, 0, 128, 64, (14 << 11) | (24 << 5) | 16},
      // w 193: red (255 x 193 + 66 x 63) / 256 = 208, green 130 x 63 / 256 = 31,
      // blue (128 x 193 + 132 x 63) / 256 = 128.
      {kBelow, 255, 0, 128, 192, (26 << 11) | (7 << 5) | 16},
  };
  card.setBlending(true);
  for (const Case& c : cases) {
    card.clear(c.below);
    drawRect(0, 0, 4, 4, vertex(0, 0, c.r, c.g, c.b, c.alpha));
    EXPECT_EQ(pixel(1, 1), c.result) << "alpha " << c.alpha << " over " << c.below;
  }
  // Off: the colour replaces the pixel whatever its alpha.
  card.setBlending(false);
  drawRect(0, 0, 4, 4, vertex(0, 0, 255, 255, 255, 0));
  EXPECT_EQ(pixel(1, 1), kWhite);
}

TEST_P(AcceleratorTest, FlatCombineScalesTheConstantColourByTheVertexColour) {
  card.setConstantColour(0xFF00FF00);
  drawRect(0, 0, 4, 4, vertex(0, 0));
  EXPECT_EQ(pixel(1, 1), kGreen);
  card.setConstantColour(0xFFFFFFFF);
  drawRect(0, 0, 4, 4, vertex(0, 0, 255, 0, 0));
  EXPECT_EQ(pixel(1, 1), kRed);
  // The constant alpha blends too.
  card.clear(kBlack);
  card.setBlending(true);
  card.setConstantColour(0x80FFFFFF);
  drawRect(0, 0, 4, 4, vertex(0, 0));
  EXPECT_EQ(pixel(1, 1), kHalfWhite);
}

TEST_P(AcceleratorTest, PointsAndLinesDrawThePixelsHoldingTheirEnds) {
  card.drawPoint(vertex(3.9f, 5.0f));
  EXPECT_EQ(pixel(3, 5), kWhite);
  EXPECT_EQ(countPixels(kWhite), 1);
  card.clear(kBlack);
  card.drawLine(vertex(2, 4), vertex(9, 4));
  EXPECT_EQ(countPixels(kWhite), 8);
  EXPECT_EQ(pixel(2, 4), kWhite);
  EXPECT_EQ(pixel(9, 4), kWhite);
  card.clear(kBlack);
  card.drawLine(vertex(10, 10), vertex(4, 7));  // x-major: one pixel per column
  EXPECT_EQ(countPixels(kWhite), 7);
  EXPECT_EQ(pixel(10, 10), kWhite);
  EXPECT_EQ(pixel(4, 7), kWhite);
  card.clear(kBlack);
  card.drawLine(vertex(1, 1, 0, 0, 0), vertex(1, 11, 250, 0, 0));  // colours run along the line
  EXPECT_EQ(pixel(1, 1), kBlack);
  EXPECT_EQ(pixel(1, 6), host::accel::packRgb565(125, 0, 0));
  EXPECT_EQ(pixel(1, 11), host::accel::packRgb565(250, 0, 0));
}

TEST_P(AcceleratorTest, EveryPrimitiveIsClippedToTheClipWindowAndTheBuffer) {
  // Far beyond every edge: the whole buffer and nothing else (ASan watches).
  card.drawTriangle(vertex(-5000, -5000), vertex(9000, -5000), vertex(-5000, 9000));
  EXPECT_EQ(countPixels(kWhite), kSide * kSide);
  card.clear(kBlack);
  card.drawLine(vertex(-100, 3), vertex(100, 3));
  card.drawLine(vertex(5, -100), vertex(5, 100));
  card.drawPoint(vertex(-1, 0));
  card.drawPoint(vertex(kSide, 0));
  card.drawPoint(vertex(0, kSide + 0.5f));
  EXPECT_EQ(countPixels(kWhite), 2 * kSide - 1);

  card.clear(kBlack);
  card.setClipWindow(4, 5, 8, 7);
  drawRect(0, 0, kSide, kSide, vertex(0, 0));
  card.drawLine(vertex(0, 6), vertex(31, 6));
  card.drawPoint(vertex(20, 20));
  EXPECT_EQ(countPixels(kWhite), 4 * 2);
  EXPECT_EQ(pixel(4, 5), kWhite);
  EXPECT_EQ(pixel(7, 6), kWhite);
  card.setClipWindow(-10, -10, 1000, 1000);  // clamped to the buffer
  drawRect(-1, -1, kSide + 1, kSide + 1, vertex(0, 0));
  EXPECT_EQ(countPixels(kWhite), kSide * kSide);
}

TEST_P(AcceleratorTest, VerticesBeyondTheGuardBandOrNotNumbersAreRefused) {
  card.drawTriangle(vertex(0, 0), vertex(40000, 0), vertex(0, 10));
  card.drawTriangle(vertex(0, 0), vertex(NAN, 0), vertex(0, 10));
  card.drawLine(vertex(0, 0), vertex(INFINITY, 0));
  card.drawPoint(vertex(NAN, 1));
  EXPECT_EQ(countPixels(kWhite), 0);
}

TEST_P(AcceleratorTest, DrawingIgnoresTheCallersFloatingPointTraps) {
  // A vertex at infinite distance (1/w = 0) divides by zero in the card.
  host::setFloatingPointTraps(host::FpInvalid | host::FpDivideByZero | host::FpOverflow);
  card.setFog(true);
  card.setDepthFunction(host::DepthFunction::LessOrEqual);
  CardVertex corners[3] = {vertex(0, 0), vertex(10, 0), vertex(0, 10)};
  for (CardVertex& corner : corners) corner.oow = 0.0f;
  card.drawTriangle(corners[0], corners[1], corners[2]);
  // The triangle may wait to be drawn until the buffer is read.
  const uint16_t drawn = pixel(1, 1);
  EXPECT_EQ(host::floatingPointTraps(), host::FpInvalid | host::FpDivideByZero | host::FpOverflow);
  host::setFloatingPointTraps(0);
  EXPECT_EQ(drawn, kWhite);
}

TEST_P(AcceleratorTest, SwapShowsTheFrameWithTheGammaOnlyOnTheDisplay) {
  card.setGamma(2.0f);
  drawRect(0, 0, 4, 4, vertex(0, 0, 128, 64, 32));
  const uint16_t drawn = pixel(1, 1);
  EXPECT_EQ(drawn, host::accel::packRgb565(128, 64, 32));
  card.swapBuffers();
  EXPECT_EQ(card.frontBuffer()[1 * kSide + 1], drawn);  // the buffers stay exact
  EXPECT_EQ(pixel(1, 1), kBlack);                         // the old front is the new back
  ASSERT_EQ(display.presentCount(), 1);
  EXPECT_EQ(display.lastFrame().width, kSide);
  EXPECT_EQ(display.lastFrame().pixels[1 * kSide + 1], drawn);
  // Shown: 255 x (v / 255)^(1 / 2).
  EXPECT_EQ(display.gammaRamp()[0], 0);
  EXPECT_EQ(display.gammaRamp()[64], 128);
  EXPECT_EQ(display.gammaRamp()[255], 255);
  card.setGamma(-1.0f);  // refused: the ramp stays
  EXPECT_EQ(card.gammaRamp()[64], 128);
}

TEST_P(AcceleratorTest, FrameBufferWritesNeedTheLockAndAreClippedToTheBuffer) {
  const uint16_t run[4] = {kRed, kGreen, kWhite, 0x001F};
  card.writePixels(0, 0, run, 4);  // not locked: dropped
  EXPECT_EQ(countPixels(kBlack), kSide * kSide);
  card.lockFrameBuffer(255);
  card.writePixels(3, 2, run, 4);
  EXPECT_EQ(pixel(3, 2), kRed);
  EXPECT_EQ(pixel(6, 2), 0x001F);
  card.writePixels(-2, 4, run, 4);  // the first two fall off the left edge
  EXPECT_EQ(pixel(0, 4), kWhite);
  EXPECT_EQ(pixel(1, 4), 0x001F);
  card.writePixels(kSide - 1, 5, run, 4);
  EXPECT_EQ(pixel(kSide - 1, 5), kRed);
  card.fillPixels(-5, kSide, kWhite, 100);  // below the buffer
  card.fillPixels(-5, -1, kWhite, 100);
  card.fillPixels(kSide, 0, kWhite, 100);
  card.fillPixels(-100, 0, kWhite, 100);
  card.fillPixels(INT32_MAX - 2, 0, kWhite, 100);
  EXPECT_EQ(countPixels(kWhite), 2);  // the two from the runs above
  card.fillPixels(-5, 7, kGreen, 100);
  EXPECT_EQ(pixel(0, 7), kGreen);
  EXPECT_EQ(pixel(kSide - 1, 7), kGreen);
  card.unlockFrameBuffer();
  card.fillPixels(0, 8, kGreen, 4);
  EXPECT_EQ(pixel(0, 8), kBlack);
}

TEST_P(AcceleratorTest, FrameBufferWritesBlendWithTheConstantAlpha) {
  card.lockFrameBuffer(128);
  card.fillPixels(0, 0, kWhite, 2);
  const uint16_t white = kWhite;
  card.writePixels(2, 0, &white, 1);
  EXPECT_EQ(pixel(0, 0), kHalfWhite);
  EXPECT_EQ(pixel(1, 0), kHalfWhite);
  EXPECT_EQ(pixel(2, 0), kHalfWhite);
  card.lockFrameBuffer(0);
  card.fillPixels(0, 1, kWhite, 2);
  EXPECT_EQ(pixel(0, 1), kBlack);
}

TEST_P(AcceleratorTest, IndexedWritesLookUpTheTableAndSkipIndicesPastIt) {
  const uint16_t colours[3] = {kRed, kGreen, kWhite};
  const uint8_t bytes[4] = {2, 0, 3, 1};
  const uint16_t words[4] = {1, 300, 2, 0};
  card.lockFrameBuffer(255);
  card.writeIndexed(0, 0, bytes, 4, colours, 3);
  card.writeIndexed(-1, 1, words, 4, colours, 3);
  const uint16_t expected0[4] = {kWhite, kRed, kBlack, kGreen};
  const uint16_t expected1[3] = {kBlack, kWhite, kRed};
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(pixel(x, 0), expected0[x]) << x;
  for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(pixel(x, 1), expected1[x]) << x;
  card.lockFrameBuffer(128);
  card.writeIndexed(0, 2, bytes, 1, colours, 3);
  EXPECT_EQ(pixel(0, 2), kHalfWhite);
}

// Every case with the widest vector loops the processor has and with the plain ones.
INSTANTIATE_TEST_SUITE_P(Loops, AcceleratorTest,
                         testing::Values(host::SoftCard::Loops::Fastest, host::SoftCard::Loops::Portable));

}  // namespace
