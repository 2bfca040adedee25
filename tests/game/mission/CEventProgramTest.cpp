#include "game/mission/CEventProgram.h"

#include <gtest/gtest.h>

#include <string>

#include "game/mission/ScriptFixture.h"

namespace {

constexpr ScriptOperand kScratch0 = 8;

// Main waits forever; the handler sets the events named by flags (an event
// number is an operand like any other: here a scratch word); each event
// records its number in the flag Ran and waits once.
constexpr const char* kScript =
    "function Main\n"
    "loop:\n"
    "  MAIN_WAIT\n"
    "  _Goto loop\n"
    "end\n"
    "function Handler\n"
    "  _Assign_Fi s4, 0\n  _If_F Set0\n  {\n    SYS_EventSet s4\n  }\n"
    "  _Assign_Fi s4, 1\n  _If_F Set1\n  {\n    SYS_EventSet s4\n  }\n"
    "  _Assign_Fi s4, 2\n  _If_F Set2\n  {\n    SYS_EventSet s4\n  }\n"
    "  _Assign_Fi s4, 3\n  _If_F Set3\n  {\n    SYS_EventSet s4\n  }\n"
    "  HANDLER_WORD\n"  // dropped
    "end\n"
    "function Event0\n  _Assign_Fi Ran, 0\n  EVENT_WAIT 0\nend\n"
    "function Event1\n  _Assign_Fi Ran, 1\n  EVENT_WAIT 1\nend\n"
    "function Event2\n  _Assign_Fi Ran, 2\n  EVENT_WAIT 2\nend\n"
    "function Event3\n  _Assign_Fi Ran, 3\n  EVENT_WAIT 3\nend\n";

class CEventProgramTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    resolver->missionFlags = flagList(
        "flags\n long Set0 0\n long Set1 0\n long Set2 0\n long Set3 0\n long Ran -1\nend\n");
    missionCode(kScript);
    program.start(function("Main"));
    program.setEventHandler(function("Handler"));
    for (const char* name : {"Event0", "Event1", "Event2", "Event3"}) program.addEvent(function(name));
  }
  void set(const char* name, int32_t value) { resolver->setFlagValue(crcString(name), value); }
  // One frame as a space object's control runs it: the handler first.
  const CommandWord* frame() {
    const CommandWord* word = program.runEventHandler();
    return word != nullptr ? word : program.run();
  }
  static uint32_t eventWait() { return word("EVENT_WAIT", 4); }

  CEventProgram program;
};
using CEventProgramDeathTest = CEventProgramTest;

TEST_F(CEventProgramTest, WithoutAHandlerNothingHappens) {
  CEventProgram plain;
  plain.start(function("Main"));
  EXPECT_EQ(plain.runEventHandler(), nullptr);
  EXPECT_EQ(plain.getIpCount(), 0);
  EXPECT_EQ(*plain.run(), word("MAIN_WAIT", 0));
}

TEST_F(CEventProgramTest, ASetEventInterruptsAndTheProgramResumesAfterIt) {
  EXPECT_EQ(*frame(), word("MAIN_WAIT", 0));
  set("Set2", 1);
  const CommandWord* word = frame();
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(*word, eventWait());
  EXPECT_EQ(flag("Ran"), 2);
  EXPECT_EQ(program.getRunningMask(), 4u);
  set("Set2", 0);
  // The event's function ends: its frame pops and main goes on.
  EXPECT_EQ(*frame(), ScriptFixture::word("MAIN_WAIT", 0));
  EXPECT_EQ(program.getRunningMask(), 0u);
  EXPECT_EQ(program.getIpCount(), 0);
}

TEST_F(CEventProgramTest, OnlyALowerEventInterruptsARunningOne) {
  frame();
  set("Set2", 1);
  frame();  // event 2 waits
  set("Set2", 0);
  set("Set1", 1);
  set("Set3", 1);
  const CommandWord* word = frame();
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(int32_t(word[1]), 1);
  EXPECT_EQ(program.getRunningMask(), 2u | 4u);
  set("Set1", 0);
  // Event 3 never starts while a lower one runs. Event 1 ends, then the
  // interrupted event 2 goes on after its command and ends too.
  EXPECT_EQ(*frame(), ScriptFixture::word("MAIN_WAIT", 0));
  EXPECT_EQ(flag("Ran"), 1);
  EXPECT_EQ(program.getRunningMask(), 0u);
  EXPECT_EQ(int32_t(frame()[1]), 3);
}

TEST_F(CEventProgramTest, ADisabledEventStartsOnlyOnceEnabledAndSetAgain) {
  program.disableEvent(0);
  set("Set0", 1);
  EXPECT_EQ(*frame(), word("MAIN_WAIT", 0));
  EXPECT_EQ(flag("Ran"), -1);
  program.enableEvent(0);
  EXPECT_EQ(*frame(), eventWait());
  EXPECT_EQ(flag("Ran"), 0);
}

