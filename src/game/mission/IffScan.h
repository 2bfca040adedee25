// IffScan: a walk over the blocks of one level of an IFF image that never
// reports. The checkers of the player's files ("options.ops", saved games)
// look at an image with it before the game reads it with Iff, whose reads
// of a broken image are fatal: a file that the player's disk or another
// program spoiled is refused with a message, never a fatal report.
//
// A block fits when its header and its data (the pad byte may be missing at
// the end of its level) lie inside its level; a FORM also needs room for its
// type. A block that does not fit ends the walk and broken() says why.
// Pure; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

class IffScan {
 public:
  struct Block {
    uint32_t tag = 0;  // a chunk's tag, or a FORM's form type
    bool isForm = false;
    const uint8_t* data = nullptr;  // a chunk's data, or a FORM's blocks after its type
    uint32_t length = 0;            // bytes at data
  };

  // The top level of an image.
  IffScan(const uint8_t* data, size_t size) : data(data), size(data ? size : 0) {}
  // The blocks of a FORM.
  static IffScan inside(const Block& form) { return IffScan(form.data, form.length); }

  // The next block; false at the end or when it does not fit.
  bool next(Block& block);
  // The next block of that tag (a FORM by its type when isForm), from the
  // position on, skipping the others; false when there is none. The
  // position is left where it was when nothing was found.
  bool seek(uint32_t tag, bool isForm, Block& block);
  // Why the walk stopped early; null when it has not.
  const char* broken() const { return reason; }

 private:
  const uint8_t* data;
  size_t size;
  size_t position = 0;
  const char* reason = nullptr;
};

// The little-endian words inside chunks.
inline uint32_t readLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
