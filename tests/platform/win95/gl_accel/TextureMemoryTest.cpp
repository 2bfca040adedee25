// The plug-in's texture memory manager on its own: regions, best fit,
// splitting, merging and eviction of the least recently used texture.
#include "platform/win95/gl_accel/TextureMemory.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/engine/Reporters.h"
#include "platform/win95/gl_accel/GLTexture_accel.h"

namespace {

// Drives the texture allocator with hand-made regions and checks the whole block list after each
// step. A test adds its regions first, then allocates through an owner slot, which holds the
// resulting texture until the test frees it or the allocator asks for it back. Each texture
// carries its card address and a pointer to the shared allocator, so deleting the texture is what
// returns its block. The tests read the result as a list of blocks from the head, as counts of how
// often an owner was asked, or as the message of a fatal exit.
constexpr uint32_t kKb = 1024;
constexpr uint32_t kRegion = TextureMemory::kRegionBytes;

// A copy of what the tests compare of a block. The defaulted equality lets whole lists be compared
// at once, and PrintTo makes a mismatch readable in the test's output.
struct BlockView {
  int32_t region;
  uint32_t start;
  uint32_t size;
  bool used;
  bool operator==(const BlockView&) const = default;
  friend void PrintTo(const BlockView& b, std::ostream* out) {
    *out << "{" << b.region << ", " << b.start << ", " << b.size << (b.used ? ", used}" : ", free}");
  }
};

// A material as the plug-in sees it: it gives its texture up when asked, by
// destroying it (which frees its block).
struct Owner : TextureOwner {
  GLTexture_accel* texture = nullptr;
  bool givesUp = true;
  int asked = 0;
  GLTexture* getHandle() override { return texture; }
  void releaseHandle() override {
    // Counted even when the owner refuses, so a test can tell being asked from giving up.
    ++asked;
    if (!givesUp) return;
    delete texture;
    texture = nullptr;
  }
};

class TextureMemoryTest : public testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::install();
    PerThreadData::create();
    services.allocate = &MemoryManager::pluginAlloc;
    services.free = &MemoryManager::pluginFree;
    services.fatal = &Fatal;
    services.warning = &Warning;
    services.debugMessage = &DebugMessage;
    GlServices::set(&services);
  }
  // Owners that refused during the test are made willing again, and the textures left over are
  // deleted while the allocator still has their blocks. Only then is the block list cleared.
  void TearDown() override {
    for (Owner& owner : owners) {
      owner.givesUp = true;
      if (owner.texture) owner.releaseHandle();
    }
    memory.tmmClear();
  }

  // Walks from the head, where the region added last stands first; within a region the addresses
  // rise. A block counts as used when it has an owner.
  std::vector<BlockView> blocks() const {
    std::vector<BlockView> list;
    for (const TextureMemory::Block* b = memory.head(); b != nullptr; b = b->awayFromHead)
      list.push_back({b->region, b->start, b->size, b->owner != nullptr});
    return list;
  }
  // A texture of that many bytes for owner i, stamped as if last made
  // current at `stamp`.
  uint32_t allocate(size_t i, uint32_t bytes, uint32_t stamp = 0) {
    // The slot must be empty, because its texture pointer is overwritten below without deleting an
    // earlier texture.
    Owner& owner = owners.at(i);
    auto* texture = new (GL_HERE) GLTexture_accel;
    texture->id = uint32_t(i + 1);
    texture->useStamp = stamp;
    // This may evict other owners' textures before it returns. The new texture enters its owner's
    // slot only afterwards, so until then the owner has nothing to give up.
    texture->cardAddress = memory.tmmAlloc(bytes, &owner, texture);
    texture->memory = &memory;
    owner.texture = texture;
    return texture->cardAddress;
  }
  void free(size_t i) {
    delete owners.at(i).texture;
    // Cleared so that TearDown does not delete the texture a second time.
    owners.at(i).texture = nullptr;
  }

  GLServices services;
  TextureMemory memory;
  // Made at full size and not resized, since the allocator is handed the addresses of these
  // elements.
  std::vector<Owner> owners = std::vector<Owner>(8);
};