TEST_F(CEventProgramTest, EventWordsOfTheScriptEnableAndDisable) {
  CEventProgram other;
  other.start(code("function M\n  SYS_EventDisable 1\n  0x2730f900\n  0x84857300\n  SYS_EventDisable s0\n  "
                   "WAIT\nend\n")
                  ->findFunctionStart(crcString("M")));
  for (const char* name : {"Event0", "Event1"}) other.addEvent(function(name));
  other.setInt32FlagValueFromCrc(kScratch0, 1);
  EXPECT_NE(other.run(), nullptr);
  EXPECT_EQ(other.getEnabledMask(), 1u);
}

TEST_F(CEventProgramTest, ResetForgetsTheEventsButKeepsTheirBlocksBound) {
  program.reset();
  EXPECT_EQ(program.getEventCount(), 0);
  EXPECT_EQ(program.getEnabledMask(), 0u);
}

TEST_F(CEventProgramDeathTest, EventMisuseIsFatal) {
  EXPECT_DEATH(program.setEventHandler(function("Handler")), "Program already has an eventHandler!");
  EXPECT_DEATH(program.enableEvent(4), "CEventProgram::enableEvent - tried to enable event 4");
  EXPECT_DEATH(program.setEventTrue(-1), "CEventProgram::setEventTrue - event -1 not in event list!");
  EXPECT_DEATH(
      {
        for (int i = 0; i < 5; ++i) program.addEvent(function("Event0"));
      },
      "PB: CEventProgram::addEvent - event list is full");
  program.reset();
  EXPECT_DEATH(program.addEvent(function("Event0")), "Event 0 has already been defined!");
}

// The owner protocol of a space object's control: the program runs on only
// once the owner's last command is done; the handler runs first every turn,
// and a command of an event it starts takes precedence.
class Owner {
 public:
  explicit Owner(CEventProgram& program) : program(program) {}
  // The command the owner works on this turn (null: the script ended);
  // finishes says whether the owner is done with it after this turn.
  const CommandWord* turn(bool finishes) {
    if (nextWord) program.run();
    nextWord = false;
    const CommandWord* word = program.runEventHandler();
    if (word == nullptr) word = program.getCurrentInstruction();
    if (word != nullptr) nextWord = finishes;
    return word;
  }

 private:
  CEventProgram& program;
  bool nextWord = true;
};

constexpr int kManyTurns = 200;

struct WaitCase {
  const char* name;
  const char* setFlag;  // null: no event
  const char* command;  // the word the owner keeps working on
  uint32_t parameterBytes;
};

class CEventProgramWaitTest : public CEventProgramTest, public testing::WithParamInterface<WaitCase> {};

