// The test page "menus" run by the program on the headless backend with the
// demo data and its script (demo files "menus.rsp" and "menus.txt"): every
// state's screen shot is written, and a few pixels are checked as the
// software accelerator drew them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "platform/win95/WinMain.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::vector<uint8_t> readShot(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The RGB565 colour of a pixel as the shot holds it (blue, green, red).
std::vector<int> pixel(const std::vector<uint8_t>& shot, int x, int y) {
  const size_t at = 54 + size_t(kHeight - 1 - y) * kWidth * 3 + size_t(x) * 3;
  return {shot[at + 2], shot[at + 1], shot[at]};
}

std::vector<int> rgb565(int r, int g, int b) {
  return {r & 0xF8, g & 0xFC, b & 0xF8};
}

TEST(MenuPageTest, TheScriptedPageShowsEveryState) {
  testsupport::TempDir temp("menupage");
  setenv("XDG_RUNTIME_DIR", temp.c_str(), 1);
  setenv("XDG_CONFIG_HOME", temp.c_str(), 1);
  databuild::writeDemoData(temp.string());
  const testsupport::WorkingDirectory inside(temp.path());
  EXPECT_EQ(WinMain(nullptr, nullptr, "@menus.rsp", 1), 0);

  const char* names[] = {"01-start",      "02-slider-toggle", "03-typing",        "04-animation-tooltip",
                         "05-list-cursor", "06-tab",          "07-room-hover",    "08-room-click",
                         "09-events",     "10-closed"};
  std::vector<std::vector<uint8_t>> shots;
  for (const char* name : names) {
    shots.push_back(readShot(temp.path() / (std::string("menus-") + name + ".bmp")));
    ASSERT_EQ(shots.back().size(), 54u + size_t(kWidth) * kHeight * 3) << name;
  }
  for (size_t i = 1; i < shots.size(); ++i) EXPECT_NE(shots[i], shots[i - 1]) << names[i];

  // The menu's filled background rectangle and its outlined border.
  EXPECT_EQ(pixel(shots[0], 300, 400), rgb565(20, 28, 52));
  EXPECT_EQ(pixel(shots[0], 8, 200), rgb565(120, 140, 200));
  // The volume knob dragged to the right end of its bar.
  EXPECT_EQ(pixel(shots[1], 330, 60), rgb565(250, 210, 90));
  // The room's floor.
  EXPECT_EQ(pixel(shots[6], 10, 470), rgb565(50, 44, 40));
}

}  // namespace
