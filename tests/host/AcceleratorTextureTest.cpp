// The software accelerator's texture memory, texture formats, filtering,
// chroma keying and fog, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/Accelerator.h"
#include "host/accel/SoftCard.h"

namespace {

using host::CardVertex;
using host::TextureFormat;
using host::accel::packRgb565;

constexpr uint16_t kBlack = 0x0000;
constexpr uint16_t kWhite = 0xFFFF;
// The texture tests expect palette entry 0xFF0000 to come out as this value, which is the five red
// bits of a 5-6-5 pixel set and nothing else.
constexpr uint16_t kRed = 0xF800;

// The parameter picks the card's drawing loops, so a TEST_P body runs once with the Fastest value
// and once with Portable. GoogleTest builds a new fixture for each run, so a test starts with a
// newly opened card and no texture, key or fog left by another test.
class AcceleratorTextureTest : public testing::TestWithParam<host::SoftCard::Loops> {
 protected:
  static constexpr int32_t kSide = 32;
  // Exactly one 64 x 64 texture of one byte a texel, or two 32 x 32 textures of two bytes a texel.
  // The bounds cases below depend on this size.
  static constexpr uint32_t kMemory = 4096;

  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test draws on a card that
  // did not open.
  void SetUp() override { ASSERT_TRUE(card.open({kSide, kSide, kMemory})); }

  // Rows lie one after another with no padding, so (1, 2) on the 32-wide card is entry 65. Reading
  // the buffer also draws the triangles still waiting, so a test may call this straight after
  // drawQuad. The coordinates are not checked.
  uint16_t pixel(int32_t x, int32_t y) const { return card.backBuffer()[y * card.width() + x]; }

  // A clockwise quad over [x0, x1) x [y0, y1) whose corners all carry s, t
  // (0 to 256 across the texture) and 1/w = oow.
  void drawQuad(float x0, float y0, float x1, float y1, float s, float t, float oow = 1.0f,
                const CardVertex& like = CardVertex{}) {
    // Colour and alpha come from like. Position, oow and texture coordinates are overwritten
    // below, so setting those in like has no effect.
    CardVertex corners[4] = {like, like, like, like};
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    for (int32_t i = 0; i < 4; ++i) {
      corners[i].x = xs[i];
      corners[i].y = ys[i];
      corners[i].oow = oow;
      // The card takes s/w and t/w and divides by 1/w for each pixel. With s 192 and oow 0.5, sow
      // is 96 and the division gives 192 back, so a test can change the depth without moving the
      // texel it samples.
      corners[i].sow = s * oow;
      corners[i].tow = t * oow;
    }
    card.drawTriangleFan(corners, 4);
  }

  // The texture goes to address 0, replacing what lay there. The call also sets the combine and
  // point filtering, so a test that wants another combine or bilinear filtering must set it
  // afterwards. The ASSERTs leave this helper but not the calling test, which goes on after a
  // failure.
  void useTexture(TextureFormat format, int32_t size, const void* texels) {
    ASSERT_TRUE(card.downloadTexture(0, format, size, texels));
    ASSERT_TRUE(card.setTexture(0, format, size));
    card.setCombine(host::Combine::TextureTimesVertex);
    card.setTextureFilter(host::TextureFilter::Point);
  }

