// The texels the plug-in downloads for each texture format, against values
// worked out by hand, and the texture palettes.
#include "platform/win95/gl_accel/TextureTexels.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/engine/Reporters.h"
#include "platform/win95/gl_accel/GLTexture_accel.h"

namespace {

// Colour 0 black, 1 (255, 128, 8), 2 (16, 32, 48).
constexpr uint8_t kRgb[] = {0, 0, 0, 255, 128, 8, 16, 32, 48};
// Must match the number of RGB triples in kRgb; an index from 3 up counts as past the palette.
constexpr int32_t kColors = 3;

// Powers of two from 1 to 256 are their own level and other sides fall back to 1. The number of
// source texels is the picture's size limited to the square level: 4 x 2 gives 8, while 256 x
// 100000 stops at 256 x 256 = 65536. An empty or negative size gives 0, although the level for
// side 0 is 1.
TEST(TextureTexelsTest, TheSideChoosesTheLevelOfDetail) {
  const int32_t cases[][2] = {{256, 256}, {128, 128}, {64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4},
                              {2, 2},     {1, 1},     {100, 1}, {0, 1},   {512, 1}, {-4, 1}, {3, 1}};
  for (const auto& c : cases) EXPECT_EQ(TextureTexels::lodSide(c[0]), c[1]) << c[0];
  EXPECT_EQ(TextureTexels::sourceTexels(4, 4), 16);
  EXPECT_EQ(TextureTexels::sourceTexels(4, 2), 8);
  EXPECT_EQ(TextureTexels::sourceTexels(100, 100), 1);
  EXPECT_EQ(TextureTexels::sourceTexels(512, 512), 1);
  EXPECT_EQ(TextureTexels::sourceTexels(256, 100000), 65536);
  EXPECT_EQ(TextureTexels::sourceTexels(0, 5), 0);
  EXPECT_EQ(TextureTexels::sourceTexels(4, -1), 0);
}

// Bit 15 is the alpha, followed by five bits each of red, green and blue, made by dropping the low
// three bits of each byte. Colour 1 gives 31, 16 and 1, which with the alpha bit is 0xFE01. The
// transparency flag affects index 0 alone.
TEST(TextureTexelsTest, Argb1555ByHand) {
  struct Case {
    uint8_t index;
    bool color0Transparent;
    uint16_t texel;
  };
  const Case cases[] = {
      {1, false, 0x8000 | 31 << 10 | 16 << 5 | 1},  // 255 >> 3, 128 >> 3, 8 >> 3
      {2, false, 0x8000 | 2 << 10 | 4 << 5 | 6},
      {0, false, 0x8000},  // opaque black
      {0, true, 0x0000},   // clear whatever the palette holds
      {1, true, 0xFE01},
      {7, false, 0x8000},  // past the palette: black
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextureTexels::argb1555(c.index, kRgb, kColors, c.color0Transparent), c.texel) << int(c.index);
}

// The source alpha runs the other way from the texel's: 0 is opaque and 255 clear, so the top
// nibble is 15 - (alpha >> 4). For alpha 17 that is 15 - 1 = 14, and colour 2 shifts down to 1, 2,
// 3, giving 0xE123. A transparent colour 0 is clear even where its alpha says opaque.
TEST(TextureTexelsTest, Argb4444ByHand) {
  struct Case {
    uint8_t index;
    uint8_t alpha;
    bool color0Transparent;
    uint16_t texel;
  };
  const Case cases[] = {
      {1, 0, false, 0xFF80},    // opaque: alpha nibble 15; 255 >> 4, 128 >> 4, 8 >> 4
      {1, 255, false, 0x0F80},  // clear
      {1, 128, false, 0x7F80},  // 15 - 8
      {2, 17, false, 0xE123},
      {0, 0, true, 0x0000},
      {0, 0, false, 0xF000},
      {9, 0, false, 0xF000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextureTexels::argb4444(c.index, c.alpha, kRgb, kColors, c.color0Transparent), c.texel)
        << int(c.index) << " " << int(c.alpha);
}

TEST(TextureTexelsTest, WholePicturesConvertTexelByTexel) {
  const uint8_t indices[4] = {0, 1, 2, 1};
  const uint8_t alpha[4] = {0, 255, 128, 16};
  uint16_t wide[4];
  TextureTexels::convertArgb1555(indices, 2, 2, kRgb, kColors, true, wide);
  EXPECT_EQ(std::vector<uint16_t>(wide, wide + 4), (std::vector<uint16_t>{0x0000, 0xFE01, 0x8886, 0xFE01}));
  // Colour 0 is not transparent this time, so the first texel is opaque black, 0xF000, where the
  // call above gave 0.
  TextureTexels::convertArgb4444(indices, alpha, 2, 2, kRgb, kColors, false, wide);
  EXPECT_EQ(std::vector<uint16_t>(wide, wide + 4), (std::vector<uint16_t>{0xF000, 0x0F80, 0x7123, 0xEF80}));
  uint8_t bytes[4];
  TextureTexels::convertAlpha8(alpha, 2, 2, bytes);
  // Eight-bit alpha is inverted in full, as 255 - alpha: 128 becomes 127 and 16 becomes 239.
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{255, 0, 127, 239}));
  // Without an alpha plane every texel is opaque.
  TextureTexels::convertAlpha8(nullptr, 2, 2, bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>(4, 255)));
  TextureTexels::convertPalette8(indices, 2, 2, bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0, 1, 2, 1}));
}

