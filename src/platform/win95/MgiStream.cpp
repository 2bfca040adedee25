/*
 * Streams chunked music in two halves that meet in a ring of schedule entries. preload walks ahead
 * through the chunks, requests their coded bytes and queues one entry per chunk; fill later reads
 * those bytes, decodes them and hands out PCM. bytesRequestedAhead, counted in compressed bytes,
 * is the balance between the two: preload raises it, fill lowers it, and refill tops it up when it
 * runs low. The order of calls is setFormat, construction, a loader, a start choice, preloadTrack,
 * then fill and refill in turn. nextChunk chooses the route whenever a chunk has been fully
 * requested.
 */
#include "platform/win95/MgiStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "platform/win95/MovieDecoder.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr int32_t kReadPriority = 1;
// Counted in decoded segments: 10 of 8820 bytes are 88200, at most 788 groups or 23640 compressed
// bytes, which stays below the 44100 that bufferSize gives for that format.
constexpr int32_t kPreloadSegments = 10;
constexpr int32_t kRefillSegments = 4;
// With 8820-byte segments a unit is 4724, so refill acts once 14172 compressed bytes or fewer are
// outstanding.
constexpr int32_t kLowWaterUnits = 3;

// Shared by all streams. Both are 0 until setFormat runs, and a preload then asks for nothing.
constinit int32_t formatSegments = 0;
constinit int32_t formatSegmentBytes = 0;

// Each byte is widened before its shift; as a plain int, a top byte of 128 or more shifted by 24
// would run into the sign bit.
uint32_t readU32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
int32_t readI32(const uint8_t* p) { return static_cast<int32_t>(readU32(p)); }

}  // namespace

void MgiStream::setFormat(int32_t segments, int32_t segmentBytes) {
  formatSegments = segments;
  formatSegmentBytes = segmentBytes;
}

void MgiStream::clearFormat() { setFormat(0, 0); }

// Half of the decoded size: 10 segments of 8820 give 44100. It sets the size of the decode input
// buffer and also the level that bytesRequestedAhead must stay below.
int32_t MgiStream::bufferSize() { return formatSegments * formatSegmentBytes / 2; }

// The compressed bytes behind two decoded segments. Multiplying before dividing keeps the
// precision: 8820 * 30 / 112 is 2362, doubled 4724, while dividing first would give 4680.
int32_t MgiStream::lowWaterUnit() { return formatSegmentBytes * kGroupBytes / kGroupOutputBytes * 2; }

MgiStream::MgiStream() {
  // Room for at least one group even without a format: fillArea divides this size by kGroupBytes,
  // and a result of 0 would keep its loop running without progress. The size is fixed here, so a
  // later setFormat does not change it.
  compressedSize = std::max(bufferSize(), kGroupBytes);
  compressed = static_cast<uint8_t*>(MemoryManager::alloc(size_t(compressedSize), MM_HERE));
}

MgiStream::~MgiStream() {
  freeTables();
  MemoryManager::free(compressed);
}

// Drops the source and the tables, whether they are complete or readTables gave up halfway. The
// counts are set before their arrays are allocated, so the loops test the array pointer too. A
// memory source belongs to the caller and is only forgotten. The start choice goes as well, since
// its id has a meaning only in the file being dropped.
void MgiStream::freeTables() {
  if (fileHandle >= 0) TreeFile::close(fileHandle);
  fileHandle = -1;
  memory = nullptr;
  memorySize = 0;
  fileLength = 0;
  for (int32_t i = 0; regions && i < regionCount; ++i) {
    MemoryManager::free(regions[i].cues);
    MemoryManager::free(regions[i].transitions);
  }
  MemoryManager::free(regions);
  regions = nullptr;
  regionCount = 0;
  MemoryManager::free(chunks);
  chunks = nullptr;
  chunkCount = 0;
  for (int32_t i = 0; tracks && i < trackCount; ++i) MemoryManager::free(tracks[i].chunks);
  MemoryManager::free(tracks);
  tracks = nullptr;
  trackCount = 0;
  flags = 0;
  loaded = false;
  startChosen = false;
  startChoice = -1;
}

