// Iff: one IFF file held whole in memory, read at once through the data-file
// search (TreeFile) or built in memory for writing.
//
// A block is a four-character tag, a big-endian 32-bit length (the data
// bytes, without the pad byte), the data and one 0 pad byte when the length
// is odd. A block tagged "FORM" holds a four-character form type and further
// blocks; any other block is a chunk of raw data whose values are
// little-endian. Tags are handled as 32-bit numbers whose big-endian bytes
// are the four letters: iffTag("FORM") == 0x464f524d.
//
// Navigation is a cursor: a stack of levels (the top level, then one per
// entered FORM), each with a position, plus at most one entered chunk that
// the typed reads consume. Navigation never reports: enterForm, enterChunk
// and seek answer false and leave the position alone when the block is not
// there, and the caller decides (usually a fatal report naming
// describeLocation).
//
// The data is untrusted. Every block header is checked against its parent
// when it is looked at, and every read against the entered chunk: a block or
// FORM longer than its parent, a FORM too short for its type, a read past
// the end of a chunk or a string without its NUL is a fatal report
// "Iff::method - what (at location)". Should the fatal report return, the
// call does nothing and answers 0, false or null.
//
// Buffers that a read hands out (a null buffer argument) come from
// MemoryManager::alloc and belong to the caller (MemoryManager::free).
//
// An Iff belongs to one thread at a time.
#pragma once

#include <cstdint>

class Vector;
class Xform;

