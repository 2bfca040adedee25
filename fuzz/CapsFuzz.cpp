// The capital-ship loader on untrusted bytes: the input is a FORM CAPS file
// (type numbers, appearance, mass, power plant, engines, components with
// their shield emitters, turrets, explosions, docking points), read by
// CapitalShip::load against the demo carrier's appearances that the seed
// writer puts beside the corpus (FUZZ_CAPS_FILES). What loads is then used
// as the game uses it: the part walks from every part, a sphere swept into
// the hull and into each part, hits and rams, its state saved and loaded
// back, then every part killed and stepped until the ship has broken apart.
// A broken file must end in the fatal report (which returns under the
// fuzzer) and never in a crash or a read outside an array.
#include <cstdint>

#include "FlightFuzzSupport.h"
#include "engine/graphics/ExtentTree.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/CapitalShipComponent.h"
#include "game/flight/CollisionQuery.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/ShieldEmitter.h"
#include "game/flight/Turret.h"

namespace {

constexpr float kStep = 0.03125f;
// Parts die within 4 s of losing their hit points.
constexpr int32_t kDyingSteps = 140;

void walk(CapitalShip& ship) {
  Object* parts[] = {nullptr, &ship, ship.getComponent(0), ship.getTurret(0), ship.getEmitter(0),
                     ship.getComponent(ship.getComponentCount() - 1), ship.getTurret(ship.getTurretCount() - 1)};
  for (Object* part : parts) {
    ship.nextSubtarget(part);
    ship.nextPartTarget(part);
    ship.nextComponent(part);
    ship.prevComponent(part);
    int32_t index = 0;
    ship.findComponent(part, &index);
  }
  for (int32_t category = -1; category < 8; ++category) {
    ship.countComponents(category);
    ship.getComponentOfKind(category);
  }
  for (int32_t i = 0; i < ship.getDockingPointCount(); ++i) ship.getDockingPoint(i);
  ship.getStatusId();
}

// A sphere swept through the ship's centre and through each part.
void sweep(CapitalShip& ship, SpaceObject& probe) {
  const auto through = [&ship, &probe](const Object* at) {
    const Xform& w = at->getWorld();
    probe.localTransform().m[3] = w.m[3];
    probe.localTransform().m[7] = w.m[7] + 1.0f;
    probe.localTransform().m[11] = w.m[11];
    probe.updateWorldTransform();
    probe.setVelocity(Vector(0, 64, 0));
    CollisionQuery query;
    query.other = &probe;
    query.stepTime = kStep;
    ship.hitTest(&query);
  };
  through(&ship);
  for (int32_t i = 0; i < ship.getComponentCount(); ++i) through(ship.getComponent(i));
  for (int32_t i = 0; i < ship.getTurretCount(); ++i) through(ship.getTurret(i));
  for (int32_t i = 0; i < ship.getEmitterCount(); ++i) through(ship.getEmitter(i));
}

void breakApart(CapitalShip& ship) {
  if (ship.getTurretCount() > 1) ship.destroyPart(ship.getTurret(1));
  for (int32_t i = 0; i < ship.getComponentCount(); ++i) ship.getComponent(i)->hitPoints = 0.0f;
  // Parts of negative hit points in the file may live on (their maximum
  // negated is positive): only the stepping is checked.
  for (int32_t step = 0; step < kDyingSteps; ++step) {
    ship.beginFrame(kStep);
    ship.alter(kStep);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFlightObjectFuzzing(FUZZ_CAPS_FILES);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  CapitalShip ship(nullptr, 0);
  ship.setName("fuzzed");
  ship.load(input.iff);
  if (fatalText()[0] != 0) return 0;
  walk(ship);
  SpaceObject probe(OBJECT_SHIP, nullptr);
  auto* sphere = new (MM_HERE) Appearance(APPEARANCE_MESH, nullptr, 1.0f);
  sphere->setExtents(new (MM_HERE) ExtentTree(&Vector::zero, 2.0f));
  probe.setAppearance(sphere);
  sweep(ship, probe);
  DamageRecord record;
  record.amount = 25.0f;
  ship.takeDamage(Vector(0, 0, 1), record);
  ship.hit(&probe, Vector(0, 0, 1));
  saveAndLoad(ship, 1024);
  if (fatalText()[0] != 0) return 0;
  breakApart(ship);
  return 0;
}
