// Saving and loading a program that waits somewhere other than its main
// block: inside a called function, inside an event; and what a load does
// with what the program held before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/IffWriter.h"
#include "engine/engine/Iff.h"
#include "game/mission/CEventProgram.h"
#include "game/mission/CProgram.h"
#include "game/mission/ScriptFixture.h"

namespace {

constexpr ScriptOperand kResult = 0;
constexpr ScriptOperand kScratch0 = 8;

class ProgramStateTest : public ScriptFixture {
 protected:
  // The program's FORM PROG, written and read back into a fresh program.
  template <typename Program>
  void saveAndLoad(const Program& from, Program& to) {
    Iff saved(256, true);
    from.save(saved);
    saved.goToTop();
    to.load(saved);
  }
};
using ProgramStateDeathTest = ProgramStateTest;

constexpr const char* kCallingMain =
    "function Main\n"
    "  _Assign_Fi s0, 11\n"
    "  _Push_i 5\n"
    "  _Call_ii Inner, 1\n"
    "  _Assign_FF s1, result\n"
    "  AFTER_CALL\n"
    "end\n"
    "function Inner 1\n"
    "  _Local_i 1\n"
    "  _Assign_Fi s0, 22\n"
    "  _Add_FFi l0, a0, 100\n"
    "  WAIT_INSIDE\n"
    "  _Return_F l0\n"
    "end\n";

TEST_F(ProgramStateTest, AProgramWaitingInACalledFunctionResumesThereAfterALoad) {
  missionCode(kCallingMain);
  CProgram program;
  program.start(function("Main"));
  const CommandWord* waiting = program.run();
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(*waiting, word("WAIT_INSIDE", 0));
  EXPECT_EQ(program.getCallDepth(), 1);

  CProgram restored;
  saveAndLoad(program, restored);
  ASSERT_FALSE(restored.hasFailed());
  EXPECT_EQ(restored.getCallDepth(), 1);
  EXPECT_EQ(restored.getIpCount(), 1);
  EXPECT_EQ(*restored.getCurrentInstruction(), word("WAIT_INSIDE", 0));
  EXPECT_STREQ(restored.getFunctionName(), nullptr);  // no names in this test

  // The callee finishes with its argument and local, the caller goes on
  // after the call with its own scratch word.
  const CommandWord* next = restored.run();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(*next, word("AFTER_CALL", 0));
  EXPECT_EQ(restored.getInt32FlagValueFromCrc(kScratch0 + 1), 105);
  EXPECT_EQ(restored.getInt32FlagValueFromCrc(kScratch0), 11);
  EXPECT_EQ(restored.getArgCount(), 0);
  EXPECT_EQ(restored.getCallDepth(), 0);

  // Waiting in the main block after the call returned (its call values are
  // left over from the call): saved and loaded again, it ends.
  CProgram again;
  saveAndLoad(restored, again);
  ASSERT_FALSE(again.hasFailed());
  EXPECT_EQ(*again.getCurrentInstruction(), word("AFTER_CALL", 0));
  EXPECT_EQ(again.run(), nullptr);
}

TEST_F(ProgramStateTest, ALoadEmptiesTheStacksFirst) {
  missionCode(kCallingMain + std::string("function Other\n  _Push_i 1\n  _Push_i 2\n  _Push_i 3\n  STOP\nend\n"));
  CProgram waiting;
  waiting.start(function("Main"));
  ASSERT_NE(waiting.run(), nullptr);
  CProgram busy;
  busy.start(function("Other"));
  ASSERT_NE(busy.run(), nullptr);
  ASSERT_EQ(busy.getArgCount(), 3);
  saveAndLoad(waiting, busy);
  EXPECT_EQ(busy.getArgCount(), waiting.getArgCount());
  EXPECT_EQ(busy.getCmpCount(), waiting.getCmpCount());
  EXPECT_EQ(*busy.run(), word("AFTER_CALL", 0));
}

TEST_F(ProgramStateTest, TheTimerAndTheScratchWordsSurviveALoad) {
  missionCode(
      "function Main\n  _Assign_Fi s3, 33\n  _Assign_Fi s0, 10\n  SYS_TimerSet s0\n  WAIT\n  SYS_TimerGet\n  STOP\nend\n");
  CProgram program;
  program.start(function("Main"));
  ASSERT_NE(program.run(), nullptr);
  MissionClock::advance(4.0f);
  CProgram restored;
  saveAndLoad(program, restored);
  MissionClock::advance(1.0f);
  ASSERT_NE(restored.run(), nullptr);
  EXPECT_EQ(restored.getInt32FlagValueFromCrc(kResult), 5);
  EXPECT_EQ(restored.getInt32FlagValueFromCrc(kScratch0 + 3), 33);
}

// A saved program of a writer that kept only the main block: it loads and
// resumes in its main block.
TEST_F(ProgramStateTest, AProgramSavedWithoutItsFramesStillLoads) {
  missionCode("function Main\n  FIRST\n  SECOND\nend\n");
  databuild::IffForm form("PROG");
  databuild::IffChunk& block = form.chunk("CBLK");
  block.u32(crcString("Main")).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  form.chunk("BP  ").i32(0);
  form.chunk("CMPS").u32(0);
  form.chunk("ARGS").u32(1).i32(77);
  form.chunk("RETR").i32(4);
  form.chunk("CMPR").i32(1);
  std::vector<uint8_t> bytes = form.bytes();
  Iff iff;
  iff.setBuffer(false, bytes.data(), int32_t(bytes.size()));
  CProgram program;
  program.load(iff);
  ASSERT_FALSE(program.hasFailed());
  EXPECT_EQ(program.getArgCount(), 1);
  EXPECT_EQ(program.getInt32FlagValueFromCrc(kResult), 4);
  EXPECT_EQ(*program.run(), word("SECOND", 0));
}

// The event program waits inside event 0, which interrupted its main
// function; after a load the event finishes and the main function goes on.
TEST_F(ProgramStateTest, AProgramWaitingInsideAnEventResumesThereAfterALoad) {
  missionCode(
      "function Main\n  MAIN_WAIT\n  MAIN_AFTER\nend\n"
      "function Handler\n  _Assign_Fi s0, 0\n  SYS_EventSet s0\nend\n"
      "function Event0\n  _Assign_Fi s2, 5\n  EVENT_WAIT\n  _Assign_Fi s3, 6\nend\n");
  CEventProgram program;
  program.start(function("Main"));
  program.setEventHandler(function("Handler"));
  program.addEvent(function("Event0"));
  ASSERT_EQ(*program.run(), word("MAIN_WAIT", 0));
  const CommandWord* inEvent = program.runEventHandler();
  ASSERT_NE(inEvent, nullptr);
  ASSERT_EQ(*inEvent, word("EVENT_WAIT", 0));
  ASSERT_EQ(program.getRunningMask(), 1u);

  CEventProgram restored;
  saveAndLoad(program, restored);
  ASSERT_FALSE(restored.hasFailed());
  EXPECT_EQ(restored.getEventCount(), 1);
  EXPECT_EQ(restored.getEnabledMask(), 1u);
  EXPECT_EQ(restored.getRunningMask(), 1u);
  EXPECT_EQ(*restored.getCurrentInstruction(), word("EVENT_WAIT", 0));
  // The event runs to its end (its scratch words came along), the running
  // mask clears, and the interrupted main function goes on after MAIN_WAIT.
  const CommandWord* next = restored.run();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(*next, word("MAIN_AFTER", 0));
  EXPECT_EQ(restored.getRunningMask(), 0u);
}

// A saved program whose pc stands inside an instruction (a hand-made or
// damaged file) reads the words from there as instructions, as a fetch
// always has: the machine's decoded code has every word, not only the
// instruction stream.
struct InsideCase {
  const char* name;
  uint32_t inside;      // the immediate of the first instruction
  uint32_t pc;          // where the saved main block stands
  uint32_t firstFetch;  // 1: the word at pc comes next
  bool ownerFirst;      // the first run answers the word at pc
  int32_t s1;           // scratch word 1 once the program ended
};

class ProgramStateInsideTest : public ProgramStateTest, public testing::WithParamInterface<InsideCase> {
 protected:
  // Main's words: 0 _Assign_Fi, 1 s0, 2 the immediate, 3 _Assign_Fi, 4 s1, 5 7.
  static std::vector<uint8_t> savedAt(uint32_t pc, uint32_t firstFetch) {
    databuild::IffForm form("PROG");
    form.chunk("CBLK").u32(crcString("Main")).u32(pc).u32(firstFetch).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    form.chunk("BP  ").i32(0);
    form.chunk("CMPS").u32(0);
    form.chunk("ARGS").u32(0);
    form.chunk("RETR").i32(0);
    form.chunk("CMPR").i32(0);
    return form.bytes();
  }
};
using ProgramStateInsideDeathTest = ProgramStateInsideTest;

TEST_P(ProgramStateInsideTest, ReadsTheWordsFromThereAsInstructions) {
  const InsideCase& c = GetParam();
  missionCode("function Main\n  _Assign_Fi s0, " + std::to_string(c.inside) + "\n  _Assign_Fi s1, 7\nend\n");
  std::vector<uint8_t> bytes = savedAt(c.pc, c.firstFetch);
  Iff iff;
  iff.setBuffer(false, bytes.data(), int32_t(bytes.size()));
  CProgram program;
  program.load(iff);
  ASSERT_FALSE(program.hasFailed());
  const CommandWord* word = program.run();
  if (c.ownerFirst) {
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(*word, c.inside);
    EXPECT_EQ(program.getCurrentInstruction(), word);
    word = program.run();
  }
  EXPECT_EQ(word, nullptr);
  EXPECT_EQ(program.getInt32FlagValueFromCrc(kScratch0), 0);
  EXPECT_EQ(program.getInt32FlagValueFromCrc(kScratch0 + 1), c.s1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramStateInsideTest,
    testing::Values(
        // An owner's word inside; the run after it goes on with the stream.
        InsideCase{"ownerWordThenTheStream", databuild::scriptCommandWord("INSIDE", 0), 2, 1, true, 7},
        // The same word as the current one: the next fetch goes on after it.
        InsideCase{"afterTheWordInside", databuild::scriptCommandWord("INSIDE", 0), 2, 0, false, 7},
        // A return inside: the program ends before the stream's second
        // instruction.
        InsideCase{"returnInside", 0xc46d0200u, 2, 1, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramStateInsideDeathTest, AnInstructionFromInsideThatRunsPastTheEndIsFatal) {
  // From word 4 (s1's operand, 9: three words long) the instruction runs
  // past Main's six words.
  missionCode("function Main\n  _Assign_Fi s0, 1\n  _Assign_Fi s1, 7\nend\n");
  std::vector<uint8_t> bytes = savedAt(4, 1);
  Iff iff;
  iff.setBuffer(false, bytes.data(), int32_t(bytes.size()));
  CProgram program;
  program.load(iff);
  ASSERT_FALSE(program.hasFailed());
  EXPECT_DEATH(program.run(),
               "DB : CCodeBlock::next - instruction 9 of function [0-9a-f]+ runs past the end of its code");
}

struct BrokenFramesCase {
  const char* name;
  std::vector<uint32_t> frames;  // the FRMS chunk's words
  const char* message;
};

class ProgramStateBrokenDeathTest : public ProgramStateTest, public testing::WithParamInterface<BrokenFramesCase> {};

TEST_P(ProgramStateBrokenDeathTest, IsFatalWithItsMessage) {
  missionCode("function Main\n  FIRST\nend\n");
  databuild::IffForm form("PROG");
  form.chunk("CBLK").u32(crcString("Main")).u32(0).u32(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  form.chunk("BP  ").i32(0);
  form.chunk("CMPS").u32(0);
  form.chunk("ARGS").u32(0);
  form.chunk("RETR").i32(0);
  form.chunk("CMPR").i32(0);
  databuild::IffChunk& frames = form.chunk("FRMS");
  std::vector<uint32_t> words = GetParam().frames;
  // Word 3 is the first frame's function: Main's.
  if (words.size() > 3) words[3] = crcString("Main");
  for (uint32_t value : words) frames.u32(value);
  std::vector<uint8_t> bytes = form.bytes();
  Iff iff;
  iff.setBuffer(false, bytes.data(), int32_t(bytes.size()));
  CProgram program;
  EXPECT_EXIT(program.load(iff), testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramStateBrokenDeathTest,
    testing::Values(BrokenFramesCase{"noFrames", {0}, "0 frames do not fit"},
                    BrokenFramesCase{"tooMany", {1000}, "1000 frames do not fit"},
                    BrokenFramesCase{"mainNotFirst", {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, "frame 0 of 1 is broken"},
                    // The main block stacked under a call, its arguments beyond the stack.
                    BrokenFramesCase{"argumentsBeyondTheStack",
                                     {2, 0, 0, 0, 0, 0, 0, 3, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0},
                                     "frame 0 of 2 is broken"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
