#include "databuild/DemoCarrierBattle.h"

#include "databuild/DemoDogfight.h"
#include "databuild/DemoMissiles.h"
#include "databuild/IffWriter.h"
#include "databuild/ScriptAssembler.h"

namespace databuild {

std::vector<uint8_t> carrierBattleScriptFile() {
  IffForm root("CBTL");
  root.chunk("FUNC").raw(assembleScript(kCarrierBattleScript, kCarrierBattleFile).func);
  return root.bytes();
}

ShipSource carrierBattleStrikerShip() {
  // The escort as it is, but of the type that goes for a capital ship's
  // turrets: the fighter AI picks its targets by that type.
  ShipSource ship = dogfightEscortShip();
  ship.typeCode = kCarrierBattleStrikerType;
  ship.typeIndex = kCarrierBattleStrikerIndex;
  // Guns take the turrets and the emitter; bridge and engines only take
  // torpedoes.
  for (SystemSource& system : ship.systems) {
    if (system.kind == SystemSource::Kind::kMissiles) system.missiles = demoMissileRack({{kDemoTorpedo, 8}, {kDemoRocket, 6}}, 6);
  }
  return ship;
}

std::vector<DemoShipFile> demoCarrierBattleFiles() {
  return {
      {shipPath(kCarrierBattleStriker), shipFile(carrierBattleStrikerShip())},
      {"game\\carrierbattle.iff", carrierBattleScriptFile()},
  };
}

void addDemoCarrierBattle(TreWriter& archive) {
  for (const DemoShipFile& file : demoCarrierBattleFiles()) archive.add(file.path, file.bytes);
}

std::vector<DemoTextFile> demoCarrierBattleTextFiles() {
  return {
      {"carrier.rsp", "# The carrier battle test page; Space starts a new battle, Escape closes it.\ntestPage=carrier\n"},
      {"carrier-shots.rsp",
       "# The carrier battle test page headless, with screen shots carrier-*.bmp.\n"
       "hostBackend=headless\ntestPage=carrier\nheadlessScript=carrier.txt\nheadlessFrames=1910\n"},
      {"carrier.txt",
       "# Screen shots of the carrier battle test page: the strikers over the\n"
       "# belt, the attack, and the wrecks.\n"
       "40 shot carrier-1-belt.bmp\n"
       "1200 shot carrier-2-attack.bmp\n"
       "1900 shot carrier-3-wrecks.bmp\n"},
  };
}

}  // namespace databuild
