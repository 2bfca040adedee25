/*
 * Tests a process-wide heap of 32 megabytes through its direct calls, its plugin entry points and
 * the global new and delete operators. Positional new, which carries a file and line, draws from
 * this heap while it is installed and from the C runtime otherwise; plain new stays with the
 * runtime. Deletes have to work out from the address which side a block came from, so many tests
 * allocate in one state and free in another. The fixture installs and removes the heap around each
 * test, while the lifecycle tests do so themselves to control the order.
 */
#include "engine/engine/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "engine/engine/HeapPassthrough.h"
#include "engine/engine/PrivateHeap.h"
#include "host/ProcessLimits.h"

namespace {

constexpr const char* kNeedsHeap = "needs the private heap's real addresses";

constexpr size_t kMegabyte = 1024 * 1024;
// The biggest request an empty heap can serve. It succeeds only if every other block has been
// returned and merged, so the tests use it to detect leaks and fragmentation.
constexpr size_t kLargest = PrivateHeap::largestBlock(MemoryManager::kHeapSize);

class MemoryManagerTest : public testing::Test {
 protected:
  void SetUp() override { MemoryManager::install(); }
  // Some tests call remove in their body as well, so a second remove must be harmless.
  void TearDown() override { MemoryManager::remove(); }
};

bool isAligned(const void* pointer) {
  return reinterpret_cast<uintptr_t>(pointer) % alignof(std::max_align_t) == 0;
}

// Has no operators of its own, so new and delete on it go through the global ones. Its single int
// gives the 4 bytes named in a fatal message below.
struct Tracked {
  explicit Tracked(int value) : value(value) {}
  int value;
};

TEST_F(MemoryManagerTest, BlocksOfEverySizeAreAlignedUsableAndInTheHeap) {
  // Size 0 must also yield a real, aligned block. The other sizes include both sides of 16 and
  // 512.
  for (size_t size : {size_t(0), size_t(1), size_t(7), size_t(16), size_t(17), size_t(100), size_t(511),
                      size_t(512), size_t(513), size_t(4096), size_t(100000), kMegabyte}) {
    SCOPED_TRACE(size);
    auto* block = static_cast<uint8_t*>(MemoryManager::alloc(size, MM_HERE));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(isAligned(block));
    std::memset(block, 0xa5, size);
    EXPECT_EQ(MemoryManager::owns(block), !kPassthrough);
    MemoryManager::free(block);
  }
}

TEST_F(MemoryManagerTest, EveryFreeEntryAcceptsNull) {
  MemoryManager::free(nullptr);
  MemoryManager::pluginFree(nullptr, 0);
  operator delete(nullptr, MM_HERE);
  operator delete[](nullptr, MM_HERE);
  delete static_cast<Tracked*>(nullptr);
  // The null checks are repeated without a heap, since a free may arrive after removal.
  MemoryManager::remove();
  MemoryManager::free(nullptr);
  MemoryManager::pluginFree(nullptr, 0);
}

TEST_F(MemoryManagerTest, ExhaustionReturnsNullAndTheHeapStaysUsable) {
  std::vector<void*> blocks;
  void* block = nullptr;
  // The heap holds fewer than 32 blocks of a megabyte; the bound only stops a
  // broken heap from taking the machine.
  while (blocks.size() < 64 && (block = MemoryManager::alloc(kMegabyte, MM_HERE))) blocks.push_back(block);
  EXPECT_EQ(block, nullptr);
  EXPECT_GE(blocks.size(), 30u);
  // 32 blocks of a megabyte would need the full 32 megabytes, and the heap's own bookkeeping takes
  // some of that, so 30 or 31 fit.
  EXPECT_LT(blocks.size(), 32u);
  EXPECT_EQ(MemoryManager::pluginAlloc(kMegabyte, MM_HERE, 0), nullptr);

  // One freed block must be enough for the next request of the same size to succeed.
  MemoryManager::free(blocks.back());
  blocks.pop_back();
  block = MemoryManager::alloc(kMegabyte, MM_HERE);
  EXPECT_NE(block, nullptr);
  blocks.push_back(block);

  for (void* each : blocks) MemoryManager::free(each);
  // Freed neighbours have merged back into one stretch.
  block = MemoryManager::alloc(30 * kMegabyte, MM_HERE);
  EXPECT_NE(block, nullptr);
  MemoryManager::free(block);
}

TEST_F(MemoryManagerTest, ARequestLargerThanTheHeapReturnsNull) {
  EXPECT_EQ(MemoryManager::alloc(MemoryManager::kHeapSize, MM_HERE), nullptr);
  // Adding any overhead to SIZE_MAX would wrap round to a small number, so the size has to be
  // refused before such arithmetic can make it look servable.
  EXPECT_EQ(MemoryManager::alloc(SIZE_MAX, MM_HERE), nullptr);
  void* block = MemoryManager::alloc(16, MM_HERE);
  EXPECT_NE(block, nullptr);
  MemoryManager::free(block);
}

TEST_F(MemoryManagerTest, AnEmptiedHeapServesItsLargestBlock) {
  SKIP_IN_PASSTHROUGH(kNeedsHeap);
  // The fixed seed repeats the same sizes on each run. 5000 blocks averaging about 1500 bytes come
  // to some 7.5 megabytes, well within the heap.
  std::mt19937 random(7);
  std::vector<void*> blocks;
  for (int i = 0; i < 5000; ++i) {
    blocks.push_back(MemoryManager::alloc(random() % 3000, MM_HERE));
    ASSERT_NE(blocks.back(), nullptr);
  }
  // Freeing in shuffled order makes neighbours merge whichever of them is freed first.
  std::shuffle(blocks.begin(), blocks.end(), random);
  for (void* block : blocks) MemoryManager::free(block);

  void* whole = MemoryManager::alloc(kLargest, MM_HERE);
  EXPECT_NE(whole, nullptr);
  // With the largest block taken, not even one byte is left.
  EXPECT_EQ(MemoryManager::alloc(1, MM_HERE), nullptr);
  MemoryManager::free(whole);
}

TEST_F(MemoryManagerTest, PluginBlocksAndProgramBlocksShareOneHeap) {
  void* fromPlugin = MemoryManager::pluginAlloc(200, MM_HERE, 0x1234);
  void* fromProgram = MemoryManager::alloc(200, MM_HERE);
  ASSERT_NE(fromPlugin, nullptr);
  ASSERT_NE(fromProgram, nullptr);
  EXPECT_EQ(MemoryManager::owns(fromPlugin), !kPassthrough);
  // The frees are crossed on purpose: each block goes back through the other side's entry point.
  MemoryManager::free(fromPlugin);
  MemoryManager::pluginFree(fromProgram, 0);
}

TEST_F(MemoryManagerTest, PositionalNewUsesTheHeapOnlyWhileInstalled) {
  SKIP_IN_PASSTHROUGH(kNeedsHeap);
  auto* inHeap = new (MM_HERE) Tracked(1);
  EXPECT_TRUE(MemoryManager::owns(inHeap));
  auto* array = new (MM_HERE) Tracked[3]{Tracked(1), Tracked(2), Tracked(3)};
  EXPECT_TRUE(MemoryManager::owns(array));
  delete[] array;
  auto* fromRuntime = new Tracked(2);
  EXPECT_FALSE(MemoryManager::owns(fromRuntime));
  delete fromRuntime;

  // inHeap is left alive across the removal so that its delete at the end meets a heap that no
  // longer exists.
  MemoryManager::remove();
  auto* beforeInstall = new (MM_HERE) Tracked(3);
  EXPECT_FALSE(MemoryManager::owns(beforeInstall));
  delete beforeInstall;
  // Its heap is gone; the delete is ignored.
  delete inHeap;
}

// Each deletion runs in the state the heap is in at that moment.
TEST(MemoryManagerLifecycleTest, DeleteWorksBeforeInstallWhileInstalledAndAfterRemove) {
  auto* runtimeBefore = new Tracked(1);
  // With no heap installed, positional new and alloc fall back to the runtime. These blocks are
  // freed after install, when the heap must see that the addresses are not its own.
  auto* positionalBefore = new (MM_HERE) Tracked(2);
  void* bufferBefore = MemoryManager::alloc(64, MM_HERE);
  MemoryManager::install();
  EXPECT_TRUE(MemoryManager::installed());
  auto* runtimeDuring = new Tracked(3);
  auto* positionalDuring = new (MM_HERE) Tracked(4);
  auto* arrayDuring = new (MM_HERE) int[40];
  delete runtimeBefore;
  delete positionalBefore;
  MemoryManager::free(bufferBefore);
  MemoryManager::remove();
  EXPECT_FALSE(MemoryManager::installed());
  // This block came from the runtime and is still valid, whereas the next two lay in the removed
  // heap and their deletes must do nothing.
  delete runtimeDuring;
  delete positionalDuring;
  delete[] arrayDuring;
  auto* positionalAfter = new (MM_HERE) Tracked(5);
  EXPECT_FALSE(MemoryManager::owns(positionalAfter));
  delete positionalAfter;
}

TEST(MemoryManagerLifecycleTest, RemoveForgetsEveryBlock) {
  SKIP_IN_PASSTHROUGH(kNeedsHeap);
  MemoryManager::install();
  void* whole = MemoryManager::alloc(kLargest, MM_HERE);
  ASSERT_NE(whole, nullptr);
  // The block is not freed first. Getting the largest block again, at the same address, shows that
  // removal discarded all earlier state.
  MemoryManager::remove();
  MemoryManager::install();
  void* again = MemoryManager::alloc(kLargest, MM_HERE);
  EXPECT_EQ(again, whole);
  MemoryManager::free(again);
  MemoryManager::remove();
}

TEST(MemoryManagerLifecycleTest, RuntimeFormsKeepTheirAlignmentAndDeleteByAddress) {
  // An alignment of 64 exceeds what plain new guarantees on common platforms, so the compiler
  // picks the aligned overloads of new and delete. The 100 bytes are padded to 128, which keeps
  // each array element aligned too.
  struct alignas(64) Wide {
    char bytes[100];
  };
  // The first pass runs without the heap and the second with it, since the runtime forms must
  // behave the same in both.
  for (bool installed : {false, true}) {
    if (installed) MemoryManager::install();
    auto* wide = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    delete wide;
    auto* wides = new Wide[3];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wides) % 64, 0u);
    delete[] wides;
    auto* quiet = new (std::nothrow) Tracked(1);
    EXPECT_NE(quiet, nullptr);
    delete quiet;
    auto* quietWide = new (std::nothrow) Wide;
    EXPECT_NE(quietWide, nullptr);
    delete quietWide;
  }
  MemoryManager::remove();
}

