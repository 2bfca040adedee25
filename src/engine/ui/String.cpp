/*
 * Implements the string as a size tag and an owned buffer that may be null, which stands for empty
 * text. Copying constructors fill the buffer through copyFrom, moves hand the pointer over, and
 * release frees it. Copy assignment and += build a separate string first and then move it in.
 */
#include "engine/ui/String.h"

#include <cstring>
#include <utility>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"

namespace {

// Units before the first zero unit.
int32_t unitCount(const uint32_t* units) {
  int32_t count = 0;
  while (units[count] != 0) ++count;
  return count;
}

// The bytes of a size-1 string, its data or "" when it has none.
const char* textOf(const void* data) { return data ? static_cast<const char*>(data) : ""; }

}  // namespace

String::String() : characterSize(kBytes), data(nullptr) {}

String::String(const char* text) : characterSize(kBytes), data(nullptr) {
  // The extra byte is the terminating zero: "abc" copies 4 bytes.
  if (text) copyFrom(text, int32_t(std::strlen(text)) + 1);
}

String::String(const uint32_t* units) : characterSize(kUnits), data(nullptr) {
  if (units) copyFrom(units, (unitCount(units) + 1) * int32_t(sizeof(uint32_t)));
}

String::String(const String& other) : characterSize(other.characterSize), data(nullptr) {
  if (!other.data) return;
  // Size 2 also holds 32-bit units, so only size 1 counts single bytes. A size-2 string of 5
  // characters copies (5 + 1) * 4 = 24 bytes.
  const int32_t unitSize = characterSize == kBytes ? 1 : int32_t(sizeof(uint32_t));
  copyFrom(other.data, (other.length() + 1) * unitSize);
}

String::String(String&& other) noexcept : characterSize(other.characterSize), data(other.data) {
  // Without this both strings would free the same buffer; the source stays usable as an empty
  // string of its size.
  other.data = nullptr;
}

String& String::operator=(const String& other) {
  if (this != &other) {
    String copy(other);
    *this = std::move(copy);
  }
  return *this;
}

String& String::operator=(String&& other) noexcept {
  // On self-assignment, release would free the very text about to be taken over.
  if (this != &other) {
    release();
    characterSize = other.characterSize;
    data = other.data;
    other.data = nullptr;
  }
  return *this;
}

String::~String() {
  release();
  // A store to an object that is ending would be dropped by the compiler;
  // this one must stay, so that a use of a destroyed string is reported.
  *static_cast<volatile int32_t*>(&characterSize) = 0;
}

void String::release() {
  if (data) MemoryManager::free(data);
  data = nullptr;
}

void String::copyFrom(const void* source, int32_t byteCount) {
  void* copy = MemoryManager::alloc(size_t(byteCount), MM_HERE);
  if (!copy) {
    Fatal("String::String - out of memory (%d bytes)\n", byteCount);
    return;
  }
  std::memcpy(copy, source, size_t(byteCount));
  // The old buffer goes only after the copy is complete, so a failed allocation leaves it in place
  // and a source inside it stays readable.
  release();
  data = copy;
}

int32_t String::length() const {
  // Tested before the data, because a destroyed string has none either and would otherwise pass
  // for an empty one.
  if (characterSize == 0) {
    Fatal("String::length: characterSize == 0.\n");
    return 0;
  }
  if (!data) return 0;
  if (characterSize == kBytes) return int32_t(std::strlen(static_cast<const char*>(data)));
  return unitCount(static_cast<const uint32_t*>(data));
}

// Counts bytes whatever the size tag: on a little-endian machine the 32-bit unit 0x41 gives 1, as
// its second byte is zero.
int32_t String::byteLength() const { return data ? int32_t(std::strlen(static_cast<const char*>(data))) : 0; }

bool operator==(const String& a, const String& b) {
  // Different sizes are settled here without a report, so only two strings of the same unsupported
  // size reach the fatal one.
  if (a.characterSize != b.characterSize) return false;
  if (a.characterSize != String::kBytes) {
    Fatal("String operator ==: unsupported characterSize (%d).\n", a.characterSize);
    return false;
  }
  // Through textOf, a string without data equals one holding "".
  return std::strcmp(textOf(a.data), textOf(b.data)) == 0;
}

bool operator!=(const String& a, const String& b) {
  if (a.characterSize != b.characterSize) return true;
  if (a.characterSize != String::kBytes) {
    Fatal("String operator ==: unsupported characterSize (%d).\n", a.characterSize);
    return false;
  }
  return std::strcmp(textOf(a.data), textOf(b.data)) != 0;
}

String operator+(const String& a, const String& b) {
  String result;
  if (a.characterSize != b.characterSize) {
    Fatal("String operator +: character sizes differ\n");
    return result;
  }
  if (a.characterSize != String::kBytes) {
    Fatal("String operator +: unsupported characterSize (%d).\n", a.characterSize);
    return result;
  }
  const char* first = textOf(a.data);
  const char* second = textOf(b.data);
  const size_t firstLength = std::strlen(first);
  const size_t secondLength = std::strlen(second);
  const size_t size = firstLength + secondLength + 1;
  auto* joined = static_cast<char*>(MemoryManager::alloc(size, MM_HERE));
  if (!joined) {
    Fatal("String operator + - out of memory (%d bytes)\n", int(size));
    return result;
  }
  std::memcpy(joined, first, firstLength);
  // Copying one byte more brings the second text's zero along: "ab" and "cde" fill 2 + 3 + 1 = 6
  // bytes.
  std::memcpy(joined + firstLength, second, secondLength + 1);
  // The result takes the buffer over directly and frees it later.
  result.data = joined;
  return result;
}

String& String::operator+=(const String& rhs) {
  // Built while this text is still intact, so appending a string to itself works.
  String joined = *this + rhs;
  // A failed concatenation (should its fatal report return) keeps this text.
  if (characterSize == rhs.characterSize && characterSize == kBytes) *this = std::move(joined);
  return *this;
}
