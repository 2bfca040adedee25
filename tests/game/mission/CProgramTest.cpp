/*
 * Executes small assembled script functions on a CProgram and checks the registers, flags and
 * stacks they leave behind. The fixture turns script text into code blocks, start() points the
 * program at a function, and run() executes until the function ends, returning null, or until it
 * meets a command for its owner, returning a pointer to that command's word. A further run() goes
 * on after that command. Outside the program, results depend on the fixture's resolver for flags
 * and names, the mission clock and the seeded random generator, which tests set before the run
 * that reads them. Fatal errors are checked in death tests, which leave the parent's program
 * untouched.
 */
#include "game/mission/CProgram.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Random.h"
#include "engine/ui/String.h"
#include "game/mission/ScriptFixture.h"
#include "game/mission/ScriptWords.h"

namespace {

// Small operand numbers name registers, and the CRC of a name selects a flag. Numbers 2 to 7 are
// refused, as OperandsTwoToSevenAreIllegal shows.
constexpr ScriptOperand kResult = 0;
// Scratch registers follow one another from here, so s3 is operand 11.
constexpr ScriptOperand kScratch0 = 8;

// Writes each word with its low byte first: 0x12345678 becomes 78 56 34 12. Used for code images
// that the assembler would not produce.
std::vector<uint8_t> littleEndian(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (uint32_t word : words) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(word >> shift));
  }
  return bytes;
}

// Gives an empty string for zero times, which the guard cases with no assignments in Main rely on.
std::string repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line + "\n";
  return text;
}

class CProgramTest : public ScriptFixture {
 protected:
  // Starts the program on function Main of the mission code.
  void startMain(const std::string& text) {
    // The code must be loaded before function() can find Main in it. The text therefore needs a
    // function of that name, whatever else it holds.
    missionCode(text);
    program.start(function("Main"));
  }
  // Reads the register bank of the current call depth. After a run to the end that is Main's bank;
  // while stopped inside a callee it would be the callee's.
  int32_t scratch(int i) { return program.getInt32FlagValueFromCrc(kScratch0 + i); }

  CProgram program;
};
using CProgramDeathTest = CProgramTest;

// One operation with its two inputs. Both the register form and the immediate form must give the
// same result.
struct ArithmeticCase {
  // The command name without its suffix; the test appends _FFF and _FFi.
  const char* op;
  int32_t b;
  int32_t c;
  int32_t expected;
};

class CProgramArithmeticTest : public CProgramTest, public testing::WithParamInterface<ArithmeticCase> {};

TEST_P(CProgramArithmeticTest, OperandsAndImmediatesGiveTheWrappedResult) {
  const ArithmeticCase& c = GetParam();
  const std::string fff = std::string(c.op) + "_FFF";
  const std::string ffi = std::string(c.op) + "_FFi";
  // For _Sub with 2 and 3 this runs _Sub_FFF s0, s1, s2 and then _Sub_FFi s3, s1, 3, so s0 and s3
  // must both be -1. Separate targets keep one form from hiding an error in the other.
  startMain("function Main\n"
            "  _Assign_Fi s1, " + std::to_string(c.b) + "\n"
            "  _Assign_Fi s2, " + std::to_string(c.c) + "\n" +
            "  " + fff + " s0, s1, s2\n" +
            "  " + ffi + " s3, s1, " + std::to_string(c.c) + "\n"
            "end\n");
  EXPECT_EQ(program.run(), nullptr);
  EXPECT_EQ(scratch(0), c.expected);
  EXPECT_EQ(scratch(3), c.expected);
}

