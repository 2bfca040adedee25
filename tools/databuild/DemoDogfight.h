// The demo's AI dogfight: the ships that wings of AI pilots fly, who flies
// them, and the start files of the test page "dogfight"
// (src/game/frontend/DogfightPage).
//
// Ships ("ships\<name>.iff"), all of ship type 2 in the first TYPE value
// (the type whose pilots hunt enemy fighters by themselves) and of
// formation 0 (a vee: member 1 30 units right of and behind the leader,
// member 2 as far left):
// - "escort": the ship in the player's slot and its wingman: the fighter's
//   hull, red lasers, rockets and range seekers, decoys; table type 8.
// - "brennick": the class-7 ship (table type 7) on a gold hull of its own:
//   blue lasers, rockets; maneuver list 0 names "brennickspiralattack"
//   after "attack" (a list falls back to its first maneuver, and the
//   spiral is only for a leader with two free partners), list 3
//   "pitchavoid" (the spiral's ending forces it).
// - "bandit": the hostile fighter on the raider's hull: green lasers, rear
//   seekers and rockets, decoys; table type 10.
// The demo's pilots (PilotWriter.h) differ in skill: the skill words of
// the pilots below range from 1 (pilots 9 and 11) to 9 (pilot 7).
//
// "dogfight.rsp" shows the page in a window; "dogfight-shots.rsp" runs it
// headless with the script "dogfight.txt" and writes dogfight-1-wings.bmp
// (the wings closing in), dogfight-2-fight.bmp and dogfight-3-late.bmp.
#pragma once

#include <cstdint>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/DemoShips.h"
#include "databuild/ShipWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr const char* kDogfightEscort = "escort";
constexpr const char* kDogfightBrennick = "brennick";
constexpr const char* kDogfightBandit = "bandit";
// The first TYPE value of the three: the fighter AI's hunting type.
constexpr uint32_t kDogfightHunterType = 2;
constexpr uint32_t kDogfightEscortIndex = 8;
constexpr uint32_t kDogfightClass7 = 7;
constexpr uint32_t kDogfightBanditIndex = 10;

// Who flies what: the ace in the player's slot, its wingman, the class-7
// wing of three, the hostile wings (the first two bandits fly the test's
// pair).
struct DogfightPilots {
  int32_t ace = 7;          // skill words 9 and 8
  int32_t wingman = 5;      // 8 and 6
  int32_t brennick[3] = {3, 12, 10};
  int32_t bandits[5] = {9, 2, 4, 11, 13};  // 1 to 3
};
constexpr DogfightPilots kDogfightPilots{};

// The script every dogfight pilot runs: it never ends (a control whose
// script ends takes its ship out of the flight), so the fighter AI flies.
// Written assembled into "game\dogfight.iff" (FT_GAME "dogfight"):
// FORM DGFT { FUNC {the code} }.
constexpr const char* kDogfightFunction = "Fight";
constexpr const char* kDogfightScript =
    "function Fight\n"
    "  _Assign_Fi s0, 1\n"
    "fly:\n"
    "  AI_WaitSeconds s0\n"
    "  _Goto fly\n"
    "end\n";
std::vector<uint8_t> dogfightScriptFile();

ShipSource dogfightEscortShip();
ShipSource dogfightBrennickShip();
ShipSource dogfightBanditShip();
// The three ship files, the "brennick" hull and the script file.
std::vector<DemoShipFile> demoDogfightFiles();
void addDemoDogfight(TreWriter& archive);
// Everything a dogfight of the demo ships reads: texts, materials,
// appearances, effects, bullets, missiles, explosions, pilots, comms,
// formations, the demo ships and the files above (tests and benchmarks
// that fly one).
void addDemoDogfightWorld(TreWriter& archive);
std::vector<DemoTextFile> demoDogfightTextFiles();

}  // namespace databuild
