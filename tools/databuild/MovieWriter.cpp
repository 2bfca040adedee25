/*
 * Encodes RGB frames and PCM audio into a movie made of tagged blocks, and generates a demo clip
 * to feed it. A frame is cut into 16 x 16 macroblocks, each either copied from the previous frame
 * or converted to luma and chroma, transformed, quantised and written as variable-length codes.
 * The transform is the numeric inverse of the decoder's, and the code tables, scan order and
 * quantiser come from MovieDecoder, so both sides must change together. Audio is split along the
 * frame times; writeMovie interleaves it with the video, while writeMoviePair keeps the two
 * streams apart.
 */
#include "databuild/MovieWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "databuild/ByteOrder.h"
#include "databuild/DataBuildError.h"
#include "databuild/SampleWriter.h"
#include "platform/win95/MovieDecoder.h"

namespace databuild {

namespace {

// The limit for a whole block, including the 8 bytes of tag and size that movieBlock adds.
constexpr int32_t kMaxBlockBytes = 32768;
constexpr int32_t kFramesPerGroup = 28;
constexpr double kPi = 3.14159265358979323846;

// --- The decoder's eight-point transform as a matrix (y = T x), without
// its roundings, and its inverse.

using Matrix = std::array<std::array<double, 8>, 8>;

// Must mirror the decoder's arithmetic step by step, since the encoder's transform is derived from
// it. f works out to 0.7071, or 1/sqrt(2). An input with only x[0] set gives eight equal outputs,
// so x[0] is the block's mean level.
std::array<double, 8> transformReal(const std::array<double, 8>& x) {
  const double f = 1518500250.0 * 2.0 / 4294967296.0;
  const double c1 = 0.3826834f, c2 = 1.3065630f, c3 = 0.5411961f;
  const double z13 = x[3] + x[5], z10 = x[5] - x[3], z11 = x[1] + x[7], z12 = x[1] - x[7];
  const double t7 = z11 + z13, t11 = f * (z11 - z13);
  const double z5 = c1 * (z10 + z12);
  const double a = c2 * z12 - z5, b = c3 * z10 + z5;
  const double e10 = x[0] + x[4], e11 = x[0] - x[4], e12 = f * (x[2] - x[6]), e13 = x[2] + x[6] + e12;
  const double t0 = e10 + e13, t3 = e10 - e13, t1 = e11 + e12, t2 = e11 - e12;
  return {t0 + (a + t7), t1 + (a + t11), t2 + (b + t11), t3 + b, t3 - b, t2 - (b + t11), t1 - (a + t11), t0 - (a + t7)};
}

// Gauss-Jordan elimination: each row operation that turns m into the identity is repeated on
// inverse, which starts as the identity. m is taken by value because it is destroyed on the way.
// The matrix must be invertible, or the pivot's reciprocal has no finite value.
Matrix invert(Matrix m) {
  Matrix inverse{};
  for (int32_t i = 0; i < 8; ++i) inverse[i][i] = 1.0;
  for (int32_t column = 0; column < 8; ++column) {
    // Picking the largest entry left in the column avoids dividing by zero or by a tiny number,
    // which would magnify rounding errors.
    int32_t pivot = column;
    for (int32_t row = column + 1; row < 8; ++row)
      if (std::abs(m[row][column]) > std::abs(m[pivot][column])) pivot = row;
    std::swap(m[pivot], m[column]);
    std::swap(inverse[pivot], inverse[column]);
    const double scale = 1.0 / m[column][column];
    for (int32_t k = 0; k < 8; ++k) {
      m[column][k] *= scale;
      inverse[column][k] *= scale;
    }
    for (int32_t row = 0; row < 8; ++row) {
      if (row == column) continue;
      // Saved first, because the loop below overwrites m[row][column] when k reaches column.
      const double factor = m[row][column];
      for (int32_t k = 0; k < 8; ++k) {
        m[row][k] -= factor * m[column][k];
        inverse[row][k] -= factor * inverse[column][k];
      }
    }
  }
  return inverse;
}

// Built on the first call and then shared.
const Matrix& inverseTransform() {
  static const Matrix inverse = [] {
    Matrix t{};
    for (int32_t c = 0; c < 8; ++c) {
      std::array<double, 8> unit{};
      // Feeding in a unit vector yields one column of T, so eight calls recover the whole matrix.
      unit[c] = 1.0;
      const std::array<double, 8> y = transformReal(unit);
      for (int32_t i = 0; i < 8; ++i) t[i][c] = y[i];
    }
    return invert(t);
  }();
  return inverse;
}

// The stored (transposed) inputs that give the 8 x 8 samples s[row][column].
void forwardTransform(const double* s, double* stored) {
  // Inverts the two-dimensional transform in two passes, along the rows and then down the columns.
  const Matrix& inv = inverseTransform();
  double rows[8][8];  // rows[j][c] = sum_i inv[c][i] s[j][i]
  for (int32_t j = 0; j < 8; ++j)
    for (int32_t c = 0; c < 8; ++c) {
      double sum = 0.0;
      for (int32_t i = 0; i < 8; ++i) sum += inv[c][i] * s[8 * j + i];
      rows[j][c] = sum;
    }
  for (int32_t c = 0; c < 8; ++c)
    for (int32_t r = 0; r < 8; ++r) {
      double sum = 0.0;
      for (int32_t j = 0; j < 8; ++j) sum += inv[r][j] * rows[j][c];
      // The index is 8 * c + r, not 8 * r + c, which makes the result transposed; kScan and the
      // quantiser table are applied to this layout. The factor is 2^17: a flat block of value 10
      // gives stored[0] = 1310720 and, apart from rounding, zeros elsewhere.
      stored[8 * c + r] = sum * 131072.0;
    }
}

// Packs bits from the highest down into 32-bit words that are stored little-endian. Writing just
// the two bits 10 and finishing gives the bytes 00 00 00 80.
class BitWriter {
 public:
  // Only the low `bits` bits of value are used, so callers may pass wider values.
  void put(uint32_t value, int32_t bits) {
    for (int32_t i = bits - 1; i >= 0; --i) {
      word_ = (word_ << 1) | ((value >> i) & 1u);
      if (++count_ == 32) flushWord();
    }
  }
  // Pads the last word with zero bits, so the stream is a multiple of 4 bytes long. The bytes are
  // moved out, so call this once, at the end.
  std::vector<uint8_t> finish() {
    if (count_ > 0) {
      word_ <<= (32 - count_);
      count_ = 32;
      flushWord();
    }
    return std::move(bytes_);
  }

