/*
 * Collects named data blocks in memory and lays them out as one archive image. add() normalizes
 * and checks each path and computes its key at once, while sorting, encoding and offsets wait
 * until bytes(). That method changes nothing in the writer, so it can be called again after more
 * adds. write() builds the same image and hands it to disk.
 */
#include "databuild/TreWriter.h"

#include <algorithm>
#include <limits>

#include "databuild/ByteOrder.h"
#include "databuild/DataBuildError.h"
#include "databuild/FileBytes.h"
#include "databuild/Lzss.h"
#include "engine/engine/AsciiCase.h"
#include "engine/engine/Crc.h"

namespace databuild {

bool treEntryBefore(uint32_t keyA, const char* nameA, uint32_t keyB, const char* nameB) {
  if (keyA != keyB) return keyA < keyB;
  return compareNoCase(nameA, nameB) < 0;
}

TreWriter::TreWriter(bool compressed) : compressed_(compressed) {}

void TreWriter::add(std::string_view name, std::vector<uint8_t> data) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '/', '\\');
  if (path.empty()) throw DataBuildError("archive entry without a name");
  // kTrePathSize counts the closing NUL, so 255 bytes pass and 256 throw.
  if (path.size() >= kTrePathSize)
    throw DataBuildError("archive entry name longer than 255 bytes: " + path);
  // The comparison and the key below read the name through c_str() and would stop at an inner NUL,
  // while the directory would store the bytes after it.
  if (path.find('\0') != std::string::npos)
    throw DataBuildError("archive entry name holds a NUL byte");
  for (const File& file : files_) {
    if (compareNoCase(file.name.c_str(), path.c_str()) == 0)
      throw DataBuildError("archive entry '" + path + "' given twice (as '" + file.name + "')");
  }
  const uint32_t key = crcStringLower(path.c_str());
  files_.push_back(File{std::move(path), key, std::move(data)});
}

std::vector<uint8_t> TreWriter::bytes() const {
  std::vector<const File*> order;
  for (const File& file : files_) order.push_back(&file);
  std::sort(order.begin(), order.end(), [](const File* a, const File* b) {
    return treEntryBefore(a->key, a->name.c_str(), b->key, b->name.c_str());
  });

  std::vector<std::vector<uint8_t>> stored;
  for (const File* file : order) stored.push_back(compressed_ ? lzssEncode(file->data) : file->data);

  const auto limit = uint64_t(std::numeric_limits<uint32_t>::max());
  // Summed in 64 bits so that the total can't wrap before the check; once it passes, the 32-bit
  // offsets and stored lengths below fit.
  uint64_t total = kTreHeaderSize + uint64_t(kTreEntrySize) * order.size();
  for (const auto& block : stored) total += block.size();
  if (total > limit) throw DataBuildError("archive larger than 4 GB");

  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(total));
  putLe32(out, static_cast<uint32_t>(order.size()));
  putLe32(out, compressed_ ? 1 : 0);
  putLe32(out, 0);  // bytes 8 to 15 carry nothing
  putLe32(out, 0);

  // Data starts right after the directory: two entries put it at 16 + 272 * 2 = 560, and if the
  // first block takes 100 bytes the second starts at 660.
  auto offset = static_cast<uint32_t>(kTreHeaderSize + kTreEntrySize * order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const File& file = *order[i];
    putLe32(out, file.key);
    putLe32(out, static_cast<uint32_t>(file.data.size()));
    putLe32(out, offset);
    putLe32(out, static_cast<uint32_t>(stored[i].size()));
    out.insert(out.end(), file.name.begin(), file.name.end());
    out.insert(out.end(), kTrePathSize - file.name.size(), 0);
    offset += static_cast<uint32_t>(stored[i].size());
  }
  for (const auto& block : stored) out.insert(out.end(), block.begin(), block.end());
  return out;
}

void TreWriter::write(const std::string& path) const { writeFileBytes(path, bytes()); }

}  // namespace databuild
