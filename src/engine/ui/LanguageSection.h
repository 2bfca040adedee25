// LanguageSection: the numbered strings of one section of a language file,
// optionally with the start and end frame of each (subtitles). Sections are
// made and cached by LanguageManager::loadSection and live until a reload or
// LanguageManager::remove; callers keep the pointers across frames.
//
// The language file is untrusted: a count or character size it cannot hold,
// a TEXT chunk with fewer strings than the count and timing data of another
// length end in a fatal report. A string number outside 0..count-1 (compared
// unsigned, so negative numbers are out of range) is a fatal report too.
// Main thread only.
#pragma once

#include <cstdint>

class Font;
class Iff;
class LanguageManager;
class String;

class LanguageSection {
 public:
  LanguageSection() = default;
  ~LanguageSection();
  LanguageSection(const LanguageSection&) = delete;
  LanguageSection& operator=(const LanguageSection&) = delete;

  // Reads the section of the current language from the language file (a
  // missing file, or no such section, answers false). A null section takes
  // the file's first section of the current language; a non-zero
  // expectedCount must equal the file's count.
  bool load(const char* file, const char* section, int32_t expectedCount);

  String* getStr(int32_t i) const;
  // String i at the font's pen (which moves), or at (x, y).
  void putStr(int32_t i, Font* font) const;
  void putStrAt(int32_t i, int32_t x, int32_t y, Font* font) const;

  // Subtitle timing; a section without it is a fatal report.
  int32_t getStartFrame(int32_t i) const;
  int32_t getEndFrame(int32_t i) const;
  void setStartFrame(int32_t i, int32_t frame);
  void setEndFrame(int32_t i, int32_t frame);
  // The lowest-numbered string whose frames hold the frame, with its number
  // in index; null and -1 when none does.
  String* getStrAtFrame(int32_t frame, int32_t* index) const;

  bool isLoaded() const { return loaded != 0; }
  const char* getLanguageName() const { return languageName; }
  const char* getSectionName() const { return sectionName; }
  int32_t getCharacterSize() const { return characterSize; }
  int32_t getCount() const { return count; }
  bool hasTiming() const { return startFrame != nullptr; }

 private:
  friend class LanguageManager;

  // Reads the matching FORM LANG's INFO fields; answers whether it matches.
  bool readInfo(Iff& iff, const char* section, char** foundSection);
  void loadText(Iff& iff);
  void loadTime(Iff& iff);
  // One empty 8-bit string (a section whose file count is 0).
  void makeEmpty();
  // Fatal unless i names a string; the operation's name goes in the text.
  bool checkIndex(const char* operation, int32_t i) const;
  bool checkTiming(const char* operation, int32_t i) const;

  uint8_t loaded = 0;
  char* languageName = nullptr;
  char* sectionName = nullptr;
  int32_t characterSize = 0;
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;
  int32_t count = 0;
  String** strings = nullptr;
  int32_t* startFrame = nullptr;
  int32_t* endFrame = nullptr;
  LanguageSection* next = nullptr;
};
