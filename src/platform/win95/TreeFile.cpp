/*
 * Presents archives and plain directories as one file tree, searched in order of priority, and
 * hands out small integer handles to the files in it. addSearchDirectory and addArchive fill
 * Source records and link them into one sorted list; open asks findSource for the first source
 * that has the path and fills a Handle from it, which read, seek and tell then work on. Everything
 * lives in one State made by install, which has to run before a source can be added. Mounting,
 * searching, opening and closing take the lock in State; the helpers that touch the list expect it
 * to be held.
 */
#include "platform/win95/TreeFile.h"

#include <cstring>
#include <utility>

#include "engine/engine/Crc.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "host/Sync.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/Lzss.h"
#include "platform/win95/TreeFileDirectory.h"

namespace {

// Archive reads are synchronous at this priority.
constexpr int32_t kArchiveReadPriority = 2;

enum SourceKind : int32_t { kDirectorySource = 0, kArchiveSource = 1 };

// Records sit in the fixed arrays of State and are linked in place, so being in an array and being
// in the search list are separate things. Only linked records are searched.
struct Source {
  Source* next;
  Source* previous;
  int32_t priority;
  int32_t kind;
  char* path;  // heap copy; null marks a free record
  // Archives only.
  int32_t slot;
  int32_t count;
  bool compressed;
  // Owned by the record: count entries, already converted by mountArchive.
  TreeFileEntry* directory;
};

struct Handle {
  // When set, slot is borrowed from the archive and must not be closed along with the handle.
  uint8_t fromArchive;
  uint8_t compressed;
  int32_t slot;  // -1: free
  // Where the file starts within its slot: the entry's offset in an archive, 0 for a loose file.
  // Reads go to base + position.
  int32_t base;
  // Kept between 0 and length by read and seek.
  int32_t position;
  int32_t storedLength;
  int32_t length;
  uint8_t* data;  // the expanded bytes of a compressed entry
};

struct State {
  Source archives[TreeFile::kMaxArchives] = {};
  Source directories[TreeFile::kMaxSearchDirectories] = {};
  Source* first = nullptr;
  Handle handles[TreeFile::kMaxOpenFiles] = {};
  host::RecursiveLock lock;
  // The expansion window the game shares between entries: zero at start,
  // never cleared; used under the lock.
  uint8_t window[kLzssWindowSize] = {};
};

constinit State* state = nullptr;

// Frees nothing, so slot and data must be released beforehand. The slot is set to -1 by hand
// because a zeroed handle would look open.
void clearHandle(Handle& handle) {
  handle = Handle{0, 0, -1, 0, 0, 0, 0, nullptr};
}

// A block of the memory manager that is freed at the end of its scope unless
// it is handed on.
class HeapBlock {
 public:
  explicit HeapBlock(void* block) : block_(block) {}
  ~HeapBlock() { MemoryManager::free(block_); }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  template <typename T>
  T* as() const {
    return static_cast<T*>(block_);
  }
  explicit operator bool() const { return block_ != nullptr; }
  // Leaves null behind, so the destructor no longer frees the block and the caller owns it.
  void* release() { return std::exchange(block_, nullptr); }

 private:
  void* block_;
};

// Under the lock: before the first source whose priority is lower or equal.
void insertSource(Source* source) {
  Source* previous = nullptr;
  Source* at = state->first;
  // Stops at the first equal priority, so among equals the source added last is searched first.
  // Adding a 3 to 5, 3, 1 gives 5, new 3, old 3, 1.
  while (at && at->priority > source->priority) {
    previous = at;
    at = at->next;
  }
  source->previous = previous;
  source->next = at;
  if (at) at->previous = source;
  if (previous)
    previous->next = source;
  else
    state->first = source;
}

// Under the lock.
void unlinkSource(Source* source) {
  // No previous means the source is the first one. Its own links are left as they are, so the
  // record has to be cleared before it is used again.
  if (source->previous)
    source->previous->next = source->next;
  else
    state->first = source->next;
  if (source->next) source->next->previous = source->previous;
}

void freeArchive(Source& archive) {
  // Works on a half-filled record too. A linked archive has to be unlinked before, since the reset
  // below wipes the links the neighbours depend on.
  if (archive.slot >= 0) fs::close(archive.slot);
  MemoryManager::free(archive.directory);
  MemoryManager::free(archive.path);
  archive = Source{};
  archive.slot = -1;
}

// An archive record being filled: unless the mount is committed, the end of
// the scope frees what it holds so far (slot, directory, name) and the record
// is free again. Every way out of a mount that fails half-way passes here,
// also a fatal report that returns.
class PendingArchive {
 public:
  explicit PendingArchive(Source& record) : record_(&record) {}
  ~PendingArchive() {
    if (record_) freeArchive(*record_);
  }
  PendingArchive(const PendingArchive&) = delete;
  PendingArchive& operator=(const PendingArchive&) = delete;

