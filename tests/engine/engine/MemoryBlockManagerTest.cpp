/*
 * Exercises a pool that carves fixed-size blocks out of chunks, checking reuse order, growth, the
 * chunk cap, compaction and destruction. The fixture installs the heap and then routes the pool's
 * chunk requests through counting hooks, so a test can compare chunks taken with chunks given back
 * or make the supply fail. The counters and the refusal flag are file-wide state that SetUp resets
 * before each test. Pools are mostly locals of the test body, so they are destroyed before
 * TearDown restores the hooks and removes the heap. Tests that depend on exact block addresses are
 * skipped or cut short in passthrough mode.
 */
#include "engine/engine/MemoryBlockManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "engine/engine/ExitChain.h"
#include "engine/engine/HeapPassthrough.h"
#include "engine/engine/MemoryManager.h"

namespace {

constexpr const char* kNeedsChunks = "needs blocks carved from real chunks";

// Counts what the pools take from and give back to the memory manager.
constinit int chunkAllocations = 0;
constinit int chunkFrees = 0;
// While set, countingAllocate returns null and leaves the counter alone, which imitates a heap
// with no room for another chunk.
constinit bool refuseChunks = false;

void* countingAllocate(size_t size, const char* file, int line, uint32_t flags) {
  if (refuseChunks) return nullptr;
  ++chunkAllocations;
  return MemoryManager::pluginAlloc(size, file, line, flags);
}

void countingFree(void* pointer, uint32_t unused) {
  // Null is passed on but not counted, so the total can be compared with chunkAllocations.
  if (pointer) ++chunkFrees;
  MemoryManager::pluginFree(pointer, unused);
}

class MemoryBlockManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    refuseChunks = false;
    chunkAllocations = 0;
    chunkFrees = 0;
    MemoryManager::install();
    // The heap has to be installed first because the hooks forward to it, and TearDown undoes the
    // two steps in reverse.
    MemoryBlockManager::setChunkAllocator(countingAllocate, countingFree);
  }
  void TearDown() override {
    MemoryBlockManager::setChunkAllocator(MemoryManager::pluginAlloc, MemoryManager::pluginFree);
    MemoryManager::remove();
  }
};

std::vector<void*> allocate(MemoryBlockManager& pool, int count) {
  std::vector<void*> blocks;
  for (int i = 0; i < count; ++i) blocks.push_back(pool.alloc());
  return blocks;
}

TEST_F(MemoryBlockManagerTest, ACappedPoolServesEveryBlockOfItsChunksThenNull) {
  // After the name come the block size, the blocks per chunk, the chunks made at construction and
  // the chunk cap, where 0 means no cap. Here one chunk of 128 blocks is both the start and the
  // limit.
  MemoryBlockManager pool("Sound MBM", 40, 128, 1, 1, 0);
  std::vector<void*> blocks = allocate(pool, 128);
  EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), 128u);
  EXPECT_EQ(std::count(blocks.begin(), blocks.end(), nullptr), 0);
  // Passing true makes a full pool answer null, where the plain call ends the process.
  EXPECT_EQ(pool.alloc(true), nullptr);
  EXPECT_EQ(pool.getUsedCount(), 128);
  EXPECT_EQ(pool.getChunkCount(), 1);
  for (void* block : blocks) pool.free(block);
  EXPECT_EQ(pool.getUsedCount(), 0);
}

TEST_F(MemoryBlockManagerTest, BlocksAreAlignedForTheirRecordsAndSeparate) {
  MemoryBlockManager pool("Missile MBM", 24, 10, 1, 0, 0);
  // With 10 blocks per chunk, 25 blocks reach into a third chunk, so alignment is checked across
  // chunk starts as well.
  std::vector<void*> blocks = allocate(pool, 25);
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % 8, 0u);
    std::memset(blocks[i], static_cast<int>(i), 24);
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    // Byte 23 is the last of a 24-byte block, so a neighbour that overlapped it would have
    // overwritten the index. The check comes before the free because a freed block's contents
    // belong to the pool.
    EXPECT_EQ(static_cast<uint8_t*>(blocks[i])[23], i) << i;
    pool.free(blocks[i]);
  }
}

