/*
 * Reads and writes IFF images: nested blocks, each with a big-endian tag and length, held in one
 * memory buffer. A stack of levels tracks the open FORMs, with level 0 for the whole image; each
 * level keeps its start in the buffer, its length and a position relative to that start.
 * Navigation parses the block at the position through blockAt, reads take bytes from the entered
 * chunk through take, and the inserting methods make room through grow, which also corrects the
 * lengths of the open FORMs. Entering a block leaves the parent's position on it; the matching
 * exit call steps past it.
 */
#include "engine/engine/Iff.h"

#include <bit>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "host/Files.h"
#include "platform/win95/TreeFile.h"

// Chunk values are little-endian and arrays are copied as they lie.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr int32_t kLocationRoom = 512;
constexpr int32_t kReadPriority = 2;

// Widens each byte before shifting, as a top byte of 0x80 or more would not fit a signed int.
// Bytes 00 00 01 02 give 258.
uint32_t getBe32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void putBe32(uint8_t* p, uint32_t value) {
  p[0] = uint8_t(value >> 24);
  p[1] = uint8_t(value >> 16);
  p[2] = uint8_t(value >> 8);
  p[3] = uint8_t(value);
}

// Block data of odd length is followed by a pad byte that the length field does not count: 5 gives
// 6, and 6 stays 6.
uint32_t padded(uint32_t length) {
  return length + (length & 1);
}

// Appends part when it fits whole (with the terminator); answers whether it did.
bool appendPart(char* text, int32_t room, int32_t& used, const char* part, int32_t length) {
  // The strict bound keeps a byte for the terminator: with room 10 and 4 used, 5 characters fit
  // and 6 do not.
  if (used + length >= room) return false;
  std::memcpy(text + used, part, size_t(length));
  used += length;
  text[used] = 0;
  return true;
}

bool appendTag(char* text, int32_t room, int32_t& used, uint32_t tag, bool slash) {
  char part[5];
  for (int i = 0; i < 4; ++i) {
    const uint8_t c = uint8_t(tag >> (24 - 8 * i));
    part[i] = (c >= 0x20 && c <= 0x7e) ? char(c) : '?';
  }
  part[4] = '/';
  return appendPart(text, room, used, part, slash ? 5 : 4);
}

}  // namespace

Iff::Iff() {
  levels_ = static_cast<Level*>(MemoryManager::alloc(sizeof(Level) * kInitialLevels, MM_HERE));
  if (!levels_) {
    Fatal("Iff::Iff - no memory for %d levels", int(kInitialLevels));
    return;
  }
  levelCapacity_ = kInitialLevels;
  levels_[0] = Level{0, 0, 0};
}

Iff::Iff(const char* fileName, uint32_t flags) : Iff() {
  open(fileName, flags);
}

Iff::Iff(int32_t initialSize, bool growable) : Iff() {
  // Set before the early return, so a writer created with size 0 can still grow.
  growable_ = growable ? 1 : 0;
  if (initialSize <= 0) return;
  data_ = static_cast<uint8_t*>(MemoryManager::alloc(size_t(initialSize), MM_HERE));
  if (!data_) {
    Fatal("Iff::Iff - no memory for %d bytes", int(initialSize));
    return;
  }
  size_ = uint32_t(initialSize);
}

Iff::~Iff() {
  release();
  MemoryManager::free(levels_);
}

// Returns the object to an empty image but keeps the level array and growable_. A buffer given
// through setBuffer is dropped without being freed.
void Iff::release() {
  MemoryManager::free(fileName_);
  fileName_ = nullptr;
  if (ownsBuffer_) MemoryManager::free(data_);
  data_ = nullptr;
  size_ = 0;
  ownsBuffer_ = 1;
  depth_ = 0;
  if (levels_) levels_[0] = Level{0, 0, 0};
  chunkOffset_ = 0;
  chunkRead_ = 0;
  chunkLength_ = 0;
  writerMark_ = -1;
}

void Iff::close() {
  release();
}

