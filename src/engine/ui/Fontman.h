// Fontman: the fonts of the whole run, shared by name (compared
// case-sensitively) and colour (each component clamped to 0..255). A font is
// made and loaded on its first request and lives until Fontman::remove at
// shutdown, so callers may keep Font pointers for the whole run. Installed
// by LanguageManager::install; main thread only.
#pragma once

#include <cstdint>

class Font;

class Fontman {
 public:
  // Adds the exit-chain record "Fontman" (also run on a fatal exit).
  static void install();
  // Deletes every font and entry.
  static void remove();
  // The shared font of that name and colour, made and loaded when new.
  static Font* getFont(const char* name, int32_t r, int32_t g, int32_t b);
};
