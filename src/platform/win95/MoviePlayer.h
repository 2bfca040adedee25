// MoviePlayer: plays one movie, either one file of interleaved blocks
// (".wve") or a pair of the same name (".xa" audio, ".uv2" video) read
// alternately. Blocks are read through TreeFile handles with read-ahead;
// audio is decoded as it is read and copied into a one-second looping sound
// buffer; video blocks wait undecoded in a ring until the audio clock says
// their frame is due, and are decoded on the main thread when drawn. A
// frame that falls behind the audio is dropped undecoded (and counted).
// Subtitles come from a language section with frame timing and are drawn
// with the subtitle font at frame number + 8.
//
// The owner calls update once a frame and draw while drawing (2D only);
// state 3 means finished. Block storage is one area of 471312 bytes (block
// buffer, audio ring, video ring): one static area serves the first player
// while it is free, a second player alive at the same time gets its own.
//
// Construction flags: 1 centre the picture (else x and y place it when not
// 0), 2 draw each pixel twice side by side, 4 a blank line after each
// picture line, 16 hold (update waits for the audio clock until a frame is
// due, as long as the clock moves), 32 prebuffer before playing.
//
// Movie files are untrusted: a block outside 8 to 32768 bytes, an audio
// block under 20 bytes, a sample rate outside 100 to 100000, a header entry
// past its block and broken frames (MovieDecoder.h) are fatal reports. A
// movie that did not open is finished at once and draws nothing; without
// sound (no buffer) audio blocks are skipped and one frame shows per update;
// an audio block too large for the audio ring is skipped with a warning.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win95/MovieDecoder.h"

class Font;
class LanguageSection;
class String;
namespace host {
class SoundBuffer;
}

class MoviePlayer {
 public:
  static constexpr uint32_t kFlagCentre = 1;
  static constexpr uint32_t kFlagDoubleWidth = 2;
  static constexpr uint32_t kFlagSkipLines = 4;
  static constexpr uint32_t kFlagHold = 16;
  static constexpr uint32_t kFlagPrebuffer = 32;
  static constexpr uint32_t kWindowFlags = kFlagCentre | kFlagDoubleWidth | kFlagSkipLines | kFlagHold;

  static constexpr int32_t kStatePlaying = 0;
  static constexpr int32_t kStatePrebuffering = 2;
  static constexpr int32_t kStateFinished = 3;

  static constexpr int32_t kQueueEntries = 64;
  static constexpr int32_t kBlockBufferBytes = 32768;
  static constexpr int32_t kAudioRingBytes = 176400;
  static constexpr int32_t kVideoRingBytes = 262144;
  static constexpr int32_t kAreaBytes = kBlockBufferBytes + kAudioRingBytes + kVideoRingBytes;
  static constexpr int32_t kMinBlockBytes = 8;
  static constexpr int32_t kMinAudioBlockBytes = 20;
  static constexpr int32_t kDefaultRate = 22050;
  static constexpr int32_t kMinRate = 100;
  static constexpr int32_t kMaxRate = 100000;
  static constexpr int32_t kSubtitleLead = 8;
  // Block kinds in the queue and results of reading one block.
  static constexpr int32_t kTypeAudio = 3;
  static constexpr int32_t kTypeVideo = 4;
  enum ReadResult : int32_t { kReadError = 0, kSkipped = 1, kEnd = 2, kAudioQueued = 3, kVideoQueued = 4, kNoRoom = 6 };

  // Class settings (the option screens): volume 0 to 100, colour 100 neutral.
  static float movieVolume;
  static int32_t movieColour;
  // The options' movie hook: the volume and the colour (gamma) setting.
  static void setSettings(float volume, int32_t colour);

  MoviePlayer(const char* fileName, uint32_t flags, int32_t x, int32_t y);
  MoviePlayer(const char* audioFileName, const char* videoFileName, uint32_t flags, int32_t x, int32_t y);
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  void setSubtitles(const char* languageFile, const char* fontName, int32_t r, int32_t g, int32_t b);
  void update();
  void draw();
  void appendFile(const char* fileName);
  int32_t countFrames();