bool Iff::open(const char* fileName, uint32_t flags) {
  if (data_ || fileName_) release();
  fileName_ = strDup(fileName);

  const int32_t handle = TreeFile::open(fileName);
  if (handle < 0) {
    if (flags & kOptional) return false;
    Fatal("Iff::Iff open file '%s' not found and not optional", fileName);
    return false;
  }
  const int32_t length = TreeFile::length(handle);
  if (length < 0) {
    TreeFile::close(handle);
    Fatal("Iff::open read %d of %d in %s", 0, int(length), fileName);
    return false;
  }
  // One spare byte, so an empty file still has a buffer of its own.
  data_ = static_cast<uint8_t*>(MemoryManager::alloc(size_t(length) + 1, MM_HERE));
  if (!data_) {
    TreeFile::close(handle);
    Fatal("Iff::open - no memory for %d bytes of %s", int(length), fileName);
    return false;
  }
  size_ = uint32_t(length);
  ownsBuffer_ = 1;
  const int32_t got = TreeFile::read(handle, kReadPriority, data_, length, nullptr, 0);
  TreeFile::close(handle);
  if (got != length) {
    Fatal("Iff::open read %d of %d in %s", int(got), int(length), fileName);
    release();
    return false;
  }
  depth_ = 0;
  levels_[0] = Level{0, uint32_t(length), 0};
  return true;
}

// Writes the used length, not the buffer size. Open FORMs need no closing first, since grow keeps
// their length fields current.
bool Iff::write(const char* fileName, uint32_t flags) {
  char* name = strDup(fileName);
  MemoryManager::free(fileName_);
  fileName_ = name;
  // The whole file or none: a crash or a full disk never leaves a
  // half-written file behind, and a short write is a failure like any other.
  if (!fileName || !host::writeFileAtomically(nullptr, fileName, data_, levels_[0].length)) {
    if (flags & kOptional) return false;
    Fatal("Iff::Iff write file '%s' not successful and not optional", fileName ? fileName : "(null)");
    return false;
  }
  return true;
}

// With keepLength the image starts empty and the buffer is room to write into; without it, all
// size bytes are the image. The caller keeps ownership and must keep the buffer alive while it is
// in use here; inserts that do not fit it fail.
void Iff::setBuffer(bool keepLength, void* buffer, int32_t size) {
  release();
  if (!buffer || size < 0) size = 0;
  data_ = static_cast<uint8_t*>(buffer);
  size_ = uint32_t(size);
  ownsBuffer_ = 0;
  growable_ = 0;
  levels_[0] = Level{0, keepLength ? 0u : uint32_t(size), 0};
}

// Gives the file name, the type of each open FORM and the entered chunk's tag, as in
// ship.iff/SHIP/NAME. When a part does not fit, the text ends before it, so no tag is cut in half.
char* Iff::describeLocation(char* text, int32_t room) const {
  if (!text || room <= 0) return text;
  text[0] = 0;
  int32_t used = 0;
  const char* name = fileName_ ? fileName_ : "(unknown)";
  if (!appendPart(text, room, used, name, int32_t(strnlen(name, size_t(room))))) return text;
  if (!appendPart(text, room, used, "/", 1)) return text;
  for (int32_t i = 1; i <= depth_; ++i) {
    if (!appendTag(text, room, used, getBe32(data_ + levels_[i].start + 8), true)) return text;
  }
  if (chunkOffset_ >= uint32_t(kHeaderSize)) appendTag(text, room, used, getBe32(data_ + chunkOffset_ - 8), false);
  return text;
}

void Iff::fail(const char* method, const char* format, ...) const {
  char what[kLocationRoom];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(what, sizeof(what), format, arguments);
  va_end(arguments);
  char location[kLocationRoom];
  describeLocation(location, kLocationRoom);
  Fatal("Iff::%s - %s in %s", method, what, location);
}

// ---------------------------------------------------------------- navigation

bool Iff::blockAt(const char* method, uint32_t position, Block& block) const {
  const Level& level = levels_[depth_];
  // The normal end of a scan: no block and no report. The position can even exceed the length,
  // after a last odd chunk stored without its pad byte.
  if (position >= level.length) return false;
  if (uint64_t(position) + kHeaderSize > level.length) {
    fail(method, "block header at %u past the end of its parent of %u bytes", unsigned(position),
         unsigned(level.length));
    return false;
  }
  const uint8_t* header = data_ + level.start + position;
  block.offset = level.start + position;
  block.tag = getBe32(header);
  block.length = getBe32(header + 4);
  // 64-bit sums keep a huge length from wrapping past this check. The pad byte is left out, so a
  // closing odd chunk without one passes: in a FORM level of 25 bytes, 5 data bytes at position 12
  // end at 25, and paddedSize then moves the position on to 26.
  if (uint64_t(position) + kHeaderSize + block.length > level.length) {
    fail(method, "block of %u bytes at %u past the end of its parent of %u bytes", unsigned(block.length),
         unsigned(position), unsigned(level.length));
    return false;
  }
  block.isForm = block.tag == kFormTag;
  if (block.isForm && block.length < 4) {
    fail(method, "FORM of %u bytes too short for its type", unsigned(block.length));
    return false;
  }
  // A FORM is known by its type and a chunk by its tag, so matches and getCurrentTag can use one
  // field for both.
  block.type = block.isForm ? getBe32(header + 8) : block.tag;
  block.paddedSize = kHeaderSize + padded(block.length);
  return true;
}

