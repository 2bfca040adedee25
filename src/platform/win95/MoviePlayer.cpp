/*
 * Streams a movie from file to screen and sound buffer. fillQueue reads blocks through one block
 * buffer: audio is decoded at once into its ring, video is copied still coded into another, and
 * the queue keeps their file order. Two read positions walk that queue. syncAudio feeds the sound
 * buffer from audioRead and uses the bytes already played to decide when promoteFrame takes a
 * frame from videoRead. draw decodes the promoted frame, frees its ring space and shows the
 * picture, so update has to run first for a new one to appear. Ring positions are byte offsets
 * from memory, not pointers.
 */
#include "platform/win95/MoviePlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/Rect.h"
#include "host/Audio.h"
#include "host/Time.h"
#include "platform/win95/Clock.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/TreeFile.h"

float MoviePlayer::movieVolume = 80.0f;
int32_t MoviePlayer::movieColour = 100;

namespace {

constexpr int32_t kReadPriority = 1;
// 128 KB are requested ahead in either case: two files get 64 KB each.
constexpr int32_t kPrebufferOneFile = 0x20000;
constexpr int32_t kPrebufferTwoFiles = 0x10000;
constexpr float kPrebufferBlocksPerSecond = 128.0f;
// Subtitles: the rectangle's margins and justification (centred both ways).
constexpr int32_t kSubtitleSide = 30;
constexpr int32_t kSubtitleHeight = 70;
constexpr int32_t kSubtitleJustify = 15;
constexpr int32_t kSubtitleSpace = 8;
// Hold waits for the audio clock in steps of this many milliseconds, at
// most this long in one update; a cursor that does not move ends the wait.
constexpr uint32_t kHoldStepMs = 2;
constexpr int32_t kHoldMaxSteps = 400;
constexpr int32_t kHoldStillSteps = 50;

// The one static area, and whether a player holds it.
alignas(16) uint8_t staticMemory[MoviePlayer::kAreaBytes];
constinit bool staticMemoryTaken = false;

// Packs the first character into the lowest byte, the same order as readU32, so a constant
// compares directly with the tag read from the file: "SCHl" becomes 0x6c484353.
constexpr uint32_t tag(const char* text) {
  return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
         uint32_t(uint8_t(text[3])) << 24;
}
constexpr uint32_t kTagHeader1 = tag("SCHl");
constexpr uint32_t kTagHeader2 = tag("SEAD");
constexpr uint32_t kTagHeader3 = tag("1SNh");
constexpr uint32_t kTagAudio1 = tag("1SNd");
constexpr uint32_t kTagAudio2 = tag("SCDl");
constexpr uint32_t kTagVideo1 = tag("pIQT");
constexpr uint32_t kTagVideo2 = tag("UV2f");

bool isHeader(uint32_t t) { return t == kTagHeader1 || t == kTagHeader2 || t == kTagHeader3; }
bool isAudio(uint32_t t) { return t == kTagAudio1 || t == kTagAudio2; }
bool isVideo(uint32_t t) { return t == kTagVideo1 || t == kTagVideo2; }

uint32_t readU32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
// The cast to 16 bits extends the sign: bytes ff ff give -1, not 65535. The ADPCM history values
// read with it can be negative.
int32_t readI16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// The copy belongs to the player, whose destructor frees it; a null name stays null.
char* copyName(const char* name) {
  if (!name) return nullptr;
  const size_t length = std::strlen(name) + 1;
  auto* copy = static_cast<char*>(MemoryManager::alloc(length, MM_HERE));
  std::memcpy(copy, name, length);
  return copy;
}

}  // namespace

// Takes effect for players constructed afterwards: the volume is applied when readHeader creates
// the sound buffer and the colour when start sets up the decoder.
void MoviePlayer::setSettings(float volume, int32_t colour) {
  movieVolume = volume;
  movieColour = colour;
}

MoviePlayer::MoviePlayer(const char* fileName, uint32_t flags, int32_t x, int32_t y) {
  // construct has to come first: start reads the header into the memory it provides, and
  // decoder.setup depends on the image flags it sets.
  construct(flags, x, y);
  videoName = copyName(fileName);
  openStreams(fileName, nullptr);
  start();
}

MoviePlayer::MoviePlayer(const char* audioFileName, const char* videoFileName, uint32_t flags, int32_t x, int32_t y) {
  construct(flags, x, y);
  // Set before start, which then also requires the second stream. From here on streams[0] is the
  // audio and streams[1] the video.
  twoFiles = 1;
  audioName = copyName(audioFileName);
  videoName = copyName(videoFileName);
  openStreams(audioFileName, videoFileName);
  start();
}

