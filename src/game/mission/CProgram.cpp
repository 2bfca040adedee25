/*
 * Executes mission scripts by stepping through decoded instruction records, with one argument
 * stack, a stack of saved conditions and a bank of scratch words for each frame. A program is set
 * up by start or load, and run then hands the current block to process. That works until the
 * function ends or a command comes up that the program's owner must carry out, which it returns as
 * a code word. Calls stack the calling block and recurse into process; if the program stopped
 * inside one, run finds the callers again on the block stack. save and load carry the whole chain,
 * so a program resumes in the middle of a call. A failed program stays stopped until it is reset.
 */
#include "game/mission/CProgram.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/Random.h"
#include "engine/ui/String.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/mission/MissionClock.h"
#include "game/mission/ScriptOps.h"
#include "game/mission/ScriptResolver.h"
#include "game/mission/ScriptWords.h"

namespace {

// One clock for all programs. While it is null, the clock command gives 0.
constinit CProgram::FlightClock flightClock = nullptr;
// While this is null, the sound command still reads its operand but plays nothing.
constinit CProgram::SoundEffectPlayer soundEffectPlayer = nullptr;

// Raw operands are numbered in ranges: 0 is the result, 1 the condition, 8 to 15 scratch words, 16
// to 23 arguments, 24 to 31 locals, and 32 and up mission flags. The values 2 to 7 name nothing
// and are reported.
constexpr uint32_t kFirstScratch = 8;
constexpr uint32_t kFirstArgument = 16;
constexpr uint32_t kFirstLocal = 24;
constexpr uint32_t kFirstFlag = 32;
constexpr const char* kCallText = "no clue on program name -- called function from series";
constexpr uint32_t kFramesTag = iffTag("FRMS");
constexpr uint32_t kScratchTag = iffTag("SCRT");
constexpr uint32_t kTimerTag = iffTag("TIMR");
// Kind, index, name, pc, first-fetch mark, three saved call values and scope depth: 36 bytes a
// frame. save writes them and loadFrames reads them in this order, so all three places change
// together.
constexpr int32_t kFrameRecordWords = 9;

const char* printable(const char* name) { return name != nullptr ? name : "(null)"; }

// Two's complement arithmetic without undefined overflow.
int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
// Unsigned arithmetic wraps by definition where signed overflow is undefined. INT32_MIN minus 1
// gives INT32_MAX.
int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t wrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// b is not 0. INT32_MIN / -1 wraps to INT32_MIN, as the 32-bit result does.
int32_t wrapDiv(int32_t a, int32_t b) { return b == -1 ? int32_t(0u - uint32_t(a)) : a / b; }

void writeWord(Iff& iff, int32_t value) {
  const uint32_t v = uint32_t(value);
  // Stores the lowest byte first whatever the machine's own order: 0x12345678 is written as 78 56
  // 34 12.
  uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  iff.insertChunkData(bytes, 4);
}

// Writes the count, then the values from the bottom up. readStack pushes them in the same order,
// so the last value is on top again.
void writeStack(Iff& iff, uint32_t tag, const TStack<int32_t>& stack) {
  iff.insertChunk(tag, nullptr, 0);
  writeWord(iff, stack.getCount());
  for (int32_t i = 0; i < stack.getCount(); ++i) writeWord(iff, stack.getValue(i));
}

void writeValue(Iff& iff, uint32_t tag, int32_t value) {
  iff.insertChunk(tag, nullptr, 0);
  writeWord(iff, value);
}

}  // namespace

void CProgram::setFlightClock(FlightClock clock) { flightClock = clock; }

void CProgram::setSoundEffectPlayer(SoundEffectPlayer player) { soundEffectPlayer = player; }

CProgram::CProgram() : CProgram(kMaxCallDepth) {}

CProgram::CProgram(int32_t maxFrameDepth)
    : currentBlock(&mainBlock), scratch(scratchBanks[0]), maxFrameDepth(maxFrameDepth) {
  // Names the class because a derived class's part does not exist yet during construction. The
  // reset gives the stacks, the timer start and the counters their first values.
  CProgram::reset();
}

CProgram::~CProgram() {
  dropFrames();
  MemoryManager::free(extraBanks);
}

// The first kScratchBanks banks lie in the object; the deeper ones share one block, allocated on
// first use. If four were built in and maxFrameDepth were 9, the block would hold six, and depth 6
// would start two banks into it. The depth must not exceed maxFrameDepth, which the callers see
// to.
int32_t* CProgram::scratchBank(int32_t depth) {
  if (depth < kScratchBanks) return scratchBanks[depth];
  if (extraBanks == nullptr) {
    const size_t bytes = size_t(maxFrameDepth + 1 - kScratchBanks) * kScratchWords * sizeof(int32_t);
    extraBanks = static_cast<int32_t*>(MemoryManager::alloc(bytes, MM_HERE));
    if (extraBanks == nullptr) {
      Fatal("CProgram::pushFrame - out of memory for %d scratch banks\n", maxFrameDepth + 1);
      fail();
      // The program has failed, but its scratch pointer must still point at real memory, so it
      // gets the last built-in bank.
      return scratchBanks[kScratchBanks - 1];
    }
    // Cleared only here. A bank is not cleared when a new call takes it, so a call can find the
    // values left by an earlier one at the same depth.
    std::memset(extraBanks, 0, bytes);
  }
  return extraBanks + (depth - kScratchBanks) * kScratchWords;
}

// Counts the unbroken run of call blocks from the top down. Blocks made for a call are owned, the
// main block is not, so the count stops there: main calling A calling B, with B current, gives 2.
int32_t CProgram::nestedCalls() const {
  if (!currentBlock->isOwned()) return 0;
  int32_t calls = 1;
  for (int32_t i = ipstack.getCount() - 1; i >= 0 && ipstack.getValue(i)->isOwned(); --i) ++calls;
  return calls;
}

void CProgram::dropFrames() {
  // A call in progress: the callee is current and its callers are stacked.
  // After a failed push the current block is stacked too: delete it once.
  CCodeBlock* current = currentBlock;
  // The current block is moved to the main block before anything is deleted, so the program never
  // points at a freed block.
  currentBlock = &mainBlock;
  while (!ipstack.isEmpty()) {
    CCodeBlock* block = ipstack.pop();
    if (block != nullptr && block != current && block->isOwned()) delete block;
  }
  if (current != nullptr && current->isOwned()) delete current;
}

