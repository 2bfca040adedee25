// Textures through the rasterizer plug-in gl_00002 as the game loads it:
// colour materials, each texture format drawn on the software accelerator,
// texture palettes, and a small texture memory that evicts the least
// recently used texture. Pixels are read from the frame the host was shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Palette.h"
#include "host/Platform.h"
#include "host/headless/HeadlessPlatform.h"
#include "platform/win95/gl_accel/GLTexture_accel.h"

namespace {

// Draws small squares through GL on a headless platform and checks the 16-bit pixels of the last
// frame shown, along with the ids, formats and eviction counts of the textures behind them. An
// Owner makes its handle only when getHandle() is called, so a test sets up owners first and the
// textures come into being when they are drawn or looked at. start() has to run before any handle
// is made, since the makers go through GL::current() and the shared palette. square() belongs
// inside frame(), and at() reads what that frame left.
constexpr uint16_t kBlue = 0x001F;

// What a material is to the plug-in: the owner of one texture, made on
// demand, destroyed when the plug-in asks.
struct Owner : TextureOwner {
  std::function<GLTexture*(Owner*)> make;
  GLTexture* handle = nullptr;
  int evicted = 0;
  // Runs make on the first call and again after each release, so an evicted texture comes back as
  // a new handle with a new id.
  GLTexture* getHandle() override {
    if (handle == nullptr) handle = make(this);
    return handle;
  }
  void releaseHandle() override {
    if (handle == nullptr) return;
    GL::current()->destroyTexture(handle);
    handle = nullptr;
    // Reached only when a live handle was destroyed, so a release without a handle is not counted.
    ++evicted;
  }
  // Clears the count as well, so that a release by the fixture or a test does not pass for an
  // eviction.
  void drop() {
    releaseHandle();
    evicted = 0;
  }
};

class GL_accelTextureTest : public testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::install();
    PerThreadData::create();
    host::selectPlatform({"headless", 0, ""});
    platformOptions.rasterMajor = 2;
  }
  // Kept out of SetUp so that each test can choose its texture memory, which is set before
  // GL::setup() runs.
  void start(int32_t textureMemoryKb = 0) {
    hostOptions.textureMemoryKb = textureMemoryKb;
    GL::setup();
    ASSERT_NE(GL::current(), nullptr);
    // Black, red, green, blue, white.
    const uint8_t rgb[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    palette = Palette::create(5, rgb);
    blue.make = [](Owner* self) { return GL::current()->createColorMaterial(self, 0, 0, 255, 0); };
  }
  void TearDown() override {
    // Handles are destroyed through GL::current() and paletted ones were made from a palette, so
    // they go before the palette is released and the exit chain runs. Owners that never made a
    // handle are skipped by releaseHandle().
    for (Owner* owner : owned) owner->drop();
    blue.drop();
    Palette::release(palette);
    ExitChain::exit();
  }

  static GLTexture_accel* texture(GLTexture* handle) { return static_cast<GLTexture_accel*>(handle); }

  // An owner the fixture keeps (and drops before the GL goes).
  Owner& keep(std::function<GLTexture*(Owner*)> make) {
    // Each Owner has its own allocation, so the references handed out stay valid while the vector
    // grows.
    owners.emplace_back(new Owner);
    owners.back()->make = std::move(make);
    owned.push_back(owners.back().get());
    return *owners.back();
  }
  Owner& colourOwner(int32_t r, int32_t g, int32_t b, int32_t translucency) {
    return keep([=](Owner* self) { return GL::current()->createColorMaterial(self, r, g, b, translucency); });
  }
  Owner& alphaOwner(int32_t r, int32_t g, int32_t b, const uint8_t* alpha) {
    // Only the pointer to the alpha bytes is captured, so the array must still exist when the
    // handle is made, which may be long after this call.
    return keep([=](Owner* self) { return GL::current()->createAlphaTexture(self, 1, 1, r, g, b, alpha); });
  }

  // An owner of a paletted texture of one side whose texels are all `index`.
  Owner& pictureOwner(int32_t side, uint8_t index, bool color0Transparent = false, const uint8_t* alpha = nullptr,
                      PaletteSource* colours = nullptr) {
    // Growing the outer vector moves the inner ones without moving their texels, so the data
    // pointers captured earlier stay good.
    pixels.emplace_back(size_t(side) * size_t(side), index);
    const uint8_t* data = pixels.back().data();
    // The fixture palette is read here and not in the lambda, so start() must come before this
    // call.
    PaletteSource* source = colours != nullptr ? colours : palette;
    return keep([=](Owner* self) {
      return GL::current()->createTexture(self, data, side, side, source, color0Transparent, alpha);
    });
  }

  // A square of the material at x, y, drawn in a 3D pass (over the blue
  // backdrop when asked).
  void square(TextureOwner& material, int32_t x, int32_t y, int32_t side, uint32_t flags = 0,
              int32_t translucency = 0) {
    GLVertex corners[4];
    const float xs[4] = {float(x), float(x + side), float(x + side), float(x)};
    const float ys[4] = {float(y), float(y), float(y + side), float(y + side)};
    for (int32_t i = 0; i < 4; ++i) {
      corners[i].x = xs[i];
      corners[i].y = ys[i];
      // Equal depth at every corner keeps the texture mapping free of perspective.
      corners[i].z = corners[i].oow = 1.0f;
      corners[i].u = (i == 1 || i == 2) ? 1.0f : 0.0f;
      corners[i].v = i >= 2 ? 1.0f : 0.0f;
      corners[i].r = corners[i].g = corners[i].b = 1.0f;
    }
    GLPolygon polygon{&material, corners, 4, flags, translucency};
    // The pass is a local object, so each square has a pass of its own that ends on return.
    GL::Pass3d pass(*GL::current(), false, 0, 0, 639, 479);
    GL::current()->drawPolygons(&polygon, 1);
  }
  template <typename Draw>
  void frame(Draw draw) {
    ASSERT_TRUE(GL::lock());
    draw();
    GL::unlock();
  }
  uint16_t at(int32_t x, int32_t y) {
    const auto& shown = host::platform().headless()->display().lastFrame();
    return shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)];
  }
  // The pixels are 5-6-5: red and blue run from 0 to 31, green from 0 to 63. 0x07E0 gives green 63
  // and the others 0.
  static int red(uint16_t p) { return p >> 11; }
  static int green(uint16_t p) { return (p >> 5) & 63; }
  static int blueOf(uint16_t p) { return p & 31; }

  Palette* palette = nullptr;
  Owner blue;
  std::vector<std::unique_ptr<Owner>> owners;
  std::vector<Owner*> owned;
  std::vector<std::vector<uint8_t>> pixels;
};

