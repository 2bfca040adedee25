#include "game/flight/MissileCameraSequence.h"

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Object.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/Missile.h"
#include "game/flight/VictimCameraSequence.h"

namespace {

constexpr const char* kWindowName = "missile camera sequence";

constinit bool option = true;
constinit bool running = false;

// The cockpit's missile handle, made by install and freed by remove: a
// watch pointer sits in the global list, which must not outlive the heap.
constinit WatchPointer* cockpitMissile = nullptr;

void startSequence(Missile* missile) { new (MM_HERE) MissileCameraSequence(missile); }

}  // namespace

MissileCameraSequence::MissileCameraSequence(Object* missileObject) : IoWin(kWindowName) {
  if (cockpitMissile != nullptr && cockpitMissile->get() == nullptr) cockpitMissile->set(missileObject);
  if (option && !running) {
    running = true;
    missile.set(missileObject);
    CSpaceflight::switchView(CSpaceflight::kMissileView, missileObject);
  } else {
    refused = true;
  }
  IoWinManager::push(this);
}

MissileCameraSequence::~MissileCameraSequence() {
  // A refused sequence never held the view, so it must not free it for the
  // one that does.
  if (!refused) running = false;
  missile.set(nullptr);
}

IoWinResult MissileCameraSequence::processEvent(IoWinEvent* event) {
  return event->type == IWE_SHUTDOWN ? IWR_DELETE_PASS : IWR_PASS;
}

IoWinResult MissileCameraSequence::update() {
  if (refused) return IWR_DELETE_PASS;
  if (missile.get() != nullptr) return IWR_PASS;
  // The victim sequence switches back itself, a second after its victim.
  if (VictimCameraSequence::isRunning() || CSpaceflight::getPlayerShip() == nullptr) return IWR_DELETE_PASS;
  CSpaceflight::switchView(CSpaceflight::kCockpitView, nullptr);
  return IWR_DELETE_PASS;
}

bool MissileCameraSequence::getOption() { return option; }

void MissileCameraSequence::setOption(bool on) { option = on; }

bool MissileCameraSequence::isRunning() { return running; }

Object* MissileCameraSequence::getCockpitMissile() {
  return cockpitMissile != nullptr ? static_cast<Object*>(cockpitMissile->get()) : nullptr;
}

void MissileCameraSequence::setCockpitMissile(Object* missile) {
  if (cockpitMissile != nullptr) cockpitMissile->set(missile);
}

void MissileCameraSequence::install() {
  if (cockpitMissile == nullptr) cockpitMissile = new (MM_HERE) WatchPointer;
  Missile::CameraHooks hooks;
  hooks.sequenceRunning = isRunning;
  hooks.startSequence = startSequence;
  Missile::setCameraHooks(hooks);
}

void MissileCameraSequence::remove() {
  Missile::setCameraHooks({});
  delete cockpitMissile;
  cockpitMissile = nullptr;
}
