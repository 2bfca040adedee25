/*
 * Checks the base window on its own: its name, its default answers and what its destructor undoes.
 * The stack and the log come from the shared fixture, and the manager is used to see the effects
 * of a deletion.
 */
#include "engine/ui/IoWin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine/WatchPointer.h"
#include "engine/ui/IoWinManager.h"
#include "support/TestWindow.h"

namespace {

using IoWinTest = WindowStackTest;

TEST_F(IoWinTest, KeepsACopyOfItsName) {
  char name[] = "menu";
  IoWin window(name);
  // Changing the caller's array must not reach the window.
  name[0] = 'x';
  EXPECT_STREQ(window.getName(), "menu");
  EXPECT_EQ(window.getNext(), nullptr);

  window.setName("other");
  EXPECT_STREQ(window.getName(), "other");
  // The new name is the window's own buffer, so it must not be freed before it is copied.
  window.setName(window.getName());
  EXPECT_STREQ(window.getName(), "other");
  window.setName(nullptr);
  EXPECT_EQ(window.getName(), nullptr);

  IoWin unnamed(nullptr);
  EXPECT_EQ(unnamed.getName(), nullptr);
}

TEST_F(IoWinTest, BaseOperationsPassEverythingOn) {
  IoWin window("w");
  IoWinEvent event;
  EXPECT_EQ(window.preUpdate(), IWR_PASS);
  EXPECT_EQ(window.processEvent(&event), IWR_PASS);
  EXPECT_EQ(window.update(), IWR_PASS);
  // Nothing below: nothing happens.
  window.draw();
  window.resize(640, 480, 2, 800, 600, 2);
}

TEST_F(IoWinTest, DeletionClearsWatchPointersStackPlaceAndCapture) {
  TestWindow* below = TestWindow::make("below", log);
  IoWinManager::push(below);
  TestWindow* window = TestWindow::make("w", log);
  IoWinManager::push(window);
  IoWinManager::setCapture(window);
  WatchPointer watch(static_cast<IoWin*>(window));

  // The destructor alone has to clear the watch pointer, the place on the stack and the capture.
  delete window;

  EXPECT_EQ(watch.get(), nullptr);
  EXPECT_EQ(IoWinManager::stackTop(), below);
  EXPECT_EQ(IoWinManager::capture(), nullptr);
}

TEST_F(IoWinTest, DeletingAWindowOffTheStackLeavesTheStackAlone) {
  TestWindow* onStack = TestWindow::make("on", log);
  IoWinManager::push(onStack);
  IoWinManager::setCapture(onStack);
  // Neither the top nor the capture may change for a window that holds neither.
  delete TestWindow::make("off", log);
  EXPECT_EQ(IoWinManager::stackTop(), onStack);
  EXPECT_EQ(IoWinManager::capture(), onStack);
}

}  // namespace
