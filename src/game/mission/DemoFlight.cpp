#include "game/mission/DemoFlight.h"

#include <initializer_list>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Vector.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CAutopilotSequence.h"
#include "game/flight/CFieldManager.h"
#include "game/flight/CLandingSequence.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CStarCamera.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/CapitalShipControl.h"
#include "game/flight/FighterControl.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PlayerControl.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/TakeoffSequence.h"
#include "game/frontend/CarrierPage.h"
#include "game/frontend/FlightPageStage.h"
#include "game/mission/ShipLaunch.h"

namespace {

// The demo's ships (tools/databuild DemoDogfight, CapsWriter).
constexpr const char* kFighter = "escort";
constexpr const char* kHostile = "bandit";
constexpr const char* kCarrier = "carrier";
constexpr int32_t kHostilePilots[2][DemoFlight::kHostileWingSize] = {{9, 2}, {4, 11}};
constexpr const char* kHostileNames[2][DemoFlight::kHostileWingSize] = {{"bandit1", "bandit2"},
                                                                       {"bandit3", "bandit4"}};

// The dogfight script: every pilot's "Fight" waits for ever, so the fighter
// AI flies (and the ships stay: a control whose script ends leaves).
constexpr const char* kScriptFile = "dogfight";
constexpr uint32_t kScriptForm = iffTag("DGFT");
constexpr const char* kScriptFunction = "Fight";

constexpr float kHalfTurn = 3.1415927f;
constexpr float kSlot = 30.0f;
// The player starts off the launch carrier's stern, facing the hostiles
// (when no takeoff places him in the launch tube); they come from -z.
constexpr float kPlayerStart[3] = {0.0f, 40.0f, -500.0f};
constexpr float kHostileStart[2][3] = {{300.0f, 0.0f, -2400.0f}, {-350.0f, 120.0f, -2800.0f}};

// The demo sector's sky (tools/databuild DemoFlightData): a planet, its
// moon and a distant sun; the star camera draws element n with material
// n + 1000. An element is a square of CStarCamera::kSkyHalfSide at its
// direction's length: the planet 500 away (about 11 degrees across), the
// moon 700, the sun 1500, so the stars still fill most of the sky.
struct SkyElement {
  int32_t number;
  float direction[3];
};
constexpr SkyElement kSky[] = {
    {1, {275.0f, 125.0f, -400.0f}}, {2, {315.0f, 245.0f, -574.0f}}, {3, {-1050.0f, 450.0f, 975.0f}}};

struct DemoFlightState {
  FlightPageStage* stage = nullptr;
  uint32_t* start = nullptr;
  bool built = false;
  bool landingStarted = false;
};
constinit DemoFlightState demo{};

CapitalShip* carrierByNumber(int32_t number) {
  Object* object = ObjectRegistry::findByNumber(number);
  return object != nullptr ? static_cast<CapitalShip*>(object->asType(OBJECT_CAPITAL_SHIP)) : nullptr;
}

Ship* launchShip(const char* file, const char* name, int32_t side, int32_t pilot, float x, float y, float z,
                 float heading, FighterControl* control) {
  auto* ship = new (MM_HERE) Ship(file, nullptr);
  ShipLaunch::place(ship, name, side, x, y, z, heading);
  if (control == nullptr) control = new (MM_HERE) FighterControl;
  ShipLaunch::fly(ship, control, control, pilot, demo.start);
  return ShipLaunch::addToFlight(ship) ? ship : nullptr;
}

// A carrier whose script is suspended holds its station: the landing
// carrier waits where the autopilot brings the player. (A control without
// a script would report it ended, and the carrier would go.)
CapitalShip* launchCarrier(const char* name, int32_t number, const float* at, float heading, bool holdStation) {
  auto* carrier = new (MM_HERE) CapitalShip(kCarrier, 0);
  ShipLaunch::place(carrier, name, DemoFlight::kPlayerSide, at[0], at[1], at[2], heading);
  carrier->objectNumber = number;
  auto* control = new (MM_HERE) CapitalShipControl;
  ShipLaunch::fly(carrier, control, control, DemoFlight::kCarrierPilot, demo.start);
  control->setSuspended(holdStation);
  return ShipLaunch::addToFlight(carrier) ? carrier : nullptr;
}

void installSphere(int32_t slot, const char* name, const float* centre, float radius) {
  CActionSphere* sphere = SpaceflightWorld::getSphere(slot);
  if (sphere == nullptr) return;
  ShipLaunch::place(sphere, name, DemoFlight::kPlayerSide, centre[0], centre[1], centre[2], 0.0f);
  sphere->sphereIndex = slot;
  sphere->radius = radius;
  sphere->arrivalDistance = DemoFlight::kArrivalDistance;
  sphere->installed = 1;
}

// The sector's lights in world list 4, where every view finds them: a dim
// ambient and the light of the sky's sun, shining from its direction.
void addSectorLights() {
  const float grey[4] = {0.4f, 0.4f, 0.45f, 1.0f};
  const float white[4] = {0.95f, 0.9f, 0.8f, 1.0f};
  auto* ambient = new (MM_HERE) Light(Light::kAmbient, grey, 0.0f);
  auto* sun = new (MM_HERE) Light(Light::kDirectional, white, 0.0f);
  const float* from = kSky[2].direction;
  const Vector towards(-from[0], -from[1], -from[2]);
  sun->setOrientation(towards.heading(), towards.pitch(), 0.0f);
  sun->updateWorldTransform();
  for (Light* light : {ambient, sun}) {
    if (!SpaceflightWorld::addObject(light, SpaceflightWorld::kLights)) delete light;
  }
}

}  // namespace

