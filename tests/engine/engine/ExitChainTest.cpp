#include "engine/engine/ExitChain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/engine/Reporters.h"

namespace {

std::vector<std::string> ran;

ExitChainRecord* makeRecord(const char* name, int32_t priority, bool runOnFatal, void (*function)()) {
  auto* record = new (MM_HERE) ExitChainRecord;
  record->name = name;
  record->priority = priority;
  record->runOnFatal = runOnFatal ? 1 : 0;
  record->function = function;
  return record;
}

std::vector<std::string> chainNames() {
  std::vector<std::string> names;
  for (const ExitChainRecord* r = ExitChain::first(); r; r = r->next) names.emplace_back(r->name);
  return names;
}

class ExitChainTest : public testing::Test {
 protected:
  void SetUp() override {
    PerThreadData::create();
    ran.clear();
  }
  void TearDown() override { PerThreadData::destroy(); }
};

TEST_F(ExitChainTest, OrdersByPriorityThenNewestFirst) {
  ExitChain::add(makeRecord("a", 0, false, [] { ran.push_back("a"); }));
  ExitChain::add(makeRecord("b", 0, false, [] { ran.push_back("b"); }));
  ExitChain::add(makeRecord("high", 5, false, [] { ran.push_back("high"); }));
  ExitChain::add(makeRecord("low", -5, false, [] { ran.push_back("low"); }));
  ExitChain::add(makeRecord("c", 0, false, [] { ran.push_back("c"); }));

  EXPECT_EQ(chainNames(), (std::vector<std::string>{"high", "c", "b", "a", "low"}));
  ExitChain::exit();
  EXPECT_EQ(ran, (std::vector<std::string>{"high", "c", "b", "a", "low"}));
  EXPECT_EQ(ExitChain::first(), nullptr);
}

TEST_F(ExitChainTest, RunsOnceAndIgnoresAdditionsWhileRunning) {
  static ExitChainRecord* late = nullptr;
  ExitChain::add("adder", [] {
    ran.push_back("adder");
    late = makeRecord("late", 10, true, [] { ran.push_back("late"); });
    ExitChain::add(late);
    ExitChain::add("late2", [] { ran.push_back("late2"); }, true);
  }, false);

  ExitChain::exit();
  ExitChain::exit();
  EXPECT_EQ(ran, (std::vector<std::string>{"adder"}));
  EXPECT_TRUE(ExitChain::isRunning());
  // The ignored record was neither linked nor freed: it is still ours.
  EXPECT_STREQ(late->name, "late");
  delete late;
}

TEST_F(ExitChainTest, ObjectRecordsShutDownAndDeleteUnlessDisposed) {
  struct Module : ExitChainObject {
    int32_t answer;
    bool* deleted;
    Module(int32_t a, bool* d) : answer(a), deleted(d) {}
    ~Module() override { *deleted = true; }
    int32_t shutdown() override { return answer; }
  };
  bool keptDeleted = false;
  bool disposedDeleted = false;
  auto* kept = new (MM_HERE) Module(0, &keptDeleted);
  auto* disposed = new (MM_HERE) Module(1, &disposedDeleted);
  for (Module* module : {kept, disposed}) {
    auto* record = makeRecord("object", 0, false, nullptr);
    record->object = module;
    ExitChain::add(record);
  }
  ExitChain::exit();
  EXPECT_TRUE(keptDeleted);
  EXPECT_FALSE(disposedDeleted);
  delete disposed;
}

TEST_F(ExitChainTest, FatalModeSkipsRecordsNotMarkedAndFreesNothing) {
  setExceptionExit();  // the last fatal step returns instead of ending the test
  static ExitChainRecord* skipped = nullptr;
  static ExitChainRecord* kept = nullptr;
  skipped = makeRecord("skipped", 0, false, [] { ran.push_back("skipped"); });
  kept = makeRecord("kept", 0, true, [] { ran.push_back("kept"); });
  ExitChain::add(skipped);
  ExitChain::add(kept);

  ExitChain::fatalExit();
  EXPECT_TRUE(ExitChain::isFatal());
  EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
  // Neither record was freed (the sanitizer build would catch a freed one).
  EXPECT_STREQ(kept->name, "kept");
  EXPECT_STREQ(skipped->name, "skipped");
}

// Written when the process ends, so a death test can see what the chain did
// before the fatal exit.
void reportRanAtExit() {
  std::string line = "ran:";
  for (const std::string& name : ran) line += " " + name;
  std::fprintf(stderr, "%s; fatal %d.\n", line.c_str(), ExitChain::isFatal() ? 1 : 0);
}

TEST_F(ExitChainTest, FatalDuringNormalExitTurnsTheRestFatal) {
  EXPECT_EXIT(
      {
        std::atexit(reportRanAtExit);
        ExitChain::add("first", [] { ran.push_back("first"); }, false);
        ExitChain::add("fatalOne", [] { ran.push_back("fatalOne"); }, true);
        ExitChain::add("plain", [] { ran.push_back("plain"); }, false);
        ExitChain::add("failing", [] {
          Fatal("failing::remove - broken");
          // Fatal returns to the remove function while the chain runs.
          ran.push_back("returned");
        }, false);
        ExitChain::exit();
      },
      // The records after the failing one run in fatal mode: those not marked
      // for it are skipped, and the chain ends with the fatal box.
      testing::ExitedWithCode(1), "\\[Fatal\\] failing::remove - broken\n.*ran: returned fatalOne; fatal 1\\.");
}

}  // namespace
