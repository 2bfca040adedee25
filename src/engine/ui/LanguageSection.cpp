/*
 * Reads one section of text, with optional frame timing, from an IFF language file and hands out
 * its strings by number or by frame. load walks the LANG forms inside FORM DATA; readInfo decides
 * whether a form is the wanted one, then loadText builds the strings and loadTime the frame
 * arrays. The steps share count and characterSize, which readInfo sets and the later ones rely on.
 * Afterwards the accessors test their argument through checkIndex or checkTiming, report a bad one
 * as fatal and fall back to null, 0 or no action.
 */
#include "engine/ui/LanguageSection.h"

#include <cstring>

#include "engine/engine/AsciiCase.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/String.h"
#include "engine/engine/FileName.h"

namespace {

constexpr uint32_t kData = iffTag("DATA");
constexpr uint32_t kLang = iffTag("LANG");
constexpr uint32_t kInfo = iffTag("INFO");
constexpr uint32_t kText = iffTag("TEXT");
constexpr uint32_t kTime = iffTag("TIME");

// Bytes of one frame pair in CHUNK TIME.
constexpr int32_t kTimeRecordSize = 8;

// Stands in for a null name in the fatal texts, because a null pointer must not reach a %s.
const char* orNone(const char* text) { return text ? text : "(none)"; }

// Where in the file a fault lies, for the fatal texts.
struct Location {
  char text[256];
  explicit Location(const Iff& iff) { iff.describeLocation(text, int32_t(sizeof(text))); }
};

}  // namespace

// The array comes from MemoryManager but its strings from new, so each string is deleted first and
// the array freed after. count must therefore match the entries held.
LanguageSection::~LanguageSection() {
  if (strings) {
    for (int32_t i = 0; i < count; ++i) delete strings[i];
    MemoryManager::free(strings);
  }
  MemoryManager::free(startFrame);
  MemoryManager::free(endFrame);
  MemoryManager::free(languageName);
  MemoryManager::free(sectionName);
}

bool LanguageSection::load(const char* file, const char* section, int32_t expectedCount) {
  const FileName name(FT_LANGUAGE, file, LanguageManager::getLanguageCode());
  Iff iff;
  if (iff.open(name.get(), Iff::kOptional) && iff.seekForm(kData, 0)) {
    // Goes from form to form until one loads; a matching form whose text turns out broken does not
    // end the search.
    while (!loaded && iff.seekForm(kLang, 0)) {
      // readInfo allocates this name. On a match sectionName takes it over, otherwise it is freed
      // below.
      char* foundSection = nullptr;
      if (readInfo(iff, section, &foundSection)) {
        MemoryManager::free(sectionName);
        sectionName = foundSection;
        // Compares the count as stored in the file, before makeEmpty can raise it to 1. An
        // expected 12 against a stored 10 is fatal, and so is a stored 0; an expected 0 switches
        // the check off.
        if (expectedCount != 0 && expectedCount != count) {
          Fatal("LanguageSection::load: language(%s), section(%s), string count in data file(%d) != string count "
                "given(%d)\n",
                LanguageManager::getLanguage(), sectionName, count, expectedCount);
          count = 0;
        } else if (count == 0) {
          makeEmpty();
          loaded = 1;
        } else {
          loadText(iff);
          if (strings) loadTime(iff);
          loaded = strings ? 1 : 0;
        }
      } else {
        MemoryManager::free(foundSection);
      }
      // Runs for matching and other forms alike, so that the next seekForm searches beyond this
      // one.
      iff.exitForm();
    }
  }
  MemoryManager::free(languageName);
  // Set even when nothing loaded. It is a copy, so a section keeps the language it was read in
  // after setLanguage changes the current one, and findCached can tell them apart.
  languageName = strDup(LanguageManager::getLanguage());
  return loaded != 0;
}

bool LanguageSection::readInfo(Iff& iff, const char* section, char** foundSection) {
  // The reads follow the chunk's field order and must not be rearranged. They write to the members
  // even when the form does not match, so characterSize and count describe the form read last.
  if (!iff.seekChunk(kInfo, Iff::kRewind)) return false;
  char* language = iff.readString(nullptr);
  characterSize = iff.readInt32();
  reserved1 = iff.readInt32();
  *foundSection = iff.readString(nullptr);
  reserved2 = iff.readInt32();
  count = iff.readInt32();
  iff.exitChunk();
  bool match = language && *foundSection && compareNoCase(language, LanguageManager::getLanguage()) == 0 &&
               (!section || compareNoCase(*foundSection, section) == 0);
  // Only a matching section is reported for a negative count; any other is passed over quietly.
  if (match && count < 0) {
    const Location where(iff);
    Fatal("LanguageSection::load: (DB) section <%s> has a string count of %d in %s\n", *foundSection, count,
          where.text);
    count = 0;
    match = false;
  }
  MemoryManager::free(language);
  return match;
}