bool MgiStream::readAt(uint32_t offset, void* destination, int32_t bytes) {
  if (bytes <= 0) return true;
  // Added in 64 bits: an offset of 4294967290 plus 30 bytes would wrap to 24 in 32 bits and pass
  // the test.
  if (uint64_t{offset} + uint32_t(bytes) > fileLength) return false;
  if (memory) {
    std::memcpy(destination, memory + offset, size_t(bytes));
    return true;
  }
  TreeFile::seek(fileHandle, static_cast<int32_t>(offset), 0);
  return TreeFile::read(fileHandle, kReadPriority, destination, bytes) == bytes;
}

// Only requests the range; fillArea takes the bytes later through readAt. A memory source needs no
// request.
void MgiStream::readAhead(uint32_t offset, int32_t bytes) {
  if (fileHandle >= 0 && bytes > 0) TreeFile::readAsync(fileHandle, kReadPriority, static_cast<int32_t>(offset), bytes);
}

// Whole groups are stored compressed and the remainder raw: a length of 1000 is 8 groups and 104
// raw bytes, so 8 * 30 + 104 = 344 bytes in the file.
uint32_t MgiStream::storedSize(const Chunk& chunk) const {
  return chunk.length / kGroupOutputBytes * kGroupBytes + chunk.length % kGroupOutputBytes;
}

// The old tables go first, so a failed load leaves the stream empty instead of on its former file.
// loaded turns true only after readTables has passed all its checks; without it setStartTrack,
// jumpToState and preloadTrack do nothing.
void MgiStream::load(const char* path) {
  freeTables();
  resetPlayback();
  fileHandle = TreeFile::open(path);
  if (fileHandle < 0) {
    Fatal("MgiStream::load !open '%s'", path);
    return;
  }
  fileLength = static_cast<uint32_t>(std::max(TreeFile::length(fileHandle), 0));
  char reason[256];
  if (!readTables(reason, sizeof reason)) {
    freeTables();
    Fatal("MgiStream::load '%s' - %s", path, reason);
    return;
  }
  loaded = true;
}

bool MgiStream::loadFromMemory(const uint8_t* bytes, size_t size, char* reason, size_t room) {
  freeTables();
  resetPlayback();
  memory = bytes;
  memorySize = static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX));
  fileLength = memorySize;
  if (!readTables(reason, room)) {
    freeTables();
    return false;
  }
  loaded = true;
  return true;
}