// The handler runs some 25 commands a turn while the program does not run:
// the guard counts each handler run by itself.
TEST_P(CEventProgramWaitTest, AHandlerEveryTurnWhileTheOwnerWaitsStaysWithinTheGuard) {
  const WaitCase& c = GetParam();
  if (c.setFlag != nullptr) set(c.setFlag, 1);
  Owner owner(program);
  for (int i = 0; i < kManyTurns; ++i) {
    const CommandWord* word = owner.turn(false);
    ASSERT_NE(word, nullptr) << "turn " << i;
    ASSERT_EQ(*word, ScriptFixture::word(c.command, c.parameterBytes)) << "turn " << i;
    ASSERT_LE(program.getCommandCount(), CProgram::kCommandGuard + 1) << "turn " << i;
  }
  EXPECT_EQ(program.getIpCount(), c.setFlag != nullptr ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, CEventProgramWaitTest,
                         testing::Values(WaitCase{"MainWaits", nullptr, "MAIN_WAIT", 0},
                                         WaitCase{"AnEventWaits", "Set2", "EVENT_WAIT", 4}),
                         [](const testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

// Functions Name1 to NameN, each calling the next; the last runs bottom.
std::string chain(const std::string& name, int calls, const std::string& bottom) {
  std::string text;
  for (int i = 1; i < calls; ++i) {
    text += "function " + name + std::to_string(i) + "\n  _Call_ii " + name + std::to_string(i + 1) + ", 0\nend\n";
  }
  return text + "function " + name + std::to_string(calls) + "\n" + bottom + "end\n";
}

class CEventProgramFrameTest : public ScriptFixture {
 protected:
  // Main, and when the text has them the handler and event 0.
  void startScript(const std::string& text, bool withHandler, bool withEvent) {
    missionCode(text);
    program.start(function("Main"));
    if (withHandler) program.setEventHandler(function("Handler"));
    if (withEvent) program.addEvent(function("Event0"));
  }
  void set(const char* name, int32_t value) { resolver->setFlagValue(crcString(name), value); }

  CEventProgram program;
};
using CEventProgramFrameDeathTest = CEventProgramFrameTest;

// Seven calls deep is legal for the main function, and the handler and an
// event on top of it nest seven calls of their own; every frame has its own
// scratch words.
TEST_F(CEventProgramFrameTest, SevenDeepChainsUnderTheHandlerAndAnEvent) {
  resolver->missionFlags = flagList("flags\n long Seen 0\n long HandlerRuns 0\n long Fire 0\nend\n");
  startScript(
      "function Main\n  _Call_ii F1, 0\n  MAIN_END\nend\n" +
          chain("F", 7, "  _Assign_Fi s0, 7\n  DEEP_WAIT\n  _Assign_FF Seen, s0\n") +
          "function Handler\n  _Call_ii G1, 0\n  _Assign_Fi s1, 0\n  _If_F Fire\n  {\n    SYS_EventSet s1\n  }\n"
          "end\n" +
          chain("G", 7, "  _Assign_Fi s0, 100\n  _Add_FFi HandlerRuns, HandlerRuns, 1\n") +
          "function Event0\n  _Call_ii H1, 0\nend\n" + chain("H", 7, "  _Assign_Fi s0, 200\n  EVENT_WAIT\n"),
      true, true);
  Owner owner(program);
  const CommandWord* word = owner.turn(false);
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(*word, ScriptFixture::word("DEEP_WAIT", 0));
  EXPECT_EQ(program.getCallDepth(), 7);

  set("Fire", 1);
  word = owner.turn(false);
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(*word, ScriptFixture::word("EVENT_WAIT", 0));
  EXPECT_EQ(program.getCallDepth(), 7 + 1 + 7);
  set("Fire", 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(*owner.turn(i == 2), ScriptFixture::word("EVENT_WAIT", 0));

  // The event ends, and the main chain goes on with its own s0.
  word = owner.turn(false);
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(*word, ScriptFixture::word("MAIN_END", 0));
  EXPECT_EQ(flag("Seen"), 7);
  EXPECT_EQ(flag("HandlerRuns"), 6);
  EXPECT_EQ(program.getCallDepth(), 0);
  EXPECT_EQ(program.getIpCount(), 0);
  EXPECT_EQ(program.getRunningMask(), 0u);
}

// Pieces of the scripts below: a main function that waits for its owner,
// a handler that does nothing and one that sets event 0 every turn.
constexpr const char* kWaitingMain = "function Main\n  WAIT\nend\n";
constexpr const char* kQuietHandler = "function Handler\n  _Return\nend\n";
constexpr const char* kEventHandler = "function Handler\n  _Assign_Fi s1, 0\n  SYS_EventSet s1\nend\n";

struct ScriptCase {
  const char* name;
  std::string script;  // Main, Handler and, when withEvent, Event0
  bool withEvent;
};

// Eight calls in one chain are one too many, wherever the chain begins.
TEST_F(CEventProgramFrameDeathTest, EightCallsInOneChainAreFatal) {
  const std::string tooDeep = chain("D", 8, "  WAIT\n");
  const ScriptCase cases[] = {
      {"main", std::string("function Main\n  _Call_ii D1, 0\nend\n") + kQuietHandler, false},
      {"handler", std::string(kWaitingMain) + "function Handler\n  _Call_ii D1, 0\nend\n", false},
      {"event", std::string(kWaitingMain) + kEventHandler + "function Event0\n  _Call_ii D1, 0\nend\n", true},
  };
  for (const ScriptCase& c : cases) {
    EXPECT_DEATH(
        {
          startScript(c.script + tooDeep, true, c.withEvent);
          Owner(program).turn(false);
        },
        "CMD__Call_ii : calls nested 8 deep")
        << c.name;
  }
}

// Each run has its own budget, but a run that never ends still meets the
// guard: the handler's, an event's and the main function's.
TEST_F(CEventProgramFrameDeathTest, ARunThatLoopsForeverMeetsTheGuard) {
  const std::string loop = "loop:\n  _Goto loop\nend\n";
  const ScriptCase cases[] = {
      {"handler", std::string(kWaitingMain) + "function Handler\n" + loop, false},
      {"handler's dropped words", std::string(kWaitingMain) + "function Handler\n  HANDLER_WORD\n" + loop, false},
      {"event", std::string(kWaitingMain) + kEventHandler + "function Event0\n" + loop, true},
      {"main", "function Main\n" + loop + kQuietHandler, false},
  };
  for (const ScriptCase& c : cases) {
    EXPECT_DEATH(
        {
          startScript(c.script, true, c.withEvent);
          Owner(program).turn(false);
        },
        "WARNING! Executed more than 100 mission system \ncommands! Possible infinite loop detected!")
        << c.name;
  }
}

// A handler whose called function answers a command leaves that frame
// behind every turn; the frames stop at the scratch banks, never past them.
TEST_F(CEventProgramFrameDeathTest, FramesAHandlerLeavesBehindStopAtTheLimit) {
  startScript(
      std::string(kWaitingMain) + "function Handler\n  _Call_ii Answer, 0\nend\nfunction Answer\n  ANSWER\nend\n", true,
      false);
  EXPECT_DEATH(
      {
        Owner owner(program);
        for (int i = 0; i < kManyTurns; ++i) owner.turn(false);
      },
      "frames nested 80 deep; there are only 80 scratch banks");
}

}  // namespace
