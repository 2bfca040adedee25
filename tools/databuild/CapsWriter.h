// Building capital-ship files (FT_SHIPS: "ships\<name>.iff", beside the
// fighters) and the demo's carrier.
//
//     FORM CAPS {
//       [FORM VERI {}]
//       TYPE {u32 first, second, third TYPE number}
//       BASE {appearance name}
//       PHYS {float mass}
//       POWR {float maximum output, float rate}
//       FORM PSYS { FORM ENGN {...} ... }                  (ShipWriter.h)
//       FORM COMP { FORM BRID | ENGN | HANG | LAUN {
//                     DATA {hardpoint, intact appearance, destroyed
//                           appearance (empty: none), float hit points}
//                     [FORM EMIT { DATA {...} }] } ... }
//       [FORM TLST { FORM GTUR | MTUR {...} ... }]         (TurretWriter.h)
//       FORM EXPL { TYPE {int32 first, int32 final explosion},
//                   [CHLD {pairs int32 part kind, int32 explosion type}] }
//       [FORM DOCK { DATA {seven vectors: approach, first, first up, first
//                          look-at, second, second up, second look-at} ... }]
//     }
//
// The writer writes what it is given (other tags, out-of-range values, raw
// chunks), so tests and seeds can build broken files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "databuild/IffWriter.h"
#include "databuild/MeshGeometry.h"
#include "databuild/ShipWriter.h"
#include "databuild/TreWriter.h"
#include "databuild/TurretWriter.h"

namespace databuild {

// The CHUNK DATA of a component or a shield emitter.
struct CapsPartSource {
  std::string hardpoint;
  std::string intact;
  std::string destroyed;
  float hitPoints = 100.0f;
};

struct CapsComponentSource {
  std::string tag = "BRID";  // BRID, ENGN, HANG or LAUN
  CapsPartSource part;
  std::optional<CapsPartSource> emitter;  // FORM EMIT
};

struct DockingPointSource {
  // approach, first, first up, first look-at, second, second up, second
  // look-at, in the ship's frame.
  std::array<Vec3, 7> points = {};
};

struct CapsSource {
  bool withCapsForm = true;
  bool withVersion = false;
  std::array<uint32_t, 3> typeNumbers = {0, 0, 0};
  std::string appearance;
  float mass = 50000.0f;
  float plantOutput = 1000.0f;
  float plantRate = 0.0f;
  std::vector<SystemSource> systems;  // engines; other kinds for broken files
  std::vector<CapsComponentSource> components;
  std::optional<std::vector<TurretSource>> turrets;  // FORM TLST
  std::array<int32_t, 2> explosions = {0, 0};
  bool withExplosions = true;
  std::optional<std::vector<std::pair<int32_t, int32_t>>> childExplosions;  // CHLD
  std::optional<std::vector<DockingPointSource>> docking;                   // FORM DOCK
  // Raw chunks appended to FORM DOCK (broken docking points).
  std::vector<std::vector<uint8_t>> rawDockChunks;
  // Written in place of the BASE chunk's string (a name without its NUL).
  std::optional<std::vector<uint8_t>> rawBase;
};

void addCapitalShip(IffForm& parent, const CapsSource& ship);
std::string capitalShipPath(const std::string& name);
std::vector<uint8_t> capitalShipFile(const CapsSource& ship);

// The demo's carrier "carrier": a long hull with a bridge (carrying the
// shield emitter), two engines, a hangar and a launch bay, a fixed and a
// movable gun turret and a missile turret, two docking points under the
// hangar; every part has an intact and a destroyed look and a collision
// volume of its own. Explosions: 1 and 2 for the ship, 2 for bridge and
// engines, 1 for hangar and launch bay, 6 for turrets and the emitter.
constexpr const char* kDemoCarrier = "carrier";
CapsSource demoCarrier();
struct CapsFile {
  std::string path;  // with "\" separators
  std::vector<uint8_t> bytes;
};
// The carrier's file and every appearance it names, and the four fires of
// a ship without components ("kde_fir1" to "kde_fir4").
std::vector<CapsFile> demoCarrierFiles();
void addDemoCarrier(TreWriter& archive);

// The fuzz seeds of FORM CAPS (fuzz/MakeSeeds.cpp): corpus "caps" and,
// beside it, the directory "caps-files" with the appearances they name.
void writeCapsSeeds(const std::filesystem::path& corpus);

}  // namespace databuild
