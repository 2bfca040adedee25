/*
 * Flies a camera of its own through the flight world while the window holds the flight still. Key
 * events only record state: movement keys set entries in held, and the other commands set a flag
 * or change the ship index. update then applies that state to the camera, frame by frame, and draw
 * renders the world through it. For a single update the window can let the flight below run on.
 */
#include "game/frontend/FreeCameraWindow.h"

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/ObjectList.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/String.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/DustCamera.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/frontend/CPlaqueManager.h"
#include "platform/win95/InputMap.h"

namespace {

constexpr int32_t kCameraLists = 10;
constexpr float kDustDensity = 1.0f;
constexpr const char* kSpeaker = "qelvaro";
constexpr float kMessageSeconds = 3.0f;

// DirectInput scan codes.
constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeyQ = 16;
constexpr int32_t kKeyW = 17;
constexpr int32_t kKeyE = 18;
constexpr int32_t kKeyA = 30;
constexpr int32_t kKeyS = 31;
constexpr int32_t kKeyD = 32;
constexpr int32_t kKeyF = 33;
constexpr int32_t kKeyL = 38;
constexpr int32_t kKeyZ = 44;
constexpr int32_t kKeyX = 45;
constexpr int32_t kKeyC = 46;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyUp = 200;
constexpr int32_t kKeyPageUp = 201;
constexpr int32_t kKeyLeft = 203;
constexpr int32_t kKeyRight = 205;
constexpr int32_t kKeyDown = 208;
constexpr int32_t kKeyPageDown = 209;

// Indexes both held and kHeldKeys, so a new key needs its place in this list and in the table
// below at the same position.
enum Held : int32_t { kQ, kW, kA, kZ, kS, kX, kE, kC, kF, kD, kLeft, kRight, kUp, kDown, kHeldCount };

constexpr int32_t kHeldKeys[kHeldCount] = {kKeyQ, kKeyW, kKeyA, kKeyZ,    kKeyS,     kKeyX,  kKeyE,
                                           kKeyC, kKeyF, kKeyD, kKeyLeft, kKeyRight, kKeyUp, kKeyDown};

// Module-wide: they outlive the window.
constinit bool held[kHeldCount] = {};
// Requests left by the key handling or the constructor; update clears each one as it serves it.
constinit bool lookAgain = false;
constinit bool runOneFrame = false;

ObjectList* shipList() { return SpaceflightWorld::getList(SpaceflightWorld::kShips); }

}  // namespace

// The upper bound comes first so that an empty list works: with count 0 a value of 5 becomes -1
// and then 0. Index 0 is therefore no proof that a ship exists.
int32_t FreeCameraWindow::clampIndex(int32_t value, int32_t count) {
  if (value > count - 1) value = count - 1;
  if (value < 0) value = 0;
  return value;
}

FreeCameraWindow::FreeCameraWindow() : SpaceflightMenu(nullptr, GL::getScreenWidth(), GL::getScreenHeight(), nullptr) {
  if (InputMap* inputMap = CSpaceflight::getInputMap()) inputMap->releaseAll();
  camera = new (MM_HERE) DustCamera(kCameraLists, kDustDensity);
  camera->fitViewportToScreen();
  SpaceflightWorld::attachCamera(camera);
  // Makes the first update place the camera at the ship of the current index.
  lookAgain = true;
  setName(kWindowName);
  IoWinManager::push(this);
}

FreeCameraWindow::~FreeCameraWindow() { delete camera; }

IoWinResult FreeCameraWindow::processEvent(IoWinEvent* event) {
  if (event == nullptr) return IWR_HANDLED;
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type == IWE_KEY_DOWN || event->type == IWE_KEY_UP) {
    const bool down = event->type == IWE_KEY_DOWN;
    // Runs for presses and releases alike, so held follows the keys between events.
    for (int32_t i = 0; i < kHeldCount; ++i) {
      if (kHeldKeys[i] == event->code) held[i] = down;
    }
    // Commands act on release, so holding a key down does not repeat them.
    if (!down) {
      switch (event->code) {
        case kKeyEscape:
          return IWR_DELETE_STOP;
        case kKeyL:
          targetMode = !targetMode;
          CPlaqueManager::addMessage(kSpeaker,
                                     String(targetMode ? "target mode on -- use T to cycle targets"
                                                       : "target mode off -- use L to reenable target mode"),
                                     kMessageSeconds);
          break;
        case kKeySpace:
          runOneFrame = true;
          break;
        case kKeyPageUp:
          lookAgain = true;
          // May step outside the list for a moment; the clamp at the end of the method brings it
          // back. With 3 ships, Page Down at index 2 gives 3 and then 2 again.
          --index;
          break;
        case kKeyPageDown:
          lookAgain = true;
          ++index;
          break;
        default:
          break;
      }
    }
  }
  ObjectList* ships = shipList();
  // Done on other events too, as the list may have shrunk since the index was chosen.
  index = clampIndex(index, ships != nullptr ? ships->getCount() : 0);
  return IWR_HANDLED;
}

IoWinResult FreeCameraWindow::update() {
  if (lookAgain) {
    lookAgain = false;
    ObjectList* ships = shipList();
    // The index is checked again because ships can go between the last event and this update, and
    // an empty list leaves index 0.
    if (ships != nullptr && index < ships->getCount() && ships->get(index) != nullptr) {
      Object* object = ships->get(index);
      // Copies the ship's placement once, so the camera does not follow it afterwards. The move
      // then shifts it by twice the radius: a radius of 15 gives -30 in z.
      camera->localTransform() = object->getWorld();
      camera->updateWorldTransform();
      camera->move(0.0f, 0.0f, -2.0f * object->getRadius());
    }
  }
  // Steps are fixed amounts per update, not scaled by frame time, so speed follows the frame rate.
  // Each key is tested by itself, so opposite keys held together both apply.
  if (held[kQ]) camera->roll(kTurn);
  if (held[kW]) camera->roll(-kTurn);
  if (held[kLeft]) camera->yaw(-kTurn);
  if (held[kRight]) camera->yaw(kTurn);
  if (held[kUp]) camera->pitch(kTurn);
  if (held[kDown]) camera->pitch(-kTurn);
  if (held[kA]) camera->move(0.0f, 0.0f, kSlow);
  if (held[kZ]) camera->move(0.0f, 0.0f, -kSlow);
  if (held[kS]) camera->move(0.0f, 0.0f, kFast);
  if (held[kX]) camera->move(0.0f, 0.0f, -kFast);
  if (held[kE]) camera->move(0.0f, kSlow, 0.0f);
  if (held[kC]) camera->move(0.0f, -kSlow, 0.0f);
  if (held[kF]) camera->move(kSlow, 0.0f, 0.0f);
  if (held[kD]) camera->move(-kSlow, 0.0f, 0.0f);
  camera->updateWorldTransform();
  if (runOneFrame) {
    runOneFrame = false;
    // Passing the update on lets the flight below take one step. The flag is already cleared, so
    // the next update holds it again.
    return IWR_PASS;
  }
  return SpaceflightMenu::update();
}

void FreeCameraWindow::draw() {
  // The camera is made current before it renders. IoWin::draw is not called, so the screens below
  // are not drawn under this view.
  camera->makeCurrent();
  camera->render(true);
}
