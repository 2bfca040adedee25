// String: the engine's text value. A heap buffer of zero-terminated
// characters tagged with a character size:
//   1  8-bit characters (Windows-1252 bytes, read as unsigned codes);
//   4  32-bit units;
//   2  text read from a 16-bit language file, held as 32-bit units (each
//      16-bit unit sign-extended, as the language reader widens it);
//   0  destroyed.
// The string owns its buffer (from the private heap); every operation that
// produces a string makes a fresh buffer, and copies are deep.
//
// Most operations accept 8-bit text only: comparing or concatenating strings
// of size 2 or 4 is a fatal report, and so is concatenating strings of two
// different sizes. Comparing strings of two different sizes answers "not
// equal". A string without data (built from null) counts as empty.
// Main thread only, like the text modules that use it.
#pragma once

#include <cstdint>

class LanguageSection;

class String {
 public:
  static constexpr int32_t kBytes = 1;
  static constexpr int32_t kLanguageUnits = 2;
  static constexpr int32_t kUnits = 4;

  // Size 1; a heap copy of the text with its zero, or no data for null.
  String(const char* text);
  // Size 4; the units up to and including the first zero unit (null: none).
  String(const uint32_t* units);
  String(const String& other);
  String(String&& other) noexcept;
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  // Frees the data and marks the string destroyed (size 0).
  ~String();

  // Characters before the terminating zero of the string's own unit width
  // (0 without data). A destroyed string is fatal.
  int32_t length() const;
  // Bytes before the first zero byte of the data (0 without data).
  int32_t byteLength() const;
  // The characters: bytes for size 1, uint32_t units otherwise; null when
  // the string has no text.
  void* getBuffer() const { return data; }
  int32_t getCharacterSize() const { return characterSize; }

  // This becomes the concatenation of this and rhs (8-bit text only).
  String& operator+=(const String& rhs);

  friend bool operator==(const String& a, const String& b);
  friend bool operator!=(const String& a, const String& b);
  friend String operator+(const String& a, const String& b);

 private:
  // The language reader builds size-4 strings and then marks them size 2.
  friend class LanguageSection;

  // An empty size-1 string without data (the start of a concatenation).
  String();
  // Frees the data and leaves none.
  void release();
  // Replaces the data with a copy of count bytes (the zero included).
  void copyFrom(const void* source, int32_t byteCount);

  int32_t characterSize;
  void* data;
};