// Results wrap to 32 bits: 65536 x 65536 is 2^32 and leaves 0, and INT_MAX x 2 is 2^32 - 2, which
// reads as -2. Division truncates toward zero, so -7 / 2 is -3. INT_MIN / -1 has no 32-bit answer
// and must give INT_MIN without a trap. _AndLog and _OrLog yield 0 or 1, not bits: 5 with -1 gives
// 1.
INSTANTIATE_TEST_SUITE_P(
    Table, CProgramArithmeticTest,
    testing::Values(ArithmeticCase{"_Add", 2, 3, 5}, ArithmeticCase{"_Add", INT_MAX, 1, INT_MIN},
                    ArithmeticCase{"_Sub", 2, 3, -1}, ArithmeticCase{"_Sub", INT_MIN, 1, INT_MAX},
                    ArithmeticCase{"_Mul", -4, 6, -24}, ArithmeticCase{"_Mul", 65536, 65536, 0},
                    ArithmeticCase{"_Mul", INT_MAX, 2, -2}, ArithmeticCase{"_Div", -7, 2, -3},
                    ArithmeticCase{"_Div", 7, -2, -3}, ArithmeticCase{"_Div", INT_MIN, -1, INT_MIN},
                    ArithmeticCase{"_And", 12, 10, 8}, ArithmeticCase{"_Or", 12, 10, 14},
                    ArithmeticCase{"_Xor", 12, 10, 6}, ArithmeticCase{"_AndLog", 5, 0, 0},
                    ArithmeticCase{"_AndLog", 5, -1, 1}, ArithmeticCase{"_OrLog", 0, 0, 0},
                    ArithmeticCase{"_OrLog", 0, 7, 1}),
    [](const testing::TestParamInfo<ArithmeticCase>& info) {
      // Skips the leading underscore and adds the index, because several rows share an operation:
      // the two _Add rows become Add0 and Add1.
      return std::string(info.param.op + 1) + std::to_string(info.index);
    });

TEST_F(CProgramTest, SubtractionFromAnImmediateAndAssignments) {
  // The immediate is the left-hand side here: 10 - 4 gives 6. Swapped operands would give -6.
  startMain(
      "function Main\n"
      "  _Assign_Fi s1, 4\n"
      "  _Sub_FiF s0, 10, s1\n"
      "  _Assign_FF s2, s0\n"
      "  _Assign_Fi result, 77\n"
      "end\n");
  EXPECT_EQ(program.run(), nullptr);
  EXPECT_EQ(scratch(0), 6);
  EXPECT_EQ(scratch(2), 6);
  EXPECT_EQ(program.getInt32FlagValueFromCrc(kResult), 77);
}

TEST_F(CProgramTest, EveryCompareTypeOnSignedValues) {
  // The position in this array is the compare type number that performCompare takes, so the rows
  // of the expected table must stay in the same order.
  const char* types[] = {"==", "!=", "<", "<=", ">", ">="};
  // Expected condition for x < y, x == y, x > y.
  const int expected[6][3] = {{0, 1, 0}, {1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 1}};
  // One pair each for less, equal and greater. The negative value matters: as unsigned numbers -5
  // would be greater than 3, and the rows for the order comparisons would fail.
  const int32_t pairs[3][2] = {{-5, 3}, {3, 3}, {3, -5}};
  for (int t = 0; t < 6; ++t) {
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(CProgram::performCompare(pairs[p][0], t, pairs[p][1]), expected[t][p]) << types[t] << " " << p;
    }
  }
  // The same comparison through script commands. Each _Compare overwrites cond, so the first
  // answer is copied to s0 before the second comparison runs.
  startMain(
      "function Main\n"
      "  _Assign_Fi s1, -5\n"
      "  _Assign_Fi s2, 3\n"
      "  _Compare_FiF s1, <, s2\n"
      "  _Assign_FF s0, cond\n"
      "  _Compare_Fii s1, >=, 3\n"
      "  _Assign_FF s3, cond\n"
      "end\n");
  program.run();
  EXPECT_EQ(scratch(0), 1);
  EXPECT_EQ(scratch(3), 0);
}

TEST_F(CProgramDeathTest, UnknownCompareTypeAndDivisionByZeroAreFatal) {
  // Types 0 to 5 exist, so 6 is the first number past the end. It is given as a plain number since
  // no operator stands for it.
  startMain("function Main\n  _Compare_Fii s0, 6, 0\nend\n");
  EXPECT_DEATH(program.run(), "CProgram::performCompare - Unknown compare_type 6");
  CProgram other;
  // s2 is never assigned and reads 0, which makes it the zero denominator. The second case gives
  // the 0 as an immediate, and that form has its own check and message.
  other.start(code("function Main\n  _Div_FFF s0, s1, s2\nend\n")->findFunctionStart(crcString("Main")));
  EXPECT_DEATH(other.run(), "CMD__Div_FFF : denominator is 0!");
  other.start(code("function Main\n  _Div_FFi s0, s1, 0\nend\n")->findFunctionStart(crcString("Main")));
  EXPECT_DEATH(other.run(), "CMD__Div_FFi : denominator is 0!");
}

