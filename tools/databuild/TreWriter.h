// Building ".tre" archives, for the data builder and for test fixtures.
//
// Layout (all numbers 32-bit little-endian): a 16-byte header {entry count,
// compressed flag, 8 bytes of 0}; then one 272-byte directory entry per file
// {key, length, data offset, stored length, 256-byte NUL-terminated path};
// then the data blocks in directory order.
//
// Compression belongs to the whole archive: in a compressed archive every
// entry is stored LZSS-encoded (see Lzss.h), even one that does not shrink,
// because the reader has no per-entry flag.
//
// Names are the paths the game asks for, as its file names build them: the
// type's directory, "\" and the file name with its extension, e.g.
// "game\test.iff" or "audio\speech\test.iff" (a type without a directory
// gives a leading "\"). add() turns "/" into "\" so callers may write either;
// case is kept as given, since the reader compares names ignoring ASCII case.
// The directory is sorted by crcStringLower of the name (unsigned), names
// with equal keys by compareNoCase. Two names that differ only in case are
// the same file to the reader, so adding the second throws DataBuildError,
// as does an empty name or one longer than 255 bytes.
//
//     databuild::TreWriter tre(true);
//     tre.add("game\\test.iff", form.bytes());
//     tre.write(dir + "/data.tre");
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace databuild {

constexpr size_t kTreHeaderSize = 16;
constexpr size_t kTreEntrySize = 272;
constexpr size_t kTrePathSize = 256;  // with its NUL

// One directory entry as the reader sees it; written field by field.
struct TreDirectoryEntry {
  uint32_t key;
  uint32_t length;
  uint32_t offset;
  uint32_t storedLength;
  char path[kTrePathSize];
};
static_assert(sizeof(TreDirectoryEntry) == kTreEntrySize);

class TreWriter {
 public:
  explicit TreWriter(bool compressed);

  void add(std::string_view name, std::vector<uint8_t> data);
  size_t size() const { return files_.size(); }
  bool compressed() const { return compressed_; }

  // The whole archive; entries sorted, data encoded when compressed.
  std::vector<uint8_t> bytes() const;
  // Writes bytes() to a file on disk; failure throws DataBuildError.
  void write(const std::string& path) const;

 private:
  struct File {
    std::string name;
    uint32_t key;
    std::vector<uint8_t> data;
  };

  bool compressed_;
  std::vector<File> files_;
};

// The directory order: key ascending (unsigned), then compareNoCase of the
// names. True when (keyA, nameA) comes first.
bool treEntryBefore(uint32_t keyA, const char* nameA, uint32_t keyB, const char* nameB);

}  // namespace databuild