  // The record is a source now; it stays.
  void commit() { record_ = nullptr; }

 private:
  Source* record_;
};

// A directory source hands the host its own path as the root and the data
// name as the confined name. The empty directory of FT_NONE leaves its "\"
// at the front of the name; the game joined it after the directory's own
// "\", where it named the same file, so one is dropped here.
const char* nameInDirectory(const char* path) {
  return (path[0] == '\\' || path[0] == '/') ? path + 1 : path;
}

// The caller holds the lock. The first source in list order that has the path wins, and order
// receives its place counted from 0. entryIndex is the entry for an archive and -1 for a
// directory. When nothing matches, both outputs keep the values the caller gave them.
Source* findSource(const char* path, int32_t* entryIndex, int32_t* order) {
  // Computed once for all archives. The path goes along with the key to each lookup.
  const uint32_t key = crcStringLower(path);
  int32_t place = 0;
  for (Source* source = state->first; source; source = source->next, ++place) {
    if (source->kind == kArchiveSource) {
      const int32_t index = treeFileFindEntry(source->directory, source->count, key, path);
      if (index >= 0) {
        if (entryIndex) *entryIndex = index;
        if (order) *order = place;
        return source;
      }
    } else if (fs::exists(source->path, nameInDirectory(path))) {
      if (entryIndex) *entryIndex = -1;
      if (order) *order = place;
      return source;
    }
  }
  return nullptr;
}

Handle* handleOf(int32_t handle, const char* where) {
  // A closed handle fails here like one out of range, because clearHandle sets its slot to -1.
  if (state && handle >= 0 && handle < TreeFile::kMaxOpenFiles && state->handles[handle].slot >= 0)
    return &state->handles[handle];
  Fatal("PB: TreeFile::%s - bad handle %d", where, static_cast<int>(handle));
  return nullptr;
}

// Reads and expands a compressed entry whole; null after a fatal report.
uint8_t* expandEntry(const Source& archive, const TreeFileEntry& entry) {
  const auto stored = static_cast<int32_t>(entry.storedLength);
  const auto length = static_cast<int32_t>(entry.length);
  // An empty entry still asks for one byte, so a null result can only mean that memory ran out.
  HeapBlock input(MemoryManager::alloc(stored ? stored : 1, MM_HERE));
  HeapBlock output(MemoryManager::alloc(length ? length : 1, MM_HERE));
  if (!input || !output) {
    Fatal("TreeFile::open - out of memory for '%s' (%d bytes)", entry.path, static_cast<int>(length));
    return nullptr;
  }
  const int32_t got = fs::read(archive.slot, static_cast<int32_t>(entry.offset), stored, kArchiveReadPriority,
                               input.as<uint8_t>(), stored);
  // The decoder gets the number of bytes really read, not the number expected. A short read thus
  // ends in one of the reports below instead of expanding bytes that were never read.
  const LzssResult result = lzssDecode(state->window, input.as<uint8_t>(), got, output.as<uint8_t>(), length);

  const char* what = nullptr;
  if (result.status == LzssStatus::Truncated)
    what = "runs out of input";
  else if (result.status == LzssStatus::Overflow)
    what = "holds more than its length";
  else if (result.status == LzssStatus::BeforeStart)
    what = "copies from before its start";
  else if (result.produced != length)
    what = "holds less than its length";
  if (what) {
    Fatal("TreeFile::open - compressed entry '%s' of '%s' %s (%d bytes)", entry.path, archive.path, what,
          static_cast<int>(length));
    return nullptr;
  }
  return static_cast<uint8_t*>(output.release());
}

// Mounts the archive `name` found under the trusted root; the record is
// known (and reported) by `knownAs`.
void mountArchive(const char* root, const char* name, const char* knownAs, int32_t priority) {
  if (!state) {
    Fatal("PB: TreeFile::addArchive - TreeFile not installed");
    return;
  }
  host::LockGuard guard(state->lock);
  Source* record = nullptr;
  for (Source& candidate : state->archives) {
    if (!candidate.path) {
      record = &candidate;
      break;
    }
  }
  if (!record) {
    Fatal("TreeFile::addArchive - more than %d archives: %s", static_cast<int>(TreeFile::kMaxArchives), knownAs);
    return;
  }

  *record = Source{};
  // Must be set before pending exists. Left at 0, the slot would be taken for an open file and
  // closed if the mount failed.
  record->slot = -1;
  record->kind = kArchiveSource;
  record->priority = priority;
  record->path = strDup(knownAs);
  if (!record->path) {
    Fatal("TreeFile::addArchive - %s: out of memory", knownAs);
    return;
  }
  PendingArchive pending(*record);
  record->slot = fs::open(root, name);
  // An archive that cannot be opened is passed over without a report, and pending frees the record
  // again.
  if (record->slot < 0) return;

  const int64_t fileSize = fs::size(record->slot);
  // Zeroed so that a file shorter than the header leaves defined bytes for treeFileReadHeader to
  // judge.
  uint8_t headerBytes[kTreeFileHeaderSize] = {};
  fs::read(record->slot, 0, kTreeFileHeaderSize, kArchiveReadPriority, headerBytes, kTreeFileHeaderSize);
  TreeFileHeader header;
  if (const char* what = treeFileReadHeader(headerBytes, fileSize, header)) {
    Fatal("TreeFile::addArchive - %s: %s", knownAs, what);
    return;
  }

  const int32_t directoryBytes = header.count * kTreeFileEntrySize;
  if (header.count > 0) {
    record->directory = static_cast<TreeFileEntry*>(MemoryManager::alloc(directoryBytes, MM_HERE));
    if (!record->directory) {
      Fatal("TreeFile::addArchive - %s: out of memory for %d entries", knownAs, static_cast<int>(header.count));
      return;
    }
    const int32_t got = fs::read(record->slot, kTreeFileHeaderSize, directoryBytes, kArchiveReadPriority,
                                 record->directory, directoryBytes);
    if (got != directoryBytes) {
      Fatal("TreeFile::addArchive - %s: directory larger than the file", knownAs);
      return;
    }
  }
  for (int32_t i = 0; i < header.count; ++i) {
    // Raw and converted entries share the same storage, so each one is decoded into a local first
    // and written back after its check. The previous entry passed to the check is therefore
    // already converted.
    TreeFileEntry entry;
    treeFileReadEntry(reinterpret_cast<const uint8_t*>(&record->directory[i]), entry);
    const TreeFileEntry* previous = i > 0 ? &record->directory[i - 1] : nullptr;
    if (const char* what = treeFileCheckEntry(entry, previous, header.compressed, fileSize)) {
      Fatal("TreeFile::addArchive - %s: entry %d: %s", knownAs, static_cast<int>(i), what);
      return;
    }
    record->directory[i] = entry;
  }
  record->count = header.count;
  record->compressed = header.compressed;
  // Linked last, once every entry has passed, so a search never meets a half-read archive.
  insertSource(record);
  pending.commit();
}

}  // namespace