// The first live player takes the static area and a second one at the same time gets its own from
// the heap; staticArea records which, so that the destructor gives back the right one. The taken
// flag has no lock, so players have to be constructed and destroyed on one thread.
void MoviePlayer::construct(uint32_t flags, int32_t x, int32_t y) {
  if (!staticMemoryTaken) {
    staticMemoryTaken = true;
    staticArea = true;
    memory = staticMemory;
  } else {
    memory = static_cast<uint8_t*>(MemoryManager::alloc(kAreaBytes, MM_HERE));
  }
  // The area is laid out as block buffer, audio ring, video ring. Each ring starts empty, with its
  // read and write positions at its start and a block count of 0.
  audioRing = {kBlockBufferBytes, kBlockBufferBytes + kAudioRingBytes, kBlockBufferBytes, kBlockBufferBytes, 0};
  const int32_t videoStart = kBlockBufferBytes + kAudioRingBytes;
  videoRing = {videoStart, videoStart + kVideoRingBytes, videoStart, videoStart, 0};
  uint32_t imageFlags = 0;
  if (flags & kFlagCentre) {
    imageFlags |= kGLImageCenterX | kGLImageCenterY;
  } else {
    // A coordinate of 0 counts as not given, so its use flag stays clear. Centring takes
    // precedence over both coordinates.
    if (x != 0) imageFlags |= kGLImageUseX;
    if (y != 0) imageFlags |= kGLImageUseY;
  }
  if (flags & kFlagDoubleWidth) imageFlags |= kGLImagePixelPairs;
  if (flags & kFlagSkipLines) imageFlags |= kGLImageSkipLines;
  decoder.image.flags = imageFlags;
  decoder.image.x = x;
  decoder.image.y = y;
  hold = (flags & kFlagHold) ? 1 : 0;
  prebuffer = (flags & kFlagPrebuffer) ? 1 : 0;
  state = prebuffer ? kStatePrebuffering : kStatePlaying;
}

void MoviePlayer::openStreams(const char* first, const char* second) {
  streams[0] = first ? TreeFile::open(first) : -1;
  streams[1] = second ? TreeFile::open(second) : -1;
}

void MoviePlayer::start() {
  // A movie that is not there is over before it begins.
  if (streams[0] < 0 || (twoFiles && streams[1] < 0)) {
    endOfStream = 1;
    state = kStateFinished;
    return;
  }
  // Must precede any fillQueue: readBlock needs the channel count and the sound buffer found here
  // to decide whether and how to decode audio.
  readHeader();
  decoder.setup(GL::getPixelFormat(), movieColour);
  if (!prebuffer) {
    fillQueue(false);
  } else if (twoFiles) {
    // Only the file reads are started here; the queue stays empty until update calls fillQueue in
    // the prebuffering state.
    TreeFile::readAsync(streams[0], kReadPriority, 0, kPrebufferTwoFiles);
    TreeFile::readAsync(streams[1], kReadPriority, 0, kPrebufferTwoFiles);
  } else {
    TreeFile::readAsync(streams[0], kReadPriority, 0, kPrebufferOneFile);
  }
}

