/*
 * Decodes movie frames built from 16 x 16 macroblocks, and ADPCM sound in mono and stereo. setup
 * builds the colour tables and has to run before the first frame. decodeFrame loads the bitstream
 * into a shared word array and fills the hidden buffer, copying a macroblock from the displayed
 * buffer or decoding six blocks through code lookup, inverse transform and colour conversion; then
 * the buffers change places. The bit position and work areas are module storage, so two decoders
 * must not interleave within a frame. The sound functions carry their history through the caller's
 * pointers.
 */
#include "platform/win95/MovieDecoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/engine/MemoryManager.h"
#include "platform/win95/SampleFile.h"

namespace {

constexpr int32_t kMaxBitstreamBytes = 32768;
// Zero words behind the bitstream: more than one block can read, so a
// stream that ends early is caught after its block without reading past.
constexpr int32_t kPadWords = 80;
// peekBits also loads the word after the current one, so the array has to reach past the 32768 / 4
// = 8192 words of the largest bitstream.
constexpr int32_t kMaxWords = kMaxBitstreamBytes / 4 + 1;

// The bit reader over the frame's words (module storage, main thread).
uint32_t words[kMaxWords + kPadWords];
// Counted in bits from the start of words: bitPos >> 5 is the word and bitPos & 31 the offset in
// it. Reading does not stop at bitLimit; the decoding functions compare the two afterwards, and
// the zero words absorb the overrun.
uint32_t bitPos = 0;
uint32_t bitLimit = 0;

// The work areas of one macroblock: luma 16 x 16, Cb and Cr 8 x 8.
int32_t lumaSamples[256];
int32_t cbSamples[64];
int32_t crSamples[64];
int32_t coefficients[64];
int32_t intermediate[72];  // 8 x 9: rows of 9 keep the transposed writes apart

// Returns the next n bits without consuming them, the highest bit of a word first. Joining two
// words lets a field cross a border: at bit 28, an 8-bit read takes the low 4 bits of words[0] and
// the high 4 of words[1]. n must be at least 1, since 0 would shift by 64.
inline uint32_t peekBits(int32_t n) {
  const uint32_t index = bitPos >> 5;
  const uint64_t pair = (uint64_t{words[index]} << 32) | words[index + 1];
  return static_cast<uint32_t>((pair << (bitPos & 31)) >> (64 - n));
}

inline uint32_t getBits(int32_t n) {
  const uint32_t value = peekBits(n);
  bitPos += static_cast<uint32_t>(n);
  return value;
}

void setReason(char* reason, size_t room, const char* format, int32_t a = 0, int32_t b = 0, int32_t c = 0,
               int32_t d = 0) {
  // snprintf cuts a long message to room and terminates it. Formats that use fewer than four
  // numbers leave the rest unread.
  if (reason && room > 0) std::snprintf(reason, room, format, a, b, c, d);
}

// --- Tables built once.

enum AcKind : uint8_t { kInvalid = 0, kRunLevel = 1, kEndOfBlock = 2, kEscape = 3 };

// Entries that no code fills stay zero, which is kInvalid; that is how decodeBlock recognises a
// bit pattern without a code.
struct AcEntry {
  uint8_t kind;
  uint8_t length;
  uint8_t run;
  uint16_t level;
};

// Codes are looked up by the leading zeros of a 16-bit window, then by the
// bits after the first one.
struct AcTables {
  // maxLength is the longest code with that many leading zeros (0: no such code), and offset is
  // where the group's entries begin. A group takes 2^(maxLength - zeros - 1) entries; the codes in
  // use need 135 of the 1024.
  int32_t maxLength[17] = {};
  int32_t offset[17] = {};
  AcEntry entries[1024] = {};
  uint8_t dcLuma[256][2] = {};    // size, length (length 0: no code)
  uint8_t dcChroma[256][2] = {};
};

// Writes a code to each entry whose index begins with it. 011 has one leading zero, and the
// longest code of that group has 4 bits: low is 1, one bit is spare, so entries 2 and 3 of the
// group both get this code. maxLength and offset must be final before the first call.
void placeCode(AcTables& t, uint32_t bits, int32_t length, AcEntry entry) {
  const int32_t lz = length - std::bit_width(bits);
  const int32_t subBits = t.maxLength[lz] - lz - 1;
  const int32_t extra = t.maxLength[lz] - length;
  const uint32_t low = bits & ((1u << (length - lz - 1)) - 1);
  const uint32_t first = low << extra;
  for (uint32_t i = 0; i < (1u << extra); ++i) t.entries[t.offset[lz] + int32_t(first + i)] = entry;
  (void)subBits;
}

const AcTables& acTables() {
  static const AcTables tables = [] {
    AcTables t;
    auto note = [&](uint32_t bits, int32_t length) {
      const int32_t lz = length - std::bit_width(bits);
      t.maxLength[lz] = std::max(t.maxLength[lz], length);
    };
    // The first pass gathers only the longest length of each group, because offsets and placement
    // depend on it. End-of-block and escape are noted separately, as kAcCodes holds run and level
    // codes only.
    note(0b10, 2);
    note(0b000001, 6);
    for (const MovieDecoder::AcCode& code : MovieDecoder::kAcCodes) note(code.bits, code.length);
    int32_t at = 0;
    for (int32_t lz = 0; lz <= 16; ++lz) {
      t.offset[lz] = at;
      // Group 0 holds the codes 10 and 11 and takes 2 entries, so group 1 starts at 2; its longest
      // code of 4 bits gives it 4 entries, and group 2 starts at 6.
      if (t.maxLength[lz] > 0) at += 1 << (t.maxLength[lz] - lz - 1);
    }
    placeCode(t, 0b10, 2, {kEndOfBlock, 2, 0, 0});
    placeCode(t, 0b000001, 6, {kEscape, 6, 0, 0});
    for (const MovieDecoder::AcCode& code : MovieDecoder::kAcCodes)
      placeCode(t, code.bits, code.length, {kRunLevel, code.length, code.run, code.level});
    // The DC tables are indexed by the next 8 bits, so a short code fills an entry for each
    // continuation: luma size 0 has the code 100 and fills 128 to 159. The pattern 11111111
    // belongs to no code in either table and keeps length 0.
    for (int32_t size = 0; size <= 8; ++size) {
      const MovieDecoder::DcCode luma = MovieDecoder::kDcLuma[size];
      for (uint32_t i = 0; i < (1u << (8 - luma.length)); ++i) {
        t.dcLuma[(uint32_t{luma.bits} << (8 - luma.length)) | i][0] = static_cast<uint8_t>(size);
        t.dcLuma[(uint32_t{luma.bits} << (8 - luma.length)) | i][1] = luma.length;
      }
      const MovieDecoder::DcCode chroma = MovieDecoder::kDcChroma[size];
      for (uint32_t i = 0; i < (1u << (8 - chroma.length)); ++i) {
        t.dcChroma[(uint32_t{chroma.bits} << (8 - chroma.length)) | i][0] = static_cast<uint8_t>(size);
        t.dcChroma[(uint32_t{chroma.bits} << (8 - chroma.length)) | i][1] = chroma.length;
      }
    }
    return t;
  }();
  return tables;
}

// --- Arithmetic as the 32-bit original did it: sums wrap, and a product
// of a level and its quantiser wraps too (only broken data gets there).

inline int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) - uint32_t(b)); }
inline int32_t wrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) * uint32_t(b)); }

