/*
 * Drives a text screen of 80 columns and 25 rows through numbered control requests and reads the
 * result back by row and cursor. The fixture opens the device with the grid kept in memory and
 * closes it after each test. Other tests cover an unset GAME_MONO_SCREEN, a grid written to a
 * file, and a substitute device handed out by open. The setting or the substitute must be in place
 * before open is called, since open chooses by them.
 */
#include "host/MonoDevice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace {

constexpr uint32_t kVersionRequest = 1;
constexpr uint32_t kInit = 2;
constexpr uint32_t kClear = 4;
constexpr uint32_t kMove = 5;
constexpr uint32_t kPrint = 9;

class MonoDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("GAME_MONO_SCREEN", "memory", 1);
    device_ = host::MonoDevice::open();
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp failed, and then there is no device to close.
    if (device_) device_->close();
  }

  // The size counts the terminating NUL, so the device sees the end of the text inside the buffer.
  bool print(const std::string& text) { return device_->control(kPrint, text.c_str(), text.size() + 1, nullptr, 0); }
  bool move(int32_t column, int32_t row) {
    // A move request carries two 32-bit numbers, column first, eight bytes in all.
    const int32_t position[2] = {column, row};
    return device_->control(kMove, position, sizeof(position), nullptr, 0);
  }

  host::MonoDevice* device_ = nullptr;
};

TEST(MonoDeviceAbsentTest, NoSettingNoDevice) {
  unsetenv("GAME_MONO_SCREEN");
  EXPECT_EQ(host::MonoDevice::open(), nullptr);
}

TEST_F(MonoDeviceTest, AnswersTheExpectedVersion) {
  uint32_t version = 0;
  ASSERT_TRUE(device_->control(kVersionRequest, nullptr, 0, &version, sizeof(version)));
  EXPECT_EQ(version, host::MonoDevice::kVersion);
  // The answer needs four bytes, so a buffer of two must be refused rather than partly filled.
  uint16_t tooSmall = 0;
  EXPECT_FALSE(device_->control(kVersionRequest, nullptr, 0, &tooSmall, sizeof(tooSmall)));
}

TEST_F(MonoDeviceTest, PrintsAtTheCursorAndBreaksLines) {
  ASSERT_TRUE(device_->control(kInit, nullptr, 0, nullptr, 0));
  ASSERT_TRUE(print("Mono card\nsecond"));
  EXPECT_EQ(device_->row(0), "Mono card");
  EXPECT_EQ(device_->row(1), "second");
  EXPECT_EQ(device_->cursorRow(), 1);
  // The line break returned the cursor to column 0, and the six letters of the second word moved
  // it to 6.
  EXPECT_EQ(device_->cursorColumn(), 6);
  ASSERT_TRUE(move(10, 5));
  ASSERT_TRUE(print("here"));
  // The ten cells left of the cursor were never printed to and read as blanks, while blanks after
  // the text are not part of the row.
  EXPECT_EQ(device_->row(5), "          here");
}

TEST_F(MonoDeviceTest, WrapsAtColumnEighty) {
  // With 85 characters, the first 80 fill row 0 and the other five continue on row 1 without a
  // line break in the text.
  const std::string text = std::string(80, 'a') + "bbbbb";
  ASSERT_TRUE(print(text));
  EXPECT_EQ(device_->row(0), std::string(80, 'a'));
  EXPECT_EQ(device_->row(1), "bbbbb");
}

TEST_F(MonoDeviceTest, ScrollsUpAtTheLastRow) {
  for (int line = 0; line < 26; ++line) ASSERT_TRUE(print("line " + std::to_string(line) + "\n"));
  // 26 lines and a final newline: two rows went off the top.
  EXPECT_EQ(device_->row(0), "line 2");
  EXPECT_EQ(device_->row(23), "line 25");
  EXPECT_EQ(device_->row(24), "");
  EXPECT_EQ(device_->cursorRow(), 24);
}

