// The demo fighter through a camera: the program's rasterizer plug-in
// (gl_00002) drawing on the headless backend's software accelerator, the
// pixels read from the frame the host was shown. Seen from behind, the hull
// stands in the middle, its two engine pods to either side, and the
// afterburner cones glow in their flame colours; with the afterburner on
// they stretch back toward the camera and cover more of the screen.
#include <gtest/gtest.h>

#include "databuild/DemoShips.h"
#include "engine/engine/Options.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/ObjectList.h"
#include "game/flight/ShipFixture.h"
#include "host/Platform.h"
#include "host/headless/HeadlessPlatform.h"

namespace {

class ShipPictureTest : public ShipFixture {
 protected:
  void SetUp() override {
    ShipFixture::SetUp();
    for (const databuild::DemoShipFile& file : databuild::demoShipFiles()) writeFile(file.path, file.bytes);
    host::selectPlatform({"headless", 0, ""});
    platformOptions.rasterMajor = 2;
    GL::setup();
    ASSERT_NE(GL::current(), nullptr);
    camera = new (MM_HERE) Camera(1);
    camera->setViewport(0, 0, 639, 479);
    list = new (MM_HERE) ObjectList(8, 0, true, true, "ships");
    camera->addObjectList(list);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    light = new (MM_HERE) Light(Light::kAmbient, white, 0.0f);
    list->insert(light);
  }
  void TearDown() override {
    if (fighter != nullptr) list->remove(fighter, false, false);
    list->remove(light, false, false);
    delete fighter;
    delete light;
    delete camera;
    delete list;
    Material::releaseAllHandles();
    ShipFixture::TearDown();
  }

  // Pixels of each kind in a frame, left and right of the middle.
  struct Census {
    int32_t flame = 0;
    int32_t greyLeft = 0;
    int32_t greyRight = 0;
    int32_t greyMiddle = 0;
  };
  Census frame() {
    EXPECT_TRUE(GL::lock());
    camera->render(true);
    GL::unlock();
    const auto& shown = host::platform().headless()->display().lastFrame();
    Census census;
    for (int32_t y = 0; y < shown.height; ++y) {
      for (int32_t x = 0; x < shown.width; ++x) {
        const uint16_t p = shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)];
        // 5-6-5 bits; g halved to compare with the others.
        const int32_t r = p >> 11, g = ((p >> 5) & 63) / 2, b = p & 31;
        if (r >= 28 && b <= 14 && g >= 14) {
          census.flame += 1;
        } else if (p != 0 && std::abs(r - b) <= 4 && std::abs(r - g) <= 4) {
          if (x < 250) census.greyLeft += 1;
          else if (x > 390) census.greyRight += 1;
          else census.greyMiddle += 1;
        }
      }
    }
    return census;
  }

  Camera* camera = nullptr;
  ObjectList* list = nullptr;
  Light* light = nullptr;
  Ship* fighter = nullptr;
};

TEST_F(ShipPictureTest, TheFighterShowsItsPodsAndItsLitCones) {
  fighter = new (MM_HERE) Ship("fighter1", nullptr);
  // 40 units ahead of the camera, seen from its side first.
  fighter->setOrientation(1.5707964f, 0.0f, 0.0f);
  fighter->localTransform().m[11] = 40.0f;
  fighter->updateWorldTransform();
  list->insert(fighter);
  Engines& engines = *fighter->getEngines();
  ASSERT_EQ(engines.podCount, 2);

  // From the side the cones stretch across the screen as they light.
  Census rest;
  for (int32_t i = 0; i < 4; ++i) rest = frame();
  EXPECT_GT(rest.flame, 20);
  engines.afterburnerOn = 1;
  Census burning;
  for (int32_t i = 0; i < 17; ++i) burning = frame();
  EXPECT_GT(burning.flame, 2 * rest.flame);

  // From behind: the hull in the middle, a pod on each side, the lit cones.
  fighter->setOrientation(0.0f, 0.0f, 0.0f);
  const Census behind = frame();
  EXPECT_GT(behind.greyMiddle, 500);
  EXPECT_GT(behind.greyLeft, 50);
  EXPECT_GT(behind.greyRight, 50);
  EXPECT_GT(behind.flame, 20);
}

}  // namespace