  host::SoftCard card{nullptr, GetParam()};
};

TEST(TextureBytesTest, SquarePowersOfTwoRoundedToEightBytes) {
  struct Case {
    TextureFormat format;
    int32_t size;
    uint32_t bytes;
  };
  // The size is side x side x bytes per texel, rounded up to eight: a 1 x 1 palette texture takes
  // 8 bytes rather than 1, while a 2 x 2 Argb4444 texture is 2 * 2 * 2 = 8 already. Sides that are
  // zero, negative, above 256 or not a power of two give 0.
  const Case cases[] = {
      {TextureFormat::Palette8, 1, 8},        {TextureFormat::Palette8, 256, 65536},
      {TextureFormat::Argb1555, 256, 131072}, {TextureFormat::Argb4444, 2, 8},
      {TextureFormat::Alpha8, 4, 16},         {TextureFormat::Argb1555, 8, 128},
      {TextureFormat::Palette8, 100, 0},      {TextureFormat::Palette8, 0, 0},
      {TextureFormat::Palette8, 512, 0},      {TextureFormat::Alpha8, -4, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(host::textureBytes(c.format, c.size), c.bytes) << c.size;
}

TEST_P(AcceleratorTextureTest, TexturesMustLieInsideTextureMemory) {
  EXPECT_EQ(card.textureMinAddress(), 0u);
  // The highest address leaves room for the smallest texture, which takes eight bytes after
  // rounding: 4096 - 8 = 4088.
  EXPECT_EQ(card.textureMaxAddress(), kMemory - 8);
  // 8192 bytes, enough for the largest case in the table, 64 x 64 at two bytes a texel, even
  // though the card has to refuse that one.
  const std::vector<uint8_t> texels(2 * 64 * 64, 0);
  struct Case {
    uint32_t address;
    TextureFormat format;
    int32_t size;
    bool fits;
  };
  // Rounded sizes decide the fit. At 4090 the four texels of a 2 x 2 palette texture would end at
  // 4094, but the rounded eight bytes end at 4098, past the 4096 there are. At UINT32_MAX a 32-bit
  // sum of address and size would wrap round to 7 and look small, so that row guards the bounds
  // check against overflow.
  const Case cases[] = {
      {0, TextureFormat::Palette8, 64, true},     {8, TextureFormat::Palette8, 64, false},
      {kMemory - 8, TextureFormat::Palette8, 2, true}, {kMemory - 6, TextureFormat::Palette8, 2, false},
      {0, TextureFormat::Argb1555, 64, false},    {2048, TextureFormat::Argb4444, 32, true},
      {2056, TextureFormat::Argb4444, 32, false}, {0, TextureFormat::Palette8, 3, false},
      {UINT32_MAX, TextureFormat::Alpha8, 1, false}, {kMemory, TextureFormat::Alpha8, 1, false},
  };
  for (const Case& c : cases) {
    // Loading and selecting must agree: a range that one call refuses, the other refuses too.
    EXPECT_EQ(card.downloadTexture(c.address, c.format, c.size, texels.data()), c.fits) << c.address;
    EXPECT_EQ(card.setTexture(c.address, c.format, c.size), c.fits) << c.address;
  }
  EXPECT_FALSE(card.downloadTexture(0, TextureFormat::Palette8, 2, nullptr));
}

TEST_P(AcceleratorTextureTest, WithoutAValidTextureTexturedPrimitivesDrawNothing) {
  card.setCombine(host::Combine::TextureTimesVertex);
  drawQuad(0, 0, 8, 8, 0, 0);
  // Up to here no texture has been set at all; from here on a refused one was asked for. Neither
  // may leave the card with something to draw from.
  EXPECT_FALSE(card.setTexture(kMemory, TextureFormat::Palette8, 8));
  drawQuad(0, 0, 8, 8, 0, 0);
  card.drawLine(CardVertex{}, CardVertex{});
  EXPECT_EQ(pixel(1, 1), kBlack);
  card.setCombine(host::Combine::Flat);  // flat needs no texture
  drawQuad(0, 0, 8, 8, 0, 0);
  // A default CardVertex is white, so the flat quad shows up against the black buffer. This also
  // proves that the earlier quads were missing for want of a texture and not because of their
  // geometry.
  EXPECT_EQ(pixel(1, 1), kWhite);
}

TEST_P(AcceleratorTextureTest, TexturePaletteEntriesStayWithinTheTable) {
  const uint32_t entries[7] = {};
  // The table holds 256 entries, and a range may end exactly at its end: 255 + 1 = 256 fits, 250 +
  // 7 = 257 does not. A negative start is refused even where the range would end inside the table.
  EXPECT_TRUE(card.setTexturePalette(entries, 255, 1));
  EXPECT_TRUE(card.setTexturePalette(entries, 0, 7));
  EXPECT_FALSE(card.setTexturePalette(entries, 250, 7));
  EXPECT_FALSE(card.setTexturePalette(entries, -1, 2));
  EXPECT_FALSE(card.setTexturePalette(nullptr, 0, 1));
}

TEST_P(AcceleratorTextureTest, EachFormatGivesItsTexelColour) {
  // Texel (1, 0) of a 2 x 2 texture is the one under test.
  const uint32_t palette[12] = {0, 0, 0, 0, 0, 0, 0, 0x123456, 0, 0, 0, 0};
  // Of the four indices below, 7 alone names an entry that is not black, so reading a wrong texel
  // or a wrong entry gives black and fails.
  ASSERT_TRUE(card.setTexturePalette(palette, 0, 12));
  const uint8_t indices[4] = {5, 7, 9, 11};
  // The top bit is alpha, then come five bits each of red, green and blue. Blue 16 widens to (16
  // << 3) | (16 >> 2) = 132 and red 31 to 255, the colour expected below.
  const uint16_t argb1555[4] = {0, 0x8000 | (31 << 10) | 16, 0, 0};
  // The nibbles are alpha F, red 8, green 4 and blue 2. Repeating a nibble widens it to eight
  // bits, so 8 becomes 0x88.
  const uint16_t argb4444[4] = {0, 0xF842, 0, 0};
  struct Case {
    TextureFormat format;
    const void* texels;
    uint16_t expected;
  };
  const Case cases[] = {
      {TextureFormat::Palette8, indices, packRgb565(0x12, 0x34, 0x56)},
      {TextureFormat::Argb1555, argb1555, packRgb565(255, 0, 132)},
      {TextureFormat::Argb4444, argb4444, packRgb565(0x88, 0x44, 0x22)},
  };
  for (const Case& c : cases) {
    // Without the clear, a case that drew nothing could show the colour left by the one before.
    card.clear(kBlack);
    useTexture(c.format, 2, c.texels);
    // Coordinates run to 256 whatever the texture's size, so a texel of a 2 x 2 texture is 128
    // wide with centres at 64 and 192. (192, 64) is therefore the middle of texel (1, 0). The
    // other 2 x 2 tests use the same numbers.
    drawQuad(0, 0, 4, 4, 192, 64);
    EXPECT_EQ(pixel(1, 1), c.expected) << static_cast<int>(c.format);
  }
}

TEST_P(AcceleratorTextureTest, NewTexelsAndPalettesShowAtOnce) {
  // The card keeps textures converted for drawing: every change of the
  // texels or the palette must reach the next primitive, whichever texture
  // was drawn in between.
  const uint32_t palette[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  ASSERT_TRUE(card.setTexturePalette(palette, 0, 3));
  const uint8_t zeros[4] = {0, 0, 0, 0}, ones[4] = {1, 1, 1, 1};
  useTexture(TextureFormat::Palette8, 2, zeros);
  const uint16_t white[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  // Address 64 lies clear of the palette texture at 0, so both stay loaded and the test can switch
  // between them without a new download.
  ASSERT_TRUE(card.downloadTexture(64, TextureFormat::Argb1555, 2, white));
  // Reading the pixel forces the quad to be drawn before the next change, so each step sees the
  // state set just before it.
  auto drawn = [&](float s, float t) {
    drawQuad(0, 0, 4, 4, s, t);
    return pixel(1, 1);
  };
  EXPECT_EQ(drawn(64, 64), kRed);
  ASSERT_TRUE(card.downloadTexture(0, TextureFormat::Palette8, 2, ones));  // the same texture, new texels
  EXPECT_EQ(drawn(64, 64), packRgb565(0, 255, 0));
  const uint32_t blue = 0x0000FF;
  ASSERT_TRUE(card.setTexturePalette(&blue, 1, 1));  // a new palette entry
  EXPECT_EQ(drawn(64, 64), packRgb565(0, 0, 255));
  ASSERT_TRUE(card.setTexture(64, TextureFormat::Argb1555, 2));  // another texture and back
  EXPECT_EQ(drawn(64, 64), kWhite);
  // Entry 1 turned blue before the switch away, so coming back must not bring up a copy converted
  // with the older green entry.
  ASSERT_TRUE(card.setTexture(0, TextureFormat::Palette8, 2));
  EXPECT_EQ(drawn(64, 64), packRgb565(0, 0, 255));
  const uint32_t green = 0x00FF00;
  ASSERT_TRUE(card.setTexturePalette(&green, 1, 1));  // the palette it was first drawn with
  EXPECT_EQ(drawn(64, 64), packRgb565(0, 255, 0));
  // A write into the middle of the texture (texel (0, 1) lies at byte 2).
  const uint8_t two = 2;
  // A 1 x 1 download at address 2 replaces the index of texel (0, 1) inside the 2 x 2 texture at
  // 0. The two draws that follow check that the new texel shows and that texel (0, 0) still reads
  // index 1.
  ASSERT_TRUE(card.downloadTexture(2, TextureFormat::Palette8, 1, &two));
  EXPECT_EQ(drawn(64, 192), packRgb565(0, 0, 255));
  EXPECT_EQ(drawn(64, 64), packRgb565(0, 255, 0));
  // The same bytes read as another format are that format's texels.
  ASSERT_TRUE(card.setTexture(0, TextureFormat::Alpha8, 2));
  EXPECT_EQ(drawn(64, 64), kWhite);  // alpha texels are white (alpha 1, not blended)
}

TEST_P(AcceleratorTextureTest, TextureTimesVertexScalesTheTexel) {
  const uint32_t white = 0xFFFFFF;
  ASSERT_TRUE(card.setTexturePalette(&white, 0, 1));
  const uint8_t index = 0;
  useTexture(TextureFormat::Palette8, 1, &index);
  // Green keeps the default 255. A white texel times this vertex gives the vertex colour itself:
  // red 128, green 255, blue 0.
  CardVertex tint;
  tint.r = 128;
  tint.b = 0;
  drawQuad(0, 0, 4, 4, 0, 0, 1.0f, tint);
  EXPECT_EQ(pixel(1, 1), packRgb565(128, 255, 0));
}

TEST_P(AcceleratorTextureTest, AlphaTexturesTintTheConstantColourAndCarryAlpha) {
  const uint8_t alphas[4] = {255, 128, 0, 0};
  useTexture(TextureFormat::Alpha8, 2, alphas);
  card.setCombine(host::Combine::AlphaTexture);
  card.setConstantColour(0x00FF8000);  // its alpha plays no part here
  // Blending makes the alpha visible. Over black, alpha 128 leaves about half the constant colour:
  // 255 * 128 / 255 = 128 red and 128 * 128 / 255 = 64 green.
  card.setBlending(true);
  drawQuad(0, 0, 4, 4, 192, 64);  // alpha 128 over black
  EXPECT_EQ(pixel(1, 1), packRgb565(128, 64, 0));
  // Each quad stands on its own four columns, so it blends over untouched black and not over the
  // quad before.
  drawQuad(4, 0, 8, 4, 64, 64);  // alpha 255
  EXPECT_EQ(pixel(5, 1), packRgb565(255, 128, 0));
  drawQuad(8, 0, 12, 4, 64, 192);  // alpha 0
  EXPECT_EQ(pixel(9, 1), kBlack);
}

TEST_P(AcceleratorTextureTest, ChromaKeyDropsOnlyTransparentTexels) {
  // Transparent black, opaque black, opaque white, transparent white.
  const uint16_t texels[4] = {0x0000, 0x8000, 0xFFFF, 0x7FFF};
  useTexture(TextureFormat::Argb1555, 2, texels);
  // The key goes by the alpha bit and not by the colour: 0x0000 and 0x8000 are both black, yet the
  // first is dropped and the second drawn. Likewise 0x7FFF is dropped although its colour is
  // white.
  card.setChromaKey(true);
  struct Case {
    float s, t;
    uint16_t result;
  };
  const Case keyed[] = {{64, 64, kRed}, {192, 64, kBlack}, {64, 192, kWhite}, {192, 192, kRed}};
  for (const Case& c : keyed) {
    card.lockFrameBuffer(255);
    // Red is none of the texel colours, so red left after drawing means the pixel was dropped. It
    // is laid down again for each case because a drawn texel covers it.
    for (int32_t y = 0; y < 4; ++y) card.fillPixels(0, y, kRed, 4);
    card.unlockFrameBuffer();
    drawQuad(0, 0, 4, 4, c.s, c.t);
    EXPECT_EQ(pixel(1, 1), c.result) << c.s << "," << c.t;
  }
  // Bilinear filtering keys on the nearest texel.
  card.setTextureFilter(host::TextureFilter::Bilinear);
  // At 60 the sample lies just off the centre of texel (0, 0), so opaque neighbours have a small
  // weight, but the nearest texel is transparent and the pixel is dropped. The red expected here
  // was left by the last case of the loop, which was keyed out too.
  drawQuad(0, 0, 4, 4, 60, 60);
  EXPECT_EQ(pixel(1, 1), kRed);
  card.setChromaKey(false);
  drawQuad(0, 0, 4, 4, 64, 64);
  EXPECT_EQ(pixel(1, 1), kBlack);
}

TEST_P(AcceleratorTextureTest, KeyedPixelsLeaveTheDepthBufferAlone) {
  const uint16_t transparent[1] = {0};
  useTexture(TextureFormat::Argb1555, 1, transparent);
  card.setChromaKey(true);
  card.setDepthWrites(true);
  card.setDepthFunction(host::DepthFunction::LessOrEqual);
  // With oow 10 this quad is nearer than the next one at 0.5. If its dropped pixels still wrote
  // depth, the second quad would fail LessOrEqual and the pixel would stay black.
  drawQuad(0, 0, 4, 4, 0, 0, 10.0f);  // near but wholly keyed
  card.setCombine(host::Combine::Flat);
  drawQuad(0, 0, 4, 4, 0, 0, 0.5f);  // far
  EXPECT_EQ(pixel(1, 1), kWhite);
}

TEST_P(AcceleratorTextureTest, BilinearFilteringWeighsTheFourNearestTexelsAndWraps) {
  const uint32_t palette[2] = {0x000000, 0xFFFFFF};
  ASSERT_TRUE(card.setTexturePalette(palette, 0, 2));
  const uint8_t columns[4] = {0, 1, 0, 1};  // black left column, white right column
  useTexture(TextureFormat::Palette8, 2, columns);
  card.setTextureFilter(host::TextureFilter::Bilinear);
  // Half of 255 rounded down. The choice shows after packing: 127 keeps 15 in five bits, 128 would
  // give 16.
  const uint16_t grey = packRgb565(127, 127, 127);
  struct Case {
    float s;
    uint16_t result;
  };
  const Case cases[] = {
      {64, kBlack},   // a texel centre: that texel alone
      {192, kWhite},
      {128, grey},    // half way between the two centres
      {0, grey},      // the left edge: half the wrapped-around right column
      {320, kBlack},  // one repeat on
  };
  for (const Case& c : cases) {
    // Both rows of the texture are alike, so the result depends on s alone. At s 0 the sample lies
    // half a texel left of the first centre and takes equal parts of column 0 and of column 1,
    // wrapped round from the right.
    drawQuad(0, 0, 4, 4, c.s, 64);
    EXPECT_EQ(pixel(1, 1), c.result) << c.s;
  }
  card.setTextureFilter(host::TextureFilter::Point);
  drawQuad(0, 0, 4, 4, -64, 64);  // wraps to the right column
  EXPECT_EQ(pixel(1, 1), kWhite);
}

// The alpha-texture combine filters the alphas on its own path: over a
// sweep of coordinates, wrapping included, it must weigh them, and key on
// the nearest, as the full texel path does for the same white texels.
TEST_P(AcceleratorTextureTest, BilinearAlphaTexturesFilterAlphaAsTheTexelPathDoes) {
  const uint8_t alphas[16] = {0, 17, 255, 128, 64, 0, 200, 33, 255, 255, 1, 90, 0, 140, 77, 254};
  useTexture(TextureFormat::Alpha8, 4, alphas);
  card.setTextureFilter(host::TextureFilter::Bilinear);
  card.setBlending(true);
  // The alpha combine takes its colour from here and the texel path from white texels times white
  // vertices. Both must be white for the frames to be comparable.
  card.setConstantColour(0x00FFFFFF);
  // Draws the whole frame with one combine and returns a copy, since the next call clears and
  // redraws the same back buffer.
  auto frame = [&](host::Combine combine, bool keyed) {
    card.setCombine(combine);
    card.setChromaKey(keyed);
    card.clear(kRed);
    CardVertex corners[4];
    const float xs[4] = {0, kSide, kSide, 0}, ys[4] = {0, 0, kSide, kSide};
    // Coordinates run from -50 to 310, past both ends of 0 to 256, and change along both axes, so
    // pixels take many different weights and cross the wrapping edges.
    const float ss[4] = {-40, 300, 280, -10}, ts[4] = {290, 310, -30, -50};
    for (int32_t i = 0; i < 4; ++i) {
      corners[i].x = xs[i];
      corners[i].y = ys[i];
      corners[i].sow = ss[i];
      corners[i].tow = ts[i];
    }
    card.drawTriangleFan(corners, 4);
    return std::vector<uint16_t>(card.backBuffer(), card.backBuffer() + kSide * kSide);
  };
  for (bool keyed : {false, true}) {
    const std::vector<uint16_t> alphaPath = frame(host::Combine::AlphaTexture, keyed);
    EXPECT_EQ(alphaPath, frame(host::Combine::TextureTimesVertex, keyed)) << "keyed " << keyed;
    // Two frames with nothing drawn would compare equal as well, so at least one pixel must differ
    // from the red background.
    EXPECT_NE(alphaPath, std::vector<uint16_t>(kSide * kSide, kRed));
  }
}

TEST_P(AcceleratorTextureTest, TextureCoordinatesArePerspectiveCorrect) {
  // Texel i of a 32-wide texture is blue i; s runs 0 to 256 from w = 1 on the
  // left to w = 4 on the right.
  uint32_t palette[32];
  // Packing to 5-6-5 drops the low three bits of blue, so i << 3 comes back as i in the pixel's
  // low five bits and the pixel names its texel.
  for (uint32_t i = 0; i < 32; ++i) palette[i] = i << 3;
  ASSERT_TRUE(card.setTexturePalette(palette, 0, 32));
  std::vector<uint8_t> ramp(32 * 32);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i % 32);
  useTexture(TextureFormat::Palette8, 32, ramp.data());
  CardVertex corners[4];
  const float xs[4] = {0, 32, 32, 0};
  const float oows[4] = {1.0f, 0.25f, 0.25f, 1.0f};
  const float ss[4] = {0, 256, 256, 0};
  for (int32_t i = 0; i < 4; ++i) {
    corners[i].x = xs[i];
    corners[i].y = i < 2 ? 0.0f : 4.0f;
    corners[i].oow = oows[i];
    corners[i].sow = ss[i] * oows[i];
    corners[i].tow = 0;
  }
  card.drawTriangleFan(corners, 4);
  for (int32_t x = 0; x < 32; ++x) {
    const double f = (x + 0.5) / 32.0;
    // s/w runs linearly from 0 to 256 * 0.25 = 64, and 1/w from 1 to 0.25. Their quotient is s at
    // this pixel centre, with f the fraction of the way across.
    const double s = 64.0 * f / (1.0 - 0.75 * f);
    const int32_t texel = pixel(x, 2) & 31;
    // A texel is 8 units of s wide. Point sampling takes the whole part of s / 8, so the result
    // may lie up to one below the exact value.
    EXPECT_NEAR(texel, s / 8.0, 1.0) << x;
  }
  // Here f is 16.5 / 32, s about 53.8 and s / 8 about 6.7, hence texel 6.
  EXPECT_EQ(pixel(16, 2) & 31, 6);  // an affine mapping would give 16
}

TEST(FogTableTest, EntriesStandForWInQuarterOctaves) {
  // The expected values fit 2^(3 + i / 4) / (8 - i % 4) in whole-number division: entry 4 is 16 /
  // 8 = 2 and entry 63 is 2^18 / 5 = 52428.8. Four entries make a doubling of w.
  EXPECT_DOUBLE_EQ(host::fogTableW(0), 1.0);
  EXPECT_DOUBLE_EQ(host::fogTableW(1), 8.0 / 7.0);
  EXPECT_DOUBLE_EQ(host::fogTableW(4), 2.0);
  EXPECT_DOUBLE_EQ(host::fogTableW(63), 52428.8);
  const host::FogTable none = host::exponentialFogTable(0.0f);
  for (uint8_t amount : none) EXPECT_EQ(amount, 0);
  const host::FogTable thick = host::exponentialFogTable(1.0f);
  // Entry 0 stands for w 1, so density 1 gives 255 * (1 - 1/e), rounded to 161. At the last entry
  // the exponential has vanished and the fog is full.
  EXPECT_EQ(thick[0], static_cast<uint8_t>(std::lround(255.0 * (1.0 - std::exp(-1.0)))));
  EXPECT_EQ(thick[63], 255);
  const host::FogTable thin = host::exponentialFogTable(0.001f);
  for (int32_t i = 1; i < host::kFogTableSize; ++i) EXPECT_GE(thin[i], thin[i - 1]);
}

TEST_P(AcceleratorTextureTest, FogMixesTheFogColourByTheTableAtThePixelsW) {
  host::FogTable table;
  // Amounts grow by 4 an entry, from 0 to 252, so the expected amount tells which entry was used.
  // A w between two entries gives a value between their multiples of 4.
  for (int32_t i = 0; i < host::kFogTableSize; ++i) table[i] = static_cast<uint8_t>(4 * i);
  card.setFogTable(table);
  card.setFogColour(0xFFFFFF);
  CardVertex black;
  black.r = black.g = black.b = 0;
  struct Case {
    float oow;
    uint32_t amount;  // fog in 255ths, as the table gives it at that w
  };
  const Case cases[] = {
      {1.0f, 0},           // w 1: entry 0
      {0.5f, 16},          // w 2: entry 4
      {0.3f, 29},          // w 3.33: between entries 7 (w 3.2) and 8 (w 4)
      {1.0e-6f, 252},      // past the last entry
      {4.0f, 0},           // nearer than entry 0
  };
  card.setFog(true);
  for (const Case& c : cases) {
    drawQuad(0, 0, 4, 4, 0, 0, c.oow, black);
    // Adding amount >> 7 stretches 0..255 to 0..256, so that a shift by 8 can stand for the
    // division. The vertex is black and the fog white, so the pixel is the fog share alone: amount
    // 16 gives 255 * 16 >> 8 = 15, amount 252 gives 255 * 253 >> 8 = 252.
    const uint32_t v = (255 * (c.amount + (c.amount >> 7))) >> 8;
    EXPECT_EQ(pixel(1, 1), packRgb565(v, v, v)) << c.oow;
  }
  card.setFog(false);
  drawQuad(0, 0, 4, 4, 0, 0, 0.5f, black);
  EXPECT_EQ(pixel(1, 1), kBlack);
}

// Triangles wait to be drawn together; whatever changes what they are drawn
// with, or touches the buffers, draws them first. Each change comes between
// two overlapping quads: the frame must be the one drawn when the first
// quad is drawn before the change (here forced by reading the buffer).
TEST_P(AcceleratorTextureTest, WaitingTrianglesAreDrawnWithTheStateTheyCameWith) {
  using Card = host::SoftCard;
  // White, red and a transparent blue (for the key).
  const uint16_t stripes[16] = {kWhite, kRed,   kWhite, 0x001F, kRed, kWhite, 0x001F, kWhite,
                                kWhite, 0x001F, kWhite, kRed,   kRed, kWhite, kRed,   0x001F};
  // Read as Argb1555, 0x87E0 has its alpha bit set, full green and one step of red.
  const uint16_t green[16] = {0x87E0, 0x87E0, 0x87E0, 0x87E0, 0x87E0, 0x87E0, 0x87E0, 0x87E0,
                              0x87E0, 0x87E0, 0x87E0, 0x87E0, 0x87E0, 0x87E0, 0x87E0, 0x87E0};
  const uint8_t indices[16] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0};
  const uint32_t palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  const uint32_t otherPalette[4] = {0x00FFFF, 0xFF00FF, 0xFFFF00, 0x000000};
  host::FogTable fog;
  for (int32_t i = 0; i < host::kFogTableSize; ++i) fog[i] = static_cast<uint8_t>(4 * i);
  // The card is a parameter because each run below opens its own; the parameter hides the
  // fixture's card. The filter is left alone, so the filter case sets it itself.
  auto textured = [&](Card& card, TextureFormat format, const void* texels) {
    card.downloadTexture(0, format, 4, texels);
    card.setTexture(0, format, 4);
    card.setCombine(host::Combine::TextureTimesVertex);
  };
  // setUp puts the card in its starting state, and change is the one call, or group of calls, made
  // between the two quads. The lambdas capture the tables above by reference, which holds because
  // they run inside this test.
  struct Case {
    const char* name;
    std::function<void(Card&)> setUp, change;
  };
  const Case cases[] = {
      {"constant colour", [](Card& card) { card.setConstantColour(0xFF00FF00); },
       [](Card& card) { card.setConstantColour(0xFFFF0000); }},
      {"combine", [&](Card& card) { textured(card, TextureFormat::Argb1555, stripes); },
       [](Card& card) { card.setCombine(host::Combine::Flat); }},
      {"blending", [](Card&) {}, [](Card& card) { card.setBlending(true); }},
      {"depth function",
       [&](Card& card) {
         card.setDepthWrites(true);
         card.setDepthFunction(host::DepthFunction::LessOrEqual);
         // A near triangle over the corner x + y < 12 hides part of the first quad under
         // LessOrEqual. If that quad were drawn late, with Always, it would cover the triangle and
         // the frames would differ.
         CardVertex near;
         near.oow = 4.0f;
         card.drawTriangle(near, {12, 0, 4.0f}, {0, 12, 4.0f});
         // Draws the triangle now, so that in both runs the first quad alone is waiting when the
         // change comes.
         card.backBuffer();
       },
       [](Card& card) { card.setDepthFunction(host::DepthFunction::Always); }},
      {"depth writes",
       [](Card& card) {
         // The second quad is farther than the first, so the depth written by the first hides it
         // where they overlap. Losing those writes would let it show there.
         card.setDepthWrites(true);
         card.setDepthFunction(host::DepthFunction::LessOrEqual);
       },
       [](Card& card) { card.setDepthWrites(false); }},
      {"colour writes", [](Card&) {}, [](Card& card) { card.setColourWrites(false); }},
      {"chroma key", [&](Card& card) { textured(card, TextureFormat::Argb1555, stripes); },
       [](Card& card) { card.setChromaKey(true); }},
      {"filter",
       [&](Card& card) {
         textured(card, TextureFormat::Argb1555, stripes);
         card.setTextureFilter(host::TextureFilter::Point);
       },
       [](Card& card) { card.setTextureFilter(host::TextureFilter::Bilinear); }},
      {"fog", [&](Card& card) { card.setFogTable(fog); }, [](Card& card) { card.setFog(true); }},
      {"fog colour",
       [&](Card& card) {
         card.setFogTable(fog);
         card.setFog(true);
       },
       [](Card& card) { card.setFogColour(0x0000FF); }},
      {"fog table", [](Card& card) { card.setFog(true); }, [&](Card& card) { card.setFogTable(fog); }},
      {"texture",
       [&](Card& card) {
         // The stripes take 4 * 4 * 2 = 32 bytes from address 0, so this texture at 64 is not
         // overwritten by them.
         card.downloadTexture(64, TextureFormat::Argb1555, 4, green);
         textured(card, TextureFormat::Argb1555, stripes);
       },
       [](Card& card) { card.setTexture(64, TextureFormat::Argb1555, 4); }},
      {"texels", [&](Card& card) { textured(card, TextureFormat::Argb1555, stripes); },
       [&](Card& card) { card.downloadTexture(0, TextureFormat::Argb1555, 4, green); }},
      {"palette",
       [&](Card& card) {
         card.setTexturePalette(palette, 0, 4);
         textured(card, TextureFormat::Palette8, indices);
       },
       [&](Card& card) { card.setTexturePalette(otherPalette, 0, 4); }},
      {"clear", [](Card&) {}, [](Card& card) { card.clear(0x001F); }},
      {"frame-buffer write", [](Card&) {},
       [](Card& card) {
         card.lockFrameBuffer(255);
         for (int32_t y = 0; y < kSide; ++y) card.fillPixels(0, y, 0x001F, kSide);
         card.unlockFrameBuffer();
       }},
      {"line", [](Card&) {},
       [](Card& card) {
         // Row 8 crosses the first quad, so the line must end up on top of it.
         card.drawLine({0, 8}, {31, 8});
       }},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> frames[2];
    // Run 0 makes the change while the first quad may still be waiting. Run 1 reads the back
    // buffer first, which forces the quad out under the old state and gives the reference frame.
    for (int32_t early = 0; early < 2; ++early) {
      Card card{nullptr, GetParam()};
      ASSERT_TRUE(card.open({kSide, kSide, kMemory}));
      c.setUp(card);
      // At w 4 and 8: some fog.
      CardVertex first;
      first.oow = 0.25f;
      // An alpha below 255 and a red below full make blending and vertex colour visible; with an
      // opaque white quad some of the changes would leave no trace.
      first.a = 160.0f;
      first.r = 200.0f;
      CardVertex second = first;
      second.oow = 0.125f;
      second.g = 90.0f;
      CardVertex corners[4] = {first, first, first, first};
      const float xs[4] = {4, 20, 20, 4}, ys[4] = {4, 4, 20, 20};
      for (int32_t i = 0; i < 4; ++i) {
        corners[i].x = xs[i];
        corners[i].y = ys[i];
        // These are s/w values: divided by oow 0.25 they run from 32 to 160, over three of the
        // four texel columns, so texture, filter and key changes show.
        corners[i].sow = xs[i] * 2;
        corners[i].tow = ys[i] * 2;
      }
      card.drawTriangleFan(corners, 4);
      if (early) card.backBuffer();
      c.change(card);
      for (int32_t i = 0; i < 4; ++i) {
        // The old position is read before the corner is overwritten with second. Moved by 8, the
        // quad covers 12 to 28 and overlaps the first from 12 to 20.
        const float x = corners[i].x + 8, y = corners[i].y + 8;
        corners[i] = second;
        corners[i].x = x;
        corners[i].y = y;
        corners[i].sow = x;
        corners[i].tow = y;
      }
      card.drawTriangleFan(corners, 4);
      frames[early].assign(card.backBuffer(), card.backBuffer() + kSide * kSide);
      card.swapBuffers();
      // The swap must show the finished frame exactly as it was read from the back buffer.
      EXPECT_EQ(std::vector<uint16_t>(card.frontBuffer(), card.frontBuffer() + kSide * kSide), frames[early]);
    }
    EXPECT_EQ(frames[0], frames[1]) << c.name;
  }
}

// Every case with the widest vector loops the processor has and with the plain ones.
INSTANTIATE_TEST_SUITE_P(Loops, AcceleratorTextureTest,
                         testing::Values(host::SoftCard::Loops::Fastest, host::SoftCard::Loops::Portable));

}  // namespace
