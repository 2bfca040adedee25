// The demo's explosions and debris:
// - the fire sprites 300 to 303, the look of the effects' 8300 to 8303 for
//   a rasterizer that answers the probe (it looks for no variants);
// - "game\explsion\explos.iff": the fire sprites (300 to 303, or 8000
//   above), the spark 7100 and the smoke 4400 preloaded,
//   the flash's crackle (sample 99), and six types: 1 a ship's first burst,
//   2 a ship's final fireball that throws secondary fireballs (4) from its
//   generator particles, 3 the sparks of an armour hit, 4 a secondary
//   fireball, 5 the smoke a wreckage piece trails, 6 a small missile burst;
//   and 18, the eject screen's blast (the first burst again).
//   Ships' final explosions also show the shockwave effect (materials 500
//   to 502).
// - "space\debris.iff": the wreckage of the four demo ship types (object
//   type 29, keyed by ship type 0 to 3), pieces made of the demo ships'
//   part appearances, each trailing smoke.
#pragma once

#include <cstdint>
#include <vector>

#include "databuild/DebrisWriter.h"
#include "databuild/ExplosionWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

ExplosionFileSource demoExplosions();
std::vector<DebrisSetSource> demoDebris();
void addDemoExplosions(TreWriter& archive);

}  // namespace databuild
