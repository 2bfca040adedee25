/*
 * Builds the three ships of the dogfight, the hull of one of them and the fight's script, and
 * packs them as archive entries. hunter() supplies what the ships have in common; each ship
 * function then adds its systems and may replace maneuver lists. demoDogfightFiles() turns the
 * results into paths and bytes, which addDemoDogfight() adds to an archive. addDemoDogfightWorld()
 * also adds the data they lean on, for an archive that has to serve the fight by itself.
 */
#include "databuild/DemoDogfight.h"

#include "databuild/AppearanceWriter.h"
#include "databuild/CommWriter.h"
#include "databuild/DemoAppearances.h"
#include "databuild/DemoBullets.h"
#include "databuild/DemoEffects.h"
#include "databuild/DemoExplosions.h"
#include "databuild/DemoMaterials.h"
#include "databuild/DemoMissiles.h"
#include "databuild/DemoText.h"
#include "databuild/FormationWriter.h"
#include "databuild/IffWriter.h"
#include "databuild/MaterialWriter.h"
#include "databuild/PilotWriter.h"
#include "databuild/ScriptAssembler.h"

namespace databuild {

namespace {

const uint32_t kBrennickGold = colorMaterialId(210, 170, 60);

// All three ships get the same engines, so what sets them apart in a fight is their shields,
// weapons and maneuver lists.
SystemSource engines() {
  SystemSource system;
  system.kind = SystemSource::Kind::kEngines;
  system.engines.system.values = {100.0f, 0.0f, 300.0f, 300.0f, 200.0f, 100.0f};
  system.engines.engine = {100.0f, 600.0f, 200.0f, 5.0f, 90.0f, 60.0f, 120.0f, 360.0f};
  return system;
}

SystemSource shields(float front, float rear) {
  SystemSource system;
  system.kind = SystemSource::Kind::kShields;
  system.shields.system.values = {100.0f, 0.0f, 50.0f, 40.0f, 20.0f, 0.0f};
  system.shields.front = front;
  system.shields.rear = rear;
  system.shields.effect = "shieldhit";
  system.shields.size = 1.0f;
  return system;
}

// The two names are hardpoints: the ship's appearance must have them, as the hull in
// demoDogfightFiles() does.
SystemSource guns(int32_t type) {
  SystemSource system;
  system.kind = SystemSource::Kind::kGuns;
  system.guns = demoGunPair(type, "gun_left", "gun_right");
  return system;
}

// Each load is a pair of missile type and count: {kDemoRocket, 6} stands for six rockets.
SystemSource missiles(std::vector<std::pair<int32_t, int32_t>> loads, int32_t decoys) {
  SystemSource system;
  system.kind = SystemSource::Kind::kMissiles;
  system.missiles = demoMissileRack(std::move(loads), decoys);
  return system;
}

// The base of every ship here. The type code is the same for all, so typeIndex is what tells them
// apart and must differ from ship to ship. The systems are left for the caller to fill in.
ShipSource hunter(uint32_t typeIndex, const std::string& appearance) {
  ShipSource ship;
  ship.typeCode = kDogfightHunterType;
  ship.typeIndex = typeIndex;
  ship.formationClass = 0;
  ship.appearance = appearance;
  ship.cockpit = "fighter";
  ship.maneuvers[0] = {"attack", "yoyo", "barrelroll", "loop"};
  ship.maneuvers[1] = {"launchchaff", "sirenavoid", "barrelroll"};
  ship.maneuvers[2] = {"yoyo", "rolloutavoid", "attackflee"};
  ship.maneuvers[3] = {"yawavoid", "pitchavoid", "sirenavoid"};
  ship.maneuvers[4] = {"pitchavoid", "yawavoid"};
  ship.maneuvers[5] = {"chaseattack", "flee", "yoyo"};
  ship.mass = 10.0f;
  ship.hitPoints = 100.0f;
  // No armour-hit explosion: its shockwave on every hit would bury the
  // fight in rings.
  ship.explosions = {1, 2, 0};
  return ship;
}

}  // namespace

// Only the assembled code is kept, as the single FUNC chunk of a DGFT form.
std::vector<uint8_t> dogfightScriptFile() {
  IffForm root("DGFT");
  root.chunk("FUNC").raw(assembleScript(kDogfightScript, "dogfight").func);
  return root.bytes();
}

// The best equipped of the three: shields of 50 front and rear against 40 and 30, ten missiles
// against four and six, and six decoys against four.
ShipSource dogfightEscortShip() {
  ShipSource ship = hunter(kDogfightEscortIndex, "fighter1");
  ship.systems = {engines(), shields(50.0f, 50.0f), guns(kDemoRedLaser),
                  missiles({{kDemoRocket, 6}, {kDemoRangeSeeker, 4}}, 6)};
  return ship;
}

// The one ship whose hull is built in this code; its name serves for both the appearance and the
// ship file. With two attack entries the spiral's chance is 1 in 2, where the four entries of
// hunter() would make it 1 in 4.
ShipSource dogfightBrennickShip() {
  ShipSource ship = hunter(kDogfightClass7, kDogfightBrennick);
  // Two entries only: the chooser takes a later applicable maneuver with a
  // chance of 1 in the list's length, so the spiral comes up often.
  ship.maneuvers[0] = {"attack", "brennickspiralattack"};
  ship.maneuvers[3] = {"pitchavoid", "yawavoid", "sirenavoid"};
  ship.systems = {engines(), shields(40.0f, 40.0f), guns(kDemoBlueLaser), missiles({{kDemoRocket, 4}}, 4)};
  return ship;
}

// Keeps the maneuver lists of hunter() unchanged and has the weakest shields of the three.
ShipSource dogfightBanditShip() {
  ShipSource ship = hunter(kDogfightBanditIndex, "raider");
  ship.systems = {engines(), shields(30.0f, 30.0f), guns(kDemoGreenLaser),
                  missiles({{kDemoRearSeeker, 2}, {kDemoRocket, 4}}, 4)};
  return ship;
}

std::vector<DemoShipFile> demoDogfightFiles() {
  AppearanceSource hull;
  hull.kind = AppearanceSource::Kind::kDetail;
  hull.children = {AppearanceSource::meshOf(boxMesh("brennick_hull", {3.5f, 1.0f, 5.5f}, kBrennickGold))};
  hull.ranges = {5000.0f};
  // These names are looked up by the ship's systems: gun_left and gun_right must be spelled as in
  // guns(). Left and right mirror each other in x.
  hull.hardpoints = {HardpointSource::at("gun_left", {-3.0f, 0.0f, 5.0f}),
                     HardpointSource::at("gun_right", {3.0f, 0.0f, 5.0f}),
                     HardpointSource::at("missile_left", {-3.5f, -1.0f, 0.5f}),
                     HardpointSource::at("missile_right", {3.5f, -1.0f, 0.5f})};
  // The other two ships use the appearances "fighter1" and "raider", which are not among these
  // entries and have to reach the archive by another way.
  return {
      {appearancePath(kDogfightBrennick), appearanceFile(hull)},
      {shipPath(kDogfightEscort), shipFile(dogfightEscortShip())},
      {shipPath(kDogfightBrennick), shipFile(dogfightBrennickShip())},
      {shipPath(kDogfightBandit), shipFile(dogfightBanditShip())},
      {"game\\dogfight.iff", dogfightScriptFile()},
  };
}

void addDemoDogfight(TreWriter& archive) {
  for (const DemoShipFile& file : demoDogfightFiles()) archive.add(file.path, file.bytes);
}

// Brings in everything the fight needs, for an archive that starts without it. It must not be
// combined with separate calls of the same functions, as in demoArchives(), or the same entries
// would be added twice.
void addDemoDogfightWorld(TreWriter& archive) {
  addDemoText(archive);
  addDemoMaterials(archive);
  addDemoAppearances(archive);
  addDemoEffects(archive);
  addDemoBullets(archive);
  addDemoMissiles(archive);
  addDemoExplosions(archive);
  addDemoPilots(archive);
  addDemoComms(archive);
  addDemoFormations(archive);
  for (const DemoShipFile& file : demoShipFiles()) archive.add(file.path, file.bytes);
  addDemoDogfight(archive);
}

// The names tie the files together: dogfight-shots.rsp runs dogfight.txt. Its 420 frames leave 10
// after the last shot at 410, so a later shot needs a longer run.
std::vector<DemoTextFile> demoDogfightTextFiles() {
  return {
      {"dogfight.rsp", "# The dogfight test page; Space starts a new fight, Escape closes it.\ntestPage=dogfight\n"},
      {"dogfight-shots.rsp",
       "# The dogfight test page headless, with screen shots dogfight-*.bmp.\n"
       "hostBackend=headless\ntestPage=dogfight\nheadlessScript=dogfight.txt\nheadlessFrames=420\n"},
      {"dogfight.txt",
       "# Screen shots of the dogfight test page: the wings closing in, the fight,\n"
       "# and later on.\n"
       "40 shot dogfight-1-wings.bmp\n"
       "250 shot dogfight-2-fight.bmp\n"
       "410 shot dogfight-3-late.bmp\n"},
  };
}

}  // namespace databuild
