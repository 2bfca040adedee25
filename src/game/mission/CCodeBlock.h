// CCodeBlock: a cursor over one compiled script function. A function image
// (the unit of a FUNC chunk) is, in 32-bit words:
//     name CRC, reserved word, argument count n (at most 8),
//     n argument words, code size in bytes, code words
// and the code is a stream of instructions: one CommandWord whose low byte
// is the number of parameter bytes, then its parameter words.
//
// A block points into the code of a CMasterCodeBlock, which checked every
// image it hands out, and must not outlive it. Every fetch with next checks
// that the whole instruction (word and parameters) lies inside the function,
// so the command handlers read their parameters without further checks; a
// fetch that would run past the end is a fatal report. The machine itself
// runs the function's decoded code (getOps), where the master block made
// that check once for every word. Main thread only.
#pragma once

#include <cstdint>

#include "game/mission/ScriptOps.h"

class Iff;

// A script command: the CRC of its name with the low byte replaced by the
// number of parameter bytes. Dispatchers compare whole words.
using CommandWord = uint32_t;
// A parameter that names a value: register, scratch word, argument, local
// or flag (see CProgram).
using ScriptOperand = int32_t;

// Words an instruction occupies: the command word and its parameters.
constexpr uint32_t instructionWords(CommandWord word) { return 1 + (word & 0xffu) / 4; }

class CCodeBlock {
 public:
  static constexpr int32_t kMaxArguments = 8;
  // Words of a function image before its argument words and after them.
  static constexpr uint32_t kImageHeadWords = 3;
  // Bytes of the CBLK chunk of a saved program.
  static constexpr int32_t kSavedSize = 36;

  explicit CCodeBlock(bool ownerFlag);
  CCodeBlock(const CCodeBlock&) = delete;
  CCodeBlock& operator=(const CCodeBlock&) = delete;

  // Binds the block to a checked function image and restarts it. A code
  // size of 0 is fatal "DB : CCodeBlock::setStart - ...".
  void setStart(uint32_t* image);
  // Back to the first instruction: first fetch pending, scope depth and the
  // saved call values 0.
  void restart();
  // The next instruction, or null at the end of the function.
  const uint32_t* next();
  // The instruction at pc, or null when pc is past the end.
  const uint32_t* current() const { return pc < codeWords ? code + pc : nullptr; }
  // The function's name from the series controller's CRC names (may be null).
  const char* functionName() const;

  // CBLK of FORM PROG: the nine words of the block's state.
  void save(Iff& iff) const;
  // Reads words 2 to 8 of an entered CBLK chunk into the fields: the caller
  // has read the name (word 1) and bound the block to that function. The
  // saved owner flag is read and ignored: who deletes a block is not data.
  void load(Iff& iff);

  uint32_t getName() const { return name; }
  uint32_t getArgumentCount() const { return argumentCount; }
  uint32_t getCodeSize() const { return codeSize; }
  uint32_t getCodeWords() const { return codeWords; }
  uint32_t* getCode() const { return code; }
  // The decoded code (ScriptOps); empty when the image is not one a checked
  // CMasterCodeBlock holds.
  const ScriptCode& getDecoded() const { return decoded; }
  uint32_t getReserved() const { return reserved; }
  uint32_t getArgumentWord(int32_t i) const { return argumentWords[i]; }
  bool isBound() const { return codeSize != 0; }
  bool isOwned() const { return ownerFlag != 0; }
  // Ends the function: the next fetch answers null.
  void finish() { pc = codeWords; }
  // Makes the instruction at index current; execution goes on after it.
  void jumpTo(uint32_t index) {
    pc = index;
    firstFetch = 0;
  }

  uint32_t pc = 0;
  uint8_t firstFetch = 1;
  int32_t savedBp = 0;
  int32_t savedArgTop = 0;
  int32_t savedCmpTop = 0;
  int32_t scopeDepth = 0;

 private:
  // Fatal unless the instruction at pc lies wholly inside the code.
  const uint32_t* checked();

  uint32_t name = 0;
  uint32_t* image = nullptr;
  uint32_t* code = nullptr;
  ScriptCode decoded;
  uint32_t codeSize = 0;
  uint32_t codeWords = 0;
  uint32_t reserved = 0;
  uint32_t argumentCount = 0;
  uint32_t argumentWords[kMaxArguments] = {};
  uint8_t ownerFlag;
};
