// A test that runs the whole game (WinMain) on the demo data set in a
// directory of its own: the data builder writes the demo there, the game's
// runtime and settings directories point into it, and it is the current
// directory while the test runs. Screen shots the game writes are read back
// as 640 x 480 BMP files; the helpers below run the game on a start file
// and measure its shots.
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
#include "databuild/FileBytes.h"
#include "host/DebugOutput.h"
#include "platform/win95/WinMain.h"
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

  // A rectangle of a shot, its right and bottom edges outside.
  struct Box {
    int32_t x0, y0, x1, y1;
  };
  static int area(Box box) { return (box.x1 - box.x0) * (box.y1 - box.y0); }
  // The frame keeps colours in 16 bits: a colour of the data reads a few
  // steps lower.
  static bool near(Rgb c, Rgb want) {
    return std::abs(c.r - want.r) <= 8 && std::abs(c.g - want.g) <= 8 && std::abs(c.b - want.b) <= 8;
  }
  // Text and frames drawn in white.
  static bool white(Rgb c) { return c.r >= 240 && c.g >= 240 && c.b >= 240; }
  // The pixels in the box whose colour matches.
  template <class Match>
  static int count(const std::vector<uint8_t>& shot, Box box, Match match) {
    int n = 0;
    for (int32_t y = box.y0; y < box.y1; ++y)
      for (int32_t x = box.x0; x < box.x1; ++x) n += match(shotPixel(shot, x, y)) ? 1 : 0;
    return n;
  }
  // The pixels where two shots are not near in colour.
  static int differentPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (int32_t y = 0; y < kShotHeight; ++y)
      for (int32_t x = 0; x < kShotWidth; ++x) n += near(shotPixel(a, x, y), shotPixel(b, x, y)) ? 0 : 1;
    return n;
  }
  // The hangar's computer screen, bar door and launch pad (DemoRooms.cpp),
  // where the cursor never is in a hangar shot.
  static bool hangar(const std::vector<uint8_t>& shot) {
    return near(shotPixel(shot, 300, 210), {40, 110, 170}) && near(shotPixel(shot, 70, 300), {80, 90, 104}) &&
           near(shotPixel(shot, 500, 420), {96, 100, 110});
  }

  // Writes a script's files (a start file and its script) into the directory.
  void writeTextFiles(const std::vector<databuild::DemoTextFile>& files) const {
    for (const databuild::DemoTextFile& file : files)
      databuild::writeFileBytes((dir_ / file.fileName).string(),
                                std::vector<uint8_t>(file.text.begin(), file.text.end()));
  }
  // Runs the game on a start file in the directory; its exit code.
  int runGame(const std::string& responseFile) const {
    return WinMain(nullptr, nullptr, ("@" + (dir_ / responseFile).string()).c_str(), 1);
  }
  // Runs the game, which must end well, on a start file; its debug output.
  std::string runCapturing(const std::string& responseFile) const {
    host::startDebugCapture();
    EXPECT_EQ(runGame(responseFile), 0);
    return host::debugCapture();
  }
  // The states the missions entered, in order, from the debug output.
  static std::vector<int> missionStates(const std::string& debug) {
    std::vector<int> states;
    const std::string marker = " enters state ";
    for (size_t at = debug.find(marker); at != std::string::npos; at = debug.find(marker, at + 1))
      states.push_back(debug[at + marker.size()] - '0');
    return states;
  }

  testsupport::TempDir temp_;
  std::filesystem::path dir_ = temp_.path();
  std::filesystem::path previous_;
};
