// The demo's carrier battle: strike fighters against the demo carrier in an
// asteroid belt, while the carrier's missile hunts one of them. Used by the
// test page "carrier" (src/game/frontend/CarrierPage) and its flight test.
//
// - "striker" ("ships\striker.iff"): the escort's hull, engines, shields,
//   red lasers and rockets, of ship type 10 in the first TYPE value (the
//   type whose pilots go for a capital ship's turrets first, then its
//   emitters and components) and of formation 0.
// - "game\carrierbattle.iff" (FT_GAME "carrierbattle"): FORM CBTL { FUNC }
//   with two functions: "Fight" (never ends, so the fighter AI flies) and
//   "Hunt" (the missile's chase: it flies at the object numbered
//   kCarrierBattlePrey, presenting the order every step).
//
// "carrier.rsp" shows the page in a window; "carrier-shots.rsp" runs it
// headless with the script "carrier.txt" and writes carrier-1-belt.bmp (the
// strikers closing in over the belt), carrier-2-attack.bmp and
// carrier-3-wrecks.bmp (the wrecks of its
// first lost parts).
#pragma once

#include <cstdint>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/DemoShips.h"
#include "databuild/ShipWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr const char* kCarrierBattleStriker = "striker";
constexpr uint32_t kCarrierBattleStrikerType = 10;
constexpr uint32_t kCarrierBattleStrikerIndex = 8;
// The object number of the fighter the carrier's missile hunts.
constexpr int32_t kCarrierBattlePrey = 101;

constexpr const char* kCarrierBattleFile = "carrierbattle";
constexpr const char* kCarrierBattleFight = "Fight";
constexpr const char* kCarrierBattleHunt = "Hunt";
constexpr const char* kCarrierBattleScript =
    "function Fight\n"
    "  _Assign_Fi s0, 1\n"
    "fly:\n"
    "  AI_WaitSeconds s0\n"
    "  _Goto fly\n"
    "end\n"
    "function Hunt\n"
    "  _Assign_Fi s0, 101\n"
    "  _Assign_Fi s1, 0\n"
    "hunt:\n"
    "  AI_GotoObjRange s0, s1\n"
    "  _Goto hunt\n"
    "end\n";
std::vector<uint8_t> carrierBattleScriptFile();

ShipSource carrierBattleStrikerShip();
// The striker's file and the script file.
std::vector<DemoShipFile> demoCarrierBattleFiles();
void addDemoCarrierBattle(TreWriter& archive);
std::vector<DemoTextFile> demoCarrierBattleTextFiles();

}  // namespace databuild