TEST_F(GL_accelTextureTest, AColourMaterialIsItsColourWithoutTextureMemory) {
  start();
  Owner& translucentRed = colourOwner(255, 0, 0, 128);
  GLTexture_accel* flat = texture(blue.getHandle());
  EXPECT_EQ(flat->id, 0u);
  EXPECT_EQ(flat->color, 0xFF0000FFu);
  EXPECT_EQ(flat->translucent, 0);
  // Translucency counts the other way from alpha: 255 - 128 = 127, the 0x7F in the top byte.
  EXPECT_EQ(texture(translucentRed.getHandle())->color, 0x7FFF0000u);
  EXPECT_EQ(texture(translucentRed.getHandle())->translucent, 1);
  frame([&] {
    square(blue, 10, 10, 20);
    // Covers only the upper left quarter of the blue square, so (25, 25) stays plain blue while
    // (15, 15) is mixed.
    square(translucentRed, 10, 10, 10);
  });
  EXPECT_EQ(at(25, 25), kBlue);
  // Alpha 127 of red over blue.
  const uint16_t mixed = at(15, 15);
  // 31 * 127 / 255 is about 15.4 for red, and 31 * 128 / 255 about 15.6 for blue; the tolerance of
  // 1 takes up the rounding.
  EXPECT_NEAR(red(mixed), 15, 1);
  EXPECT_NEAR(blueOf(mixed), 16, 1);
  EXPECT_EQ(green(mixed), 0);
}

TEST_F(GL_accelTextureTest, EachFormatDrawsItsTexels) {
  start();
  // Static, as the owners keep pointers to these bytes.
  static const uint8_t opaque[1] = {0};
  static const uint8_t clear[1] = {255};
  Owner& p8 = pictureOwner(1, 2);                           // green, paletted
  Owner& keyed = pictureOwner(1, 0, true);                  // colour 0: not drawn
  Owner& keyedRed = pictureOwner(1, 1, true);               // red
  Owner& solid = pictureOwner(1, 4, false, opaque);         // white, alpha 0: opaque
  Owner& seeThrough = pictureOwner(1, 4, false, clear);     // alpha 255: clear
  Owner& tint = alphaOwner(255, 255, 0, opaque);
  Owner& clearTint = alphaOwner(255, 255, 0, clear);
  struct Case {
    Owner* owner;
    host::TextureFormat format;
    uint16_t pixel;
  };
  // A plain picture stays paletted, a transparent colour 0 needs the one alpha bit of ARGB1555,
  // and an alpha array needs ARGB4444. Where the texel is clear the expected pixel is the
  // backdrop.
  const Case cases[] = {
      {&p8, host::TextureFormat::Palette8, 0x07E0},        {&keyed, host::TextureFormat::Argb1555, kBlue},
      {&keyedRed, host::TextureFormat::Argb1555, 0xF800},  {&solid, host::TextureFormat::Argb4444, 0xFFFF},
      {&seeThrough, host::TextureFormat::Argb4444, kBlue}, {&tint, host::TextureFormat::Alpha8, 0xFFE0},
      {&clearTint, host::TextureFormat::Alpha8, kBlue},
  };
  int32_t x = 0;
  frame([&] {
    for (const Case& c : cases) {
      square(blue, x, 40, 16);
      square(*c.owner, x, 40, 16);
      x += 20;
    }
  });
  x = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(texture(c.owner->getHandle())->format, c.format) << x;
    EXPECT_EQ(at(x + 8, 48), c.pixel) << x;
    x += 20;
  }
}