// Looks at the first block of streams[0] for the sound format and creates the sound buffer from
// it. If the block has no header tag or is cut short, no buffer is created. The stream is rewound
// in each case.
void MoviePlayer::readHeader() {
  uint8_t* block = memory;
  const int32_t got = TreeFile::read(streams[0], kReadPriority, block, 8);
  if (got == 8 && isHeader(readU32(block))) {
    const uint32_t length = readU32(block + 4);
    if (length < uint32_t(kMinBlockBytes) || length > uint32_t(kBlockBufferBytes)) {
      Fatal("MoviePlayer::readHeader - header block of %d bytes (%d to %d)", static_cast<int32_t>(std::min<uint32_t>(length, INT32_MAX)),
            kMinBlockBytes, kBlockBufferBytes);
      TreeFile::seek(streams[0], 0, 0);
      return;
    }
    const int32_t dataBytes = static_cast<int32_t>(length) - 8;
    if (TreeFile::read(streams[0], kReadPriority, block + 8, dataBytes) == dataBytes) {
      const uint8_t* data = block + 8;
      // The entries start after four bytes that are not read. Each is a code byte, a length and a
      // big-endian value, except for the codes handled first: ff and fe end the list, fc and fd
      // stand alone without a length.
      int32_t at = 4;
      while (at < dataBytes) {
        const uint8_t code = data[at++];
        if (code == 0xff || code == 0xfe) break;
        if (code == 0xfc || code == 0xfd) continue;
        if (at >= dataBytes) {
          Fatal("MoviePlayer::readHeader - entry 0x%02x runs past its block", code);
          break;
        }
        uint32_t n = data[at++];
        // A length byte of ff announces a four-byte big-endian length; any smaller byte is the
        // length itself.
        if (n == 0xff) {
          if (at + 4 > dataBytes) {
            Fatal("MoviePlayer::readHeader - entry 0x%02x runs past its block", code);
            break;
          }
          n = uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 | data[at + 3];
          at += 4;
        }
        // Comparing with the bytes that remain, rather than adding n to at, keeps a huge length
        // from overflowing the sum.
        if (n > uint32_t(dataBytes - at)) {
          Fatal("MoviePlayer::readHeader - entry 0x%02x runs past its block", code);
          break;
        }
        uint32_t value = 0;
        for (uint32_t i = 0; i < n; ++i) value = value << 8 | data[at + int32_t(i)];
        int32_t signedValue = static_cast<int32_t>(value);
        // Values of one to three bytes are signed and extended to 32 bits. The two bytes ac 44
        // therefore give -21436, while 00 ac 44 gives 44100. Four bytes already fill the word, and
        // an empty value is 0.
        if (n >= 1 && n <= 3) {
          const int32_t bits = static_cast<int32_t>(8 * n);
          signedValue = static_cast<int32_t>(value << (32 - bits)) >> (32 - bits);
        }
        at += static_cast<int32_t>(n);
        if (code == 0x81) bitsPerSample = signedValue;
        if (code == 0x82) sourceChannels = signedValue;
        if (code == 0x84) sampleRate = signedValue;
      }
      if (sampleRate < kMinRate || sampleRate > kMaxRate) {
        Fatal("MoviePlayer::readHeader - sample rate %d (%d to %d)", sampleRate, kMinRate, kMaxRate);
        sampleRate = kDefaultRate;
      } else {
        hasAudio = 1;
        // One second of 16-bit stereo, used as a ring: at 22050 Hz it is 88200 bytes.
        // freeAudioSpace and audioFill wrap their positions at this size.
        audioBufferBytes = sampleRate * 4;
        // The decoder writes 16-bit stereo whatever the header says.
        host::WaveFormat format;
        format.formatTag = 1;
        format.channels = static_cast<uint16_t>(outputChannels);
        format.samplesPerSec = static_cast<uint32_t>(sampleRate);
        format.bitsPerSample = 16;
        format.blockAlign = static_cast<uint16_t>(bytesPerFrame);
        format.avgBytesPerSec = static_cast<uint32_t>(sampleRate * 4);
        format.extraSize = 0;
        host::BufferDescription description;
        description.size = host::kBufferDescriptionSize;
        description.flags = host::kBufferGetCurrentPosition2 | host::kBufferCtrlVolume;
        description.bufferBytes = static_cast<uint32_t>(audioBufferBytes);
        description.format = &format;
        audioBuffer = DirectSound::createBuffer(description, nullptr);
        if (audioBuffer) {
          // The volume is set once, here; a later setSettings does not reach this buffer.
          DirectSound::device().setVolume(audioBuffer, DirectSound::volumeToAttenuation(movieVolume));
        } else {
          hasAudio = 0;
        }
      }
    }
  }
  // Back to the start, so readBlock meets the header block again and passes over it, as its tag is
  // neither audio nor video.
  TreeFile::seek(streams[0], 0, 0);
}

MoviePlayer::~MoviePlayer() {
  if (audioBuffer) {
    DirectSound::device().stop(audioBuffer);
    DirectSound::device().releaseBuffer(audioBuffer);
    audioBuffer = nullptr;
  }
  videoRead = audioRead = write = 0;
  for (int32_t& stream : streams) {
    if (stream >= 0) TreeFile::close(stream);
    stream = -1;
  }
  // Appended files that were not reached still have open handles, so each is closed along with its
  // node.
  while (ChainNode* node = chain) {
    chain = node->next;
    if (node->handle >= 0) TreeFile::close(node->handle);
    MemoryManager::free(node);
  }
  MemoryManager::free(videoName);
  MemoryManager::free(audioName);
  subtitles = nullptr;
  subtitleFont = nullptr;
  decoder.release();
  if (staticArea) {
    staticMemoryTaken = false;
  } else {
    MemoryManager::free(memory);
  }
  memory = nullptr;
}

