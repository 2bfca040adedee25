/*
 * Turns a CmisSource into the bytes of a FORM CMIS file. addCapshipMissile appends the form to a
 * parent, capshipMissileFile calls it with a throwaway parent and keeps the form's bytes, and both
 * the demo's archive entry and the seed files go through that pair. Numbers are written unchecked;
 * the source's flags and optionals decide which parts are left out.
 */
#include "databuild/CmisWriter.h"

#include "databuild/FileBytes.h"

namespace databuild {

void addCapshipMissile(IffForm& parent, const CmisSource& missile) {
  IffForm& form = parent.form("CMIS");
  if (missile.withVersion) form.form("VERI");
  form.chunk("TYPE").u32(missile.typeNumber).u32(missile.damage);
  // Raw bytes replace only the payload, so the chunk keeps its BASE tag and its place.
  if (missile.rawBase) {
    form.chunk("BASE").raw(*missile.rawBase);
  } else {
    form.chunk("BASE").str(missile.appearance);
  }
  form.chunk("PHYS").f32(missile.mass);
  form.chunk("POWR").f32(missile.plantOutput).f32(missile.plantRate);
  // PSYS is written even for a missile without systems; it is then an empty form.
  IffForm& systems = form.form("PSYS");
  for (const SystemSource& system : missile.systems) {
    switch (system.kind) {
      case SystemSource::Kind::kEngines: addEngines(systems, system.engines); break;
      case SystemSource::Kind::kShields: addShields(systems, system.shields); break;
      case SystemSource::Kind::kGuns: addGuns(systems, system.guns); break;
      case SystemSource::Kind::kMissiles: addMissileSystem(systems, system.missiles); break;
      // A repair system takes nothing from its source: both floats are fixed here.
      case SystemSource::Kind::kRepair: systems.form("REPR").chunk("SYST").f32(50.0f).f32(0.0f); break;
      case SystemSource::Kind::kOther: systems.form(system.otherTag); break;
    }
  }
  if (missile.armor) addArmor(form, *missile.armor);
  if (missile.withExplosions) form.form("EXPL").chunk("DATA").i32(missile.explosions[0]).i32(missile.explosions[1]);
}

std::string capshipMissilePath(const std::string& name) { return shipPath(name); }

std::vector<uint8_t> capshipMissileFile(const CmisSource& missile) {
  // addCapshipMissile needs a parent and adds exactly one child to it, so child 0 is the CMIS form
  // and TEMP stays out of the file.
  IffForm scratch("TEMP");
  addCapshipMissile(scratch, missile);
  return scratch.child(0).bytes();
}

CmisSource demoCapshipMissile() {
  CmisSource missile;
  missile.appearance = "seeker";
  missile.mass = 200.0f;
  missile.damage = 400;
  SystemSource engines;
  engines.kind = SystemSource::Kind::kEngines;
  // Slow and ponderous beside the fighters: full-power speed 150 (15 after
  // the distance factor), turning at 20 to 30 degrees a second.
  engines.engines.system.values = {100.0f, 0.0f, 150.0f, 150.0f, 100.0f, 50.0f};
  engines.engines.engine = {60.0f, 150.0f, 60.0f, 0.0f, 25.0f, 20.0f, 30.0f, 90.0f};
  missile.systems = {engines};
  ArmorSource armor;
  armor.values = {40.0f, 20.0f, 20.0f, 20.0f};
  missile.armor = armor;
  missile.explosions = {1, 2};
  return missile;
}

void addDemoCapshipMissile(TreWriter& archive) {
  archive.add(capshipMissilePath(kDemoCapshipMissile), capshipMissileFile(demoCapshipMissile()));
}

void writeCmisSeeds(const std::filesystem::path& corpus) {
  const std::filesystem::path directory = corpus / "cmis";
  std::filesystem::create_directories(directory);
  CmisSource missile = demoCapshipMissile();
  missile.appearance = "enginepod";
  writeFileBytes((directory / "demo.iff").string(), capshipMissileFile(missile));
  // Differs from demo.iff by a VERI form, no armour and the same engine system twice, so the seeds
  // show the optional forms both present and absent.
  CmisSource bare = missile;
  bare.withVersion = true;
  bare.armor.reset();
  bare.systems.push_back(missile.systems.front());
  writeFileBytes((directory / "bare.iff").string(), capshipMissileFile(bare));
}

}  // namespace databuild