TEST_F(TextureMemoryTest, TheSpanIsCutIntoRegionsOfTwoMegabytes) {
  struct Case {
    uint32_t base;
    uint32_t top;  // the last address a texture may start at
    std::vector<BlockView> expected;  // from the head: the last region first
  };
  // The size is top - base + 8, as the last start address still has 8 bytes behind it. For a top
  // of 3 MB that is 3 MB + 8: region 1 takes 2 MB and region 2 the remaining 1 MB + 8.
  const Case cases[] = {
      {0, 2 * kRegion - 8, {{2, kRegion, kRegion, false}, {1, 0, kRegion, false}}},  // 4 MB
      {0, 3 * kRegion / 2, {{2, kRegion, kRegion / 2 + 8, false}, {1, 0, kRegion, false}}},  // 3 MB + 8
      {0, 64 * kKb - 8, {{1, 0, 64 * kKb, false}}},
      {4096, 4096 + kRegion - 8, {{1, 4096, kRegion, false}}},
  };
  for (const Case& c : cases) {
    // Drops the previous case's regions, which would otherwise still be in the list.
    memory.tmmReset();
    memory.tmmAddRegions(c.base, c.top);
    EXPECT_EQ(blocks(), c.expected) << c.top;
  }
}

TEST_F(TextureMemoryTest, TheSmallestFreeBlockThatFitsIsTakenWhole) {
  memory.tmmAddRegion(1, 0, 64 * kKb);
  memory.tmmAddRegion(2, 64 * kKb, 32 * kKb);
  EXPECT_EQ(allocate(0, 32 * kKb), 64 * kKb);
  // An exact fit leaves no remainder, so the list still has two blocks.
  EXPECT_EQ(blocks(), (std::vector<BlockView>{{2, 64 * kKb, 32 * kKb, true}, {1, 0, 64 * kKb, false}}));
}

TEST_F(TextureMemoryTest, OfEqualFitsTheFirstFromTheHeadWins) {
  memory.tmmAddRegion(1, 0, 16 * kKb);
  memory.tmmAddRegion(2, 16 * kKb, 16 * kKb);
  // Region 2 was added last and stands at the head, so the answer is 16 KB and not 0.
  EXPECT_EQ(allocate(0, 16 * kKb), 16 * kKb);
}

TEST_F(TextureMemoryTest, ASmallRequestSplitsOffTheRestAbove) {
  memory.tmmAddRegions(0, kRegion - 8);
  EXPECT_EQ(allocate(0, 10 * kKb), 0u);
  EXPECT_EQ(allocate(1, 10 * kKb), 10 * kKb);
  // Each split keeps the low part for the texture and leaves the rest free, so the three sizes
  // still add up to the region.
  EXPECT_EQ(blocks(), (std::vector<BlockView>{{1, 0, 10 * kKb, true},
                                              {1, 10 * kKb, 10 * kKb, true},
                                              {1, 20 * kKb, kRegion - 20 * kKb, false}}));
}

TEST_F(TextureMemoryTest, FreedBlocksMergeWithFreeNeighboursOfTheirRegion) {
  memory.tmmAddRegions(0, kRegion - 8);
  allocate(0, 8 * kKb);
  allocate(1, 8 * kKb);
  allocate(2, 8 * kKb);
  // Both neighbours are in use, so the freed block stays on its own.
  free(1);
  EXPECT_EQ(blocks(), (std::vector<BlockView>{{1, 0, 8 * kKb, true},
                                              {1, 8 * kKb, 8 * kKb, false},
                                              {1, 16 * kKb, 8 * kKb, true},
                                              {1, 24 * kKb, kRegion - 24 * kKb, false}}));
  free(0);
  EXPECT_EQ(blocks(), (std::vector<BlockView>{{1, 0, 16 * kKb, false},
                                              {1, 16 * kKb, 8 * kKb, true},
                                              {1, 24 * kKb, kRegion - 24 * kKb, false}}));
  // Joins on both sides at once: 16 KB below, its own 8 KB and the free rest above make up the
  // whole region again.
  free(2);
  EXPECT_EQ(blocks(), (std::vector<BlockView>{{1, 0, kRegion, false}}));
}

TEST_F(TextureMemoryTest, BlocksOfDifferentRegionsNeverMerge) {
  memory.tmmAddRegion(1, 0, 8 * kKb);
  // Region 2 starts exactly where region 1 ends, and the two blocks are also next to each other in
  // the list. The region number alone keeps them apart.
  memory.tmmAddRegion(2, 8 * kKb, 8 * kKb);
  allocate(0, 8 * kKb);
  allocate(1, 8 * kKb);
  free(0);
  free(1);
  EXPECT_EQ(blocks(), (std::vector<BlockView>{{2, 8 * kKb, 8 * kKb, false}, {1, 0, 8 * kKb, false}}));
}

