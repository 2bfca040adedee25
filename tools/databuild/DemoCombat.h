// Start files of the test page "combat" (src/game/frontend/CombatPage): two
// demo fighters duel with their guns. "combat.rsp" shows it in a window;
// "combat-shots.rsp" with the script "combat.txt" runs it headless and
// writes combat-1-missile.bmp (a rocket's trail), combat-2-chaff.bmp,
// combat-3-guns.bmp (bolts on their way) and combat-4-explosion.bmp.
#pragma once

#include <vector>

#include "databuild/DemoData.h"

namespace databuild {

std::vector<DemoTextFile> demoCombatTextFiles();

}  // namespace databuild
