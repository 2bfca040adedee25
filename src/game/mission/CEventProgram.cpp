/*
 * Extends a script program with an event handler and a list of events that can interrupt it. The
 * handler's commands set bits in setMask; runEventHandler then starts at most one event that is
 * set, enabled and ahead of those already running. pushFrame stacks runningMask and popFrame
 * brings it back, so the mask always matches the frame being run. saveEvents and loadEvents carry
 * the bindings and masks over, and frameKind and frameBlock translate between blocks and saved
 * frames.
 */
#include "game/mission/CEventProgram.h"

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "game/mission/ScriptResolver.h"
#include "game/mission/ScriptWords.h"

namespace {

const char* printable(const char* name) { return name != nullptr ? name : "(null)"; }

constexpr uint32_t kEventsTag = iffTag("EVNT");

void writeWord(Iff& iff, uint32_t value) {
  uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  iff.insertChunkData(bytes, 4);
}

}  // namespace

// The handler and up to eight nested events may each stack a frame and a
// chain of calls on the main function's chain.
CEventProgram::CEventProgram() : CProgram(kMaxCallDepth + (kMaxEvents + 1) * (1 + kMaxCallDepth)) {
  // One block per slot is made in advance. The false leaves the owner flag clear, because the
  // destructor here deletes these blocks.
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
  // The index is the order of adding and also the priority: event 0 goes before event 1. A new
  // event starts out enabled.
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

// The bit lasts until the next handler run clears the mask. A disabled event can be set too, but
// runEventHandler passes over it.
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

// The lowest running index is the limit for interruptions. When nothing runs the answer is
// eventCount, which lets any event start.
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

// Restoring the stacked mask is what marks an event as no longer running, since its bit was added
// only after the push.
void CEventProgram::popFrame() {
  if (returnStack.isEmpty()) {
    returnStack.pop();  // the fatal report of an empty stack
    fail();
    return;
  }
  runningMask = uint32_t(returnStack.pop());
  CProgram::popFrame();
}

// Carries out the event commands itself and goes on to the next instruction; any other word is
// returned for the caller to handle. Null means that the block has ended or the program has
// failed.
const CommandWord* CEventProgram::process(CCodeBlock* block) {
  using namespace ScriptWords;
  for (;;) {
    // The value before the increment is compared, so a counter equal to kCommandGuard still passes
    // and the next one is fatal.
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
        // Only bits of defined events are touched, so no bit at or above eventCount gets set.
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
  // Bits from the run before must not start an event now: a condition has to be found true again
  // in this run.
  setMask = 0;
  // The owner runs the handler every frame but runs the program only when
  // its command is done: each handler run has a budget of its own.
  counter = 0;
  pushFrame();
  if (failed) return;
  handlerBlock.restart();
  // Assigned after pushFrame, so the frame is stacked while currentBlock still names the
  // interrupted block.
  currentBlock = &handlerBlock;
  // Words the handler answers are dropped; each answer leaves pc on the
  // word, and the next process goes on after it.
  while (!failed && handlerBlock.pc < handlerBlock.getCodeWords()) process(&handlerBlock);
  if (failed) return;
  popFrame();
}

// Runs the handler without starting an event; the bits it sets are cleared by the next handler
// run.
void CEventProgram::runHandlerOnly() {
  if (!handlerBlock.isBound() || failed) return;
  runHandlerToEnd();
}

// Returns the word at which a started event stopped, for the caller to handle; the event's frame
// then stays on the stack. Null means that no event started, that one ran to its end at once, or
// that the program failed.
const CommandWord* CEventProgram::runEventHandler() {
  if (!handlerBlock.isBound() || failed) return nullptr;
  runHandlerToEnd();
  if (failed) return nullptr;
  for (int32_t i = 0; i < eventCount; ++i) {
    const uint32_t bit = 1u << i;
    if ((setMask & bit) == 0 || (enabledMask & bit) == 0) continue;
    // With event 2 running, events 0 and 1 may interrupt it, while 2 and 3 are passed over. An
    // event therefore cannot interrupt itself.
    if (i >= firstRunningEvent()) continue;
    pushFrame();
    if (failed) return nullptr;
    // Set after pushFrame, so that the stacked mask lacks this bit and popFrame clears it.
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

// Identifies the block by its address and answers a kind and an index, which can be saved where a
// pointer cannot. Blocks that are neither the handler nor an event are left to the base class.
CProgram::FrameKind CEventProgram::frameKind(const CCodeBlock* block, uint32_t& index) const {
  index = 0;
  if (block == &handlerBlock) return kHandlerFrame;
  for (int32_t i = 0; i < kMaxEvents; ++i) {
    if (block == eventBlocks[i]) {
      index = uint32_t(i);
      return kEventFrame;
    }
  }
  return CProgram::frameKind(block, index);
}

// The reverse of frameKind. It tests the index against eventCount and the handler for a binding,
// so the events must be loaded before the saved frames are resolved.
CCodeBlock* CEventProgram::frameBlock(FrameKind kind, uint32_t index, uint32_t name) {
  if (kind == kHandlerFrame) {
    if (!handlerBlock.isBound()) {
      Fatal("CEventProgram::load - a saved frame of the event handler %x, which the program has not\n", name);
      return nullptr;
    }
    return &handlerBlock;
  }
  if (kind == kEventFrame) {
    if (index >= uint32_t(eventCount)) {
      Fatal("CEventProgram::load - a saved frame of event %u, which the program has not\n", index);
      return nullptr;
    }
    return eventBlocks[index];
  }
  return CProgram::frameBlock(kind, index, name);
}

// Two events with no stacked masks give 1 + 1 + 2 + 3 = 7 words. setMask is left out because each
// handler run starts by clearing it.
void CEventProgram::saveEvents(Iff& iff) const {
  iff.insertChunk(kEventsTag, nullptr, 0);
  writeWord(iff, handlerBlock.isBound() ? handlerBlock.getName() : 0);
  writeWord(iff, uint32_t(eventCount));
  for (int32_t i = 0; i < eventCount; ++i) writeWord(iff, eventBlocks[i]->getName());
  writeWord(iff, enabledMask);
  writeWord(iff, runningMask);
  writeWord(iff, uint32_t(returnStack.getCount()));
  for (int32_t i = 0; i < returnStack.getCount(); ++i) writeWord(iff, uint32_t(returnStack.getValue(i)));
}

bool CEventProgram::loadEvents(Iff& iff) {
  // Without the chunk (a plain program's save) the program has no events.
  if (!iff.seek(kEventsTag, Iff::kChunkOnly | Iff::kEnter)) return true;
  char location[128];
  const auto broken = [&iff, &location](const char* what) {
    Fatal("CEventProgram::load - %s (at %s)", what, iff.describeLocation(location, sizeof(location)));
    return false;
  };
  if (iff.getChunkLength() < 8) return broken("chunk EVNT too short");
  const uint32_t handler = iff.readUint32();
  const uint32_t events = iff.readUint32();
  // After the names come three more words: both masks and the number of stacked ones. Two events
  // thus need 4 * (2 + 3) = 20 bytes. The limit on events is tested first, so the product cannot
  // overflow.
  if (events > uint32_t(kMaxEvents) || uint32_t(iff.getChunkBytesLeft()) < 4 * (events + 3)) {
    return broken("the events do not fit their chunk");
  }
  if (handler != 0) {
    uint32_t* image = ScriptResolver::findFunction(handler, "no_function_name", "no_object_name");
    if (image == nullptr) return false;
    handlerBlock.setStart(image);
  }
  for (uint32_t i = 0; i < events; ++i) {
    uint32_t* image = ScriptResolver::findFunction(iff.readUint32(), "no_function_name", "no_object_name");
    if (image == nullptr) return false;
    eventBlocks[i]->setStart(image);
  }
  eventCount = int32_t(events);
  // Three events give 8 - 1 = 7, and the masks read below lose any bit beyond that. The case of 32
  // stands apart because shifting a 32-bit value by 32 is undefined.
  const uint32_t all = events == 32 ? ~0u : (1u << events) - 1;
  enabledMask = iff.readUint32() & all;
  runningMask = iff.readUint32() & all;
  const uint32_t returns = iff.readUint32();
  // Dividing the bytes left, rather than multiplying the count read, keeps a huge count from
  // overflowing the test.
  if (returns > uint32_t(iff.getChunkBytesLeft() / 4)) return broken("the running masks do not fit their chunk");
  for (uint32_t i = 0; i < returns; ++i) returnStack.push(int32_t(iff.readUint32() & all));
  iff.exitChunk();
  return !failed;
}