// The upper half of v x 2^31 / sqrt(2), doubled.
inline int32_t mulInvSqrt2(int32_t v) {
  // For v = 1000 the upper half is 353 and the result 706, against an exact 707.1. Doubling after
  // the cut makes each result even.
  const auto high = static_cast<int32_t>((int64_t{v} * 1518500250) >> 32);
  return wrapAdd(high, high);
}

// Rounds to the nearest integer as the original's FPU did (ties to even);
// values outside int32 give the processor's INT32_MIN pattern.
inline int32_t roundToInt(float f) {
#if defined(__SSE__)
  return _mm_cvtss_si32(_mm_set_ss(f));
#else
  // Written as a negated test so that NaN, which fails both comparisons, also takes this exit; the
  // cast below is undefined for values outside int32.
  if (!(f > -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(std::nearbyintf(f));
#endif
}

// With c and s the cosine and sine of pi / 8, these are s, c + s and c - s, the factors of a
// rotation done with three multiplications.
constexpr float kC1 = 0.3826834f;
constexpr float kC2 = 1.3065630f;
constexpr float kC3 = 0.5411961f;

// The eight-point transform; in and out may be strided.
inline void transform8(const int32_t* x, int32_t inStride, int32_t* y, int32_t outStride, int32_t shift) {
  // All eight inputs are loaded before the first output is written. The steps below expect inputs
  // already scaled by the prescale factors, which come in through the quantiser table.
  const int32_t x0 = x[0], x1 = x[inStride], x2 = x[2 * inStride], x3 = x[3 * inStride];
  const int32_t x4 = x[4 * inStride], x5 = x[5 * inStride], x6 = x[6 * inStride], x7 = x[7 * inStride];
  const int32_t z13 = wrapAdd(x3, x5);
  const int32_t z10 = wrapSub(x5, x3);
  const int32_t z11 = wrapAdd(x1, x7);
  const int32_t z12 = wrapSub(x1, x7);
  const int32_t t7 = wrapAdd(z11, z13);
  const int32_t t11 = mulInvSqrt2(wrapSub(z11, z13));
  // The shared product saves a multiplication: a becomes c * z12 - s * z10, and b becomes c * z10
  // + s * z12. The sum is formed in 64 bits, so it cannot wrap before the conversion to float.
  const float z5 = kC1 * static_cast<float>(int64_t{z10} + z12);
  const int32_t a = roundToInt(kC2 * static_cast<float>(z12) - z5);
  const int32_t b = roundToInt(kC3 * static_cast<float>(z10) + z5);
  const int32_t e10 = wrapAdd(x0, x4);
  const int32_t e11 = wrapSub(x0, x4);
  const int32_t e12 = mulInvSqrt2(wrapSub(x2, x6));
  const int32_t e13 = wrapAdd(wrapAdd(x2, x6), e12);
  const int32_t t0 = wrapAdd(e10, e13);
  const int32_t t3 = wrapSub(e10, e13);
  const int32_t t1 = wrapAdd(e11, e12);
  const int32_t t2 = wrapSub(e11, e12);
  const int32_t at7 = wrapAdd(a, t7);
  const int32_t at11 = wrapAdd(a, t11);
  const int32_t bt11 = wrapAdd(b, t11);
  // Outputs j and 7 - j combine the same even and odd parts, once added and once subtracted. The
  // shift rounds down and not to nearest: -1 >> 17 is -1.
  y[0] = wrapAdd(t0, at7) >> shift;
  y[7 * outStride] = wrapSub(t0, at7) >> shift;
  y[outStride] = wrapAdd(t1, at11) >> shift;
  y[6 * outStride] = wrapSub(t1, at11) >> shift;
  y[2 * outStride] = wrapAdd(t2, bt11) >> shift;
  y[5 * outStride] = wrapSub(t2, bt11) >> shift;
  y[3 * outStride] = wrapAdd(t3, b) >> shift;
  y[4 * outStride] = wrapSub(t3, b) >> shift;
}

// The stored block (transposed) to 8 x 8 samples at out (row stride).
void inverseDct(const int32_t* block, int32_t* out, int32_t stride) {
  for (int32_t row = 0; row < 8; ++row) {
    const int32_t* x = block + 8 * row;
    int32_t* column = intermediate + row;  // written transposed: element j of row `row` goes to [j][row]
    // With the last seven inputs zero, transform8 at shift 0 would return x[0] eight times, so the
    // shortcut gives the identical result.
    if ((x[1] | x[2] | x[3] | x[4] | x[5] | x[6] | x[7]) == 0) {
      for (int32_t j = 0; j < 8; ++j) column[9 * j] = x[0];
    } else {
      transform8(x, 1, column, 9, 0);
    }
  }
  // The block is stored transposed, so the first pass worked along the vertical frequencies, and
  // its transposed writes leave each picture row's horizontal frequencies side by side. The shift
  // takes off all the fixed-point bits and halves the value: a DC of 20 times q[0] = 65536 is
  // 1310720, which gives samples of 10. One sample step thus stands for two brightness levels.
  for (int32_t row = 0; row < 8; ++row) transform8(intermediate + 9 * row, 1, out + stride * row, 1, 17);
}

// The field value of a component for the normal tables: the lower half
// rounds half away from zero and clamps, the upper half truncates.
int32_t fieldRounded(int32_t x, int32_t width) {
  // At width 5 the divisor is 8: 129 gives 133 / 8 = 16, -20 gives -3, and 255 gives 32, which the
  // clamp brings back to 31 so that it fits the field.
  const int32_t divisor = 1 << (8 - width);
  const int32_t magnitude = (std::abs(x) + divisor / 2) / divisor;
  const int32_t limit = (1 << width) - 1;
  return std::clamp(x < 0 ? -magnitude : magnitude, -limit, limit);
}
// Division and not a shift, so that negative values go towards zero: at width 5, -20 gives -2
// where fieldRounded gives -3.
int32_t fieldTruncated(int32_t x, int32_t width) { return x / (1 << (8 - width)); }

// Takes a number with 16 fraction bits to the nearest integer, with halves going up: 1.5 gives 2
// and -1.5 gives -1.
int32_t fix16(int64_t x) { return static_cast<int32_t>((x >> 16) + ((x >> 15) & 1)); }

}  // namespace

// --- Constant tables.

const uint8_t MovieDecoder::kIntraMatrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34,  //
    16, 16, 22, 24, 27, 29, 34, 37,  //
    19, 22, 26, 27, 29, 34, 34, 38,  //
    22, 22, 26, 27, 29, 34, 37, 40,  //
    22, 26, 27, 29, 32, 35, 40, 48,  //
    26, 27, 29, 32, 35, 40, 48, 58,  //
    26, 27, 29, 34, 38, 46, 56, 69,  //
    27, 29, 35, 38, 46, 56, 69, 83,
};