TEST_F(MonoDeviceTest, ClearEmptiesTheScreenAndHomesTheCursor) {
  ASSERT_TRUE(print("text"));
  ASSERT_TRUE(device_->control(kClear, nullptr, 0, nullptr, 0));
  EXPECT_EQ(device_->row(0), "");
  EXPECT_EQ(device_->cursorColumn(), 0);
  EXPECT_EQ(device_->cursorRow(), 0);
}

TEST_F(MonoDeviceTest, CursorIsKeptOnTheScreen) {
  ASSERT_TRUE(move(500, -3));
  // Each coordinate is clamped on its own: 500 becomes the last column, 79, and -3 becomes row 0.
  // The request still succeeds.
  EXPECT_EQ(device_->cursorColumn(), 79);
  EXPECT_EQ(device_->cursorRow(), 0);
}

TEST_F(MonoDeviceTest, BadRequestsAreRefused) {
  // Four bytes hold only one of the two coordinates a move needs.
  const int32_t half = 3;
  EXPECT_FALSE(device_->control(kMove, &half, sizeof(half), nullptr, 0));
  EXPECT_FALSE(device_->control(kPrint, nullptr, 0, nullptr, 0));
  EXPECT_FALSE(device_->control(77, nullptr, 0, nullptr, 0));
}

TEST_F(MonoDeviceTest, TextWithoutNulStopsAtTheBufferEnd) {
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  ASSERT_TRUE(device_->control(kPrint, unterminated, sizeof(unterminated), nullptr, 0));
  EXPECT_EQ(device_->row(0), "abcd");
}

TEST(MonoDeviceFileTest, GridGoesToTheFileAfterEachRequest) {
  const testsupport::TempDir directory("mono-screen");
  const std::string file = (directory / "file").string();
  const char* path = file.c_str();
  setenv("GAME_MONO_SCREEN", path, 1);
  host::MonoDevice* device = host::MonoDevice::open();
  ASSERT_NE(device, nullptr);
  const char text[] = "on file";
  ASSERT_TRUE(device->control(kPrint, text, sizeof(text), nullptr, 0));
  device->close();
  std::ifstream in(path);
  std::stringstream contents;
  contents << in.rdbuf();
  const std::string screen = contents.str();
  // A row is written without trailing blanks, so the newline comes right after the seven
  // characters of text. Empty rows still get their newline, which makes the count below equal to
  // kRows.
  EXPECT_EQ(screen.substr(0, 8), "on file\n");
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), host::MonoDevice::kRows);
}

// Answers the version request with a different number and passes other requests to the real
// device. A version request without room for four bytes also goes to the base class.
class WrongVersionDevice : public host::MonoDevice {
 public:
  bool control(uint32_t code, const void* input, size_t inputSize, void* output, size_t outputSize) override {
    if (code == kVersionRequest && output && outputSize >= 4) {
      const uint32_t version = 0x10000;
      std::memcpy(output, &version, sizeof(version));
      return true;
    }
    return MonoDevice::control(code, input, inputSize, output, outputSize);
  }
  bool closed = false;
  // Only records the call, since the test owns this device on its stack.
  void close() override { closed = true; }
};

TEST(MonoDeviceTestDevice, OpenAnswersTheTestDeviceUntilCleared) {
  WrongVersionDevice device;
  host::MonoDevice::setTestDevice(&device);
  host::MonoDevice* opened = host::MonoDevice::open();
  ASSERT_EQ(opened, &device);
  uint32_t version = 0;
  ASSERT_TRUE(opened->control(kVersionRequest, nullptr, 0, &version, sizeof(version)));
  EXPECT_EQ(version, 0x10000u);
  opened->close();
  EXPECT_TRUE(device.closed);
  // The pointer must be cleared before the device leaves scope, or a later open would return a
  // dangling one.
  host::MonoDevice::setTestDevice(nullptr);
  unsetenv("GAME_MONO_SCREEN");
  EXPECT_EQ(host::MonoDevice::open(), nullptr);
}

}  // namespace
