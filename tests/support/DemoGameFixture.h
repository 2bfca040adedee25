// A test that runs the whole game (WinMain) on the demo data set in a
// directory of its own: the data builder writes the demo there, the game's
// runtime and settings directories point into it, and it is the current
// directory while the test runs. Screen shots the game writes are read back
// as 640 x 480 BMP files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "support/TempDir.h"

class DemoGameFixture : public testing::Test {
 protected:
  static constexpr int32_t kShotWidth = 640;
  static constexpr int32_t kShotHeight = 480;
  static constexpr size_t kShotBytes = 54u + size_t(kShotWidth) * kShotHeight * 3u;

  explicit DemoGameFixture(const char* name) : temp_(name) {}

  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    databuild::writeDemoData(dir_.string());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  static std::vector<uint8_t> readShot(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  struct Rgb {
    int r, g, b;
  };
  // A shot's pixel (rows bottom up, BGR).
  static Rgb shotPixel(const std::vector<uint8_t>& shot, int32_t x, int32_t y) {
    const size_t at = 54 + size_t(kShotHeight - 1 - y) * kShotWidth * 3 + size_t(x) * 3;
    return {shot.at(at + 2), shot.at(at + 1), shot.at(at)};
  }

  testsupport::TempDir temp_;
  std::filesystem::path dir_ = temp_.path();
  std::filesystem::path previous_;
};
