/*
 * Decodes archive headers and directory entries from raw little-endian bytes, validates them, and
 * looks paths up by binary search. An entry is read first and then checked against the one before
 * it, because the search relies on the order that check enforces. Failures come back as short
 * texts, success as null, and no state is kept between calls.
 */
#include "platform/win95/TreeFileDirectory.h"

#include <cstring>

#include "engine/engine/AsciiCase.h"
#include "engine/engine/Crc.h"
#include "platform/win95/Lzss.h"

namespace {

constexpr int64_t kMaxLength = 0x7fffffff;
// Each bit of an LZSS stream yields at most one byte (a 17-byte copy costs
// 17 bits), so a longer entry cannot come from its stored bytes.
constexpr int64_t kMaxExpansion = 8;
static_assert(kLzssMaxCopy <= kLzssMaxItemBits, "a copy yields no more bytes than it has bits");

// Each byte is widened before its shift, so a top byte of 0x80 or more never reaches a sign bit;
// bytes 10 01 00 00 give 0x110, or 272.
uint32_t readLe32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

const char* treeFileReadHeader(const uint8_t* bytes, int64_t fileSize, TreeFileHeader& header) {
  // Cleared first, so count stays 0 on either failure return.
  header = {};
  if (fileSize < kTreeFileHeaderSize) return "file shorter than the archive header";
  const uint32_t count = readLe32(bytes);
  header.compressed = readLe32(bytes + 4) != 0;
  // 64-bit arithmetic: a hostile count must not wrap.
  const int64_t directoryEnd = kTreeFileHeaderSize + static_cast<int64_t>(count) * kTreeFileEntrySize;
  if (directoryEnd > fileSize) return "directory larger than the file";
  header.count = static_cast<int32_t>(count);
  return nullptr;
}

// The path is copied raw and may lack its NUL; treeFileCheckEntry must pass before it is used as a
// string.
void treeFileReadEntry(const uint8_t* bytes, TreeFileEntry& entry) {
  entry.key = readLe32(bytes);
  entry.length = readLe32(bytes + 4);
  entry.offset = readLe32(bytes + 8);
  entry.storedLength = readLe32(bytes + 12);
  std::memcpy(entry.path, bytes + 16, kTreeFilePathSize);
}

const char* treeFileCheckEntry(const TreeFileEntry& entry, const TreeFileEntry* previous, bool compressed,
                               int64_t fileSize) {
  // Must come first: the CRC and the comparison below read up to the NUL.
  if (!std::memchr(entry.path, 0, kTreeFilePathSize)) return "path without its NUL";
  if (entry.key != crcStringLower(entry.path)) return "key is not the CRC of its path";
  if (previous) {
    if (entry.key < previous->key) return "out of order";
    if (entry.key == previous->key) {
      const int order = compareNoCase(entry.path, previous->path);
      if (order < 0) return "out of order";
      if (order == 0) return "same path as the entry before";
    }
  }
  if (entry.length > kMaxLength) return "length too large";
  const int64_t offset = entry.offset;
  if (offset + entry.storedLength > fileSize) return "stored data past the end of the file";
  if (compressed) {
    // With 100 stored bytes, a length of 800 passes and 801 is refused.
    if (static_cast<int64_t>(entry.length) > static_cast<int64_t>(entry.storedLength) * kMaxExpansion)
      return "length larger than its stored data can expand to";
  } else if (offset + entry.length > fileSize) {
    return "data past the end of the file";
  }
  return nullptr;
}

int32_t treeFileFindEntry(const TreeFileEntry* entries, int32_t count, uint32_t key, const char* path) {
  int32_t lo = 0;
  // An empty directory gives hi = -1, so the loop is skipped and -1 returned.
  int32_t hi = count - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const TreeFileEntry& entry = entries[mid];
    // Different paths can share a CRC, so the path decides among equal keys, in the order
    // treeFileCheckEntry demands.
    if (key == entry.key) {
      const int order = compareNoCase(path, entry.path);
      if (order == 0) return mid;
      if (order > 0)
        lo = mid + 1;
      else
        hi = mid - 1;
    } else if (key > entry.key) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -1;
}
