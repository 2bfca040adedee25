// CProgram: the script virtual machine. Every scripted thing (the series
// and mission programs, space objects, front-end hotspots, the briefing)
// runs compiled functions on it. The machine executes the core command set
// itself (arithmetic, comparisons, braces, jumps, calls, timers, messages,
// sounds) and hands every other command word to its owner:
//
//     const CommandWord* word = program.run();
//     // null: the program has ended. Otherwise the owner executes *word,
//     // reading its parameters at getCurrentInstruction() through
//     // getInt32FlagValueFromCrc, possibly over several frames; the next
//     // run continues after it.
//
// Operands (ScriptOperand, compared unsigned): 0 result register,
// 1 condition register, 2 to 7 illegal (fatal), 8 to 15 scratch words of
// the current call depth, 16 to 23 arguments, 24 to 31 locals, 32 and above
// the flag of that name CRC (through the ScriptResolver).
//
// Arithmetic is 32-bit two's complement and wraps. A run executes at most
// 101 commands (calls included) before the fatal loop guard. A chain of
// calls nests at most 7 deep; every frame (a call, or in an event program
// the handler or an event stacked on the interrupted code) has a scratch
// bank of its own, so a frame never writes the scratch words of a frame
// below it.
//
// Code is untrusted: every stack access, operand and jump is checked, and
// broken code ends in a fatal report; should the report return (the
// fuzzer), the program stops and run answers null until it is reset. What
// the code alone decides (an instruction's length and command, where its
// operands live, a jump's landing) was checked and decoded once when its
// CMasterCodeBlock loaded (ScriptOps); a command checks only what depends on
// the program's state. Main thread only.
#pragma once

#include <cstdint>

#include "game/mission/CCodeBlock.h"
#include "game/mission/TStack.h"

class Iff;
struct ScriptOp;

class CProgram {
 public:
  // Banks every program has: one per call depth 0 to 7.
  static constexpr int32_t kScratchBanks = 8;
  static constexpr int32_t kScratchWords = 8;
  // Calls one chain may nest: the main function's, and in an event program
  // the handler's and each event's, each counted from its own start.
  static constexpr int32_t kMaxCallDepth = kScratchBanks - 1;
  // Commands one run may execute before the loop guard.
  static constexpr int32_t kCommandGuard = 100;
  static constexpr float kMessageSeconds = 3.0f;
  static constexpr int32_t kSoundEffectFileType = 10;

  // Where SYS_Clock reads the flight clock in seconds (null: 0) and how
  // SYS_PlaySFX plays a sound effect once (null: silence); the flight world
  // and the sound layer set them.
  using FlightClock = float (*)();
  using SoundEffectPlayer = void (*)(int32_t sample, int32_t fileType);
  static void setFlightClock(FlightClock clock);
  static void setSoundEffectPlayer(SoundEffectPlayer player);

  CProgram();
  virtual ~CProgram();
  CProgram(const CProgram&) = delete;
  CProgram& operator=(const CProgram&) = delete;

  // Executes the block's commands until one is not the machine's (answered)
  // or the block ends (null).
  virtual const CommandWord* process(CCodeBlock* block);
  virtual void popFrame();
  virtual void pushFrame();
  // Back to the start of the main function with empty stacks; the condition
  // register, the timer duration and the scratch banks keep their values.
  virtual void reset();

  // Resets and binds the main block to a checked function image.
  void start(uint32_t* image);
  // Ends the program where it stands: every frame dropped, the main block at
  // the end of its code, so run answers null.
  void end();
  const CommandWord* run();
  // The instruction at the current block's pc (the owner's command after a
  // run answered one), or null.
  const CommandWord* getCurrentInstruction() const;
  const char* getFunctionName() const;

  int32_t getInt32FlagValueFromCrc(ScriptOperand operand);
  void setInt32FlagValueFromCrc(ScriptOperand operand, int32_t value);

  // FORM PROG: the main block (CBLK), bp, the comparison and argument
  // stacks and the two registers, then what a program waiting inside a
  // called function or an event needs to resume there: the frames (FRMS),
  // the scratch banks (SCRT), the timer (TIMR) and, for an event program,
  // its events (EVNT). Readers of the first six blocks alone still read the
  // file; a file without the last four loads as a program in its main block.
  void save(Iff& iff) const;
  // Reads the next FORM PROG of the current level into an emptied program
  // (reset first), rebinding every block through the resolver. Broken data
  // is a fatal report ("CProgram::load - ...").
  void load(Iff& iff);

