#include "game/frontend/TexturePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "databuild/DemoAppearances.h"
#include "databuild/DemoData.h"
#include "databuild/DemoMaterials.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/Material.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/Game.h"
#include "game/flight/HardpointList.h"
#include "host/Platform.h"
#include "platform/win95/Clock.h"
#include "platform/win95/WinMain.h"
#include "platform/win95/Wind.h"
#include "support/DemoGameFixture.h"
#include "support/GraphicsFixture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyLeft = 203;
// The page's two material views show this many materials with textures: six
// kinds at nine sides (the animations' four frames each), the default and
// the placeholders.
constexpr int32_t kTexturedMaterials = 5 * 9 + 4 * 9 + 1 + 93;

// The page over the demo's materials and appearances, with the recording
// rasterizer.
class TexturePageTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    host::selectPlatform({"headless", 0, ""});
    GraphicsFixture::SetUp();
    for (const databuild::DemoMaterialFile& file : databuild::demoMaterialFiles()) writeArchivePath(file.path, file.bytes);
    for (const databuild::DemoAppearance& appearance : databuild::demoAppearances())
      writeArchivePath(databuild::appearancePath(appearance.name), databuild::appearanceFile(appearance.source));
    Material::resetStatistics();
    Appearance::setCreateHook(Game::createAppearance);
    HardpointList::installHooks();
    Clock::install(32.0f, 4.0f);
    Wind::setActivityState(Wind::kRunning);
    Clock::update();
    IoWinManager::install();
  }
  void writeArchivePath(std::string path, const std::vector<uint8_t>& bytes) {
    std::replace(path.begin(), path.end(), '\\', '/');
    write(path, bytes);
  }
  static IoWinResult key(IoWin* window, int32_t code) {
    IoWinEvent event;
    event.type = IWE_KEY_DOWN;
    event.code = code;
    return window->processEvent(&event);
  }
};

TEST_F(TexturePageTest, ShowsEveryMaterialOfTheListInThreeViews) {
  TexturePage::open();
  auto* page = static_cast<TexturePage*>(IoWinManager::stackTop());
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->getName(), TexturePage::kWindowName);
  EXPECT_EQ(page->getViewCount(), 3);
  const std::vector<Material*> shown = page->materials();
  // Six kinds at nine sides, the default and eight colours, and the
  // placeholders.
  size_t placeholders = 0;
  for (const databuild::DemoMaterialGroup& group : databuild::demoPlaceholderGroups()) placeholders += group.ids.size();
  EXPECT_EQ(placeholders, 93u);
  EXPECT_EQ(shown.size(), 6u * 9u + 9u + placeholders);
  EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](Material* m) { return m == nullptr; }));
  EXPECT_EQ(shown.front()->getId(), databuild::demoMaterialId(databuild::DemoMaterialKind::kOpaque, 1));
  EXPECT_EQ(shown[5 * 9]->getKind(), Material::kAnimated);
  EXPECT_EQ(shown[4 * 9]->getKind(), Material::kAlpha);
  // The appearances are loaded by name and cached.
  int cached = 0;
  for (Appearance* a = Appearance::firstCached(); a != nullptr; a = a->nextCached()) ++cached;
  EXPECT_EQ(cached, 8);  // ten names: "nothing" has no shape, "alias" is "fighter"
}

TEST_F(TexturePageTest, KeysTurnTheViewsAndEscapeCloses) {
  TexturePage::open();
  auto* page = static_cast<TexturePage*>(IoWinManager::stackTop());
  EXPECT_EQ(key(page, kKeySpace), IWR_HANDLED);
  EXPECT_EQ(page->getCurrentView(), 1);
  key(page, kKeyLeft);
  key(page, kKeyLeft);
  EXPECT_EQ(page->getCurrentView(), 2);
  EXPECT_EQ(key(page, 30), IWR_HANDLED);  // other keys are kept from the windows below
  EXPECT_EQ(key(page, kKeyEscape), IWR_DELETE_STOP);
}

TEST_F(TexturePageTest, TheMaterialClockRunsWithThePage) {
  TexturePage::open();
  IoWin* page = IoWinManager::stackTop();
  const float before = Material::getClock();
  page->update();
  EXPECT_FLOAT_EQ(Material::getClock(), before + Clock::frameTime());
}

// The page in the running game: "testPage=textures" on the headless backend,
// with screen shots.
class TexturePageGameTest : public DemoGameFixture {
 protected:
  TexturePageGameTest() : DemoGameFixture("texture-page") {}

