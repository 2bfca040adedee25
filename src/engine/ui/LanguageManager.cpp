/*
 * Holds the language in force and a linked list of the sections loaded so far, and turns integers
 * into text. A section request goes through findCached, which matches both section and language
 * name; on a miss loadSection has a new LanguageSection read itself from the file and links it in
 * front. install comes first, since it replaces the built-in English with the engine option, and
 * remove empties the list at exit. The number functions share itos, with separate module buffers
 * for returned and drawn text.
 */
#include "engine/ui/LanguageManager.h"

#include "engine/engine/AsciiCase.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/ui/Font.h"
#include "engine/ui/Fontman.h"
#include "engine/ui/LanguageSection.h"

namespace {

constexpr const char* kDefaultLanguage = "English";
constexpr int32_t kCodeLength = 3;
constexpr int32_t kMinBase = 2;
constexpr int32_t kMaxBase = 36;

struct ManagerState {
  bool installed = false;
  const char* language = kDefaultLanguage;
  char code[kCodeLength + 1] = {'E', 'n', 'g', 0};
  LanguageSection* sections = nullptr;  // newest first
};

// Constant-initialised, so the English defaults already stand before install runs.
constinit ManagerState state;

// Module buffers of itosString and putNumber.
constinit char itosBuffer[LanguageManager::kItosStringLength + 1];
constinit char numberBuffer[LanguageManager::kPutNumberLength + 1];

// The first three characters of the name (fewer when it is shorter).
void setCode(const char* name) {
  // Stops at the name's zero: "German" gives "Ger", while "Fr" stays "Fr" and nothing past its end
  // is read.
  int32_t i = 0;
  for (; i < kCodeLength && name[i] != 0; ++i) state.code[i] = name[i];
  state.code[i] = 0;
}

}  // namespace

// Answers the link rather than the section, so that loadSection can unlink a section, even the
// first, without a second walk. The link is good only until the list changes.
LanguageSection** LanguageManager::findCached(const char* section) {
  for (LanguageSection** link = &state.sections; *link; link = &(*link)->next) {
    const LanguageSection* cached = *link;
    if (compareNoCase(cached->getSectionName(), section) == 0 &&
        compareNoCase(cached->getLanguageName(), state.language) == 0)
      return link;
  }
  return nullptr;
}

void LanguageManager::install() {
  if (state.installed) return;
  state.installed = true;
  ExitChain::add("LanguageManager", &LanguageManager::remove, true);
  // The pointer is kept, not a copy, so the option's text must stay alive while it is the
  // language; setLanguage keeps its argument the same way.
  state.language = engineOptions.language ? engineOptions.language : kDefaultLanguage;
  setCode(state.language);
  Fontman::install();
}

void LanguageManager::remove() {
  // Each section is unlinked before it is deleted, so the list never leads to a destroyed one.
  while (LanguageSection* section = state.sections) {
    state.sections = section->next;
    delete section;
  }
  state.installed = false;
}

void LanguageManager::setLanguage(const char* name) {
  state.language = name ? name : kDefaultLanguage;
  if (compareNoCase(state.language, "japanese") == 0)
    setCode("jpn");
  else
    setCode(state.language);
}

const char* LanguageManager::getLanguage() { return state.language; }

const char* LanguageManager::getLanguageCode() { return state.code; }

LanguageSection* LanguageManager::loadSection(const char* file, const char* section, int32_t expectedCount,
                                              bool reload, bool fatalIfMissing) {
  if (section) {
    if (reload) {
      // The old section goes before the new one is read: pointers to it are dead from here on,
      // even if the load then fails.
      if (LanguageSection** link = findCached(section)) {
        LanguageSection* old = *link;
        *link = old->next;
        delete old;
      }
    }
    if (LanguageSection** link = findCached(section)) return *link;
  }
  // Reached on a cache miss and for every null section, which is therefore read anew each time,
  // yet linked in under the name found in the file.
  auto* loaded = new (MM_HERE) LanguageSection;
  if (loaded->load(file, section, expectedCount)) {
    loaded->next = state.sections;
    state.sections = loaded;
    return loaded;
  }
  delete loaded;
  if (fatalIfMissing)
    Fatal("LanguageManager::loadSection: no section <%s> found for language <%s> in file <%s>\n",
          section ? section : "(first)", state.language, file ? file : "(null)");
  return nullptr;
}

