// ScriptOps: the script machine's decoded form of a function's code, made
// once when a CMasterCodeBlock loads its chunk, so that executing a command
// costs no bounds check, no search for its word, no operand decoding, and a
// fetch is one step to the next record.
//
// A function's records come in the order execution meets them: the
// instruction stream from the first word, then the function's end. A saved
// program may resume at any word index, so every other word (one inside an
// instruction's parameters) gets a record too, placed after the end and
// followed by a link to the record of the word where it goes on. An index
// maps each word (and the end, codeWords) to its record. The code words stay
// as they are: the owner reads its command's parameters there, and pc, saved
// programs and every report keep speaking of word indexes.
//
// What the decoding decides depends only on the fixed-up code, which is
// constant afterwards: an instruction's command, whether it fits in its
// function, where its value operands live and where a jump lands.
// Everything that depends on the program's state (the stacks, bp, the scope
// depth, the flags) is still checked when the command runs. Main thread
// only.
#pragma once

#include <cstdint>

// Every operation of the decoded code. The order is the order of the
// dispatch table in CProgram::process; the first, 0, is the end of a
// function (a zeroed array is all ends).
// clang-format off
#define SCRIPT_OPS(X)                                                                          \
  X(End) X(Link) X(RunsPast) X(Owner)                                                          \
  X(AssignFF) X(AssignFi) X(AddFFF) X(AddFFi) X(SubFFF) X(SubFFi) X(SubFiF) X(MulFFF) X(MulFFi) \
  X(DivFFF) X(DivFFi) X(AndFFF) X(AndFFi) X(OrFFF) X(OrFFi) X(XorFFF) X(XorFFi)                \
  X(AndLogFFF) X(AndLogFFi) X(OrLogFFF) X(OrLogFFi) X(CompareFii) X(CompareFiF)                \
  X(IfF) X(Else) X(BeginBlock) X(EndBlock) X(Label) X(Goto) X(GotoPastEnd) X(GotoOutside)      \
  X(PushF) X(Pushi) X(Locali) X(Callii) X(Return) X(ReturnF)                                   \
  X(SysRandom) X(SysTimerSet) X(SysTimerGet) X(SysTimerZero) X(SysClock) X(SysMessage)         \
  X(SysPlaySFX) X(SysPlaySFXObj) X(SysFatal)
// clang-format on

namespace ScriptOps {

enum Code : uint8_t {
#define SCRIPT_OP_ENUM(name) k##name,
  SCRIPT_OPS(SCRIPT_OP_ENUM)
#undef SCRIPT_OP_ENUM
      kCodeCount
};

// Where a value operand lives, in the low three bits of a slot; the rest of
// the slot (signed) is the offset there.
enum SlotKind : int32_t {
  // An argstack entry, bp + offset: a local (0 to 7) or an argument (minus
  // the function's argument count, plus 0 to 7). Checked against the live
  // entries when used.
  kFrameSlot = 0,
  // Word offset of the current scratch bank.
  kScratchSlot = 1,
  kResultSlot = 2,
  kConditionSlot = 3,
  // A flag, or an illegal operand: the offset is the parameter's position in
  // the instruction, where the machine reads the operand itself.
  kOtherSlot = 4,
};
constexpr int32_t kSlotKindBits = 3;
constexpr int32_t kSlotKindMask = (1 << kSlotKindBits) - 1;

constexpr int32_t slot(SlotKind kind, int32_t offset) { return int32_t(uint32_t(offset) << kSlotKindBits) | kind; }
constexpr SlotKind slotKind(int32_t slot) { return SlotKind(slot & kSlotKindMask); }
constexpr int32_t slotOffset(int32_t slot) { return slot >> kSlotKindBits; }

// The slot of operand value `operand`, parameter `position` of an
// instruction of a function with `arguments` arguments.
int32_t operandSlot(uint32_t operand, uint32_t position, uint32_t arguments);

}  // namespace ScriptOps

// One decoded instruction. a, b and c are its parameters in order, each a
// slot (for an F parameter) or the immediate itself. A jump holds the
// records of its label and of the instruction after it, and the label's
// scope depth; a link the record where execution goes on.
struct ScriptOp {
  uint8_t code = ScriptOps::kEnd;
  uint8_t spare[3] = {};
  // The word index of the instruction in its function.
  uint32_t pc = 0;
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
};

// A function's decoded code: the records of its code block and, for each
// word index 0 to codeWords, the number of its record there.
struct ScriptCode {
  const ScriptOp* ops = nullptr;
  const uint32_t* index = nullptr;
};

namespace ScriptOps {

// Lays out and decodes a fixed-up function of codeWords code words whose
// records begin at number first: fills index[0] to index[codeWords] and,
// unless ops is null (a count), the records. Answers the records used.
uint32_t decodeFunction(const uint32_t* code, uint32_t codeWords, uint32_t arguments, uint32_t* index, ScriptOp* ops,
                        uint32_t first);

}  // namespace ScriptOps