TEST(MemoryManagerLifecycleTest, RuntimeFormsReportFailureTheStandardWay) {
  // The sanitizer stops at such a request before the C heap can refuse it.
  SKIP_IN_PASSTHROUGH(kNeedsHeap);
  // Volatile hides the value from the compiler, which could otherwise judge or drop the allocation
  // at compile time.
  volatile size_t huge = SIZE_MAX / 2;
  EXPECT_EQ(new (std::nothrow) char[huge], nullptr);
  // Calling the operator directly keeps the allocation from being optimized away, as a new
  // expression's may be.
  EXPECT_THROW(static_cast<void>(operator new(huge)), std::bad_alloc);
}

using MemoryManagerDeathTest = MemoryManagerTest;

TEST_F(MemoryManagerDeathTest, PositionalNewThatDoesNotFitIsFatalNamingTheSize) {
  // 32 * 1024 * 1024 is the 33554432 in the message. An array of char needs no extra room for an
  // element count, so the second form reports the same number.
  EXPECT_DEATH(static_cast<void>(operator new(MemoryManager::kHeapSize, MM_HERE)),
               "Fatal: operator new - out of memory \\(33554432 bytes\\)");
  EXPECT_DEATH(static_cast<void>(new (MM_HERE) char[MemoryManager::kHeapSize]),
               "operator new - out of memory \\(33554432 bytes\\)");
}