TEST_F(TextureMemoryTest, WhenFullTheLeastRecentlyUsedTextureGoesFirst) {
  memory.tmmAddRegion(1, 0, 24 * kKb);
  allocate(0, 8 * kKb, 5);
  allocate(1, 8 * kKb, 2);
  allocate(2, 8 * kKb, 9);
  // Texture 1 was made current longest ago: its block is taken.
  EXPECT_EQ(allocate(3, 8 * kKb, 10), 8 * kKb);
  EXPECT_EQ(owners[1].asked, 1);
  EXPECT_EQ(owners[1].texture, nullptr);
  // The counts cannot be negative, so a sum of zero means that neither was asked.
  EXPECT_EQ(owners[0].asked + owners[2].asked, 0);
  // A larger texture evicts one at a time, oldest first, until freed
  // neighbours merge into room for it: 0 (stamp 5) and 2 (9) leave gaps on
  // either side of 3 (10), which goes last.
  EXPECT_EQ(allocate(4, 16 * kKb, 11), 0u);
  EXPECT_EQ(owners[0].asked, 1);
  EXPECT_EQ(owners[2].asked, 1);
  EXPECT_EQ(owners[3].asked, 1);
  // Evicting 3 joins all 24 KB into one block; the new texture takes the lower 16 KB and 8 KB are
  // split off again.
  EXPECT_EQ(blocks(), (std::vector<BlockView>{{1, 0, 16 * kKb, true}, {1, 16 * kKb, 8 * kKb, false}}));
}

TEST_F(TextureMemoryTest, OfEqualStampsTheFirstFromTheHeadIsEvicted) {
  memory.tmmAddRegion(1, 0, 8 * kKb);
  memory.tmmAddRegion(2, 8 * kKb, 8 * kKb);
  allocate(0, 8 * kKb, 3);  // region 2, at the head
  allocate(1, 8 * kKb, 3);  // region 1
  EXPECT_EQ(allocate(2, 8 * kKb, 4), 8 * kKb);
  EXPECT_EQ(owners[0].asked, 1);
  EXPECT_EQ(owners[1].asked, 0);
}

TEST_F(TextureMemoryTest, ATextureLargerThanMemoryIsFatal) {
  memory.tmmAddRegion(1, 0, 64 * kKb);
  allocate(0, 32 * kKb);
  // The statement runs in a child process, so its exit leaves this test's own state as it was.
  // Even with owner 0 evicted there are only 64 KB for the 131072 bytes.
  EXPECT_EXIT(allocate(1, 128 * kKb), testing::ExitedWithCode(1),
              "GL_accel::tmmAlloc - no room for a texture of 131072 bytes");
}

TEST_F(TextureMemoryTest, AnEvictionThatFreesNothingIsFatal) {
  memory.tmmAddRegion(1, 0, 8 * kKb);
  allocate(0, 8 * kKb);
  // The owner is asked but keeps its texture, so the block stays in use. Asking again would change
  // nothing, hence the fatal exit instead of another try.
  owners[0].givesUp = false;
  EXPECT_EXIT(allocate(1, 8 * kKb), testing::ExitedWithCode(1),
              "GL_accel::tmmAlloc - the owner of the least recently used texture did not give it up");
}

TEST_F(TextureMemoryTest, FreeingAnAddressNoTextureStartsAtIsFatal) {
  memory.tmmAddRegion(1, 0, 64 * kKb);
  allocate(0, 8 * kKb);
  // 4096 lies inside the used block from 0 to 8 KB, but only the exact start of a texture's block
  // is accepted.
  EXPECT_EXIT(memory.tmmFree(4096), testing::ExitedWithCode(1), "PB: GL_accel::tmmFree - no texture block starts at 4096");
  // Nor twice at a freed one.
  free(0);
  // Address 0 still begins a block, now the free 64 KB one, but no texture owns it.
  EXPECT_EXIT(memory.tmmFree(0), testing::ExitedWithCode(1), "PB: GL_accel::tmmFree - no texture block starts at 0");
}

}  // namespace
