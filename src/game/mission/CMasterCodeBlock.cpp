/*
 * Turns the raw bytes of a function chunk into code that can be run, in a fixed order. The
 * constructor copies the words, then walks the images one after another, checking each before its
 * labels are resolved in place. Only after that walk is everything decoded into records and the
 * block linked into decodedBlocks, the list that decodedCode searches. An early return leaves
 * fixedUp at 0, and findFunctionStart refuses such a block. The destructor takes the block off the
 * list before freeing its memory.
 */
#include "game/mission/CMasterCodeBlock.h"

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "game/mission/CCodeBlock.h"
#include "game/mission/CFixupList.h"
#include "game/mission/ScriptWords.h"

namespace {

// Every decoded block, newest first. A program binds a function once per
// start or call, and a game holds a handful of blocks (the series, the
// mission, the rooms), so a list is all the lookup needs.
constinit CMasterCodeBlock* decodedBlocks = nullptr;

}  // namespace

CMasterCodeBlock::CMasterCodeBlock(const void* bytes, int32_t byteCount) {
  if (byteCount <= 0) {
    Fatal("PB: CMasterCodeBlock::CMasterCodeBlock - block_size is 0");
    return;
  }
  size = byteCount;
  words = uint32_t(byteCount) / 4;
  code = static_cast<uint32_t*>(MemoryManager::alloc((words + 1) * sizeof(uint32_t), MM_HERE));
  if (code == nullptr) {
    Fatal("PB: CMasterCodeBlock::CMasterCodeBlock - out of memory (%d bytes)", byteCount);
    words = 0;
    return;
  }
  // Words are little-endian in the file, whatever the processor.
  const auto* in = static_cast<const uint8_t*>(bytes);
  for (uint32_t i = 0; i < words; ++i, in += 4) {
    code[i] = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
  }

  uint32_t offset = 0;
  while (offset < words) {
    const uint32_t length = checkImage(offset);
    if (length == 0) return;
    CCodeBlock block(false);
    block.setStart(code + offset);
    if (!block.isBound()) return;
    scan(block);
    offset += length;
  }
  // Has to come after the loop: decode walks the images by their argument counts and code sizes
  // without checking them again.
  if (!decode()) return;
  fixedUp = 1;
  nextDecoded = decodedBlocks;
  decodedBlocks = this;
}

CMasterCodeBlock::~CMasterCodeBlock() {
  for (CMasterCodeBlock** link = &decodedBlocks; *link != nullptr; link = &(*link)->nextDecoded) {
    if (*link == this) {
      *link = nextDecoded;
      break;
    }
  }
  MemoryManager::free(ops);
  MemoryManager::free(opIndex);
  MemoryManager::free(code);
}

bool CMasterCodeBlock::decode() {
  const size_t indexBytes = (size_t(words) + 1) * sizeof(uint32_t);
  opIndex = static_cast<uint32_t*>(MemoryManager::alloc(indexBytes, MM_HERE));
  if (opIndex == nullptr) {
    Fatal("PB: CMasterCodeBlock::CMasterCodeBlock - out of memory (%d bytes)", int(indexBytes));
    return false;
  }
  // The head words of the functions are never executed: their index says
  // nothing. Laid out first to count the records, then decoded.
  for (uint32_t i = 0; i <= words; ++i) opIndex[i] = 0;
  uint32_t records = 0;
  // The first pass runs with ops still null and yields the record count; the second has the array
  // allocated to that size. Record numbers run on across functions: if the first function yields 5
  // records, the next one starts at 5.
  for (int pass = 0; pass < 2; ++pass) {
    uint32_t next = 0;
    uint32_t offset = 0;
    while (offset < words) {
      const uint32_t arguments = code[offset + 2];
      const uint32_t head = CCodeBlock::kImageHeadWords + arguments + 1;
      const uint32_t codeWords = code[offset + head - 1] / 4;
      next += ScriptOps::decodeFunction(code + offset + head, codeWords, arguments, opIndex + offset + head, ops, next);
      offset += head + codeWords;
    }
    if (pass == 1) break;
    records = next;
    const size_t bytes = size_t(records) * sizeof(ScriptOp);
    ops = static_cast<ScriptOp*>(MemoryManager::alloc(bytes, MM_HERE));
    if (ops == nullptr) {
      Fatal("PB: CMasterCodeBlock::CMasterCodeBlock - out of memory (%d bytes)", int(bytes));
      return false;
    }
  }
  return true;
}

