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
#include "game/mission/ScriptResolver.h"
#include "game/mission/ScriptWords.h"

namespace {

constinit CProgram::FlightClock flightClock = nullptr;
constinit CProgram::SoundEffectPlayer soundEffectPlayer = nullptr;

constexpr uint32_t kFirstScratch = 8;
constexpr uint32_t kFirstArgument = 16;
constexpr uint32_t kFirstLocal = 24;
constexpr uint32_t kFirstFlag = 32;
constexpr const char* kCallText = "no clue on program name -- called function from series";
constexpr uint32_t kFramesTag = iffTag("FRMS");
constexpr uint32_t kScratchTag = iffTag("SCRT");
constexpr uint32_t kTimerTag = iffTag("TIMR");
constexpr int32_t kFrameRecordWords = 9;

const char* printable(const char* name) { return name != nullptr ? name : "(null)"; }

// Two's complement arithmetic without undefined overflow.
int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t wrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// b is not 0. INT32_MIN / -1 wraps to INT32_MIN, as the 32-bit result does.
int32_t wrapDiv(int32_t a, int32_t b) { return b == -1 ? int32_t(0u - uint32_t(a)) : a / b; }

void writeWord(Iff& iff, int32_t value) {
  const uint32_t v = uint32_t(value);
  uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  iff.insertChunkData(bytes, 4);
}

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
  CProgram::reset();
}

CProgram::~CProgram() {
  dropFrames();
  MemoryManager::free(extraBanks);
}

int32_t* CProgram::scratchBank(int32_t depth) {
  if (depth < kScratchBanks) return scratchBanks[depth];
  if (extraBanks == nullptr) {
    const size_t bytes = size_t(maxFrameDepth + 1 - kScratchBanks) * kScratchWords * sizeof(int32_t);
    extraBanks = static_cast<int32_t*>(MemoryManager::alloc(bytes, MM_HERE));
    if (extraBanks == nullptr) {
      Fatal("CProgram::pushFrame - out of memory for %d scratch banks\n", maxFrameDepth + 1);
      fail();
      return scratchBanks[kScratchBanks - 1];
    }
    std::memset(extraBanks, 0, bytes);
  }
  return extraBanks + (depth - kScratchBanks) * kScratchWords;
}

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
  currentBlock = &mainBlock;
  while (!ipstack.isEmpty()) {
    CCodeBlock* block = ipstack.pop();
    if (block != nullptr && block != current && block->isOwned()) delete block;
  }
  if (current != nullptr && current->isOwned()) delete current;
}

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

void CProgram::start(uint32_t* image) {
  reset();
  mainBlock.setStart(image);
}

void CProgram::end() {
  dropFrames();
  callDepth = 0;
  scratch = scratchBanks[0];
  mainBlock.finish();
}

