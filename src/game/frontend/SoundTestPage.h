// SoundTestPage: the test page "sound". It plays the demo's sounds through
// the sound layer so that they can be heard and their laws checked by ear:
// the plaque's beep from the left, the centre and the right (the pan law),
// the clicks and the chime, an engine drone circling the listener once in
// four seconds (the 3D sound, with Doppler), and the three-part hum whose
// end is asked for after six seconds. The lines on screen follow the steps
// as they happen.
//
// Keys: Space plays it all again, Escape closes. With sound off the page
// shows the steps and stays silent.
//
// The window pushes itself; the window stack owns it. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class Object;
class Sound3D;
class Sound3pt;

class SoundTestPage : public IoWin {
 public:
  static constexpr const char* kWindowName = "sound test page";
  // The circle the drone flies around the listener, and its period.
  static constexpr float kOrbitRadius = 40.0f;
  static constexpr float kOrbitSeconds = 4.0f;

  // Makes the page and pushes it (the opener of the test page table).
  static void open();

  SoundTestPage();
  ~SoundTestPage() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // Seconds since the steps began, and the steps taken (tests).
  float getTime() const { return time; }
  int32_t getStepsTaken() const { return stepsTaken; }
  Sound3pt* getHum() const { return hum; }
  Sound3D* getDrone() const { return drone; }

 private:
  void restart();
  void stopAll();
  void takeStep(int32_t step);

  float time = 0.0f;
  int32_t stepsTaken = 0;
  Object* listenerObject = nullptr;
  Object* droneObject = nullptr;
  Sound3D* listener = nullptr;
  Sound3D* drone = nullptr;
  Sound3pt* hum = nullptr;
};