void LanguageSection::makeEmpty() {
  // One empty string stands in for none, so that index 0 is valid in a section that holds no text.
  count = 1;
  strings = static_cast<String**>(MemoryManager::alloc(sizeof(String*), MM_HERE));
  if (!strings) {
    Fatal("LanguageSection::load: out of memory\n");
    count = 0;
    return;
  }
  strings[0] = new (MM_HERE) String("");
}

void LanguageSection::loadText(Iff& iff) {
  // This check must stay ahead of the division below, which uses the size to turn the chunk's
  // bytes into characters.
  if (characterSize != String::kBytes && characterSize != String::kLanguageUnits) {
    Fatal("DB. LanguageSection::loadText: character size <%d> not supported\n", characterSize);
    return;
  }
  if (!iff.seekChunk(kText, Iff::kRewind)) {
    const Location where(iff);
    Fatal("LanguageSection::loadText: (DB) no CHUNK TEXT for section <%s> in %s\n", sectionName, where.text);
    return;
  }
  // Every string takes at least its zero, so a count beyond that is broken
  // data, caught before anything is allocated for it.
  const int32_t units = iff.getChunkLength() / characterSize;
  if (count > units) {
    const Location where(iff);
    Fatal("LanguageSection::loadText: (DB) section <%s> holds %d strings but its text only %d characters in %s\n",
          sectionName, count, units, where.text);
    return;
  }
  // count is at least 1 here, since load sends 0 to makeEmpty and readInfo refuses negatives, so
  // the cast to size_t cannot turn it into a huge number.
  auto** made = static_cast<String**>(MemoryManager::alloc(sizeof(String*) * size_t(count), MM_HERE));
  if (!made) {
    Fatal("LanguageSection::loadText: out of memory for %d strings\n", count);
    return;
  }
  std::memset(made, 0, sizeof(String*) * size_t(count));

  int32_t found = 0;
  if (characterSize == String::kBytes) {
    auto* text = static_cast<char*>(iff.readBytes(-1, nullptr));
    int32_t position = 0;
    while (text && found < count) {
      // For "Yes", zero, "No", zero, units is 7: the zeros lie at 3 and 6, and position goes 0, 4,
      // 7. At 7 nothing is left to search, so the loop ends. Two zeros in a row make an empty
      // string here, unlike in the wide branch.
      const void* zero = std::memchr(text + position, 0, size_t(units - position));
      if (!zero) break;
      made[found++] = new (MM_HERE) String(text + position);
      position = int32_t(static_cast<const char*>(zero) - text) + 1;
    }
    MemoryManager::free(text);
  } else {
    uint16_t* raw = iff.readUint16Array(units, nullptr);
    // Each unit widened with its sign, as 32-bit units that String copies.
    auto* wide = static_cast<uint32_t*>(MemoryManager::alloc(sizeof(uint32_t) * size_t(units + 1), MM_HERE));
    if (raw && wide) {
      // 0x0041 stays 0x00000041, but 0xFFFE is -2 as a signed unit and becomes 0xFFFFFFFE.
      for (int32_t i = 0; i < units; ++i) wide[i] = uint32_t(int32_t(int16_t(raw[i])));
      int32_t position = 0;
      while (found < count && position < units) {
        int32_t end = position;
        while (end < units && wide[end] != 0) ++end;
        // A last run without its zero is dropped, because String would read on past the units that
        // were filled in.
        if (end == units) break;
        String* string = new (MM_HERE) String(wide + position);
        string->characterSize = String::kLanguageUnits;
        made[found++] = string;
        // Stray zero units between strings are skipped.
        position = end + 1;
        while (position < units && wide[position] == 0) ++position;
      }
    }
    MemoryManager::free(raw);
    MemoryManager::free(wide);
  }
  iff.exitChunk();

  // All or nothing: with a count of 3 and only two strings found, both are deleted and strings is
  // not set, which load takes as not loaded. Text beyond the count is ignored.
  if (found < count) {
    Fatal("LanguageSection::loadText: (DB) section <%s> holds %d strings, its text only %d\n", sectionName, count,
          found);
    for (int32_t i = 0; i < found; ++i) delete made[i];
    MemoryManager::free(made);
    return;
  }
  strings = made;
}

