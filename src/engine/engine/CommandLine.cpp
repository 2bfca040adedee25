#include "engine/engine/CommandLine.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"

namespace {

// The store: the text copy with its entries terminated in place, and the
// entry starts in file order.
constinit char* storeText = nullptr;
constinit size_t storeLength = 0;
constinit char** storeEntries = nullptr;
constinit int32_t storeCount = 0;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// One pass over the text. With no entry array it only counts and leaves the
// text alone; with one it also terminates each entry in place and records its
// start. Both passes follow the same rules, so the counts agree.
int32_t splitEntries(char* text, size_t length, char** entries) {
  int32_t count = 0;
  size_t position = 0;
  while (position < length) {
    const char first = text[position];
    if (isBlank(first) || first == '\0') {
      ++position;
      continue;
    }
    const size_t start = position;
    const bool comment = first == '#';
    size_t end = start + 1;
    while (end < length && text[end] != '\r' && text[end] != '\n' && (comment || text[end] != '&')) ++end;
    if (!comment) {
      if (entries) {
        size_t last = end;
        while (last - 1 > start && isBlank(text[last - 1])) --last;
        // Written at the separator itself when nothing was trimmed, which is
        // why the scan also skips NUL bytes.
        if (last < length) text[last] = '\0';
        entries[count] = text + start;
      }
      ++count;
    }
    position = end + 1;
  }
  return count;
}

// The value of the occurrence-th entry "key=...", or null.
const char* findValue(const char* key, int32_t occurrence) {
  if (!key) return nullptr;
  const size_t keyLength = std::strlen(key);
  for (int32_t i = 0; i < storeCount; ++i) {
    const char* entry = storeEntries[i];
    if (std::strncmp(entry, key, keyLength) == 0 && entry[keyLength] == '=') {
      if (occurrence-- == 0) return entry + keyLength + 1;
    }
  }
  return nullptr;
}

int32_t parseInt(const char* text) {
  // Base 10 only, so "0x10" reads 0; glibc's atoi would wrap through a
  // 64-bit long instead of clamping.
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Decimal floating point as the old runtime's atof read it: blanks, sign,
// digits, point, digits, an exponent only when digits follow. The text is
// checked here and converted by from_chars, which ignores the locale; hex,
// "inf" and "nan" never reach it. Out-of-range values clamp to the largest
// float instead of becoming infinite.
float parseFloat(const char* text) {
  const char* p = text;
  while (isBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* numberStart = p;
  int32_t integerDigits = 0;    // after leading zeros
  int32_t fractionZeros = 0;    // zeros after the point before the first other digit
  bool anyDigit = false;
  bool nonZero = false;
  while (*p >= '0' && *p <= '9') {
    if (*p != '0') nonZero = true;
    if (nonZero) ++integerDigits;
    anyDigit = true;
    ++p;
  }
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') {
      if (*p != '0') nonZero = true;
      if (!nonZero) ++fractionZeros;
      anyDigit = true;
      ++p;
    }
  }
  if (!anyDigit) return 0.0f;
  int32_t exponent = 0;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    bool exponentNegative = false;
    if (*e == '+' || *e == '-') exponentNegative = *e++ == '-';
    if (*e >= '0' && *e <= '9') {
      while (*e >= '0' && *e <= '9') {
        if (exponent < 100000) exponent = exponent * 10 + (*e - '0');
        ++e;
      }
      if (exponentNegative) exponent = -exponent;
      p = e;
    }
  }
  if (!nonZero) return negative ? -0.0f : 0.0f;

  double value = 0.0;
  const auto result = std::from_chars(numberStart, p, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Magnitude of the first significant digit decides overflow or underflow.
    const int32_t magnitude = (integerDigits > 0 ? integerDigits : -fractionZeros) + exponent;
    value = magnitude > 0 ? DBL_MAX : 0.0;
  }
  if (value > FLT_MAX) value = FLT_MAX;
  const auto single = static_cast<float>(value);
  return negative ? -single : single;
}

}  // namespace

void CommandLine::install() { ExitChain::add("commandline", CommandLine::remove, false); }

void CommandLine::remove() {
  MemoryManager::free(storeText);
  MemoryManager::free(storeEntries);
  storeText = nullptr;
  storeLength = 0;
  storeEntries = nullptr;
  storeCount = 0;
}

int32_t CommandLine::loadResponseFile(const char* text) {
  remove();
  if (!text) return 0;
  storeText = strDup(text);
  if (!storeText) return 0;
  storeLength = std::strlen(storeText);
  const int32_t count = splitEntries(storeText, storeLength, nullptr);
  if (count == 0) return 0;
  const size_t arraySize = sizeof(char*) * static_cast<size_t>(count);
  storeEntries = static_cast<char**>(MemoryManager::alloc(arraySize, MM_HERE));
  if (!storeEntries) {
    Fatal("CommandLine::loadResponseFile - out of memory (%d entries)", static_cast<int>(count));
    return 0;
  }
  storeCount = splitEntries(storeText, storeLength, storeEntries);
  return storeCount;
}

const char* CommandLine::getString(const char* key, const char* defaultValue, int32_t occurrence) {
  const char* value = findValue(key, occurrence);
  return value ? value : defaultValue;
}

int32_t CommandLine::getInt(const char* key, int32_t defaultValue, int32_t occurrence) {
  const char* value = findValue(key, occurrence);
  return value ? parseInt(value) : defaultValue;
}

float CommandLine::getFloat(const char* key, float defaultValue, int32_t occurrence) {
  const char* value = findValue(key, occurrence);
  return value ? parseFloat(value) : defaultValue;
}

bool CommandLine::getBool(const char* key, bool defaultValue, int32_t occurrence) {
  const char* value = findValue(key, occurrence);
  return value ? value[0] == '1' : defaultValue;
}

const char* CommandLine::getSwitch(char letter, int32_t occurrence) {
  // A NUL letter would match the lone entry "-" and point past its end.
  if (letter == '\0') return nullptr;
  for (int32_t i = 0; i < storeCount; ++i) {
    const char* entry = storeEntries[i];
    if (entry[0] == '-' && entry[1] == letter) {
      if (occurrence-- == 0) return entry + 2;
    }
  }
  return nullptr;
}