// Leaves the condition, the timer's duration and the contents of the scratch banks as they are; a
// script has to set them before it relies on them.
void CProgram::reset() {
  mainBlock.restart();
  dropFrames();
  ipstack.clear();
  cmpstack.clear();
  argstack.clear();
  currentBlock = &mainBlock;
  timerStart = MissionClock::now();
  callDepth = 0;
  scratch = scratchBanks[0];
  bp = 0;
  result = 0;
  counter = 0;
  failed = 0;
}

// The reset must come first, as it drops the frames of the previous program and clears the failed
// mark that would keep run from working.
void CProgram::start(uint32_t* image) {
  reset();
  mainBlock.setStart(image);
}

// Stops the program but, unlike reset, keeps the argument stack, the result and the failed mark.
void CProgram::end() {
  dropFrames();
  callDepth = 0;
  scratch = scratchBanks[0];
  mainBlock.finish();
}

// A null word from process means that the block has ended. After a stop inside a call the
// recursion in process is gone, so this loop takes its place: it pops the finished callee and
// carries on in the caller until a word comes back or no frame is left.
const CommandWord* CProgram::run() {
  // The command limit applies to one run, not to the life of the program.
  counter = 0;
  if (failed) return nullptr;
  const CommandWord* word = process(currentBlock);
  while (word == nullptr && !failed && !ipstack.isEmpty()) {
    popFrame();
    if (failed) break;
    word = process(currentBlock);
  }
  return failed ? nullptr : word;
}

const CommandWord* CProgram::getCurrentInstruction() const { return currentBlock->current(); }

const char* CProgram::getFunctionName() const { return currentBlock->functionName(); }

// The ranges are tested from the top down, so each test needs only its lower bound. Writes go
// through the same mapping in setInt32FlagValueFromCrc, and the two must agree.
int32_t CProgram::getInt32FlagValueFromCrc(ScriptOperand operand) {
  const uint32_t op = uint32_t(operand);
  if (op >= kFirstFlag) return ScriptResolver::flagValue(op);
  // Locals start at bp and go up: operand 26 is the entry at bp + 2.
  if (op >= kFirstLocal) return argstack.getValue(bp + int32_t(op - kFirstLocal));
  if (op >= kFirstArgument) {
    // Arguments lie just below bp, the first one lowest. With three arguments and bp at 10,
    // operand 17 is entry 10 - 3 + 1, which is 8.
    return argstack.getValue(bp - int32_t(currentBlock->getArgumentCount()) + int32_t(op - kFirstArgument));
  }
  if (op >= kFirstScratch) return scratch[op - kFirstScratch];
  if (op == 0) return result;
  if (op == 1) return condition;
  Fatal("CProgram::getInt32FlagValueFromCrc - illegal crc : %x", op);
  return 0;
}

void CProgram::setInt32FlagValueFromCrc(ScriptOperand operand, int32_t value) {
  const uint32_t op = uint32_t(operand);
  if (op >= kFirstFlag) {
    ScriptResolver::setFlag(op, value);
  } else if (op >= kFirstLocal) {
    argstack.setValue(bp + int32_t(op - kFirstLocal), value);
  } else if (op >= kFirstArgument) {
    argstack.setValue(bp - int32_t(currentBlock->getArgumentCount()) + int32_t(op - kFirstArgument), value);
  } else if (op >= kFirstScratch) {
    scratch[op - kFirstScratch] = value;
  } else if (op == 0) {
    result = value;
  } else if (op == 1) {
    condition = value;
  } else {
    Fatal("CProgram::setInt32FlagValueFromCrc - illegal crc : %x", op);
  }
}

// Gives 1 or 0. An unknown comparison is reported and counts as false.
int32_t CProgram::performCompare(int32_t x, int32_t type, int32_t y) {
  switch (type) {
    case 0:
      return x == y;
    case 1:
      return x != y;
    case 2:
      return x < y;
    case 3:
      return x <= y;
    case 4:
      return x > y;
    case 5:
      return x >= y;
    default:
      Fatal("CProgram::performCompare - Unknown compare_type %d\n", type);
      return 0;
  }
}

// A timer of 10 seconds started at 100 has 6 left at 104. Once the time is over, the result stays
// at 0 and does not go negative.
int32_t CProgram::timerSecondsLeft() const {
  const float left = timerDuration - (MissionClock::now() - timerStart);
  const int32_t seconds = floatToInt(left);
  return seconds > 0 ? seconds : 0;
}

// The heights are saved in the calling block itself, after the arguments have been pushed, and
// popFrame reads them back from there. The caller still has to make the callee current and set bp.
void CProgram::pushFrame() {
  currentBlock->savedBp = bp;
  currentBlock->savedArgTop = argstack.getCount();
  currentBlock->savedCmpTop = cmpstack.getCount();
  ipstack.push(currentBlock);
  ++callDepth;
  // By now the block is stacked and still current as well. dropFrames allows for that and deletes
  // it only once.
  if (callDepth > maxFrameDepth) {
    // Calls are held to their chain's limit before they get here; this
    // stops frames that pile up without calls (a handler that never
    // returns to its own block) before they outgrow the scratch banks.
    Fatal("CProgram::pushFrame (%s) - frames nested %d deep; there are only %d scratch banks\n",
          printable(getFunctionName()), callDepth, maxFrameDepth + 1);
    fail();
    return;
  }
  scratch = scratchBank(callDepth);
}

void CProgram::popFrame() {
  CCodeBlock* finished = currentBlock;
  // Read before the finished block is deleted; the stack height further down depends on it.
  const int32_t arguments = int32_t(finished->getArgumentCount());
  if (ipstack.isEmpty()) {
    ipstack.pop();  // the fatal report of an empty stack
    fail();
    return;
  }
  // Only blocks made for a call are deleted. Others, such as the main block, are members that live
  // on.
  if (finished->isOwned()) delete finished;
  currentBlock = ipstack.pop();
  bp = currentBlock->savedBp;
  // The saved height includes the arguments, so the return also removes them. With a height of 7
  // at the call and two arguments, the caller goes on at 5.
  argstack.setSp(currentBlock->savedArgTop - arguments);
  cmpstack.setSp(currentBlock->savedCmpTop);
  callDepth = callDepth > 0 ? callDepth - 1 : 0;
  // The clamp keeps the bank within those that exist even after a push that went over the limit.
  scratch = scratchBank(callDepth < maxFrameDepth ? callDepth : maxFrameDepth);
}

