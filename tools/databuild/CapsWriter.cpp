/*
 * Writes capital ship files and builds a complete demo carrier with the appearances it needs.
 * writeCapsForm lays out the chunks of one ship; demoCarrier fills a source for it, and
 * demoCarrierFiles adds the hull, parts, wrecks, turrets and explosion boxes. The ship refers to
 * all of these by name, so hardpoint and appearance names must agree between those two functions.
 * The archive and the fuzz seeds both draw on that one set of files.
 */
#include "databuild/CapsWriter.h"

#include "databuild/AppearanceWriter.h"
#include "databuild/DemoBullets.h"
#include "databuild/DemoMissiles.h"
#include "databuild/FileBytes.h"
#include "databuild/MaterialWriter.h"

namespace databuild {

namespace {

// A component and the emitter nested inside it share this layout.
void addPartData(IffForm& form, const CapsPartSource& part) {
  form.chunk("DATA").str(part.hardpoint).str(part.intact).str(part.destroyed).f32(part.hitPoints);
}

void addSystems(IffForm& parent, const std::vector<SystemSource>& systems) {
  IffForm& form = parent.form("PSYS");
  for (const SystemSource& system : systems) {
    switch (system.kind) {
      case SystemSource::Kind::kEngines: addEngines(form, system.engines); break;
      case SystemSource::Kind::kShields: addShields(form, system.shields); break;
      case SystemSource::Kind::kGuns: addGuns(form, system.guns); break;
      case SystemSource::Kind::kMissiles: addMissileSystem(form, system.missiles); break;
      // Repair takes nothing from the source: the same two floats are written each time.
      case SystemSource::Kind::kRepair: form.form("REPR").chunk("SYST").f32(50.0f).f32(0.0f); break;
      // An empty form under the tag given, for systems without a writer here.
      case SystemSource::Kind::kOther: form.form(system.otherTag); break;
    }
  }
}

void writeCapsForm(IffForm& form, const CapsSource& ship) {
  if (ship.withVersion) form.form("VERI");
  form.chunk("TYPE").u32(ship.typeNumbers[0]).u32(ship.typeNumbers[1]).u32(ship.typeNumbers[2]);
  // Raw bytes replace the whole chunk, and the appearance name is then ignored.
  if (ship.rawBase) {
    form.chunk("BASE").raw(*ship.rawBase);
  } else {
    form.chunk("BASE").str(ship.appearance);
  }
  form.chunk("PHYS").f32(ship.mass);
  form.chunk("POWR").f32(ship.plantOutput).f32(ship.plantRate);
  addSystems(form, ship.systems);
  IffForm& components = form.form("COMP");
  for (const CapsComponentSource& component : ship.components) {
    IffForm& part = components.form(component.tag);
    addPartData(part, component.part);
    if (component.emitter) addPartData(part.form("EMIT"), *component.emitter);
  }
  // An unset list writes no TLST, while a list that is set but empty writes an empty one.
  if (ship.turrets) {
    IffForm& turrets = form.form("TLST");
    for (const TurretSource& turret : *ship.turrets) writeTurretForm(turrets, turret);
  }
  if (ship.withExplosions) {
    IffForm& explosions = form.form("EXPL");
    explosions.chunk("TYPE").i32(ship.explosions[0]).i32(ship.explosions[1]);
    // Child explosions are written only along with the main ones; without withExplosions they are
    // ignored.
    if (ship.childExplosions) {
      IffChunk& child = explosions.chunk("CHLD");
      for (const auto& [kind, type] : *ship.childExplosions) child.i32(kind).i32(type);
    }
  }
  // Raw chunks alone are enough to open the form, and so is a docking list that is set but empty.
  // Raw chunks follow the typed points.
  if (ship.docking || !ship.rawDockChunks.empty()) {
    IffForm& dock = form.form("DOCK");
    if (ship.docking) {
      for (const DockingPointSource& point : *ship.docking) {
        IffChunk& chunk = dock.chunk("DATA");
        for (const Vec3& v : point.points) chunk.f32(v.x).f32(v.y).f32(v.z);
      }
    }
    for (const std::vector<uint8_t>& raw : ship.rawDockChunks) dock.chunk("DATA").raw(raw);
  }
}

}  // namespace

void addCapitalShip(IffForm& parent, const CapsSource& ship) {
  if (ship.withCapsForm) {
    writeCapsForm(parent.form("CAPS"), ship);
  } else {
    // The body stays the same and only the tag differs, which gives a file without a CAPS form.
    writeCapsForm(parent.form("XXXX"), ship);
  }
}

std::string capitalShipPath(const std::string& name) { return shipPath(name); }

std::vector<uint8_t> capitalShipFile(const CapsSource& ship) {
  IffForm scratch("TEMP");
  addCapitalShip(scratch, ship);
  return scratch.child(0).bytes();
}

namespace {

const uint32_t kCarrierGrey = colorMaterialId(120, 125, 140);
const uint32_t kPartBlue = colorMaterialId(90, 110, 160);
const uint32_t kWreckBlack = colorMaterialId(40, 35, 30);
const uint32_t kEmitterCyan = colorMaterialId(80, 220, 230);
const uint32_t kFireOrange = colorMaterialId(255, 120, 20);

// A hardpoint whose forward (z) axis points along -x or +x.
HardpointSource facingSide(const std::string& name, Vec3 position, bool left) {
  HardpointSource point;
  point.name = name;
  const float s = left ? 1.0f : -1.0f;
  // Three rows of four, with the position in the last column and the z axis in the third. For the
  // left side s is 1, so that column is (-1, 0, 0); for the right it is (1, 0, 0). The x axis
  // changes sign along with it, so the matrix stays a rotation and does not mirror.
  point.transform = {0, 0, -s, position.x, 0, 1, 0, position.y, s, 0, 0, position.z};
  return point;
}

// A box that can be hit: detail appearance with the box as its collision
// volume (a partition), with optional hardpoints.
AppearanceSource solidBox(const std::string& name, Vec3 halfExtents, uint32_t material,
                          std::optional<std::vector<HardpointSource>> hardpoints = {}) {
  AppearanceSource box;
  box.kind = AppearanceSource::Kind::kDetail;
  MeshSource mesh = boxMesh(name + "_box", halfExtents, material);
  // The same mesh is both drawn and hit, so the visible box and its collision volume cannot drift
  // apart.
  box.children = {AppearanceSource::meshOf(mesh)};
  box.ranges = {20000.0f};
  box.collisionMesh = mesh;
  box.hardpoints = std::move(hardpoints);
  return box;
}

// The wreck's name is derived: "carrier_bridge" leads to "carrier_bridge_wreck". solidPart in
// demoCarrierFiles makes both, so a new look needs a call there.
CapsPartSource part(const std::string& hardpoint, const std::string& look, float hitPoints) {
  return {hardpoint, look, look + "_wreck", hitPoints};
}

}  // namespace

CapsSource demoCarrier() {
  CapsSource ship;
  ship.appearance = kDemoCarrier;
  ship.mass = 50000.0f;
  ship.plantOutput = 1000.0f;
  SystemSource engines;
  engines.kind = SystemSource::Kind::kEngines;
  // Slow and heavy: full-power speed 60, turning at 5 degrees a second.
  engines.engines.system.values = {100.0f, 0.0f, 60.0f, 60.0f, 40.0f, 20.0f};
  engines.engines.engine = {10.0f, 60.0f, 10.0f, 0.0f, 5.0f, 5.0f, 5.0f, 10.0f};
  ship.systems = {engines};
  CapsComponentSource bridge{"BRID", part("bridge", "carrier_bridge", 400.0f), {}};
  bridge.emitter = part("emitter", "carrier_emitter", 150.0f);
  // The two engines share one look but have their own hardpoints and hit points.
  ship.components = {bridge,
                     {"ENGN", part("engine_left", "carrier_engine", 300.0f), {}},
                     {"ENGN", part("engine_right", "carrier_engine", 300.0f), {}},
                     {"HANG", part("hangar", "carrier_hangar", 300.0f), {}},
                     {"LAUN", part("launch", "carrier_launch", 200.0f), {}}};
  TurretSource fixed = fixedGunTurret("gun_fixed", "carrier_turret", kDemoPlasma, 45.0f, "carrier_barrel");
  // The turret helpers are not given a wreck, so each turret gets its name afterwards.
  fixed.destroyed = "carrier_turret_wreck";
  TurretSource movable = movableTurret(TurretSource::Kind::kGun, "gun_movable", "carrier_turret", kDemoSlug,
                                       {90.0f, 90.0f, 60.0f}, "carrier_barrel");
  movable.destroyed = "carrier_turret_wreck";
  TurretSource launcher = movableTurret(TurretSource::Kind::kMissile, "missile_turret", "carrier_turret",
                                        kDemoRangeSeeker, {120.0f, 120.0f, 80.0f}, "carrier_barrel");
  launcher.destroyed = "carrier_turret_wreck";
  ship.turrets = std::vector<TurretSource>{fixed, movable, launcher};
  ship.explosions = {1, 2};
  ship.childExplosions = std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {1, 2}, {2, 1}, {3, 1},
                                                                  {4, 6}, {5, 6}, {6, 6}};
  // Under the hangar, facing forward, the fighter's top towards the hull.
  DockingPointSource left;
  // The z of 10 is that of the hangar hardpoint in demoCarrierFiles, and an x of 6 lies within the
  // hangar box's half-width of 10. Moving the hangar means moving these too.
  left.points = {Vec3{-6, -60, 10}, Vec3{-6, -25, 10}, Vec3{-6, -20, 10}, Vec3{-6, -25, 40},
                 Vec3{-6, -14, 10}, Vec3{-6, -9, 10},  Vec3{-6, -14, 40}};
  DockingPointSource right = left;
  // The left set has x = -6 throughout, so setting 6 mirrors it across the ship's middle.
  for (Vec3& p : right.points) p.x = 6;
  ship.docking = std::vector<DockingPointSource>{left, right};
  return ship;
}