// draw shows subtitles only when both the font and the section were found, so either one missing
// turns them off.
void MoviePlayer::setSubtitles(const char* languageFile, const char* fontName, int32_t r, int32_t g, int32_t b) {
  subtitleFont = LanguageManager::getFont(fontName, r, g, b);
  if (subtitleFont) {
    subtitleFont->setProportional(true);
    subtitleFont->setDrawAlpha(1);
    subtitleFont->setSpaceAdvance(kSubtitleSpace);
  }
  subtitles = LanguageManager::loadSection(languageFile, nullptr, 0, true, false);
}

// Opens the file now and puts it at the tail, so files play in the order they were appended. A
// file that cannot be opened is left out without a report. Only fillQueue's one-file case takes
// nodes from this list.
void MoviePlayer::appendFile(const char* fileName) {
  const int32_t handle = TreeFile::open(fileName);
  if (handle < 0) return;
  auto* node = static_cast<ChainNode*>(MemoryManager::alloc(sizeof(ChainNode), MM_HERE));
  node->handle = handle;
  node->next = nullptr;
  ChainNode** last = &chain;
  while (*last) last = &(*last)->next;
  *last = node;
}

// Walks the block headers of streams[0] from the start, seeking over the contents, and puts the
// position back afterwards so playback is not disturbed. Appended files are not counted.
int32_t MoviePlayer::countFrames() {
  if (streams[0] < 0) return 0;
  const int32_t position = TreeFile::tell(streams[0]);
  TreeFile::seek(streams[0], 0, 0);
  int32_t frames = 0;
  uint8_t header[8];
  while (TreeFile::read(streams[0], kReadPriority, header, 8) == 8) {
    const uint32_t length = readU32(header + 4);
    // A length below the minimum also has to stop the walk, since the seek by length - 8 could
    // otherwise stand still or go backwards.
    if (length < uint32_t(kMinBlockBytes) || length > uint32_t(kBlockBufferBytes)) break;
    if (isVideo(readU32(header))) ++frames;
    const int32_t at = TreeFile::tell(streams[0]);
    // A seek that does not land exactly past the block means the file ends inside it, and the walk
    // stops.
    if (TreeFile::seek(streams[0], static_cast<int32_t>(length) - 8, 1) != at + static_cast<int32_t>(length) - 8) break;
  }
  TreeFile::seek(streams[0], position, 0);
  return frames;
}

// --- The rings and the queue.

int32_t MoviePlayer::ringAlloc(Ring& ring, int32_t bytes) {
  // A length word in front; whole words keep the decoded samples aligned.
  const int32_t need = (bytes + 4 + 3) & ~3;
  // An empty ring starts over at its beginning, which gives the next block the longest unbroken
  // space.
  if (ring.blocks == 0) ring.read = ring.write = ring.start;
  int32_t at;
  if (ring.write >= ring.read) {
    // Blocks are not split over the end, because users read them as one piece; if the tail is too
    // short it is left unused and the block goes to the start. The comparisons are strict for a
    // reason: write >= read is taken as the unwrapped case, so a wrapped write that caught up with
    // read would make a full ring look free.
    if (ring.write + need < ring.end) {
      at = ring.write;
    } else if (ring.start + need < ring.read) {
      at = ring.start;
    } else {
      return -1;
    }
  } else if (ring.write + need < ring.read) {
    at = ring.write;
  } else {
    return -1;
  }
  // The stored size includes the length word and the padding: 10 bytes take 16, and 1120 take
  // 1124. ringRelease needs it to find the block's end.
  std::memcpy(memory + at, &need, 4);
  ring.write = at + need;
  ++ring.blocks;
  return at + 4;
}

// Takes the offset that ringAlloc returned and moves read to the end of that block. Everything
// allocated before it then counts as free, so releases have to follow the order of allocation.
void MoviePlayer::ringRelease(Ring& ring, int32_t offset) {
  int32_t need = 0;
  std::memcpy(&need, memory + offset - 4, 4);
  ring.read = offset - 4 + need;
  if (--ring.blocks == 0) ring.read = ring.write = ring.start;
}

