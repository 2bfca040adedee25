// The demo mission's sector, "patrol.sct" (mission\patrol.sct), and the
// player-ship tuning file (game\plyrtune.iff, hull and armour at 1.0).
//
// The sector holds what the demo flight shows: the player's "escort" and a
// wingman in his wing, two hostile wings of two "bandit"s coming from -z,
// the friendly "carrier" the player launches from (object "carrier") and a
// second one, the landing carrier (object "landing"), at the centre of nav
// sphere 2 far along +z; nav sphere 1 round the start; an asteroid belt
// behind the launch carrier; the sky's planet and moon elements; the sun,
// a heavenly body whose directional light carries a yellow lens flare; an
// ambient light; and a planetoid. Everything flies the demo mission's
// scripts (DemoCampaign.h: SectorPlayer, SectorFriend, SectorWingman,
// SectorHostile, SectorNav, SectorNavSpawn), which set the sides (0
// friends, 1 hostiles) and wake the objects; the player's script lands him
// on "landing" once he is close, the wingman reports in by helmet comm, and
// nav 2 spawns two friendly fighters when the player reaches it.
#pragma once

#include <cstdint>
#include <vector>

#include "databuild/SectorWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr const char* kDemoSectorName = "patrol.sct";
constexpr int32_t kDemoPlayerPilot = 7;

SectorSource demoSector();
std::vector<uint8_t> demoSectorFile();
// FORM PLYR {DATA {hull scale, armour scale, unused}}.
std::vector<uint8_t> playerTuningFile(float hullScale, float armourScale);
// The sector and the tuning file.
void addDemoSector(TreWriter& archive);

}  // namespace databuild