std::vector<CapsFile> demoCarrierFiles() {
  std::vector<CapsFile> files;
  const auto appearance = [&files](const std::string& name, const AppearanceSource& source) {
    files.push_back({appearancePath(name), appearanceFile(source)});
  };
  // The nine hardpoints match the names in demoCarrier: five components, the emitter and three
  // turrets. Positions put the part boxes against the hull: the bridge is centred at y = 14 with a
  // half-height of 4, so its underside lies at 10, the top of the hull. The same holds for the
  // engines, where -64 + 4 = -60.
  appearance(kDemoCarrier, solidBox(kDemoCarrier, {20.0f, 10.0f, 60.0f}, kCarrierGrey,
                                    std::vector<HardpointSource>{
                                        HardpointSource::at("bridge", {0.0f, 14.0f, 20.0f}),
                                        HardpointSource::at("emitter", {0.0f, 12.0f, -20.0f}),
                                        HardpointSource::at("engine_left", {-12.0f, 0.0f, -64.0f}),
                                        HardpointSource::at("engine_right", {12.0f, 0.0f, -64.0f}),
                                        HardpointSource::at("hangar", {0.0f, -12.0f, 10.0f}),
                                        HardpointSource::at("launch", {0.0f, 0.0f, 62.0f}),
                                        facingSide("gun_fixed", {-22.0f, 0.0f, 30.0f}, true),
                                        facingSide("gun_movable", {22.0f, 0.0f, 30.0f}, false),
                                        HardpointSource::at("missile_turret", {0.0f, 11.5f, 45.0f})}));
  const auto solidPart = [&appearance](const std::string& name, Vec3 half, uint32_t material) {
    appearance(name, solidBox(name, half, material));
    // The wreck is a plain mesh without a collision volume, shrunk to 0.8: the bridge's
    // half-height of 4 becomes 3.2.
    appearance(name + "_wreck", AppearanceSource::meshOf(boxMesh(name + "_wreck", half * 0.8f, kWreckBlack)));
  };
  solidPart("carrier_bridge", {6.0f, 4.0f, 6.0f}, kPartBlue);
  solidPart("carrier_engine", {5.0f, 5.0f, 4.0f}, kPartBlue);
  solidPart("carrier_hangar", {10.0f, 2.0f, 10.0f}, kPartBlue);
  solidPart("carrier_launch", {8.0f, 4.0f, 2.0f}, kPartBlue);
  solidPart("carrier_emitter", {2.0f, 2.0f, 2.0f}, kEmitterCyan);
  // Made apart from the other parts because it needs a hardpoint to carry its barrel. Its wreck
  // below keeps the same 0.8 ratio.
  appearance("carrier_turret", solidBox("carrier_turret", {2.0f, 1.0f, 2.0f}, kPartBlue,
                                        std::vector<HardpointSource>{HardpointSource::at("barrel", {0, 1.5f, 0})}));
  appearance("carrier_turret_wreck",
             AppearanceSource::meshOf(boxMesh("carrier_turret_wreck", {1.6f, 0.8f, 1.6f}, kWreckBlack)));
  // The muzzle at its tip: a barrel fires from each of its hardpoints.
  AppearanceSource barrel;
  barrel.kind = AppearanceSource::Kind::kDetail;
  barrel.children = {AppearanceSource::meshOf(boxMesh("carrier_barrel_box", {0.3f, 0.3f, 2.5f}, kCarrierGrey))};
  barrel.ranges = {20000.0f};
  // The barrel box ends at z = 2.5, so the muzzle sits 0.1 beyond its tip.
  barrel.hardpoints = std::vector<HardpointSource>{HardpointSource::at("muzzle", {0.0f, 0.0f, 2.6f})};
  appearance("carrier_barrel", barrel);
  // Four boxes that grow by half a unit each, with half-sizes from 0.5 to 2.0.
  for (int32_t i = 1; i <= 4; ++i) {
    const std::string name = "kde_fir" + std::to_string(i);
    appearance(name, AppearanceSource::meshOf(boxMesh(name, {0.5f * float(i), 0.5f * float(i), 0.5f * float(i)},
                                                      kFireOrange)));
  }
  files.push_back({capitalShipPath(kDemoCarrier), capitalShipFile(demoCarrier())});
  return files;
}