// Reads the tables front to back, with at as the running offset, then checks them against each
// other. Each count is checked before it sizes an allocation. A false return can leave tables half
// built, and both loaders clear them with freeTables.
bool MgiStream::readTables(char* reason, size_t room) {
  uint32_t at = 0;
  uint8_t word[4];
  // Serves texts with up to three numbers: printf ignores arguments that the text does not use,
  // and snprintf cuts a long message to the room.
  auto fail = [&](const char* text, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
    if (reason && room) std::snprintf(reason, room, text, a, b, c);
    return false;
  };
  auto next = [&](uint32_t& value) {
    if (!readAt(at, word, 4)) return false;
    at += 4;
    value = readU32(word);
    return true;
  };
  // A table of count records of `size` bytes, read at once.
  std::vector<uint8_t> table;
  auto readTable = [&](uint32_t count, uint32_t size) {
    table.resize(size_t(count) * size);
    // The limits on the counts keep this cast in range: the largest table, 65536 chunks of 12
    // bytes, is 786432 bytes.
    if (!readAt(at, table.data(), static_cast<int32_t>(table.size()))) return false;
    at += static_cast<uint32_t>(table.size());
    return true;
  };

  uint32_t value = 0;
  if (!next(value)) return fail("the file ends in its header");
  float version;
  std::memcpy(&version, &value, 4);
  // The version is a 32-bit float: it is compared as one.
  if (version != kVersion) {
    if (reason && room)
      std::snprintf(reason, room,
                    "MgiStream::load old streamer file version # == %2.2f (mgi version == %2.2f).\r\nA new .mgi "
                    "file MUST be generated",
                    static_cast<double>(version), static_cast<double>(kVersion));
    return false;
  }
  if (!next(flags)) return fail("the file ends in its header");
  uint32_t count = 0;
  if (!next(count)) return fail("the file ends in its header");
  // The count is clamped for the message only, as a value above INT32_MAX would print as negative.
  if (count > uint32_t(kMaxRegions)) return fail("%d regions (at most %d)", int32_t(std::min<uint32_t>(count, INT32_MAX)), kMaxRegions);
  regionCount = static_cast<int32_t>(count);
  regions = static_cast<Region*>(MemoryManager::alloc(sizeof(Region) * std::max<size_t>(count, 1), MM_HERE));
  // Zeroed so that freeTables finds null lists in the regions not reached when a later read fails.
  std::memset(regions, 0, sizeof(Region) * std::max<size_t>(count, 1));
  for (int32_t r = 0; r < regionCount; ++r) {
    uint32_t cues = 0;
    uint32_t transitions = 0;
    if (!next(cues) || !next(transitions)) return fail("the file ends in region %d", r);
    if (cues > uint32_t(kMaxListEntries) || transitions > uint32_t(kMaxListEntries))
      return fail("region %d has %d cues and %d transitions", r, int32_t(std::min<uint32_t>(cues, INT32_MAX)),
                  int32_t(std::min<uint32_t>(transitions, INT32_MAX)));
    Region& region = regions[r];
    region.cueCount = static_cast<int32_t>(cues);
    region.transitionCount = static_cast<int32_t>(transitions);
    region.cues = static_cast<Pair*>(MemoryManager::alloc(sizeof(Pair) * std::max<size_t>(cues, 1), MM_HERE));
    region.transitions =
        static_cast<Pair*>(MemoryManager::alloc(sizeof(Pair) * std::max<size_t>(transitions, 1), MM_HERE));
    if (!readTable(cues, 8)) return fail("the file ends in region %d", r);
    for (uint32_t i = 0; i < cues; ++i) region.cues[i] = {readI32(&table[8 * i]), readI32(&table[8 * i + 4])};
    if (!readTable(transitions, 8)) return fail("the file ends in region %d", r);
    for (uint32_t i = 0; i < transitions; ++i)
      region.transitions[i] = {readI32(&table[8 * i]), readI32(&table[8 * i + 4])};
  }
  if (!next(count)) return fail("the file ends before the chunk table");
  if (count == 0 || count > uint32_t(kMaxChunks))
    return fail("%d chunks (1 to %d)", int32_t(std::min<uint32_t>(count, INT32_MAX)), kMaxChunks);
  chunkCount = static_cast<int32_t>(count);
  chunks = static_cast<Chunk*>(MemoryManager::alloc(sizeof(Chunk) * count, MM_HERE));
  if (!readTable(count, 12)) return fail("the file ends in the chunk table");
  for (uint32_t i = 0; i < count; ++i) chunks[i] = {readU32(&table[12 * i]), readU32(&table[12 * i + 4]), readU32(&table[12 * i + 8])};
  if (flags & kFlagTracks) {
    if (!next(count)) return fail("the file ends before the track table");
    if (count == 0 || count > uint32_t(kMaxTracks))
      return fail("%d tracks (1 to %d)", int32_t(std::min<uint32_t>(count, INT32_MAX)), kMaxTracks);
    trackCount = static_cast<int32_t>(count);
    tracks = static_cast<Track*>(MemoryManager::alloc(sizeof(Track) * count, MM_HERE));
    std::memset(tracks, 0, sizeof(Track) * count);
    for (int32_t t = 0; t < trackCount; ++t) {
      uint32_t id = 0;
      uint32_t entries = 0;
      if (!next(id) || !next(entries)) return fail("the file ends in track %d", t);
      if (entries == 0 || entries > uint32_t(kMaxListEntries))
        return fail("track %d has %d entries (1 to %d)", t, int32_t(std::min<uint32_t>(entries, INT32_MAX)),
                    kMaxListEntries);
      tracks[t].id = static_cast<int32_t>(id);
      tracks[t].entryCount = static_cast<int32_t>(entries);
      tracks[t].chunks = static_cast<int32_t*>(MemoryManager::alloc(sizeof(int32_t) * entries, MM_HERE));
      if (!readTable(entries, 4)) return fail("the file ends in track %d", t);
      for (uint32_t i = 0; i < entries; ++i) {
        tracks[t].chunks[i] = readI32(&table[4 * i]);
        if (tracks[t].chunks[i] < 0 || tracks[t].chunks[i] >= chunkCount)
          return fail("track %d names chunk %d of %d", t, tracks[t].chunks[i], chunkCount);
      }
    }
  }
  // The chunks: in the file after the tables, one after another.
  uint32_t expected = chunks[0].offset;
  // A gap between the tables and chunk 0 is allowed, but from there each chunk must begin exactly
  // where the one before ended. nextChunk relies on this when it takes the next chunk's offset as
  // the end of the current one.
  if (expected < at) return fail("chunk 0 at %d lies in the tables (which end at %d)", int32_t(expected), int32_t(at));
  for (int32_t i = 0; i < chunkCount; ++i) {
    const Chunk& chunk = chunks[i];
    if (chunk.region >= uint32_t(regionCount)) return fail("chunk %d names region %d of %d", i, int32_t(chunk.region), regionCount);
    if (chunk.length == 0 || chunk.length % 4 != 0 || chunk.length > kMaxChunkLength)
      return fail("chunk %d has %d bytes (whole frames, 4 to %d)", i, int32_t(std::min<uint32_t>(chunk.length, INT32_MAX)),
                  int32_t(kMaxChunkLength));
    if (chunk.offset != expected)
      return fail("chunk %d at %d does not follow the one before (at %d)", i, int32_t(chunk.offset), int32_t(expected));
    if (uint64_t{chunk.offset} + storedSize(chunk) > fileLength)
      return fail("chunk %d ends past the file's %d bytes", i, int32_t(fileLength));
    expected = chunk.offset + storedSize(chunk);
  }
  // The regions come before the chunk table in the file, so their chunk numbers can be checked
  // only now that chunkCount is known.
  for (int32_t r = 0; r < regionCount; ++r) {
    for (int32_t i = 0; i < regions[r].cueCount; ++i) {
      const int32_t chunk = regions[r].cues[i].chunk;
      if (chunk < 0 || chunk >= chunkCount) return fail("region %d cues chunk %d of %d", r, chunk, chunkCount);
    }
    for (int32_t i = 0; i < regions[r].transitionCount; ++i) {
      const Pair& pair = regions[r].transitions[i];
      // The end marker's chunk number may be anything, because the lookups either stop at the
      // marker or pass over it without using that number.
      if (pair.id != kEndMarker && (pair.chunk < 0 || pair.chunk >= chunkCount))
        return fail("region %d moves to chunk %d of %d", r, pair.chunk, chunkCount);
    }
  }
  // The last chunk has no following chunk to fall through to. Only the presence of a list is
  // tested here; whether an entry matches depends on the state at play time, and nextChunk reports
  // it then.
  if (!(flags & kFlagTracks)) {
    const Region& last = regions[chunks[chunkCount - 1].region];
    if (last.cueCount == 0 && last.transitionCount == 0)
      return fail("the last chunk %d has no way out (its region %d has no lists)", chunkCount - 1,
                  int32_t(chunks[chunkCount - 1].region));
  }
  return true;
}

