/*
 * Pumps the host's window messages once per frame and turns them into state shared through one
 * record, wind. A pump retries a pending debug menu, drains the queue, then compares the
 * activation flags with displayHeld to take or release the display. Losing activation keeps the
 * game waiting inside the pump until both flags are set again or a quit arrives. Around that sit
 * the popup menu built from a row table, the keyboard grab that follows displayHeld, and the stack
 * of cursor modes handed to the input devices.
 */
#include "platform/win95/Wind.h"

#include <memory>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "host/Platform.h"
#include "platform/win95/Dinput.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/MonoDebug.h"
#include "platform/win95/SoundManager.h"
#include "platform/win95/Streamer.h"

namespace {

// windowActive and appActive say what the messages reported, displayHeld what the pump last did
// about it; a difference between them triggers a switch. The cursor-mode stack starts at index 0
// with mode 0 as its base.
struct WindState {
  void* instance = nullptr;
  bool mainWindow = false;
  bool windowActive = false;
  bool appActive = false;
  bool displayHeld = false;
  int32_t activityState = Wind::kRunning;
  int32_t quitFlag = 0;
  int32_t exitCode = 0;
  host::CursorShape currentCursor = host::CursorShape::None;
  host::CursorShape arrowCursor = host::CursorShape::None;
  host::Menu* popupMenu = nullptr;
  bool popupRequest = false;
  bool keyboardHookInstalled = false;
  int32_t cursorModes[Wind::kCursorModeDepth] = {};
  int32_t cursorModeIndex = 0;
  int32_t appliedCursorMode = 0;
  bool (*canShowPopup)() = nullptr;
  void (*characterHandler)(int32_t) = nullptr;
  void (*screenOpener)(int32_t) = nullptr;
};

constinit WindState wind;

// The rasterizer decides, unless a stand-in answer was set.
bool canShowPopup() {
  if (wind.canShowPopup) return wind.canShowPopup();
  GL* gl = GL::current();
  return !gl || gl->canShowPopup();
}

void activateRasterizer(bool active) {
  if (GL* gl = GL::current()) gl->activate(active);
}

// The input devices take the cursor mode (the joystick and keyboard bits).
void applyCursorMode(int32_t mode) {
  wind.appliedCursorMode = mode;
  dinput::setEnable(mode);
}

void systemCommand(int32_t command) {
  switch (command) {
    // In a window the close button is how a player ends the game.
    case host::kSysCommandClose:
      host::platform().events().postMessage({host::MessageType::Quit, 0, 0, 0});
      break;
    case host::kSysCommandScreenSave:
    case host::kSysCommandMonitorPower:
      break;
    case host::kSysCommandMinimize:
      host::platform().display().minimizeWindow();
      break;
    case host::kSysCommandMove:
      // The host window is moved by its own frame.
      break;
    default:
      break;
  }
}

void command(int32_t id) {
  if (id == host::kSysCommandMove || id == host::kSysCommandMinimize) {
    systemCommand(id);
    return;
  }
  // The print, flag and key items carry no action.
  if (id >= DebugMenu::kPrintBase && id < DebugMenu::kExitId) return;
  switch (id) {
    case DebugMenu::kExitId:
      host::platform().events().postMessage({host::MessageType::Quit, 0, 0, 0});
      break;
    case DebugMenu::kClearMonoId:
      MonoDebug::clearScreen();
      break;
    case DebugMenu::kMonoNewLineId:
      MonoDebug::print("\n");
      break;
    case DebugMenu::kPlayMusicId:
      Streamer::play();
      break;
    default:
      if (id >= DebugMenu::kScreenBase && id < DebugMenu::kScreenBase + DebugMenu::kScreenCount &&
          wind.screenOpener != nullptr)
        wind.screenOpener(id - DebugMenu::kScreenBase);
      break;
  }
}

void takeMessage(const host::Message& message) {
  // Quit is taken here because it carries the exit code; the flag it sets ends the pump's loop
  // even while the game is paused.
  if (message.type == host::MessageType::Quit) {
    wind.quitFlag = 1;
    wind.exitCode = message.param;
    return;
  }
  Wind::windowProc(message);
}

void setDisplayHeld(bool held) {
  // Set before keyboardHook runs, which reads it to decide between grabbing and releasing the
  // keyboard.
  wind.displayHeld = held;
  Wind::keyboardHook();
}

}  // namespace

void Wind::createWindow(void* instance) {
  host::platform().display().setCursor(host::CursorShape::None);
  wind.windowActive = false;
  wind.appActive = false;
  wind.displayHeld = false;
  initReporters();
  wind.instance = instance;
  // Processor faults are turned into the exception path by the host's crash
  // guard, which program entry installs; the host needs no window class.
}