TEST_F(CProgramDeathTest, OperandsTwoToSevenAreIllegal) {
  // Writing is tested at 2 and reading at 7, the two ends of the refused range, because each
  // direction has its own check.
  startMain("function Main\n  _Assign_Fi 2, 1\nend\n");
  EXPECT_DEATH(program.run(), "CProgram::setInt32FlagValueFromCrc - illegal crc : 2");
  EXPECT_DEATH(program.getInt32FlagValueFromCrc(7), "CProgram::getInt32FlagValueFromCrc - illegal crc : 7");
}

TEST_F(CProgramTest, AWordDifferingOnlyInItsLowByteGoesToTheOwner) {
  // The word has to match a command completely to be run here. A near match is handed to the owner
  // instead: s0 stays 0, and the next run continues with the assignment behind its three operands.
  startMain(
      "function Main\n"
      "  0xffc5860c s0, s1, s2\n"
      "  _Assign_Fi s0, 9\n"
      "end\n");
  const CommandWord* word = program.run();
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(*word, 0xffc5860cu);
  EXPECT_EQ(scratch(0), 0);
  EXPECT_EQ(program.run(), nullptr);
  EXPECT_EQ(scratch(0), 9);
}

TEST_F(CProgramTest, IfAndElseChooseOneBlock) {
  const std::string text =
      "function Main\n"
      "  _If_F s1\n"
      "  {\n"
      "    _Compare_Fii s1, ==, 0\n"  // a comparison inside does not leak out
      "    _Assign_Fi s0, 1\n"
      "  }\n"
      "  _Else\n"
      "  {\n"
      "    _Assign_Fi s0, 2\n"
      "  }\n"
      "end\n";
  startMain(text);
  // s1 has not been set and reads 0, so the first block is skipped and _Else runs.
  program.run();
  EXPECT_EQ(scratch(0), 2);

  // Second pass with s1 at 5. The comparison inside the block makes cond 0, yet _Else must still
  // be skipped, so the closing brace has to bring back the condition that held when the block
  // opened. The count of 0 shows that no saved condition is left over.
  program.start(function("Main"));
  program.setInt32FlagValueFromCrc(kScratch0 + 1, 5);
  program.run();
  EXPECT_EQ(scratch(0), 1);
  EXPECT_EQ(program.getCmpCount(), 0);
}

TEST_F(CProgramTest, GotoOutOfTwoBlocksRestoresTheOuterCondition) {
  startMain(
      "function Main\n"
      "  _Compare_Fii s0, ==, 0\n"  // cond 1 when the outer block opens
      "  {\n"
      "    _Compare_Fii s0, !=, 0\n"
      "    {\n"
      "      _Goto out\n"
      "      _Assign_Fi s1, 99\n"
      "    }\n"
      "  }\n"
      "out:\n"
      "  _Assign_FF s2, cond\n"
      "end\n");
  // cond is 1 when the outer block opens and 0 when the inner one does. After the jump s2 must be
  // 1, the outer value; restoring only one level would give 0. A saved condition left behind would
  // show in the count.
  program.run();
  EXPECT_EQ(scratch(1), 0);
  EXPECT_EQ(scratch(2), 1);
  EXPECT_EQ(program.getCmpCount(), 0);
}

TEST_F(CProgramDeathTest, GotoIntoADeeperBlockIsFatal) {
  startMain(
      "function Main\n"
      "  _Goto inside\n"
      "  {\n"
      "inside:\n"
      "  }\n"
      "end\n");
  // Such a jump would pass over the opening brace, leaving the closing one without a saved
  // condition to restore. It is caught when the jump runs, unlike a missing label, which is caught
  // at load.
  EXPECT_DEATH(program.run(), "Tried to jump into scope!");
}

