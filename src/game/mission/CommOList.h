// CommOList: one node of a chain of comm recipients, from the pool
// "CommOList MBM" (made by Comm::install, destroyed by Comm::remove). A
// chain belongs to whoever asked for it (Comm::filterRecipients) and goes
// back to the pool with freeChain. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class Object;

struct CommOList {
  static constexpr const char* kPoolName = "CommOList MBM";
  static constexpr int32_t kBlocksPerChunk = 20;
  static constexpr int32_t kMaxChunks = 10;

  Object* recipient = nullptr;
  CommOList* next = nullptr;

  // From the pool; without it, or when it is full, a fatal report and null.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);
  static void installPool();
  static void removePool();
  static int32_t poolUsedCount();
  // Returns every node of the chain to the pool.
  static void freeChain(CommOList* chain);
  static int32_t length(const CommOList* chain);
};