bool Wind::processMessages() {
  host::Platform& platform = host::platform();
  host::Events& events = platform.events();
  host::Display& display = platform.display();
  events.beginPump();

  if (wind.popupRequest) trackDebugMenu();

  // An active game passes through once. A paused one waits for a message, drains the rest and
  // tests again, until it is active or quitting.
  for (;;) {
    // In the background the game sleeps here until a message arrives.
    if (wind.activityState == kPaused && !wind.quitFlag) takeMessage(events.waitMessage());

    host::Message message;
    while (events.peekMessage(message)) takeMessage(message);

    // Judged after the queue is empty, so an off-and-on pair within one batch causes no switch.
    // For example, Activate with 0 while the display is held releases it, pauses and minimizes; a
    // later Activate with 1 takes it back if appActive is set.
    const bool active = wind.windowActive && wind.appActive;
    if (active && !wind.displayHeld) {
      setDisplayHeld(true);
      activateRasterizer(true);
      // A state still at kRunning, as at start-up, is left alone; there was no pause to account
      // for.
      if (wind.activityState == kPaused) wind.activityState = kResumed;
    } else if (!active && wind.displayHeld) {
      setDisplayHeld(false);
      activateRasterizer(false);
      wind.activityState = kPaused;
      display.minimizeWindow();
    }

    if (wind.activityState != kPaused || wind.quitFlag) break;
  }

  if (wind.mainWindow && wind.displayHeld) display.raiseWindow();

  if (platformOptions.runInBackground) wind.currentCursor = wind.arrowCursor;
  display.setCursor(wind.currentCursor);

  // Input and sound are serviced after the loop, so this pump does not touch them while the game
  // sleeps in the background.
  dinput::poll();
  SoundManager::update();

  return wind.quitFlag == 0;
}

void Wind::windowProc(const host::Message& message) {
  switch (message.type) {
    case host::MessageType::Create:
      // A second Create is ignored while a main window is known; Destroy or forgetMainWindow opens
      // the way for the next one.
      if (!wind.mainWindow) {
        wind.mainWindow = true;
        dinput::setWindow(true);
        DirectSound::setWindow(true);
      }
      break;
    case host::MessageType::Destroy:
      if (wind.mainWindow) {
        dinput::setWindow(false);
        wind.mainWindow = false;
      }
      break;
    case host::MessageType::Activate:
      // Only the low 16 bits count: 0x10001 is active, 0x10000 is not.
      wind.windowActive = (message.param & 0xffff) != 0;
      break;
    case host::MessageType::Paint:
      break;
    case host::MessageType::AppActivate:
      wind.appActive = message.param != 0;
      break;
    case host::MessageType::NcPaint:
      dinput::unacquire();
      break;
    case host::MessageType::NcMouseMove:
      wind.currentCursor = wind.arrowCursor;
      break;
    case host::MessageType::Char:
      if (wind.characterHandler) wind.characterHandler(message.param);
      break;
    case host::MessageType::Command:
      command(message.param);
      break;
    case host::MessageType::SysCommand:
      systemCommand(message.param);
      break;
    case host::MessageType::MouseMove:
    case host::MessageType::MouseButton:
      wind.currentCursor = host::CursorShape::None;
      break;
    case host::MessageType::Quit:
      break;
  }
}

void Wind::keyboardHook() {
  if (wind.keyboardHookInstalled) host::platform().display().setKeyboardGrab(wind.displayHeld);
}

void Wind::installKeyboardHook() {
  wind.keyboardHookInstalled = true;
  keyboardHook();
}

void Wind::removeKeyboardHook() {
  if (!wind.keyboardHookInstalled) return;
  // The flag is cleared and the grab released directly, because keyboardHook does nothing once the
  // flag is off.
  wind.keyboardHookInstalled = false;
  host::platform().display().setKeyboardGrab(false);
}

// Recurses once per submenu, with the row table as one flat list. The nested call returns the
// submenu's own kEnd row, and the loop's ++row then steps past it. With rows submenu, print, end,
// flag, end, the nested call starts at row 1 and returns row 2; the outer loop goes on at row 3
// and stops at row 4.
const DebugMenuRow* Wind::buildDebugMenu(host::Menu* menu, const DebugMenuRow* row) {
  for (; row->kind != DebugMenu::kEnd; ++row) {
    switch (row->kind) {
      case DebugMenu::kSubmenu: {
        auto submenu = std::unique_ptr<host::Menu>(new (MM_HERE) host::Menu);
        // The raw pointer is taken before the move, because the parent receives the submenu while
        // it is still empty and it is filled afterwards.
        host::Menu* filling = submenu.get();
        menu->appendSubmenu(row->text, std::move(submenu));
        row = buildDebugMenu(filling, row + 1);
        break;
      }
      case DebugMenu::kPrint:
        menu->appendItem(row->text, DebugMenu::kPrintBase + row->number);
        break;
      case DebugMenu::kFlag:
        menu->appendItem(row->text, DebugMenu::kFlagBase + row->number);
        break;
      case DebugMenu::kKey:
        menu->appendItem(row->text, DebugMenu::kKeyBase + row->number);
        break;
      case DebugMenu::kSeparator:
        menu->appendSeparator();
        break;
      // Only these act; the print, flag and key items carry no action.
      case DebugMenu::kClearMono:
        menu->appendItem(DebugMenu::kClearMonoText, DebugMenu::kClearMonoId, true);
        break;
      case DebugMenu::kMonoNewLine:
        menu->appendItem(DebugMenu::kMonoNewLineText, DebugMenu::kMonoNewLineId, true);
        break;
      case DebugMenu::kExit:
        menu->appendItem(DebugMenu::kExitText, DebugMenu::kExitId, true);
        break;
      case DebugMenu::kPlayMusic:
        menu->appendItem(DebugMenu::kPlayMusicText, DebugMenu::kPlayMusicId, true);
        break;
      case DebugMenu::kScreen:
        menu->appendItem(row->text, DebugMenu::kScreenBase + row->number, true);
        break;
      default:
        break;
    }
  }
  return row;
}

