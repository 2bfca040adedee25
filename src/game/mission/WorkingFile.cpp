/*
 * Loads a whole data file into a byte vector, which attach then presents to an Iff reader. A
 * result other than kRead leaves the vector empty.
 */
#include "game/mission/WorkingFile.h"

#include "engine/engine/Iff.h"
#include "host/Files.h"

namespace WorkingFile {

Result read(const char* name, std::vector<uint8_t>& bytes) {
  bytes.clear();
  host::UniqueFile file(host::openDataFile(nullptr, name));
  if (!file) return Result::kMissing;
  const int64_t size = host::fileSize(file.get());
  if (size < 0) return Result::kUnreadable;
  // Checked before the resize, so an oversized file costs no memory.
  if (size > kMaxSize) return Result::kTooLarge;
  bytes.resize(size_t(size));
  // A short read counts as a failure; an empty file skips the read and still succeeds.
  if (size > 0 && host::readFileAt(file.get(), 0, bytes.data(), bytes.size()) != size) {
    bytes.clear();
    return Result::kUnreadable;
  }
  return Result::kRead;
}

bool exists(const char* name) { return host::dataFileExists(nullptr, name); }

void attach(Iff& iff, std::vector<uint8_t>& bytes) {
  // An empty vector's data pointer is unspecified, so null is passed explicitly.
  iff.setBuffer(false, bytes.empty() ? nullptr : bytes.data(), int32_t(bytes.size()));
}

const char* describe(Result result) {
  switch (result) {
    case Result::kRead:
      return "read";
    case Result::kMissing:
      return "not found";
    case Result::kTooLarge:
      return "too large";
    case Result::kUnreadable:
      return "unreadable";
  }
  return "unreadable";
}

}  // namespace WorkingFile