// Empties the schedule, the leftover and the decoder history but keeps the chosen chunk, track,
// state and pending ids, so preloadTrack can call it after the start has been picked.
void MgiStream::clearPlayback() {
  chunkStarted = false;
  bytesLeftInChunk = 0;
  tailLeftInChunk = 0;
  groupExtra = 0;
  history[0] = history[1] = history[2] = history[3] = 0;
  bytesRequestedAhead = 0;
  leftoverCount = 0;
  leftoverRead = 0;
  scheduleRead = 0;
  scheduleCount = 0;
}

// Unlike endOfMusic this also discards what is queued, so fill returns 0 at once. Pending ids are
// cleared too, so a caller that wants one must set it after the reset.
void MgiStream::resetPlayback() {
  stopped = 1;
  returnMarker = -1;
  currentState = -1;
  pendingCue = -1;
  pendingState = -1;
  currentTrack = -1;
  trackPosition = -1;
  // The track table and the start choice stay: the music can be played
  // again after a stop.
  clearPlayback();
}

// Picks the start position but requests no data; preloadTrack does that. Without tracks, the
// transitions of chunk 0's region serve as the list of start pieces, and the id becomes the
// current state. An unknown id is a fatal report and leaves the position as it was.
void MgiStream::setStartTrack(int32_t id) {
  if (!loaded) return;
  if (flags & kFlagTracks) {
    for (int32_t t = 0; t < trackCount; ++t) {
      if (tracks[t].id == id) {
        currentTrack = t;
        trackPosition = 0;
        currentChunk = tracks[t].chunks[0];
        startChoice = id;
        startChosen = true;
        return;
      }
    }
  } else {
    const Region& region = regions[chunks[0].region];
    for (int32_t i = 0; i < region.transitionCount; ++i) {
      if (region.transitions[i].id == id && id != kEndMarker) {
        currentState = id;
        currentChunk = region.transitions[i].chunk;
        startChoice = id;
        startChosen = true;
        return;
      }
    }
  }
  Fatal("MgiStream::setStartTrack !valid start track = '%d'", id);
}