TEST_F(GL_accelTextureTest, TextureIdsCountUpAndAreNeverReused) {
  start();
  Owner& a = pictureOwner(4, 1);
  Owner& b = pictureOwner(4, 1);
  Owner& c = pictureOwner(4, 1);
  EXPECT_EQ(texture(a.getHandle())->id, 1u);
  EXPECT_EQ(texture(b.getHandle())->id, 2u);
  a.releaseHandle();
  // Releasing a does not give id 1 back: c takes 3, and a, made anew, takes 4.
  EXPECT_EQ(texture(c.getHandle())->id, 3u);
  EXPECT_EQ(texture(a.getHandle())->id, 4u);
  EXPECT_EQ(texture(blue.getHandle())->id, 0u);
}

// Each texture draws with its own palette: the card's one table is loaded
// again whenever the texture drawn has another.
TEST_F(GL_accelTextureTest, APaletteIsDownloadedWhenTheTexturesPaletteChanges) {
  start();
  const uint8_t otherRgb[] = {9, 9, 9, 0, 0, 255};
  Palette* other = Palette::create(2, otherRgb);
  // Both pictures hold index 1, which is red in the fixture palette and blue in the other, so the
  // pixel shows which palette was loaded.
  Owner& first = pictureOwner(2, 1);
  Owner& second = pictureOwner(2, 1, false, nullptr, other);
  frame([&] {
    square(first, 0, 0, 8);
    square(first, 10, 0, 8);
    square(second, 20, 0, 8);
    square(first, 30, 0, 8);
  });
  EXPECT_EQ(at(4, 4), 0xF800);
  EXPECT_EQ(at(24, 4), kBlue);  // the other palette's colour 1
  EXPECT_EQ(at(34, 4), 0xF800);
  // The texture goes before its palette; the later drop in TearDown finds no handle and does
  // nothing.
  second.drop();
  Palette::release(other);
}

TEST_F(GL_accelTextureTest, AFanOfFewerThanThreeVerticesDrawsNothing) {
  start();
  GLVertex corners[2];
  corners[1].x = 50;
  corners[1].y = 50;
  GLPolygon line{&blue, corners, 2, 0, 0};
  frame([&] {
    GL::Pass3d pass(*GL::current(), false, 0, 0, 639, 479);
    GL::current()->drawPolygons(&line, 1);
  });
  // (25, 25) is on the diagonal to (50, 50), where a drawn line would have left blue.
  EXPECT_EQ(at(25, 25), 0);
}

TEST_F(GL_accelTextureTest, ASmallTextureMemoryEvictsTheLeastRecentlyUsed) {
  // 64 KB: four 128 x 128 paletted textures (16 KB each).
  start(64);
  std::vector<Owner*> textures;
  // The indices run 1, 2, 3, 4, 1, so the fifth texture is red like the first.
  for (int i = 0; i < 5; ++i) textures.push_back(&pictureOwner(128, uint8_t(1 + i % 4)));
  frame([&] {
    for (int i = 0; i < 4; ++i) square(*textures[size_t(i)], i * 20, 0, 16);
    // Without this second use texture 0 would be the oldest; now texture 1 is, and the fifth takes
    // its place.
    square(*textures[0], 0, 20, 16);  // the first is used again
    square(*textures[4], 100, 0, 16);
  });
  EXPECT_EQ(textures[1]->evicted, 1);
  for (int i : {0, 2, 3, 4}) EXPECT_EQ(textures[size_t(i)]->evicted, 0) << i;
  EXPECT_EQ(at(108, 8), 0xF800);  // the fifth is drawn: red, colour 1
}

TEST_F(GL_accelTextureTest, ATextureLargerThanTextureMemoryIsFatal) {
  start(64);
  Owner& huge = pictureOwner(256, 1, true);  // 128 KB of ARGB1555
  // The exit happens in a child process, so here the handle stays null and TearDown runs as usual.
  EXPECT_EXIT(huge.getHandle(), testing::ExitedWithCode(1), "GL_accel::tmmAlloc - no room for a texture of 131072 bytes");
}

TEST_F(GL_accelTextureTest, ColourMaterialsOutliveAReloadOfThePlugIn) {
  start();
  Material::resetStatistics();
  Material* green = Material::find(0x7f00ff00u);
  frame([&] { square(*green, 0, 0, 10); });
  EXPECT_EQ(at(5, 5), 0x07E0);
  GL::resize(640, 480, 2, true);
  // Drawn through the same Material pointer, with no new find() after the resize.
  frame([&] { square(*green, 0, 0, 10); });
  EXPECT_EQ(at(5, 5), 0x07E0);
  Material::release(green);
}

}  // namespace