namespace {
constexpr uint8_t kZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};
// Exchanges row and column of each scan position, because inverseDct takes its block transposed.
// Scan step 1 is position 1 in kZigzag and 8 here; step 2 is 8 there and 1 here.
constexpr auto transposedScan() {
  struct Table {
    uint8_t v[64];
  } t{};
  for (int32_t k = 0; k < 64; ++k) t.v[k] = static_cast<uint8_t>(8 * (kZigzag[k] % 8) + kZigzag[k] / 8);
  return t;
}
constexpr auto kTransposed = transposedScan();
}  // namespace

// Spelt out element by element because one array cannot initialise another. The table itself is
// computed at compile time from kZigzag.
const uint8_t MovieDecoder::kScan[64] = {
#define S(i) kTransposed.v[i]
    S(0),  S(1),  S(2),  S(3),  S(4),  S(5),  S(6),  S(7),  S(8),  S(9),  S(10), S(11), S(12), S(13), S(14), S(15),
    S(16), S(17), S(18), S(19), S(20), S(21), S(22), S(23), S(24), S(25), S(26), S(27), S(28), S(29), S(30), S(31),
    S(32), S(33), S(34), S(35), S(36), S(37), S(38), S(39), S(40), S(41), S(42), S(43), S(44), S(45), S(46), S(47),
    S(48), S(49), S(50), S(51), S(52), S(53), S(54), S(55), S(56), S(57), S(58), S(59), S(60), S(61), S(62), S(63),
#undef S
};

// The index is the size, which is the number of difference bits that follow the code in the
// stream. The tables in acTables are built from these two lists.
const MovieDecoder::DcCode MovieDecoder::kDcLuma[9] = {
    {0b100, 3}, {0b00, 2}, {0b01, 2}, {0b101, 3}, {0b110, 3}, {0b1110, 4}, {0b11110, 5}, {0b111110, 6}, {0b1111110, 7},
};
const MovieDecoder::DcCode MovieDecoder::kDcChroma[9] = {
    {0b00, 2},    {0b01, 2},     {0b10, 2},      {0b110, 3},      {0b1110, 4},
    {0b11110, 5}, {0b111110, 6}, {0b1111110, 7}, {0b11111110, 8},
};