void addDemoCarrier(TreWriter& archive) {
  for (const CapsFile& file : demoCarrierFiles()) archive.add(file.path, file.bytes);
}

void writeCapsSeeds(const std::filesystem::path& corpus) {
  const std::filesystem::path directory = corpus / "caps";
  const std::filesystem::path files = corpus / "caps-files";
  std::filesystem::create_directories(directory);
  for (const CapsFile& file : demoCarrierFiles()) {
    std::string path = file.path;
    // This has to come before the prefix test below, which looks for a forward slash.
    for (char& c : path) c = c == '\\' ? '/' : c;
    // The ship is the fuzz input rather than a supporting file, so it goes into the other
    // directory.
    if (path.rfind("ships/", 0) == 0) continue;
    std::filesystem::create_directories((files / path).parent_path());
    writeFileBytes((files / path).string(), file.bytes);
  }
  writeFileBytes((directory / "carrier.iff").string(), capitalShipFile(demoCarrier()));
  CapsSource hulk = demoCarrier();
  // With the list cleared, an empty COMP form is still written, whereas the reset turrets leave no
  // TLST at all.
  hulk.components.clear();
  hulk.turrets.reset();
  hulk.docking.reset();
  hulk.withVersion = true;
  writeFileBytes((directory / "hulk.iff").string(), capitalShipFile(hulk));
  CapsSource plain = demoCarrier();
  // Drops the CHLD chunk but keeps the main explosions, the components and the docking points.
  plain.childExplosions.reset();
  plain.turrets.reset();
  writeFileBytes((directory / "plain.iff").string(), capitalShipFile(plain));
}

}  // namespace databuild