void TreeFile::install() {
  if (state) return;
  state = new (MM_HERE) State;
  for (Source& archive : state->archives) archive.slot = -1;
  for (Handle& handle : state->handles) clearHandle(handle);
  ExitChain::add("TreeFile system", &TreeFile::remove, false);
}

void TreeFile::remove() {
  if (!state) return;
  {
    // The inner scope ends before the delete, because the guard has to release the lock while
    // State still exists.
    host::LockGuard guard(state->lock);
    for (Handle& handle : state->handles) {
      // Only loose files are closed here. Slots borrowed from an archive are closed once, by
      // freeArchive below.
      if (handle.slot >= 0 && !handle.fromArchive) fs::close(handle.slot);
      MemoryManager::free(handle.data);
      clearHandle(handle);
    }
    for (Source& archive : state->archives) {
      if (archive.path) freeArchive(archive);
    }
    for (Source& directory : state->directories) MemoryManager::free(directory.path);
    state->first = nullptr;
  }
  delete state;
  state = nullptr;
}

void TreeFile::addSearchDirectory(const char* directory, int32_t priority) {
  if (!directory) return;
  if (!state) {
    Fatal("PB: TreeFile::addSearchDirectory - TreeFile not installed");
    return;
  }
  host::LockGuard guard(state->lock);
  Source* record = nullptr;
  for (Source& candidate : state->directories) {
    if (!candidate.path) {
      record = &candidate;
      break;
    }
  }
  // A full table leaves the directory out without a report, where mountArchive reports a fatal
  // error.
  if (!record) return;

  // Kept ending in "\", as a joined path starts its name after one.
  char* path = joinPath(directory, "");
  if (!path) {
    Fatal("TreeFile::addSearchDirectory - out of memory");
    return;
  }
  *record = Source{};
  record->kind = kDirectorySource;
  record->priority = priority;
  record->path = path;
  record->slot = -1;
  insertSource(record);
}