using MemoryBlockManagerDeathTest = MemoryBlockManagerTest;

TEST_F(MemoryBlockManagerDeathTest, AllocationFromAFullPoolIsFatal) {
  MemoryBlockManager pool("Sound MBM", 40, 128, 1, 1, 0);
  allocate(pool, 128);
  // The two numbers are the chunk count and the cap, here one of one.
  EXPECT_DEATH(pool.alloc(), "Fatal: MemoryBlockManager::alloc full 1/1");
}

TEST_F(MemoryBlockManagerDeathTest, AChunkTheHeapCannotSupplyCountsAsFull) {
  // No chunk is made at construction, so the first alloc has to ask for one and meets the refusal.
  // With no cap either, the fatal message reads 0/0.
  MemoryBlockManager pool("FileStreamer MBM", 64, 16, 0, 0, 0);
  refuseChunks = true;
  EXPECT_EQ(pool.alloc(true), nullptr);
  EXPECT_EQ(pool.getChunkCount(), 0);
  EXPECT_DEATH(pool.alloc(), "Fatal: MemoryBlockManager::alloc full 0/0");
}

TEST_F(MemoryBlockManagerTest, AFreedBlockIsTheNextOneHandedOut) {
  SKIP_IN_PASSTHROUGH(kNeedsChunks);
  MemoryBlockManager pool("Bullet MBM", 32, 256, 1, 4, 0);
  void* first = pool.alloc();
  void* second = pool.alloc();
  pool.free(first);
  EXPECT_EQ(pool.alloc(), first);
  // Freeing second and then first leaves first at the head of the list, so the next two
  // allocations return first and then second.
  pool.free(second);
  pool.free(first);
  EXPECT_EQ(pool.alloc(), first);
  EXPECT_EQ(pool.alloc(), second);
}

TEST_F(MemoryBlockManagerTest, ANewChunkHandsOutItsBlocksFirstLowestAddressFirst) {
  SKIP_IN_PASSTHROUGH(kNeedsChunks);
  MemoryBlockManager pool("PlaqueMessage MBM", 16, 4, 1, 0, 0);
  // Three of the four 16-byte blocks are taken and the middle one is freed and reused. The fourth,
  // at offset 48, is therefore still free and must go out before a second chunk is made.
  std::vector<void*> firstChunk = allocate(pool, 3);
  pool.free(firstChunk[1]);
  // The pool grows only when its free list is empty.
  void* reused = pool.alloc();
  EXPECT_EQ(reused, firstChunk[1]);
  void* last = pool.alloc();
  std::vector<void*> secondChunk = allocate(pool, 4);
  EXPECT_EQ(pool.getChunkCount(), 2);
  for (size_t i = 0; i < firstChunk.size(); ++i) {
    EXPECT_EQ(static_cast<uint8_t*>(firstChunk[i]), static_cast<uint8_t*>(firstChunk[0]) + 16 * i);
  }
  EXPECT_EQ(static_cast<uint8_t*>(last), static_cast<uint8_t*>(firstChunk[0]) + 48);
  for (size_t i = 0; i < secondChunk.size(); ++i) {
    EXPECT_EQ(static_cast<uint8_t*>(secondChunk[i]), static_cast<uint8_t*>(secondChunk[0]) + 16 * i);
  }
}

TEST_F(MemoryBlockManagerTest, APoolWithoutACapGrowsWithoutBound) {
  MemoryBlockManager pool("IoWinManager MBM", 16, 16, 1, 0, 0);
  std::vector<void*> blocks = allocate(pool, 16 * 200);
  EXPECT_EQ(pool.getChunkCount(), 200);
  EXPECT_EQ(std::count(blocks.begin(), blocks.end(), nullptr), 0);
}

