/*
 * Supplies the default behaviour of a stacked window: preUpdate, processEvent and update answer
 * IWR_PASS, while resize and draw forward down the chain through next.
 */
#include "engine/ui/IoWin.h"

#include "engine/engine/MemoryManager.h"
#include "engine/engine/StrDup.h"
#include "engine/engine/WatchPointer.h"
#include "engine/ui/IoWinManager.h"

IoWin::IoWin(const char* name) : next(nullptr), name(strDup(name)) {}

IoWin::~IoWin() {
  // The name and the link below are still intact while these two calls run.
  WatchPointer::objectDeleted(this);
  IoWinManager::windowDestroyed(this);
  MemoryManager::free(name);
  name = nullptr;
  next = nullptr;
}

void IoWin::resize(int oldWidth, int oldHeight, int oldDepth, int newWidth, int newHeight, int newDepth) {
  if (next) next->resize(oldWidth, oldHeight, oldDepth, newWidth, newHeight, newDepth);
}

IoWinResult IoWin::preUpdate() {
  return IWR_PASS;
}

IoWinResult IoWin::processEvent(IoWinEvent*) {
  return IWR_PASS;
}

IoWinResult IoWin::update() {
  return IWR_PASS;
}

void IoWin::draw() {
  // The recursion ends at the window whose next is null, which draws nothing by default.
  if (next) next->draw();
}

void IoWin::setName(const char* newName) {
  // Copy first: the new name may be the old one.
  char* copy = strDup(newName);
  MemoryManager::free(name);
  name = copy;
}
