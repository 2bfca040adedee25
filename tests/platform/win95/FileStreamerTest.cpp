#include "platform/win95/FileStreamer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/Reporters.h"
#include "host/Sync.h"
#include "host/Thread.h"
#include "support/DataFileFixture.h"

namespace {

class FileStreamerTest : public DataFileFixture {
 protected:
  void SetUp() override {
    DataFileFixture::SetUp();
    contents = pattern(20000);
    write("data.bin", contents);
  }
  std::vector<uint8_t> slice(size_t offset, size_t count) const {
    return {contents.begin() + static_cast<long>(offset), contents.begin() + static_cast<long>(offset + count)};
  }

  std::vector<uint8_t> contents;
};

TEST_F(FileStreamerTest, ReadsLoadBlocksOnceAndServeRepeatsFromTheCache) {
  const int32_t slot = fs::open(at("data.bin").c_str());
  ASSERT_GE(slot, 0);
  EXPECT_EQ(fs::size(slot), 20000);

  std::vector<uint8_t> buffer(10);
  EXPECT_EQ(fs::read(slot, 5000, 10, 0, buffer.data(), 10), 10);
  EXPECT_EQ(buffer, slice(5000, 10));
  EXPECT_EQ(fs::diskReadsForTest(), 1u);

  // Across the boundary at 8192: the block at 4096 is cached, one more is read.
  buffer.resize(200);
  EXPECT_EQ(fs::read(slot, 8100, 200, 2, buffer.data(), 200), 200);
  EXPECT_EQ(buffer, slice(8100, 200));
  EXPECT_EQ(fs::diskReadsForTest(), 2u);
  EXPECT_EQ(fs::read(slot, 8100, 200, 2, buffer.data(), 200), 200);
  EXPECT_EQ(fs::diskReadsForTest(), 2u);
  fs::close(slot);
}

TEST_F(FileStreamerTest, ReadPastTheEndDeliversUpToTheEnd) {
  const int32_t slot = fs::open(at("data.bin").c_str());
  std::vector<uint8_t> buffer(100);
  EXPECT_EQ(fs::read(slot, 19950, 100, 0, buffer.data(), 100), 50);
  buffer.resize(50);
  EXPECT_EQ(buffer, slice(19950, 50));
  EXPECT_EQ(fs::read(slot, 20000, 100, 0, buffer.data(), 100), 0);
  fs::close(slot);
}

TEST_F(FileStreamerTest, SplitDestinationIsFilledWithoutAGap) {
  const int32_t slot = fs::open(at("data.bin").c_str());
  std::vector<uint8_t> first(3000);
  std::vector<uint8_t> second(9000);
  EXPECT_EQ(fs::read(slot, 1000, 12000, 3, first.data(), 3000, second.data(), 9000), 12000);
  EXPECT_EQ(first, slice(1000, 3000));
  EXPECT_EQ(second, slice(4000, 9000));
  fs::close(slot);
}

TEST_F(FileStreamerTest, LargeLowPriorityReadArrivesWhole) {
  // Served in turns of eight blocks; the pieces still arrive in order.
  const std::vector<uint8_t> big = pattern(100 * 1024, 7);
  write("big.bin", big);
  const int32_t slot = fs::open(at("big.bin").c_str());
  std::vector<uint8_t> buffer(big.size());
  EXPECT_EQ(fs::read(slot, 0, static_cast<int32_t>(big.size()), 2, buffer.data(), static_cast<int32_t>(big.size())),
            static_cast<int32_t>(big.size()));
  EXPECT_EQ(buffer, big);
  EXPECT_EQ(fs::diskReadsForTest(), 25u);
  // Each turn's blocks with one system call: 8, 8, 8 and 1.
  EXPECT_EQ(fs::diskCallsForTest(), 4u);
  fs::close(slot);
}

TEST_F(FileStreamerTest, ConsecutiveMissingBlocksAreReadWithOneCallUpToACachedOne) {
  const std::vector<uint8_t> big = pattern(100 * 1024, 7);
  write("big.bin", big);
  const int32_t slot = fs::open(at("big.bin").c_str());
  // Block 3 first; then blocks 0 to 6 (a read that ends inside block 6):
  // 0 to 2 in one call, 3 from the cache, 4 to 6 in another.
  std::vector<uint8_t> buffer(7 * fs::kBlockSize);
  EXPECT_EQ(fs::read(slot, 3 * fs::kBlockSize + 10, 1, 0, buffer.data(), 1), 1);
  EXPECT_EQ(fs::diskCallsForTest(), 1u);
  const int32_t count = 6 * fs::kBlockSize + 100;
  EXPECT_EQ(fs::read(slot, 0, count, 0, buffer.data(), count), count);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + count, big.begin()));
  EXPECT_EQ(fs::diskReadsForTest(), 7u);
  EXPECT_EQ(fs::diskCallsForTest(), 3u);
  // A read that ends early (a full destination) loads only what it delivers.
  EXPECT_EQ(fs::read(slot, 8 * fs::kBlockSize, 100000, 0, buffer.data(), 10), 10);
  EXPECT_EQ(fs::diskReadsForTest(), 8u);
  // The file's last blocks: the run stops at the end of the file.
  const int32_t last = static_cast<int32_t>(big.size()) - 3 * fs::kBlockSize - 5;
  std::vector<uint8_t> tail(4 * fs::kBlockSize);
  EXPECT_EQ(fs::read(slot, last, 4 * fs::kBlockSize, 0, tail.data(), 4 * fs::kBlockSize), 3 * fs::kBlockSize + 5);
  EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 3 * fs::kBlockSize + 5, big.begin() + last));
  EXPECT_EQ(fs::diskReadsForTest(), 12u);
  EXPECT_EQ(fs::diskCallsForTest(), 5u);
  fs::close(slot);
}