// The reader that is further behind sets the limit, because an entry may be overwritten only after
// both positions have passed it. The unsigned differences stay right when the counters wrap.
bool MoviePlayer::queueFull() const {
  return write - videoRead >= uint32_t(kQueueEntries - 1) || write - audioRead >= uint32_t(kQueueEntries - 1);
}

bool MoviePlayer::videoQueued() const {
  for (uint32_t i = videoRead; i != write; ++i)
    if (queue[i % kQueueEntries].type == kTypeVideo) return true;
  return false;
}

// Reads one block and queues it. When the ring has no room the block stays in the block buffer
// with blockPending set, and the next call tries it again without reading the file.
int32_t MoviePlayer::readBlock(int32_t stream) {
  const int32_t handle = streams[stream];
  uint8_t* block = memory;
  if (!blockPending) {
    const int32_t got = TreeFile::read(handle, kReadPriority, block, 8);
    // Nothing read at a block boundary is the normal end; one to seven bytes are a header cut
    // short.
    if (got == 0) return kEnd;
    if (got < 8) return kReadError;
    const uint32_t length = readU32(block + 4);
    if (length < uint32_t(kMinBlockBytes) || length > uint32_t(kBlockBufferBytes)) {
      Fatal("MoviePlayer::readBlock - block '%.4s' of %d bytes (%d to %d)", reinterpret_cast<const char*>(block),
            static_cast<int32_t>(std::min<uint32_t>(length, INT32_MAX)), kMinBlockBytes, kBlockBufferBytes);
      return kReadError;
    }
    const int32_t rest = static_cast<int32_t>(length) - 8;
    if (TreeFile::read(handle, kReadPriority, block + 8, rest) != rest) return kReadError;
    blockPending = 1;
    pendingLength = static_cast<int32_t>(length);
  }
  const uint32_t blockTag = readU32(block);
  if (isAudio(blockTag)) {
    // Without a sound buffer the audio is never played: it is not kept.
    if (!audioBuffer || (sourceChannels != 1 && sourceChannels != 2)) {
      blockPending = 0;
      return kSkipped;
    }
    if (pendingLength < kMinAudioBlockBytes) {
      Fatal("MoviePlayer::readBlock - audio block of %d bytes (at least %d)", pendingLength, kMinAudioBlockBytes);
      blockPending = 0;
      return kReadError;
    }
    const int32_t groupBytes = sourceChannels == 2 ? MovieDecoder::kStereoGroupBytes : MovieDecoder::kMonoGroupBytes;
    // Rounded down to whole groups; a shorter remainder is dropped. With 316 coded bytes of
    // stereo, 10 groups of 30 are used, which decode to 280 frames or 1120 bytes.
    const int32_t groups = (pendingLength - kMinAudioBlockBytes) / groupBytes;
    const int32_t decodedBytes = groups * MovieDecoder::kGroupOutputBytes;
    // A block larger than the ring would get kNoRoom on each retry and hold up the stream for
    // good, so it is passed over instead.
    if (decodedBytes + 8 >= kAudioRingBytes) {
      Warning("MoviePlayer::readBlock - audio block of %d bytes decodes to more than the audio ring holds\n",
              pendingLength);
      blockPending = 0;
      return kSkipped;
    }
    const int32_t offset = ringAlloc(audioRing, decodedBytes);
    if (offset < 0) return kNoRoom;
    const uint8_t* data = block + 8;
    // The decoder's starting history: two previous samples for the left channel, then two for the
    // right. Mono uses the first two only. The coded groups follow at data + 12.
    int32_t s[4] = {readI16(data + 4), readI16(data + 6), readI16(data + 8), readI16(data + 10)};
    int32_t badFilter = 0;
    auto* out = reinterpret_cast<int16_t*>(memory + offset);
    const int32_t frames = groups * MovieDecoder::kFramesPerGroup;
    const bool good = sourceChannels == 2
                          ? MovieDecoder::decodeAdpcmStereo(frames, &s[0], &s[1], &s[2], &s[3], data + 12, out, &badFilter)
                          : MovieDecoder::decodeAdpcmMono(frames, &s[0], &s[1], data + 12, out, &badFilter);
    blockPending = 0;
    if (!good) {
      ringRelease(audioRing, offset);
      Fatal("MoviePlayer::readBlock - audio filter %d past the table", badFilter);
      return kReadError;
    }
    // The queue entry now owns the ring space; syncAudio releases it once the samples are in the
    // sound buffer.
    queue[write % kQueueEntries] = {kTypeAudio, offset, decodedBytes};
    ++write;
    audioFramesQueued += frames;
    return kAudioQueued;
  }
  if (isVideo(blockTag)) {
    const int32_t bytes = pendingLength - 8;
    const int32_t offset = ringAlloc(videoRing, bytes);
    if (offset < 0) return kNoRoom;
    // Kept in coded form, without the 8-byte block header, as decodeFrame expects it. Decoding
    // waits for draw, so a frame that is dropped costs only this copy.
    std::memcpy(memory + offset, block + 8, size_t(bytes));
    queue[write % kQueueEntries] = {kTypeVideo, offset, bytes};
    ++write;
    blockPending = 0;
    return kVideoQueued;
  }
  blockPending = 0;
  return kSkipped;
}