TEST_F(CProgramTest, ARepeatedLabelIdResolvesToTheLastLabel) {
  // The jump lands after the second _Label 7, so the assignment to s0 between the two labels is
  // passed over and just s1 is set.
  startMain(
      "function Main\n"
      "  _Goto 7\n"
      "  _Label 7\n"
      "  _Assign_Fi s0, 1\n"
      "  _Label 7\n"
      "  _Assign_Fi s1, 1\n"
      "end\n");
  program.run();
  EXPECT_EQ(scratch(0), 0);
  EXPECT_EQ(scratch(1), 1);
}

TEST_F(CProgramDeathTest, AJumpToAMissingLabelIsFatalAtLoad) {
  // The assembler refuses such code, so the images are written word by word:
  // name, reserved word, no arguments, code size, code.
  const std::vector<uint8_t> missing =
      littleEndian({crcString("Main"), 0, 0, 8, ScriptWords::kGoto, crcString("nowhere")});
  // The code size of 8 covers two words, the goto and its label id. Constructing the block is
  // enough to die, so jumps are resolved before any program starts.
  EXPECT_DEATH(CMasterCodeBlock(missing.data(), int32_t(missing.size())),
               "CFixupList::getFixupPtr - [0-9a-f]+ not in list!");
  // Labels are local to their function.
  const std::vector<uint8_t> elsewhere =
      littleEndian({crcString("A"), 0, 0, 8, ScriptWords::kLabel, crcString("here"), crcString("Main"), 0, 0, 8,
                    ScriptWords::kGoto, crcString("here")});
  // The label sits in function A and the goto in Main. The same id in another function must not
  // satisfy the jump.
  EXPECT_DEATH(CMasterCodeBlock(elsewhere.data(), int32_t(elsewhere.size())), "not in list!");
}

TEST_F(CProgramDeathTest, CodeOutsideEveryCheckedBlockIsFatal) {
  // Only a CMasterCodeBlock's images are checked and decoded: an image made
  // anywhere else does not run. (Name, reserved word, no arguments, size.)
  std::vector<uint32_t> image = {crcString("Loose"), 0, 0, 4, ScriptWords::kReturn};
  // start() accepts the pointer; the refusal comes with the first run(). The size of 4 is the
  // single return word, so the image is well formed and only its origin is at issue.
  program.start(image.data());
  EXPECT_DEATH(program.run(), "CProgram::process - function [0-9a-f]+ is not in a checked code block");
}

// A program length on either side of the fetch limit, with or without a called function.
struct GuardCase {
  int assignsInMain;
  int assignsInCallee;  // -1: no call
  bool fatal;
};

class CProgramGuardTest : public CProgramTest, public testing::WithParamInterface<GuardCase> {};

// Every row is on one side of 101. With 100 assignments the end of Main is fetch 101 and passes.
// With 50 in Main and 48 in the callee the sum is the call 1, 48, the callee's end 1, 50 and
// Main's end 1, again 101; one more assignment is fatal. The count therefore goes on through calls
// and is not started afresh in a callee.
TEST_P(CProgramGuardTest, ARunFetchesAtMost101Times) {
  const GuardCase& c = GetParam();
  // Callee is present even when it is not called, with one assignment as a body, so the -1 marker
  // never reaches repeat().
  std::string text = "function Callee\n" + repeat("  _Assign_Fi s0, 1", c.assignsInCallee < 0 ? 1 : c.assignsInCallee) +
                     "end\nfunction Main\n";
  if (c.assignsInCallee >= 0) text += "  _Call_ii Callee, 0\n";
  text += repeat("  _Assign_Fi s0, 1", c.assignsInMain) + "end\n";
  startMain(text);
  if (c.fatal) {
    EXPECT_DEATH(program.run(), "WARNING! Executed more than 100 mission system \ncommands!");
  } else {
    EXPECT_EQ(program.run(), nullptr);
  }
}

// Fetches: the instructions plus one that finds the end of each block.
INSTANTIATE_TEST_SUITE_P(Table, CProgramGuardTest,
                         testing::Values(GuardCase{100, -1, false}, GuardCase{101, -1, true},
                                         GuardCase{0, 98, false}, GuardCase{0, 99, true},
                                         GuardCase{50, 48, false}, GuardCase{50, 49, true}),
                         [](const testing::TestParamInfo<GuardCase>& info) {
                           // Test names may not contain a minus sign, so the callee's count is
                           // raised by one: -1 reads Callee0, and 98 reads Callee99.
                           return "Main" + std::to_string(info.param.assignsInMain) + "Callee" +
                                  std::to_string(info.param.assignsInCallee + 1);
                         });

