/*
 * Runs a camera sequence as a small state machine driven by the window stack. The constructor
 * claims the shared running flag and switches the view, update waits for the watched pointer to
 * become null and then times the linger, and the destructor frees the flag. The option is read
 * only at construction, so turning it off does not end a sequence already showing.
 */
#include "game/flight/VictimCameraSequence.h"

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Object.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/flight/CSpaceflight.h"

namespace {

constexpr const char* kWindowName = "Victim camera sequence";

enum State : int32_t { kWatching = 0, kVictimGone = 1, kLingering = 2 };

constinit bool option = true;
constinit bool running = false;

}  // namespace

VictimCameraSequence::VictimCameraSequence(Object* victimObject) : IoWin(kWindowName) {
  if (option && !running) {
    running = true;
    victim.set(victimObject);
    CSpaceflight::switchView(CSpaceflight::kVictimView, victimObject);
  } else {
    refused = true;
  }
  IoWinManager::push(this);
}

VictimCameraSequence::~VictimCameraSequence() {
  // A refused sequence never held the view, so it must not free it for the
  // one that does.
  if (!refused) running = false;
  victim.set(nullptr);
}

IoWinResult VictimCameraSequence::processEvent(IoWinEvent* event) {
  return event->type == IWE_SHUTDOWN ? IWR_DELETE_PASS : IWR_PASS;
}

IoWinResult VictimCameraSequence::update() {
  if (refused) return IWR_DELETE_PASS;
  switch (state) {
    case kWatching:
      if (victim.get() == nullptr) state = kVictimGone;
      return IWR_PASS;
    // This state lasts a single update and only arms the timer, so frame time starts counting
    // toward the linger at the following update.
    case kVictimGone:
      timer.period = kLingerSeconds;
      timer.elapsed = 0.0f;
      state = kLingering;
      return IWR_PASS;
    default:
      timer.elapsed += Clock::frameTime();
      if (timer.elapsed < timer.period) return IWR_PASS;
      timer.elapsed = 0.0f;
      // Without a player ship the view is left as it is, but the sequence still ends.
      if (CSpaceflight::getPlayerShip() != nullptr) CSpaceflight::switchView(CSpaceflight::kCockpitView, nullptr);
      return IWR_DELETE_PASS;
  }
}

bool VictimCameraSequence::getOption() { return option; }

void VictimCameraSequence::setOption(bool on) { option = on; }

bool VictimCameraSequence::isRunning() { return running; }
