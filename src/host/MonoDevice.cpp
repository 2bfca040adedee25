// The mono screen without its card: a grid in memory, optionally mirrored to
// a text file after every request so a second terminal can watch it
// (`watch -n1 cat FILE`).
#include "host/MonoDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

constexpr uint32_t kRequestVersion = 1;
constexpr uint32_t kRequestInit = 2;
constexpr uint32_t kRequestClearMenu = 3;
constexpr uint32_t kRequestClearReport = 4;
constexpr uint32_t kRequestMoveCursor = 5;
constexpr uint32_t kRequestPrint = 9;

MonoDevice* gTestDevice = nullptr;

}  // namespace

class MonoDeviceFactory {
 public:
  // The constructor is protected, so this friend builds the devices that close() deletes. With no
  // file, file_ stays empty and flushToFile does nothing.
  static MonoDevice* make(const char* file) {
    auto* device = new MonoDevice;
    device->ownedByHost_ = true;
    if (file) device->file_ = file;
    device->clearGrid();
    return device;
  }
};

MonoDevice* MonoDevice::open() {
  // A test device goes before the environment; without one, each call makes a new device that the
  // caller ends with close().
  if (gTestDevice) return gTestDevice;
  const char* setting = std::getenv("GAME_MONO_SCREEN");
  if (!setting || !*setting) return nullptr;
  return MonoDeviceFactory::make(std::strcmp(setting, "memory") == 0 ? nullptr : setting);
}

void MonoDevice::setTestDevice(MonoDevice* device) { gTestDevice = device; }

bool MonoDevice::control(uint32_t code, const void* input, size_t inputSize, void* output, size_t outputSize) {
  switch (code) {
    case kRequestVersion: {
      if (!output || outputSize < sizeof(kVersion)) return false;
      const uint32_t version = kVersion;
      std::memcpy(output, &version, sizeof(version));
      return true;  // nothing on the screen changed
    }
    case kRequestInit:
    case kRequestClearMenu:
    case kRequestClearReport:
      clearGrid();
      break;
    case kRequestMoveCursor: {
      int32_t position[2];
      if (!input || inputSize < sizeof(position)) return false;
      std::memcpy(position, input, sizeof(position));
      // The column comes first, then the row: the request (100, -3) puts the cursor at column 79,
      // row 0.
      column_ = std::clamp(position[0], 0, kColumns - 1);
      row_ = std::clamp(position[1], 0, kRows - 1);
      break;
    }
    case kRequestPrint: {
      if (!input) return false;
      const char* text = static_cast<const char*>(input);
      // The text ends at its NUL, and never past the buffer it came in.
      print(std::string(text, strnlen(text, inputSize)).c_str());
      break;
    }
    default:
      return false;
  }
  flushToFile();
  return true;
}

void MonoDevice::close() {
  // The caller's pointer to a device from open() is dead after this.
  if (ownedByHost_) delete this;
}

std::string MonoDevice::row(int32_t index) const {
  if (index < 0 || index >= kRows) return {};
  std::string text(grid_[index], kColumns);
  // The grid starts as NULs and holds them until it is cleared or printed on; they would cut the
  // row short as a C string.
  std::replace(text.begin(), text.end(), '\0', ' ');
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void MonoDevice::print(const char* text) {
  // On the last row the grid scrolls: rows 1 to 24 move up by one, the bottom row is blanked and
  // the cursor row stays 24.
  auto newLine = [this] {
    column_ = 0;
    if (row_ < kRows - 1) {
      ++row_;
      return;
    }
    std::memmove(grid_[0], grid_[1], sizeof(grid_) - sizeof(grid_[0]));
    std::memset(grid_[kRows - 1], ' ', kColumns);
  };
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') {
      newLine();
      continue;
    }
    grid_[row_][column_] = *c;
    // Wraps as soon as the last column is filled, so column_ is in range at the next store; 80
    // characters from column 0 and then a newline move down two rows.
    if (++column_ == kColumns) newLine();
  }
}

void MonoDevice::clearGrid() {
  std::memset(grid_, ' ', sizeof(grid_));
  column_ = 0;
  row_ = 0;
}

void MonoDevice::flushToFile() {
  if (file_.empty()) return;
  FILE* out = std::fopen(file_.c_str(), "w");
  if (!out) return;  // a screen nobody can see is no error
  for (int32_t index = 0; index < kRows; ++index) std::fprintf(out, "%s\n", row(index).c_str());
  std::fclose(out);
}

}  // namespace host
