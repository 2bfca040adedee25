// The base of every window on the window stack (screens, menus, the flight
// view). A window is created by its owner and pushed with IoWinManager::push;
// from then on the manager owns it and deletes it when one of its operations
// answers IWR_DELETE_PASS or IWR_DELETE_STOP, or at shutdown. Its destructor
// takes it off the stack and out of the capture, so deleting a window that
// is not on the stack (or is in the middle of a walk) is always safe.
//
// Windows are allocated with the positional new and deleted with delete.
// Main thread only.
#pragma once

#include <cstdint>

struct IoWinEvent;

// What preUpdate, processEvent and update answer to the walk down the stack.
// Any other value stops the walk like IWR_HANDLED and deletes nothing.
enum IoWinResult : int32_t {
  IWR_PASS = 0,         // not handled: the window below is offered it
  IWR_HANDLED = 1,      // handled: the walk stops here
  IWR_DELETE_PASS = 2,  // delete this window, then go on below
  IWR_DELETE_STOP = 3,  // delete this window, then stop
};

class IoWin {
 public:
  // Copies the name (null allowed); the window is not pushed.
  explicit IoWin(const char* name);
  virtual ~IoWin();

  IoWin(const IoWin&) = delete;
  IoWin& operator=(const IoWin&) = delete;

  // The display changed; the base hands the same values to the window below.
  virtual void resize(int oldWidth, int oldHeight, int oldDepth, int newWidth, int newHeight, int newDepth);
  // Before the frame's events are delivered.
  virtual IoWinResult preUpdate();
  virtual IoWinResult processEvent(IoWinEvent* event);
  // Once per frame, after the events.
  virtual IoWinResult update();
  // Only the top window is drawn by the manager; the base draws the window
  // below, so a window that leaves the screen partly uncovered calls it.
  virtual void draw();

  // Frees the old name and keeps a heap copy of the new one (null allowed).
  void setName(const char* name);
  const char* getName() const { return name; }
  // The window directly below on the stack; null for the bottom window and
  // for a window that is not on the stack.
  IoWin* getNext() const { return next; }

 private:
  friend class IoWinManager;

  IoWin* next = nullptr;
  char* name = nullptr;
};