// Reads blocks until the queue or a ring is full, the stream ends or a bound is reached. With
// readAhead it then requests as many bytes as this call consumed, so the next call is likely to
// find them loaded.
void MoviePlayer::fillQueue(bool readAhead) {
  if (endOfStream || state == kStateFinished) return;
  const int32_t before[2] = {streams[0] >= 0 ? TreeFile::tell(streams[0]) : 0,
                             streams[1] >= 0 ? TreeFile::tell(streams[1]) : 0};
  int32_t limit = INT32_MAX;
  // While prebuffering, the blocks queued in one call are limited by the frame time: 0.05 gives
  // 6.4, cut to 6.
  if (state == kStatePrebuffering) limit = static_cast<int32_t>(kPrebufferBlocksPerSecond * Clock::frameTime());
  int32_t queued = 0;
  // A file of skipped blocks only must not hold the frame: reads are bounded.
  int32_t reads = 0;
  while (!queueFull() && !endOfStream && queued < limit && reads < 4 * kQueueEntries) {
    ++reads;
    const int32_t stream = twoFiles ? currentStream : 0;
    const int32_t result = readBlock(stream);
    // Leaves before currentStream changes, because the pending block belongs to this stream and
    // has to be retried for it.
    if (result == kNoRoom) break;
    if (result == kAudioQueued || result == kVideoQueued) ++queued;
    if (result == kEnd || result == kReadError) {
      blockPending = 0;
      if (!twoFiles) {
        // The next appended file takes over streams[0], after an error as well as at a normal end.
        // Its header is skipped like other unknown blocks, so the first file's rate and channel
        // count stay in force.
        if (chain) {
          ChainNode* node = chain;
          chain = node->next;
          TreeFile::close(streams[0]);
          streams[0] = node->handle;
          MemoryManager::free(node);
          continue;
        }
        endOfStream = 1;
        break;
      }
      // The audio file decides how long a two-file movie lasts.
      if (stream == 0) {
        endOfStream = 1;
        break;
      }
      // A short video loops for as long as the audio lasts; a video that
      // has no block at all cannot loop.
      if (TreeFile::tell(streams[1]) == 0) {
        endOfStream = 1;
        break;
      }
      TreeFile::seek(streams[1], 0, 0);
      continue;
    }
    // Blocks are taken alternately from audio and video, skipped ones included, which gives the
    // queue an interleaved order like that of a single file.
    if (twoFiles) currentStream ^= 1;
  }
  if (readAhead && !endOfStream) {
    for (int32_t s = 0; s < 2; ++s) {
      if (streams[s] < 0) continue;
      const int32_t now = TreeFile::tell(streams[s]);
      // After a rewind or a change of file the position can be lower than before; nothing is
      // requested then.
      if (now > before[s]) TreeFile::readAsync(streams[s], kReadPriority, now, now - before[s]);
    }
  }
}

// --- Playing.

void MoviePlayer::promoteFrame() {
  // The previous frame was not drawn in time: its space is freed undecoded. This has to happen
  // before currentFrame is overwritten, or the block would be lost to the ring.
  if (currentFrame >= 0) {
    ++framesDropped;
    ringRelease(videoRing, currentFrame);
  }
  const QueueEntry& entry = queue[videoRead % kQueueEntries];
  currentFrame = entry.offset;
  currentFrameBytes = entry.bytes;
  ++videoRead;
  // Dropped frames count too, which keeps the subtitles in step with the movie.
  ++frameNumber;
}