TEST_F(CProgramTest, AnOwnerCommandStopsTheRunAndTheNextRunContinuesAfterIt) {
  startMain(
      "function Main\n"
      "  _Assign_Fi s0, 1\n"
      "  WAIT s0, 42\n"
      "  _Assign_Fi s0, 2\n"
      "end\n");
  // The returned pointer leads into the code itself, so the owner finds the operands behind the
  // word: word[1] is a register number still to be looked up, word[2] the immediate 42. The two
  // operands take the 8 bytes passed to word() below.
  const CommandWord* word = program.run();
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(*word, ScriptFixture::word("WAIT", 8));
  EXPECT_EQ(program.getCurrentInstruction(), word);
  EXPECT_EQ(program.getInt32FlagValueFromCrc(ScriptOperand(word[1])), 1);
  EXPECT_EQ(int32_t(word[2]), 42);
  EXPECT_EQ(program.run(), nullptr);
  EXPECT_EQ(scratch(0), 2);
  // A finished program has no current instruction, whereas one stopped at an owner command still
  // points at that command.
  EXPECT_EQ(program.getCurrentInstruction(), nullptr);
}

TEST_F(CProgramTest, CallsPassArgumentsKeepLocalsAndRestoreTheStacks) {
  // Trace: 3 and 4 are pushed and become the callee's arguments, l0 is 7, adding the untouched l1
  // keeps it 7, and _Return_F hands it to result, which Main copies to s1. The 500 goes to the
  // callee's own bank, so Main's s0 is still 3 afterwards.
  startMain(
      "function Sum 2\n"
      "  _Local_i 2\n"
      "  _Add_FFF l0, a0, a1\n"
      "  _Add_FFF l0, l0, l1\n"  // a new local reads 0
      "  _Assign_Fi s0, 500\n"   // the callee's own scratch bank
      "  _Return_F l0\n"
      "  _Assign_Fi s0, 600\n"
      "end\n"
      "function Main\n"
      "  _Assign_Fi s0, 3\n"
      "  _Push_F s0\n"
      "  _Push_i 4\n"
      "  _Compare_Fii s0, ==, 3\n"
      "  {\n"
      "    _Call_ii Sum, 2\n"
      "  }\n"
      "  _Assign_FF s1, result\n"
      "end\n");
  EXPECT_EQ(program.run(), nullptr);
  EXPECT_EQ(scratch(1), 7);
  EXPECT_EQ(scratch(0), 3);
  // The arguments and locals, the base pointer, the call depth and the return addresses must all
  // be back at zero. Anything left here would shift the frames of later calls.
  EXPECT_EQ(program.getArgCount(), 0);
  EXPECT_EQ(program.getBp(), 0);
  EXPECT_EQ(program.getCallDepth(), 0);
  EXPECT_EQ(program.getIpCount(), 0);
}

TEST_F(CProgramTest, AnOwnerCommandInsideACalleeKeepsItsFrameUntilItEnds) {
  startMain(
      "function Inner 1\n"
      "  WAIT a0\n"
      "  _Add_FFi result, a0, 1\n"
      "end\n"
      "function Main\n"
      "  _Push_i 41\n"
      "  _Call_ii Inner, 1\n"
      "  _Assign_FF s0, result\n"
      "end\n");
  const CommandWord* word = program.run();
  ASSERT_NE(word, nullptr);
  // Stopped inside Inner: one call is active and one return address is kept. a0 still reads 41
  // from outside, so the owner can evaluate the command's operand before the next run.
  EXPECT_EQ(program.getCallDepth(), 1);
  EXPECT_EQ(program.getIpCount(), 1);
  EXPECT_EQ(program.getInt32FlagValueFromCrc(ScriptOperand(word[1])), 41);
  EXPECT_EQ(program.run(), nullptr);
  EXPECT_EQ(scratch(0), 42);
  EXPECT_EQ(program.getArgCount(), 0);
  EXPECT_EQ(program.getCallDepth(), 0);
}