void TreeFile::addArchive(const char* fileName, int32_t priority) {
  if (!fileName) return;
  // Everything up to the last separator is the setting's directory, used as
  // given; the archive's own name is looked up in any case.
  const char* name = fileName;
  for (const char* at = fileName; *at; ++at) {
    // For "data\sub\x.bin" name ends up at "x.bin" and rootLength is 9, which gives the root
    // "data\sub\". Without a separator name stays at the start and the root is an empty string.
    if (*at == '\\' || *at == '/') name = at + 1;
  }
  const size_t rootLength = static_cast<size_t>(name - fileName);
  HeapBlock root(MemoryManager::alloc(rootLength + 1, MM_HERE));
  if (!root) {
    Fatal("TreeFile::addArchive - %s: out of memory", fileName);
    return;
  }
  std::memcpy(root.as<char>(), fileName, rootLength);
  root.as<char>()[rootLength] = 0;
  mountArchive(root.as<char>(), name, fileName, priority);
}

void TreeFile::addArchive(const char* directory, const char* name, int32_t priority) {
  if (!directory || !name) return;
  // The joined path is just the name the record is known by, and the one removeArchive has to be
  // given. The file itself is opened from directory and name.
  HeapBlock path(joinPath(directory, name));
  if (!path) {
    Fatal("TreeFile::addArchive - %s: out of memory", name);
    return;
  }
  mountArchive(directory, name, path.as<char>(), priority);
}

char* TreeFile::joinPath(const char* directory, const char* name) {
  const size_t length = std::strlen(directory);
  const bool ended = length > 0 && (directory[length - 1] == '\\' || directory[length - 1] == '/');
  const size_t nameLength = std::strlen(name);
  // "data" and "a.txt" need 4 + 1 + 5 + 1 = 11 bytes. The name is then copied to 11 - 1 - 5 = 5,
  // right after the added separator. An empty directory also gets a separator. The caller owns the
  // result.
  const size_t size = length + (ended ? 0 : 1) + nameLength + 1;
  auto* path = static_cast<char*>(MemoryManager::alloc(size, MM_HERE));
  if (!path) return nullptr;
  std::memcpy(path, directory, length);
  if (!ended) path[length] = '\\';
  std::memcpy(path + size - 1 - nameLength, name, nameLength + 1);
  return path;
}

void TreeFile::removeArchive(const char* fileName) {
  if (!fileName || !state) return;
  host::LockGuard guard(state->lock);
  for (Source& archive : state->archives) {
    // Compares letter for letter, so the name must be spelled as it was when mounted. One record
    // is removed per call, even if the same archive was mounted twice.
    if (archive.path && std::strcmp(archive.path, fileName) == 0) {
      unlinkSource(&archive);
      freeArchive(archive);
      return;
    }
  }
}

int32_t TreeFile::getSources(SourceInfo* sources, int32_t capacity) {
  if (!state) return 0;
  host::LockGuard guard(state->lock);
  int32_t count = 0;
  for (const Source* source = state->first; source; source = source->next, ++count) {
    // The count goes on past capacity, so a result larger than capacity tells the caller that the
    // array was too small. A null array just counts.
    if (sources && count < capacity) sources[count] = {source->kind == kArchiveSource, source->path, source->priority};
  }
  return count;
}

int32_t TreeFile::find(const char* path, int32_t* entryIndex) {
  if (!path || !state) return -1;
  host::LockGuard guard(state->lock);
  // Stays -1 when findSource finds nothing, which is what exists tests for.
  int32_t order = -1;
  findSource(path, entryIndex, &order);
  return order;
}

bool TreeFile::exists(const char* path) {
  return find(path) >= 0;
}

