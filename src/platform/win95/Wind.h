// The program's one window: its message handling, the per-frame message
// pump, the activity state that pauses the game while it is in the
// background, the popup debug menu, the keyboard hook and the cursor-mode
// stack. The window itself is opened through the host (by the rasterizer's
// start-up); its Create message reaches windowProc through the pump.
//
// Main thread only. Wind::createWindow must run before any report is made.
#pragma once

#include <cstdint>

#include "host/Display.h"
#include "host/Events.h"
#include "host/Menu.h"
#include "platform/win95/DebugMenu.h"

namespace Wind {

// The window's class name, also its title.
constexpr const char* kClassName = "Velmorin: Keldrane";

// Activity states: the clock turns resumed back into running at the next
// frame, so the pause does not count as a frame.
constexpr int32_t kRunning = 0;
constexpr int32_t kPaused = 1;
constexpr int32_t kResumed = 2;

// Cursor-mode bits: the joystick drives the cursor, the keyboard does.
constexpr int32_t kCursorJoystick = 1;
constexpr int32_t kCursorKeyboard = 2;
// Entries of the cursor-mode stack, the base entry (mode 0) included.
constexpr int32_t kCursorModeDepth = 8;

// Hides the cursor, clears the activation flags, creates the reporters' lock
// and records the main thread and the instance.
void createWindow(void* instance);

// The per-frame pump; false once the quit flag is set. While the game is in
// the background it waits inside, and returns when it is active again.
bool processMessages();
// Handles one window message (everything except Quit, which the pump takes).
void windowProc(const host::Message& message);
// Keeps system keys from taking the display away: the keyboard is grabbed
// while the display is held and the hook is installed.
void keyboardHook();
void installKeyboardHook();
void removeKeyboardHook();

// Fills the menu from the table, starting at the row; returns the end row
// that stopped it.
const DebugMenuRow* buildDebugMenu(host::Menu* menu, const DebugMenuRow* row);
// Shows the popup menu now, or at the next pump when it cannot be shown.
void trackDebugMenu();
// The popup menu os::install builds; Wind owns it from then on.
void setPopupMenu(host::Menu* menu);
host::Menu* popupMenu();
bool popupRequested();
// Tests: a stand-in for the rasterizer's answer whether a popup can be
// shown now (null: ask the current GL; none answers yes).
void setCanShowPopup(bool (*canShowPopup)());
// The rasterizer re-creates its window: the next Create message is taken up
// as the main window afresh.
void forgetMainWindow();

// Screens push a mode when they open and pop it when they close; at most
// kCursorModeDepth - 1 pushes deep.
void pushCursorMode(int32_t mode);
void popCursorMode();
// The mode applied last.
int32_t cursorMode();

// What the debug menu's screen items call with the screen's number (the
// game installs it; null: the items do nothing).
void setScreenOpener(void (*opener)(int32_t screen));

// Where character messages go; the window stack posts them as events of
// type 7. Null drops them.
void setCharacterHandler(void (*handler)(int32_t character));

int32_t activityState();
void setActivityState(int32_t state);

int32_t quitFlag();
int32_t exitCode();
// Sets the quit flag (a game screen's quit, the empty window stack); the
// exit code stays as it is.
void requestQuit();
void clearQuit();

bool windowActive();
bool appActive();
bool displayHeld();
bool hasMainWindow();
host::CursorShape currentCursor();
host::CursorShape arrowCursor();
// Takes the system arrow for the frame; the current cursor becomes none.
void loadArrowCursor();
void* instance();

}  // namespace Wind
