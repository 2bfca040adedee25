#include "game/mission/CEventProgram.h"

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "game/mission/ScriptWords.h"

namespace {

const char* printable(const char* name) { return name != nullptr ? name : "(null)"; }

}  // namespace

// The handler and up to eight nested events may each stack a frame and a
// chain of calls on the main function's chain.
CEventProgram::CEventProgram() : CProgram(kMaxCallDepth + (kMaxEvents + 1) * (1 + kMaxCallDepth)) {
  for (CCodeBlock*& block : eventBlocks) block = new (MM_HERE) CCodeBlock(false);
}

CEventProgram::~CEventProgram() {
  // The program's frames may hold event blocks: drop them before the blocks.
  dropFrames();
  for (CCodeBlock* block : eventBlocks) delete block;
}

void CEventProgram::reset() {
  CProgram::reset();
  eventCount = 0;
  enabledMask = 0;
  setMask = 0;
  runningMask = 0;
  returnStack.clear();
}

void CEventProgram::setEventHandler(uint32_t* image) {
  if (handlerBlock.isBound()) {
    Fatal("PB: CEventProgram::setEventHandler - Program already has an eventHandler!");
    return;
  }
  handlerBlock.setStart(image);
}

void CEventProgram::addEvent(uint32_t* image) {
  if (eventCount >= kMaxEvents) {
    Fatal("PB: CEventProgram::addEvent - event list is full\n");
    return;
  }
  const int32_t event = eventCount++;
  if (eventBlocks[event]->isBound()) {
    Fatal("PB: CEventProgram::addEvent - Event %d has already been defined!\n", event);
    return;
  }
  eventBlocks[event]->setStart(image);
  enableEvent(event);
}

bool CEventProgram::inRange(int32_t event) const { return event >= 0 && event < eventCount; }

void CEventProgram::enableEvent(int32_t event) {
  if (!inRange(event)) {
    Fatal("CEventProgram::enableEvent - tried to enable event %d\n", event);
    return;
  }
  enabledMask |= 1u << event;
}

void CEventProgram::disableEvent(int32_t event) {
  if (!inRange(event)) {
    Fatal("CEventProgram::disableEvent - tried to disable event %d\n", event);
    return;
  }
  enabledMask &= ~(1u << event);
}

bool CEventProgram::isEnabled(int32_t event) const {
  if (!inRange(event)) {
    Fatal("CEventProgram::eventTrue - tried to check enabled status of event %d\n", event);
    return false;
  }
  return (enabledMask & (1u << event)) != 0;
}

void CEventProgram::setEventTrue(int32_t event) {
  if (!inRange(event)) {
    Fatal("CEventProgram::setEventTrue - event %d not in event list!\n", event);
    return;
  }
  setMask |= 1u << event;
}

bool CEventProgram::eventTrue(int32_t event) const {
  if (!inRange(event)) {
    Fatal("CEventProgram::eventTrue - tried to test event %d\n", event);
    return false;
  }
  return (setMask & (1u << event)) != 0;
}

int32_t CEventProgram::firstRunningEvent() const {
  for (int32_t i = 0; i < eventCount; ++i) {
    if (runningMask & (1u << i)) return i;
  }
  return eventCount;
}

void CEventProgram::pushFrame() {
  returnStack.push(int32_t(runningMask));
  CProgram::pushFrame();
}

void CEventProgram::popFrame() {
  if (returnStack.isEmpty()) {
    returnStack.pop();  // the fatal report of an empty stack
    fail();
    return;
  }
  runningMask = uint32_t(returnStack.pop());
  CProgram::popFrame();
}

const CommandWord* CEventProgram::process(CCodeBlock* block) {
  using namespace ScriptWords;
  for (;;) {
    if (counter++ > kCommandGuard) {
      Fatal(
          "DB: CEventProgram::process (%s) - WARNING! Executed more than 100 mission system \n"
          "commands! Possible infinite loop detected!\n",
          printable(getFunctionName()));
      return fail();
    }
    const CommandWord* at = CProgram::process(block);
    if (at == nullptr) return nullptr;
    switch (*at) {
      case kSysEventEnable:
        enableEvent(getInt32FlagValueFromCrc(ScriptOperand(at[1])));
        break;
      case kSysEventDisable:
        disableEvent(getInt32FlagValueFromCrc(ScriptOperand(at[1])));
        break;
      case kSysEventSet:
        setEventTrue(getInt32FlagValueFromCrc(ScriptOperand(at[1])));
        break;
      case kEventEnableAll:
        for (int32_t i = 0; i < eventCount; ++i) enabledMask |= 1u << i;
        break;
      case kEventDisableAll:
        for (int32_t i = 0; i < eventCount; ++i) enabledMask &= ~(1u << i);
        break;
      default:
        return at;
    }
    if (failed) return nullptr;
  }
}

void CEventProgram::runHandlerToEnd() {
  setMask = 0;
  // The owner runs the handler every frame but runs the program only when
  // its command is done: each handler run has a budget of its own.
  counter = 0;
  pushFrame();
  if (failed) return;
  handlerBlock.restart();
  currentBlock = &handlerBlock;
  // Words the handler answers are dropped; each answer leaves pc on the
  // word, and the next process goes on after it.
  while (!failed && handlerBlock.pc < handlerBlock.getCodeWords()) process(&handlerBlock);
  if (failed) return;
  popFrame();
}

void CEventProgram::runHandlerOnly() {
  if (!handlerBlock.isBound() || failed) return;
  runHandlerToEnd();
}

const CommandWord* CEventProgram::runEventHandler() {
  if (!handlerBlock.isBound() || failed) return nullptr;
  runHandlerToEnd();
  if (failed) return nullptr;
  for (int32_t i = 0; i < eventCount; ++i) {
    const uint32_t bit = 1u << i;
    if ((setMask & bit) == 0 || (enabledMask & bit) == 0) continue;
    if (i >= firstRunningEvent()) continue;
    pushFrame();
    if (failed) return nullptr;
    runningMask |= bit;
    eventBlocks[i]->restart();
    currentBlock = eventBlocks[i];
    counter = 0;  // the event is a run of its own, as its later runs are
    if (const CommandWord* word = process(eventBlocks[i])) return word;
    if (failed) return nullptr;
    popFrame();
    return nullptr;
  }
  return nullptr;
}