bool Iff::matches(const Block& block, uint32_t flags, uint32_t tag) const {
  if ((flags & kFormOnly) && !block.isForm) return false;
  if ((flags & kChunkOnly) && block.isForm) return false;
  return !(flags & kMatchTag) || block.type == tag;
}

// May move the level array, so a Level reference taken earlier must not be used after this call.
void Iff::pushLevel(const Level& level) {
  if (depth_ + 1 >= levelCapacity_) {
    const int32_t capacity = levelCapacity_ * 2;
    auto* levels = static_cast<Level*>(MemoryManager::alloc(sizeof(Level) * size_t(capacity), MM_HERE));
    if (!levels) {
      Fatal("Iff::enterForm - no memory for %d levels", int(capacity));
      return;
    }
    std::memcpy(levels, levels_, sizeof(Level) * size_t(levelCapacity_));
    MemoryManager::free(levels_);
    levels_ = levels;
    levelCapacity_ = capacity;
  }
  levels_[++depth_] = level;
}

void Iff::goToTop() {
  depth_ = 0;
  levels_[0].position = 0;
}

void Iff::rewindForm() {
  levels_[depth_].position = depth_ > 0 ? uint32_t(kFormHeaderSize) : 0u;
}

bool Iff::enterForm() {
  Block block;
  if (!blockAt("enterForm", levels_[depth_].position, block) || !block.isForm) return false;
  pushLevel(Level{block.offset, kHeaderSize + block.length, uint32_t(kFormHeaderSize)});
  return true;
}

void Iff::exitForm() {
  writerMark_ = -1;
  if (depth_ == 0) return;
  // Taken from the level, so data inserted while the FORM was open is stepped over too. The
  // parent's position still points at the FORM's tag: a FORM of length 20 moves it by 28.
  const uint32_t length = levels_[depth_].length;
  --depth_;
  // A FORM's length is even in every sound file; padding keeps a broken odd
  // one in step with skip.
  levels_[depth_].position += padded(length);
}

bool Iff::enterChunk() {
  Block block;
  if (!blockAt("enterChunk", levels_[depth_].position, block) || block.isForm) return false;
  // The level's position stays on the header, so entering again without exitChunk restarts the
  // same chunk at its first byte.
  chunkOffset_ = block.offset + kHeaderSize;
  chunkRead_ = 0;
  chunkLength_ = block.length;
  return true;
}

// Steps over the block at the position whether or not a chunk was entered.
void Iff::exitChunk() {
  chunkOffset_ = 0;
  chunkRead_ = 0;
  chunkLength_ = 0;
  Block block;
  if (blockAt("exitChunk", levels_[depth_].position, block)) levels_[depth_].position += block.paddedSize;
}

// Scans the current level from the block at the position, that block included, without looking
// inside FORMs. A failed search leaves the position where it was, apart from a requested rewind; a
// repeated search finds the same block until the caller moves past it.
bool Iff::seek(uint32_t tag, uint32_t flags) {
  if (flags & kRewind) rewindForm();
  Level& level = levels_[depth_];
  uint32_t position = level.position;
  Block block;
  while (blockAt("seek", position, block)) {
    if (matches(block, flags | kMatchTag, tag)) {
      level.position = position;
      if (flags & kEnter) {
        if (flags & kFormOnly) return enterForm();
        if (flags & kChunkOnly) return enterChunk();
      }
      return true;
    }
    position += block.paddedSize;
  }
  return false;
}

bool Iff::seekForm(uint32_t tag, uint32_t flags) {
  return seek(tag, flags | kFormOnly | kEnter);
}

bool Iff::seekChunk(uint32_t tag, uint32_t flags) {
  return seek(tag, flags | kChunkOnly | kEnter);
}

