// CMasterCodeBlock: the code of all functions of one FUNC chunk (a series or
// mission file), copied, checked and with its jump labels resolved once, so
// that a jump costs nothing at run time. Code blocks and programs point into
// it and must not outlive it.
//
// The chunk is untrusted. Construction walks every function image and
// checks that its argument count (at most 8), argument words and code lie
// inside the chunk, that no instruction runs past its function and that
// every jump names a label of its function; a broken chunk is a fatal report
// "PB: CMasterCodeBlock::...", and a block whose check failed (the report
// returned) finds no function.
//
// A checked chunk is then decoded for the machine (ScriptOps), once: a code
// block bound to one of its functions finds that function's decoded code
// with decodedCode. Main thread only.
#pragma once

#include <cstdint>

#include "game/mission/ScriptOps.h"

class CCodeBlock;

class CMasterCodeBlock {
 public:
  // Copies size bytes of FUNC data and fixes up every function. A size of 0
  // is fatal.
  CMasterCodeBlock(const void* bytes, int32_t size);
  ~CMasterCodeBlock();
  CMasterCodeBlock(const CMasterCodeBlock&) = delete;
  CMasterCodeBlock& operator=(const CMasterCodeBlock&) = delete;

  // The first function image of that name CRC, or null. Fatal before the
  // fix-ups are done.
  uint32_t* findFunctionStart(uint32_t name) const;
  int32_t getSize() const { return size; }
  bool fixupsDone() const { return fixedUp != 0; }

  // The decoded code of the function whose first code word is at code;
  // empty (null pointers) when no checked block holds that code.
  static ScriptCode decodedCode(const uint32_t* code);

 private:
  // Checks the image at word offset; answers its length in words, 0 when
  // it is broken (after the fatal report).
  uint32_t checkImage(uint32_t offset) const;
  // Resolves the labels of the function the block is bound to.
  static void scan(CCodeBlock& block);
  // Decodes every function; false (after the fatal report) when out of
  // memory.
  bool decode();

  uint8_t fixedUp = 0;
  uint32_t* code = nullptr;
  int32_t size = 0;
  uint32_t words = 0;
  // The records of every function, and for each word (and one past the
  // last) the number of its record.
  ScriptOp* ops = nullptr;
  uint32_t* opIndex = nullptr;
  // The blocks whose code can be found with opsOf.
  CMasterCodeBlock* nextDecoded = nullptr;
};
