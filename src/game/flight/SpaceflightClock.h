// SpaceflightClock: the flight time in seconds, advanced by every world
// step (whether or not it runs) and read by SYS_Clock and the collision
// scheduler. Module state; main thread only.
#pragma once

namespace SpaceflightClock {

// Time 0, running.
void reset();
void stop();
void advance(float seconds);
float getTime();
bool isRunning();

}  // namespace SpaceflightClock