// Moves the block over one braced group without executing it, so neither scopeDepth nor the stack
// of conditions changes. It ends with pc on the closing brace, and the caller fetches the command
// after that.
bool CProgram::skipNextBlock(CCodeBlock* block) {
  const uint32_t* at = block->next();
  if (at == nullptr || *at != ScriptWords::kBeginBlock) {
    Fatal("CProgram::skipNextBlock - %x found. '{' expected immediately following IF or ELSE\n",
          at != nullptr ? *at : 0u);
    return false;
  }
  // With scopeDepth 2 the opening brace makes 3, a nested pair goes to 4 and back to 3, and the
  // outer closing brace brings it to 2, which ends the scan.
  int32_t depth = block->scopeDepth + 1;
  for (;;) {
    at = block->next();
    if (at == nullptr) {
      Fatal("CProgram::skipNextBlock - Unexpected end of program during brace scan\n");
      return false;
    }
    if (*at == ScriptWords::kBeginBlock) {
      ++depth;
    } else if (*at == ScriptWords::kEndBlock && --depth == block->scopeDepth) {
      return true;
    }
  }
}

// The operand accessors are inlined into every handler (the interpreter loop
// is too large for the compiler to choose that itself); their rare paths
// stay out of the way.
#if defined(__GNUC__) || defined(__clang__)
#define SCRIPT_HOT inline __attribute__((always_inline))
#define SCRIPT_COLD __attribute__((noinline, cold))
#else
#define SCRIPT_HOT inline
#define SCRIPT_COLD
#endif
// The dispatch: with GCC and clang each command ends in a jump of its own
// through a table of label addresses (the branch predictor then learns each
// command's successor); elsewhere, and with GAME_SCRIPT_SWITCH_DISPATCH, the
// same handlers are the cases of one switch.
#if (defined(__GNUC__) || defined(__clang__)) && !defined(GAME_SCRIPT_SWITCH_DISPATCH)
#define SCRIPT_THREADED_DISPATCH 1
// Gives each handler a case and a label with the same name, so one handler body serves both kinds
// of dispatch.
#define SCRIPT_OP(name)    \
  case ScriptOps::k##name: \
    op##name:
// Jumps without a range check, so the operation codes must run from 0 in the order of the label
// table. Both follow from SCRIPT_OPS.
#define SCRIPT_DISPATCH() goto* kLabels[ip->code]
#else
#define SCRIPT_THREADED_DISPATCH 0
#define SCRIPT_OP(name) case ScriptOps::k##name:
#define SCRIPT_DISPATCH() goto dispatch
#endif
// The loop guard counts every fetch, the one that finds the end included.
#define SCRIPT_COUNT() \
  if (commands++ > kCommandGuard) goto guard
// A fetch: the guard, then the next record, which the master block laid
// out right after this one (the function's end, or a link, included).
#define SCRIPT_NEXT()  \
  do {                 \
    SCRIPT_COUNT();    \
    ++ip;              \
    SCRIPT_DISPATCH(); \
  } while (0)
// The value of a decoded operand of the current instruction, and a write to
// its first.
#define SCRIPT_READ(slot) readSlot(slot, view, block, ip)
#define SCRIPT_WRITE(value) writeSlot(ip->a, view, block, ip, value)
// Before anything else may look at the program: pc on the current
// instruction and the counter stored.
#define SCRIPT_SYNC()   \
  do {                  \
    block->pc = ip->pc; \
    counter = commands; \
  } while (0)

// Copies of the machine's pointers and limits that the operand accessors use without going back to
// the members. A copy is out of date once the stack's height, bp or the bank changes.
struct CProgram::OperandView {
  int32_t* scratch;
  int32_t* stack;
  int32_t bp;
  int32_t count;
};

SCRIPT_HOT CProgram::OperandView CProgram::operandView() {
  return OperandView{scratch, argstack.entries(), bp, argstack.getCount()};
}

SCRIPT_HOT int32_t CProgram::readSlot(int32_t slot, const OperandView& view, const CCodeBlock* block,
                                      const ScriptOp* ip) {
  using namespace ScriptOps;
  const SlotKind kind = slotKind(slot);
  if (kind == kFrameSlot) [[likely]] {
    const int32_t index = view.bp + slotOffset(slot);
    // The unsigned comparison checks both ends at once: an index of -1 becomes 4294967295 and
    // fails like one past the top. A failed check falls through to the slow path.
    if (uint32_t(index) < uint32_t(view.count)) [[likely]] return view.stack[index];
  } else if (kind == kScratchSlot) [[likely]] {
    return view.scratch[slotOffset(slot)];
  } else if (kind == kResultSlot) {
    return result;
  } else if (kind == kConditionSlot) {
    return condition;
  }
  // Mission flags and indexes outside the live stack end up here.
  return readSlotSlowly(slot, block, ip);
}

// Follows the same order of cases as readSlot, so a slot is written in the place it is read from.
SCRIPT_HOT void CProgram::writeSlot(int32_t slot, const OperandView& view, const CCodeBlock* block, const ScriptOp* ip,
                                    int32_t value) {
  using namespace ScriptOps;
  const SlotKind kind = slotKind(slot);
  if (kind == kFrameSlot) [[likely]] {
    const int32_t index = view.bp + slotOffset(slot);
    if (uint32_t(index) < uint32_t(view.count)) [[likely]] {
      view.stack[index] = value;
      return;
    }
  } else if (kind == kScratchSlot) [[likely]] {
    view.scratch[slotOffset(slot)] = value;
    return;
  } else if (kind == kResultSlot) {
    result = value;
    return;
  } else if (kind == kConditionSlot) {
    condition = value;
    return;
  }
  writeSlotSlowly(slot, block, ip, value);
}

SCRIPT_COLD int32_t CProgram::readSlotSlowly(int32_t slot, const CCodeBlock* block, const ScriptOp* ip) {
  using namespace ScriptOps;
  // Off the live stack: the stack's own report of that index.
  if (slotKind(slot) == kFrameSlot) return argstack.getValue(bp + slotOffset(slot));
  // For such a slot the offset is the distance in words from the instruction to its raw operand,
  // so the operand is taken from the original code and resolved by number.
  return getInt32FlagValueFromCrc(ScriptOperand(block->getCode()[ip->pc + uint32_t(slotOffset(slot))]));
}

SCRIPT_COLD void CProgram::writeSlotSlowly(int32_t slot, const CCodeBlock* block, const ScriptOp* ip, int32_t value) {
  using namespace ScriptOps;
  if (slotKind(slot) == kFrameSlot) {
    argstack.setValue(bp + slotOffset(slot), value);
    return;
  }
  setInt32FlagValueFromCrc(ScriptOperand(block->getCode()[ip->pc + uint32_t(slotOffset(slot))]), value);
}

