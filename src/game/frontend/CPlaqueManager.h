// CPlaqueManager: the message plaque. A queue of short timed lines, each
// "[" speaker "] " text, drawn over whatever screen is on top: at most five
// at a time, the oldest first, word-wrapped into the plaque rectangle (the
// middle half of the screen from 3/16 of its height down); a word wider
// than the plaque, a long name say, is broken across lines. Each message
// ages by the frame time; when one's period is up, the oldest message of
// the queue leaves (with equal durations, messages leave in order).
//
// A static module, installed once by the game after the screen size is
// known and removed at shutdown; the frame loop calls update once per frame
// after the window stack is drawn. While any in-flight menu is open the
// plaque is frozen: no adds, no ageing, no drawing. At most 1024 messages
// can be queued (more is the pool's fatal report). Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/Rect.h"
#include "platform/win95/Clock.h"

class Font;
class LanguageSection;
class MemoryBlockManager;
class String;

// One queued message (a pooled record, owned by the queue).
struct PlaqueMessage {
  float duration;
  Timer timer;
  String* text;  // "[" speaker "] " text "\n"
  PlaqueMessage* next;  // the next newer message
};

class CPlaqueManager {
 public:
  static constexpr int32_t kMaxDrawn = 5;
  static constexpr int32_t kBlocksPerChunk = 256;
  static constexpr int32_t kInitialChunks = 1;
  static constexpr int32_t kMaxChunks = 4;
  // Pooled record size: the record rounded up to 8 bytes.
  static constexpr int32_t kBlockSize = int32_t((sizeof(PlaqueMessage) + 7) / 8 * 8);
  static constexpr int32_t kSoundSample = 64;
  static constexpr int32_t kSoundFileType = 10;
  // Left-justified, top-aligned.
  static constexpr int32_t kJustification = 5;

  // Where the plaque reads the number of open in-flight menus (null: none
  // open) and how it starts its sound (sample, file type; null: silence).
  // The in-flight menu base and the sound layer set them when they exist.
  using SoundStarter = void (*)(int32_t sample, int32_t fileType);
  static void setOpenMenuCount(const int32_t* count);
  static void setSoundStarter(SoundStarter starter);

  // Pool, empty queue, section "Spaceflight" of "spacefli", the font
  // "ansi08" in green, and the rectangle from the current screen size.
  static void install();
  static void remove();
  static bool installed();

  static void addMessageString(const String& speaker, const String& text, float seconds);
  static void addMessage(const char* speaker, const String& text, float seconds);
  // The text is string textNumber of the plaque's language section.
  static void addMessageId(const char* speaker, int32_t textNumber, float seconds);

  // Once per frame: ages the messages and draws the oldest five.
  static void update();
  // Frees every queued message.
  static void clear();
  // Removes the oldest message; answers the new oldest.
  static PlaqueMessage* pop();

  static int32_t getCount();
  // The oldest message (null when the queue is empty); follow next.
  static const PlaqueMessage* getHead();
  static Rect getRect();
  // Messages the last update drew (or would have drawn without a font).
  static int32_t getDrawnCount();

  // Tests only: the queue and the rectangle of a screen of that size, and
  // the font when one is given, without the language section and the sound.
  static void installForTest(int32_t screenWidth, int32_t screenHeight, Font* font = nullptr);
};
