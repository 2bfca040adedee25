// The option store: the response file's text split into key=value entries,
// answered by typed queries. Nothing else in the system parses the response
// file.
//
// Entry rules: entries are separated by line ends and by "&" (except inside a
// comment, an entry whose first character is "#"); white space before an
// entry and at its end is dropped. A key matches byte for byte and must be
// followed directly by "=", so "windowed = 1" is no "windowed" entry. The
// first occurrence wins; getters with an occurrence count from 0 in file
// order. Getters never fail: a missing key gives the default.
//
// Returned texts point into the store's copy and stay valid until the store
// is replaced or removed. Main thread only.
#pragma once

#include <cstdint>

class CommandLine {
 public:
  // Adds the exit-chain record "commandline" (not run on a fatal exit).
  static void install();
  // Frees the text copy and the entry array and empties the store.
  static void remove();

  // Replaces the store with a copy of the text (null: an empty store).
  // Returns the entry count.
  static int32_t loadResponseFile(const char* text);

  // The value of the occurrence-th "key=" entry.
  static const char* getString(const char* key, const char* defaultValue, int32_t occurrence = 0);
  // Decimal integer: leading blanks and a sign allowed, stops at the first
  // non-digit, no digits give 0; out-of-range values clamp to int32.
  static int32_t getInt(const char* key, int32_t defaultValue, int32_t occurrence = 0);
  // Decimal floating point (digits, point, exponent; never hex, inf or nan,
  // whatever the locale); no digits give 0.
  static float getFloat(const char* key, float defaultValue, int32_t occurrence = 0);
  // True exactly when the value begins with "1" ("true", "yes", "" are false).
  static bool getBool(const char* key, bool defaultValue, int32_t occurrence = 0);
  // The text after "-" and the letter of the occurrence-th such entry, or
  // null ("-lbox 1 2 3" gives "box 1 2 3" for 'l').
  static const char* getSwitch(char letter, int32_t occurrence = 0);
};