// Free blocks kept while the pool grows (its record of them grows too) come
// back last freed first, then the new chunk's.
TEST_F(MemoryBlockManagerTest, FreeBlocksSurviveGrowthInTheirOrder) {
  SKIP_IN_PASSTHROUGH(kNeedsChunks);
  MemoryBlockManager pool("FileStreamer MBM", 24, 4, 1, 0, 0);
  // Nine full chunks give 36 blocks. Freeing indexes 0, 3 and so on to 33 returns 12, and the 16
  // allocations that follow use those 12 plus 4 from a tenth chunk. That leaves 36 - 12 + 16 = 40
  // in use.
  std::vector<void*> blocks = allocate(pool, 4 * 9);
  // Every third block freed, the rest kept; then more than those in use.
  std::vector<void*> freed;
  for (size_t i = 0; i < blocks.size(); i += 3) {
    pool.free(blocks[i]);
    freed.push_back(blocks[i]);
  }
  std::vector<void*> again = allocate(pool, static_cast<int>(freed.size()) + 4);
  EXPECT_EQ(pool.getChunkCount(), 10);
  // The free list is last in, first out, so again[0] is the block freed last, index 33.
  for (size_t i = 0; i < freed.size(); ++i) EXPECT_EQ(again[i], freed[freed.size() - 1 - i]) << i;
  std::set<void*> distinct(blocks.begin(), blocks.end());
  distinct.insert(again.begin(), again.end());
  EXPECT_EQ(distinct.size(), blocks.size() + 4);
  EXPECT_EQ(pool.getUsedCount(), static_cast<int32_t>(blocks.size()) + 4);
}

TEST_F(MemoryBlockManagerTest, SmallBlocksAreRaisedToHoldALink) {
  struct Case {
    int32_t requested;
    int32_t used;
  };
  // Requests below 8 bytes are raised to 8, the room a link needs, while 12 stays 12 and is not
  // rounded up further.
  for (const Case& c : {Case{0, 8}, Case{1, 8}, Case{4, 8}, Case{8, 8}, Case{12, 12}}) {
    MemoryBlockManager pool("Tiny MBM", c.requested, 4, 1, 1, 0);
    EXPECT_EQ(pool.getBlockSize(), c.used) << c.requested;
    std::vector<void*> blocks = allocate(pool, 4);
    // Filling the whole block overwrites whatever link it held, so free must write a new one.
    for (void* block : blocks) std::memset(block, 0xff, static_cast<size_t>(c.used));
    for (void* block : blocks) pool.free(block);
    // The pool is capped at one chunk and plain alloc is fatal when full, so getting through this
    // call shows that all four blocks came back.
    EXPECT_EQ(allocate(pool, 4).size(), 4u);
  }
}

TEST_F(MemoryBlockManagerTest, ConstructionStopsAtTheCap) {
  // Five chunks are asked for at construction, but the cap of two wins.
  MemoryBlockManager pool("DebugPrim MBM", 16, 4, 5, 2, 0);
  EXPECT_EQ(pool.getChunkCount(), 2);
}

TEST_F(MemoryBlockManagerTest, FreeIgnoresNull) {
  MemoryBlockManager pool("CommOList MBM", 16, 20, 1, 10, 1);
  // A null that was counted would take the used count to -1.
  pool.free(nullptr);
  EXPECT_EQ(pool.getUsedCount(), 0);
  EXPECT_EQ(pool.getChunkCount(), 1);
}

TEST_F(MemoryBlockManagerTest, DestructionFreesEveryChunkAndItsRecord) {
  {
    // The inner scope runs the destructor before the counters are compared. The 450 blocks are
    // still in use at that point, and their three chunks are released all the same.
    MemoryBlockManager pool("MessageObject MBM", 48, 200, 1, 10, 0);
    allocate(pool, 450);
    EXPECT_EQ(pool.getChunkCount(), 3);
  }
  EXPECT_EQ(chunkFrees, chunkAllocations);
  EXPECT_GT(chunkFrees, 0);
}

// Compaction: four blocks per chunk, run by the last free of each case.
class MemoryBlockManagerCompactTest : public MemoryBlockManagerTest {};

