/*
 * Computes 32-bit CRCs one byte at a time from a table built at compile time. The three public
 * functions share step and differ in where they stop and in case folding.
 */
#include "engine/engine/Crc.h"

#include <array>

#include "engine/engine/AsciiCase.h"

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

constexpr std::array<uint32_t, 256> makeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    // Entry i is byte i after eight shifts: 128 reaches 1 in seven of them, and the eighth gives
    // kPolynomial itself.
    uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ kPolynomial : value >> 1;
    table[i] = value;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

constexpr uint32_t step(uint32_t crc, uint8_t byte) {
  return (crc >> 8) ^ kTable[(crc ^ byte) & 0xFF];
}

}  // namespace

uint32_t crcBytes(const void* data, size_t length) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t crc = 0;
  for (size_t i = 0; i < length; ++i) crc = step(crc, bytes[i]);
  return crc;
}

uint32_t crcString(const char* text) {
  uint32_t crc = 0;
  for (; *text; ++text) crc = step(crc, static_cast<uint8_t>(*text));
  return crc;
}

uint32_t crcStringLower(const char* text) {
  uint32_t crc = 0;
  for (; *text; ++text) crc = step(crc, static_cast<uint8_t>(asciiToLower(*text)));
  return crc;
}
