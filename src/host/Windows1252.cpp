#include "host/Windows1252.h"

#include <cstdint>

namespace host {

namespace {

// Code points of the bytes 0x80-0x9F; 0 where Windows-1252 leaves the byte
// undefined (those bytes read back as the C1 control of the same number).
constexpr char32_t kHighTable[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte for a code point; -1 when there is none.
int toByte(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
  for (int index = 0; index < 32; ++index) {
    if (kHighTable[index] != 0 && kHighTable[index] == code) return 0x80 + index;
  }
  return -1;
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string utf8ToWindows1252(std::string_view utf8) {
  std::string out;
  size_t index = 0;
  while (index < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[index]);
    size_t length;
    char32_t code;
    if (lead < 0x80) {
      length = 1;
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
    } else {
      ++index;  // a stray continuation or an invalid lead byte
      continue;
    }
    size_t next = index + 1;
    for (; next < index + length && next < utf8.size(); ++next) {
      const auto byte = static_cast<uint8_t>(utf8[next]);
      if ((byte & 0xC0) != 0x80) break;
      code = (code << 6) | (byte & 0x3F);
    }
    if (next != index + length) {
      index = next;  // cut short: drop what was read, resume at the odd byte
      continue;
    }
    index = next;
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length]) continue;  // overlong: malformed
    if (const int byte = toByte(code); byte >= 0) out += static_cast<char>(byte);
  }
  return out;
}

std::string windows1252ToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    char32_t code = byte;
    if (byte >= 0x80 && byte < 0xA0 && kHighTable[byte - 0x80] != 0) code = kHighTable[byte - 0x80];
    appendUtf8(out, code);
  }
  return out;
}

}  // namespace host
