// The allocator behind the memory manager: a two-level segregated fit over
// one range of memory that the caller hands in. Allocation and release are
// constant time; free neighbours merge at once, so the range never holds two
// free blocks side by side. Every block starts at a multiple of
// PrivateHeap::kAlignment from an aligned range.
//
// No lock of its own: the memory manager serialises every call. The range is
// the caller's; init lays it out anew and forgets every block it held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class PrivateHeap {
 public:
  static constexpr size_t kAlignment = alignof(std::max_align_t);
  // Header bytes in front of each block; the end of the range holds one
  // more header as a marker.
  static constexpr size_t kOverhead = 2 * sizeof(void*);
  // Where a block's header keeps its size.
  static constexpr size_t kSizeOffset = sizeof(void*);
  static_assert(kOverhead % kAlignment == 0);

  constexpr PrivateHeap() = default;
  PrivateHeap(const PrivateHeap&) = delete;
  PrivateHeap& operator=(const PrivateHeap&) = delete;

  // The range must be aligned to kAlignment and hold at least 64 bytes.
  void init(void* base, size_t size);
  // Null when no free block is large enough.
  void* allocate(size_t size);
  // The pointer must come from allocate and not have been released.
  void release(void* pointer);
  // The payload bytes of a block from allocate (at least the size asked for).
  // Read straight from the header's second word (the size, flags in the
  // low bit), so that the memory manager's fast paths need no call.
  static size_t blockSize(const void* pointer) {
    size_t sizeAndFlags;
    std::memcpy(&sizeAndFlags, static_cast<const uint8_t*>(pointer) - kOverhead + kSizeOffset, sizeof sizeAndFlags);
    return sizeAndFlags & ~size_t(1);
  }
  // Free neighbours are merged on release, so there is nothing left to merge;
  // the memory manager's retry after a failed allocation still passes here.
  void compact() {}

  // The largest request an empty range of that size can serve.
  static constexpr size_t largestBlock(size_t rangeSize) { return (rangeSize & ~(kAlignment - 1)) - 2 * kOverhead; }

 private:
  struct Block;
  struct Level {
    int first;
    int second;
  };

  static constexpr int kSecondLevelLog2 = 5;
  static constexpr int kSecondLevelCount = 1 << kSecondLevelLog2;
  static constexpr int kAlignmentLog2 = 4;
  static_assert(size_t(1) << kAlignmentLog2 == kAlignment);
  // Sizes below kSmallBlock share first level 0, in steps of kAlignment.
  static constexpr int kFirstLevelShift = kSecondLevelLog2 + kAlignmentLog2;
  static constexpr size_t kSmallBlock = size_t(1) << kFirstLevelShift;
  // Enough first levels for blocks up to 64 MB.
  static constexpr int kFirstLevelCount = 26 - kFirstLevelShift + 1;

  static Level levelOf(size_t size);
  void insertFree(Block* block);
  void removeFree(Block* block);
  Block* findFree(size_t size);
  Block* findFreeExact(size_t size);

  uint32_t firstLevelMap = 0;
  uint32_t secondLevelMap[kFirstLevelCount] = {};
  Block* freeHeads[kFirstLevelCount][kSecondLevelCount] = {};
  uint8_t* rangeBegin = nullptr;
  uint8_t* rangeEnd = nullptr;
};
