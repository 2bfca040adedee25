// Building the turret forms of FORM TLST, which ship files and capital-ship
// files carry, one form per turret.
//
//     FORM GTUR (gun turret) or FORM MTUR (missile turret) {
//       DATA {hardpoint name, intact appearance name, destroyed appearance
//             name (empty: none), float hit points}
//       TYPE {int32 bullet type (GTUR) or missile type (MTUR)}
//       FORM FIXD { CONE {float cone angle, degrees}, [BARL {barrel appearance}] }
//    or FORM MOVS { LIMT {float yaw left, yaw right, pitch up, degrees},
//                   BARL {barrel appearance} }
//    or no mount form at all
//     }
//
// The game reads the type from the chunk after DATA whatever its tag, and the
// mount from the next FORM. The writer writes what it is given, so tests can
// build broken files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "databuild/IffWriter.h"

namespace databuild {

struct TurretSource {
  enum class Kind { kGun, kMissile };
  enum class Mount { kNone, kFixed, kMovable };

  Kind kind = Kind::kGun;
  std::string hardpoint;
  std::string intact;
  std::string destroyed;
  float hitPoints = 100.0f;
  // Bullet type of a gun turret, missile type of a missile turret.
  int32_t type = 0;
  std::string typeTag = "TYPE";
  Mount mount = Mount::kFixed;
  float coneDegrees = 45.0f;  // FIXD
  // Yaw to the left, yaw to the right, pitch up (MOVS).
  std::array<float, 3> limits = {90.0f, 90.0f, 60.0f};
  // FIXD: written when not empty; MOVS: always written.
  std::string barrel;
  // Another mount form tag (written empty instead of FIXD or MOVS).
  std::optional<std::string> otherMountTag;
  // Tests leave chunks out with these.
  bool withData = true;
  bool withType = true;
  bool withCone = true;
  bool withLimits = true;
  bool withMovableBarrel = true;
};

// Appends one GTUR or MTUR form to the parent (a FORM TLST).
void writeTurretForm(IffForm& parent, const TurretSource& turret);

// A gun turret at the hardpoint with a fixed mount of the cone and barrel.
TurretSource fixedGunTurret(const std::string& hardpoint, const std::string& intact, int32_t bulletType,
                            float coneDegrees, const std::string& barrel = "");
// A turret of the kind at the hardpoint on a movable mount.
TurretSource movableTurret(TurretSource::Kind kind, const std::string& hardpoint, const std::string& intact,
                           int32_t type, std::array<float, 3> limits, const std::string& barrel);

}  // namespace databuild
