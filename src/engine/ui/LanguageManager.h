// LanguageManager: the current language and its three-letter code, the
// cache of loaded language sections, the fonts (through Fontman) and the
// turning of numbers into text. All player-visible text comes from language
// files: file type FT_LANGUAGE, named by the caller with the language code
// as extension ("language\menutext.eng").
//
// Sections are cached newest first and found by section name and language
// name, both ignoring case; a cached section is dropped only by a reload or
// at shutdown, so callers keep the pointers. Installed once at start-up
// (after the rasterizer set-up, before Game::init); main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/String.h"

class Font;
class LanguageSection;

class LanguageManager {
 public:
  // Room of the module buffers of itosString and putNumber.
  static constexpr int32_t kItosStringLength = 255;
  static constexpr int32_t kPutNumberLength = 63;

  // Adds the exit-chain record "LanguageManager" (also run on a fatal exit),
  // takes the language from the engine option "language", then installs
  // Fontman.
  static void install();
  // Deletes every cached section.
  static void remove();
  // Null means "English"; "japanese" (any case) has the code "jpn", any
  // other name its first three characters. Sections of other languages stay
  // cached but are no longer found.
  static void setLanguage(const char* name);
  static const char* getLanguage();
  static const char* getLanguageCode();

  // The cached section, loaded when it is not (reload: loaded again). A
  // section that cannot be loaded is a fatal report when fatalIfMissing is
  // set, else null. A null section takes the file's first section of the
  // current language, uncached lookups and all.
  static LanguageSection* loadSection(const char* file, const char* section, int32_t expectedCount, bool reload,
                                      bool fatalIfMissing);
  // The cached section of that name in the current language (fatal: none).
  static LanguageSection* getSection(const char* section);

  static Font* getFont(const char* name, int32_t r, int32_t g, int32_t b);
  // The colour as a 5-5-5 word (red in bits 10-14).
  static Font* getFont(const char* name, const uint16_t* colour);

  // The value in base 2..36 (digits above 9 are capitals), with a minus
  // sign when negative; the text and its zero must be shorter than
  // maxLength.
  static char* itos(int32_t value, char* buffer, int32_t maxLength, int32_t base);
  static String itosString(int32_t value, int32_t base);
  // Draws the number at the font's pen (which moves), or at (x, y).
  static void putNumber(int32_t value, Font* font, int32_t base);
  static void putNumberAt(int32_t value, int32_t x, int32_t y, Font* font, int32_t base);

 private:
  // The link that points at the cached section of that name in the current
  // language, or null.
  static LanguageSection** findCached(const char* section);
};
