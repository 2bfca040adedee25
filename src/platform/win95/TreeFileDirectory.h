// The on-disk form of a ".tre" archive and the checks that make it safe to
// use: a 16-byte header {entry count, compressed flag, 8 unread bytes} and a
// directory of 272-byte entries sorted by the lower-case CRC of the path
// (unsigned), equal keys by the case-insensitive path. All numbers are 32-bit
// little-endian.
//
// An archive comes from disk and is untrusted. The checks here answer a
// short description of what is wrong (null when nothing is); the tree-file
// system turns that into its fatal report, and the fuzz target calls the same
// functions, so what the fuzzer proves is what the game runs. Pure code with
// no state: any thread.
#pragma once

#include <cstdint>

constexpr int32_t kTreeFileHeaderSize = 16;
constexpr int32_t kTreeFileEntrySize = 272;
constexpr int32_t kTreeFilePathSize = 256;  // with its NUL

struct TreeFileEntry {
  uint32_t key;           // crcStringLower of the path
  uint32_t length;        // bytes of the file (after expansion)
  uint32_t offset;        // of the stored bytes from the archive's start
  uint32_t storedLength;  // bytes in the archive
  char path[kTreeFilePathSize];
};
static_assert(sizeof(TreeFileEntry) == kTreeFileEntrySize);

struct TreeFileHeader {
  int32_t count;
  bool compressed;
};

// Reads the header from its 16 bytes; checks that the directory fits in a
// file of fileSize bytes.
const char* treeFileReadHeader(const uint8_t* bytes, int64_t fileSize, TreeFileHeader& header);

// Reads one entry from its 272 bytes (any alignment).
void treeFileReadEntry(const uint8_t* bytes, TreeFileEntry& entry);

// Checks an entry against the archive: its path is terminated, its key is
// the path's crcStringLower, it comes after the entry before it (previous,
// null for the first) in the directory's order, its stored bytes (and, for a
// plain archive, the bytes read as the file) lie inside the file, and its
// length fits the 32-bit positions of the readers. A wrong key or order would
// not be noticed later: the binary search would pass the entry by, and it
// (or others) would simply be missing.
const char* treeFileCheckEntry(const TreeFileEntry& entry, const TreeFileEntry* previous, bool compressed,
                               int64_t fileSize);

// Binary search of a sorted directory for the path (key = its
// crcStringLower); the entry's index or -1.
int32_t treeFileFindEntry(const TreeFileEntry* entries, int32_t count, uint32_t key, const char* path);