// The same lookup as setStartTrack without tracks, but an unknown id only returns false, and the
// choice is not recorded as the piece to restart with.
bool MgiStream::jumpToState(int32_t id) {
  if (!loaded || id == kEndMarker) return false;
  const Region& region = regions[chunks[0].region];
  for (int32_t i = 0; i < region.transitionCount; ++i) {
    if (region.transitions[i].id == id) {
      currentState = id;
      currentChunk = region.transitions[i].chunk;
      return true;
    }
  }
  return false;
}

void MgiStream::preloadTrack() {
  if (!loaded) return;
  // After a stop or the end the last start piece is chosen again.
  if (flags & kFlagTracks) {
    if (currentTrack < 0 && startChosen) setStartTrack(startChoice);
    if (currentTrack < 0) {
      Fatal("MgiStream::preloadTrack no starting track was specified (pl) (use Streamer::setStartTrack(...))");
      return;
    }
  } else if (currentState < 0) {
    // A pending state takes precedence over the recorded start. With state 3 pending and no
    // current state, playback begins at chunk 0, and nextChunk looks for 3 in that chunk's region
    // when it ends.
    if (pendingState < 0 && startChosen) setStartTrack(startChoice);
    if (currentState < 0) {
      if (pendingState < 0) {
        Fatal("MgiStream::preloadTrack no starting track was specified (npl) (use Streamer::setStartTrack(...))");
        return;
      }
      currentChunk = 0;
    }
  }
  readPosition = chunks[currentChunk].offset;
  clearPlayback();
  // Must come before preload, whose loop does not run while stopped is set.
  stopped = 0;
  preload(kPreloadSegments * formatSegmentBytes);
}

void MgiStream::refill() {
  if (!stopped && bytesRequestedAhead <= kLowWaterUnits * lowWaterUnit())
    preload(kRefillSegments * formatSegmentBytes);
}

// Queues about the given number of decoded bytes, going on where the last call stopped, which may
// be inside a chunk. ADPCM is requested in whole groups, so the surplus of a rounded request is
// kept in groupExtra and taken off the next call: 300 bytes become 3 groups or 336, and the next
// call asks for 36 less.
void MgiStream::preload(int32_t bytes) {
  bytes -= groupExtra;
  groupExtra = 0;
  while (!stopped && bytes > 0) {
    if (!chunkStarted) {
      // A full schedule waits for the decoder to use an entry.
      if (scheduleCount == kRingEntries) break;
      const Chunk& chunk = chunks[currentChunk];
      const int32_t slot = (scheduleRead + scheduleCount) % kRingEntries;
      // A length of 1000 splits into 896 and 104. The ADPCM part is a multiple of 112, so rounding
      // up to whole groups below cannot run past it.
      const auto adpcm = static_cast<int32_t>(chunk.length - chunk.length % kGroupOutputBytes);
      const auto tail = static_cast<int32_t>(chunk.length % kGroupOutputBytes);
      schedule[slot] = {adpcm, currentChunk, readPosition, tail, 0};
      ++scheduleCount;
      chunkStarted = true;
      bytesLeftInChunk = adpcm;
      tailLeftInChunk = tail;
      if (scheduleHook) scheduleHook(currentChunk);
    }
    const int32_t take = std::min(bytesLeftInChunk, bytes);
    if (take > 0) {
      const int32_t groups = (take + kGroupOutputBytes - 1) / kGroupOutputBytes;
      const int32_t decoded = groups * kGroupOutputBytes;
      const int32_t compressedBytes = groups * kGroupBytes;
      readAhead(readPosition, compressedBytes);
      bytesRequestedAhead += compressedBytes;
      if (bytesRequestedAhead >= bufferSize()) {
        Fatal("MgiStream::readCompressedData too much data loaded (%d > %d)", bytesRequestedAhead, bufferSize());
        return;
      }
      readPosition += static_cast<uint32_t>(compressedBytes);
      bytesLeftInChunk -= decoded;
      groupExtra += decoded - take;
      bytes -= take;
    }
    if (bytesLeftInChunk > 0) continue;
    // The raw tail is read in the same pass that requests the chunk's last group. fillArea reaches
    // the tail only after that group, so the slot is filled by then. The slot is that of the
    // newest entry, which belongs to this chunk.
    if (tailLeftInChunk > 0) {
      const int32_t slot = (scheduleRead + scheduleCount - 1) % kRingEntries;
      if (!readAt(readPosition, tails[slot], tailLeftInChunk)) {
        Fatal("MgiStream::preload cannot read the %d raw bytes of chunk %d", tailLeftInChunk, currentChunk);
        return;
      }
      readPosition += static_cast<uint32_t>(tailLeftInChunk);
      bytes -= tailLeftInChunk;
      tailLeftInChunk = 0;
    }
    // currentChunk must still name the finished chunk and readPosition its end, since nextChunk
    // works from both. After an end marker it returns kNone with stopped set, and the loop is
    // left.
    const int32_t next = nextChunk();
    if (next == kNone) break;
    if (next < 0) {
      Fatal("MgiStream::preload curRegion (%d) < 0", next);
      return;
    }
    currentChunk = next;
    readPosition = chunks[next].offset;
    chunkStarted = false;
  }
}

