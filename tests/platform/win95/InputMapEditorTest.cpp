/*
 * Tests the editor window, first with events handed to it directly, then through the fixture's
 * frames. Constructing one puts it on top of the IoWinManager stack, so the tests never push it
 * themselves.
 */
#include "platform/win95/InputMapEditor.h"

#include <gtest/gtest.h>

#include "support/InputFixture.h"

namespace {

class InputMapEditorTest : public InputFixture {};

TEST_F(InputMapEditorTest, PushesItselfAndTakesEveryEvent) {
  auto* editor = new (MM_HERE) InputMapEditor;
  EXPECT_EQ(editor, IoWinManager::stackTop());
  EXPECT_STREQ("inputmap editor", editor->getName());
  IoWinEvent event;
  // Code 1 is Escape. Its press is merely handled; only its release, or a shutdown, asks for the
  // window to be deleted.
  const struct {
    int32_t type;
    int32_t code;
    IoWinResult result;
  } cases[] = {
      {IWE_KEY_DOWN, 1, IWR_HANDLED},   {IWE_KEY_UP, 2, IWR_HANDLED},    {IWE_BUTTON_DOWN, 0, IWR_HANDLED},
      {IWE_SHUTDOWN, 0, IWR_DELETE_PASS}, {IWE_KEY_UP, 1, IWR_DELETE_STOP},
  };
  for (const auto& c : cases) {
    event.type = c.type;
    event.code = c.code;
    EXPECT_EQ(c.result, editor->processEvent(&event)) << c.type << " " << c.code;
  }
  EXPECT_EQ(IWR_HANDLED, editor->update());
}

TEST_F(InputMapEditorTest, EscapeReleaseClosesIt) {
  start();
  new (MM_HERE) InputMapEditor;
  input().keyChanged(1, true);
  frame();
  EXPECT_NE(nullptr, IoWinManager::stackTop()->getName());
  EXPECT_STREQ("inputmap editor", IoWinManager::stackTop()->getName());
  input().keyChanged(1, false);
  frame();
  // The fixture's own window is on top again once the editor is gone.
  EXPECT_STREQ("recorder", IoWinManager::stackTop()->getName());
  // The editor took every event: the window below saw none.
  EXPECT_TRUE(seen.empty());
}

}  // namespace
