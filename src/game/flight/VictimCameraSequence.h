// VictimCameraSequence: the window "Victim camera sequence" that shows the
// object the player's shot is about to destroy in the victim view (15) and
// returns to the cockpit view one second after the victim is gone.
//
// The player's control makes one for every hostile kill; the constructor
// pushes it on the window stack either way. When the victim-camera option is
// off, or another victim sequence already shows its view, the new one is
// refused: it changes no view and deletes itself at its first update. The
// window stack owns it from the constructor on; it answers IWR_DELETE_PASS
// when done and for the program-shutdown event, IWR_PASS otherwise.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/ui/IoWin.h"
#include "platform/win95/Clock.h"

class Object;

class VictimCameraSequence : public IoWin {
 public:
  static constexpr float kLingerSeconds = 1.0f;

  explicit VictimCameraSequence(Object* victim);
  ~VictimCameraSequence() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;

  // The victim-camera option (a key of the player's control toggles it).
  static bool getOption();
  static void setOption(bool on);
  // Whether a victim sequence shows its view now.
  static bool isRunning();

 private:
  bool refused = false;
  WatchPointer victim;
  Timer timer;
  int32_t state = 0;
};