bool Iff::skip(int32_t n) {
  Level& level = levels_[depth_];
  for (int32_t i = 0; i < n; ++i) {
    Block block;
    if (!blockAt("skip", level.position, block)) return false;
    level.position += block.paddedSize;
  }
  return true;
}

void Iff::skipToEndOfForm() {
  Level& level = levels_[depth_];
  Block block;
  while (blockAt("skipToEndOfForm", level.position, block)) level.position += block.paddedSize;
}

bool Iff::atEndOfForm() const {
  // Not a test for equality, since padding can carry the position one byte past the length.
  return levels_[depth_].position >= levels_[depth_].length;
}

// Counts from the position to the end of the level, not from its start, and leaves the position
// alone.
int32_t Iff::getCount(uint32_t flags, uint32_t tag) const {
  int32_t count = 0;
  uint32_t position = levels_[depth_].position;
  Block block;
  while (blockAt("getCount", position, block)) {
    if (matches(block, flags, tag)) ++count;
    position += block.paddedSize;
  }
  return count;
}

uint32_t Iff::getFormType() const {
  if (depth_ == 0) return 0;
  return getBe32(data_ + levels_[depth_].start + 8);
}

uint32_t Iff::getCurrentTag() const {
  Block block;
  return blockAt("getCurrentTag", levels_[depth_].position, block) ? block.type : 0;
}

uint32_t Iff::getBlockLength() const {
  Block block;
  return blockAt("getBlockLength", levels_[depth_].position, block) ? block.length : 0;
}

int32_t Iff::getChunkLength() const {
  if (chunkOffset_) return int32_t(chunkLength_);
  Block block;
  return blockAt("getChunkLength", levels_[depth_].position, block) ? int32_t(block.length) : 0;
}

int32_t Iff::getChunkElementCount(int32_t elementSize) const {
  if (elementSize <= 0) return 0;
  return getChunkLength() / elementSize;
}

int32_t Iff::getChunkBytesLeft() const {
  return int32_t(chunkLength_ - chunkRead_);
}

// --------------------------------------------------------------------- reads

const uint8_t* Iff::take(const char* method, uint64_t count) {
  // Both values are 0 with no chunk entered, so the one check below also stops reads outside a
  // chunk; a read of 0 bytes passes.
  const uint32_t left = chunkLength_ - chunkRead_;
  if (count > left) {
    if (chunkOffset_) {
      fail(method, "read of %llu bytes past the end of the chunk (%u left)", static_cast<unsigned long long>(count),
           unsigned(left));
    } else {
      fail(method, "read of %llu bytes with no chunk entered", static_cast<unsigned long long>(count));
    }
    return nullptr;
  }
  // Points into the image itself, so the bytes must be copied before an insert or release moves or
  // frees the buffer. A refused read does not advance chunkRead_.
  const uint8_t* at = data_ + chunkOffset_ + chunkRead_;
  chunkRead_ += uint32_t(count);
  return at;
}

int8_t Iff::readInt8() {
  const uint8_t* p = take("readInt8", 1);
  return p ? int8_t(p[0]) : 0;
}

uint8_t Iff::readUint8() {
  const uint8_t* p = take("readUint8", 1);
  return p ? p[0] : 0;
}

int16_t Iff::readInt16() {
  const uint8_t* p = take("readInt16", 2);
  return p ? int16_t(uint16_t(p[0] | (p[1] << 8))) : 0;
}

uint16_t Iff::readUint16() {
  const uint8_t* p = take("readUint16", 2);
  return p ? uint16_t(p[0] | (p[1] << 8)) : 0;
}

int32_t Iff::readInt32() {
  const uint8_t* p = take("readInt32", 4);
  int32_t value = 0;
  // memcpy because the value may lie at an address that is not a multiple of 4.
  if (p) std::memcpy(&value, p, sizeof(value));
  return value;
}

uint32_t Iff::readUint32() {
  const uint8_t* p = take("readUint32", 4);
  uint32_t value = 0;
  if (p) std::memcpy(&value, p, sizeof(value));
  return value;
}

float Iff::readFloat() {
  const uint8_t* p = take("readFloat", 4);
  float value = 0.0f;
  if (p) std::memcpy(&value, p, sizeof(value));
  return value;
}

