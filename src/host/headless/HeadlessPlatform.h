// The headless platform: no display, a virtual clock, scripted events, a
// sound device that mixes as the virtual clock moves (HeadlessAudio.h), and
// every request recorded for tests to inspect (host::platform().headless()).
//
// Script (headlessScript=FILE): one timed action per line,
//
//     <frame> <action> <arguments>
//
// '#' starts a comment (to the end of the line); blank lines are skipped.
// Numbers are decimal or hexadecimal with "0x". An action is due when
// beginPump reaches its frame (frame 0 and 1: the first pump); actions of one
// frame run in file order. Actions:
//
//     key <scan code 0-255> down|up    raw keyboard input (DirectInput codes)
//     char <code 0-255>                Char message (one Windows-1252 byte)
//     mouse <x> <y>                    MouseMove message, and raw input
//     button <0-7> down|up             MouseButton message, and raw input
//     joy axis <0-7> <value>           raw joystick input
//     joy button <0-31> down|up        raw joystick input
//     joy hat <0-35999 | -1>           raw joystick input (hundredths of a degree, -1 centred)
//     focus 0|1                        Activate and AppActivate messages with param 0 or 1
//     command <menu id>                Command message (ids 0xF000 and up: SysCommand)
//     quit <code>                      Quit message
//     shot <file.bmp>                  a screen-shot request (no blanks or '#' in the name)
//
// Raw input (key, mouse, button, joy) feeds the input devices (a mouse
// action moves the device by the difference to the previous one, from 0, 0;
// joystick axes are raw device units -32767 to 32767; a script with joy
// actions attaches a joystick with as many axes as it names, at least 2) and
// is also kept in events().takeInputActions(); focus reaches the devices
// too. Shots wait in events().takeScreenShotRequests() for the rasterizer.
//
// A line that does not parse makes the whole script unused; selectPlatform
// leaves "headlessScript FILE:LINE: bad action" in platformError() for the
// game to report.
//
// Blocking: a wait for a message (the pump while the game is paused) or a
// popup menu takes the next scripted action whatever its frame; when none is
// left the run ends with status 3 (HeadlessEvents::takeNextAction).
#pragma once

#include <cstdint>
#include <string>

#include "host/Platform.h"
#include "host/headless/HeadlessAudio.h"
#include "host/headless/HeadlessClock.h"
#include "host/headless/HeadlessDialogs.h"
#include "host/headless/HeadlessDisplay.h"
#include "host/headless/HeadlessEvents.h"

namespace host {

class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(const PlatformSettings& settings = {},
                            HeadlessClock::Kind clock = HeadlessClock::Kind::Virtual);

  const char* name() const override { return "headless"; }
  HeadlessClock& clock() override { return clock_; }
  HeadlessDisplay& display() override { return display_; }
  HeadlessEvents& events() override { return events_; }
  HeadlessDialogs& dialogs() override { return dialogs_; }
  HeadlessAudio& audio() override { return audio_; }
  ~HeadlessPlatform() override;
  HeadlessPlatform* headless() override { return this; }

 private:
  HeadlessClock clock_;
  HeadlessEvents events_;
  HeadlessDisplay display_;
  HeadlessDialogs dialogs_;
  HeadlessAudio audio_;
};

}  // namespace host