  // compare(x, type, y): 0 =, 1 !=, 2 <, 3 <=, 4 >, 5 >=; others fatal.
  static int32_t performCompare(int32_t x, int32_t type, int32_t y);

  // Frames on the main block: calls, and the handler and event frames.
  int32_t getCallDepth() const { return callDepth; }
  int32_t getBp() const { return bp; }
  int32_t getArgCount() const { return argstack.getCount(); }
  int32_t getCmpCount() const { return cmpstack.getCount(); }
  int32_t getIpCount() const { return ipstack.getCount(); }
  int32_t getCommandCount() const { return counter; }
  const CCodeBlock* getCurrentBlock() const { return currentBlock; }
  bool hasFailed() const { return failed != 0; }
  // The main block is bound to a function.
  bool hasCode() const { return mainBlock.isBound(); }

 protected:
  // A program whose frames may stack deeper than its calls (an event
  // program's handler and events, each with its own chain of calls).
  explicit CProgram(int32_t maxFrameDepth);

  // Skips the brace block that must follow an if or else.
  bool skipNextBlock(CCodeBlock* block);
  // The stop after a fatal report that returned.
  const CommandWord* fail() {
    failed = 1;
    return nullptr;
  }
  // Whole seconds left on the program timer, never negative.
  int32_t timerSecondsLeft() const;
  // Deletes the current block and every saved caller that a call created.
  void dropFrames();

  // What a saved frame's code block is: the main block, a block a call
  // created, or (event programs) the handler or an event's block.
  enum FrameKind : uint32_t { kMainFrame = 0, kCallFrame = 1, kHandlerFrame = 2, kEventFrame = 3 };
  virtual FrameKind frameKind(const CCodeBlock* block, uint32_t& index) const;
  // The block of a saved frame of the kind (a call's block is made and bound
  // to the function named); null after a fatal report.
  virtual CCodeBlock* frameBlock(FrameKind kind, uint32_t index, uint32_t name);
  // The event program's EVNT chunk, written and read before the frames.
  virtual void saveEvents(Iff&) const {}
  virtual bool loadEvents(Iff&) { return true; }
  // The optional chunks of load; each answers false after a fatal report.
  bool loadFrames(Iff& iff);
  bool loadScratch(Iff& iff);
  bool loadTimer(Iff& iff);
  // Calls the current chain has open: the blocks a call created, from the
  // current one down to the main, handler or event block that began it.
  int32_t nestedCalls() const;
  // The scratch bank of a frame depth; the banks past the first eight are
  // made when a frame first reaches them.
  int32_t* scratchBank(int32_t depth);

  CCodeBlock* currentBlock;
  CCodeBlock mainBlock{false};
  int32_t bp = 0;
  TStack<CCodeBlock*> ipstack{"ipstack"};
  TStack<int32_t> cmpstack{"cmpstack"};
  TStack<int32_t> argstack{"argstack"};
  int32_t result = 0;
  int32_t condition = 0;
  int32_t callDepth = 0;
  int32_t* scratch;
  int32_t scratchBanks[kScratchBanks][kScratchWords] = {};
  int32_t maxFrameDepth;
  int32_t* extraBanks = nullptr;
  int32_t counter = 0;
  float timerStart = 0.0f;
  float timerDuration = 0.0f;
  uint8_t failed = 0;

 private:
  // What the operands of the running function reach (the scratch bank, the
  // argstack and bp), held by process while no command changes them.
  struct OperandView;
  OperandView operandView();
  // A decoded operand (ScriptOps slot) of the instruction at ip of block:
  // read and written at once where the slot says, and through
  // getInt32FlagValueFromCrc and setInt32FlagValueFromCrc, with their
  // reports, where the operand is a flag, illegal, or off the live stack.
  int32_t readSlot(int32_t slot, const OperandView& view, const CCodeBlock* block, const ScriptOp* ip);
  void writeSlot(int32_t slot, const OperandView& view, const CCodeBlock* block, const ScriptOp* ip, int32_t value);
  int32_t readSlotSlowly(int32_t slot, const CCodeBlock* block, const ScriptOp* ip);
  void writeSlotSlowly(int32_t slot, const CCodeBlock* block, const ScriptOp* ip, int32_t value);
  // A jump's way out of the brace blocks down to a label's depth, as the
  // skipped closing braces would have done; false after a fatal report.
  bool leaveScopes(CCodeBlock* block, int32_t depth);
  // The loop guard's fatal report, and the stop.
  const CommandWord* guardReport();
};