// With a null buffer the result is allocated and becomes the caller's to free. The bytes are
// claimed before allocating, so a read past the chunk allocates nothing.
void* Iff::readArray(const char* method, int32_t n, int32_t size, void* buffer) {
  if (n == -1) {
    // -1 reads the whole elements that remain: 10 bytes left at size 4 give n = 2, and 2 bytes
    // stay unread.
    n = int32_t((chunkLength_ - chunkRead_) / uint32_t(size));
  } else if (n < 0) {
    fail(method, "count %d", int(n));
    return nullptr;
  }
  const uint64_t bytes = uint64_t(n) * uint64_t(size);
  const uint8_t* from = take(method, bytes);
  if (!from) return nullptr;
  if (!buffer) {
    // An empty read still hands out a buffer of its own.
    buffer = MemoryManager::alloc(bytes ? size_t(bytes) : 1, MM_HERE);
    if (!buffer) {
      Fatal("Iff::%s - no memory for %d bytes", method, int(bytes));
      return nullptr;
    }
  }
  if (bytes) std::memcpy(buffer, from, size_t(bytes));
  return buffer;
}

void* Iff::readBytes(int32_t n, void* buffer) {
  return readArray("readBytes", n, 1, buffer);
}

char* Iff::readString(char* buffer, int32_t room) {
  const uint32_t left = chunkLength_ - chunkRead_;
  const uint8_t* from = data_ + chunkOffset_ + chunkRead_;
  const void* nul = left ? std::memchr(from, 0, left) : nullptr;
  if (!nul) {
    fail("readString", "string without its NUL");
    return nullptr;
  }
  // The NUL counts, so "abc" needs a room of 4. A negative room sets no limit, and a limit holds
  // even when readArray allocates the buffer. A refused string stays unread.
  const uint32_t count = uint32_t(static_cast<const uint8_t*>(nul) - from) + 1;
  if (room >= 0 && count > uint32_t(room)) {
    fail("readString", "string of %u bytes too long for %d", unsigned(count), int(room));
    return nullptr;
  }
  return static_cast<char*>(readArray("readString", int32_t(count), 1, buffer));
}

int8_t* Iff::readInt8Array(int32_t n, int8_t* buffer) {
  return static_cast<int8_t*>(readArray("readInt8Array", n, 1, buffer));
}

uint8_t* Iff::readUint8Array(int32_t n, uint8_t* buffer) {
  return static_cast<uint8_t*>(readArray("readUint8Array", n, 1, buffer));
}

uint16_t* Iff::readUint16Array(int32_t n, uint16_t* buffer) {
  return static_cast<uint16_t*>(readArray("readUint16Array", n, 2, buffer));
}

int32_t* Iff::readInt32Array(int32_t n, int32_t* buffer) {
  return static_cast<int32_t*>(readArray("readInt32Array", n, 4, buffer));
}

float* Iff::readFloatArray(int32_t n, float* buffer) {
  return static_cast<float*>(readArray("readFloatArray", n, 4, buffer));
}

Vector* Iff::readVectorArray(int32_t n, Vector* buffer) {
  return static_cast<Vector*>(readArray("readVectorArray", n, kVectorSize, buffer));
}

Xform* Iff::readTransformArray(int32_t n, Xform* buffer) {
  return static_cast<Xform*>(readArray("readTransformArray", n, kTransformSize, buffer));
}

// ------------------------------------------------------------------- writing

bool Iff::writeOffset(const char* method, uint32_t& offset) {
  const Level& level = levels_[depth_];
  // Can happen when the last chunk lacks its pad byte: the position is then one past the FORM.
  if (level.position > level.length) {
    fail(method, "write position %u past the end of its FORM of %u bytes", unsigned(level.position),
         unsigned(level.length));
    return false;
  }
  offset = level.start + level.position;
  return true;
}

