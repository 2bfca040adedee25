#include "engine/engine/PrivateHeap.h"

#include <bit>
#include <cstddef>

// A block is its header followed by its payload. The header names the block
// just below it in the range, so a release finds both neighbours without a
// search. A free block keeps its list links in the first payload bytes.
struct PrivateHeap::Block {
  Block* previousPhysical;  // null for the first block of the range
  size_t sizeAndFlags;      // payload bytes, a multiple of kAlignment, | kFreeFlag
  Block* nextFree;
  Block* previousFree;

  static constexpr size_t kFreeFlag = 1;

  size_t size() const { return sizeAndFlags & ~kFreeFlag; }
  bool isFree() const { return (sizeAndFlags & kFreeFlag) != 0; }
  void setSize(size_t size, bool free) { sizeAndFlags = size | (free ? kFreeFlag : 0); }
  uint8_t* payload() { return reinterpret_cast<uint8_t*>(this) + kOverhead; }
  Block* nextPhysical() { return reinterpret_cast<Block*>(payload() + size()); }
  static Block* fromPayload(void* pointer) {
    return reinterpret_cast<Block*>(static_cast<uint8_t*>(pointer) - kOverhead);
  }
};

namespace {

// A free block needs room for its two list links.
constexpr size_t kMinimumPayload = 2 * sizeof(void*);
static_assert(kMinimumPayload % PrivateHeap::kAlignment == 0);

int highestBit(size_t value) {
  return std::bit_width(value) - 1;
}

}  // namespace

// Small sizes go to first level 0 in steps of kAlignment; larger ones to the
// level of their highest bit, split into kSecondLevelCount equal classes.
PrivateHeap::Level PrivateHeap::levelOf(size_t size) {
  if (size < kSmallBlock) return {0, static_cast<int>(size >> kAlignmentLog2)};
  const int bit = highestBit(size);
  return {bit - (kFirstLevelShift - 1), static_cast<int>(size >> (bit - kSecondLevelLog2)) ^ kSecondLevelCount};
}

void PrivateHeap::init(void* base, size_t size) {
  // blockSize reads the header from outside.
  static_assert(offsetof(Block, sizeAndFlags) == kSizeOffset);
  static_assert(Block::kFreeFlag == 1);
  firstLevelMap = 0;
  for (auto& map : secondLevelMap) map = 0;
  for (auto& heads : freeHeads) {
    for (auto& head : heads) head = nullptr;
  }
  rangeBegin = static_cast<uint8_t*>(base);
  rangeEnd = rangeBegin + (size & ~(kAlignment - 1));

  auto* first = reinterpret_cast<Block*>(rangeBegin);
  first->previousPhysical = nullptr;
  first->setSize(largestBlock(size), false);
  // The end marker is a block that is never free, so no merge runs past it.
  Block* marker = first->nextPhysical();
  marker->previousPhysical = first;
  marker->setSize(0, false);
  release(first->payload());
}

void PrivateHeap::insertFree(Block* block) {
  const Level level = levelOf(block->size());
  Block*& head = freeHeads[level.first][level.second];
  block->nextFree = head;
  block->previousFree = nullptr;
  if (head) head->previousFree = block;
  head = block;
  firstLevelMap |= 1u << level.first;
  secondLevelMap[level.first] |= 1u << level.second;
}

void PrivateHeap::removeFree(Block* block) {
  const Level level = levelOf(block->size());
  if (block->nextFree) block->nextFree->previousFree = block->previousFree;
  if (block->previousFree) {
    block->previousFree->nextFree = block->nextFree;
    return;
  }
  freeHeads[level.first][level.second] = block->nextFree;
  if (!block->nextFree) {
    secondLevelMap[level.first] &= ~(1u << level.second);
    if (!secondLevelMap[level.first]) firstLevelMap &= ~(1u << level.first);
  }
}

// Rounds the size up to the next class boundary, so that any block of the
// class found is large enough and the search needs no list walk.
PrivateHeap::Block* PrivateHeap::findFree(size_t size) {
  if (size >= kSmallBlock) size += (size_t(1) << (highestBit(size) - kSecondLevelLog2)) - 1;
  const Level level = levelOf(size);
  if (level.first >= kFirstLevelCount) return nullptr;

  int first = level.first;
  uint32_t secondMap = secondLevelMap[first] & (~0u << level.second);
  if (!secondMap) {
    const uint32_t firstMap = firstLevelMap & (~0u << (level.first + 1));
    if (!firstMap) return nullptr;
    first = std::countr_zero(firstMap);
    secondMap = secondLevelMap[first];
  }
  return freeHeads[first][std::countr_zero(secondMap)];
}

// The rounded search misses a block of the request's own class that is just
// large enough (the last free stretch of a nearly full heap): walk that class.
PrivateHeap::Block* PrivateHeap::findFreeExact(size_t size) {
  const Level level = levelOf(size);
  if (level.first >= kFirstLevelCount) return nullptr;
  for (Block* block = freeHeads[level.first][level.second]; block; block = block->nextFree) {
    if (block->size() >= size) return block;
  }
  return nullptr;
}

void* PrivateHeap::allocate(size_t size) {
  if (size > static_cast<size_t>(rangeEnd - rangeBegin)) return nullptr;
  size = (size + kAlignment - 1) & ~(kAlignment - 1);
  if (size < kMinimumPayload) size = kMinimumPayload;

  Block* block = findFree(size);
  if (!block) block = findFreeExact(size);
  if (!block) return nullptr;
  removeFree(block);

  const size_t available = block->size();
  if (available >= size + kOverhead + kMinimumPayload) {
    block->setSize(size, false);
    Block* rest = block->nextPhysical();
    rest->previousPhysical = block;
    rest->setSize(available - size - kOverhead, true);
    rest->nextPhysical()->previousPhysical = rest;
    insertFree(rest);
  } else {
    block->setSize(available, false);
  }
  return block->payload();
}


void PrivateHeap::release(void* pointer) {
  Block* block = Block::fromPayload(pointer);
  size_t size = block->size();

  Block* next = block->nextPhysical();
  if (next->isFree()) {
    removeFree(next);
    size += kOverhead + next->size();
  }
  Block* previous = block->previousPhysical;
  if (previous && previous->isFree()) {
    removeFree(previous);
    size += kOverhead + previous->size();
    block = previous;
  }
  block->setSize(size, true);
  block->nextPhysical()->previousPhysical = block;
  insertFree(block);
}