TEST_F(CProgramTest, ResetDuringACallFreesTheCalleeAndStartsAgain) {
  startMain(
      "function Inner\n  WAIT\nend\n"
      "function Main\n  _Call_ii Inner, 0\n  _Assign_Fi s0, 5\nend\n");
  ASSERT_NE(program.run(), nullptr);
  // Drops the pending return address and puts the program back at the start of Main. The following
  // run calls Inner again and stops at the same WAIT, so it has not continued with the assignment
  // to s0.
  program.reset();
  EXPECT_EQ(program.getIpCount(), 0);
  EXPECT_NE(program.run(), nullptr);  // waits inside Inner again
}

TEST_F(CProgramDeathTest, CallsDeeperThanTheScratchBanksAreFatal) {
  // Each level takes a fresh scratch bank, so the depth is limited by their number. Down uses two
  // fetches a level, far fewer than the run limit of 101 at this depth, so the nesting check is
  // the one that fires.
  startMain(
      "function Down\n"
      "  _Add_FFi s0, s0, 1\n"
      "  _Call_ii Down, 0\n"
      "end\n"
      "function Main\n  _Call_ii Down, 0\nend\n");
  EXPECT_DEATH(program.run(), "CMD__Call_ii : calls nested 8 deep");
}

TEST_F(CProgramDeathTest, LocalsNeedTheStackTopAtBp) {
  // The push moves the top of the stack away from bp, so the local would not start where the frame
  // does. Scripts have to declare locals before pushing anything.
  startMain("function Main\n  _Push_i 1\n  _Local_i 1\nend\n");
  EXPECT_DEATH(program.run(), "CProgram::process - bp != sp : argStack corrupted");
}

TEST_F(CProgramDeathTest, AnIfWithoutABraceIsFatal) {
  // s0 reads 0, so the block has to be skipped, and skipping begins by expecting an opening brace.
  // The second program has that brace but no closing one, and its scan runs into the end of the
  // function.
  startMain("function Main\n  _If_F s0\n  _Assign_Fi s0, 1\nend\n");
  EXPECT_DEATH(program.run(), "skipNextBlock - [0-9a-f]+ found. '\\{' expected immediately following IF or ELSE");
  CProgram other;
  other.start(code("function Main\n  _If_F s0\n  {\n  _Assign_Fi s0, 1\nend\n")->findFunctionStart(crcString("Main")));
  EXPECT_DEATH(other.run(), "Unexpected end of program during brace scan");
}

TEST_F(CProgramDeathTest, ArgumentsOutsideTheLiveStackAreFatal) {
  // Main takes no arguments and has pushed nothing, so a0 has no value to name.
  startMain("function Main\n  _Assign_FF s0, a0\nend\n");
  EXPECT_DEATH(program.run(), "PB: TStack::getValue - stack is empty");
  CProgram other;
  // One value is on the stack, so index 3 lies beyond the live part. This gives a different
  // message from the empty stack above.
  other.start(code("function Main\n  _Push_i 1\n  _Assign_FF s0, l3\nend\n")->findFunctionStart(crcString("Main")));
  EXPECT_DEATH(other.run(), "PB: TStack::getValue - illegal index : 3");
}

TEST_F(CProgramDeathTest, SysFatalAndThePlaySfxObjWordAreFatal) {
  startMain("function Main\n  _Assign_Fi s0, 12\n  SYS_Fatal s0\nend\n");
  // Registered so that the message can print the function's name. The 12 in it is the value of s0,
  // not the operand number.
  resolver->names.add(crcString("Main"), "Main");
  EXPECT_DEATH(program.run(), "CProgram::process \\(Main\\) - SYS_Fatal \\(12\\) executed");
  program.start(code("function Main\n  SYS_PlaySFXObj 1\nend\n")->findFunctionStart(crcString("Main")));
  EXPECT_DEATH(program.run(), "SYS_PlaySFXObj not supported. Tell qelvaro to fix it.");
}

