/*
 * Tracks texture memory as one linked list of block records reached from head_. Regions have to be
 * added before tmmAlloc can find room; it marks a free block as owned, and tmmFree clears the mark
 * and joins free neighbours. The two also meet during an eviction: tmmAlloc calls an owner, whose
 * release comes back through tmmFree, so the list has changed by the time tmmAlloc searches it
 * again.
 */
#include "platform/win95/gl_accel/TextureMemory.h"

#include <algorithm>

#include "platform/win95/gl_accel/GLTexture_accel.h"

// The regions go with their blocks, so they must be added again before the next tmmAlloc.
void TextureMemory::tmmReset() { tmmClear(); }

void TextureMemory::tmmClear() {
  while (head_ != nullptr) {
    // The head moves on before the delete because the link lives in the deleted record. Owners are
    // not told.
    Block* block = head_;
    head_ = block->awayFromHead;
    delete block;
  }
}

void TextureMemory::tmmAddRegion(int32_t region, uint32_t start, uint32_t size) {
  auto* block = new (GL_HERE) Block;
  if (block == nullptr) {
    glFatal("GL_accel::tmmAddRegion - no memory for a block record");
    return;
  }
  block->region = region;
  block->start = start;
  block->size = size;
  block->awayFromHead = head_;
  if (head_ != nullptr) head_->towardHead = block;
  head_ = block;
}

void TextureMemory::tmmAddRegions(uint32_t base, uint32_t top) {
  if (top < base) return;
  // 64-bit: a span of the whole 32-bit range plus 8 does not fit in 32 bits.
  uint64_t left = uint64_t(top) - base + 8;
  uint64_t start = base;
  // With base 0 and top 0x2FFFF8, left starts at 0x300000: region 1 gets 0x200000 bytes at 0,
  // region 2 the last 0x100000 at 0x200000.
  for (int32_t region = 1; left > 0; ++region) {
    const uint64_t size = std::min<uint64_t>(left, kRegionBytes);
    tmmAddRegion(region, uint32_t(start), uint32_t(size));
    start += size;
    left -= size;
  }
}

// Also deletes the record, so a caller takes what it needs from the block, such as its size,
// beforehand.
void TextureMemory::unlink(Block* block) {
  if (block->towardHead != nullptr)
    block->towardHead->awayFromHead = block->awayFromHead;
  else
    head_ = block->awayFromHead;
  if (block->awayFromHead != nullptr) block->awayFromHead->towardHead = block->towardHead;
  delete block;
}

uint32_t TextureMemory::tmmAlloc(uint32_t size, TextureOwner* owner, GLTexture_accel* texture) {
  for (;;) {
    Block* fit = nullptr;
    Block* oldest = nullptr;
    for (Block* block = head_; block != nullptr; block = block->awayFromHead) {
      if (block->owner == nullptr) {
        if (block->size >= size && (fit == nullptr || block->size < fit->size)) fit = block;
      } else if (oldest == nullptr || block->texture->useStamp < oldest->texture->useStamp) {
        oldest = block;
      }
    }
    if (fit != nullptr) {
      // Asking 300 bytes of a free block of 1000 at 0 returns 0 and leaves a free block of 700 at
      // 300. The new record is obtained before fit is touched, so a failure leaves the list as it
      // was.
      if (fit->size > size) {
        auto* rest = new (GL_HERE) Block;
        if (rest == nullptr) {
          glFatal("GL_accel::tmmAlloc - no memory for a block record");
          return kNoAddress;
        }
        rest->region = fit->region;
        rest->start = fit->start + size;
        rest->size = fit->size - size;
        rest->towardHead = fit;
        rest->awayFromHead = fit->awayFromHead;
        if (fit->awayFromHead != nullptr) fit->awayFromHead->towardHead = rest;
        fit->awayFromHead = rest;
        fit->size = size;
      }
      fit->owner = owner;
      fit->texture = texture;
      return fit->start;
    }
    if (oldest == nullptr) {
      glFatal("GL_accel::tmmAlloc - no room for a texture of %u bytes", unsigned(size));
      return kNoAddress;
    }
    // The owner destroys its texture, which frees (and merges) its block.
    GLTexture_accel* victim = oldest->texture;
    oldest->owner->releaseHandle();
    // Without this check an owner that keeps its texture would be picked again and again, and the
    // loop would not end.
    for (const Block* block = head_; block != nullptr; block = block->awayFromHead) {
      if (block->owner != nullptr && block->texture == victim) {
        glFatal("GL_accel::tmmAlloc - the owner of the least recently used texture did not give it up");
        return kNoAddress;
      }
    }
  }
}

void TextureMemory::tmmFree(uint32_t address) {
  Block* block = head_;
  while (block != nullptr && !(block->start == address && block->owner != nullptr)) block = block->awayFromHead;
  if (block == nullptr) {
    glFatal("PB: GL_accel::tmmFree - no texture block starts at %u", unsigned(address));
    return;
  }
  block->owner = nullptr;
  block->texture = nullptr;
  // Toward the head lies the next lower address. The region test keeps a merged block from
  // spanning two regions, even where their addresses touch.
  while (block->towardHead != nullptr && block->towardHead->region == block->region &&
         block->towardHead->owner == nullptr) {
    Block* lower = block->towardHead;
    lower->size += block->size;
    unlink(block);
    block = lower;
  }
  while (block->awayFromHead != nullptr && block->awayFromHead->region == block->region &&
         block->awayFromHead->owner == nullptr) {
    Block* higher = block->awayFromHead;
    block->size += higher->size;
    unlink(higher);
  }
}