// Ends the scheduling but leaves the schedule, the leftover and bytesRequestedAhead alone, so fill
// still plays out what is queued. isStopped can therefore be true before the last sound has been
// handed out.
void MgiStream::endOfMusic() {
  stopped = 1;
  returnMarker = -1;
  currentState = -1;
  pendingCue = -1;
  pendingState = -1;
  currentTrack = -1;
  trackPosition = -1;
}

// Picks what follows currentChunk and uses up the choice: a pending cue or state that the region
// lists is cleared, while one it does not list stays pending for a later chunk. A cue is tried
// before a state.
int32_t MgiStream::nextChunk() {
  const Chunk& chunk = chunks[currentChunk];
  const uint32_t nextOffset =
      currentChunk + 1 < chunkCount ? chunks[currentChunk + 1].offset : chunk.offset + storedSize(chunk);
  if (readPosition > chunk.offset && readPosition < nextOffset) return kNone;

  if (flags & kFlagTracks) {
    ++trackPosition;
    if (trackPosition >= tracks[currentTrack].entryCount) {
      trackPosition = 0;
      ++currentTrack;
      // Track 0 is an intro played once, unless it is all there is.
      if (currentTrack >= trackCount) currentTrack = trackCount > 1 ? 1 : 0;
    }
    return tracks[currentTrack].chunks[trackPosition];
  }

  // A cue's single chunk has finished, so the chunk it interrupted supplies the region and the
  // successor again. If the cue broke in after chunk 5 and nothing in the lists matches, chunk 6
  // comes next.
  if (returnMarker != -1) {
    returnMarker = -1;
    currentChunk = interruptedChunk;
  }
  const Region& region = regions[chunks[currentChunk].region];
  if (pendingCue != -1) {
    for (int32_t i = 0; i < region.cueCount; ++i) {
      if (region.cues[i].id == pendingCue) {
        interruptedChunk = currentChunk;
        returnMarker = pendingCue;
        pendingCue = -1;
        return region.cues[i].chunk;
      }
    }
  }
  if (pendingState != -1) {
    for (int32_t i = 0; i < region.transitionCount; ++i) {
      if (region.transitions[i].id == pendingState && pendingState != kEndMarker) {
        currentState = pendingState;
        pendingState = -1;
        return region.transitions[i].chunk;
      }
    }
  }
  // The order of the list decides: with {2, chunk 7} before the end marker, state 2 goes on to
  // chunk 7; with the marker first, the music ends whatever the state is.
  for (int32_t i = 0; i < region.transitionCount; ++i) {
    if (region.transitions[i].id == kEndMarker) {
      endOfMusic();
      return kNone;
    }
    if (region.transitions[i].id == currentState) return region.transitions[i].chunk;
  }
  if (currentChunk + 1 < chunkCount) return currentChunk + 1;
  Fatal("MgiStream::nextChunk no chunk follows the last chunk %d (state %d)", currentChunk, currentState);
  endOfMusic();
  return kNone;
}