// Does what the closing braces between here and the label would have done: from depth 3 to depth 1
// it pops two conditions and keeps the older one. Jumping into a scope is refused because no
// condition was saved for it.
bool CProgram::leaveScopes(CCodeBlock* block, int32_t depth) {
  if (block->scopeDepth < depth) {
    Fatal("CProgram::process (CMD__Goto) - Tried to jump into scope! (%s)", printable(getFunctionName()));
    return false;
  }
  while (block->scopeDepth > depth) {
    if (cmpstack.isEmpty()) {
      cmpstack.pop();  // the fatal report of an empty stack
      return false;
    }
    condition = cmpstack.pop();
    --block->scopeDepth;
  }
  return true;
}

const CommandWord* CProgram::guardReport() {
  Fatal(
      "CProgram::process (%s) - WARNING! Executed more than 100 mission system \n"
      "commands! Possible infinite loop detected!\n",
      printable(getFunctionName()));
  return fail();
}

// GCC otherwise merges the handlers' identical fetch-and-dispatch tails
// into one shared indirect jump, which takes the per-command prediction
// away again.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-crossjumping")))
#endif
const CommandWord* CProgram::process(CCodeBlock* block) {
  // The counter lives in a register while the loop runs; it is stored
  // wherever the loop leaves or calls out (SCRIPT_SYNC).
  int32_t commands = counter;
  // The counter is compared before it goes up, so a value equal to kCommandGuard still passes and
  // the next one stops the program.
  if (commands++ > kCommandGuard) {
    counter = commands;
    return guardReport();
  }
  // The first fetch is CCodeBlock::next's, for wherever the block stands
  // (a saved program may stand anywhere); the rest follow the decoded code.
  const uint32_t* const code = block->getCode();
  const uint32_t end = block->getCodeWords();
  uint32_t pc = block->pc;
  // Between runs pc stays on the last instruction fetched, not on the next one. A fresh block must
  // therefore not advance, while another moves on by the length of its instruction: from 10 with
  // three words to 13.
  if (block->firstFetch) {
    block->firstFetch = 0;
  } else if (pc < end) {
    pc += instructionWords(code[pc]);
  } else {
    counter = commands;
    return nullptr;
  }
  if (pc >= end) {
    block->pc = pc;
    counter = commands;
    return nullptr;
  }
  // The decoded form has one array of records and an index from a word position to its record. The
  // index also has an entry for the end of the code, which the return commands use.
  const ScriptOp* const ops = block->getDecoded().ops;
  const uint32_t* const records = block->getDecoded().index;
  if (ops == nullptr) {
    block->pc = pc;
    counter = commands;
    Fatal("CProgram::process - function %x is not in a checked code block\n", block->getName());
    return fail();
  }
  const ScriptOp* ip = ops + records[pc];
  // Renewed after every command that changes the argstack, bp or the bank.
  OperandView view = operandView();

#if SCRIPT_THREADED_DISPATCH
#define SCRIPT_LABEL_ADDRESS(name) &&op##name,
  static void* const kLabels[] = {SCRIPT_OPS(SCRIPT_LABEL_ADDRESS)};
#undef SCRIPT_LABEL_ADDRESS
  // Ties the table to the enumeration: if their sizes differed, the unchecked jump could go
  // through a wrong address.
  static_assert(sizeof(kLabels) / sizeof(kLabels[0]) == ScriptOps::kCodeCount, "a handler for every operation");
  SCRIPT_DISPATCH();
#else
dispatch:
#endif
  switch (ip->code) {
    // Null without a failure means that the function is over; whoever called process then pops the
    // frame.
    SCRIPT_OP(End) {
      SCRIPT_SYNC();
      return nullptr;
    }
    SCRIPT_OP(Link) {
      // Not a fetch: the word after an instruction that a saved program
      // resumed inside of.
      ip = ops + ip->a;
      SCRIPT_DISPATCH();
    }
    SCRIPT_OP(RunsPast) {
      SCRIPT_SYNC();
      Fatal("DB : CCodeBlock::next - instruction %x of function %x runs past the end of its code", code[ip->pc],
            block->getName());
      // The sync put pc on the broken instruction for the report. Moving it to the end makes the
      // block count as finished from here on.
      block->pc = end;
      return nullptr;
    }
    // Hands the command to the caller of run. pc stays on it, so the next run starts with the
    // command behind it.
    SCRIPT_OP(Owner) {
      SCRIPT_SYNC();
      return code + ip->pc;
    }
    // In the handlers' names F stands for an operand read or written through a slot, and i for a
    // value held in the record itself.
    SCRIPT_OP(AssignFF) {
      SCRIPT_WRITE(SCRIPT_READ(ip->b));
      SCRIPT_NEXT();
    }
    SCRIPT_OP(AssignFi) {
      SCRIPT_WRITE(ip->b);
      SCRIPT_NEXT();
    }
    SCRIPT_OP(AddFFF) {
      // Read into a local first, because C++ leaves the order of function arguments open and a
      // flag read calls out of the machine. This way b is always read before c.
      const int32_t b = SCRIPT_READ(ip->b);
      SCRIPT_WRITE(wrapAdd(b, SCRIPT_READ(ip->c)));
      SCRIPT_NEXT();
    }
    SCRIPT_OP(AddFFi) {
      SCRIPT_WRITE(wrapAdd(SCRIPT_READ(ip->b), ip->c));
      SCRIPT_NEXT();
    }
    SCRIPT_OP(SubFFF) {
      const int32_t b = SCRIPT_READ(ip->b);
      SCRIPT_WRITE(wrapSub(b, SCRIPT_READ(ip->c)));
      SCRIPT_NEXT();
    }
    SCRIPT_OP(SubFFi) {
      SCRIPT_WRITE(wrapSub(SCRIPT_READ(ip->b), ip->c));
      SCRIPT_NEXT();
    }
    // Needs a handler of its own because the order of the operands matters in a subtraction.
    SCRIPT_OP(SubFiF) {
      SCRIPT_WRITE(wrapSub(ip->b, SCRIPT_READ(ip->c)));
      SCRIPT_NEXT();
    }
    SCRIPT_OP(MulFFF) {
      const int32_t b = SCRIPT_READ(ip->b);
      SCRIPT_WRITE(wrapMul(b, SCRIPT_READ(ip->c)));
      SCRIPT_NEXT();
    }
    SCRIPT_OP(MulFFi) {
      SCRIPT_WRITE(wrapMul(SCRIPT_READ(ip->b), ip->c));
      SCRIPT_NEXT();
    }
    SCRIPT_OP(DivFFF) {
      const int32_t b = SCRIPT_READ(ip->b);
      const int32_t c = SCRIPT_READ(ip->c);
      // The divisor is tested before the division and the write, so the target keeps its value
      // when the program stops.
      if (c == 0) {
        SCRIPT_SYNC();
        Fatal("CProgram::process - CMD__Div_FFF : denominator is 0!\n");
        return fail();
      }
      SCRIPT_WRITE(wrapDiv(b, c));
      SCRIPT_NEXT();
    }
    SCRIPT_OP(DivFFi) {
      if (ip->c == 0) {
        SCRIPT_SYNC();
        Fatal("CProgram::process - CMD__Div_FFi : denominator is 0!\n");
        return fail();
      }
      SCRIPT_WRITE(wrapDiv(SCRIPT_READ(ip->b), ip->c));
      SCRIPT_NEXT();
    }
    SCRIPT_OP(AndFFF) {
      const int32_t b = SCRIPT_READ(ip->b);
      SCRIPT_WRITE(b & SCRIPT_READ(ip->c));
      SCRIPT_NEXT();
    }
    SCRIPT_OP(AndFFi) {
      SCRIPT_WRITE(SCRIPT_READ(ip->b) & ip->c);
      SCRIPT_NEXT();
    }
    SCRIPT_OP(OrFFF) {
      const int32_t b = SCRIPT_READ(ip->b);
      SCRIPT_WRITE(b | SCRIPT_READ(ip->c));
      SCRIPT_NEXT();
    }
    SCRIPT_OP(OrFFi) {
      SCRIPT_WRITE(SCRIPT_READ(ip->b) | ip->c);
      SCRIPT_NEXT();
    }
    SCRIPT_OP(XorFFF) {
      const int32_t b = SCRIPT_READ(ip->b);
      SCRIPT_WRITE(b ^ SCRIPT_READ(ip->c));
      SCRIPT_NEXT();
    }
    SCRIPT_OP(XorFFi) {
      SCRIPT_WRITE(SCRIPT_READ(ip->b) ^ ip->c);
      SCRIPT_NEXT();
    }
    // Both operands are always read, without short-circuiting, and the result is 1 or 0. Unlike
    // the bitwise form, 4 and 2 give 1 here, where 4 & 2 gives 0.
    SCRIPT_OP(AndLogFFF) {
      const int32_t b = SCRIPT_READ(ip->b);
      const int32_t c = SCRIPT_READ(ip->c);
      SCRIPT_WRITE(b != 0 && c != 0 ? 1 : 0);
      SCRIPT_NEXT();
    }
    SCRIPT_OP(AndLogFFi) {
      SCRIPT_WRITE(SCRIPT_READ(ip->b) != 0 && ip->c != 0 ? 1 : 0);
      SCRIPT_NEXT();
    }
    SCRIPT_OP(OrLogFFF) {
      const int32_t b = SCRIPT_READ(ip->b);
      const int32_t c = SCRIPT_READ(ip->c);
      SCRIPT_WRITE(b == 0 && c == 0 ? 0 : 1);
      SCRIPT_NEXT();
    }
    SCRIPT_OP(OrLogFFi) {
      SCRIPT_WRITE(SCRIPT_READ(ip->b) == 0 && ip->c == 0 ? 0 : 1);
      SCRIPT_NEXT();
    }
    // The second field of the record is the kind of comparison, not a value. The outcome goes into
    // the condition and no operand is written.
    SCRIPT_OP(CompareFii) {
      condition = performCompare(SCRIPT_READ(ip->a), ip->b, ip->c);
      SCRIPT_NEXT();
    }
    SCRIPT_OP(CompareFiF) {
      const int32_t x = SCRIPT_READ(ip->a);
      condition = performCompare(x, ip->b, SCRIPT_READ(ip->c));
      SCRIPT_NEXT();
    }
    // After a skipped block the condition is still 0, so an else that follows runs its own block.
    SCRIPT_OP(IfF) {
      condition = SCRIPT_READ(ip->a) != 0 ? 1 : 0;
      if (condition == 0) {
        SCRIPT_SYNC();
        if (!skipNextBlock(block)) return fail();
        ip = ops + records[block->pc];  // on the closing brace, which the skip fetched
      }
      SCRIPT_NEXT();
    }
    SCRIPT_OP(Else) {
      // Relies on the condition of the if before it. The if's block may have changed it, but its
      // closing brace has put it back.
      if (condition != 0) {
        SCRIPT_SYNC();
        if (!skipNextBlock(block)) return fail();
        ip = ops + records[block->pc];
      }
      SCRIPT_NEXT();
    }
    SCRIPT_OP(BeginBlock) {
      // Saves the condition so that comparisons inside the braces cannot disturb an else after
      // them; the closing brace restores it.
      cmpstack.push(condition);
      ++block->scopeDepth;
      SCRIPT_NEXT();
    }
    SCRIPT_OP(EndBlock) {
      condition = cmpstack.pop();
      --block->scopeDepth;
      SCRIPT_NEXT();
    }
    SCRIPT_OP(Label) { SCRIPT_NEXT(); }
    SCRIPT_OP(Goto) {
      // The record holds the label's scope depth, so a jump within the same scope leaves the
      // conditions alone.
      if (block->scopeDepth != ip->b) {
        SCRIPT_SYNC();
        if (!leaveScopes(block, ip->b)) return fail();
      }
      // The label counts as fetched; execution goes on after it.
      const ScriptOp* const after = ops + ip->c;
      // Stands on the label while the fetch is counted, so a stop by the guard leaves pc there.
      ip = ops + ip->a;
      SCRIPT_COUNT();
      ip = after;
      SCRIPT_DISPATCH();
    }
    SCRIPT_OP(GotoPastEnd) {
      // A label whose parameters run past the end: the fetch after it finds
      // the end, with pc past it.
      if (block->scopeDepth != ip->b) {
        SCRIPT_SYNC();
        if (!leaveScopes(block, ip->b)) return fail();
      }
      const uint32_t after = uint32_t(ip->c);
      ip = ops + ip->a;
      SCRIPT_COUNT();
      block->pc = after;
      counter = commands;
      return nullptr;
    }
    SCRIPT_OP(GotoOutside) {
      SCRIPT_SYNC();
      Fatal("CProgram::process (CMD__Goto) - jump target %u outside the function (%s)", uint32_t(ip->a),
            printable(getFunctionName()));
      return fail();
    }
    SCRIPT_OP(PushF) {
      argstack.push(SCRIPT_READ(ip->a));
      // The push changed the stack's height, and the old copy would treat the new entry as out of
      // range.
      view = operandView();
      SCRIPT_NEXT();
    }
    SCRIPT_OP(Pushi) {
      argstack.push(ip->a);
      view = operandView();
      SCRIPT_NEXT();
    }
    SCRIPT_OP(Locali) {
      // Locals must start exactly at bp, so this has to come before the function pushes anything.
      // With bp at 5, three locals take entries 5 to 7 and raise the height to 8.
      if (bp != argstack.getCount()) {
        SCRIPT_SYNC();
        Fatal("CProgram::process - bp != sp : argStack corrupted\n");
        return fail();
      }
      argstack.setSp(wrapAdd(argstack.getCount(), ip->a));
      view = operandView();
      SCRIPT_NEXT();
    }
    SCRIPT_OP(Callii) {
      // The callee counts on from the stored counter, and pushFrame keeps this block with its pc,
      // from which it goes on after the call.
      SCRIPT_SYNC();
      if (nestedCalls() >= kMaxCallDepth) {
        // Counted per chain, so a handler or an event on top of a deep
        // chain does not take calls away from it.
        Fatal("CProgram::process (%s) - CMD__Call_ii : calls nested %d deep; a chain may nest at most %d\n",
              printable(getFunctionName()), nestedCalls() + 1, kMaxCallDepth);
        return fail();
      }
      uint32_t* image = ScriptResolver::findFunction(uint32_t(ip->a), kCallText, kCallText);
      // The function is looked up before the frame is pushed, so an unknown name leaves the frames
      // as they were.
      if (image == nullptr) return fail();
      pushFrame();
      if (failed) return nullptr;
      // Marked as owned, so popFrame or dropFrames deletes it when its frame goes.
      auto* callee = new (MM_HERE) CCodeBlock(true);
      callee->setStart(image);
      // Puts the arguments just below bp and leaves the space from bp up for the callee's locals.
      bp = argstack.getCount();
      currentBlock = callee;
      // A command for the owner leaves through all nested calls at once. The frames stay stacked
      // and the callee stays current, so the next run resumes inside it.
      if (const CommandWord* word = process(callee)) return word;
      if (failed) return nullptr;
      popFrame();
      if (failed) return nullptr;
      // The callee's fetches count in this run (or, for a program that
      // gives each level a budget of its own, whatever it left).
      commands = counter;
      view = operandView();
      SCRIPT_NEXT();
    }
    SCRIPT_OP(Return) {
      // Goes on to the record at the end of the code, so a return finishes the same way as running
      // off the last command.
      ip = ops + records[end];
      SCRIPT_COUNT();
      SCRIPT_DISPATCH();
    }
    SCRIPT_OP(ReturnF) {
      // The value stays in the result across popFrame, where the caller reads it as operand 0.
      result = SCRIPT_READ(ip->a);
      ip = ops + records[end];
      SCRIPT_COUNT();
      SCRIPT_DISPATCH();
    }
    SCRIPT_OP(SysRandom) {
      // (r * v) / 32767 in 32-bit arithmetic: 0 to v inclusive.
      result = wrapMul(randomNumber(), SCRIPT_READ(ip->a)) / kRandomMax;
      SCRIPT_NEXT();
    }
    SCRIPT_OP(SysTimerSet) {
      timerDuration = float(SCRIPT_READ(ip->a));
      timerStart = MissionClock::now();
      SCRIPT_NEXT();
    }
    SCRIPT_OP(SysTimerGet) {
      result = timerSecondsLeft();
      SCRIPT_NEXT();
    }
    SCRIPT_OP(SysTimerZero) {
      result = timerSecondsLeft() == 0 ? 1 : 0;
      SCRIPT_NEXT();
    }
    SCRIPT_OP(SysClock) {
      result = flightClock != nullptr ? floatToInt(flightClock()) : 0;
      SCRIPT_NEXT();
    }
    SCRIPT_OP(SysMessage) {
      // The longest number, -2147483648, takes 12 characters with its terminator.
      char text[16];
      std::snprintf(text, sizeof(text), "%d", SCRIPT_READ(ip->a));
      CPlaqueManager::addMessage("Message", String(text), kMessageSeconds);
      SCRIPT_NEXT();
    }
    SCRIPT_OP(SysPlaySFX) {
      const int32_t sample = SCRIPT_READ(ip->a);
      if (soundEffectPlayer != nullptr) soundEffectPlayer(sample, kSoundEffectFileType);
      SCRIPT_NEXT();
    }
    SCRIPT_OP(SysPlaySFXObj) {
      SCRIPT_SYNC();
      Fatal("SYS_PlaySFXObj not supported. Tell qelvaro to fix it.");
      return fail();
    }
    SCRIPT_OP(SysFatal) {
      const int32_t value = SCRIPT_READ(ip->a);
      SCRIPT_SYNC();
      Fatal("CProgram::process (%s) - SYS_Fatal (%d) executed\n", printable(getFunctionName()), value);
      return fail();
    }
    default:
      break;
  }
  // Every operation has its handler above; an unknown one would be a
  // decoding fault.
  SCRIPT_SYNC();
  Fatal("CProgram::process - operation %u has no handler\n", unsigned(ip->code));
  return fail();

guard:
  SCRIPT_SYNC();
  return guardReport();
}