  // Runs the game on the page, taking a shot of the first view at frame 4
  // and of the next at frame 7; answers the statistics after the run.
  Material::Statistics run(const std::string& options, const std::string& first, const std::string& second) {
    std::ofstream(dir_ / "script.txt") << "4 shot " << first << "\n5 key 57 down\n6 key 57 up\n7 shot " << second
                                       << "\n9 quit 0\n";
    std::ofstream(dir_ / "game.rsp") << "hostBackend=headless\nheadlessFrames=12\ntestPage=textures\nheadlessScript="
                                     << (dir_ / "script.txt").string() << "\n" << options;
    EXPECT_EQ(WinMain(nullptr, nullptr, ("@" + (dir_ / "game.rsp").string()).c_str(), 1), 0);
    return Material::getStatistics();
  }
  // The RGB565 pixel at x, y of a 640 x 480 shot (rows bottom up, BGR).
  static uint16_t pixel(const std::vector<uint8_t>& shot, int32_t x, int32_t y) {
    const size_t at = 54 + size_t(479 - y) * 1920 + size_t(x) * 3;
    return uint16_t((shot.at(at + 2) >> 3) << 11 | (shot.at(at + 1) >> 2) << 5 | shot.at(at) >> 3);
  }
  // Each channel within 2 of the other's.
  static bool near(uint16_t a, uint16_t b) {
    return std::abs((a >> 11) - (b >> 11)) <= 2 && std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) <= 2 &&
           std::abs((a & 31) - (b & 31)) <= 2;
  }
  static uint16_t rgb565(uint32_t rgb) {
    return uint16_t(((rgb >> 19) & 31) << 11 | ((rgb >> 10) & 63) << 5 | ((rgb >> 3) & 31));
  }

  // The first view: rows 60 pixels apart from y = 28, cells 48 wide from
  // x = 96 holding squares of 42 over a 2 x 2 checker of the backdrop's two
  // colours (dark at the upper left). Column 8 holds the 256-texel materials.
  static void expectTheKindsShow(const std::vector<uint8_t>& shot) {
    const uint16_t dark = rgb565(0x283040);
    const int32_t x = 96 + 8 * 48;
    const auto rowY = [](int32_t row) { return 28 + 60 * row; };
    // The "colour 0" ring (row 1) shows the backdrop through its hole; the
    // opaque picture above it covers the backdrop.
    EXPECT_EQ(pixel(shot, x + 18, rowY(1) + 18), dark);
    EXPECT_NE(pixel(shot, x + 18, rowY(0) + 18), dark);
    // The tinted glow (row 4) is orange at its centre and clear at its corner.
    const uint16_t centre = pixel(shot, x + 21, rowY(4) + 21);
    EXPECT_GT(centre >> 11, 24);
    EXPECT_LT(centre & 31, 12);
    EXPECT_EQ(pixel(shot, x + 1, rowY(4) + 1), dark);
    // The alpha map (row 3) is opaque at its left edge and clear at its right.
    EXPECT_NE(pixel(shot, x + 1, rowY(3) + 1), dark);
    EXPECT_TRUE(near(pixel(shot, x + 41, rowY(3) + 41), dark));
  }
};

TEST_F(TexturePageGameTest, DrawsEveryKindOfMaterial) {
  const Material::Statistics statistics = run("", "view1.bmp", "view2.bmp");
  const std::vector<uint8_t> shot = readShot(dir_ / "view1.bmp");
  ASSERT_EQ(shot.size(), 54u + 640u * 480u * 3u);
  expectTheKindsShow(shot);
  // The second view shows other materials.
  EXPECT_NE(readShot(dir_ / "view2.bmp"), shot);
  // Every texture fits the card's 4 MB: each is made once at most (the
  // animations' frames as they come up).
  EXPECT_LE(statistics.created, kTexturedMaterials);
}

TEST_F(TexturePageGameTest, KeepsDrawingWhenTexturesAreEvictedEveryFrame) {
  // 256 KB holds less than one frame's textures: they are given up and made
  // again every frame, and the picture is the same.
  const Material::Statistics statistics = run("textureMemoryKb=256\n", "view1.bmp", "view2.bmp");
  const std::vector<uint8_t> shot = readShot(dir_ / "view1.bmp");
  ASSERT_EQ(shot.size(), 54u + 640u * 480u * 3u);
  expectTheKindsShow(shot);
  EXPECT_GT(statistics.created, 2 * kTexturedMaterials);
}

}  // namespace