// The tag whose big-endian bytes are the four letters.
constexpr uint32_t iffTag(const char (&text)[5]) {
  return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
         (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

class Iff {
 public:
  // open and write: a missing (or unwritable) file answers false quietly.
  static constexpr uint32_t kOptional = 2;
  // seek: accepted and without effect (navigation never reports).
  static constexpr uint32_t kQuiet = 2;
  // seek and getCount: only FORMs, only chunks.
  static constexpr uint32_t kFormOnly = 4;
  static constexpr uint32_t kChunkOnly = 8;
  // seek: rewind the current level first; enter the block found.
  static constexpr uint32_t kRewind = 16;
  static constexpr uint32_t kEnter = 32;
  // getCount: only blocks whose tag (a FORM's form type) is the tag given.
  static constexpr uint32_t kMatchTag = 64;

  static constexpr uint32_t kFormTag = iffTag("FORM");
  static constexpr int32_t kHeaderSize = 8;      // tag and length
  static constexpr int32_t kFormHeaderSize = 12;  // tag, length and form type
  static constexpr int32_t kInitialLevels = 16;
  static constexpr int32_t kVectorSize = 12;
  static constexpr int32_t kTransformSize = 48;

  // Empty; owns its (absent) buffer; not growable.
  Iff();
  // Empty, then open (a missing optional file leaves it empty).
  Iff(const char* fileName, uint32_t flags);
  // A buffer of that size to write into; a growable one doubles as needed.
  Iff(int32_t initialSize, bool growable);
  ~Iff();
  Iff(const Iff&) = delete;
  Iff& operator=(const Iff&) = delete;

  // Reads the file whole through TreeFile. A missing file is fatal unless
  // flags has kOptional, when it answers false.
  bool open(const char* fileName, uint32_t flags);
  // Writes the image to that path on disk (relative to the current
  // directory, never into an archive) through a temporary file renamed over
  // it, so the file is either the old one or the whole new one. A failure is
  // fatal unless flags has kOptional, when it answers false.
  bool write(const char* fileName, uint32_t flags);
  // Frees the name and an owned buffer and resets every level.
  void close();
  // Drops the contents and uses the caller's buffer (not owned, not
  // growable). The top level's length becomes size, so the buffer reads as a
  // file; with keepLength the image stays empty, to be written into.
  void setBuffer(bool keepLength, void* buffer, int32_t size);
  // "name/TYPE/TYPE/TAG": the file name (or "(unknown)"), each entered
  // FORM's type and the entered chunk's tag, non-printable letters as "?".
  // Parts that do not fit in room are left off; the text is always
  // terminated (when room > 0). Answers text.
  char* describeLocation(char* text, int32_t room) const;

  // Navigation on the current level.
  void goToTop();
  void rewindForm();
  bool enterForm();
  // Leaves the FORM; the outer position moves past all of it.
  void exitForm();
  bool enterChunk();
  // Forgets the entered chunk and moves past the block at the position.
  void exitChunk();
  bool seek(uint32_t tag, uint32_t flags);
  bool seekForm(uint32_t tag, uint32_t flags);
  bool seekChunk(uint32_t tag, uint32_t flags);
  // Skips up to n blocks; true when n were skipped.
  bool skip(int32_t n);
  void skipToEndOfForm();
  bool atEndOfForm() const;
  // Blocks from the position to the end of the level (kFormOnly,
  // kChunkOnly, kMatchTag); the position does not move.
  int32_t getCount(uint32_t flags, uint32_t tag) const;
  // Form type of the current level's FORM (0 at the top level).
  uint32_t getFormType() const;
  // Tag of the block at the position (a FORM's form type); 0 when none.
  uint32_t getCurrentTag() const;
  // Length field of the block at the position; 0 when none.
  uint32_t getBlockLength() const;
  // The entered chunk's length, else the length of the block at the position.
  int32_t getChunkLength() const;
  int32_t getChunkElementCount(int32_t elementSize) const;
  int32_t getChunkBytesLeft() const;

  // Typed reads from the entered chunk; each advances the read position.
  int8_t readInt8();
  uint8_t readUint8();
  int16_t readInt16();
  uint16_t readUint16();
  int32_t readInt32();
  uint32_t readUint32();
  float readFloat();
  // n bytes (-1: the rest of the chunk) into buffer, or a new buffer if null.
  void* readBytes(int32_t n, void* buffer);
  // The bytes up to and including the next NUL inside the chunk. A caller's
  // buffer must hold getChunkBytesLeft() bytes; with room >= 0 a longer
  // string is fatal instead of overrunning it.
  char* readString(char* buffer, int32_t room = -1);
  // n elements (-1: as many whole ones as the chunk has left).
  int8_t* readInt8Array(int32_t n, int8_t* buffer);
  uint8_t* readUint8Array(int32_t n, uint8_t* buffer);
  uint16_t* readUint16Array(int32_t n, uint16_t* buffer);
  int32_t* readInt32Array(int32_t n, int32_t* buffer);
  float* readFloatArray(int32_t n, float* buffer);
  Vector* readVectorArray(int32_t n, Vector* buffer);
  Xform* readTransformArray(int32_t n, Xform* buffer);

  // Writing at the position of the current level; the enclosing FORMs'
  // length fields follow every write, so the image is a valid file at all
  // times. Opens a FORM here and enters it.
  void insertForm(uint32_t formType);
  // A whole chunk (data may be null: zeros); the position moves past it.
  void insertChunk(uint32_t tag, const void* data, int32_t length);
  // Appends to the chunk written last in the current FORM.
  void insertChunkData(const void* data, int32_t length);

 private:
  struct Level {
    uint32_t start;     // offset of the FORM's tag; 0 for the top level
    uint32_t length;    // FORM length + 8; the file length at the top
    uint32_t position;  // next block, from start
  };
  struct Block {
    uint32_t offset;  // of the tag in the buffer
    uint32_t tag;
    uint32_t length;
    uint32_t type;        // form type of a FORM, else the tag
    uint32_t paddedSize;  // header, data and pad
    bool isForm;
  };

  // The block at position of the current level; false at the end. A broken
  // header is fatal in the name of method.
  bool blockAt(const char* method, uint32_t position, Block& block) const;
  bool matches(const Block& block, uint32_t flags, uint32_t tag) const;
  // Checks that count bytes are left in the entered chunk and answers where
  // they lie, advancing the read position; null (after the fatal report)
  // when they are not.
  const uint8_t* take(const char* method, uint64_t count);
  // n elements of size bytes each into buffer (or a new one).
  void* readArray(const char* method, int32_t n, int32_t size, void* buffer);
  // Opens n bytes at offset and adds them to every level down to the
  // current one, rewriting their FORM length fields.
  bool grow(const char* method, uint32_t offset, uint32_t n);
  // The write position of the current level, checked.
  bool writeOffset(const char* method, uint32_t& offset);
  void pushLevel(const Level& level);
  void release();
  void fail(const char* method, const char* format, ...) const __attribute__((format(printf, 3, 4)));

  char* fileName_ = nullptr;
  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint8_t ownsBuffer_ = 1;
  uint8_t growable_ = 0;
  Level* levels_ = nullptr;
  int32_t depth_ = 0;
  int32_t levelCapacity_ = 0;
  uint32_t chunkOffset_ = 0;  // first data byte of the entered chunk; 0 none
  uint32_t chunkRead_ = 0;
  uint32_t chunkLength_ = 0;
  int64_t writerMark_ = -1;  // position of the last chunk written here
};
