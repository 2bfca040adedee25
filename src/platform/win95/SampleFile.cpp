/*
 * Turns an IFF sample file into PCM in memory, either copied as it stands or decoded from 4-bit
 * ADPCM. read takes the chunks in file order and fills the caller's image as it goes; its failures
 * leave through refuse, which empties the image and formats the reason. For compressed data it
 * asks compressedBytesNeeded how much to load, then decodeCxa splits the blocks into codes and
 * passes each to decodeSample with its channel's history. Nothing is kept between calls, so all
 * state lives in the image and the Iff.
 */
#include "platform/win95/SampleFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"

// Counts are cleared along with the pointers, so the image reads as empty and can be filled again.
// The format is left alone; read resets that itself.
void SampleImage::release() {
  MemoryManager::free(cues);
  MemoryManager::free(data);
  cues = nullptr;
  data = nullptr;
  cueCount = 0;
  dataLength = 0;
}

namespace SampleFile {

namespace {

// Declared apart from its body because the attribute may not follow the declarator of a
// definition. It has the compiler check the arguments from the fifth on against the format in the
// fourth.
bool refuse(SampleImage& image, char* reason, int32_t room, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Returns false in every case, so that read can release, report and return in one statement. The
// variadic arguments are copied before the body runs, so a caller may pass image.dataLength or a
// cue although release then clears them.
bool refuse(SampleImage& image, char* reason, int32_t room, const char* format, ...) {
  image.release();
  if (reason && room > 0) {
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf cuts a long message to fit room and still writes the terminator.
    std::vsnprintf(reason, size_t(room), format, arguments);
    va_end(arguments);
  }
  return false;
}

// Writes the low byte first whatever the host's byte order. Going through the unsigned type keeps
// sign bits out of the shift: -2 is 0xfffe and is stored as fe, ff.
void putSample(uint8_t* out, int16_t sample) {
  const auto bits = static_cast<uint16_t>(sample);
  out[0] = static_cast<uint8_t>(bits & 0xff);
  out[1] = static_cast<uint8_t>(bits >> 8);
}

// Reads four bits as two's complement: 7 stays 7, 8 becomes -8 and 15 becomes -1.
int32_t nibbleCode(uint32_t nibble) {
  return nibble >= 8 ? static_cast<int32_t>(nibble) - 16 : static_cast<int32_t>(nibble);
}

}  // namespace

// s1 is the channel's last output and s2 the one before, so each channel needs its own pair and
// its codes must arrive in order. With filter 0 and shift 0, code 1 gives 1048576 + 128, which
// shifted down by 8 is 4096; code -8 gives -32768.
int16_t decodeSample(int32_t code, int32_t filter, int32_t shift, int32_t& s1, int32_t& s2) {
  // The code in the top four bits of a 32-bit word, shifted down
  // arithmetically: code x 2^(28 - shift - 8), rounded toward minus infinity.
  const auto placed = static_cast<int32_t>(static_cast<uint32_t>(code) << 28);
  // The sum is in 256ths, so adding 128 makes the later shift by 8 round to nearest. Both history
  // values are held to 16 bits, which keeps the products well inside 32 bits.
  const int32_t t = (placed >> (shift + 8)) + kFilterK0[filter] * s1 + kFilterK1[filter] * s2 + 128;
  const int32_t out = std::clamp(t >> 8, -32768, 32767);
  // The old s1 must move to s2 before it is overwritten. The clamped value is what enters the
  // history, not t.
  s2 = s1;
  s1 = out;
  return static_cast<int16_t>(out);
}

// Whole blocks count at their packed size and the remainder byte for byte, because decodeCxa
// copies it undecoded. Mono length 60 is one block of 15 plus 4, so 19; stereo length 230 is two
// blocks of 30 plus 6, so 66.
uint64_t compressedBytesNeeded(uint32_t length, int32_t channels) {
  if (channels == 2) return uint64_t{length / kStereoBlockOutput} * kStereoBlockBytes + length % kStereoBlockOutput;
  return uint64_t{length / kMonoBlockOutput} * kMonoBlockBytes + length % kMonoBlockOutput;
}

DecodeResult decodeCxa(const uint8_t* input, uint32_t inputLength, int32_t channels, uint8_t* out,
                       uint32_t length, int32_t* badFilter) {
  // This one check covers the reads below: the blocks and the tail together use exactly this many
  // bytes, so the loops carry no bounds tests.
  if (compressedBytesNeeded(length, channels) > inputLength) return DecodeResult::kShortInput;
  // The history starts at zero and runs on across block edges. Mono uses only the left pair.
  int32_t left1 = 0, left2 = 0, right1 = 0, right2 = 0;
  if (channels == 2) {
    const uint32_t blocks = length / kStereoBlockOutput;
    for (uint32_t block = 0; block < blocks; ++block) {
      const uint8_t* in = input + size_t{block} * kStereoBlockBytes;
      const int32_t leftFilter = in[0] >> 4;
      const int32_t rightFilter = in[0] & 0x0f;
      const int32_t leftShift = in[1] >> 4;
      const int32_t rightShift = in[1] & 0x0f;
      // A four-bit field can hold up to 15 while the coefficient tables have four entries, so both
      // filters are checked before either indexes them. Blocks before a bad one have already been
      // written to out.
      for (int32_t filter : {leftFilter, rightFilter}) {
        if (filter >= kFilterCount) {
          if (badFilter) *badFilter = filter;
          return DecodeResult::kBadFilter;
        }
      }
      uint8_t* to = out + size_t{block} * kStereoBlockOutput;
      for (int32_t frame = 0; frame < kSamplesPerBlock; ++frame) {
        // One byte holds one frame, left in the high half and right in the low half, so 28 bytes
        // after the 2-byte header become 28 x 4 = 112 bytes.
        const uint8_t codes = in[2 + frame];
        putSample(to + 4 * frame, decodeSample(nibbleCode(codes >> 4), leftFilter, leftShift, left1, left2));
        putSample(to + 4 * frame + 2, decodeSample(nibbleCode(codes & 0x0f), rightFilter, rightShift, right1, right2));
      }
    }
    // An output remainder shorter than a block is stored in the input as plain bytes and is
    // copied, not decoded.
    const uint32_t tail = length % kStereoBlockOutput;
    if (tail > 0) std::memcpy(out + size_t{blocks} * kStereoBlockOutput, input + size_t{blocks} * kStereoBlockBytes, tail);
    return DecodeResult::kOk;
  }
  const uint32_t blocks = length / kMonoBlockOutput;
  for (uint32_t block = 0; block < blocks; ++block) {
    const uint8_t* in = input + size_t{block} * kMonoBlockBytes;
    // Mono fits filter and shift into a single header byte, so its codes start at byte 1, not 2.
    const int32_t filter = in[0] >> 4;
    const int32_t shift = in[0] & 0x0f;
    if (filter >= kFilterCount) {
      if (badFilter) *badFilter = filter;
      return DecodeResult::kBadFilter;
    }
    uint8_t* to = out + size_t{block} * kMonoBlockOutput;
    // Here a byte holds two successive samples of the one channel, high half first. The second
    // call uses the history the first has just updated, so the two must not be swapped. 14 bytes
    // give 14 x 4 = 56.
    for (int32_t pair = 0; pair < kSamplesPerBlock / 2; ++pair) {
      const uint8_t codes = in[1 + pair];
      putSample(to + 4 * pair, decodeSample(nibbleCode(codes >> 4), filter, shift, left1, left2));
      putSample(to + 4 * pair + 2, decodeSample(nibbleCode(codes & 0x0f), filter, shift, left1, left2));
    }
  }
  const uint32_t tail = length % kMonoBlockOutput;
  if (tail > 0) std::memcpy(out + size_t{blocks} * kMonoBlockOutput, input + size_t{blocks} * kMonoBlockBytes, tail);
  return DecodeResult::kOk;
}

bool read(Iff& iff, int32_t number, SampleImage& image, char* reason, int32_t room) {
  // Frees whatever an earlier read left, so the image must have been initialised before it is
  // passed in.
  image.release();
  image.format = host::WaveFormat{};
  if (reason && room > 0) reason[0] = '\0';
  if (!iff.seekForm(iffTag("SAMP"), 0))
    return refuse(image, reason, room, "Sample::load - sample #%d has no FORM SAMP", number);
  if (!iff.seekChunk(iffTag("FRMT"), 0))
    return refuse(image, reason, room, "Sample::load - sample #%d has no FRMT", number);
  host::WaveFormat& format = image.format;
  format.formatTag = iff.readUint16();
  format.channels = iff.readUint16();
  format.samplesPerSec = iff.readUint32();
  format.avgBytesPerSec = iff.readUint32();
  format.blockAlign = iff.readUint16();
  format.extraSize = kFormatExtraSize;
  iff.exitChunk();
  if (format.formatTag != kFormatPcm)
    return refuse(image, reason, room, "Sample::load - sample #%d has format tag %d, not PCM", number,
                  int(format.formatTag));
  if (format.channels != 1 && format.channels != 2)
    return refuse(image, reason, room, "Sample::load - sample #%d has %d channels", number, int(format.channels));
  // The channel check above keeps this division from meeting a zero. A block align of 4 with 2
  // channels gives 16 bits.
  format.bitsPerSample = static_cast<uint16_t>(format.blockAlign * 8 / format.channels);
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
    return refuse(image, reason, room, "Sample::load - sample #%d has %d bits per sample", number,
                  int(format.bitsPerSample));

  if (iff.seekChunk(iffTag("LOOP"), 0)) {
    const int32_t count = iff.getChunkElementCount(4);
    if (count > 0) {
      image.cues = static_cast<uint32_t*>(MemoryManager::alloc(size_t(count) * 4, MM_HERE));
      if (!image.cues) return refuse(image, reason, room, "Sample::load - no memory for %d cues", count);
      // The cues are only stored here; they can't be checked until the data length is known, at
      // the end of read.
      for (int32_t i = 0; i < count; ++i) image.cues[i] = iff.readUint32();
      image.cueCount = static_cast<uint32_t>(count);
    }
    iff.exitChunk();
  }
  // Zero also stands for a missing LENG, so a LENG of 0 is refused the same way once there is no
  // DATA chunk.
  int32_t lengthGiven = 0;
  if (iff.seekChunk(iffTag("LENG"), 0)) {
    lengthGiven = iff.readInt32();
    iff.exitChunk();
  }

  if (iff.seekChunk(iffTag("DATA"), 0)) {
    image.dataLength = static_cast<uint32_t>(iff.getChunkLength());
    // An empty DATA chunk is accepted and leaves data null with a length of 0.
    if (image.dataLength > 0) {
      image.data = static_cast<uint8_t*>(MemoryManager::alloc(image.dataLength, MM_HERE));
      if (!image.data)
        return refuse(image, reason, room, "Sample::load - no memory for the %u bytes of sample #%d",
                      image.dataLength, number);
      iff.readBytes(static_cast<int32_t>(image.dataLength), image.data);
    }
    iff.exitChunk();
  } else {
    if (lengthGiven == 0) return refuse(image, reason, room, "Sample::load !rawLengthGiven for sample #%d", number);
    if (format.bitsPerSample != 16)
      return refuse(image, reason, room, "Sample::load - compressed sample #%d is not 16-bit", number);
    if (!iff.seekChunk(iffTag("C XA"), 0))
      return refuse(image, reason, room, "Sample::load - sample #%d has neither DATA nor C XA", number);
    const auto length = static_cast<uint32_t>(lengthGiven);
    const auto chunkLength = static_cast<uint32_t>(iff.getChunkLength());
    const uint64_t needed = compressedBytesNeeded(length, format.channels);
    // The sign is tested on the signed value, since a negative LENG turns into a huge unsigned
    // length: -1 becomes 4294967295.
    if (lengthGiven < 0 || needed > chunkLength) {
      iff.exitChunk();
      return refuse(image, reason, room, "Sample::load - compressed sample #%d needs %llu bytes for LENG %d, C XA holds %u",
                    number, static_cast<unsigned long long>(needed), lengthGiven, chunkLength);
    }
    // Loads only the bytes the decoder will use, even when the chunk is longer. With no
    // destination given, readBytes returns a buffer that must be freed here.
    auto* compressed = static_cast<uint8_t*>(iff.readBytes(static_cast<int32_t>(needed), nullptr));
    iff.exitChunk();
    image.data = static_cast<uint8_t*>(MemoryManager::alloc(length, MM_HERE));
    if (!image.data || (needed > 0 && !compressed)) {
      // refuse frees only what the image owns, so the compressed buffer has to go first.
      MemoryManager::free(compressed);
      return refuse(image, reason, room, "Sample::load - no memory for the %u bytes of sample #%d", length, number);
    }
    image.dataLength = length;
    int32_t badFilter = 0;
    const DecodeResult result =
        decodeCxa(compressed, static_cast<uint32_t>(needed), format.channels, image.data, length, &badFilter);
    // Freed before the result is looked at, so success and failure both drop it.
    MemoryManager::free(compressed);
    if (result == DecodeResult::kBadFilter)
      return refuse(image, reason, room, "Sample::load - compressed sample #%d uses filter %d of %d", number, badFilter,
                    kFilterCount);
    if (result != DecodeResult::kOk)
      return refuse(image, reason, room, "Sample::load - compressed sample #%d is short", number);
  }

  // Runs for plain and decoded data alike. A cue exactly at the end is allowed: with 1000 bytes,
  // 1000 passes and 1001 is refused.
  for (uint32_t i = 0; i < image.cueCount; ++i) {
    if (image.cues[i] > image.dataLength)
      return refuse(image, reason, room, "Sample::load - cue %u of sample #%d at %u lies past its %u bytes", i, number,
                    image.cues[i], image.dataLength);
  }
  return true;
}

}  // namespace SampleFile