// dct_coeff_next of MPEG-1 intra blocks: {code, length, run, level}.
const MovieDecoder::AcCode MovieDecoder::kAcCodes[kAcCodeCount] = {
    {0b11, 2, 0, 1},
    {0b011, 3, 1, 1},
    {0b0100, 4, 0, 2},
    {0b0101, 4, 2, 1},
    {0b00101, 5, 0, 3},
    {0b00111, 5, 3, 1},
    {0b00110, 5, 4, 1},
    {0b000110, 6, 1, 2},
    {0b000111, 6, 5, 1},
    {0b000101, 6, 6, 1},
    {0b000100, 6, 7, 1},
    {0b0000110, 7, 0, 4},
    {0b0000100, 7, 2, 2},
    {0b0000111, 7, 8, 1},
    {0b0000101, 7, 9, 1},
    {0b00100110, 8, 0, 5},
    {0b00100001, 8, 0, 6},
    {0b00100101, 8, 1, 3},
    {0b00100100, 8, 3, 2},
    {0b00100111, 8, 10, 1},
    {0b00100011, 8, 11, 1},
    {0b00100010, 8, 12, 1},
    {0b00100000, 8, 13, 1},
    {0b0000001010, 10, 0, 7},
    {0b0000001100, 10, 1, 4},
    {0b0000001011, 10, 2, 3},
    {0b0000001111, 10, 4, 2},
    {0b0000001001, 10, 5, 2},
    {0b0000001110, 10, 14, 1},
    {0b0000001101, 10, 15, 1},
    {0b0000001000, 10, 16, 1},
    {0b000000011101, 12, 0, 8},
    {0b000000011000, 12, 0, 9},
    {0b000000010011, 12, 0, 10},
    {0b000000010000, 12, 0, 11},
    {0b000000011011, 12, 1, 5},
    {0b000000010100, 12, 2, 4},
    {0b000000011100, 12, 3, 3},
    {0b000000010010, 12, 4, 3},
    {0b000000011110, 12, 6, 2},
    {0b000000010101, 12, 7, 2},
    {0b000000010001, 12, 8, 2},
    {0b000000011111, 12, 17, 1},
    {0b000000011010, 12, 18, 1},
    {0b000000011001, 12, 19, 1},
    {0b000000010111, 12, 20, 1},
    {0b000000010110, 12, 21, 1},
    {0b0000000011010, 13, 0, 12},
    {0b0000000011001, 13, 0, 13},
    {0b0000000011000, 13, 0, 14},
    {0b0000000010111, 13, 0, 15},
    {0b0000000010110, 13, 1, 6},
    {0b0000000010101, 13, 1, 7},
    {0b0000000010100, 13, 2, 5},
    {0b0000000010011, 13, 3, 4},
    {0b0000000010010, 13, 5, 3},
    {0b0000000010001, 13, 9, 2},
    {0b0000000010000, 13, 10, 2},
    {0b0000000011111, 13, 22, 1},
    {0b0000000011110, 13, 23, 1},
    {0b0000000011101, 13, 24, 1},
    {0b0000000011100, 13, 25, 1},
    {0b0000000011011, 13, 26, 1},
    {0b00000000011111, 14, 0, 16},
    {0b00000000011110, 14, 0, 17},
    {0b00000000011101, 14, 0, 18},
    {0b00000000011100, 14, 0, 19},
    {0b00000000011011, 14, 0, 20},
    {0b00000000011010, 14, 0, 21},
    {0b00000000011001, 14, 0, 22},
    {0b00000000011000, 14, 0, 23},
    {0b00000000010111, 14, 0, 24},
    {0b00000000010110, 14, 0, 25},
    {0b00000000010101, 14, 0, 26},
    {0b00000000010100, 14, 0, 27},
    {0b00000000010011, 14, 0, 28},
    {0b00000000010010, 14, 0, 29},
    {0b00000000010001, 14, 0, 30},
    {0b00000000010000, 14, 0, 31},
    {0b000000000011000, 15, 0, 32},
    {0b000000000010111, 15, 0, 33},
    {0b000000000010110, 15, 0, 34},
    {0b000000000010101, 15, 0, 35},
    {0b000000000010100, 15, 0, 36},
    {0b000000000010011, 15, 0, 37},
    {0b000000000010010, 15, 0, 38},
    {0b000000000010001, 15, 0, 39},
    {0b000000000010000, 15, 0, 40},
    {0b000000000011111, 15, 1, 8},
    {0b000000000011110, 15, 1, 9},
    {0b000000000011101, 15, 1, 10},
    {0b000000000011100, 15, 1, 11},
    {0b000000000011011, 15, 1, 12},
    {0b000000000011010, 15, 1, 13},
    {0b000000000011001, 15, 1, 14},
    {0b0000000000010011, 16, 1, 15},
    {0b0000000000010010, 16, 1, 16},
    {0b0000000000010001, 16, 1, 17},
    {0b0000000000010000, 16, 1, 18},
    {0b0000000000010100, 16, 6, 3},
    {0b0000000000011010, 16, 11, 2},
    {0b0000000000011001, 16, 12, 2},
    {0b0000000000011000, 16, 13, 2},
    {0b0000000000010111, 16, 14, 2},
    {0b0000000000010110, 16, 15, 2},
    {0b0000000000010101, 16, 16, 2},
    {0b0000000000011111, 16, 27, 1},
    {0b0000000000011110, 16, 28, 1},
    {0b0000000000011101, 16, 29, 1},
    {0b0000000000011100, 16, 30, 1},
    {0b0000000000011011, 16, 31, 1},
};

const int32_t* MovieDecoder::prescale() {
  static const auto table = [] {
    struct Table {
      int32_t v[64];
    } t{};
    double a[8];
    a[0] = 1.0;
    // The scale factor of each frequency is divided out here once, so that transform8 needs fewer
    // multiplications. The 8192 adds 13 fraction bits: entry 0 is 8192, and entry 1 is 8192 /
    // 1.38704, rounded to 5906. The table is symmetric, so it suits a transposed block as it is.
    for (int32_t k = 1; k < 8; ++k) a[k] = std::sqrt(2.0) * std::cos(k * 3.14159265358979323846 / 16.0);
    for (int32_t u = 0; u < 8; ++u)
      for (int32_t v = 0; v < 8; ++v) t.v[8 * u + v] = static_cast<int32_t>(std::lround(8192.0 / (a[u] * a[v])));
    return t;
  }();
  return table.v;
}

void MovieDecoder::quantiserTable(int32_t quality, int32_t* out) {
  const int32_t* p = prescale();
  // Quality 100 leaves the matrix out: each coefficient gets the same step of 8, apart from the
  // prescale factor.
  if (quality == 100) {
    for (int32_t i = 0; i < 64; ++i) out[i] = 8 * p[i];
    return;
  }
  // Sixteen points of quality change the scale by 1: quality 91 gives 1.0 and quality 75 gives
  // 2.0. At 91, out[1] is 16 * 5906 = 94496.
  const float s = static_cast<float>(107 - quality) * 0.0625f;
  for (int32_t i = 0; i < 64; ++i) {
    // The matrix value carries 16 fraction bits, which fix16 removes after the 64-bit product. The
    // 13 bits of the prescale factor stay in the table until the final shift of inverseDct.
    const auto scaled = static_cast<int64_t>(static_cast<float>(kIntraMatrix[i]) * s * 65536.0f);
    out[i] = fix16(scaled * p[i]);
  }
  // The DC step does not depend on quality. It is 8 * 8192 = 65536, so a lower quality coarsens
  // the detail but not the mean of a block.
  out[0] = 8 * p[0];
}

// --- Audio.

