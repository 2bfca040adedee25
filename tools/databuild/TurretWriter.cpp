/*
 * Writes a turret description as a nested form whose tag depends on the turret's kind, holding its
 * data, type and mount in that order. Flags in the description decide which chunks appear, so
 * incomplete forms can be built too. The two helpers at the end fill a description for a fixed or
 * a movable mount and leave the remaining fields at their defaults.
 */
#include "databuild/TurretWriter.h"

namespace databuild {

void writeTurretForm(IffForm& parent, const TurretSource& turret) {
  IffForm& form = parent.form(turret.kind == TurretSource::Kind::kGun ? "GTUR" : "MTUR");
  if (turret.withData) {
    form.chunk("DATA").str(turret.hardpoint).str(turret.intact).str(turret.destroyed).f32(turret.hitPoints);
  }
  if (turret.withType) form.chunk(turret.typeTag).i32(turret.type);
  // A given tag yields an empty form in place of the mount, and turret.mount is then ignored.
  if (turret.otherMountTag) {
    form.form(*turret.otherMountTag);
    return;
  }
  switch (turret.mount) {
    case TurretSource::Mount::kNone:
      break;
    case TurretSource::Mount::kFixed: {
      IffForm& mount = form.form("FIXD");
      if (turret.withCone) mount.chunk("CONE").f32(turret.coneDegrees);
      if (!turret.barrel.empty()) mount.chunk("BARL").str(turret.barrel);
      break;
    }
    case TurretSource::Mount::kMovable: {
      IffForm& mount = form.form("MOVS");
      if (turret.withLimits) mount.chunk("LIMT").f32(turret.limits[0]).f32(turret.limits[1]).f32(turret.limits[2]);
      // Unlike the fixed mount, a flag decides here, so an empty barrel name still gets its chunk.
      if (turret.withMovableBarrel) mount.chunk("BARL").str(turret.barrel);
      break;
    }
  }
}

// Passing an empty barrel makes writeTurretForm leave out BARL for this mount.
TurretSource fixedGunTurret(const std::string& hardpoint, const std::string& intact, int32_t bulletType,
                            float coneDegrees, const std::string& barrel) {
  TurretSource turret;
  turret.hardpoint = hardpoint;
  turret.intact = intact;
  turret.type = bulletType;
  turret.mount = TurretSource::Mount::kFixed;
  turret.coneDegrees = coneDegrees;
  turret.barrel = barrel;
  return turret;
}

TurretSource movableTurret(TurretSource::Kind kind, const std::string& hardpoint, const std::string& intact,
                           int32_t type, std::array<float, 3> limits, const std::string& barrel) {
  TurretSource turret;
  turret.kind = kind;
  turret.hardpoint = hardpoint;
  turret.intact = intact;
  turret.type = type;
  turret.mount = TurretSource::Mount::kMovable;
  turret.limits = limits;
  turret.barrel = barrel;
  return turret;
}

}  // namespace databuild
