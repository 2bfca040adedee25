// The archive directory on untrusted bytes: the whole input is one ".tre"
// file. The target runs the same checks the tree-file system runs when it
// mounts an archive (TreeFileDirectory.h) and, for an archive that passes
// them, what opening its entries does: the directory search and the
// expansion or copy of each entry. The checks answer instead of reporting,
// so the fatal report is never reached here: an input the game would refuse
// simply ends. A read outside the input is the sanitizer's finding; an
// entry of an accepted directory that the search cannot find traps.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/engine/Crc.h"
#include "platform/win95/Lzss.h"
#include "platform/win95/TreeFileDirectory.h"

namespace {

// Entries larger than this are checked but not expanded (the game's heap is
// 32 MB; the fuzzer's inputs are small anyway).
constexpr uint32_t kMaxExpanded = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  // A copy of exactly the input's size, so the sanitizer sees any read past it.
  const std::vector<uint8_t> archive(data, data + size);
  const auto fileSize = static_cast<int64_t>(size);

  // The game reads the header into a zeroed buffer whatever the file holds.
  uint8_t headerBytes[kTreeFileHeaderSize] = {};
  if (size > 0) std::memcpy(headerBytes, archive.data(), size < sizeof headerBytes ? size : sizeof headerBytes);
  TreeFileHeader header;
  if (treeFileReadHeader(headerBytes, fileSize, header)) return 0;

  std::vector<TreeFileEntry> entries(static_cast<size_t>(header.count));
  for (int32_t i = 0; i < header.count; ++i) {
    treeFileReadEntry(archive.data() + kTreeFileHeaderSize + static_cast<size_t>(i) * kTreeFileEntrySize, entries[i]);
    if (treeFileCheckEntry(entries[i], i > 0 ? &entries[i - 1] : nullptr, header.compressed, fileSize)) return 0;
  }

  std::vector<uint8_t> out;
  for (int32_t i = 0; i < header.count; ++i) {
    const TreeFileEntry& entry = entries[i];
    if (treeFileFindEntry(entries.data(), header.count, crcStringLower(entry.path), entry.path) != i)
      __builtin_trap();
    if (entry.length > kMaxExpanded) continue;
    out.assign(entry.length, 0);
    const uint8_t* stored = archive.data() + entry.offset;
    if (header.compressed) {
      uint8_t window[kLzssWindowSize] = {};
      const LzssResult result = lzssDecode(window, stored, static_cast<int32_t>(entry.storedLength), out.data(),
                                           static_cast<int32_t>(entry.length));
      if (result.produced < 0 || uint32_t(result.produced) > entry.length) __builtin_trap();
    } else if (entry.length > 0) {
      std::memcpy(out.data(), stored, entry.length);
    }
  }
  treeFileFindEntry(entries.data(), header.count, crcStringLower("mesh\\arrow.iff"), "mesh\\arrow.iff");
  return 0;
}
