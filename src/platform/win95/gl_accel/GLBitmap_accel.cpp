#include "platform/win95/gl_accel/GLBitmap_accel.h"

#include <algorithm>

#include "host/Accelerator.h"

namespace {

constexpr int32_t kLiteralRun = 0;
constexpr int32_t kFillRun = 1;

}  // namespace

GLBitmap_accel::GLBitmap_accel(int32_t width, int32_t height, const uint8_t* byteRuns, const uint16_t* wordRuns,
                               const int32_t* rowTable, const uint16_t* colors, int32_t colorCount)
    : width(width),
      height(height),
      rowTable(rowTable),
      byteRuns(byteRuns),
      wordRuns(wordRuns),
      colors(colors),
      colorCount(colorCount) {}

GLBitmap_accel::Visibility GLBitmap_accel::clipBlitRect(int32_t x, int32_t y, int32_t w, int32_t h,
                                                        const ClipRect* clip, int32_t bufferWidth,
                                                        int32_t bufferHeight, Cuts* cuts) {
  // A clip record that is off still leaves the frame buffer's edges.
  int64_t left = 0, top = 0, right = int64_t(bufferWidth) - 1, bottom = int64_t(bufferHeight) - 1;
  if (clip && clip->enabled) {
    left = std::max<int64_t>(left, clip->x0);
    top = std::max<int64_t>(top, clip->y0);
    right = std::min<int64_t>(right, clip->x1);
    bottom = std::min<int64_t>(bottom, clip->y1);
  }
  const int64_t lastX = int64_t(x) + w - 1;
  const int64_t lastY = int64_t(y) + h - 1;
  const int64_t visibleLeft = std::max<int64_t>(x, left);
  const int64_t visibleTop = std::max<int64_t>(y, top);
  const int64_t visibleRight = std::min(lastX, right);
  const int64_t visibleBottom = std::min(lastY, bottom);
  if (w <= 0 || h <= 0 || visibleRight < visibleLeft || visibleBottom < visibleTop) return kHidden;
  cuts->left = int32_t(visibleLeft - x);
  cuts->top = int32_t(visibleTop - y);
  cuts->right = int32_t(lastX - visibleRight);
  cuts->bottom = int32_t(lastY - visibleBottom);
  return cuts->left | cuts->top | cuts->right | cuts->bottom ? kPartly : kWhole;
}

void GLBitmap_accel::draw(int32_t x, int32_t y, host::Accelerator* card, const ClipRect* clip) const {
  if (!card || !rowTable) return;
  Cuts cuts;
  if (clipBlitRect(x, y, width, height, clip, card->width(), card->height(), &cuts) == kHidden) return;
  if (byteRuns && colors)
    blit(byteRuns, x, y, cuts, card);
  else if (wordRuns)
    blit(wordRuns, x, y, cuts, card);
}

// One blitter serves the whole and the partly visible case (all cuts 0 for
// a whole one): each visible row starts at its row-table offset; runs that
// end at or before the left cut are passed over, a run that straddles it
// keeps only its part right of the cut, and output stops at the right cut.
template <typename Unit>
void GLBitmap_accel::blit(const Unit* runs, int32_t x, int32_t y, const Cuts& cuts, host::Accelerator* card) const {
  const int32_t end = width - cuts.right;
  for (int32_t row = cuts.top; row < height - cuts.bottom; ++row) {
    const Unit* run = runs + rowTable[row];
    int32_t column = 0;
    while (column < end) {
      const int32_t type = run[0];
      const int32_t count = run[1];
      // A run of nothing would never reach the row's end.
      if (count <= 0) break;
      const int32_t first = std::max(column, cuts.left);
      const int32_t last = std::min(column + count, end);
      if (first < last) {
        if (type == kLiteralRun) {
          card->writeIndexed(x + first, y + row, run + 2 + (first - column), last - first, colors, colorCount);
        } else if (type == kFillRun) {
          const int32_t index = run[2];
          if (index < colorCount) card->fillPixels(x + first, y + row, colors[index], last - first);
        }
      }
      run += type == kLiteralRun ? 2 + count : type == kFillRun ? 3 : 2;
      column += count;
    }
  }
}
