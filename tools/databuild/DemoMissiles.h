// The demo's missiles: the table "game\missile.iff" with its 28 types, their
// shapes ("rocket", "seeker", "mine", "cluster"; the decoy shapes are the
// demo appearances'), the launch sounds (samples kDemoMissileSampleBase + 0
// and + 1) and the chaff sound 48, and the missile racks of the demo
// fighters.
//
//   0, 17    mines: no speed, a long life
//   1        a dumb-fire rocket with a ribbon trail
//   2        a rear-aspect seeker
//   3        a range-limited seeker with a smoke trail
//   4        a cluster that splits into four of type 5 after 0.6 s
//   5        the cluster's sub-missile
//   6        a self-searching seeker that keeps to its launcher's side
//   26       a drifting rocket
//   the rest seekers of several speeds
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "databuild/MissileWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr int32_t kDemoMissileSampleBase = 130;
constexpr int32_t kDemoChaffSample = 48;
constexpr int32_t kDemoRocket = 1;
constexpr int32_t kDemoRearSeeker = 2;
constexpr int32_t kDemoRangeSeeker = 3;
// Hits a capital ship's bridge or engine once its shield emitter is gone.
constexpr int32_t kDemoTorpedo = 7;

MissileTableSource demoMissileTypes();
// FORM MISS of the loads on the "missile_left" and "missile_right" hardpoints.
MissileSystemSource demoMissileRack(std::vector<std::pair<int32_t, int32_t>> loads, int32_t decoys);
void addDemoMissiles(TreWriter& archive);

}  // namespace databuild