TEST_F(CProgramTest, RandomNumbersStayWithinZeroAndTheLimit) {
  startMain("function Main\n  SYS_Random s1\n  _Assign_FF s0, result\nend\n");
  // r x limit / 32767 with the generator's numbers from seed 0 (38, 7719,
  // 21238, 2437): at limit 32767 the numbers themselves, at 10 the scaled ones.
  struct Draw {
    int32_t limit;
    int32_t expected[4];
  };
  // The generator is seeded again for each limit, so both rows use the same four numbers. At limit
  // 10, 21238 x 10 / 32767 is 6.48 and gives 6; 2437 gives 0.74 and so 0. The program is started
  // anew for each draw and s1 is set after that.
  for (const Draw& draw : {Draw{32767, {38, 7719, 21238, 2437}}, Draw{10, {0, 2, 6, 0}}}) {
    seedRandom(0);
    for (int32_t expected : draw.expected) {
      program.start(function("Main"));
      program.setInt32FlagValueFromCrc(kScratch0 + 1, draw.limit);
      program.run();
      EXPECT_EQ(scratch(0), expected) << "limit " << draw.limit;
    }
  }
  // The limit itself is an allowed result, since the largest number 32767 scales to exactly that.
  // A limit of 0 can only give 0.
  for (int32_t limit : {10, 0}) {
    for (int i = 0; i < 200; ++i) {
      program.start(function("Main"));
      program.setInt32FlagValueFromCrc(kScratch0 + 1, limit);
      program.run();
      EXPECT_GE(scratch(0), 0);
      EXPECT_LE(scratch(0), limit);
    }
  }
}

TEST_F(CProgramTest, TimersCountWholeSecondsOfTheMissionClock) {
  startMain(
      "function Main\n"
      "  SYS_TimerSet s1\n"
      "loop:\n"
      "  WAIT\n"
      "  SYS_TimerGet\n"
      "  _Assign_FF s0, result\n"
      "  SYS_TimerZero\n"
      "  _Assign_FF s2, result\n"
      "  _Goto loop\n"
      "end\n");
  MissionClock::set(10.0f);
  // The register is set after start() and before the first run, which sets the timer to 2 seconds
  // at clock 10 and stops at WAIT without reading it. Each later run goes once round the loop.
  program.setInt32FlagValueFromCrc(kScratch0 + 1, 2);
  ASSERT_NE(program.run(), nullptr);
  struct Step {
    float clock;
    int32_t left;
    int32_t zero;
  };
  // The timer is due at 12. At 10.5 there is 1.5 left, which reads as 1. At 11.5 the remaining
  // half second already reads as 0, and SYS_TimerZero says 1 before the time is fully up. Long
  // past the end, at 20, the value stays 0 instead of turning negative.
  for (const Step& step : {Step{10.5f, 1, 0}, Step{11.5f, 0, 1}, Step{12.0f, 0, 1}, Step{20.0f, 0, 1}}) {
    MissionClock::set(step.clock);
    ASSERT_NE(program.run(), nullptr);
    EXPECT_EQ(scratch(0), step.left) << step.clock;
    EXPECT_EQ(scratch(2), step.zero) << step.clock;
  }
}

TEST_F(CProgramTest, SysMessageShowsTheValueOnThePlaque) {
  startMain("function Main\n  _Assign_Fi s0, -42\n  SYS_Message s0\nend\n");
  program.run();
  ASSERT_EQ(CPlaqueManager::getCount(), 1);
  // The text ends with a newline and keeps the sign of the value. The count above makes sure that
  // one command opens one plaque.
  EXPECT_STREQ(static_cast<const char*>(CPlaqueManager::getHead()->text->getBuffer()), "[Message] -42\n");
  EXPECT_FLOAT_EQ(CPlaqueManager::getHead()->duration, 3.0f);
}