int32_t TreeFile::open(const char* path) {
  if (!path || !state) return -1;
  host::LockGuard guard(state->lock);
  int32_t index = -1;
  // Takes the lowest free handle. It is looked for before the search, so a full table costs no
  // file access.
  for (int32_t i = 0; i < kMaxOpenFiles; ++i) {
    if (state->handles[i].slot < 0) {
      index = i;
      break;
    }
  }
  if (index < 0) return -1;

  int32_t entryIndex = -1;
  const Source* source = findSource(path, &entryIndex, nullptr);
  if (!source) return -1;

  Handle& handle = state->handles[index];
  if (source->kind == kArchiveSource) {
    const TreeFileEntry& entry = source->directory[entryIndex];
    uint8_t* data = nullptr;
    if (source->compressed) {
      data = expandEntry(*source, entry);
      // The handle has not been written yet, so it is still free after a failed expansion.
      if (!data) return -1;
    }
    // For a compressed entry the whole content is already in data, and read copies from there
    // without going to the slot.
    handle = Handle{1,
                    static_cast<uint8_t>(source->compressed),
                    source->slot,
                    static_cast<int32_t>(entry.offset),
                    0,
                    static_cast<int32_t>(entry.storedLength),
                    static_cast<int32_t>(entry.length),
                    data};
  } else {
    const int32_t slot = fs::open(source->path, nameInDirectory(path));
    if (slot < 0) return -1;
    handle = Handle{0, 0, slot, 0, 0, 0, fs::size(slot), nullptr};
  }
  return index;
}

int32_t TreeFile::length(int32_t handle) {
  const Handle* record = handleOf(handle, "length");
  return record ? record->length : 0;
}

int32_t TreeFile::tell(int32_t handle) {
  const Handle* record = handleOf(handle, "tell");
  return record ? record->position : 0;
}

int32_t TreeFile::read(int32_t handle, int32_t priority, void* buffer, int32_t size, void* second,
                       int32_t secondSize) {
  Handle* record = handleOf(handle, "read");
  if (!record) return 0;
  // A null buffer or a negative size counts as no room, and the other buffer can still be served.
  if (!buffer || size < 0) size = 0;
  if (!second || secondSize < 0) secondSize = 0;
  // The sum is taken in 64 bits because two large sizes could overflow 32. With 10 bytes left and
  // buffers of 8 and 8 the count drops from 16 to 10: 8 go into the first buffer and 2 into the
  // second.
  int64_t count = static_cast<int64_t>(size) + secondSize;
  const int64_t left = static_cast<int64_t>(record->length) - record->position;
  if (count > left) count = left;
  if (count <= 0) return 0;

  if (record->compressed) {
    const uint8_t* from = record->data + record->position;
    const int32_t first = static_cast<int32_t>(count < size ? count : size);
    if (first > 0) std::memcpy(buffer, from, static_cast<size_t>(first));
    if (count > first) std::memcpy(second, from + first, static_cast<size_t>(count - first));
    record->position += static_cast<int32_t>(count);
    return static_cast<int32_t>(count);
  }
  const int32_t delivered = fs::read(record->slot, record->base + record->position, static_cast<int32_t>(count),
                                     priority, buffer, size, second, secondSize);
  // Advances by what arrived, not by what was asked for, so a short read can be continued from the
  // right place.
  record->position += delivered;
  return delivered;
}

void TreeFile::readAsync(int32_t handle, int32_t priority, int32_t offset, int32_t count) {
  const Handle* record = handleOf(handle, "readAsync");
  // An expanded entry is in memory already.
  if (!record || record->compressed) return;
  // The offset counts from the start of the file, not from the current position, and the position
  // does not move.
  if (offset < 0 || offset >= record->length) return;
  fs::addRequest(record->slot, record->base + offset, count, priority);
}

int32_t TreeFile::seek(int32_t handle, int32_t offset, int32_t mode) {
  Handle* record = handleOf(handle, "seek");
  if (!record) return 0;
  int64_t position;
  switch (mode) {
    // Mode 0 counts from the start, 1 from the current position and 2 from the end; another mode
    // leaves the position alone. In a file of 100 bytes, mode 2 with -10 gives 90, while +10 is
    // held at 100 by the limits below.
    case 0: position = offset; break;
    case 1: position = static_cast<int64_t>(record->position) + offset; break;
    case 2: position = static_cast<int64_t>(record->length) + offset; break;
    default: return record->position;
  }
  if (position < 0) position = 0;
  if (position > record->length) position = record->length;
  record->position = static_cast<int32_t>(position);
  return record->position;
}

void TreeFile::close(int32_t handle) {
  if (!state) return;
  host::LockGuard guard(state->lock);
  Handle* record = handleOf(handle, "close");
  if (!record) return;
  // An archive's slot stays open for its other entries and handles.
  if (!record->fromArchive) fs::close(record->slot);
  MemoryManager::free(record->data);
  clearHandle(*record);
}
