#include "game/mission/StatisticsTracker.h"

// The least form the flight needs until the pilot table is read: counters
// for a fixed range of pilot numbers.

namespace StatisticsTracker {
namespace {

constexpr int32_t kPilotLimit = 256;
PilotStatistics records[kPilotLimit];

PilotStatistics* recordOf(int32_t pilot) {
  if (pilot < 1 || pilot >= kPilotLimit) return nullptr;
  return &records[pilot];
}

}  // namespace

void countKill(int32_t pilot) {
  if (PilotStatistics* r = recordOf(pilot)) ++r->kills;
}
void countBulletFired(int32_t pilot) {
  if (PilotStatistics* r = recordOf(pilot)) ++r->bulletsFired;
}
void countMissileFired(int32_t pilot) {
  if (PilotStatistics* r = recordOf(pilot)) ++r->missilesFired;
}
void countCounter1(int32_t pilot) {
  if (PilotStatistics* r = recordOf(pilot)) ++r->counter1;
}
void countCounter2(int32_t pilot) {
  if (PilotStatistics* r = recordOf(pilot)) ++r->counter2;
}
void countCounter3(int32_t pilot) {
  if (PilotStatistics* r = recordOf(pilot)) ++r->counter3;
}

PilotStatistics getStatistics(int32_t pilot) {
  const PilotStatistics* r = recordOf(pilot);
  return r != nullptr ? *r : PilotStatistics{};
}

}  // namespace StatisticsTracker
