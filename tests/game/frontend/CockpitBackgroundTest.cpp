// The cockpit background: its quads only through an accelerator, where
// they cover their rectangle in their colour.
#include "game/frontend/CockpitBackground.h"

#include <gtest/gtest.h>

#include "ShipGaugeFixture.h"
#include "engine/engine/Options.h"
#include "engine/graphics/Material.h"
#include "game/flight/ShipFixture.h"
#include "host/Platform.h"
#include "host/headless/HeadlessPlatform.h"

namespace {

class CockpitBackgroundTest : public ShipGaugeFixture {};

TEST_F(CockpitBackgroundTest, WithoutAnAcceleratorDrawsNothing) {
  fly();
  CockpitBackground* back = make<CockpitBackground>(ownForm("BACK", {0, 400, 639, 479}, {quad(0, 0, 640, 80)}));
  EXPECT_EQ(back->getQuadCount(), 1);
  gl.clear();
  back->draw();
  // The recording rasterizer answers the probe false, as the software one does.
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"control probe"}));
}

}  // namespace

namespace {

// Through the program's rasterizer plug-in on the headless software
// accelerator: the background's quads land on the screen in their colour.
class CockpitBackgroundPixelTest : public ShipFixture {
 protected:
  void SetUp() override {
    ShipFixture::SetUp();
    host::selectPlatform({"headless", 0, ""});
    platformOptions.rasterMajor = 2;
    GL::setup();
    ASSERT_NE(GL::current(), nullptr);
  }
  void TearDown() override {
    delete back;
    Material::releaseAllHandles();
    ShipFixture::TearDown();
  }
  uint16_t pixel(int32_t x, int32_t y) const {
    const auto& shown = host::platform().headless()->display().lastFrame();
    return shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)];
  }

  CockpitBackground* back = nullptr;
};

TEST_F(CockpitBackgroundPixelTest, TheQuadsCoverTheirRectangleInTheirColour) {
  databuild::QuadEntry red;
  red.texture = databuild::colorMaterialId(255, 0, 0);
  red.x = 10;
  red.y = 20;
  red.w = 50;
  red.h = 40;
  bytes = databuild::buildIffFromDescription(
      databuild::gaugeForm("BACK", databuild::viewChunk(100, 100, 199, 199) + databuild::sharedQuadForm({red})),
      "back");
  Iff file;
  file.setBuffer(false, bytes.data(), int32_t(bytes.size()));
  back = new (MM_HERE) CockpitBackground(nullptr, file);
  ASSERT_TRUE(GL::lock());
  back->draw();
  GL::unlock();
  // 5-6-5: red is the top five bits.
  const uint16_t inside = pixel(135, 140);
  EXPECT_GE(inside >> 11, 28) << inside;
  EXPECT_LE((inside >> 5) & 63, 8) << inside;
  EXPECT_LE(inside & 31, 4) << inside;
  for (const auto& [x, y] : {std::pair{105, 140}, std::pair{135, 115}, std::pair{165, 140}, std::pair{135, 165}}) {
    EXPECT_LT(pixel(x, y) >> 11, 8) << x << " " << y;
  }
}

}  // namespace
