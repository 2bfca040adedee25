// CEventProgram: a script program with interrupts. Besides its main
// function it may have one event handler and up to eight event functions.
// Once per frame the owner calls runEventHandler before its normal turn:
// the handler runs to its end and marks events with SYS_EventSet; the
// lowest enabled, set event whose number is below every running event then
// interrupts the program, and runs in later frames until its function ends.
//
//     program.start(main);            // start resets: events come after it
//     program.setEventHandler(handler);
//     program.addEvent(event0);       // enabled when added
//     const CommandWord* word = program.runEventHandler();
//     if (word == nullptr) word = program.run();
//
// Which events run is part of every call frame (pushFrame saves the running
// mask, popFrame restores it). The handler and an event that starts are
// frames on top of the interrupted code, each with a chain of calls of its
// own; each handler run, and the start of an event, gets its own budget of
// the loop guard, as each run does. Main thread only.
#pragma once

#include <cstdint>

#include "game/mission/CProgram.h"

class CEventProgram : public CProgram {
 public:
  static constexpr int32_t kMaxEvents = 8;

  CEventProgram();
  ~CEventProgram() override;

  const CommandWord* process(CCodeBlock* block) override;
  void popFrame() override;
  void pushFrame() override;
  // CProgram::reset, then no events, all masks clear.
  void reset() override;

  // Fatal when a handler is already bound.
  void setEventHandler(uint32_t* image);
  // The next event number; fatal when 8 exist or that block is bound.
  void addEvent(uint32_t* image);

  void enableEvent(int32_t event);
  void disableEvent(int32_t event);
  bool isEnabled(int32_t event) const;
  void setEventTrue(int32_t event);
  bool eventTrue(int32_t event) const;
  // The lowest running event, or the count when none runs.
  int32_t firstRunningEvent() const;

  // Once per frame: answers the owner's command of an event that started,
  // else null.
  const CommandWord* runEventHandler();
  // The handler alone, to its end (its words are dropped).
  void runHandlerOnly();

  int32_t getEventCount() const { return eventCount; }
  uint32_t getEnabledMask() const { return enabledMask; }
  uint32_t getRunningMask() const { return runningMask; }

 protected:
  FrameKind frameKind(const CCodeBlock* block, uint32_t& index) const override;
  CCodeBlock* frameBlock(FrameKind kind, uint32_t index, uint32_t name) override;
  // EVNT: the handler's and the events' functions, the enabled and running
  // masks and the saved running masks of the frames.
  void saveEvents(Iff& iff) const override;
  bool loadEvents(Iff& iff) override;

 private:
  bool inRange(int32_t event) const;
  void runHandlerToEnd();

  CCodeBlock handlerBlock{false};
  TStack<int32_t> returnStack;
  int32_t eventCount = 0;
  CCodeBlock* eventBlocks[kMaxEvents];
  uint32_t enabledMask = 0;
  uint32_t setMask = 0;
  uint32_t runningMask = 0;
};