ScriptCode CMasterCodeBlock::decodedCode(const uint32_t* functionCode) {
  const auto at = reinterpret_cast<uintptr_t>(functionCode);
  for (const CMasterCodeBlock* block = decodedBlocks; block != nullptr; block = block->nextDecoded) {
    const auto first = reinterpret_cast<uintptr_t>(block->code);
    // The end is included because a last function without code words starts one past the last
    // word, and opIndex has an entry for that place.
    if (at >= first && at <= first + uintptr_t(block->words) * sizeof(uint32_t)) {
      return ScriptCode{block->ops, block->opIndex + (at - first) / sizeof(uint32_t)};
    }
  }
  return ScriptCode{};
}

// Each check clears the way for the next read: the argument count is read once the fixed head
// fits, the code size once the arguments fit. With 2 arguments the head is kImageHeadWords + 3
// words, the last holding the code size in bytes; a size of 40 adds 10 words to the length.
uint32_t CMasterCodeBlock::checkImage(uint32_t offset) const {
  const uint32_t left = words - offset;
  if (left < CCodeBlock::kImageHeadWords + 1) {
    Fatal("PB: CMasterCodeBlock::CMasterCodeBlock - function image at %d is cut short", int(offset * 4));
    return 0;
  }
  const uint32_t arguments = code[offset + 2];
  if (arguments > uint32_t(CCodeBlock::kMaxArguments)) {
    Fatal("PB: CMasterCodeBlock::CMasterCodeBlock - function %x has %u arguments", code[offset], arguments);
    return 0;
  }
  const uint32_t head = CCodeBlock::kImageHeadWords + arguments + 1;
  if (head > left) {
    Fatal("PB: CMasterCodeBlock::CMasterCodeBlock - function image at %d is cut short", int(offset * 4));
    return 0;
  }
  const uint32_t codeSize = code[offset + head - 1];
  // The head fits in the words left, so codeStart is at most size and the subtraction below cannot
  // wrap.
  const uint64_t codeStart = uint64_t(offset + head) * 4;
  if (codeSize > uint64_t(size) - codeStart) {
    Fatal("PB: CMasterCodeBlock::CMasterCodeBlock - function %x: code size %u runs past the chunk", code[offset],
          codeSize);
    return 0;
  }
  return head + codeSize / 4;
}

// Takes two passes because a goto may come before its label. A label 7 at index 12 inside two open
// blocks gets its operand replaced by the depth 2, and a goto 7 then gets 12. The ids are
// overwritten, so this must run just once per function.
void CMasterCodeBlock::scan(CCodeBlock& block) {
  CFixupList labels;
  uint32_t* words = block.getCode();
  int32_t depth = 0;
  for (const uint32_t* at = block.next(); at != nullptr; at = block.next()) {
    switch (*at) {
      case ScriptWords::kBeginBlock:
        ++depth;
        break;
      case ScriptWords::kEndBlock:
        --depth;
        break;
      case ScriptWords::kLabel:
        labels.add(words[block.pc + 1], block.pc);
        words[block.pc + 1] = uint32_t(depth);
        break;
      default:
        break;
    }
  }
  block.restart();
  for (const uint32_t* at = block.next(); at != nullptr; at = block.next()) {
    if (*at == ScriptWords::kGoto) words[block.pc + 1] = labels.getFixupPtr(words[block.pc + 1]);
  }
}

uint32_t* CMasterCodeBlock::findFunctionStart(uint32_t name) const {
  if (!fixedUp) {
    Fatal("PB: CMasterCodeBlock::findFunctionStart - called before function fixups were done\n");
    return nullptr;
  }
  // Steps from image to image by the lengths checkImage accepted, so the cost grows with the
  // number of functions ahead of the match.
  uint32_t offset = 0;
  while (offset < words) {
    if (code[offset] == name) return code + offset;
    const uint32_t arguments = code[offset + 2];
    const uint32_t head = CCodeBlock::kImageHeadWords + arguments + 1;
    offset += head + code[offset + head - 1] / 4;
  }
  return nullptr;
}
