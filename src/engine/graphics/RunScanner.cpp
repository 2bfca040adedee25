/*
 * Splits pixel rows into runs with a cursor that next moves forward through the frame. measure and
 * write each drive a fresh scanner over the pixels, so the counted size matches the written units
 * only when both get the same arguments. The 8-bit and 16-bit entry points share this path through
 * templates.
 */
#include "engine/graphics/RunScanner.h"

RunScanner::RunScanner(const uint8_t* pixels, int32_t width, int32_t height, bool zeroTransparent)
    : bytes(pixels), width(width), height(height), zeroTransparent(zeroTransparent) {}

RunScanner::RunScanner(const uint16_t* pixels, int32_t width, int32_t height, bool zeroTransparent)
    : words(pixels), width(width), height(height), zeroTransparent(zeroTransparent) {}

// Each constructor sets just one of the two pixel pointers, which selects the width here. The
// index is formed in 64 bits so that row times width cannot overflow.
uint32_t RunScanner::at(int32_t x) const {
  const int64_t index = int64_t(row) * width + x;
  return bytes != nullptr ? bytes[index] : words[index];
}

bool RunScanner::next(Run& run) {
  // At the end of a row, on to the next one's start.
  while (row < height && column >= width) {
    row += 1;
    column = 0;
  }
  if (row >= height) return false;
  run.row = row;
  run.column = column;

  int32_t end = column;
  if (isTransparent(column)) {
    while (end < width && end - column < kMaxRun && isTransparent(end)) ++end;
    run.type = kSkip;
  } else {
    // Walk over opaque pixels until 10 equal ones close the stretch.
    int32_t equal = 0;
    bool sawTen = false;
    while (end < width && end - column < kMaxRun && !isTransparent(end)) {
      // Length of the streak of equal pixels that ends at this one; it restarts at 1 when the
      // value changes.
      equal = (end > column && at(end) == at(end - 1)) ? equal + 1 : 1;
      ++end;
      if (equal == kMinFill) {
        sawTen = true;
        break;
      }
    }
    // The whole stretch is one value, so it becomes a fill even when short: a row of just 5 5 5
    // gives a fill of 3. A longer streak is followed on up to kMaxRun.
    if (equal == end - column) {
      const uint32_t value = at(column);
      while (end < width && end - column < kMaxRun && at(end) == value) ++end;
      run.type = kFill;
    } else {
      // The ten equal pixels go back to the next call, which opens a fill with them. For 1 2 and
      // then twelve 7s, end stops at 12 and drops to 2: a literal of 2, then a fill of 12.
      if (sawTen) end -= kMinFill;
      run.type = kLiteral;
    }
  }
  run.count = end - column;
  column = end;
  return true;
}

template <typename Pixel>
int32_t RunScanner::measure(const Pixel* pixels, int32_t width, int32_t height, bool zeroTransparent) {
  RunScanner scanner(pixels, width, height, zeroTransparent);
  Run run;
  int32_t size = 0;
  while (scanner.next(run)) size += run.type == kSkip ? 2 : run.type == kFill ? 3 : 2 + run.count;
  return size;
}

template <typename Pixel>
void RunScanner::write(const Pixel* pixels, int32_t width, int32_t height, bool zeroTransparent, Pixel* runs,
                       int32_t* rowTable) {
  // Rows without runs, as with a width of 0, keep offset 0.
  for (int32_t y = 0; y < height; ++y) rowTable[y] = 0;
  RunScanner scanner(pixels, width, height, zeroTransparent);
  Run run;
  int32_t at = 0;
  while (scanner.next(run)) {
    // Runs do not cross rows, so the run at column 0 is the row's first.
    if (run.column == 0) rowTable[run.row] = at;
    runs[at++] = Pixel(run.type);
    // kMaxRun keeps the count within an 8-bit unit.
    runs[at++] = Pixel(run.count);
    const Pixel* source = pixels + int64_t(run.row) * width + run.column;
    if (run.type == kFill) {
      runs[at++] = source[0];
    } else if (run.type == kLiteral) {
      for (int32_t i = 0; i < run.count; ++i) runs[at++] = source[i];
    }
  }
}

int32_t RunScanner::encodedSize(const uint8_t* pixels, int32_t width, int32_t height, bool zeroTransparent) {
  return measure(pixels, width, height, zeroTransparent);
}

int32_t RunScanner::encodedSize(const uint16_t* pixels, int32_t width, int32_t height, bool zeroTransparent) {
  return measure(pixels, width, height, zeroTransparent);
}

void RunScanner::encode(const uint8_t* pixels, int32_t width, int32_t height, bool zeroTransparent,
                        uint8_t* runs, int32_t* rowTable) {
  write(pixels, width, height, zeroTransparent, runs, rowTable);
}

void RunScanner::encode(const uint16_t* pixels, int32_t width, int32_t height, bool zeroTransparent,
                        uint16_t* runs, int32_t* rowTable) {
  write(pixels, width, height, zeroTransparent, runs, rowTable);
}