#undef SCRIPT_SYNC
#undef SCRIPT_READ
#undef SCRIPT_WRITE
#undef SCRIPT_HOT
#undef SCRIPT_COLD
#undef SCRIPT_NEXT
#undef SCRIPT_COUNT
#undef SCRIPT_DISPATCH
#undef SCRIPT_OP
#undef SCRIPT_THREADED_DISPATCH

// Tells save what a block is, and frameBlock turns the same kind back into a block on loading; the
// two must agree. The index is always 0 here.
CProgram::FrameKind CProgram::frameKind(const CCodeBlock* block, uint32_t& index) const {
  index = 0;
  return block == &mainBlock ? kMainFrame : kCallFrame;
}

// The main frame gives the member block, a call frame a new owned one, which loadFrames must
// either put into the chain or delete.
CCodeBlock* CProgram::frameBlock(FrameKind kind, uint32_t, uint32_t name) {
  if (kind == kMainFrame) return &mainBlock;
  if (kind != kCallFrame) {
    Fatal("CProgram::load - a frame of kind %u in a program without events\n", unsigned(kind));
    return nullptr;
  }
  uint32_t* image = ScriptResolver::findFunction(name, "no_function_name", "no_object_name");
  if (image == nullptr) return nullptr;
  auto* block = new (MM_HERE) CCodeBlock(true);
  block->setStart(image);
  return block;
}