TEST_F(MemoryManagerDeathTest, PositionalNewInAFullHeapIsFatal) {
  SKIP_IN_PASSTHROUGH(kNeedsHeap);
  // The death test's child process must start with a full heap, so that even a 4-byte object
  // cannot be placed.
  void* whole = MemoryManager::alloc(kLargest, MM_HERE);
  ASSERT_NE(whole, nullptr);
  EXPECT_DEATH(new (MM_HERE) Tracked(1), "operator new - out of memory \\(4 bytes\\)");
  MemoryManager::free(whole);
}

// Called inside EXPECT_DEATH, so the limit applies to the child process and the other tests keep
// their address space. Four more megabytes cannot hold a 32 megabyte heap.
void installUnderTightAddressLimit() {
  // Little more address space than the process already holds.
  host::limitAddressSpace(4 * kMegabyte);
  MemoryManager::install();
}

// Uses no fixture, because the heap must not be installed before the limit is set.
TEST(MemoryManagerInstallDeathTest, AHeapThatCannotBeReservedIsFatal) {
  SKIP_IN_PASSTHROUGH(kNeedsHeap);
  EXPECT_DEATH(installUnderTightAddressLimit(),
               "Fatal: MemoryManager::install could not create heap\\.  Out of memory and swap space\\.");
}

