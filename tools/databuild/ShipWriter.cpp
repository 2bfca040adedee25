/*
 * Serialises ship descriptions, the ship type table and engine cone files to IFF bytes. addShip
 * writes one FORM SHIP in a fixed order of blocks and passes each power system to the add function
 * of its kind, all of them appending to the form they are given. shipFile wraps addShip to get a
 * file of its own. Optional members decide whether a block exists at all, which differs from a
 * block that exists but is empty. exhaustCone computes a ConeFileSource that coneFile can write.
 */
#include "databuild/ShipWriter.h"

#include <cmath>

namespace databuild {

namespace {

// Parallel to ShipSource::maneuvers: entry i tags list i, so the order matters and there can be at
// most six lists.
constexpr const char* kManeuverTags[6] = {"ATTK", "MISL", "GUNS", "AVDF", "AVDC", "CHAS"};

}  // namespace

void addSystemChunk(IffForm& form, const SystemChunkSource& system) {
  IffChunk& chunk = form.chunk("SYST");
  for (float value : system.values) chunk.f32(value);
}

// Writes the form ENGN and, inside it, a chunk with the same tag; the two are told apart by being
// a form or a chunk. The chunks that follow keep this order, with extraChunks last and copied byte
// for byte.
void addEngines(IffForm& parent, const EngineSource& engines) {
  IffForm& form = parent.form("ENGN");
  addSystemChunk(form, engines.system);
  IffChunk& engine = form.chunk("ENGN");
  for (float value : engines.engine) engine.f32(value);
  // An engaged but empty list still writes an empty CONS form; a disengaged one writes nothing.
  if (engines.cones) {
    IffForm& cones = form.form("CONS");
    for (const ConeSource& cone : *engines.cones)
      cones.chunk("CONE").str(cone.appearance).f32(cone.offset.x).f32(cone.offset.y).f32(cone.offset.z);
  }
  for (const PodSource& pod : engines.pods) {
    IffChunk& chunk = form.chunk("EPOD");
    chunk.f32(pod.pitchSwing).f32(pod.yawSwing).str(pod.appearance).str(pod.hardpoint);
    // The cones follow the pod's hardpoint in the same chunk without a count, so the chunk's
    // length is what tells how many there are.
    for (const ConeSource& cone : pod.cones) chunk.str(cone.appearance).f32(cone.offset.x).f32(cone.offset.y).f32(cone.offset.z);
  }
  if (engines.booster) {
    IffChunk& chunk = form.chunk("BOOS");
    for (float value : engines.booster->values) chunk.f32(value);
    chunk.str(engines.booster->appearance).str(engines.booster->hardpoint);
  }
  if (engines.arms) {
    IffChunk& chunk = form.chunk("ARMS");
    chunk.str(engines.arms->appearance);
    // No count is written for the hardpoint names either; the floats follow directly after the
    // last one.
    for (const std::string& hardpoint : engines.arms->hardpoints) chunk.str(hardpoint);
    for (float value : engines.arms->values) chunk.f32(value);
  }
  for (const auto& [tag, bytes] : engines.extraChunks) form.chunk(tag).raw(bytes);
}

void addShields(IffForm& parent, const ShieldSource& shields) {
  IffForm& form = parent.form("FSHD");
  addSystemChunk(form, shields.system);
  form.chunk("LEVL").f32(shields.front).f32(shields.rear).f32(0.0f);
  form.chunk("EFCT").str(shields.effect).f32(shields.size);
}

void addArmor(IffForm& parent, const ArmorSource& armor) {
  IffForm& form = parent.form("ARMR");
  IffChunk& values = form.chunk("ARMR");
  for (float value : armor.values) values.f32(value);
  for (const auto& [tag, type] : armor.systems) form.chunk(tag).i32(type);
}

void addShip(IffForm& parent, const ShipSource& ship) {
  // Writes an empty FORM NONE in place of the ship and ignores all other members. The parent still
  // gains one child, which shipFile relies on.
  if (!ship.withShipForm) {
    parent.form("NONE");
    return;
  }
  IffForm& form = parent.form("SHIP");
  if (ship.withVersion) form.form("VERI");
  form.chunk("TYPE").u32(ship.typeCode).u32(ship.typeIndex).u32(ship.formationClass);
  form.chunk("BASE").str(ship.appearance);
  form.chunk("CKPT").i32(ship.cockpitNumber).str(ship.cockpit);
  IffForm& maneuvers = form.form("MNVR");
  for (size_t i = 0; i < ship.maneuvers.size(); ++i) {
    IffChunk& chunk = maneuvers.chunk(kManeuverTags[i]);
    // The chunk is made before this loop, so a list without names still leaves its empty chunk in
    // place.
    for (const std::string& name : ship.maneuvers[i]) chunk.str(name);
  }
  form.chunk("PHYS").f32(ship.mass);
  if (ship.hitPoints) form.chunk("HITP").f32(*ship.hitPoints);
  form.chunk("POWR").f32(ship.plantOutput).f32(ship.plantRate);
  IffForm& systems = form.form("PSYS");
  // Systems are written in the order given, and a kind may occur more than once. Repair has fixed
  // values, and kOther writes an empty form with the caller's tag.
  for (const SystemSource& system : ship.systems) {
    switch (system.kind) {
      case SystemSource::Kind::kShields: addShields(systems, system.shields); break;
      case SystemSource::Kind::kEngines: addEngines(systems, system.engines); break;
      case SystemSource::Kind::kGuns: addGuns(systems, system.guns); break;
      case SystemSource::Kind::kMissiles: addMissileSystem(systems, system.missiles); break;
      case SystemSource::Kind::kRepair: systems.form("REPR").chunk("SYST").f32(50.0f).f32(0.0f); break;
      case SystemSource::Kind::kOther: systems.form(system.otherTag); break;
    }
  }
  // withTurrets forces an empty TLST; turrets in the list bring the form along even when the flag
  // is off.
  if (ship.withTurrets || !ship.turrets.empty()) {
    IffForm& turrets = form.form("TLST");
    for (const TurretSource& turret : ship.turrets) writeTurretForm(turrets, turret);
  }
  if (ship.armor) addArmor(form, *ship.armor);
  if (!ship.parts.empty()) {
    IffForm& parts = form.form("PART");
    for (const PartSource& part : ship.parts)
      parts.chunk("DATA").str(part.hardpoint).str(part.appearance).f32(part.rates.x).f32(part.rates.y).f32(part.rates.z);
  }
  if (ship.withExplosions) {
    form.form("EXPL").chunk("DATA").i32(ship.explosions[0]).i32(ship.explosions[1]).i32(ship.explosions[2]);
  }
  if (ship.sparks) {
    IffForm& sparks = form.form("SPRK");
    for (const SparkSource& s : *ship.sparks) {
      // Sixteen 4-byte values, 64 bytes a spark. The eighth is an integer at offset 28; it has to
      // stay, or the eight floats after it would move.
      sparks.chunk("DATA")
          .f32(s.minPercent)
          .f32(s.maxPercent)
          .f32(s.offset.x)
          .f32(s.offset.y)
          .f32(s.offset.z)
          .f32(s.minDisplacement)
          .f32(s.maxDisplacement)
          .i32(s.unused)
          .f32(s.minSize)
          .f32(s.maxSize)
          .f32(s.minLifetime)
          .f32(s.maxLifetime)
          .f32(s.minRoll)
          .f32(s.maxRoll)
          .f32(s.minInterval)
          .f32(s.maxInterval);
    }
  }
  if (ship.multiShip) form.form("MSMS").chunk("DATA").i32(ship.multiShip->kind).i32(ship.multiShip->spawnType);
}

std::string shipPath(const std::string& name) { return "ships\\" + name + ".iff"; }

std::vector<uint8_t> shipFile(const ShipSource& ship) {
  // The file is the ship's form alone.
  IffForm scratch("TEMP");
  // The scratch form is just a parent for addShip, which adds exactly one child, SHIP or NONE.
  addShip(scratch, ship);
  return scratch.child(0).bytes();
}

std::vector<uint8_t> shipTableFile(const std::vector<ShipTypeEntry>& entries, std::optional<int32_t> count) {
  IffForm list("LIST");
  // count replaces the announced number only; all entries are written regardless, so a caller can
  // make the two disagree.
  list.chunk("VERI").i32(count.value_or(int32_t(entries.size())));
  IffChunk& data = list.chunk("DATA");
  for (const ShipTypeEntry& entry : entries) data.i32(entry.index).str(entry.file).i32(entry.nameId);
  return list.bytes();
}

std::string shipTablePath() { return "game\\ship.iff"; }

std::vector<uint8_t> coneFile(const ConeFileSource& cone) {
  IffForm form("CONE");
  if (cone.withMorph) {
    IffChunk& morph = form.chunk("MRPH");
    // Each element is ten floats, written one after another without a count.
    for (const auto& element : cone.elements)
      for (float value : element) morph.f32(value);
  }
  if (cone.withMaterials) {
    IffChunk& materials = form.chunk("MAT ");
    for (uint32_t id : cone.materials) materials.u32(id);
  }
  return form.bytes();
}

// Makes one triangle per side, from two neighbouring points of the base circle at z = 0 to a tip
// on the negative z axis, so 3 sides give 9 elements. radius must not be 0, as u divides by it,
// nor restLength, as the tip is recognised by its nonzero z.
ConeFileSource exhaustCone(float radius, float restLength, float burnLength, int32_t sides,
                           std::vector<uint32_t> materials) {
  ConeFileSource cone;
  cone.materials = std::move(materials);
  constexpr float kTwoPi = 6.2831853f;
  for (int32_t i = 0; i < sides; ++i) {
    const float a0 = kTwoPi * float(i) / float(sides);
    const float a1 = kTwoPi * float(i + 1) / float(sides);
    Vec3 corners[3] = {{radius * std::cos(a0), radius * std::sin(a0), 0.0f},
                       {radius * std::cos(a1), radius * std::sin(a1), 0.0f},
                       {0.0f, 0.0f, -restLength}};
    // The game draws a triangle when (eye - B) . ((C - B) x (A - B)) > 0:
    // order the corners so that holds from outside the cone.
    const Vec3 a = corners[0], b = corners[1], c = corners[2];
    const Vec3 cb{c.x - b.x, c.y - b.y, c.z - b.z};
    const Vec3 ab{a.x - b.x, a.y - b.y, a.z - b.z};
    const Vec3 n{cb.y * ab.z - cb.z * ab.y, cb.z * ab.x - cb.x * ab.z, cb.x * ab.y - cb.y * ab.x};
    const Vec3 out{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f};
    // out points from the axis to the middle of the base edge. With 4 sides and radius and
    // restLength 1, the first triangle has A (1,0,0), B (0,1,0), C (0,0,-1); n is (-1,-1,1), its
    // product with out is -1, and so A and C change places, which reverses the normal.
    if (n.x * out.x + n.y * out.y + n.z * out.z < 0.0f) std::swap(corners[0], corners[2]);
    for (const Vec3& p : corners) {
      const bool tip = p.z != 0.0f;
      // Maps x from -radius..radius to u 0..1; the tip takes the middle, 0.5, and v runs from 0 at
      // the base to 1 at the tip.
      const float u = tip ? 0.5f : (p.x / radius + 1.0f) * 0.5f;
      const float v = tip ? 1.0f : 0.0f;
      const float targetZ = tip ? -burnLength : 0.0f;
      // The rest position with its u, v, then the burning position with the same u, v. Base
      // corners are equal in both halves; the tip alone moves, for lengths 1 and 3 from z = -1 to
      // z = -3.
      cone.elements.push_back({p.x, p.y, p.z, u, v, p.x, p.y, targetZ, u, v});
    }
  }
  return cone;
}

}  // namespace databuild