TEST_F(FileStreamerTest, TheLeastRecentlyUsedBlockIsReusedFirst) {
  // One block more than the cache holds: blocks 0 to 255 fill it; block 0
  // is used again, so block 256 takes block 1's place, not block 0's.
  const std::vector<uint8_t> big = pattern(static_cast<size_t>(fs::kBlockCount + 1) * fs::kBlockSize, 3);
  write("big.bin", big);
  const int32_t slot = fs::open(at("big.bin").c_str());
  uint8_t byte = 0;
  for (int32_t block = 0; block < fs::kBlockCount; ++block)
    ASSERT_EQ(fs::read(slot, block * fs::kBlockSize, 1, 0, &byte, 1), 1);
  ASSERT_EQ(fs::diskReadsForTest(), static_cast<uint32_t>(fs::kBlockCount));
  EXPECT_EQ(fs::read(slot, 5, 1, 0, &byte, 1), 1);
  EXPECT_EQ(fs::read(slot, fs::kBlockCount * fs::kBlockSize, 1, 0, &byte, 1), 1);
  EXPECT_EQ(byte, big[static_cast<size_t>(fs::kBlockCount) * fs::kBlockSize]);
  EXPECT_EQ(fs::diskReadsForTest(), static_cast<uint32_t>(fs::kBlockCount) + 1);
  EXPECT_EQ(fs::read(slot, 7, 1, 0, &byte, 1), 1);
  EXPECT_EQ(fs::diskReadsForTest(), static_cast<uint32_t>(fs::kBlockCount) + 1);
  EXPECT_EQ(fs::read(slot, fs::kBlockSize, 1, 0, &byte, 1), 1);
  EXPECT_EQ(byte, big[fs::kBlockSize]);
  EXPECT_EQ(fs::diskReadsForTest(), static_cast<uint32_t>(fs::kBlockCount) + 2);
  // That took block 2's place. Another file's block takes block 3's; once
  // that file is closed its block is free and is reused before any block
  // in use, so block 4, now the oldest, stays.
  const int32_t other = fs::open(at("data.bin").c_str());
  EXPECT_EQ(fs::read(other, 0, 1, 0, &byte, 1), 1);
  fs::close(other);
  const int32_t again = fs::open(at("data.bin").c_str());
  EXPECT_EQ(fs::read(again, 4096, 1, 0, &byte, 1), 1);
  EXPECT_EQ(byte, contents[4096]);
  const uint32_t before = fs::diskReadsForTest();
  EXPECT_EQ(fs::read(slot, 4 * fs::kBlockSize, 1, 0, &byte, 1), 1);
  EXPECT_EQ(fs::diskReadsForTest(), before);
  EXPECT_EQ(fs::read(slot, 3 * fs::kBlockSize, 1, 0, &byte, 1), 1);
  EXPECT_EQ(fs::diskReadsForTest(), before + 1);
  fs::close(again);
  fs::close(slot);
}

