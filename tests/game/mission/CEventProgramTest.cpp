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

}  // namespace
