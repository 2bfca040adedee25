// The mission clock: the script clock in seconds that the program timers
// read. The flight world, the gameflow screen and the briefing advance it
// (and set it to 0 when they start); it is not the flight clock.
// Main thread only.
#pragma once

namespace MissionClock {

float now();
void set(float seconds);
void advance(float seconds);

}  // namespace MissionClock
