// The bitmap reader on untrusted bytes: Bitmap::load with the palettes it
// reads, then every loaded frame walked as the rasterizer's blitters walk it,
// in sequence and from each row-table offset. A broken file must end in the
// fatal report (which returns under the fuzzer, leaving the frame empty) and
// never in a read outside the runs, the row table or the palette.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Palette.h"

namespace {

volatile uint32_t sink;

// Reads every index of the row starting at offset, as the blitters do, and
// looks it up in the palette.
template <typename Unit>
const Unit* walkRow(const Unit* runs, int32_t width, const uint8_t* colors) {
  int32_t covered = 0;
  uint32_t sum = 0;
  while (covered < width) {
    const int32_t type = runs[0];
    const int32_t count = runs[1];
    if (type == 0) {
      for (int32_t i = 0; i < count; ++i) sum += colors[runs[2 + i] * 3];
      runs += 2 + count;
    } else if (type == 1) {
      sum += colors[runs[2] * 3 + 2];
      runs += 3;
    } else {
      runs += 2;
    }
    covered += count;
  }
  sink = sum;
  return runs;
}

template <typename Unit>
void walkFrame(const Unit* runs, const Bitmap::Frame& frame) {
  const uint8_t* colors = frame.palette->getColors();
  const Unit* at = runs;
  for (int32_t row = 0; row < frame.height; ++row) {
    at = walkRow(at, frame.width, colors);
    walkRow(runs + frame.rowTable[row], frame.width, colors);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  // No file layer: a palette named by the input is simply not found (the
  // missing-file report returns), so nothing outside the input is read.
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  Bitmap bitmap(input.iff, nullptr);
  for (int32_t i = 0; i < bitmap.getFrameCount(); ++i) {
    const Bitmap::Frame& frame = bitmap.getFrame(i);
    if (frame.byteRuns != nullptr) walkFrame(frame.byteRuns, frame);
    if (frame.wordRuns != nullptr) walkFrame(frame.wordRuns, frame);
  }
  return 0;
}
