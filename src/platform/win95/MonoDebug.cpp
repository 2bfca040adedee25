/*
 * Drives an optional second text screen through one device handle. Install opens the device,
 * compares its version and sends the init request, and only then sets isPresent. The calls that
 * clear, move and print go through request, which drops them while isPresent is 0 and closes the
 * device on the first refusal.
 */
#include "platform/win95/MonoDebug.h"

#include <cstdio>
#include <cstring>

#include "host/DebugOutput.h"
#include "host/MonoDevice.h"

namespace {

// Device requests.
constexpr uint32_t kRequestVersion = 1;
constexpr uint32_t kRequestInit = 2;
constexpr uint32_t kRequestClearScreen = 3;
constexpr uint32_t kRequestClear = 4;
constexpr uint32_t kRequestSetCursor = 5;
constexpr uint32_t kRequestPrint = 9;

constexpr uint32_t kExpectedVersion = 0x20004;
// The print request takes its text in a buffer of this size.
constexpr size_t kPrintBufferSize = 4000;

constinit host::MonoDevice* device = nullptr;
constinit int32_t isPresent = 0;

// Clears the pointer and the flag together, so a set isPresent implies a non-null device. Install
// also calls it before the flag is set.
void closeDevice() {
  if (device) device->close();
  device = nullptr;
  isPresent = 0;
}

// Any refused request leaves the screen absent from then on.
void request(uint32_t code, const void* input, size_t inputSize) {
  if (!isPresent) return;
  if (!device->control(code, input, inputSize, nullptr, 0)) closeDevice();
}

}  // namespace

void MonoDebug::install() {
  device = host::MonoDevice::open();
  if (!device) return;
  host::debugOutput("Mono card detected\n");

  uint32_t version = 0;
  if (!device->control(kRequestVersion, nullptr, 0, &version, sizeof(version))) {
    closeDevice();
    return;
  }
  char line[80];
  if (version != kExpectedVersion) {
    closeDevice();
    std::snprintf(line, sizeof(line), "MonoDebug::install expecting version %08x, got %08x\n", kExpectedVersion,
                  version);
    host::debugOutput(line);
    return;
  }
  if (!device->control(kRequestInit, nullptr, 0, nullptr, 0)) {
    closeDevice();
    host::debugOutput("MonoDebug::install init failed\n");
    return;
  }

  // Must precede print, which returns at once while isPresent is 0.
  isPresent = 1;
  std::snprintf(line, sizeof(line), "MonoDebg.VxD version %08x\n", version);
  host::debugOutput(line);
  print(line);
}

void MonoDebug::remove() {
  if (isPresent) closeDevice();
}

bool MonoDebug::present() {
  return isPresent != 0;
}

void MonoDebug::clearScreen() {
  request(kRequestClearScreen, nullptr, 0);
}

void MonoDebug::clear() {
  request(kRequestClear, nullptr, 0);
}

void MonoDebug::setCursor(int32_t column, int32_t row) {
  const int32_t position[2] = {column, row};
  request(kRequestSetCursor, position, sizeof(position));
}

void MonoDebug::print(const char* text) {
  if (!isPresent || !text) return;
  char buffer[kPrintBufferSize];
  // strncpy adds no terminator when the text fills all 3999 bytes, hence the zero below. It pads
  // shorter text with zeros, so the whole buffer sent has defined contents.
  std::strncpy(buffer, text, sizeof(buffer) - 1);
  buffer[sizeof(buffer) - 1] = 0;
  request(kRequestPrint, buffer, sizeof(buffer));
}