// Advances the count of played bytes by the cursor's movement and returns how much may be written.
// It has to be called more than once per buffer length, since a full turn of the cursor cannot be
// told from no movement.
int32_t MoviePlayer::freeAudioSpace() {
  uint32_t cursor = 0;
  DirectSound::device().getCurrentPosition(audioBuffer, &cursor, nullptr);
  const auto play = static_cast<int32_t>(cursor);
  if (audioStarted) {
    int32_t moved = play - lastCursor;
    // The cursor went round the end: in a buffer of 88200 bytes, from 88000 to 300 is -87700,
    // corrected to 500.
    if (moved < 0) moved += audioBufferBytes;
    audioBytesPlayed += moved;
  }
  lastCursor = play;
  // The cursor overtook what was written (an underrun): go on from it.
  if (audioBytesPlayed > audioBytesWritten) {
    audioBytesWritten = audioBytesPlayed;
    writePosition = play;
  }
  // What was written and not yet played is not free, even when the write
  // position has come round to the cursor.
  return audioBufferBytes - (audioBytesWritten - audioBytesPlayed);
}

// Writes at writePosition, or writes silence when data is null. The caller keeps bytes within the
// free space and updates audioBytesWritten itself.
void MoviePlayer::audioFill(const uint8_t* data, int32_t bytes) {
  if (bytes <= 0) return;
  host::Audio& device = DirectSound::device();
  void* first = nullptr;
  void* second = nullptr;
  uint32_t firstBytes = 0;
  uint32_t secondBytes = 0;
  // A range that crosses the buffer's end comes back in two parts. With 88200 bytes, writing 1120
  // at 88000 gives 200 and 920, and writePosition becomes 920.
  const int32_t result = device.lock(audioBuffer, static_cast<uint32_t>(writePosition), static_cast<uint32_t>(bytes),
                                     &first, &firstBytes, &second, &secondBytes, 0);
  if (result != host::kSoundOk) {
    Fatal("MoviePlayer::audioFill lock failed %d", result & 0xffff);
    return;
  }
  if (int64_t{firstBytes} + secondBytes != bytes) {
    Fatal("MoviePlayer::audioFill %d + %d != %d bytes", static_cast<int32_t>(firstBytes),
          static_cast<int32_t>(secondBytes), bytes);
    return;
  }
  if (!first) {
    Fatal("MoviePlayer::audioFill !ptr1");
    return;
  }
  if (data) {
    std::memcpy(first, data, firstBytes);
    if (second) std::memcpy(second, data + firstBytes, secondBytes);
  } else {
    std::memset(first, 0, firstBytes);
    if (second) std::memset(second, 0, secondBytes);
  }
  const int32_t unlocked = device.unlock(audioBuffer, first, firstBytes, second, secondBytes);
  if (unlocked != host::kSoundOk) Fatal("MoviePlayer::audioFilel unlock failed %d", unlocked & 0xffff);
  writePosition = (writePosition + bytes) % audioBufferBytes;
}

// Each pass moves at most one audio block into the sound buffer and promotes at most one frame.
// Passes repeat while there is progress, so frames that are overdue replace one another and only
// the last is drawn.
void MoviePlayer::syncAudio() {
  int32_t lastPlayed = audioBytesPlayed;
  int32_t stillSteps = 0;
  for (int32_t pass = 0;; ++pass) {
    // audioBytesAhead adds up the audio that precedes the next video entry in the file; this is
    // the frame's due time in bytes.
    while (videoRead != write && queue[videoRead % kQueueEntries].type == kTypeAudio) {
      const int32_t bytes = queue[videoRead % kQueueEntries].bytes;
      audioBytesAhead += bytes;
      if (!leadSet) {
        // Half of the first audio block is the tolerance by which frames may come early.
        videoLead = bytes / 2;
        leadSet = true;
      }
      ++videoRead;
    }
    while (audioRead != write && queue[audioRead % kQueueEntries].type != kTypeAudio) ++audioRead;
    int32_t free = freeAudioSpace();
    bool endLoop = false;
    bool progressed = false;
    // Evaluated anew on each pass, so Hold stops waiting as soon as a frame has been promoted.
    const bool waitForFrame = hold && currentFrame < 0;
    if (audioRead != write) {
      const QueueEntry& entry = queue[audioRead % kQueueEntries];
      if (entry.bytes <= free) {
        audioFill(memory + entry.offset, entry.bytes);
        audioBytesWritten += entry.bytes;
        free -= entry.bytes;
        ringRelease(audioRing, entry.offset);
        ++audioRead;
        progressed = true;
      } else if (!waitForFrame) {
        endLoop = true;
      }
    } else {
      // With no audio queued, silence fills the free space, so the looping buffer does not repeat
      // old sound. It counts as written and later as played, so the clock runs on for the
      // remaining frames.
      audioFill(nullptr, free);
      audioBytesWritten += free;
      free = 0;
      if (!(waitForFrame && videoQueued())) endLoop = true;
    }
    // Written + free - buffer size equals the bytes played, whatever was written in this pass.
    // With blocks of 1120 bytes the lead is 560, so a frame behind two blocks (2240) is due once
    // 1680 bytes have played.
    if (videoRead != write && queue[videoRead % kQueueEntries].type == kTypeVideo &&
        int64_t{audioBytesWritten} + free - audioBufferBytes + videoLead >= audioBytesAhead) {
      promoteFrame();
      progressed = true;
    }
    // Without Hold the loop ends here when neither a block fits nor audio is left; the sleep below
    // is reached only while waiting for a frame.
    if (endLoop || pass >= kHoldMaxSteps) break;
    if (progressed) continue;
    // Hold waits for the audio clock, but never on a cursor that stands
    // still (the sound not started, stopped or lost) and never for long.
    if (!audioStarted) break;
    stillSteps = audioBytesPlayed == lastPlayed ? stillSteps + 1 : 0;
    if (stillSteps >= kHoldStillSteps) break;
    lastPlayed = audioBytesPlayed;
    host::sleepMs(kHoldStepMs);
  }
}

