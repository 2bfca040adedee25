/*
 * Drives MonoDebug against a simulated mono screen and checks three things: the debug text, the
 * request codes sent and the screen rows. The fixture puts the test device in place before each
 * test, so install() finds it. From there control() records every request and either refuses it,
 * answers the version itself or passes it to the base device. A failed request shows up as
 * present() turning false and one counted close.
 */
#include "platform/win95/MonoDebug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/DebugOutput.h"
#include "host/MonoDevice.h"

namespace {

// A mono screen that can answer another version or refuse one request.
class TestMonoDevice : public host::MonoDevice {
 public:
  bool control(uint32_t code, const void* input, size_t inputSize, void* output, size_t outputSize) override {
    // Recorded before the refusal check, so refused requests also appear in the list.
    requests.push_back(code);
    if (code == refuse) return false;
    if (code == 1 && version != 0) {
      std::memcpy(output, &version, sizeof(version));
      return true;
    }
    return MonoDevice::control(code, input, inputSize, output, outputSize);
  }
  void close() override { ++closed; }

  uint32_t version = 0;  // 0: the device's own
  // 0 refuses nothing here, as the requests in these tests have codes from 1 up.
  uint32_t refuse = 0;
  int32_t closed = 0;
  std::vector<uint32_t> requests;
};

class MonoDebugTest : public testing::Test {
 protected:
  void SetUp() override {
    host::MonoDevice::setTestDevice(&device);
    host::startDebugCapture();
  }
  void TearDown() override { host::MonoDevice::setTestDevice(nullptr); }

  TestMonoDevice device;
};

TEST(MonoDebugAbsentTest, WithoutTheDeviceNothingHappens) {
  host::startDebugCapture();
  MonoDebug::install();
  EXPECT_FALSE(MonoDebug::present());
  MonoDebug::print("text");
  MonoDebug::clear();
  MonoDebug::clearScreen();
  MonoDebug::setCursor(0, 24);
  MonoDebug::remove();
  EXPECT_EQ("", host::debugCapture());
}

TEST_F(MonoDebugTest, WorkingDeviceShowsItsVersion) {
  MonoDebug::install();
  ASSERT_TRUE(MonoDebug::present());
  EXPECT_EQ("Mono card detected\nMonoDebg.VxD version 00020004\n", host::debugCapture());
  EXPECT_EQ("MonoDebg.VxD version 00020004", device.row(0));
  // Version query, init, then the print that puts the version line on row 0.
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 9}), device.requests);
}

TEST_F(MonoDebugTest, WrongVersionClosesTheDevice) {
  device.version = 0x10003;
  MonoDebug::install();
  EXPECT_FALSE(MonoDebug::present());
  EXPECT_EQ(1, device.closed);
  EXPECT_EQ("Mono card detected\nMonoDebug::install expecting version 00020004, got 00010003\n",
            host::debugCapture());
}

TEST_F(MonoDebugTest, RefusedVersionOrInitClosesTheDevice) {
  struct Case {
    uint32_t refuse;
    const char* output;
  };
  // Refusing 1 stops before any version is known; refusing 2 gets past the version check and fails
  // at init.
  const Case cases[] = {{1, "Mono card detected\n"}, {2, "Mono card detected\nMonoDebug::install init failed\n"}};
  for (const Case& c : cases) {
    device.refuse = c.refuse;
    // Count and capture restart for each case, so the second is not measured with the first's
    // close and text.
    device.closed = 0;
    host::startDebugCapture();
    MonoDebug::install();
    EXPECT_FALSE(MonoDebug::present()) << c.refuse;
    EXPECT_EQ(1, device.closed) << c.refuse;
    EXPECT_EQ(c.output, host::debugCapture()) << c.refuse;
  }
}

TEST_F(MonoDebugTest, RequestsReachTheScreen) {
  MonoDebug::install();
  MonoDebug::clear();
  MonoDebug::setCursor(3, 24);
  MonoDebug::print("report");
  // Column 3 of row 24: three blanks come before the text.
  EXPECT_EQ("   report", device.row(24));
  MonoDebug::clearScreen();
  EXPECT_EQ("", device.row(24));
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 9, 4, 5, 9, 3}), device.requests);
}

TEST_F(MonoDebugTest, RefusedRequestMakesTheScreenAbsent) {
  MonoDebug::install();
  device.refuse = 5;
  MonoDebug::setCursor(0, 24);
  EXPECT_FALSE(MonoDebug::present());
  EXPECT_EQ(1, device.closed);
  // Taken after the refused request, which was itself recorded, so an equal count means print()
  // sent nothing.
  const size_t count = device.requests.size();
  MonoDebug::print("lost");
  EXPECT_EQ(count, device.requests.size());
}

TEST_F(MonoDebugTest, RemoveClosesThePresentDevice) {
  MonoDebug::install();
  MonoDebug::remove();
  EXPECT_FALSE(MonoDebug::present());
  EXPECT_EQ(1, device.closed);
}

}  // namespace