void Wind::trackDebugMenu() {
  if (!wind.mainWindow || !canShowPopup()) {
    wind.popupRequest = true;
    return;
  }
  if (!wind.popupMenu) return;
  wind.activityState = kPaused;

  for (int32_t i = 0; i < DebugMenu::kPrintCount; ++i) wind.popupMenu->setChecked(DebugMenu::kPrintBase + i, false);
  for (int32_t i = 0; i < DebugMenu::kFlagCount; ++i) wind.popupMenu->setChecked(DebugMenu::kFlagBase + i, false);
  for (int32_t i = 0; i < DebugMenu::kKeyCount; ++i) wind.popupMenu->setChecked(DebugMenu::kKeyBase + i, false);

  // The host's menu opens where it opens; the system cursor is not moved.
  dinput::unacquire();

  host::platform().dialogs().trackPopupMenu(*wind.popupMenu);

  // If something else changed the state while the menu was up, that state stands; otherwise the
  // pause ends as it does after a return from the background.
  if (wind.activityState == kPaused) wind.activityState = kResumed;
  wind.popupRequest = false;
}

void Wind::setPopupMenu(host::Menu* menu) {
  // Setting the same menu again must not delete it; null deletes the old menu and leaves none.
  if (wind.popupMenu && wind.popupMenu != menu) delete wind.popupMenu;
  wind.popupMenu = menu;
}

host::Menu* Wind::popupMenu() {
  return wind.popupMenu;
}

bool Wind::popupRequested() {
  return wind.popupRequest;
}

void Wind::forgetMainWindow() {
  // Unlike Destroy, this leaves the input devices' window setting alone; the next Create sets it
  // again.
  wind.mainWindow = false;
}

void Wind::setCanShowPopup(bool (*canShowPopup)()) {
  wind.canShowPopup = canShowPopup;
}

void Wind::pushCursorMode(int32_t mode) {
  // Index 0 holds the base, so seven pushes fit: the seventh takes index 7, and an eighth finds 7
  // + 1 >= 8 and leaves the stack and the applied mode unchanged.
  if (wind.cursorModeIndex + 1 >= kCursorModeDepth) {
    Fatal("PB: Wind::pushCursorMode - Stack is full\n");
    return;
  }
  wind.cursorModes[++wind.cursorModeIndex] = mode;
  applyCursorMode(mode);
}

void Wind::popCursorMode() {
  if (wind.cursorModeIndex <= 0) {
    Fatal("PB: Wind::popCursorMode - Stack is empty\n");
    return;
  }
  // The mode beneath takes effect again: after pushes of 1 and 2, the first pop applies 1 and the
  // second applies 0.
  --wind.cursorModeIndex;
  applyCursorMode(wind.cursorModes[wind.cursorModeIndex]);
}

int32_t Wind::cursorMode() {
  return wind.appliedCursorMode;
}

void Wind::setCharacterHandler(void (*handler)(int32_t character)) {
  wind.characterHandler = handler;
}

void Wind::setScreenOpener(void (*opener)(int32_t screen)) {
  wind.screenOpener = opener;
}

int32_t Wind::activityState() {
  return wind.activityState;
}

void Wind::setActivityState(int32_t state) {
  wind.activityState = state;
}

int32_t Wind::quitFlag() {
  return wind.quitFlag;
}

int32_t Wind::exitCode() {
  return wind.exitCode;
}

void Wind::requestQuit() {
  // The flag stays set, so processMessages keeps answering false until clearQuit, and a paused
  // game no longer waits for a message.
  wind.quitFlag = 1;
}

void Wind::clearQuit() {
  wind.quitFlag = 0;
}

bool Wind::windowActive() {
  return wind.windowActive;
}

bool Wind::appActive() {
  return wind.appActive;
}

bool Wind::displayHeld() {
  return wind.displayHeld;
}

bool Wind::hasMainWindow() {
  return wind.mainWindow;
}

host::CursorShape Wind::currentCursor() {
  return wind.currentCursor;
}

host::CursorShape Wind::arrowCursor() {
  return wind.arrowCursor;
}

void Wind::loadArrowCursor() {
  wind.arrowCursor = host::CursorShape::Arrow;
  // The cursor stays hidden until the pointer reaches the frame. Before this call arrowCursor is
  // None as well, so the frame would show no cursor either.
  wind.currentCursor = host::CursorShape::None;
}

void* Wind::instance() {
  return wind.instance;
}
