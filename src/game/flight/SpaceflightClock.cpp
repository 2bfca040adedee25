/*
 * Sums step lengths into the flight time; stop only lowers the running mark, so getTime still
 * answers the last sum.
 */
#include "game/flight/SpaceflightClock.h"

namespace SpaceflightClock {

namespace {

constinit float time = 0.0f;
constinit bool running = false;

}  // namespace

void reset() {
  time = 0.0f;
  running = true;
}

void stop() { running = false; }

void advance(float seconds) { time += seconds; }

float getTime() { return time; }

bool isRunning() { return running; }

}  // namespace SpaceflightClock
