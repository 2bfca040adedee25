// StatisticsTracker: the pilot table of the campaign (read once from
// "pilots"), a statistics record per pilot (kills, three counters, bullets and
// missiles fired) and the current mission's statistics: its objectives, the
// squadron rosters anonymous pilots are drawn from, the kill board list and
// the result. The flight counts shots, missiles and kills by pilot number;
// a pilot number outside the table counts nothing.
// Main thread only.
#pragma once

#include <cstdint>

namespace StatisticsTracker {

// Counters, each for a pilot number.
void countKill(int32_t pilot);
void countBulletFired(int32_t pilot);
void countMissileFired(int32_t pilot);
void countCounter1(int32_t pilot);
void countCounter2(int32_t pilot);
void countCounter3(int32_t pilot);

// The statistics record of a pilot: kills, counters 1 to 3, bullets fired,
// missiles fired (zeros outside the table).
struct PilotStatistics {
  uint32_t kills = 0;
  uint32_t counter1 = 0;
  uint32_t counter2 = 0;
  uint32_t counter3 = 0;
  uint32_t bulletsFired = 0;
  uint32_t missilesFired = 0;
};
PilotStatistics getStatistics(int32_t pilot);

}  // namespace StatisticsTracker
