// The window stack: the one module that owns the pushed windows, queues the
// input events that the input layer posts, and runs the frame's walks down
// the stack. The frame loop calls, in this order, preUpdate, dispatchEvents
// and update (false: the stack is empty and the game ends), then draw
// between the rasterizer's lock and unlock.
//
// Rules callers live by:
// - A pushed window belongs to the manager until it answers IWR_DELETE_PASS
//   or IWR_DELETE_STOP (the manager deletes it), is taken off with unlink
//   (the caller owns it again), or is shut down.
// - Each walk starts at the top and goes down while the windows answer
//   IWR_PASS or IWR_DELETE_PASS. A window may delete or unlink any window,
//   itself included, at any time: a walk in progress goes on with the
//   window that was below it and never calls a destroyed window.
// - Events are delivered one frame after they are posted at the latest: an
//   event posted while dispatching waits for the next frame.
// - The frame steps run only between install and the exit chain's
//   "iowin manager" record. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"
#include "engine/ui/IoWinEvent.h"

class Font;
class LanguageSection;

class IoWinManager {
 public:
  // How long the cursor rests before a tooltip shows.
  static constexpr float kTooltipDelay = 0.5f;
  // Where a tooltip shows, from the cursor.
  static constexpr int32_t kTooltipOffset = 10;
  // The event pool: one event per block.
  static constexpr const char* kEventPoolName = "IoWinManager MBM";
  static constexpr int32_t kEventsPerChunk = 16;

  // Once (a later call does nothing until remove): adds the exit-chain
  // record "iowin manager", makes the event pool and takes the window's
  // character messages as events of type IWE_CHARACTER.
  static void install();
  // The exit-chain function: every window sees one IWE_SHUTDOWN event and is
  // taken off the stack; those answering a delete result are deleted.
  static void remove();
  static bool installed();

  // Links the window on top. During the update walk the new window is
  // updated at once (and deleted when that update asks for it).
  static void push(IoWin* window);
  // Takes the window off the stack without deleting it; nothing when it is
  // not there. It loses the capture if it held it.
  static void unlink(IoWin* window);

  // The capture window is offered every event before the stack. Answers the
  // previous capture, which the caller restores with releaseCapture.
  static IoWin* setCapture(IoWin* window);
  // Only when the window holds the capture, the capture becomes previous.
  static void releaseCapture(IoWin* window, IoWin* previous);

  // Appends an event of the type carrying the cursor position; code and
  // value are 0 for the caller to fill. Never fails.
  static IoWinEvent* postEvent(int32_t type);

  // The frame steps.
  static void preUpdate();
  static void dispatchEvents();
  // False when the stack is empty.
  static bool update();
  // The top window (which may draw those below), the tooltip, the cursor.
  static void draw();

  // The display changed: the top window hears of it first.
  static void resize(int oldWidth, int oldHeight, int oldDepth, int newWidth, int newHeight, int newDepth);

  // A tooltip for this frame; ask again every frame to keep it. Requests
  // are compared by pointer (and index), not by text.
  static void setTooltip(Font* font, const char* text);
  static void setTooltipFromSection(Font* font, LanguageSection* section, int32_t index);

  // The top window, null when the stack is empty.
  static IoWin* stackTop();
  // The capture window, or null.
  static IoWin* capture();

  // The cursor position that events carry and the tooltip follows; the
  // mouse module (Mouse) owns it. setCursorPosition places it without an
  // event (fixtures standing in for a device).
  static void setCursorPosition(int32_t x, int32_t y);
  static int32_t cursorX();
  static int32_t cursorY();

 private:
  friend class IoWin;
  // From the window's destructor: off the stack, out of the capture, and out
  // of every walk in progress.
  static void windowDestroyed(IoWin* window);
};
