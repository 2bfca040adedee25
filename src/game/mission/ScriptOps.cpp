/*
 * Turns a function's code words into ScriptOp records in two steps: decodeFunction first gives
 * every word index a record number, then decodeAt fills the records, because jumps and links need
 * the numbers of words further on. kForms ties each core word to its operation and parameter
 * string, and operandSlot packs an F operand into one integer. The first step can run alone to
 * count the records, so a caller can size its array before a second call fills it.
 */
#include "game/mission/ScriptOps.h"

#include "game/mission/CCodeBlock.h"
#include "game/mission/ScriptWords.h"

namespace ScriptOps {

namespace {

// Operand values fall into bands of eight: 8 to 15 scratch, 16 to 23 arguments, 24 to 31 locals,
// then flags from 32 up. Below 8 only 0 and 1 get a slot kind of their own.
constexpr uint32_t kFirstScratch = 8;
constexpr uint32_t kFirstArgument = 16;
constexpr uint32_t kFirstLocal = 24;
constexpr uint32_t kFirstFlag = 32;

// A core word, its operation and its parameters in order: F an operand
// (decoded to a slot), i an immediate (kept as it is).
struct Form {
  uint32_t word;
  Code code;
  // At most three letters, since decodeAt has only a, b and c to fill.
  const char* parameters;
};

constexpr Form kForms[] = {
    {ScriptWords::kAssignFF, kAssignFF, "FF"},
    {ScriptWords::kAssignFi, kAssignFi, "Fi"},
    {ScriptWords::kAddFFF, kAddFFF, "FFF"},
    {ScriptWords::kAddFFi, kAddFFi, "FFi"},
    {ScriptWords::kSubFFF, kSubFFF, "FFF"},
    {ScriptWords::kSubFFi, kSubFFi, "FFi"},
    {ScriptWords::kSubFiF, kSubFiF, "FiF"},
    {ScriptWords::kMulFFF, kMulFFF, "FFF"},
    {ScriptWords::kMulFFi, kMulFFi, "FFi"},
    {ScriptWords::kDivFFF, kDivFFF, "FFF"},
    {ScriptWords::kDivFFi, kDivFFi, "FFi"},
    {ScriptWords::kAndFFF, kAndFFF, "FFF"},
    {ScriptWords::kAndFFi, kAndFFi, "FFi"},
    {ScriptWords::kOrFFF, kOrFFF, "FFF"},
    {ScriptWords::kOrFFi, kOrFFi, "FFi"},
    {ScriptWords::kXorFFF, kXorFFF, "FFF"},
    {ScriptWords::kXorFFi, kXorFFi, "FFi"},
    {ScriptWords::kAndLogFFF, kAndLogFFF, "FFF"},
    {ScriptWords::kAndLogFFi, kAndLogFFi, "FFi"},
    {ScriptWords::kOrLogFFF, kOrLogFFF, "FFF"},
    {ScriptWords::kOrLogFFi, kOrLogFFi, "FFi"},
    {ScriptWords::kCompareFii, kCompareFii, "Fii"},
    {ScriptWords::kCompareFiF, kCompareFiF, "FiF"},
    {ScriptWords::kIfF, kIfF, "F"},
    {ScriptWords::kElse, kElse, ""},
    {ScriptWords::kBeginBlock, kBeginBlock, ""},
    {ScriptWords::kEndBlock, kEndBlock, ""},
    {ScriptWords::kLabel, kLabel, "i"},
    {ScriptWords::kGoto, kGoto, "i"},
    {ScriptWords::kPushF, kPushF, "F"},
    {ScriptWords::kPushi, kPushi, "i"},
    {ScriptWords::kLocali, kLocali, "i"},
    {ScriptWords::kCallii, kCallii, "ii"},
    {ScriptWords::kReturn, kReturn, ""},
    {ScriptWords::kReturnF, kReturnF, "F"},
    {ScriptWords::kSysRandom, kSysRandom, "F"},
    {ScriptWords::kSysTimerSet, kSysTimerSet, "F"},
    {ScriptWords::kSysTimerGet, kSysTimerGet, ""},
    {ScriptWords::kSysTimerZero, kSysTimerZero, ""},
    {ScriptWords::kSysClock, kSysClock, ""},
    {ScriptWords::kSysMessage, kSysMessage, "F"},
    {ScriptWords::kSysPlaySFX, kSysPlaySFX, "F"},
    {ScriptWords::kSysPlaySFXObj, kSysPlaySFXObj, "F"},
    {ScriptWords::kSysFatal, kSysFatal, "F"},
};
// Compares lengths, so a word added to kCoreSet without a row in kForms stops the build.
static_assert(sizeof(kForms) / sizeof(kForms[0]) == sizeof(ScriptWords::kCoreSet) / sizeof(ScriptWords::kCoreSet[0]),
              "every core word has its decoded form");

constexpr bool formsFitTheirWords() {
  for (const Form& form : kForms) {
    uint32_t count = 0;
    while (form.parameters[count] != 0) ++count;
    // The extra one is the command word itself: FFi must give 1 + 3 = 4 words. decodeAt relies on
    // this, because its single length check then covers each parameter it reads.
    if (instructionWords(form.word) != 1 + count) return false;
  }
  return true;
}
static_assert(formsFitTheirWords(), "a core word's parameter bytes are its parameters");

const Form* formOf(uint32_t word) {
  for (const Form& form : kForms) {
    if (form.word == word) return &form;
  }
  return nullptr;
}

}  // namespace

// The tests run from the highest band down, so each needs only a lower bound. With 3 arguments,
// operand 17 becomes frame offset 1 - 3 = -2, while operand 26 becomes frame offset 2.
int32_t operandSlot(uint32_t operand, uint32_t position, uint32_t arguments) {
  if (operand >= kFirstFlag) return slot(kOtherSlot, int32_t(position));
  if (operand >= kFirstLocal) return slot(kFrameSlot, int32_t(operand - kFirstLocal));
  if (operand >= kFirstArgument) return slot(kFrameSlot, int32_t(operand - kFirstArgument) - int32_t(arguments));
  if (operand >= kFirstScratch) return slot(kScratchSlot, int32_t(operand - kFirstScratch));
  if (operand == 0) return slot(kResultSlot, 0);
  if (operand == 1) return slot(kConditionSlot, 0);
  return slot(kOtherSlot, int32_t(position));
}

namespace {

// The record of the instruction at pc, with index already laid out.
void decodeAt(const uint32_t* code, uint32_t codeWords, uint32_t arguments, const uint32_t* index, uint32_t pc,
              ScriptOp& op) {
  op = ScriptOp{};
  op.pc = pc;
  const uint32_t words = instructionWords(code[pc]);
  // Must come before any parameter is read. An instruction that ends exactly at codeWords still
  // fits.
  if (words > codeWords - pc) {
    op.code = kRunsPast;
    return;
  }
  const Form* form = formOf(code[pc]);
  if (form == nullptr) {
    op.code = kOwner;
    return;
  }
  op.code = form->code;
  int32_t* fields[3] = {&op.a, &op.b, &op.c};
  for (uint32_t i = 0; form->parameters[i] != 0; ++i) {
    const uint32_t parameter = code[pc + 1 + i];
    *fields[i] = form->parameters[i] == 'F' ? operandSlot(parameter, i + 1, arguments) : int32_t(parameter);
  }
  if (form->code != kGoto) return;
  // The target and the label's depth are fixed once the function is fixed
  // up: only the scope check against the running depth is left. The label
  // counts as fetched, so execution goes on after it.
  const uint32_t target = uint32_t(op.a);
  // The word after the target is read below, so a target can be codeWords - 2 at most: with 10
  // words, 8 passes and 9 does not. Field a keeps the raw word index in this case.
  if (target >= codeWords - 1) {
    op.code = kGotoOutside;
    return;
  }
  const uint32_t after = target + instructionWords(code[target]);
  op.a = int32_t(index[target]);
  op.b = int32_t(code[target + 1]);
  if (after > codeWords) {
    op.code = kGotoPastEnd;
    // index stops at codeWords, so c holds a word index here instead of a record number. Landing
    // exactly on codeWords is no error and gives the end record.
    op.c = int32_t(after);
  } else {
    op.c = int32_t(index[after]);
  }
}

}  // namespace

uint32_t decodeFunction(const uint32_t* code, uint32_t codeWords, uint32_t arguments, uint32_t* index, ScriptOp* ops,
                        uint32_t first) {
  constexpr uint32_t kUnplaced = ~0u;
  for (uint32_t pc = 0; pc <= codeWords; ++pc) index[pc] = kUnplaced;
  // Record numbers count from the start of the caller's whole array, so ops must point at that
  // start and not at this function's first record.
  uint32_t next = first;
  // The stream, as execution follows it from the first word; it stops at
  // an instruction that runs past the end (which is fatal when fetched).
  for (uint32_t pc = 0; pc < codeWords;) {
    index[pc] = next++;
    const uint32_t words = instructionWords(code[pc]);
    if (words > codeWords - pc) break;
    pc += words;
  }
  // With first 0 and four words, a three-word kAssignFi and then kReturn, words 0 and 3 get
  // records 0 and 1, the end gets 2, and words 1 and 2 are numbered from 3.
  const uint32_t end = next++;
  index[codeWords] = end;
  // Every other word, each with its link unless it runs past the end.
  for (uint32_t pc = 0; pc < codeWords; ++pc) {
    if (index[pc] != kUnplaced) continue;
    index[pc] = next++;
    if (instructionWords(code[pc]) <= codeWords - pc) ++next;
  }
  if (ops == nullptr) return next - first;

  for (uint32_t pc = 0; pc < codeWords; ++pc) {
    decodeAt(code, codeWords, arguments, index, pc, ops[index[pc]]);
    // Numbers above end belong to words outside the stream; a stream record's successor is simply
    // the next record. The condition must match the one that reserved the extra number above, or a
    // link would overwrite another word's record.
    if (index[pc] > end && ops[index[pc]].code != kRunsPast) {
      ScriptOp& link = ops[index[pc] + 1];
      link = ScriptOp{};
      link.code = kLink;
      link.pc = pc;
      link.a = int32_t(index[pc + instructionWords(code[pc])]);
    }
  }
  ops[end] = ScriptOp{};
  ops[end].pc = codeWords;
  return next - first;
}

}  // namespace ScriptOps