// The disk reads the streamer makes, in order, by slot. The first one holds
// the streamer inside it until the test lets it go, so the test can queue a
// request while the first turn is being served.
struct DiskReadLog {
  std::vector<int32_t> slots;
  host::Event firstRead{true, false};
  host::Event goOn{true, false};

  static void record(int32_t slot, void* context) {
    auto* log = static_cast<DiskReadLog*>(context);
    log->slots.push_back(slot);
    if (log->slots.size() == 1) {
      log->firstRead.set();
      log->goOn.wait();
    }
  }
};

// A synchronous read of 25 blocks (A) on a thread of its own, and a warming
// request of one block (B) queued while A's first turn is being served.
struct TurnCase {
  const char* name;
  int32_t priorityA;
  int32_t priorityB;
  std::vector<std::pair<char, int>> runs;  // disk reads as runs of A and B
};

void PrintTo(const TurnCase& c, std::ostream* out) {
  *out << c.name;
}

class FileStreamerTurnTest : public FileStreamerTest, public testing::WithParamInterface<TurnCase> {};

TEST_P(FileStreamerTurnTest, LongReadsYieldBetweenTurns) {
  const TurnCase& c = GetParam();
  const std::vector<uint8_t> big = pattern(25 * fs::kBlockSize, 7);
  write("big.bin", big);
  struct Reader {
    int32_t slot;
    int32_t priority;
    std::vector<uint8_t> buffer;
    int32_t got = 0;
  } reader{fs::open(at("big.bin").c_str()), c.priorityA, std::vector<uint8_t>(big.size())};
  const int32_t slotB = fs::open(at("data.bin").c_str());

  DiskReadLog log;
  fs::setDiskReadHookForTest(&DiskReadLog::record, &log);
  host::Thread* thread = host::startThread(
      [](void* argument) -> int32_t {
        auto* reader = static_cast<Reader*>(argument);
        PerThreadData::create();
        reader->got = fs::read(reader->slot, 0, static_cast<int32_t>(reader->buffer.size()), reader->priority,
                               reader->buffer.data(), static_cast<int32_t>(reader->buffer.size()));
        PerThreadData::destroy();
        return 0;
      },
      &reader, "reader");
  ASSERT_NE(thread, nullptr);
  log.firstRead.wait();
  fs::addRequest(slotB, 0, 100, c.priorityB);
  log.goOn.set();
  host::joinThread(thread);
  // Queued after the warming request, so served after it (from the cache).
  uint8_t byte = 0;
  EXPECT_EQ(fs::read(slotB, 0, 1, c.priorityB + 1, &byte, 1), 1);
  fs::setDiskReadHookForTest(nullptr, nullptr);

  EXPECT_EQ(reader.got, static_cast<int32_t>(big.size()));
  EXPECT_EQ(reader.buffer, big);
  std::vector<std::pair<char, int>> runs;
  for (const int32_t slot : log.slots) {
    const char which = slot == reader.slot ? 'A' : slot == slotB ? 'B' : '?';
    if (runs.empty() || runs.back().first != which)
      runs.emplace_back(which, 1);
    else
      ++runs.back().second;
  }
  EXPECT_EQ(runs, c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, FileStreamerTurnTest,
    testing::Values(
        // Eight blocks a turn, then back in the queue behind B.
        TurnCase{"NonZeroPriorityReadsEightBlocksATurn", 2, 2, {{'A', 8}, {'B', 1}, {'A', 17}}},
        TurnCase{"PriorityZeroIsServedWhole", 0, 0, {{'A', 25}, {'B', 1}}},
        // Back in the queue by priority: still before a lesser request.
        TurnCase{"LaterTurnsComeBeforeLesserRequests", 2, 3, {{'A', 25}, {'B', 1}}}),
    [](const testing::TestParamInfo<TurnCase>& info) { return info.param.name; });

TEST_F(FileStreamerTest, AsynchronousRequestWarmsTheCache) {
  const int32_t slot = fs::open(at("data.bin").c_str());
  fs::addRequest(slot, 12288, 100, 0);
  std::vector<uint8_t> buffer(100);
  // Queued behind the warming request (greater priority value), or served
  // after it: either way the block is read from the disk once.
  EXPECT_EQ(fs::read(slot, 12300, 100, 5, buffer.data(), 100), 100);
  EXPECT_EQ(buffer, slice(12300, 100));
  EXPECT_EQ(fs::diskReadsForTest(), 1u);
  fs::close(slot);
}

TEST_F(FileStreamerTest, CloseCancelsQueuedRequestsAndFreesTheSlot) {
  const int32_t slot = fs::open(at("data.bin").c_str());
  for (int32_t i = 0; i < 40; ++i) fs::addRequest(slot, i * 400, 400, 9);
  fs::close(slot);
  EXPECT_EQ(fs::verifyNoFilesOpen(), 0);
  // The slot is free again and the thread goes on serving.
  const int32_t again = fs::open(at("data.bin").c_str());
  EXPECT_EQ(again, slot);
  uint8_t byte = 0;
  EXPECT_EQ(fs::read(again, 7, 1, 0, &byte, 1), 1);
  EXPECT_EQ(byte, contents[7]);
  fs::close(again);
}

TEST_F(FileStreamerTest, ReadsFromAnotherThread) {
  const int32_t slot = fs::open(at("data.bin").c_str());
  struct Job {
    int32_t slot;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(300);
    int32_t got = 0;
  } job{slot};
  host::Thread* thread = host::startThread(
      [](void* argument) -> int32_t {
        auto* job = static_cast<Job*>(argument);
        PerThreadData::create();
        job->got = fs::read(job->slot, 15000, 300, 1, job->buffer.data(), 300);
        PerThreadData::destroy();
        return 0;
      },
      &job, "reader");
  host::joinThread(thread);
  EXPECT_EQ(job.got, 300);
  EXPECT_EQ(job.buffer, slice(15000, 300));
  fs::close(slot);
}

TEST_F(FileStreamerTest, ExistsTestsWithoutOpening) {
  EXPECT_TRUE(fs::exists(at("data.bin").c_str()));
  EXPECT_FALSE(fs::exists(at("nothing.bin").c_str()));
  EXPECT_FALSE(fs::exists(directory.c_str()));
  EXPECT_TRUE(fs::exists(directory.c_str(), "DATA.BIN"));
  EXPECT_FALSE(fs::exists(directory.c_str(), "..\\data.bin"));
  EXPECT_EQ(fs::verifyNoFilesOpen(), 0);
}

TEST_F(FileStreamerTest, MissingFileIsFatal) {
  const std::string path = at("nothing.bin");
  EXPECT_EXIT(fs::open(path.c_str()), testing::ExitedWithCode(1), "FileStreamer::open failed .*nothing.bin");
}

TEST_F(FileStreamerTest, ThirtyThirdOpenFileIsFatal) {
  for (int32_t i = 0; i < fs::kSlotCount; ++i) ASSERT_EQ(fs::open(at("data.bin").c_str()), i);
  EXPECT_EQ(fs::verifyNoFilesOpen(), fs::kSlotCount);
  EXPECT_EXIT(fs::open(at("data.bin").c_str()), testing::ExitedWithCode(1), "FileStreamer::open out of files");
}

TEST_F(FileStreamerTest, RemoveStopsTheThreadAndRecordRunsOnFatal) {
  const ExitChainRecord* record = ExitChain::first();
  while (record && std::string(record->name) != "file streamer") record = record->next;
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->runOnFatal, 1);
  FileStreamer::remove();
  EXPECT_FALSE(FileStreamer::installed());
}

}  // namespace

namespace {

// A fatal report that returns (the exception exit) stops the thread but keeps
// the tables; the next install must give a working streamer, not the dead one.
TEST_F(FileStreamerTest, InstallAfterAReturningFatalStartsAfresh) {
  setExceptionExit();
  Fatal("a returning fatal report");
  resetReportersForTest();
  EXPECT_TRUE(FileStreamer::installed());
  PerThreadData::create();  // the report is over: the thread's fatal flag is clear again
  FileStreamer::install();
  const int32_t slot = fs::open(at("data.bin").c_str());
  ASSERT_GE(slot, 0);
  std::vector<uint8_t> buffer(10);
  EXPECT_EQ(fs::read(slot, 5000, 10, 0, buffer.data(), 10), 10);
  EXPECT_EQ(buffer, slice(5000, 10));
  fs::close(slot);
}

}  // namespace