void MoviePlayer::update() {
  if (state == kStatePrebuffering) {
    fillQueue(true);
    // A pending block means that a ring is full; like a full queue or the end of the stream, it
    // means no more can be buffered.
    if (endOfStream || blockPending || queueFull()) state = kStatePlaying;
    if (state == kStatePrebuffering) return;
  }
  // Audio still queued does not keep the movie going; it is over when no video entry is left.
  if (endOfStream && !videoQueued()) state = kStateFinished;
  if (state == kStateFinished) {
    fillQueue(true);
    return;
  }
  if (audioBuffer) {
    syncAudio();
  } else {
    // Without sound each update shows the next frame.
    while (videoRead != write && queue[videoRead % kQueueEntries].type != kTypeVideo) ++videoRead;
    if (videoRead != write) promoteFrame();
  }
  fillQueue(true);
  // Started only after syncAudio has filled the buffer, so the first sound heard is the movie's.
  // Playback loops because the buffer is used as a ring.
  if (audioBuffer && !audioStarted && state == kStatePlaying) {
    DirectSound::device().setCurrentPosition(audioBuffer, 0);
    DirectSound::device().play(audioBuffer, host::kPlayLooping);
    audioStarted = 1;
    lastCursor = 0;
  }
}

void MoviePlayer::draw() {
  if (state != kStatePlaying && state != 1) return;
  if (currentFrame >= 0) {
    char reason[MovieDecoder::kReasonBytes];
    // Decoding comes before the checks on GL, so a promoted frame is used up even if nothing can
    // be drawn. The picture stays in the decoder's own buffers, so the ring space can go at once
    // and later calls without a new frame show the same picture again.
    const bool good = decoder.decodeFrame(memory + currentFrame, size_t(currentFrameBytes), reason, sizeof reason);
    ringRelease(videoRing, currentFrame);
    currentFrame = -1;
    if (!good) {
      Fatal("%s", reason);
      return;
    }
    ++framesDecoded;
  }
  if (GL::in3d) {
    GL::failMode();
    return;
  }
  GL* gl = GL::current();
  if (gl && decoder.image.pixels) {
    gl->drawImage(&decoder.image);
    ++framesDrawn;
  }
  lastSubtitle = nullptr;
  if (subtitles && subtitleFont) {
    int32_t index = -1;
    // Looked up by frame number, kSubtitleLead frames ahead of the current one.
    const String* text = subtitles->getStrAtFrame(frameNumber + kSubtitleLead, &index);
    lastSubtitle = text;
    if (text && gl) {
      const int32_t width = GL::getScreenWidth();
      const int32_t height = GL::getScreenHeight();
      // A strip along the bottom edge: on a 640 x 480 screen it runs from (30, 410) to (610, 480).
      const Rect rect{kSubtitleSide, height - kSubtitleHeight, width - kSubtitleSide, height};
      subtitleFont->putStr(*text, rect, kSubtitleJustify, nullptr);
    }
  }
}