  int32_t getState() const { return state; }
  bool isFinished() const { return state == kStateFinished; }

  // Tests and the debug output.
  bool hasSound() const { return audioBuffer != nullptr; }
  host::SoundBuffer* getAudioBuffer() const { return audioBuffer; }
  int32_t getSampleRate() const { return sampleRate; }
  int32_t getSourceChannels() const { return sourceChannels; }
  int32_t getBitsPerSample() const { return bitsPerSample; }
  int32_t getFramesDropped() const { return framesDropped; }
  int32_t getFramesDrawn() const { return framesDrawn; }
  int32_t getFramesDecoded() const { return framesDecoded; }
  int32_t getFrameNumber() const { return frameNumber; }
  int32_t getAudioBytesWritten() const { return audioBytesWritten; }
  int32_t getAudioFramesQueued() const { return audioFramesQueued; }
  bool usesStaticArea() const { return staticArea; }
  const uint8_t* getArea() const { return memory; }
  const MovieDecoder& getDecoder() const { return decoder; }
  // The subtitle drawn by the last draw, or null.
  const String* getLastSubtitle() const { return lastSubtitle; }

 private:
  struct QueueEntry {
    int32_t type;
    int32_t offset;  // into the area
    int32_t bytes;
  };
  struct Ring {
    int32_t start;
    int32_t end;
    int32_t read;
    int32_t write;
    int32_t blocks;  // allocated and not yet released
  };

  void construct(uint32_t flags, int32_t x, int32_t y);
  void openStreams(const char* first, const char* second);
  void readHeader();
  void start();
  // -1 when there is no room.
  int32_t ringAlloc(Ring& ring, int32_t bytes);
  void ringRelease(Ring& ring, int32_t offset);
  bool queueFull() const;
  bool videoQueued() const;
  int32_t readBlock(int32_t stream);
  void fillQueue(bool readAhead);
  void promoteFrame();
  void syncAudio();
  int32_t freeAudioSpace();
  void audioFill(const uint8_t* data, int32_t bytes);

  LanguageSection* subtitles = nullptr;
  char* videoName = nullptr;
  char* audioName = nullptr;
  struct ChainNode {
    int32_t handle;
    ChainNode* next;
  };
  ChainNode* chain = nullptr;
  int32_t streams[2] = {-1, -1};
  int32_t state = kStatePlaying;
  int32_t currentStream = 0;
  uint8_t twoFiles = 0;
  uint8_t hold = 0;
  uint8_t endOfStream = 0;
  uint8_t prebuffer = 0;
  uint8_t hasAudio = 0;
  uint8_t audioStarted = 0;
  int32_t sampleRate = kDefaultRate;
  int32_t outputChannels = 2;
  int32_t sourceChannels = 1;
  int32_t bitsPerSample = 16;
  int32_t audioBufferBytes = 0;
  int32_t audioBytesAhead = 0;
  int32_t audioBytesWritten = 0;
  int32_t videoLead = 0;
  bool leadSet = false;
  int32_t audioFramesQueued = 0;
  int32_t bytesPerFrame = 4;
  int32_t writePosition = 0;
  host::SoundBuffer* audioBuffer = nullptr;
  // The play cursor as last read, and the bytes it has played in all.
  int32_t lastCursor = 0;
  int32_t audioBytesPlayed = 0;
  int32_t currentFrame = -1;  // the queue entry's area offset, -1 none
  int32_t currentFrameBytes = 0;
  int32_t framesDropped = 0;
  int32_t framesDrawn = 0;
  int32_t framesDecoded = 0;
  int32_t frameNumber = 0;
  QueueEntry queue[kQueueEntries] = {};
  uint32_t videoRead = 0;
  uint32_t audioRead = 0;
  uint32_t write = 0;
  MovieDecoder decoder;
  Font* subtitleFont = nullptr;
  uint8_t* memory = nullptr;
  bool staticArea = false;
  Ring audioRing = {};
  Ring videoRing = {};
  uint8_t blockPending = 0;
  int32_t pendingLength = 0;
  int32_t streamPosition[2] = {0, 0};
  const String* lastSubtitle = nullptr;
};
