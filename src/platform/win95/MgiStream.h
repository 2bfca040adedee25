// MgiStream: one piece of streamed music, an ".mgi" file (FT_MUSIC:
// "audio\music\<name>.mgi") of stereo ADPCM chunks and the rules that pick
// the chunk after each one. The music streamer thread (Streamer.h) owns at
// most one stream and asks it for 16-bit stereo PCM at 22050 Hz.
//
// The file, all fields 4 bytes little-endian: f32 version 0.71; u32 flags
// (bit 0: a track list follows the chunks); u32 region count, each region
// {i32 cue count C, i32 transition count T, C x {cue id, chunk},
// T x {state id, chunk}} (state -2 marks the end of the music); u32 chunk
// count, each {u32 file offset, u32 region, u32 decoded length}; with bit 0,
// u32 track count, each {i32 id, i32 entry count, entries x i32 chunk}.
// A chunk's data: (length div 112) stereo ADPCM groups of 30 bytes, then
// (length mod 112) bytes of raw PCM; chunks lie one after another in table
// order, each decoded from a silent history.
//
// A file with tracks plays their chunks in order, the tracks in order, and
// after the last track again from track 1 (so track 0 is an intro), or from
// track 0 when it is the only one. A file without tracks follows, at the end
// of each chunk, its region's lists: a pending cue (played once, then back
// to the interrupted chunk's region), a pending state, the current state
// (an end marker met first ends the music), else the next chunk.
//
// The file is untrusted: counts past our limits, indices outside the
// tables, chunks that are empty, not whole frames, not one after another or
// past the file's end, tracks without entries, and (without tracks) a last
// chunk whose region has no list to leave it by are fatal reports
// ("MgiStream::load '<path>' - <reason>"). The stream starts again after a
// stop or after its end with the start piece it was last given.
//
// Only the streamer thread uses a stream (tests: one thread at a time); its
// reads go through TreeFile, so that thread has its PerThreadData.
#pragma once

#include <cstddef>
#include <cstdint>

class MgiStream {
 public:
  static constexpr float kVersion = 0.71f;
  static constexpr uint32_t kFlagTracks = 1;
  static constexpr int32_t kEndMarker = -2;
  static constexpr int32_t kNone = -1;
  static constexpr int32_t kGroupBytes = 30;        // compressed stereo group
  static constexpr int32_t kGroupOutputBytes = 112;  // decoded group
  static constexpr int32_t kRingEntries = 16;
  // Our limits on the file's counts and sizes.
  static constexpr int32_t kMaxRegions = 4096;
  static constexpr int32_t kMaxListEntries = 4096;
  static constexpr int32_t kMaxChunks = 65536;
  static constexpr int32_t kMaxTracks = 4096;
  static constexpr uint32_t kMaxChunkLength = 64u << 20;

  struct Pair {
    int32_t id;
    int32_t chunk;
  };
  struct Region {
    int32_t cueCount;
    int32_t transitionCount;
    Pair* cues;
    Pair* transitions;
  };
  struct Chunk {
    uint32_t offset;
    uint32_t region;
    uint32_t length;
  };
  struct Track {
    int32_t id;
    int32_t entryCount;
    int32_t* chunks;
  };

  MgiStream();
  ~MgiStream();
  MgiStream(const MgiStream&) = delete;
  MgiStream& operator=(const MgiStream&) = delete;

  // The stream-wide sizes (the streamer: 10 segments of 8820 bytes).
  static void setFormat(int32_t segments, int32_t segmentBytes);
  static void clearFormat();
  static int32_t bufferSize();
  static int32_t lowWaterUnit();

  // Opens the file and reads its tables (fatal when it cannot be opened or
  // is broken); the file stays open for streaming.
  void load(const char* path);
  // The same from bytes in memory, which must outlive the stream (tests,
  // fuzzing); false (reason filled) for a broken file, which is not kept.
  bool loadFromMemory(const uint8_t* bytes, size_t size, char* reason, size_t room);