bool MovieDecoder::decodeAdpcmMono(int32_t count, int32_t* s1, int32_t* s2, const uint8_t* coded, int16_t* out,
                                   int32_t* badFilter) {
  if (count < 1) return true;
  // Rounds up to whole groups, so out needs room for the last group in full even when count ends
  // inside it. Each mono group yields 28 frames, each written as two equal samples.
  const int32_t groups = (count + kFramesPerGroup - 1) / kFramesPerGroup;
  int32_t h1 = *s1;
  int32_t h2 = *s2;
  for (int32_t g = 0; g < groups; ++g, coded += kMonoGroupBytes) {
    // The group's first byte holds the filter in its high half and the shift in its low half. The
    // filter is checked before any sample of the group is decoded.
    const int32_t filter = coded[0] >> 4;
    const int32_t shift = coded[0] & 0x0f;
    if (filter >= kFilterCount) {
      if (badFilter) *badFilter = filter;
      *s1 = h1;
      *s2 = h2;
      // The groups before the bad one stay in out, and the history handed back is the one after
      // the last good group.
      return false;
    }
    for (int32_t i = 0; i < 14; ++i) {
      const uint8_t byte = coded[1 + i];
      // The high half comes first, and both are sign-extended from 4 bits: 0x9C gives -7 and then
      // -4.
      for (int32_t code : {int32_t(int8_t(byte & 0xf0) >> 4), int32_t(int8_t(byte << 4) >> 4)}) {
        const int16_t sample = SampleFile::decodeSample(code, filter, shift, h1, h2);
        out[0] = sample;
        out[1] = sample;
        out += 2;
      }
    }
  }
  *s1 = h1;
  *s2 = h2;
  return true;
}

bool MovieDecoder::decodeAdpcmStereo(int32_t count, int32_t* leftS1, int32_t* leftS2, int32_t* rightS1,
                                     int32_t* rightS2, const uint8_t* coded, int16_t* out, int32_t* badFilter) {
  if (count < 1) return true;
  const int32_t groups = (count + kFramesPerGroup - 1) / kFramesPerGroup;
  // Each channel has its own history. Working on copies lets the bad-filter exit and the normal
  // end share the write-back below.
  int32_t l1 = *leftS1, l2 = *leftS2, r1 = *rightS1, r2 = *rightS2;
  bool good = true;
  for (int32_t g = 0; g < groups; ++g, coded += kStereoGroupBytes) {
    // Stereo packs both filters into the first byte and both shifts into the second, left in the
    // high half. Each following byte is one frame, again with left in the high half.
    const int32_t leftFilter = coded[0] >> 4;
    const int32_t rightFilter = coded[0] & 0x0f;
    const int32_t leftShift = coded[1] >> 4;
    const int32_t rightShift = coded[1] & 0x0f;
    if (leftFilter >= kFilterCount || rightFilter >= kFilterCount) {
      // When both filters are bad, the left one is reported. Nothing of this group has been
      // written to out yet.
      if (badFilter) *badFilter = leftFilter >= kFilterCount ? leftFilter : rightFilter;
      good = false;
      break;
    }
    for (int32_t i = 0; i < kFramesPerGroup; ++i) {
      const uint8_t byte = coded[2 + i];
      out[0] = SampleFile::decodeSample(int32_t(int8_t(byte & 0xf0) >> 4), leftFilter, leftShift, l1, l2);
      out[1] = SampleFile::decodeSample(int32_t(int8_t(byte << 4) >> 4), rightFilter, rightShift, r1, r2);
      out += 2;
    }
  }
  *leftS1 = l1;
  *leftS2 = l2;
  *rightS1 = r1;
  *rightS2 = r2;
  return good;
}

// --- Video.

MovieDecoder::~MovieDecoder() { release(); }

// Frees both picture buffers and clears the pointers that refer to them. A null buffers[0] makes
// the next decodeFrame allocate again and take its picture size from that frame. The tables from
// setup are kept.
void MovieDecoder::release() {
  for (uint8_t*& buffer : buffers) {
    MemoryManager::free(buffer);
    buffer = nullptr;
  }
  target = nullptr;
  displayedBuffer = nullptr;
  image.pixels = nullptr;
  frameWidth = frameHeight = rowBytes = 0;
}

