#include "game/mission/CSFProgram.h"

#include <gtest/gtest.h>

#include <string>

#include "game/mission/ScriptFixture.h"

namespace {

// n commands that change nothing but a scratch word.
std::string busy(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "  _Add_FFi s7, s7, 1\n";
  return text;
}

// A function of the name that loops `times` times calling `callee` (each
// turn of the loop fetches six commands).
std::string looping(const std::string& name, int times, const std::string& callee) {
  return "function " + name + "\n  _Assign_Fi s0, 0\nloop:\n  _Call_ii " + callee +
         ", 0\n  _Add_FFi s0, s0, 1\n  _Compare_Fii s0, <, " + std::to_string(times) +
         "\n  _If_F cond\n  {\n    _Goto loop\n  }\nend\n";
}

class CSFProgramTest : public ScriptFixture {};
using CSFProgramDeathTest = CSFProgramTest;

// Each level of a run starts a fresh budget: 60 commands in the main
// function and 60 in a function it calls stay within the guard, and the
// caller's own count goes on where it was.
TEST_F(CSFProgramTest, EachCallLevelHasItsOwnBudget) {
  missionCode("function Main\n" + busy(60) + "  _Call_ii Helper, 0\n" + busy(30) + "  DONE\nend\n" +
              "function Helper\n" + busy(60) + "end\n");
  CSFProgram program;
  program.start(function("Main"));
  const CommandWord* word = program.run();
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(*word, ScriptFixture::word("DONE", 0));
  EXPECT_FALSE(program.hasFailed());
  EXPECT_GT(program.getTurnCount(), CProgram::kCommandGuard + 1);
}

TEST_F(CSFProgramDeathTest, APlainProgramCountsCallsInItsOneBudget) {
  missionCode("function Main\n" + busy(60) + "  _Call_ii Helper, 0\n" + busy(30) + "  DONE\nend\n" +
              "function Helper\n" + busy(60) + "end\n");
  CEventProgram program;
  program.start(function("Main"));
  EXPECT_DEATH(program.run(), "Executed more than 100 mission system");
}

// The words of the spaceflight program's owner come back from a called
// function, and the next run goes on inside it.
TEST_F(CSFProgramTest, OtherWordsGoBackToTheControl) {
  missionCode("function Main\n  _Call_ii Inner, 0\n  AFTER\nend\nfunction Inner\n  AI_Something s0\nend\n");
  CSFProgram program;
  program.start(function("Main"));
  EXPECT_EQ(program.getOwner(), nullptr);
  const CommandWord* word = program.run();
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(*word, ScriptFixture::word("AI_Something", 4));
  EXPECT_EQ(program.getCallDepth(), 1);
  word = program.run();
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(*word, ScriptFixture::word("AFTER", 0));
  EXPECT_EQ(program.getCallDepth(), 0);
}

// Loops of calls four deep stay within every level's budget, but would
// multiply their work by each level: one turn is held to its ceiling.
TEST_F(CSFProgramDeathTest, NestedLoopsOfCallsEndInTheGuardNotAHang) {
  missionCode(looping("Main", 15, "Level2") + looping("Level2", 15, "Level3") + looping("Level3", 15, "Level4") +
              looping("Level4", 15, "Bottom") + "function Bottom\n  _Return\nend\n");
  EXPECT_DEATH(
      {
        CSFProgram program;
        program.start(function("Main"));
        program.run();
      },
      "CSFProgram::process \\(.*\\) - WARNING! Executed more than 10100 mission system \n"
      "commands in one turn! Possible infinite loop detected!");
}

TEST_F(CSFProgramDeathTest, ALoopOfCallsStillTripsTheCallersGuard) {
  missionCode("function Main\nloop:\n  _Call_ii Quick, 0\n  _Goto loop\nend\nfunction Quick\n  _Return\nend\n");
  EXPECT_DEATH(
      {
        CSFProgram program;
        program.start(function("Main"));
        program.run();
      },
      "Executed more than 100 mission system");
}

}  // namespace
