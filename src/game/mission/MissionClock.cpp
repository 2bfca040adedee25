/*
 * Keeps one shared float of seconds that callers read, overwrite or add to.
 */
#include "game/mission/MissionClock.h"

namespace {

constinit float seconds = 0.0f;

}  // namespace

float MissionClock::now() { return seconds; }

void MissionClock::set(float value) { seconds = value; }

void MissionClock::advance(float delta) { seconds += delta; }