void MovieDecoder::setup(const GLPixelFormat& format, int32_t colourSetting) {
  colour = colourSetting;
  const uint8_t losses[3] = {format.redLoss, format.greenLoss, format.blueLoss};
  const uint8_t shifts[3] = {format.redShift, format.greenShift, format.blueShift};
  totalWidth = 0;
  channelMask = 0;
  for (int32_t f = 0; f < 3; ++f) {
    // A loss is the number of low bits the display drops from an 8-bit channel, so a loss of 3
    // leaves a 5-bit field.
    fieldWidth[f] = std::clamp(8 - int32_t(losses[f]), 1, 8);
    fieldShift[f] = std::min<int32_t>(shifts[f], 15);
    totalWidth += fieldWidth[f];
    channelMask |= ((1u << fieldWidth[f]) - 1) << fieldShift[f];
  }
  // image.flags must hold its final value before this call: the level tables are built for single
  // or paired pixels here, and the conversion functions test the same flag again.
  const bool pairs = (image.flags & kGLImagePixelPairs) != 0;
  // Adds the packed fields of (r, g, b) for the normal tables, lower and
  // upper halves; a negative field borrows from the one above, so that the
  // three table entries add field by field.
  auto pack = [&](int32_t r, int32_t g, int32_t b) {
    const int32_t values[3] = {r, g, b};
    int64_t lower = 0;
    int64_t upper = 0;
    for (int32_t f = 0; f < 3; ++f) {
      lower += int64_t{fieldRounded(values[f], fieldWidth[f])} << fieldShift[f];
      upper += int64_t{fieldTruncated(values[f], fieldWidth[f])} << fieldShift[f];
    }
    // Summing in 64 bits and keeping the low 32 preserves the borrows of negative fields. A chroma
    // entry may look odd by itself; only the sum with its luma entry is a pixel.
    return static_cast<uint32_t>(static_cast<uint64_t>(lower + (upper << 16)));
  };
  // A 15-bit format keeps its top bit set; it is carried by the luma entry
  // alone, so that the sum of the three entries has it exactly once.
  const uint32_t topBits = totalWidth == 15 ? 0x80008000u : 0u;
  for (int32_t u = 0; u < 128; ++u) {
    // Turns a 7-bit index back into the signed 8-bit value at the middle of its step. Index 10
    // gives 21 and a luma level of 149; index 118, which is sample -10, gives -19 and a level of
    // 109.
    const int32_t c = static_cast<int8_t>(static_cast<uint8_t>(2 * u + 1));
    yTable[u] = pack(c + 128, c + 128, c + 128) | topBits;
    // The factors have 16 fraction bits: about -0.344 and 1.772 for Cb, 1.402 and -0.714 for Cr.
    // For c = 127, Cb adds -44 to green and 225 to blue.
    cbTable[u] = pack(0, fix16(int64_t{c} * -22550), fix16(int64_t{c} * 116129));
    crTable[u] = pack(fix16(int64_t{c} * 91881), fix16(int64_t{c} * -46799), 0);
  }
  // The alternative conversion's level tables.
  uint32_t* levelTables[3] = {redTable, greenTable, blueTable};
  for (int32_t k = 0; k < 512; ++k) {
    const auto scaled = static_cast<int32_t>(static_cast<float>(2 * k - 383) * 1.164f);
    // colour is a percentage, and 100 leaves the level alone. Entry 256 then gives 129 * 1.164,
    // cut to 150. The clamp is done here, so the conversion has only to keep its index inside the
    // table.
    const int32_t level = std::clamp(static_cast<int32_t>(int64_t{scaled} * colour / 100), 0, 255);
    for (int32_t f = 0; f < 3; ++f) {
      // The pair's second pixel is raised by half a step of the field: a
      // dither between the two.
      const int32_t up = std::min(255, level + (1 << (7 - std::min(7, fieldWidth[f]))));
      // With a 5-bit field, level 150 has up = 154, so the first pixel gets 18 and the second 19.
      uint32_t entry = uint32_t(level >> (8 - fieldWidth[f])) << fieldShift[f];
      if (pairs) entry |= (uint32_t(up >> (8 - fieldWidth[f])) << fieldShift[f]) << 16;
      // As in the normal tables, one of the three carries the top bits.
      levelTables[f][k] = entry | (f == 0 ? topBits : 0u);
    }
  }
  // Indexed by the low byte of a chroma sample and read as signed. The division by 1.164 offsets
  // the factor already built into the level tables, to which these values are added as index
  // steps.
  for (int32_t i = 0; i < 256; ++i) {
    const float c = static_cast<float>(static_cast<int8_t>(static_cast<uint8_t>(i)));
    crRed[i] = static_cast<int16_t>(c * 1.596f / 1.164f);
    crGreen[i] = static_cast<int16_t>(c * 0.813f / 1.164f);
    cbGreen[i] = static_cast<int16_t>(c * 0.391f / 1.164f);
    cbBlue[i] = static_cast<int16_t>(c * 2.018f / 1.164f);
  }
}

// Returns false with a reason when a frame cannot be decoded, and the displayed picture stays as
// it was. The header is checked in full before a buffer is allocated or any decoding state
// changes.
bool MovieDecoder::decodeFrame(const uint8_t* data, size_t length, char* reason, size_t room) {
  if (length < size_t{kFrameHeaderBytes}) {
    setReason(reason, room, "MovieDecoder::decodeFrame - frame of %d bytes", static_cast<int32_t>(length));
    return false;
  }
  if (length - kFrameHeaderBytes > size_t{kMaxBitstreamBytes}) {
    setReason(reason, room, "MovieDecoder::decodeFrame - frame of %d bytes is too long",
              static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)));
    return false;
  }
  // Both sides are little-endian 16-bit values. They must be multiples of 16 because the loops
  // below write whole macroblocks.
  const int32_t width = static_cast<int16_t>(data[0] | data[1] << 8);
  const int32_t height = static_cast<int16_t>(data[2] | data[3] << 8);
  const int32_t frameQuality = data[4];
  const uint8_t flags = data[7];
  if (width <= 0 || height <= 0 || width % 16 != 0 || height % 16 != 0 || width > kMaxSide || height > kMaxSide) {
    setReason(reason, room, "MovieDecoder::decodeFrame - bad frame size %d x %d", width, height);
    return false;
  }
  // The first frame fixes the buffer size and the row pitch. Both buffers start zeroed, so a copy
  // command in that frame reads defined pixels.
  if (!buffers[0]) {
    const size_t bytes = size_t(width) * size_t(bytesPerPixel()) * size_t(height);
    for (uint8_t*& buffer : buffers) {
      buffer = static_cast<uint8_t*>(MemoryManager::alloc(bytes, MM_HERE));
      if (!buffer) {
        setReason(reason, room, "MovieDecoder::decodeFrame - no memory for %d x %d", width, height);
        // One of the two buffers may already exist here; release drops it, so the next call starts
        // again from nothing.
        release();
        return false;
      }
      std::memset(buffer, 0, bytes);
    }
    frameWidth = width;
    frameHeight = height;
    rowBytes = width * bytesPerPixel();
    target = buffers[0];
    displayedBuffer = buffers[1];
    image.pixels = displayedBuffer;
    image.width = width;
    image.height = height;
  } else if (width > frameWidth || height > frameHeight) {
    // A later frame may be smaller, in which case it fills the top left part with the row pitch
    // unchanged. Either side being larger would write past the buffer's rows or its end.
    setReason(reason, room, "MovieDecoder::decodeFrame - frame %d x %d larger than the first %d x %d", width, height,
              frameWidth, frameHeight);
    return false;
  }
  quality = frameQuality;
  alternative = (flags & kFlagAlternative) ? 1 : 0;
  noCopies = (flags & kFlagNoCopies) ? 1 : 0;
  // The table depends on quality alone, so it is rebuilt only when a frame changes it.
  if (quantiserQuality != quality) {
    quantiserTable(quality, q);
    quantiserQuality = quality;
  }

  // The words of the bitstream in this machine's order, zeros behind.
  const size_t streamBytes = length - kFrameHeaderBytes;
  const size_t wordCount = (streamBytes + 3) / 4;
  // Clears the whole array and not just the part in use: words left by a longer frame would
  // otherwise be read as codes behind a shorter one.
  std::memset(words, 0, sizeof words);
  const uint8_t* stream = data + kFrameHeaderBytes;
  for (size_t w = 0; w < wordCount; ++w) {
    uint32_t value = 0;
    for (size_t b = 0; b < 4; ++b) {
      const size_t at = 4 * w + b;
      // The stream is made of little-endian words: the bytes 01 02 03 04 become 0x04030201, and
      // since peekBits starts at the top bit, the byte 04 is read first.
      if (at < streamBytes) value |= uint32_t{stream[at]} << (8 * b);
    }
    words[w] = value;
  }
  bitPos = 0;
  bitLimit = static_cast<uint32_t>(streamBytes * 8);
  // DC prediction starts afresh in each frame. What carries over from one frame to the next is the
  // displayed picture, through the copy commands.
  dcPredictor[0] = dcPredictor[1] = dcPredictor[2] = 0;

  const uint8_t* displayed = displayedBuffer;
  const int32_t pixelBytes = bytesPerPixel();
  for (int32_t y = 0; y < height; y += 16) {
    for (int32_t x = 0; x < width; x += 16) {
      // The leading bit chooses between copy and coded macroblock. A frame with noCopies set has
      // no such bit, so the test order matters: getBits must not run then.
      if (!noCopies && getBits(1) == 1) {
        getBits(1);
        const int32_t h = static_cast<int32_t>(getBits(4));
        const int32_t v = static_cast<int32_t>(getBits(4));
        // Offsets 0 to 7 point left or up and 8 to 15 point right or down: 3 gives -3, 13 gives +3
        // and 8 gives +8. The reach is therefore -7 to +8 pixels.
        const int32_t sx = x + (h < 8 ? -h : 16 - h);
        const int32_t sy = y + (v < 8 ? -v : 16 - v);
        if (bitPos > bitLimit) {
          setReason(reason, room, "MovieDecoder::decodeFrame - the bitstream ends in macroblock (%d, %d)", x, y);
          return false;
        }
        if (sx < 0 || sy < 0 || sx + 16 > width || sy + 16 > height) {
          // The source has to lie wholly within the current frame, whose size may be below that of
          // the buffer.
          setReason(reason, room, "MovieDecoder::decodeFrame - copy from (%d, %d) outside the %d x %d picture",
                    sx, sy, width, height);
          return false;
        }
        // The source is the displayed buffer and not the one being filled, so macroblocks already
        // written in this frame do not affect the copy.
        for (int32_t row = 0; row < 16; ++row)
          std::memcpy(target + size_t(y + row) * rowBytes + size_t(x) * pixelBytes,
                      displayed + size_t(sy + row) * rowBytes + size_t(sx) * pixelBytes, size_t(16) * pixelBytes);
        continue;
      }
      if (!decodeMacroblock(x, y, width, reason, room)) return false;
    }
  }
  // Reached only when each macroblock succeeded. A failed frame leaves its partial picture in
  // target, which the next frame writes over. After the swap the new picture is also the source
  // for the next frame's copies.
  std::swap(target, displayedBuffer);
  image.pixels = displayedBuffer;
  ++framesDecoded;
  return true;
}