void LanguageSection::loadTime(Iff& iff) {
  // Timing is optional. Without the chunk, or after a fault below, the section still loads and
  // only the frame functions refuse.
  if (!iff.seekChunk(kTime, Iff::kRewind)) return;
  const int32_t length = iff.getChunkLength();
  // Three strings need exactly 24 bytes: 16 is too few, and 28 passes this division but fails the
  // exact comparison that follows.
  if (length / kTimeRecordSize < count) {
    const Location where(iff);
    Fatal("LanguageSection::loadTime: (DB) timing for %d of %d strings in %s\n", length / kTimeRecordSize, count,
          where.text);
    iff.exitChunk();
    return;
  }
  if (length != count * kTimeRecordSize) {
    Fatal("LanguageSection::loadTime: extra timing data.\n");
    iff.exitChunk();
    return;
  }
  auto* starts = static_cast<int32_t*>(MemoryManager::alloc(sizeof(int32_t) * size_t(count), MM_HERE));
  auto* ends = static_cast<int32_t*>(MemoryManager::alloc(sizeof(int32_t) * size_t(count), MM_HERE));
  if (!starts || !ends) {
    Fatal("LanguageSection::loadTime: out of memory for %d frames\n", count);
    MemoryManager::free(starts);
    MemoryManager::free(ends);
    iff.exitChunk();
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    starts[i] = iff.readInt32();
    ends[i] = iff.readInt32();
  }
  iff.exitChunk();
  // Both arrays are set together and only once filled, so a non-null startFrame vouches for
  // endFrame too. checkTiming relies on that.
  startFrame = starts;
  endFrame = ends;
}

bool LanguageSection::checkIndex(const char* operation, int32_t i) const {
  // The unsigned comparison covers both ends: -1 becomes 4294967295 and fails, and with a count of
  // 0 every index fails.
  if (uint32_t(i) < uint32_t(count)) return true;
  Fatal("LanguageSection(%s)::%s: given string number (%d) out of range (0-%d)\n", orNone(sectionName), operation, i,
        count - 1);
  return false;
}

bool LanguageSection::checkTiming(const char* operation, int32_t i) const {
  if (!checkIndex(operation, i)) return false;
  if (startFrame) return true;
  Fatal("LanguageSection(%s)::%s: no frame timing information.\n", orNone(sectionName), operation);
  return false;
}

// The string still belongs to the section, whose destructor deletes it, so callers must not.
String* LanguageSection::getStr(int32_t i) const {
  if (!checkIndex("getStr", i)) return nullptr;
  if (!strings || !strings[i]) {
    Fatal("LanguageSection(%s)::getStr: string number (%d) is NULL !\n", orNone(sectionName), i);
    return nullptr;
  }
  return strings[i];
}

void LanguageSection::putStr(int32_t i, Font* font) const {
  // getStr has already reported a bad index, so nothing is drawn and nothing more is said.
  if (String* string = getStr(i)) font->PutStr(*string);
}

void LanguageSection::putStrAt(int32_t i, int32_t x, int32_t y, Font* font) const {
  if (String* string = getStr(i)) font->putStrAt(*string, x, y);
}

// The 0 for a refused request looks the same as a real frame 0.
int32_t LanguageSection::getStartFrame(int32_t i) const { return checkTiming("getStartFrame", i) ? startFrame[i] : 0; }

int32_t LanguageSection::getEndFrame(int32_t i) const { return checkTiming("getEndFrame", i) ? endFrame[i] : 0; }

void LanguageSection::setStartFrame(int32_t i, int32_t frame) {
  // The order of start and end is not checked; a pair whose start lies after its end matches no
  // frame in getStrAtFrame.
  if (checkTiming("setStartFrame", i)) startFrame[i] = frame;
}

void LanguageSection::setEndFrame(int32_t i, int32_t frame) {
  if (checkTiming("setEndFrame", i)) endFrame[i] = frame;
}

String* LanguageSection::getStrAtFrame(int32_t frame, int32_t* index) const {
  *index = -1;
  if (!startFrame) {
    Fatal("LanguageSection(%s)::getStartFrame: no frame timing information.\n", orNone(sectionName));
    return nullptr;
  }
  // Both ends count and the lowest index wins: with 10-20 and 20-30, frame 20 gives string 0 and
  // frame 25 string 1. Frame 35 gives null and index -1 without a report, as a gap in the timing
  // is normal.
  for (int32_t i = 0; i < count; ++i) {
    if (startFrame[i] <= frame && frame <= endFrame[i]) {
      *index = i;
      return strings[i];
    }
  }
  return nullptr;
}
