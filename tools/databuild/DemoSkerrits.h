// The demo's skerrit carrier: "triray" (ship file and appearance), a
// multi-ship of kind 2 that carries four mines (missile type 17) and three
// "skerrit" fighters (ship type kDemoSkerritType, a small fighter with a
// pair of green lasers). Once its mines are gone it launches the skerrits,
// shows its spent shape "triraym" and destroys itself 15 s later. The spent
// shapes of the other two carrier kinds, "trirayb" and "trirayt", come with
// it. The ship table (DemoShips.h) names "skerrit" at kDemoSkerritType.
#pragma once

#include <cstdint>
#include <vector>

#include "databuild/DemoShips.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr int32_t kDemoSkerritType = 24;
constexpr int32_t kDemoSkerritCarrierType = 25;
constexpr int32_t kDemoSkerritCarrierKind = 2;
constexpr int32_t kDemoSkerritCarrierMines = 4;
// A carrier of kind 0 without missiles: its watched slot is empty from the
// start, so it launches its skerrits at once and destroys itself 15 s later.
constexpr const char* kDemoEmptyCarrier = "trirayx";
constexpr int32_t kDemoEmptyCarrierKind = 0;

ShipSource demoSkerritCarrierShip();
ShipSource demoEmptyCarrierShip();
ShipSource demoSkerritShip();
std::vector<DemoShipFile> demoSkerritFiles();
void addDemoSkerritCarrier(TreWriter& archive);

}  // namespace databuild