const CommandWord* CProgram::run() {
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

int32_t CProgram::getInt32FlagValueFromCrc(ScriptOperand operand) {
  const uint32_t op = uint32_t(operand);
  if (op >= kFirstFlag) return ScriptResolver::flagValue(op);
  if (op >= kFirstLocal) return argstack.getValue(bp + int32_t(op - kFirstLocal));
  if (op >= kFirstArgument) {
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

int32_t CProgram::timerSecondsLeft() const {
  const float left = timerDuration - (MissionClock::now() - timerStart);
  const int32_t seconds = floatToInt(left);
  return seconds > 0 ? seconds : 0;
}

void CProgram::pushFrame() {
  currentBlock->savedBp = bp;
  currentBlock->savedArgTop = argstack.getCount();
  currentBlock->savedCmpTop = cmpstack.getCount();
  ipstack.push(currentBlock);
  ++callDepth;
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
  const int32_t arguments = int32_t(finished->getArgumentCount());
  if (ipstack.isEmpty()) {
    ipstack.pop();  // the fatal report of an empty stack
    fail();
    return;
  }
  if (finished->isOwned()) delete finished;
  currentBlock = ipstack.pop();
  bp = currentBlock->savedBp;
  argstack.setSp(currentBlock->savedArgTop - arguments);
  cmpstack.setSp(currentBlock->savedCmpTop);
  callDepth = callDepth > 0 ? callDepth - 1 : 0;
  scratch = scratchBank(callDepth < maxFrameDepth ? callDepth : maxFrameDepth);
}

bool CProgram::skipNextBlock(CCodeBlock* block) {
  const uint32_t* at = block->next();
  if (at == nullptr || *at != ScriptWords::kBeginBlock) {
    Fatal("CProgram::skipNextBlock - %x found. '{' expected immediately following IF or ELSE\n",
          at != nullptr ? *at : 0u);
    return false;
  }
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

const CommandWord* CProgram::process(CCodeBlock* block) {
  using namespace ScriptWords;
  for (;;) {
    if (counter++ > kCommandGuard) {
      Fatal(
          "CProgram::process (%s) - WARNING! Executed more than 100 mission system \n"
          "commands! Possible infinite loop detected!\n",
          printable(getFunctionName()));
      return fail();
    }
    const uint32_t* at = block->next();
    if (at == nullptr) return nullptr;
    const auto v = [this, at](int i) { return getInt32FlagValueFromCrc(ScriptOperand(at[i])); };
    const auto set = [this, at](int32_t value) { setInt32FlagValueFromCrc(ScriptOperand(at[1]), value); };
    const auto imm = [at](int i) { return int32_t(at[i]); };
    switch (*at) {
      case kAssignFF:
        set(v(2));
        break;
      case kAssignFi:
        set(imm(2));
        break;
      case kAddFFF:
        set(wrapAdd(v(2), v(3)));
        break;
      case kAddFFi:
        set(wrapAdd(v(2), imm(3)));
        break;
      case kSubFFF:
        set(wrapSub(v(2), v(3)));
        break;
      case kSubFFi:
        set(wrapSub(v(2), imm(3)));
        break;
      case kSubFiF:
        set(wrapSub(imm(2), v(3)));
        break;
      case kMulFFF:
        set(wrapMul(v(2), v(3)));
        break;
      case kMulFFi:
        set(wrapMul(v(2), imm(3)));
        break;
      case kDivFFF: {
        const int32_t b = v(2);
        const int32_t c = v(3);
        if (c == 0) {
          Fatal("CProgram::process - CMD__Div_FFF : denominator is 0!\n");
          return fail();
        }
        set(wrapDiv(b, c));
        break;
      }
      case kDivFFi:
        if (imm(3) == 0) {
          Fatal("CProgram::process - CMD__Div_FFi : denominator is 0!\n");
          return fail();
        }
        set(wrapDiv(v(2), imm(3)));
        break;
      case kAndFFF:
        set(v(2) & v(3));
        break;
      case kAndFFi:
        set(v(2) & imm(3));
        break;
      case kOrFFF:
        set(v(2) | v(3));
        break;
      case kOrFFi:
        set(v(2) | imm(3));
        break;
      case kXorFFF:
        set(v(2) ^ v(3));
        break;
      case kXorFFi:
        set(v(2) ^ imm(3));
        break;
      case kAndLogFFF: {
        const int32_t b = v(2);
        const int32_t c = v(3);
        set(b != 0 && c != 0 ? 1 : 0);
        break;
      }
      case kAndLogFFi:
        set(v(2) != 0 && imm(3) != 0 ? 1 : 0);
        break;
      case kOrLogFFF: {
        const int32_t b = v(2);
        const int32_t c = v(3);
        set(b == 0 && c == 0 ? 0 : 1);
        break;
      }
      case kOrLogFFi:
        set(v(2) == 0 && imm(3) == 0 ? 0 : 1);
        break;
      case kCompareFii:
        condition = performCompare(v(1), imm(2), imm(3));
        break;
      case kCompareFiF: {
        const int32_t x = v(1);
        condition = performCompare(x, imm(2), v(3));
        break;
      }
      case kIfF:
        condition = v(1) != 0 ? 1 : 0;
        if (condition == 0 && !skipNextBlock(block)) return fail();
        break;
      case kElse:
        if (condition != 0 && !skipNextBlock(block)) return fail();
        break;
      case kBeginBlock:
        cmpstack.push(condition);
        ++block->scopeDepth;
        break;
      case kEndBlock:
        condition = cmpstack.pop();
        --block->scopeDepth;
        break;
      case kLabel:
        break;
      case kGoto: {
        const uint32_t target = at[1];
        if (target >= block->getCodeWords() - 1 || block->getCodeWords() == 0) {
          Fatal("CProgram::process (CMD__Goto) - jump target %u outside the function (%s)", target,
                printable(getFunctionName()));
          return fail();
        }
        const int32_t labelDepth = int32_t(block->getCode()[target + 1]);
        if (block->scopeDepth < labelDepth) {
          Fatal("CProgram::process (CMD__Goto) - Tried to jump into scope! (%s)", printable(getFunctionName()));
          return fail();
        }
        while (block->scopeDepth > labelDepth) {
          if (cmpstack.isEmpty()) {
            cmpstack.pop();  // the fatal report of an empty stack
            return fail();
          }
          condition = cmpstack.pop();
          --block->scopeDepth;
        }
        block->jumpTo(target);
        break;
      }
      case kPushF:
        argstack.push(v(1));
        break;
      case kPushi:
        argstack.push(imm(1));
        break;
      case kLocali:
        if (bp != argstack.getCount()) {
          Fatal("CProgram::process - bp != sp : argStack corrupted\n");
          return fail();
        }
        argstack.setSp(wrapAdd(argstack.getCount(), imm(1)));
        break;
      case kCallii: {
        if (nestedCalls() >= kMaxCallDepth) {
          // Counted per chain, so a handler or an event on top of a deep
          // chain does not take calls away from it.
          Fatal("CProgram::process (%s) - CMD__Call_ii : calls nested %d deep; a chain may nest at most %d\n",
                printable(getFunctionName()), nestedCalls() + 1, kMaxCallDepth);
          return fail();
        }
        uint32_t* image = ScriptResolver::findFunction(at[1], kCallText, kCallText);
        if (image == nullptr) return fail();
        pushFrame();
        if (failed) return nullptr;
        auto* callee = new (MM_HERE) CCodeBlock(true);
        callee->setStart(image);
        bp = argstack.getCount();
        currentBlock = callee;
        if (const CommandWord* word = process(callee)) return word;
        if (failed) return nullptr;
        popFrame();
        if (failed) return nullptr;
        break;
      }
      case kReturn:
        block->finish();
        break;
      case kReturnF:
        result = v(1);
        block->finish();
        break;
      case kSysRandom:
        // (r * v) / 32767 in 32-bit arithmetic: 0 to v inclusive.
        result = wrapMul(randomNumber(), v(1)) / kRandomMax;
        break;
      case kSysTimerSet:
        timerDuration = float(v(1));
        timerStart = MissionClock::now();
        break;
      case kSysTimerGet:
        result = timerSecondsLeft();
        break;
      case kSysTimerZero:
        result = timerSecondsLeft() == 0 ? 1 : 0;
        break;
      case kSysClock:
        result = flightClock != nullptr ? floatToInt(flightClock()) : 0;
        break;
      case kSysMessage: {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", v(1));
        CPlaqueManager::addMessage("Message", String(text), kMessageSeconds);
        break;
      }
      case kSysPlaySFX: {
        const int32_t sample = v(1);
        if (soundEffectPlayer != nullptr) soundEffectPlayer(sample, kSoundEffectFileType);
        break;
      }
      case kSysPlaySFXObj:
        Fatal("SYS_PlaySFXObj not supported. Tell qelvaro to fix it.");
        return fail();
      case kSysFatal: {
        const int32_t code = v(1);
        Fatal("CProgram::process (%s) - SYS_Fatal (%d) executed\n", printable(getFunctionName()), code);
        return fail();
      }
      default:
        return at;
    }
    if (failed) return nullptr;
  }
}

CProgram::FrameKind CProgram::frameKind(const CCodeBlock* block, uint32_t& index) const {
  index = 0;
  return block == &mainBlock ? kMainFrame : kCallFrame;
}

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
    writeWord(iff, int32_t(block->getName()));
    writeWord(iff, int32_t(block->pc));
    writeWord(iff, block->firstFetch ? 1 : 0);
    writeWord(iff, block->savedBp);
    writeWord(iff, block->savedArgTop);
    writeWord(iff, block->savedCmpTop);
    writeWord(iff, block->scopeDepth);
  }

  iff.insertChunk(kScratchTag, nullptr, 0);
  const int32_t banks = (callDepth < maxFrameDepth ? callDepth : maxFrameDepth) + 1;
  writeWord(iff, banks);
  for (int32_t depth = 0; depth < banks; ++depth) {
    const int32_t* bank = depth < kScratchBanks ? scratchBanks[depth]
                          : extraBanks != nullptr ? extraBanks + (depth - kScratchBanks) * kScratchWords
                                                  : nullptr;
    for (int32_t i = 0; i < kScratchWords; ++i) writeWord(iff, bank != nullptr ? bank[i] : 0);
  }

  iff.insertChunk(kTimerTag, nullptr, 0);
  uint32_t bits;
  std::memcpy(&bits, &timerDuration, sizeof(bits));
  writeWord(iff, int32_t(bits));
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
    if ((kind == kMainFrame) != (i == 0) || (kind == kMainFrame && name != mainBlock.getName()) || !callValuesFit ||
        scopeDepth < 0 || scopeDepth > cmpstack.getCount()) {
      Fatal("CProgram::load - frame %u of %u is broken (at %s)", i, frames,
            iff.describeLocation(location, sizeof(location)));
      return false;
    }
    CCodeBlock* block = frameBlock(kind, index, name);
    if (block == nullptr) return false;
    if (block->getName() != name || pc > block->getCodeWords()) {
      Fatal("CProgram::load - frame %u does not fit function %x (at %s)", i, name,
            iff.describeLocation(location, sizeof(location)));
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
  callDepth = int32_t(frames) - 1;
  scratch = scratchBank(callDepth < maxFrameDepth ? callDepth : maxFrameDepth);
  iff.exitChunk();
  return !failed;
}

bool CProgram::loadScratch(Iff& iff) {
  if (!iff.seek(kScratchTag, Iff::kChunkOnly | Iff::kEnter)) return true;
  char location[128];
  const uint32_t banks = iff.getChunkLength() >= 4 ? iff.readUint32() : 0;
  if (banks > uint32_t(maxFrameDepth) + 1 || banks > uint32_t(iff.getChunkBytesLeft() / (4 * kScratchWords))) {
    Fatal("CProgram::load - scratch banks do not fit (at %s)", iff.describeLocation(location, sizeof(location)));
    return false;
  }
  for (uint32_t depth = 0; depth < banks; ++depth) {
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
  if (!std::isfinite(duration) || !std::isfinite(elapsed)) {
    Fatal("CProgram::load - the timer is not a number (at %s)", iff.describeLocation(location, sizeof(location)));
    return false;
  }
  timerDuration = duration;
  timerStart = MissionClock::now() - elapsed;
  iff.exitChunk();
  return true;
}