bool MovieDecoder::decodeMacroblock(int32_t x, int32_t y, int32_t, char* reason, size_t room) {
  // Places the four luma blocks in the 16 x 16 area: 8 is eight samples to the right, 128 is eight
  // rows of 16 down, and 136 is both.
  static constexpr int32_t kLumaOffsets[4] = {0, 8, 128, 136};
  bool good = true;
  // The blocks come in the order of four luma, Cb, Cr. Decoding stops at the first bad one, since
  // the position of the next block is then unknown.
  for (int32_t b = 0; b < 4 && good; ++b) good = decodeBlock(0, lumaSamples + kLumaOffsets[b], 16, reason, room);
  if (good) good = decodeBlock(1, cbSamples, 8, reason, room);
  if (good) good = decodeBlock(2, crSamples, 8, reason, room);
  // Codes read from the zeros behind the stream: the stream ended early.
  if (bitPos > bitLimit) {
    // Tested before good, so that a block which failed on the zeros behind the stream is reported
    // as an early end; this message replaces the one from decodeBlock.
    setReason(reason, room, "MovieDecoder::decodeFrame - the bitstream ends in macroblock (%d, %d)", x, y);
    return false;
  }
  if (!good) return false;
  if (alternative) {
    convertAlternative(x, y);
  } else {
    convertNormal(x, y);
  }
  return true;
}