TEST_F(CProgramTest, FlagsAreReadAndWrittenMissionFirst) {
  resolver->missionFlags = flagList("flags\n  long Shared 1\n  int MissionOnly 2\nend\n");
  resolver->seriesFlags = flagList("flags\n  long Shared 10\n  long SeriesOnly 20\nend\n");
  // A name is looked up in the mission's flags before the series' flags, and a write goes to the
  // list where the name was found. Shared goes from 1 to 6 in the mission while the series keeps
  // 10. SeriesOnly, absent from the mission, becomes 2 + 1 = 3 in the series.
  startMain(
      "function Main\n"
      "  _Assign_FF s0, Shared\n"
      "  _Assign_FF s1, SeriesOnly\n"
      "  _Add_FFi Shared, Shared, 5\n"
      "  _Add_FFi SeriesOnly, MissionOnly, 1\n"
      "end\n");
  program.run();
  EXPECT_EQ(scratch(0), 1);
  EXPECT_EQ(scratch(1), 20);
  EXPECT_EQ(resolver->missionFlags->getValueByName(crcString("Shared")), 6);
  EXPECT_EQ(resolver->seriesFlags->getValueByName(crcString("Shared")), 10);
  EXPECT_EQ(resolver->seriesFlags->getValueByName(crcString("SeriesOnly")), 3);
}

TEST_F(CProgramTest, MissionFunctionsHideSeriesFunctionsOfTheSameName) {
  // Both blocks define Helper with a different result, so the value read back tells which was
  // called: 2 for the mission's, 1 for the series'.
  seriesCode("function Helper\n  _Assign_Fi result, 1\nend\n");
  startMain("function Helper\n  _Assign_Fi result, 2\nend\nfunction Main\n  _Call_ii Helper, 0\nend\n");
  program.run();
  EXPECT_EQ(program.getInt32FlagValueFromCrc(kResult), 2);
}

TEST_F(CProgramTest, ASavedProgramResumesAtTheSameCommandWithTheSameStacks) {
  startMain(
      "function Main\n"
      "  _Push_i 5\n"
      "  _Push_i 6\n"
      "  _Compare_Fii s0, ==, 0\n"
      "  {\n"
      "    _Compare_Fii s0, !=, 0\n"
      "    WAIT\n"
      "    _Assign_FF result, cond\n"
      "  }\n"
      "  _Assign_FF s1, cond\n"
      "end\n");
  // Stops inside the block with two values pushed, one condition saved and cond itself at 0, so
  // the saved image has something in each of these places.
  ASSERT_NE(program.run(), nullptr);

  Iff first(64, true);
  program.save(first);
  CProgram restored;
  // Saving leaves the position behind what was written, so it goes back to the top before loading.
  first.goToTop();
  restored.load(first);
  ASSERT_FALSE(restored.hasFailed());
  Iff second(64, true);
  // Saved again before either program runs on, so any difference between the two images must come
  // from the loading.
  restored.save(second);
  first.goToTop();
  second.goToTop();
  ASSERT_EQ(first.getBlockLength(), second.getBlockLength());
  first.enterForm();
  second.enterForm();
  for (uint32_t tag : {iffTag("CBLK"), iffTag("BP  "), iffTag("CMPS"), iffTag("ARGS"), iffTag("RETR"),
                       iffTag("CMPR")}) {
    ASSERT_TRUE(first.seek(tag, Iff::kChunkOnly | Iff::kEnter));
    ASSERT_TRUE(second.seek(tag, Iff::kChunkOnly | Iff::kEnter));
    ASSERT_EQ(first.getChunkLength(), second.getChunkLength());
    // The length is read once as the loop starts. Both readers advance together, so each byte is
    // compared with its counterpart.
    for (int32_t i = first.getChunkLength(); i > 0; --i) ASSERT_EQ(first.readUint8(), second.readUint8());
    first.exitChunk();
    second.exitChunk();
  }

  EXPECT_EQ(restored.getArgCount(), 2);
  EXPECT_EQ(restored.getCmpCount(), 1);
  // The original runs on as well and serves as the reference. Inside the block cond is 0, which
  // becomes result; after the closing brace the outer 1 is restored and copied to s1. The restored
  // program must have kept both the current condition and the saved one to match.
  EXPECT_EQ(program.run(), nullptr);
  EXPECT_EQ(restored.run(), nullptr);
  for (ScriptOperand operand : {kResult, ScriptOperand(kScratch0 + 1)}) {
    EXPECT_EQ(restored.getInt32FlagValueFromCrc(operand), program.getInt32FlagValueFromCrc(operand));
  }
  EXPECT_EQ(restored.getInt32FlagValueFromCrc(kResult), 0);
  EXPECT_EQ(restored.getInt32FlagValueFromCrc(kScratch0 + 1), 1);
}

}  // namespace
