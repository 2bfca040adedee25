/*
 * Draws thirty frames of a square growing over a plain ground, pairs them with a tone of the same
 * length and adds the written movie to an archive. A frame depends on its index alone, but the
 * frames have to be appended in playing order.
 */
#include "databuild/DemoLogoMovie.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace databuild {

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 192;
constexpr int32_t kFrames = 30;
// kFrames at the 15 frames a second set below also makes 2.0 seconds, so the three values change
// together.
constexpr double kSeconds = 2.0;

// The square's half side grows by whole pixels to its full size at two
// thirds of the movie, then holds.
MovieFrame logoFrame(int32_t index) {
  MovieFrame frame;
  frame.width = kWidth;
  frame.height = kHeight;
  frame.rgb.assign(size_t(kWidth) * kHeight * 3, 0);
  const int32_t full = kHeight / 3;
  // Frame 0 gives 192 / 60 = 3 pixels and frame 19 exactly 64; later frames are held there by the
  // minimum.
  const int32_t half = std::min(full, (index + 1) * full * 3 / (kFrames * 2));
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      uint8_t* pixel = &frame.rgb[(size_t(y) * kWidth + x) * 3];
      const int32_t dx = x - kWidth / 2;
      const int32_t dy = y - kHeight / 2;
      const bool inside = dx >= -half && dx < half && dy >= -half && dy < half;
      const bool core = inside && dx >= -half / 2 && dx < half / 2 && dy >= -half / 2 && dy < half / 2;
      pixel[0] = core ? 40 : inside ? 250 : 8;
      pixel[1] = core ? 60 : inside ? 220 : 16;
      pixel[2] = core ? 160 : inside ? 120 : 64;
    }
  }
  return frame;
}

}  // namespace

MovieSpec demoLogoMovieSpec() {
  MovieSpec spec;
  spec.framesPerSecond = 15;
  spec.quality = 85;
  for (int32_t i = 0; i < kFrames; ++i) spec.frames.push_back(logoFrame(i));
  spec.audio = movieTone(kSeconds);
  return spec;
}

void addDemoLogoMovie(TreWriter& archive) {
  archive.add(std::string("movie\\") + kDemoLogoMovie + ".wve", writeMovie(demoLogoMovieSpec()));
}

}  // namespace databuild