// Decodes one 8 x 8 block: a DC difference, then run and level pairs up to the end-of-block code,
// then the inverse transform into samples. One block reads at most 16 bits for DC and 64 escapes
// of 28 bits, 1808 bits or about 57 words, which the zero words can hold.
bool MovieDecoder::decodeBlock(int32_t component, int32_t* samples, int32_t stride, char* reason, size_t room) {
  // A block never starts beyond the zeros behind the stream.
  if (bitPos > bitLimit) {
    setReason(reason, room, "MovieDecoder::decodeFrame - the bitstream ends before a block at bit %d",
              static_cast<int32_t>(bitPos));
    return false;
  }
  const AcTables& tables = acTables();
  // Cb and Cr share one code table, but each component has its own predictor.
  const uint8_t* dc = (component == 0 ? tables.dcLuma : tables.dcChroma)[peekBits(8)];
  if (dc[1] == 0) {
    setReason(reason, room, "MovieDecoder::decodeFrame - no DC size code at bit %d", static_cast<int32_t>(bitPos));
    return false;
  }
  bitPos += dc[1];
  const int32_t size = dc[0];
  if (size != 0) {
    const auto bits = static_cast<int32_t>(getBits(size));
    // A leading 0 bit marks a negative difference: with size 3, the bits 101 give 5 and 010 gives
    // 2 - 7 = -5. Size 0 means no change and has no bits to read.
    const int32_t difference = (bits >> (size - 1)) ? bits : bits - ((1 << size) - 1);
    dcPredictor[component] = wrapAdd(dcPredictor[component], difference);
  }
  std::memset(coefficients, 0, sizeof coefficients);
  coefficients[0] = wrapMul(dcPredictor[component], q[0]);
  // k is the scan position of the last coefficient set; it starts on the DC term.
  int32_t k = 0;
  for (;;) {
    const uint32_t window = peekBits(16);
    const int32_t lz = window == 0 ? 16 : std::countl_zero(static_cast<uint16_t>(window));
    // No code has more than 11 leading zeros, so a window of zeros has maxLength 0 and ends the
    // block with an error. This also stops decoding soon after a stream that ends early.
    const int32_t maxLength = tables.maxLength[lz];
    if (maxLength == 0) {
      setReason(reason, room, "MovieDecoder::decodeFrame - no AC code at bit %d", static_cast<int32_t>(bitPos));
      return false;
    }
    // Drops the zeros and the first one bit, and keeps what is left of the longest code. A window
    // starting 0101 has one leading zero and maxLength 4, so the index is 5 & 3 = 1, the entry for
    // run 2 and level 1.
    const uint32_t index = (window >> (16 - maxLength)) & ((1u << (maxLength - lz - 1)) - 1);
    const AcEntry& entry = tables.entries[tables.offset[lz] + int32_t(index)];
    if (entry.kind == kInvalid) {
      setReason(reason, room, "MovieDecoder::decodeFrame - no AC code at bit %d", static_cast<int32_t>(bitPos));
      return false;
    }
    // Advances by the code's own length, not by the group's longest, so the bits behind a short
    // code remain for the next read.
    bitPos += entry.length;
    if (entry.kind == kEndOfBlock) break;
    int32_t run;
    int32_t level;
    if (entry.kind == kEscape) {
      // An escape carries a 6-bit run and a signed 8-bit level. The bytes 0 and 0x80 announce a
      // second byte for larger levels: 0x00 0xC8 gives 200, and 0x80 0x38 gives 56 - 256 = -200.
      run = static_cast<int32_t>(getBits(6));
      const uint32_t byte = getBits(8);
      if (byte == 0) {
        level = static_cast<int32_t>(getBits(8));
      } else if (byte == 0x80) {
        level = static_cast<int32_t>(getBits(8)) - 256;
      } else {
        level = static_cast<int8_t>(byte);
      }
    } else {
      run = entry.run;
      level = entry.level;
      if (getBits(1)) level = -level;
    }
    // The run counts the zero coefficients skipped: from k = 0, a run of 2 leads to k = 3. The
    // check must come before kScan is read, since an escape can carry k as far as 127.
    k += run + 1;
    if (k > 63) {
      setReason(reason, room, "MovieDecoder::decodeFrame - the scan runs past 63 (%d)", k);
      return false;
    }
    const int32_t position = kScan[k];
    // Both tables use the transposed position, not the scan order. The product includes the
    // prescale factor, so transform8 can take it directly.
    coefficients[position] = wrapMul(level, q[position]);
  }
  inverseDct(coefficients, samples, stride);
  return true;
}

// Writes one macroblock by adding three table entries per pixel. Each chroma sample serves a 2 x 2
// square of pixels, hence r / 2 and i / 2. The mask maps the signed samples -64 to 63 onto the
// table indexes: -10 becomes 118.
void MovieDecoder::convertNormal(int32_t x, int32_t y) {
  const bool pairs = (image.flags & kGLImagePixelPairs) != 0;
  for (int32_t r = 0; r < 16; ++r) {
    const int32_t* luma = lumaSamples + 16 * r;
    const int32_t* cb = cbSamples + 8 * (r / 2);
    const int32_t* cr = crSamples + 8 * (r / 2);
    uint8_t* row = target + size_t(y + r) * rowBytes;
    if (pairs) {
      // With pairs, one picture sample becomes 32 bits, two 16-bit display pixels. The lower half
      // was rounded and the upper one truncated in setup, which gives a dither between the two.
      auto* out = reinterpret_cast<uint32_t*>(row) + x;
      for (int32_t i = 0; i < 16; ++i)
        out[i] = yTable[luma[i] & 0x7f] + cbTable[cb[i / 2] & 0x7f] + crTable[cr[i / 2] & 0x7f];
    } else {
      auto* out = reinterpret_cast<uint16_t*>(row) + x;
      for (int32_t i = 0; i < 16; ++i)
        out[i] = static_cast<uint16_t>(yTable[luma[i] & 0x7f] + cbTable[cb[i / 2] & 0x7f] + crTable[cr[i / 2] & 0x7f]);
    }
  }
}

// Writes one macroblock through the level tables. Here the chroma offsets are added to the luma
// index, and the clamped index, not a mask, keeps the lookup within the 512 entries.
void MovieDecoder::convertAlternative(int32_t x, int32_t y) {
  const bool pairs = (image.flags & kGLImagePixelPairs) != 0;
  auto index = [](int32_t k) { return std::clamp(k, 0, 511); };
  for (int32_t r = 0; r < 16; ++r) {
    const int32_t* luma = lumaSamples + 16 * r;
    const int32_t* cb = cbSamples + 8 * (r / 2);
    const int32_t* cr = crSamples + 8 * (r / 2);
    uint8_t* row = target + size_t(y + r) * rowBytes;
    for (int32_t i = 0; i < 16; ++i) {
      const int32_t yy = std::clamp(luma[i], -1024, 1024);
      const int32_t crByte = cr[i / 2] & 0xff;
      const int32_t cbByte = cb[i / 2] & 0xff;
      // The constants cancel the chroma midpoint of 64: there the offsets are 87 for red, 44 and
      // 21 for green and 110 for blue, so the indexes are 183, 185 and 183 plus luma, nearly equal
      // and thus grey. Luma 64 then gives red entry 247, a level of 129 at colour 100.
      const uint32_t pixel = redTable[index(96 + yy + crRed[crByte])] +
                             greenTable[index(250 + yy - crGreen[crByte] - cbGreen[cbByte])] +
                             blueTable[index(73 + yy + cbBlue[cbByte])];
      if (pairs) {
        reinterpret_cast<uint32_t*>(row)[x + i] = pixel;
      } else {
        // Without pairs, setup left the upper half empty but for the top bit of a 15-bit format,
        // and the cast drops it.
        reinterpret_cast<uint16_t*>(row)[x + i] = static_cast<uint16_t>(pixel);
      }
    }
  }
}