TEST_F(MemoryBlockManagerCompactTest, KeepsTheChunksMadeAtConstruction) {
  // Both chunks are wholly free after the eighth free, yet they stay because the construction
  // count of two is the floor for compaction.
  MemoryBlockManager pool("ScheduleItem MBM", 16, 4, 2, 0, 8);
  std::vector<void*> blocks = allocate(pool, 8);
  for (void* block : blocks) pool.free(block);
  EXPECT_EQ(pool.getChunkCount(), 2);
  EXPECT_EQ(allocate(pool, 8).size(), 8u);
  EXPECT_EQ(pool.getChunkCount(), 2);
}

TEST_F(MemoryBlockManagerCompactTest, ReleasesOnlyWhollyFreeChunks) {
  // Chunks: 0 (made at construction), 1, 2 (newest).
  MemoryBlockManager pool("ScheduleStruct MBM", 16, 4, 1, 0, 6);
  // Blocks 0 to 3 lie in chunk 0, 4 to 7 in chunk 1 and 8 to 11 in chunk 2.
  std::vector<void*> blocks = allocate(pool, 12);
  ASSERT_EQ(pool.getChunkCount(), 3);
  const int allocationsBefore = chunkAllocations;
  const int freesBefore = chunkFrees;
  // All of chunk 2, one block each of chunks 1 and 0: the sixth free compacts.
  for (int index : {8, 1, 9, 10, 5, 11}) pool.free(blocks[static_cast<size_t>(index)]);
  EXPECT_EQ(pool.getChunkCount(), 2);
  EXPECT_EQ(pool.getUsedCount(), 6);
  EXPECT_EQ(chunkFrees - freesBefore, kPassthrough ? 1 : 2);  // memory and record
  // Compaction must not need memory of its own.
  EXPECT_EQ(chunkAllocations, allocationsBefore);
  // Before compaction the list ran 11, 5, 10, 9, 1, 8 from the head. Taking out chunk 2's blocks
  // leaves 5 and then 1, and a third allocation finds the list empty.
  if (kPassthrough) return;
  // The free blocks of the kept chunks stay on the list in their order.
  EXPECT_EQ(pool.alloc(), blocks[5]);
  EXPECT_EQ(pool.alloc(), blocks[1]);
  EXPECT_EQ(pool.getChunkCount(), 2);
  // Then the pool grows again.
  pool.alloc();
  EXPECT_EQ(pool.getChunkCount(), 3);
}

TEST_F(MemoryBlockManagerCompactTest, AnEmptyPoolShrinksToItsMinimum) {
  MemoryBlockManager pool("Particle MBM", 16, 4, 1, 32, 1);
  // Sixteen blocks fill four chunks. Once all are freed, three chunks go and the one made at
  // construction remains.
  std::vector<void*> blocks = allocate(pool, 16);
  ASSERT_EQ(pool.getChunkCount(), 4);
  for (void* block : blocks) pool.free(block);
  EXPECT_EQ(pool.getChunkCount(), 1);
  EXPECT_EQ(pool.getUsedCount(), 0);
}

// A fatal exit destroys the pool from a record of its chain; the pool must
// leave every chunk where it is.
constinit MemoryBlockManager* fatalPool = nullptr;

// Runs in the death test's child process and reports through the exit code: 3 if the exit is
// marked fatal and the destructor freed no chunk, otherwise 4. _Exit stops the process at once, so
// no later exit handler can change the result.
void destroyPoolDuringFatalExit() {
  const int freesBefore = chunkFrees;
  fatalPool->~MemoryBlockManager();
  std::_Exit(ExitChain::isFatal() && chunkFrees == freesBefore ? 3 : 4);
}

TEST_F(MemoryBlockManagerDeathTest, DestructionDuringAFatalExitFreesNothing) {
  auto runFatalExit = [] {
    // Static storage with placement new means no destructor runs by itself, which leaves the exit
    // chain's record as the one place that destroys the pool.
    alignas(MemoryBlockManager) static unsigned char storage[sizeof(MemoryBlockManager)];
    fatalPool = ::new (storage) MemoryBlockManager("Bullet MBM", 32, 256, 2, 4, 0);
    fatalPool->alloc();
    ExitChain::add("pool", destroyPoolDuringFatalExit, true);
    ExitChain::fatalExit();
  };
  EXPECT_EXIT(runFatalExit(), testing::ExitedWithCode(3), "");
}

}  // namespace