TEST(TextureTexelsTest, NothingIsConvertedPastTheLevelOrTheSource) {
  // A side that is no level converts one texel; the guard after it stays.
  const std::vector<uint8_t> big(512 * 512, 1);
  // One texel more than should be written, filled with a mark that shows any write past the first.
  std::vector<uint16_t> out(2, 0xABCD);
  TextureTexels::convertArgb1555(big.data(), 512, 512, kRgb, kColors, false, out.data());
  EXPECT_EQ(out, (std::vector<uint16_t>{0xFE01, 0xABCD}));
  // A source shorter than its level: the rest is zero, the source read no further.
  const uint8_t row[4] = {1, 1, 1, 1};
  std::vector<uint16_t> level(16, 0xABCD);
  // Side 4 makes a level of 16 texels, but the source has only 4. The other 12 become 0, which is
  // clear in this format, unlike the opaque black of an index past the palette. The null alpha
  // makes the converted texels opaque.
  TextureTexels::convertArgb4444(row, nullptr, 4, 1, kRgb, kColors, false, level.data());
  EXPECT_EQ(level[3], 0xFF80);
  EXPECT_EQ(level[4], 0);
  EXPECT_EQ(level[15], 0);
  std::vector<uint8_t> bytes(16, 0xEE);
  TextureTexels::convertPalette8(row, 4, 1, bytes.data());
  EXPECT_EQ(bytes[3], 1);
  EXPECT_EQ(bytes[15], 0);
}

// A palette source of any number of colours.
struct Colours : PaletteSource {
  std::vector<uint8_t> rgb;
  GLPalette* getHandle() override { return nullptr; }
  GLTexturePalette* getTextureHandle() override { return nullptr; }
  // Three bytes make a colour; an incomplete triple at the end is not counted.
  int32_t getCount() const override { return int32_t(rgb.size() / 3); }
  const uint8_t* getColors() const override { return rgb.data(); }
};

TEST(TexturePaletteTest, EntriesAreRgbAndAPaletteBeyond256FillsTheTable) {
  MemoryManager::install();
  PerThreadData::create();
  GLServices services;
  services.allocate = &MemoryManager::pluginAlloc;
  services.free = &MemoryManager::pluginFree;
  services.fatal = &Fatal;
  // Set before the first palette is created, so that the plug-in's services are in place for it.
  GlServices::set(&services);

  Colours few;
  few.rgb = {1, 2, 3, 255, 128, 0};
  GLTexturePalette_accel* small = GLTexturePalette_accel::create(&few);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->count, 2);
  // An entry is packed as 0xRRGGBB, so 255, 128, 0 becomes 0xFF8000. Entries past the two colours
  // are zero.
  EXPECT_EQ(small->entries[0], 0x010203u);
  EXPECT_EQ(small->entries[1], 0xFF8000u);
  EXPECT_EQ(small->entries[2], 0u);
  EXPECT_EQ(small->entries[255], 0u);
  delete small;

  Colours many;
  // Red and green together hold the colour's number, so colours that share a low byte still
  // differ: 0 is (0, 0, 7) and 256 is (0, 1, 7).
  for (int i = 0; i < 300; ++i) many.rgb.insert(many.rgb.end(), {uint8_t(i), uint8_t(i >> 8), 7});
  GLTexturePalette_accel* full = GLTexturePalette_accel::create(&many);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->count, 256);
  // The last entry is colour 255, so the 44 colours beyond the table are dropped and do not
  // displace it.
  EXPECT_EQ(full->entries[255], 0xFF0007u);
  delete full;
}

}  // namespace