// Small blocks a thread frees may wait in that thread's cache; they return to
// the heap when the thread ends, or when an allocation would fail.
TEST_F(MemoryManagerTest, SmallBlocksFreedByAnEndedThreadReturnToTheHeap) {
  SKIP_IN_PASSTHROUGH(kNeedsHeap);
  std::vector<void*> blocks;
  // The sizes run from 8 to 247 bytes, small enough to be cached by the thread that frees them.
  for (int i = 0; i < 2000; ++i) blocks.push_back(MemoryManager::alloc(static_cast<size_t>(8 + i % 240), MM_HERE));
  std::thread([&blocks] {
    for (void* block : blocks) MemoryManager::free(block);
  }).join();
  // One block still held back by the ended thread would make this request fail.
  void* whole = MemoryManager::alloc(kLargest, MM_HERE);
  EXPECT_NE(whole, nullptr);
  MemoryManager::free(whole);

  // And the calling thread's own cache before a retry.
  for (void*& block : blocks) block = MemoryManager::alloc(static_cast<size_t>(8 + (&block - blocks.data()) % 240), MM_HERE);
  for (void* block : blocks) MemoryManager::free(block);
  whole = MemoryManager::alloc(kLargest, MM_HERE);
  EXPECT_NE(whole, nullptr);
  MemoryManager::free(whole);
}

// Threads allocate, fill, check and free blocks of mixed sizes at once; a
// block that another thread also got shows up as a changed pattern.
TEST_F(MemoryManagerTest, ManyThreadsShareTheHeapWithoutCorruption) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 20000;
  constexpr int kLive = 64;
  // Sized before the threads start, and each thread writes its own element, so no lock is needed.
  std::vector<int> failures(kThreads, 0);
  auto worker = [&failures](int id) {
    // Each thread gets its own repeatable sequence.
    std::mt19937 random(id + 1);
    struct Live {
      uint8_t* block = nullptr;
      size_t size = 0;
      uint8_t pattern = 0;
      // Records which call made the block, so that it is released through the matching one.
      bool raw = false;
    };
    std::vector<Live> live(kLive);
    for (int round = 0; round < kRounds; ++round) {
      Live& slot = live[random() % kLive];
      if (slot.block) {
        for (size_t i = 0; i < slot.size; ++i) {
          if (slot.block[i] != slot.pattern) {
            ++failures[id];
            break;
          }
        }
        if (slot.raw) {
          MemoryManager::free(slot.block);
        } else {
          operator delete[](slot.block);
        }
      }
      // Every tenth round may ask for up to 20000 bytes, the rest for up to 300. Even 6 threads
      // with 64 blocks of 20000 bytes hold under 8 megabytes, so a null result counts as a
      // failure.
      slot.size = 1 + random() % (round % 10 == 0 ? 20000 : 300);
      // The value wraps at 256: thread 2 in round 200 gives 62 + 200 = 262, stored as 6.
      slot.pattern = static_cast<uint8_t>(id * 31 + round);
      slot.raw = round % 2 != 0;
      slot.block = slot.raw ? static_cast<uint8_t*>(MemoryManager::alloc(slot.size, MM_HERE))
                             : new (MM_HERE) uint8_t[slot.size];
      // Null can come only from the direct call, since positional new ends the process when it
      // fails. The slot stays empty and is skipped when next picked.
      if (!slot.block) {
        ++failures[id];
        slot.size = 0;
        continue;
      }
      std::memset(slot.block, slot.pattern, slot.size);
    }
    // A slot that was never picked holds null with raw false, and delete[] accepts that.
    for (Live& slot : live) {
      if (slot.raw) {
        MemoryManager::free(slot.block);
      } else {
        delete[] slot.block;
      }
    }
  };
  std::vector<std::thread> threads;
  for (int id = 0; id < kThreads; ++id) threads.emplace_back(worker, id);
  for (std::thread& thread : threads) thread.join();
  // Results are read after all threads have been joined, so these reads race with no writer.
  for (int id = 0; id < kThreads; ++id) EXPECT_EQ(failures[id], 0) << "thread " << id;
}

}  // namespace
