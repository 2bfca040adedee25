// The mono-screen device: an 80x25 text screen driven by control requests
// (version 1, initialise 2, clear 3 and 4, move cursor 5, print 9).
// Absent by default. The environment variable GAME_MONO_SCREEN makes it
// present: "memory" keeps the grid in memory (tests read it), any other value
// names a text file that receives the grid after every request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

class MonoDevice {
 public:
  static constexpr int32_t kColumns = 80;
  static constexpr int32_t kRows = 25;
  static constexpr uint32_t kVersion = 0x20004;

  // Null when no mono screen is configured.
  static MonoDevice* open();
  // Tests: make open() answer this device until it is called again with null
  // (back to configuration). The test keeps ownership: close() leaves it alive.
  static void setTestDevice(MonoDevice* device);

  virtual ~MonoDevice() = default;
  // One control request; false when the device refuses it (unknown code,
  // missing input or output room). Cursor positions are clamped to the grid;
  // printed text ends at its NUL or at the end of the input.
  virtual bool control(uint32_t code, const void* input, size_t inputSize, void* output, size_t outputSize);
  // Ends the use of the device; a device that open() made is deleted.
  virtual void close();

  // The grid row (trailing blanks removed), for tests.
  std::string row(int32_t index) const;
  int32_t cursorColumn() const { return column_; }
  int32_t cursorRow() const { return row_; }

 protected:
  MonoDevice() = default;
  void print(const char* text);
  void clearGrid();
  void flushToFile();

  char grid_[kRows][kColumns] = {};
  int32_t column_ = 0;
  int32_t row_ = 0;
  std::string file_;
  bool ownedByHost_ = false;  // made by open(): close() deletes it
  friend class MonoDeviceFactory;
};

}  // namespace host
