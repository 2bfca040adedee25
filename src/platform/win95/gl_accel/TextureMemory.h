// TextureMemory: the card's texture memory as the plug-in manages it. The
// memory is cut into regions of at most 2 MB (tmmAddRegions), each a chain of
// contiguous blocks that are free or hold one texture. tmmAlloc takes the
// smallest free block that fits (the first of equals), splits off what it
// does not need on the higher-address side, and when nothing fits asks the
// owner of the least recently used texture (the smallest use stamp) to give
// its texture up, then tries again. tmmFree merges a freed block with its
// free neighbours of the same region. Addresses are 32-bit offsets into
// texture memory, never host pointers.
//
// The blocks form one doubly linked list: regions are added in address order,
// each at the head, so from the head the list runs through the last region
// first; within a region the blocks run upward in address.
//
// Rules callers live by: an owner asked to give its texture up must destroy
// it (GL::destroyTexture, which calls tmmFree). What cannot be honoured is
// fatal through the program's reporter: a texture larger than every region
// once all else is evicted ("GL_accel::tmmAlloc - no room for ..."), an
// eviction that frees nothing, and tmmFree of an address no block starts at
// ("PB: GL_accel::tmmFree ..."). Should the report return, tmmAlloc answers
// kNoAddress and tmmFree does nothing. Block records come from the service
// block. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/GL.h"
#include "platform/win95/gl_accel/GlServices.h"

class GLTexture_accel;

class TextureMemory {
 public:
  static constexpr uint32_t kRegionBytes = 0x200000;
  static constexpr uint32_t kNoAddress = 0xFFFFFFFFu;

  struct Block : GlAllocated {
    int32_t region = 0;
    uint32_t start = 0;
    uint32_t size = 0;
    TextureOwner* owner = nullptr;  // null: free
    GLTexture_accel* texture = nullptr;
    Block* towardHead = nullptr;
    Block* awayFromHead = nullptr;
  };

  TextureMemory() = default;
  ~TextureMemory() { tmmClear(); }
  TextureMemory(const TextureMemory&) = delete;
  TextureMemory& operator=(const TextureMemory&) = delete;

  // Forgets every block.
  void tmmReset();
  // A new free block at the head.
  void tmmAddRegion(int32_t region, uint32_t start, uint32_t size);
  // The span from base to top plus 8 bytes (top is the last address a
  // texture may start at) as regions of at most kRegionBytes, numbered from
  // 1 in address order.
  void tmmAddRegions(uint32_t base, uint32_t top);
  // The start of a block of at least size bytes now holding the texture.
  uint32_t tmmAlloc(uint32_t size, TextureOwner* owner, GLTexture_accel* texture);
  void tmmFree(uint32_t address);
  // Frees every block record (the device's end).
  void tmmClear();
  // The per-frame hook; nothing to do.
  void tmmFrame() {}

  // The list from its head (tests).
  const Block* head() const { return head_; }

 private:
  void unlink(Block* block);

  Block* head_ = nullptr;
};