  void setStartTrack(int32_t id);
  void preloadTrack();
  void refill();
  // Decoded bytes written into the two areas, in order.
  int32_t fill(void* first, int32_t firstBytes, void* second, int32_t secondBytes);
  void resetPlayback();
  bool jumpToState(int32_t id);

  void setPendingCue(int32_t id) { pendingCue = id; }
  void setPendingState(int32_t id) { pendingState = id; }
  int32_t getReturnMarker() const { return returnMarker; }
  int32_t getCurrentState() const { return currentState; }
  int32_t getPendingCue() const { return pendingCue; }
  int32_t getPendingState() const { return pendingState; }
  bool isStopped() const { return stopped != 0; }
  bool isLoaded() const { return loaded; }

  // Tests: the tables and the playback position.
  int32_t getChunkCount() const { return chunkCount; }
  const Chunk& getChunk(int32_t i) const { return chunks[i]; }
  int32_t getTrackCount() const { return trackCount; }
  int32_t getCurrentTrack() const { return currentTrack; }
  int32_t getCurrentChunk() const { return currentChunk; }
  int32_t getBytesRequestedAhead() const { return bytesRequestedAhead; }
  int32_t getScheduledEntries() const { return scheduleCount; }
  // Called with each chunk as it is scheduled (null: nothing).
  void setScheduleHook(void (*hook)(int32_t chunk)) { scheduleHook = hook; }

 private:
  struct ScheduleEntry {
    int32_t adpcmLeft;  // decoded bytes of the ADPCM part still to give out
    int32_t chunk;
    uint32_t fileOffset;
    int32_t tailLength;  // raw bytes in this entry's tail slot
    int32_t tailRead;
  };

  void freeTables();
  // Reads the tables through the open source; false with the reason.
  bool readTables(char* reason, size_t room);
  bool readAt(uint32_t offset, void* destination, int32_t bytes);
  void readAhead(uint32_t offset, int32_t bytes);
  uint32_t storedSize(const Chunk& chunk) const;
  void clearPlayback();
  void preload(int32_t bytes);
  int32_t nextChunk();
  void endOfMusic();
  int32_t fillArea(uint8_t* out, int32_t bytes);

  uint32_t flags = 0;
  int32_t regionCount = 0;
  Region* regions = nullptr;
  int32_t chunkCount = 0;
  Chunk* chunks = nullptr;
  int32_t trackCount = 0;
  Track* tracks = nullptr;
  int32_t currentTrack = -1;
  int32_t trackPosition = -1;
  int32_t fileHandle = -1;
  const uint8_t* memory = nullptr;
  uint32_t memorySize = 0;
  uint32_t fileLength = 0;
  bool loaded = false;
  int32_t returnMarker = -1;
  int32_t currentState = -1;
  int32_t pendingCue = -1;
  int32_t pendingState = -1;
  int32_t interruptedChunk = -1;
  // The start piece last chosen, kept through stops.
  int32_t startChoice = -1;
  bool startChosen = false;
  uint32_t readPosition = 0;
  int32_t currentChunk = 0;
  bool chunkStarted = false;
  int32_t bytesLeftInChunk = 0;
  int32_t tailLeftInChunk = 0;
  int32_t groupExtra = 0;
  int32_t history[4] = {};
  uint8_t* compressed = nullptr;
  int32_t compressedSize = 0;
  int32_t bytesRequestedAhead = 0;
  uint8_t leftover[kGroupOutputBytes] = {};
  int32_t leftoverCount = 0;
  int32_t leftoverRead = 0;
  // Each schedule entry has its own slot for its raw tail, so neither ring
  // can be overwritten while its entry waits.
  uint8_t tails[kRingEntries][kGroupOutputBytes] = {};
  ScheduleEntry schedule[kRingEntries] = {};
  int32_t scheduleRead = 0;
  int32_t scheduleCount = 0;
  uint8_t stopped = 1;
  void (*scheduleHook)(int32_t chunk) = nullptr;
};