Ship* DemoFlight::build() {
  if (demo.built) remove();
  demo.stage = new (MM_HERE) FlightPageStage("DemoFlight", false);
  demo.stage->loadScript(kScriptFile, kScriptForm, {kScriptFunction});
  demo.start = demo.stage->functionStart(kScriptFunction);
  demo.built = true;
  demo.landingStarted = false;

  for (const SkyElement& element : kSky) {
    CStarCamera::addSkyObject(element.number, 0,
                              Vector(element.direction[0], element.direction[1], element.direction[2]));
  }
  addSectorLights();
  if (CFieldManager::isInstalled()) CarrierPage::layBelt();
  launchCarrier("carrier", kLaunchCarrierNumber, kFirstSphere, 0.0f, false);
  launchCarrier("landing carrier", kLandingCarrierNumber, kSecondSphere, kHalfTurn, true);

  // The player and his wingman in a vee, then the hostile wings.
  auto* playerControl = new (MM_HERE) PlayerControl(CSpaceflight::getInputMap());
  Ship* player = launchShip(kFighter, "player", kPlayerSide, kPlayerPilot, kPlayerStart[0], kPlayerStart[1],
                            kPlayerStart[2], kHalfTurn, playerControl);
  Ship* wing[2] = {player, launchShip(kFighter, "wingman", kPlayerSide, kWingmanPilot, kPlayerStart[0] - kSlot,
                                      kPlayerStart[1], kPlayerStart[2] + kSlot, kHalfTurn, nullptr)};
  ShipLaunch::formWing(wing, 2);
  for (int32_t w = 0; w < 2; ++w) {
    Ship* hostiles[kHostileWingSize] = {};
    for (int32_t i = 0; i < kHostileWingSize; ++i) {
      const float* at = kHostileStart[w];
      hostiles[i] = launchShip(kHostile, kHostileNames[w][i], kHostileSide, kHostilePilots[w][i],
                               at[0] + float(i) * kSlot, at[1], at[2] - float(i) * kSlot, 0.0f, nullptr);
    }
    ShipLaunch::formWing(hostiles, kHostileWingSize);
  }

  installSphere(1, "nav 1", kFirstSphere, kFirstRadius);
  installSphere(2, "nav 2", kSecondSphere, kSecondRadius);
  SpaceflightWorld::buildSpheres();
  // The player's nav point is where the autopilot takes him: the landing
  // carrier's sphere, as a sector script's NAV_SetPlayerNav would set it.
  SpaceflightWorld::setCurrentSphere(2);
  return player;
}

void DemoFlight::remove() {
  delete demo.stage;
  demo = DemoFlightState{};
}

bool DemoFlight::isBuilt() { return demo.built; }
bool DemoFlight::isLandingStarted() { return demo.landingStarted; }
CapitalShip* DemoFlight::getLaunchCarrier() { return demo.built ? carrierByNumber(kLaunchCarrierNumber) : nullptr; }
CapitalShip* DemoFlight::getLandingCarrier() { return demo.built ? carrierByNumber(kLandingCarrierNumber) : nullptr; }

bool DemoFlight::inLandingReach(const Object* player, const Object* carrier) {
  Vector a;
  Vector b;
  player->getWorld().getPosition(a);
  carrier->getWorld().getPosition(b);
  const Vector d = a - b;
  const float reach = carrier->getRadius() + kLandingMargin;
  return d.x * d.x + d.y * d.y + d.z * d.z < reach * reach;
}

bool DemoFlight::update() {
  if (!demo.built || demo.landingStarted) return false;
  if (CSpaceflight::isFlightStopped() || CSpaceflight::isEndRequested()) return false;
  if (TakeoffSequence::isRunning() || CAutopilotSequence::isRunning() || CLandingSequence::isRunning()) return false;
  Ship* player = CSpaceflight::getPlayerShip();
  CapitalShip* carrier = getLandingCarrier();
  if (player == nullptr || carrier == nullptr || player->isDying() || carrier->isDying()) return false;
  if (!inLandingReach(player, carrier)) return false;
  demo.landingStarted = true;
  new (MM_HERE) CLandingSequence(player, carrier);
  return true;
}
