/*
 * Steps through the words of a script function and saves and restores the position. setStart
 * splits the image into head, arguments and code and must come before any fetch. next moves pc,
 * and checked then tests the instruction found there. While firstFetch is set, the instruction at
 * pc has not been handed out yet.
 */
#include "game/mission/CCodeBlock.h"

#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "game/mission/CMasterCodeBlock.h"
#include "game/mission/ScriptResolver.h"

namespace {

// Writes the low byte first whatever the host's byte order: 0x11223344 becomes 44 33 22 11.
void writeWord(Iff& iff, uint32_t value) {
  uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  iff.insertChunkData(bytes, 4);
}

}  // namespace

CCodeBlock::CCodeBlock(bool ownerFlag) : ownerFlag(ownerFlag ? 1 : 0) {}

void CCodeBlock::setStart(uint32_t* functionImage) {
  image = functionImage;
  name = image[0];
  reserved = image[1];
  argumentCount = image[2];
  for (uint32_t i = 0; i < kMaxArguments; ++i) argumentWords[i] = i < argumentCount ? image[kImageHeadWords + i] : 0;
  // With 2 arguments the size stands in image[5] and the code begins at image[6].
  codeSize = image[kImageHeadWords + argumentCount];
  code = image + kImageHeadWords + argumentCount + 1;
  codeWords = codeSize / 4;
  decoded = CMasterCodeBlock::decodedCode(code);
  if (codeSize == 0) {
    const char* text = ScriptResolver::nameOf(name);
    Fatal("DB : CCodeBlock::setStart - Function %x (%s) has size 0!", name, text ? text : "(null)");
  }
  restart();
}

void CCodeBlock::restart() {
  firstFetch = 1;
  pc = 0;
  scopeDepth = 0;
  savedBp = 0;
  savedArgTop = 0;
  savedCmpTop = 0;
}

const uint32_t* CCodeBlock::checked() {
  if (pc >= codeWords) return nullptr;
  // The subtraction cannot wrap, since pc is below codeWords here. A low byte of 8 means 1 + 2 = 3
  // words, which is fatal when only 2 are left.
  if (instructionWords(code[pc]) > codeWords - pc) {
    Fatal("DB : CCodeBlock::next - instruction %x of function %x runs past the end of its code", code[pc], name);
    pc = codeWords;
    return nullptr;
  }
  return code + pc;
}

const uint32_t* CCodeBlock::next() {
  if (firstFetch) {
    firstFetch = 0;
    return checked();
  }
  if (pc >= codeWords) return nullptr;
  pc += instructionWords(code[pc]);
  return checked();
}

const char* CCodeBlock::functionName() const { return ScriptResolver::nameOf(name); }

void CCodeBlock::save(Iff& iff) const {
  iff.insertChunk(iffTag("CBLK"), nullptr, 0);
  writeWord(iff, name);
  writeWord(iff, pc);
  writeWord(iff, firstFetch ? 1 : 0);
  writeWord(iff, uint32_t(savedBp));
  writeWord(iff, uint32_t(savedArgTop));
  writeWord(iff, uint32_t(savedCmpTop));
  writeWord(iff, ownerFlag ? 1 : 0);
  writeWord(iff, uint32_t(scopeDepth));
  // The ninth word repeats the scope depth and fills the 36 bytes of kSavedSize; load does not
  // read it.
  writeWord(iff, uint32_t(scopeDepth));
}

void CCodeBlock::load(Iff& iff) {
  pc = iff.readUint32();
  firstFetch = iff.readUint32() != 0 ? 1 : 0;
  savedBp = iff.readInt32();
  savedArgTop = iff.readInt32();
  savedCmpTop = iff.readInt32();
  // The owner flag says who deletes the block, which is the block's own
  // business: a saved 1 would have the embedded main block deleted.
  iff.readUint32();
  scopeDepth = iff.readInt32();
}