 private:
  void flushWord() {
    putLe32(bytes_, word_);
    word_ = 0;
    count_ = 0;
  }
  uint32_t word_ = 0;
  int32_t count_ = 0;
  std::vector<uint8_t> bytes_;
};

struct CodeKey {
  uint16_t bits;
  uint8_t length;
};

// (run, level) -> its code, length 0 where there is none.
const std::array<std::array<CodeKey, 41>, 32>& acCodeTable() {
  static const auto table = [] {
    std::array<std::array<CodeKey, 41>, 32> t{};
    // Entries not listed keep length 0 from the value-initialisation, which putBlock reads as "use
    // the escape".
    for (const MovieDecoder::AcCode& code : MovieDecoder::kAcCodes) t[code.run][code.level] = {code.bits, code.length};
    return t;
  }();
  return table;
}

// Codes one 8 x 8 block: the first coefficient as a difference from the predictor, then the other
// 63 as pairs of a zero run and a level, then an end code. The caller keeps one predictor per
// component and passes it from block to block.
void putBlock(BitWriter& bits, const double* samples, const int32_t* q, int32_t& predictor, bool luma) {
  double stored[64];
  forwardTransform(samples, stored);
  const int32_t dc = static_cast<int32_t>(std::lround(stored[0] / q[0]));
  const int32_t difference = std::clamp(dc - predictor, -255, 255);
  // Adds the clamped difference rather than jumping to dc, so the predictor matches what a decoder
  // can rebuild. A step of 300 is coded as 255 here, and the next block of the component can make
  // up the rest.
  predictor += difference;
  const int32_t magnitude = std::abs(difference);
  const int32_t size = magnitude == 0 ? 0 : std::bit_width(static_cast<uint32_t>(magnitude));
  const MovieDecoder::DcCode code = (luma ? MovieDecoder::kDcLuma : MovieDecoder::kDcChroma)[size];
  bits.put(code.bits, code.length);
  // Negative differences are offset by 2^size - 1, so their top bit is 0. With size 3, +5 is
  // written as 101 and -5 as -5 + 7 = 2, or 010.
  if (size > 0) bits.put(static_cast<uint32_t>(difference > 0 ? difference : difference + (1 << size) - 1), size);
  int32_t run = 0;
  for (int32_t k = 1; k < 64; ++k) {
    const int32_t position = MovieDecoder::kScan[k];
    // The range -256..255 is what the escape forms below can hold.
    const int32_t level = std::clamp(static_cast<int32_t>(std::lround(stored[position] / q[position])), -256, 255);
    if (level == 0) {
      ++run;
      continue;
    }
    const int32_t absolute = std::abs(level);
    // The bounds test must come before the lookup, as the table covers only runs 0..31 and levels
    // up to 40.
    const CodeKey key = (run < 32 && absolute <= 40) ? acCodeTable()[run][absolute] : CodeKey{0, 0};
    if (key.length > 0) {
      bits.put(key.bits, key.length);
      bits.put(level < 0 ? 1 : 0, 1);
    } else {
      // Escape: a 6-bit prefix, a 6-bit run and the level. The run is at most 62, so it fits.
      bits.put(0b000001, 6);
      bits.put(static_cast<uint32_t>(run), 6);
      // Levels -127..127 take one byte. Larger ones take two, the first being 0 or 0x80, which the
      // one-byte form does not produce. 200 becomes 0, 200, and -200 becomes 0x80, 56.
      if (level >= 128) {
        bits.put(0, 8);
        bits.put(static_cast<uint32_t>(level), 8);
      } else if (level <= -128) {
        bits.put(0x80, 8);
        bits.put(static_cast<uint32_t>(level + 256), 8);
      } else {
        bits.put(static_cast<uint8_t>(static_cast<int8_t>(level)), 8);
      }
    }
    run = 0;
  }
  // End of block. Zeros after the last coded level are implied by it and never written.
  bits.put(0b10, 2);
}

struct PixelSamples {
  double y, cb, cr;
};

// The samples the decoder's conversion turns back into the pixel. Values
// are kept away from the 7-bit ends, where the normal path wraps.
PixelSamples toSamples(const uint8_t* rgb, bool alternative) {
  const double r = rgb[0], g = rgb[1], b = rgb[2];
  // This branch yields video-range values, luma 16..235 before halving; the other uses full-range
  // luma centred near zero.
  if (alternative) {
    const double y = 16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0;
    const double cb = 128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0;
    const double cr = 128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0;
    return {y / 2.0, cb / 2.0, cr / 2.0};
  }
  const double y = 0.299 * r + 0.587 * g + 0.114 * b;
  const double cb = -0.168736 * r - 0.331264 * g + 0.5 * b;
  const double cr = 0.5 * r - 0.418688 * g - 0.081312 * b;
  return {(y - 129.0) / 2.0, (cb - 1.0) / 2.0, (cr - 1.0) / 2.0};
}

// The normal limits cost some contrast: white gives (255 - 129) / 2 = 63 and is lowered to 43.
double clampSample(double value, bool alternative) {
  return alternative ? std::clamp(value, 8.0, 119.0) : std::clamp(value, -44.0, 43.0);
}

// Exact comparison of 16 rows of 48 bytes (16 pixels x 3). It does no bounds checks: both blocks
// must lie inside their frames, and encodeAt tests the source against the sides of `frame`, so
// `previous` must have the same size.
bool sameBlock(const MovieFrame& frame, int32_t x, int32_t y, const MovieFrame& previous, int32_t sx, int32_t sy) {
  for (int32_t row = 0; row < 16; ++row) {
    const uint8_t* a = frame.rgb.data() + (size_t(y + row) * size_t(frame.width) + size_t(x)) * 3;
    const uint8_t* b = previous.rgb.data() + (size_t(sy + row) * size_t(previous.width) + size_t(sx)) * 3;
    if (std::memcmp(a, b, 48) != 0) return false;
  }
  return true;
}

// Encodes a whole frame at one fixed quality. The predictors start at 0 for each frame and are
// left alone by copied macroblocks, so the next coded one continues from the last coded values.
std::vector<uint8_t> encodeAt(const MovieFrame& frame, const MovieFrame* previous, int32_t quality, bool alternative,
                              const std::vector<std::pair<int32_t, int32_t>>& candidates) {
  int32_t q[64];
  MovieDecoder::quantiserTable(quality, q);
  BitWriter bits;
  int32_t predictors[3] = {0, 0, 0};
  // No motion is tried first, and the first exact match wins.
  std::vector<std::pair<int32_t, int32_t>> tries = {{0, 0}};
  tries.insert(tries.end(), candidates.begin(), candidates.end());
  // The decoder floors its samples: aim half a step up.
  constexpr double kBias = 0.5;
  for (int32_t y = 0; y < frame.height; y += 16) {
    for (int32_t x = 0; x < frame.width; x += 16) {
      if (previous) {
        bool copied = false;
        for (const auto& [dx, dy] : tries) {
          // Only offsets -7..8 fit the 4-bit fields.
          if (dx < -7 || dx > 8 || dy < -7 || dy > 8) continue;
          const int32_t sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx + 16 > frame.width || sy + 16 > frame.height) continue;
          if (!sameBlock(frame, x, y, *previous, sx, sy)) continue;
          bits.put(1, 1);
          bits.put(0, 1);
          // The field holds the negated offset modulo 16: -4 is written as 4, and 3 as 13.
          bits.put(static_cast<uint32_t>(dx <= 0 ? -dx : 16 - dx), 4);
          bits.put(static_cast<uint32_t>(dy <= 0 ? -dy : 16 - dy), 4);
          copied = true;
          break;
        }
        if (copied) continue;
        // The copy bit exists only when there is a previous frame. Without one, kFlagNoCopies is
        // set in the header and macroblocks start directly with their coefficients.
        bits.put(0, 1);
      }
      double luma[256];
      double cb[64] = {};
      double cr[64] = {};
      for (int32_t row = 0; row < 16; ++row)
        for (int32_t column = 0; column < 16; ++column) {
          const uint8_t* pixel = frame.rgb.data() + (size_t(y + row) * size_t(frame.width) + size_t(x + column)) * 3;
          const PixelSamples s = toSamples(pixel, alternative);
          luma[16 * row + column] = clampSample(s.y, alternative) + kBias;
          // Chroma is halved in both directions: each of the 64 cells averages 2 x 2 pixels.
          // Clamping waits until the average is complete.
          cb[8 * (row / 2) + column / 2] += s.cb / 4.0;
          cr[8 * (row / 2) + column / 2] += s.cr / 4.0;
        }
      for (int32_t i = 0; i < 64; ++i) {
        cb[i] = clampSample(cb[i], alternative) + kBias;
        cr[i] = clampSample(cr[i], alternative) + kBias;
      }
      // Starts of the four 8 x 8 blocks within the 16-wide luma array; 128 is row 8.
      static constexpr int32_t kOffsets[4] = {0, 8, 128, 136};
      for (int32_t block = 0; block < 4; ++block) {
        double samples[64];
        for (int32_t row = 0; row < 8; ++row)
          for (int32_t column = 0; column < 8; ++column)
            samples[8 * row + column] = luma[kOffsets[block] + 16 * row + column];
        putBlock(bits, samples, q, predictors[0], true);
      }
      putBlock(bits, cb, q, predictors[1], false);
      putBlock(bits, cr, q, predictors[2], false);
    }
  }
  std::vector<uint8_t> out;
  putLe16(out, static_cast<uint16_t>(frame.width));
  putLe16(out, static_cast<uint16_t>(frame.height));
  // Must be the quality that quantiserTable was given above, as the step sizes themselves are not
  // stored.
  out.push_back(static_cast<uint8_t>(quality));
  out.push_back(0);
  out.push_back(0);
  out.push_back(static_cast<uint8_t>((previous ? 0 : MovieDecoder::kFlagNoCopies) |
                                     (alternative ? MovieDecoder::kFlagAlternative : 0)));
  const std::vector<uint8_t> stream = bits.finish();
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

}  // namespace

std::vector<uint8_t> encodeVideoFrame(const MovieFrame& frame, const MovieFrame* previous, int32_t quality,
                                      bool alternative, const std::vector<std::pair<int32_t, int32_t>>& candidates) {
  if (frame.width <= 0 || frame.height <= 0 || frame.width % 16 != 0 || frame.height % 16 != 0 ||
      frame.rgb.size() != size_t(frame.width) * size_t(frame.height) * 3)
    throw DataBuildError("encodeVideoFrame: sides must be multiples of 16 with 3 bytes a pixel");
  // Retries in steps of 5 until the frame fits: from 85 it goes 80, 75 and so on to 5, then 1 as
  // the last attempt. The quality used can therefore be lower than the one asked for and can
  // differ between frames.
  for (int32_t q = std::clamp(quality, 1, 100);; q -= 5) {
    std::vector<uint8_t> data = encodeAt(frame, previous, std::max(q, 1), alternative, candidates);
    if (data.size() + 8 <= size_t(kMaxBlockBytes)) return data;
    if (q <= 1) throw DataBuildError("encodeVideoFrame: a frame does not fit a block at any quality");
  }
}

// The size field counts its own 8-byte header: 100 data bytes give 108. tag must have at least
// four characters.
std::vector<uint8_t> movieBlock(const char* tag, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(tag, tag + 4);
  putLe32(out, static_cast<uint32_t>(data.size() + 8));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// After the four opening bytes, each field is an id, a byte count and a value, closed by 0xff.
// Values are big-endian, unlike the block sizes: 22050 is written as 00 56 22.
std::vector<uint8_t> movieHeaderData(int32_t sampleRate, int32_t channels, int32_t bits) {
  std::vector<uint8_t> out = {'P', 'T', 0, 0};
  out.push_back(0x81);
  out.push_back(1);
  out.push_back(static_cast<uint8_t>(bits));
  out.push_back(0x82);
  out.push_back(1);
  out.push_back(static_cast<uint8_t>(channels));
  // Three bytes, so that rates above 32767 stay positive.
  out.push_back(0x84);
  out.push_back(3);
  out.push_back(static_cast<uint8_t>(sampleRate >> 16));
  out.push_back(static_cast<uint8_t>(sampleRate >> 8));
  out.push_back(static_cast<uint8_t>(sampleRate));
  out.push_back(0xff);
  return out;
}

std::vector<uint8_t> movieAudioData(const std::vector<int16_t>& samples, int32_t channels) {
  // Frames here are sample frames, one sample per channel, not pictures. channels must not be 0.
  const size_t frames = samples.size() / size_t(channels);
  if (frames % kFramesPerGroup != 0) throw DataBuildError("movieAudioData: whole groups of 28 frames only");
  std::vector<uint8_t> out;
  putLe32(out, static_cast<uint32_t>(frames));
  for (int32_t i = 0; i < 4; ++i) putLe16(out, 0);  // the history: silence
  const std::vector<uint8_t> coded = encodeCxa(samples, static_cast<uint16_t>(channels));
  out.insert(out.end(), coded.begin(), coded.end());
  return out;
}

namespace {

// The audio of frame i: whole groups up to the frame's end time.
std::vector<std::vector<int16_t>> audioPerFrame(const MovieSpec& spec) {
  std::vector<std::vector<int16_t>> blocks(spec.frames.size());
  if (!spec.withAudio) return blocks;
  const size_t channels = size_t(spec.channels);
  const size_t totalFrames = spec.audio.size() / channels;
  size_t start = 0;
  for (size_t i = 0; i < spec.frames.size(); ++i) {
    // Computed from the start of the movie rather than added up, so rounding does not build up. At
    // 22050 Hz and 15 pictures a second, the first end is 1470, cut to 1456 (52 groups); the
    // second is 2940, exactly 105 groups.
    size_t end = (i + 1) * size_t(spec.sampleRate) / size_t(spec.framesPerSecond);
    end = end / kFramesPerGroup * kFramesPerGroup;
    // The last picture takes all remaining whole groups, even beyond its own time. A rest of fewer
    // than 28 frames is dropped.
    if (i + 1 == spec.frames.size()) end = (totalFrames / kFramesPerGroup) * kFramesPerGroup;
    end = std::min(end, totalFrames / kFramesPerGroup * kFramesPerGroup);
    if (end > start)
      blocks[i].assign(spec.audio.begin() + std::ptrdiff_t(start * channels), spec.audio.begin() + std::ptrdiff_t(end * channels));
    start = std::max(start, end);
  }
  return blocks;
}

std::vector<std::vector<uint8_t>> videoBlocks(const MovieSpec& spec) {
  std::vector<std::vector<uint8_t>> blocks;
  const MovieFrame* previous = nullptr;
  for (const MovieFrame& frame : spec.frames) {
    // The first frame has no predecessor, so it is coded in full; with copies off, so are the
    // others.
    blocks.push_back(movieBlock("pIQT", encodeVideoFrame(frame, spec.copies ? previous : nullptr, spec.quality,
                                                         spec.alternative, spec.copyCandidates)));
    previous = &frame;
  }
  return blocks;
}

}  // namespace

std::vector<uint8_t> writeMovie(const MovieSpec& spec) {
  std::vector<uint8_t> out;
  if (spec.withAudio) {
    const std::vector<uint8_t> header = movieBlock("SCHl", movieHeaderData(spec.sampleRate, spec.channels, 16));
    out.insert(out.end(), header.begin(), header.end());
  }
  const std::vector<std::vector<int16_t>> audio = audioPerFrame(spec);
  const std::vector<std::vector<uint8_t>> video = videoBlocks(spec);
  // The audio of a picture goes just before its video block. Pictures whose share is empty get no
  // audio block.
  for (size_t i = 0; i < spec.frames.size(); ++i) {
    if (!audio[i].empty()) {
      const std::vector<uint8_t> block = movieBlock("SCDl", movieAudioData(audio[i], spec.channels));
      out.insert(out.end(), block.begin(), block.end());
    }
    out.insert(out.end(), video[i].begin(), video[i].end());
  }
  return out;
}

MoviePair writeMoviePair(const MovieSpec& spec) {
  MoviePair pair;
  // Written whatever withAudio says; without audio, this header is the whole audio stream.
  const std::vector<uint8_t> header = movieBlock("SCHl", movieHeaderData(spec.sampleRate, spec.channels, 16));
  pair.audio = header;
  for (const std::vector<int16_t>& samples : audioPerFrame(spec)) {
    if (samples.empty()) continue;
    const std::vector<uint8_t> block = movieBlock("SCDl", movieAudioData(samples, spec.channels));
    pair.audio.insert(pair.audio.end(), block.begin(), block.end());
  }
  for (const std::vector<uint8_t>& block : videoBlocks(spec)) pair.video.insert(pair.video.end(), block.begin(), block.end());
  return pair;
}

// Draws shapes moving by whole pixels over a still gradient, so many macroblocks match the
// previous frame exactly and can be copied.
std::vector<MovieFrame> movingShapes(int32_t width, int32_t height, int32_t count,
                                     std::vector<std::pair<int32_t, int32_t>>* candidates) {
  struct Shape {
    int32_t x, y, w, h, dx, dy;
    uint8_t r, g, b;
    bool checked;
  };
  const std::vector<Shape> shapes = {
      {16, 24, 64, 48, 4, 2, 200, 96, 80, true},
      {width - 96, height / 2, 48, 48, -2, -2, 80, 176, 104, false},
      {width / 3 / 2 * 2, 8, 40, 24, 2, 2, 88, 104, 200, true},
  };
  if (candidates) {
    candidates->clear();
    // A copy source lies where the shape was one frame earlier, hence the minus signs: a motion of
    // (4, 2) gives the candidate (-4, -2).
    for (const Shape& shape : shapes) candidates->push_back({-shape.dx, -shape.dy});
  }
  std::vector<MovieFrame> frames;
  for (int32_t n = 0; n < count; ++n) {
    MovieFrame frame{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        uint8_t* p = frame.rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
        p[0] = static_cast<uint8_t>(64 + 60 * x / width);
        p[1] = static_cast<uint8_t>(72 + 40 * y / height);
        p[2] = static_cast<uint8_t>(96 + 50 * (x + y) / (width + height));
      }
    for (const Shape& shape : shapes) {
      const int32_t sx = shape.x + shape.dx * n;
      const int32_t sy = shape.y + shape.dy * n;
      // Shapes are clipped to the picture, and later ones cover earlier ones.
      for (int32_t y = std::max(0, sy); y < std::min(height, sy + shape.h); ++y)
        for (int32_t x = std::max(0, sx); x < std::min(width, sx + shape.w); ++x) {
          uint8_t* p = frame.rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
          // The 8-pixel checks are counted from the shape's own corner, so the pattern travels
          // with it and copies still match.
          const bool dark = shape.checked && (((x - sx) / 8 + (y - sy) / 8) % 2 == 1);
          // Components stay well inside 0..255: the conversion does not
          // clamp its fields, so a small error at an end would wrap.
          p[0] = static_cast<uint8_t>(dark ? shape.r * 3 / 4 : shape.r);
          p[1] = static_cast<uint8_t>(dark ? shape.g * 3 / 4 : shape.g);
          p[2] = static_cast<uint8_t>(dark ? shape.b * 3 / 4 : shape.b);
        }
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

// Plays eight half-second notes in a loop, the same on all channels, at a fixed 22050 Hz.
std::vector<int16_t> movieTone(double seconds, int32_t channels) {
  static constexpr double kNotes[] = {392.0, 440.0, 494.0, 523.25, 587.33, 659.25, 587.33, 523.25};
  const double rate = 22050.0;
  const auto frames = static_cast<size_t>(seconds * rate);
  std::vector<int16_t> out(frames * size_t(channels));
  const double noteSeconds = 0.5;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const auto note = static_cast<size_t>(t / noteSeconds);
    const double within = t - static_cast<double>(note) * noteSeconds;
    // A 20 ms rise avoids a click at the note's start; the decay has reached about 0.22 after half
    // a second.
    const double envelope = std::min(1.0, within / 0.02) * std::exp(-3.0 * within);
    const double value = 7000.0 * envelope * std::sin(2.0 * kPi * kNotes[note % 8] * t);
    for (int32_t c = 0; c < channels; ++c) out[i * size_t(channels) + size_t(c)] = static_cast<int16_t>(std::lround(value));
  }
  return out;
}

MovieSpec demoMovieSpec() {
  MovieSpec spec;
  spec.framesPerSecond = 15;
  spec.quality = 85;
  // Both sides are multiples of 16, as encodeVideoFrame demands, and 60 frames at 15 a second
  // match the 4 seconds of tone.
  spec.frames = movingShapes(320, 192, 60, &spec.copyCandidates);
  spec.audio = movieTone(4.0);
  return spec;
}

}  // namespace databuild