// Opens a gap of n bytes at offset and lengthens each open level. data_ may change here, so
// callers keep offsets and form pointers only afterwards.
bool Iff::grow(const char* method, uint32_t offset, uint32_t n) {
  const uint32_t length = levels_[0].length;
  if (offset > length) {
    fail(method, "write at %u past the end of the image of %u bytes", unsigned(offset), unsigned(length));
    return false;
  }
  const uint64_t needed = uint64_t(length) + n;
  // A growable buffer is enlarged even when the data would just fill it: 90 bytes plus 20 in a
  // buffer of 100 double it to 200. A fixed buffer may be filled to its last byte.
  if (needed >= size_ && growable_) {
    uint64_t size = size_ ? size_ : 1;
    while (needed >= size) size *= 2;
    uint8_t* data = size <= uint64_t(INT32_MAX) ? static_cast<uint8_t*>(MemoryManager::alloc(size_t(size), MM_HERE))
                                                : nullptr;
    if (!data) {
      Fatal("Iff::%s - no memory for %lld bytes", method, static_cast<long long>(size));
      return false;
    }
    if (length) std::memcpy(data, data_, length);
    if (ownsBuffer_) MemoryManager::free(data_);
    data_ = data;
    size_ = uint32_t(size);
    ownsBuffer_ = 1;
  }
  if (needed > size_) {
    fail(method, "buffer of %u bytes too small for %llu", unsigned(size_), static_cast<unsigned long long>(needed));
    return false;
  }
  // Later blocks move up, so a write in the middle of an image inserts.
  std::memmove(data_ + offset + n, data_ + offset, length - offset);
  for (int32_t i = 0; i <= depth_; ++i) {
    levels_[i].length += n;
    // Level 0 has no header to correct. A FORM's length field leaves out its own 8 header bytes.
    if (i > 0) putBe32(data_ + levels_[i].start + 4, levels_[i].length - kHeaderSize);
  }
  return true;
}

void Iff::insertForm(uint32_t formType) {
  uint32_t offset;
  if (!writeOffset("insertForm", offset)) return;
  // Pushed with length 0 before the room is made, so that grow counts the 12 header bytes into the
  // new level and writes its length field as 4. Only tag and type remain to be filled in.
  pushLevel(Level{offset, 0, 0});
  if (!grow("insertForm", offset, kFormHeaderSize)) {
    --depth_;
    return;
  }
  putBe32(data_ + offset, kFormTag);
  putBe32(data_ + offset + 8, formType);
  levels_[depth_].position = kFormHeaderSize;
  writerMark_ = -1;
}

void Iff::insertChunk(uint32_t tag, const void* data, int32_t length) {
  if (length < 0) {
    fail("insertChunk", "length %d", int(length));
    return;
  }
  uint32_t offset;
  if (!writeOffset("insertChunk", offset)) return;
  // 5 data bytes take 8 + 6 = 14 bytes, while the length field says 5.
  const uint32_t size = kHeaderSize + padded(uint32_t(length));
  if (!grow("insertChunk", offset, size)) return;
  putBe32(data_ + offset, tag);
  putBe32(data_ + offset + 4, uint32_t(length));
  uint8_t* to = data_ + offset + kHeaderSize;
  if (data) {
    std::memcpy(to, data, size_t(length));
  } else {
    std::memset(to, 0, size_t(length));
  }
  if (length & 1) to[length] = 0;
  writerMark_ = levels_[depth_].position;
  levels_[depth_].position += size;
}

void Iff::insertChunkData(const void* data, int32_t length) {
  if (writerMark_ < 0) {
    Fatal("PB: Iff::insertChunkData - no chunk written in this FORM");
    return;
  }
  if (length < 0) {
    fail("insertChunkData", "length %d", int(length));
    return;
  }
  Level& level = levels_[depth_];
  // The mark counts from the start of the current level, so this must run at the depth where the
  // chunk was written.
  level.position = uint32_t(writerMark_);
  Block block;
  if (!blockAt("insertChunkData", level.position, block) || block.isForm) {
    Fatal("PB: Iff::insertChunkData - no chunk written in this FORM");
    return;
  }
  const uint64_t newLength = uint64_t(block.length) + uint32_t(length);
  if (newLength > uint64_t(INT32_MAX)) {
    fail("insertChunkData", "chunk of %llu bytes", static_cast<unsigned long long>(newLength));
    return;
  }
  const uint32_t oldPadded = padded(block.length);
  const uint32_t newPadded = padded(uint32_t(newLength));
  // Room is needed only for the change in padded size: adding 2 bytes to 3 turns 4 into 6 and
  // opens 2 bytes after the old pad. The new data starts at byte 3, over that pad, and byte 5
  // becomes the new one.
  if (!grow("insertChunkData", block.offset + kHeaderSize + oldPadded, newPadded - oldPadded)) return;
  uint8_t* chunk = data_ + block.offset;
  putBe32(chunk + 4, uint32_t(newLength));
  uint8_t* to = chunk + kHeaderSize + block.length;
  if (data) {
    std::memcpy(to, data, size_t(length));
  } else {
    std::memset(to, 0, size_t(length));
  }
  if (newLength & 1) to[length] = 0;
  // The mark stays on the chunk's header, so a further call can append again.
  levels_[depth_].position += kHeaderSize + newPadded;
}