// Writes the chunks in the order in which load looks for them, so a new one must be placed at the
// same point in both.
void CProgram::save(Iff& iff) const {
  iff.insertForm(iffTag("PROG"));
  mainBlock.save(iff);
  writeValue(iff, iffTag("BP  "), bp);
  writeStack(iff, iffTag("CMPS"), cmpstack);
  writeStack(iff, iffTag("ARGS"), argstack);
  writeValue(iff, iffTag("RETR"), result);
  writeValue(iff, iffTag("CMPR"), condition);
  saveEvents(iff);

  // The chain of frames, bottom first, the current block last: a program
  // waiting inside a call or an event resumes there.
  iff.insertChunk(kFramesTag, nullptr, 0);
  const int32_t frames = ipstack.getCount() + 1;
  writeWord(iff, frames);
  for (int32_t i = 0; i < frames; ++i) {
    const CCodeBlock* block = i < ipstack.getCount() ? ipstack.getValue(i) : currentBlock;
    uint32_t index = 0;
    const FrameKind kind = frameKind(block, index);
    writeWord(iff, int32_t(kind));
    writeWord(iff, int32_t(index));
    // Code is saved by function name and word position, not by address, so loading can find it
    // again wherever it lies then.
    writeWord(iff, int32_t(block->getName()));
    writeWord(iff, int32_t(block->pc));
    writeWord(iff, block->firstFetch ? 1 : 0);
    writeWord(iff, block->savedBp);
    writeWord(iff, block->savedArgTop);
    writeWord(iff, block->savedCmpTop);
    writeWord(iff, block->scopeDepth);
  }

  iff.insertChunk(kScratchTag, nullptr, 0);
  // One bank for each depth in use: two nested calls save three banks, that of the main block
  // included. Deeper banks are not kept.
  const int32_t banks = (callDepth < maxFrameDepth ? callDepth : maxFrameDepth) + 1;
  writeWord(iff, banks);
  for (int32_t depth = 0; depth < banks; ++depth) {
    const int32_t* bank = depth < kScratchBanks ? scratchBanks[depth]
                          : extraBanks != nullptr ? extraBanks + (depth - kScratchBanks) * kScratchWords
                                                  : nullptr;
    // Zeros stand in for an outer bank that was never allocated.
    for (int32_t i = 0; i < kScratchWords; ++i) writeWord(iff, bank != nullptr ? bank[i] : 0);
  }

  iff.insertChunk(kTimerTag, nullptr, 0);
  uint32_t bits;
  // Copies the bits of the float, so the value survives exactly: 1.0 is saved as 0x3F800000.
  std::memcpy(&bits, &timerDuration, sizeof(bits));
  writeWord(iff, int32_t(bits));
  // The time passed is saved in place of the start time, since the clock may read differently when
  // the program is loaded.
  const float elapsed = MissionClock::now() - timerStart;
  std::memcpy(&bits, &elapsed, sizeof(bits));
  writeWord(iff, int32_t(bits));
  iff.exitForm();
}

