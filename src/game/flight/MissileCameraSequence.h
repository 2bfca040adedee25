// MissileCameraSequence: the window "missile camera sequence" that follows a
// missile the player launched in the missile view (14) and returns to the
// cockpit view when the missile is gone, unless a victim sequence has taken
// the screen meanwhile.
//
// A missile makes one when the player launches it (the module fills
// Missile's camera hooks from install and clears them in remove); the
// constructor pushes it on the window stack either way. When the
// missile-camera option is off, or another missile sequence runs, the new
// one is refused and deletes itself at its first update.
//
// The constructor also hands the missile to the cockpit's missile handle when
// that is empty: the module-wide watch pointer that the cockpit's target
// display reads (it empties by itself when the missile is destroyed).
// Main thread only.
#pragma once

#include "engine/engine/WatchPointer.h"
#include "engine/ui/IoWin.h"

class Missile;
class Object;

class MissileCameraSequence : public IoWin {
 public:
  explicit MissileCameraSequence(Object* missile);
  ~MissileCameraSequence() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;

  // The missile-camera option (a key of the player's control toggles it).
  static bool getOption();
  static void setOption(bool on);
  // Whether a missile sequence shows its view now.
  static bool isRunning();

  // The cockpit's missile handle: the missile the target display follows,
  // null when none (or once it is destroyed). It exists between install and
  // remove; before that it reads null and takes nothing.
  static Object* getCockpitMissile();
  static void setCockpitMissile(Object* missile);

  // Fills and clears Missile's camera hooks (a flight module's install and
  // remove).
  static void install();
  static void remove();

 private:
  bool refused = false;
  WatchPointer missile;
};