LanguageSection* LanguageManager::getSection(const char* section) {
  if (section) {
    if (LanguageSection** link = findCached(section)) return *link;
  }
  Fatal("LanguageManager::getSection: no section named <%s> loaded\n", section ? section : "(null)");
  return nullptr;
}

Font* LanguageManager::getFont(const char* name, int32_t r, int32_t g, int32_t b) {
  if (!name) {
    Fatal("LanguageManager::getFont: font name is NULL\n");
    return nullptr;
  }
  if (!*name) {
    Fatal("LanguageManager::getFont: font name is empty\n");
    return nullptr;
  }
  return Fontman::getFont(name, r, g, b);
}

Font* LanguageManager::getFont(const char* name, const uint16_t* colour) {
  constexpr int32_t kComponentMask = 31;
  constexpr int32_t kComponentScale = 8;
  // Scaling by 8 makes each part run from 0 to 248, not 255: the word 0x7C00 gives 248, 0, 0.
  const int32_t word = *colour;
  return getFont(name, ((word >> 10) & kComponentMask) * kComponentScale,
                 ((word >> 5) & kComponentMask) * kComponentScale, (word & kComponentMask) * kComponentScale);
}

char* LanguageManager::itos(int32_t value, char* buffer, int32_t maxLength, int32_t base) {
  // Base 1 would never bring the magnitude down and base 0 would divide by zero; above 36 the
  // letters run out after Z.
  if (base < kMinBase || base > kMaxBase) {
    Fatal("LanguageManager::itos: unsupported base, '%d'.\n", base);
    return buffer;
  }
  // The text and its zero must fit: at most maxLength - 2 characters. The
  // check comes before each character is stored, so a fatal report that
  // returns leaves the buffer untouched past maxLength.
  const int32_t room = maxLength - 1;
  const bool negative = value < 0;
  // Through unsigned arithmetic, so the most negative value has a magnitude.
  uint32_t magnitude = negative ? 0u - uint32_t(value) : uint32_t(value);
  // Digits come out lowest first and are reversed at the end: -26 in base 16 stores A, 1 and the
  // minus, then turns into "-1A". The do loop runs once even for 0, which gives "0".
  int32_t position = 0;
  do {
    if (position + 1 >= room) {
      Fatal("LanguageManager::itos: exceeded max_length.\n");
      // With no room at all even the zero may not be written. The minus branch below needs no such
      // test, as a stored digit implies a maxLength of at least 3.
      if (maxLength > 0) buffer[0] = 0;
      return buffer;
    }
    const uint32_t digit = magnitude % uint32_t(base);
    buffer[position++] = char(digit < 10 ? '0' + digit : 'A' + (digit - 10));
    magnitude /= uint32_t(base);
  } while (magnitude != 0);
  if (negative) {
    if (position + 1 >= room) {
      Fatal("LanguageManager::itos: exceeded max_length.\n");
      buffer[0] = 0;
      return buffer;
    }
    buffer[position++] = '-';
  }
  buffer[position] = 0;
  for (int32_t low = 0, high = position - 1; low < high; ++low, --high) {
    const char swapped = buffer[low];
    buffer[low] = buffer[high];
    buffer[high] = swapped;
  }
  return buffer;
}

String LanguageManager::itosString(int32_t value, int32_t base) {
  return String(itos(value, itosBuffer, kItosStringLength, base));
}

void LanguageManager::putNumber(int32_t value, Font* font, int32_t base) {
  font->PutStr(itos(value, numberBuffer, kPutNumberLength, base));
}

void LanguageManager::putNumberAt(int32_t value, int32_t x, int32_t y, Font* font, int32_t base) {
  font->setPosition(x, y);
  putNumber(value, font, base);
}