namespace {

// Enters the next chunk of that tag in FORM PROG; fatal when there is none
// or it is shorter than its fixed part.
bool enterProgramChunk(Iff& iff, uint32_t tag, int32_t minimum) {
  if (!iff.seek(tag, Iff::kChunkOnly | Iff::kEnter)) {
    char location[128];
    Fatal("CProgram::load - chunk %c%c%c%c missing (at %s)", char(tag >> 24), char(tag >> 16), char(tag >> 8),
          char(tag), iff.describeLocation(location, sizeof(location)));
    return false;
  }
  if (iff.getChunkLength() < minimum) {
    char location[128];
    Fatal("CProgram::load - chunk too short (at %s)", iff.describeLocation(location, sizeof(location)));
    return false;
  }
  return true;
}

bool readStack(Iff& iff, uint32_t tag, TStack<int32_t>& stack) {
  if (!enterProgramChunk(iff, tag, 4)) return false;
  const uint32_t count = iff.readUint32();
  // A count that the rest of the chunk cannot hold is refused before a value is pushed. The
  // comparison is unsigned, so a negative count fails it too.
  if (count > uint32_t(iff.getChunkBytesLeft() / 4)) {
    char location[128];
    Fatal("CProgram::load - %u values do not fit their chunk (at %s)", count,
          iff.describeLocation(location, sizeof(location)));
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) stack.push(iff.readInt32());
  iff.exitChunk();
  return true;
}

bool readValue(Iff& iff, uint32_t tag, int32_t& value) {
  if (!enterProgramChunk(iff, tag, 4)) return false;
  value = iff.readInt32();
  iff.exitChunk();
  return true;
}

}  // namespace

void CProgram::load(Iff& iff) {
  // Emptied first: a load never stacks the saved values on what was there.
  reset();
  if (!iff.seek(iffTag("PROG"), Iff::kFormOnly | Iff::kEnter)) {
    char location[128];
    Fatal("CProgram::load - FORM PROG missing (at %s)", iff.describeLocation(location, sizeof(location)));
    fail();
    return;
  }
  if (!enterProgramChunk(iff, iffTag("CBLK"), CCodeBlock::kSavedSize)) {
    fail();
    return;
  }
  const uint32_t name = iff.readUint32();
  // The name comes first in the chunk and is read here, because the block must have its code
  // before mainBlock.load reads the rest.
  uint32_t* image = ScriptResolver::findFunction(name, "no_function_name", "no_object_name");
  if (image == nullptr) {
    fail();
    return;
  }
  mainBlock.setStart(image);
  mainBlock.load(iff);
  iff.exitChunk();
  int32_t savedBp = 0;
  if (!readValue(iff, iffTag("BP  "), savedBp) || !readStack(iff, iffTag("CMPS"), cmpstack) ||
      !readStack(iff, iffTag("ARGS"), argstack) || !readValue(iff, iffTag("RETR"), result) ||
      !readValue(iff, iffTag("CMPR"), condition)) {
    fail();
    return;
  }
  // What bp and the main block's scope restore must lie within the stacks
  // read: the machine indexes and counts from them. (The block's saved call
  // values matter only once it is stacked under a call: see the frames.)
  if (savedBp < 0 || savedBp > argstack.getCount() || mainBlock.scopeDepth < 0 ||
      mainBlock.scopeDepth > cmpstack.getCount()) {
    char location[128];
    Fatal("CProgram::load - the main block does not fit its stacks (at %s)",
          iff.describeLocation(location, sizeof(location)));
    fail();
    return;
  }
  bp = savedBp;
  // The stacks must already be filled here, as the frames are checked against their heights. The
  // order is also that of the chunks in the save.
  if (!loadEvents(iff) || !loadFrames(iff) || !loadScratch(iff) || !loadTimer(iff)) {
    fail();
    return;
  }
  iff.exitForm();
}