// The second area is used only when the first was filled completely, so the two hold one unbroken
// run of sound. A result below the sum of the sizes means that data ran out, and the rest of the
// areas is left unwritten.
int32_t MgiStream::fill(void* first, int32_t firstBytes, void* second, int32_t secondBytes) {
  if (bytesRequestedAhead == 0 && scheduleCount == 0 && leftoverCount == 0) return 0;
  int32_t produced = 0;
  if (first && firstBytes > 0) produced += fillArea(static_cast<uint8_t*>(first), firstBytes);
  if (produced == firstBytes && second && secondBytes > 0)
    produced += fillArea(static_cast<uint8_t*>(second), secondBytes);
  return produced;
}

// Each pass does one thing and starts over: hand out the leftover of a split group, decode ADPCM
// of the front entry, copy its raw tail, or drop the entry once both are used up.
int32_t MgiStream::fillArea(uint8_t* out, int32_t bytes) {
  int32_t produced = 0;
  while (produced < bytes) {
    if (leftoverCount > 0) {
      const int32_t n = std::min(leftoverCount, bytes - produced);
      std::memcpy(out + produced, leftover + leftoverRead, size_t(n));
      leftoverRead += n;
      leftoverCount -= n;
      produced += n;
      continue;
    }
    if (scheduleCount == 0) break;
    ScheduleEntry& entry = schedule[scheduleRead];
    if (entry.adpcmLeft > 0) {
      const int32_t available = bytesRequestedAhead / kGroupBytes;
      if (available == 0) break;  // the read-ahead fell behind: an underrun
      // Rounded up so that the area gets filled: 200 bytes need 2 groups, of which the second
      // gives 88 bytes here and 24 to the leftover.
      const int32_t wanted = (bytes - produced + kGroupOutputBytes - 1) / kGroupOutputBytes;
      const int32_t groups = std::min({wanted, entry.adpcmLeft / kGroupOutputBytes, available,
                                       compressedSize / kGroupBytes});
      if (!readAt(entry.fileOffset, compressed, groups * kGroupBytes)) {
        Fatal("MgiStream::fill cannot read %d bytes at %d", groups * kGroupBytes, static_cast<int32_t>(entry.fileOffset));
        return produced;
      }
      entry.fileOffset += static_cast<uint32_t>(groups * kGroupBytes);
      bytesRequestedAhead -= groups * kGroupBytes;
      entry.adpcmLeft -= groups * kGroupOutputBytes;
      const uint8_t* coded = compressed;
      int32_t badFilter = 0;
      // The groups must be decoded in file order, because history carries over from each one to
      // the next.
      for (int32_t g = 0; g < groups; ++g, coded += kGroupBytes) {
        // Decoded into the group buffer and copied: the area may be
        // unaligned, and the last group may be used only in part.
        int16_t group[kGroupOutputBytes / 2];
        if (!MovieDecoder::decodeAdpcmStereo(MovieDecoder::kFramesPerGroup, &history[0], &history[1], &history[2],
                                             &history[3], coded, group, &badFilter)) {
          Fatal("MgiStream::fill bad filter %d in chunk %d", badFilter, entry.chunk);
          return produced;
        }
        const int32_t n = std::min(kGroupOutputBytes, bytes - produced);
        std::memcpy(out + produced, group, size_t(n));
        produced += n;
        if (n < kGroupOutputBytes) {
          std::memcpy(leftover, group, sizeof group);
          leftoverRead = n;
          leftoverCount = kGroupOutputBytes - n;
        }
      }
      continue;
    }
    if (entry.tailRead < entry.tailLength) {
      const int32_t slot = scheduleRead;
      const int32_t n = std::min(entry.tailLength - entry.tailRead, bytes - produced);
      std::memcpy(out + produced, tails[slot] + entry.tailRead, size_t(n));
      entry.tailRead += n;
      produced += n;
      continue;
    }
    // The entry is used up: the next chunk starts from a silent history.
    scheduleRead = (scheduleRead + 1) % kRingEntries;
    // Gives the entry and its tail slot back to preload, which waits while all 16 are in use.
    --scheduleCount;
    leftoverCount = 0;
    leftoverRead = 0;
    history[0] = history[1] = history[2] = history[3] = 0;
  }
  return produced;
}