bool CProgram::loadFrames(Iff& iff) {
  if (!iff.seek(kFramesTag, Iff::kChunkOnly | Iff::kEnter)) return true;  // saved before frames were kept
  char location[128];
  if (iff.getChunkLength() < 4) {
    Fatal("CProgram::load - chunk FRMS too short (at %s)", iff.describeLocation(location, sizeof(location)));
    return false;
  }
  const uint32_t frames = iff.readUint32();
  // Limits the count by the depth allowed and by the data present. With 100 bytes left only two
  // records of 36 bytes fit, so a count of 3 is refused.
  if (frames < 1 || frames > uint32_t(maxFrameDepth) + 1 ||
      frames > uint32_t(iff.getChunkBytesLeft() / (4 * kFrameRecordWords))) {
    Fatal("CProgram::load - %u frames do not fit (at %s)", frames, iff.describeLocation(location, sizeof(location)));
    return false;
  }
  for (uint32_t i = 0; i < frames; ++i) {
    const auto kind = FrameKind(iff.readUint32());
    const uint32_t index = iff.readUint32();
    const uint32_t name = iff.readUint32();
    const uint32_t pc = iff.readUint32();
    const uint32_t firstFetch = iff.readUint32();
    const int32_t frameBp = iff.readInt32();
    const int32_t argTop = iff.readInt32();
    const int32_t cmpTop = iff.readInt32();
    const int32_t scopeDepth = iff.readInt32();
    // The main block is the bottom frame and only there; nothing a frame
    // restores may point past what the stacks hold. The call values of the
    // current block are left over from calls that returned and are not used.
    const bool stacked = i + 1 < frames;
    const bool callValuesFit = !stacked || (frameBp >= 0 && frameBp <= argstack.getCount() && argTop >= 0 &&
                                            argTop <= argstack.getCount() && cmpTop >= 0 &&
                                            cmpTop <= cmpstack.getCount());
    // Requires the main block at the bottom and nowhere else, and under the same name as in its
    // own chunk. Scope depths are checked for every frame, call values only for the stacked ones.
    if ((kind == kMainFrame) != (i == 0) || (kind == kMainFrame && name != mainBlock.getName()) || !callValuesFit ||
        scopeDepth < 0 || scopeDepth > cmpstack.getCount()) {
      Fatal("CProgram::load - frame %u of %u is broken (at %s)", i, frames,
            iff.describeLocation(location, sizeof(location)));
      return false;
    }
    CCodeBlock* block = frameBlock(kind, index, name);
    if (block == nullptr) return false;
    // A pc equal to the length of the code is valid: it marks a block that has finished.
    if (block->getName() != name || pc > block->getCodeWords()) {
      Fatal("CProgram::load - frame %u does not fit function %x (at %s)", i, name,
            iff.describeLocation(location, sizeof(location)));
      // The block is in no chain yet, so nothing else would delete it; the main block is a member
      // and is left alone.
      if (block->isOwned()) delete block;
      return false;
    }
    block->pc = pc;
    block->firstFetch = firstFetch != 0 ? 1 : 0;
    block->savedBp = frameBp;
    block->savedArgTop = argTop;
    block->savedCmpTop = cmpTop;
    block->scopeDepth = scopeDepth;
    // Stacked as soon as it is made, so a later failure deletes it.
    if (i + 1 < frames) {
      ipstack.push(block);
    } else {
      currentBlock = block;
    }
  }
  // A single frame is the main block alone and means depth 0.
  callDepth = int32_t(frames) - 1;
  scratch = scratchBank(callDepth < maxFrameDepth ? callDepth : maxFrameDepth);
  iff.exitChunk();
  return !failed;
}

bool CProgram::loadScratch(Iff& iff) {
  if (!iff.seek(kScratchTag, Iff::kChunkOnly | Iff::kEnter)) return true;
  char location[128];
  // A chunk too short for its count is treated as holding no banks, and the scratch words stay as
  // they are.
  const uint32_t banks = iff.getChunkLength() >= 4 ? iff.readUint32() : 0;
  if (banks > uint32_t(maxFrameDepth) + 1 || banks > uint32_t(iff.getChunkBytesLeft() / (4 * kScratchWords))) {
    Fatal("CProgram::load - scratch banks do not fit (at %s)", iff.describeLocation(location, sizeof(location)));
    return false;
  }
  for (uint32_t depth = 0; depth < banks; ++depth) {
    // May allocate the outer banks, and that can fail, which is why the method ends by returning
    // the failed mark.
    int32_t* bank = scratchBank(int32_t(depth));
    for (int32_t i = 0; i < kScratchWords; ++i) bank[i] = iff.readInt32();
  }
  iff.exitChunk();
  return !failed;
}

bool CProgram::loadTimer(Iff& iff) {
  if (!iff.seek(kTimerTag, Iff::kChunkOnly | Iff::kEnter)) return true;
  char location[128];
  if (iff.getChunkLength() < 8) {
    Fatal("CProgram::load - chunk TIMR too short (at %s)", iff.describeLocation(location, sizeof(location)));
    return false;
  }
  const float duration = iff.readFloat();
  const float elapsed = iff.readFloat();
  // An infinite or undefined time would spoil every later subtraction from the clock, so both
  // values are tested before the timer is changed.
  if (!std::isfinite(duration) || !std::isfinite(elapsed)) {
    Fatal("CProgram::load - the timer is not a number (at %s)", iff.describeLocation(location, sizeof(location)));
    return false;
  }
  timerDuration = duration;
  // Sets the start so that the same time has passed as at the save: with 12 of 30 seconds gone and
  // the clock now at 5, it becomes -7, and 18 seconds are left.
  timerStart = MissionClock::now() - elapsed;
  iff.exitChunk();
  return true;
}
