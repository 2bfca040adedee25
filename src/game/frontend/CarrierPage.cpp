/*
 * Runs a repeating battle in a window: four fighters against a carrier, which also has a missile
 * in flight. The constructor sets up the stage, the camera and the script before the first battle,
 * and pushes the window last. From then on update steps the world, moves the camera and decides
 * when the next battle is due, while draw renders the scene and a status line. The carrier is
 * remembered by its id and looked up afresh whenever it is needed, so the page copes with its
 * removal from the world.
 */
#include "game/frontend/CarrierPage.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/engine/Crc.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/ObjectList.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "game/frontend/FlightPageStage.h"
#include "game/flight/CAsteroidBelt.h"
#include "game/flight/CFieldManager.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/CapitalShipControl.h"
#include "game/flight/CapshipMissile.h"
#include "game/flight/CapshipMissileControl.h"
#include "game/flight/Debris.h"
#include "game/flight/FighterControl.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/TrailObject.h"
#include "game/mission/CMasterCodeBlock.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/Comm.h"
#include "game/mission/PilotTable.h"
#include "game/mission/ScriptResolver.h"
#include "game/mission/ShipLaunch.h"

namespace {

constexpr const char* kFont = "terminal";
constexpr int32_t kMargin = 8;
constexpr int32_t kTitleY = 6;
// The camera's lists: the page's lights, world lists 0 to 3, the rocks the
// field manager lends.
constexpr int32_t kCameraLists = 1 + SpaceflightWorld::kEffects + 1 + 1;
constexpr float kHalfTurn = 3.1415927f;
// The camera: off the carrier's bow quarter and above, looking at a point
// just behind it, so the belt beyond fills the back of the picture; it
// keeps that place as the carrier drifts (offsets from the carrier's centre).
constexpr float kEye[3] = {-260.0f, 130.0f, -330.0f};
constexpr float kLookAt[3] = {0.0f, 0.0f, 60.0f};

// The demo's carrier battle (tools/databuild/DemoCarrierBattle, CapsWriter,
// CmisWriter): the ships, who flies them, the script.
constexpr const char* kCarrier = "carrier";
constexpr const char* kMissile = "cmissile";
constexpr const char* kStriker = "striker";
constexpr int32_t kStrikerPilots[CarrierPage::kStrikers] = {7, 5, 3, 12};
// Entry i belongs with entry i of kStrikerPilots: red1 is flown by pilot 7, blue1 by pilot 3.
constexpr const char* kStrikerNames[CarrierPage::kStrikers] = {"red1", "red2", "blue1", "blue2"};
constexpr int32_t kCarrierPilot = 6;
// The object number the missile's "Hunt" chases: the first striker's.
constexpr int32_t kPreyNumber = 101;

constexpr const char* kScriptFile = "carrierbattle";
constexpr uint32_t kScriptForm = iffTag("CBTL");
constexpr const char* kFightFunction = "Fight";
constexpr const char* kHuntFunction = "Hunt";


// An id of 0 means no ship, which is what carrierId holds until a carrier has been added. The list
// is searched on each call, so a ship that has left the world gives null and not a stale pointer.
Object* findShip(uint32_t id) {
  if (id == 0 || !SpaceflightWorld::isInstalled()) return nullptr;
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  for (int32_t i = 0; i < ships->getCount(); ++i) {
    if (ships->get(i)->getId() == id) return ships->get(i);
  }
  return nullptr;
}

// The comparison adds 1 for each direct child of the plain type and 0 for the others; children
// further down are not visited.
int32_t countWrecks(const CapitalShip* ship) {
  int32_t wrecks = 0;
  for (int32_t i = 0; i < ship->getChildCount(); ++i) wrecks += ship->getChild(i)->getObjectType() == OBJECT_PLAIN;
  return wrecks;
}

}  // namespace

void CarrierPage::open() { new (MM_HERE) CarrierPage; }

CarrierPage::CarrierPage() : IoWin(kWindowName) {
  camera = new (MM_HERE) Camera(kCameraLists);
  // The stage comes before the list calls below, because it brings up the flight modules that
  // supply those lists.
  stage = new (MM_HERE) FlightPageStage("CarrierPage", true);
  camera->addObjectList(stage->getLights());
  // Must precede startBattle, which starts the controls' programs at the addresses found here.
  loadScript();
  for (int32_t list = SpaceflightWorld::kShips; list <= SpaceflightWorld::kEffects; ++list) {
    camera->addObjectList(SpaceflightWorld::getList(list));
  }
  camera->addObjectList(CFieldManager::getVisibleList());
  // No carrier exists yet at this point; update aims again once one is in the world.
  placeCamera();
  startBattle();
  IoWinManager::push(this);
}

CarrierPage::~CarrierPage() {
  // The camera goes first, since it was given lists that belong to the stage and its modules.
  delete camera;
  delete stage;
}

void CarrierPage::loadScript() {
  stage->loadScript(kScriptFile, kScriptForm, {kFightFunction, kHuntFunction});
  fightStart = stage->functionStart(kFightFunction);
  huntStart = stage->functionStart(kHuntFunction);
}

void CarrierPage::layBelt() {
  CAsteroidBelt belt;
  // The belt bends through three points, all with z of 250 or more. The carrier starts at the
  // origin and the strikers at z -700 or less, so the rocks lie on the far side of the carrier
  // from the attack.
  belt.init(-1500.0f, 0.0f, 250.0f, kBeltRocks, kBeltSeed, kBeltRadius, 0, 0, 0);
  belt.addControlPoint(1, 0.0f, 100.0f, 350.0f, false);
  belt.addControlPoint(2, 1500.0f, 0.0f, 250.0f, false);
  belt.populate();
}

Ship* CarrierPage::launchStriker(const char* name, int32_t pilot, float x, float z, int32_t number) {
  auto* ship = new (MM_HERE) Ship(kStriker, nullptr);
  ShipLaunch::place(ship, name, kStrikerSide, x, 0.0f, z, 0.0f);
  ship->pilotIndex = pilot;
  ship->objectNumber = number;
  auto* control = new (MM_HERE) FighterControl;
  ship->setControl(control);
  control->setPilotIndex(pilot);
  // A pilot without a comm set still flies; commSetId then keeps the value it was constructed
  // with.
  if (const char* commSet = PilotTable::getCommSetName(pilot)) control->commSetId = Comm::loadCommSet(commSet, pilot);
  control->getProgram()->start(fightStart);
  // The ship is fully set up before it joins the world. If the world refuses it, it is deleted
  // here and null tells startBattle to leave it out of the wings.
  if (!SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips)) {
    delete ship;
    return nullptr;
  }
  // Kills are credited, and the missile finds its prey, through the
  // registry.
  ObjectRegistry::add(ship);
  return ship;
}

void CarrierPage::launchCarrier() {
  auto* carrier = new (MM_HERE) CapitalShip(kCarrier, 0);
  ShipLaunch::place(carrier, "carrier", kCarrierSide, 0.0f, 0.0f, 0.0f, 0.0f);
  carrier->pilotIndex = kCarrierPilot;
  auto* control = new (MM_HERE) CapitalShipControl;
  carrier->setControl(control);
  control->setPilotIndex(kCarrierPilot);
  if (const char* commSet = PilotTable::getCommSetName(kCarrierPilot))
    control->commSetId = Comm::loadCommSet(commSet, kCarrierPilot);
  control->getProgram()->start(fightStart);
  // A refused carrier is deleted and carrierId stays as it was; in a first battle that is 0, so
  // getCarrier answers null and update treats the battle as ended.
  if (!SpaceflightWorld::addObject(carrier, SpaceflightWorld::kShips)) {
    delete carrier;
    return;
  }
  // Its turrets' shots are credited under the carrier's registry entry.
  ObjectRegistry::add(carrier);
  carrierId = carrier->getId();
}

void CarrierPage::launchMissile() {
  auto* missile = new (MM_HERE) CapshipMissile(kMissile);
  // It starts 40 below the carrier's centre and 150 towards the strikers, turned half a circle
  // from the heading of 0 that they are given.
  ShipLaunch::place(missile, "cmissile", kCarrierSide, 0.0f, -40.0f, -150.0f, kHalfTurn);
  auto* control = new (MM_HERE) CapshipMissileControl;
  missile->setControl(control);
  control->getProgram()->start(huntStart);
  // Unlike the ships, the missile is not entered in the registry and the page keeps no id for it.
  // If it is refused, the battle goes on without it.
  if (!SpaceflightWorld::addObject(missile, SpaceflightWorld::kShips)) delete missile;
}

void CarrierPage::startBattle() {
  // battles is still 0 on the first call, when the stage's world has not been used yet.
  if (battles > 0) stage->renewWorld(camera);
  // A fresh belt on a fresh grid.
  if (stage->renewField(camera)) layBelt();
  launchCarrier();
  launchMissile();
  Ship* strikers[kStrikers] = {};
  for (int32_t i = 0; i < kStrikers; ++i) {
    // For i from 0 to 3, x is -60, -30, 60 and 90, and z is -700, -730, -700 and -730: two pairs,
    // the second ship of each 30 to the side and 30 further back.
    const float x = (i < 2 ? -60.0f : 60.0f) + float(i % 2) * 30.0f;
    const float z = -kStrikerDistance - float(i % 2) * 30.0f;
    strikers[i] = launchStriker(kStrikerNames[i], kStrikerPilots[i], x, z, i == 0 ? kPreyNumber : 0);
  }
  // Strikers 0 and 1 form one pair, 2 and 3 the other. The leader is added under 0 and its partner
  // under the checksum of the leader's name, so a partner whose leader was refused joins no wing.
  for (int32_t pair = 0; pair < kStrikers; pair += 2) {
    if (strikers[pair] == nullptr) continue;
    Formation::addToWing(0, strikers[pair]);
    if (strikers[pair + 1] != nullptr) Formation::addToWing(Formation::nameCrc(strikers[pair]), strikers[pair + 1]);
  }
  battles += 1;
  // Back to the initial value, so time counted after the last battle's end does not carry over
  // into this one.
  sinceEnd = -1.0f;
}

CapitalShip* CarrierPage::getCarrier() const {
  Object* object = findShip(carrierId);
  return object != nullptr ? static_cast<CapitalShip*>(object->asType(OBJECT_CAPITAL_SHIP)) : nullptr;
}

int32_t CarrierPage::strikersLeft() const { return FlightPageStage::shipsOnSide(kStrikerSide); }

void CarrierPage::placeCamera() {
  Vector centre;
  if (const CapitalShip* carrier = getCarrier()) carrier->getWorld().getPosition(centre);
  // The offsets are added along the world's axes, so the view follows the carrier's position but
  // does not turn with it. With the carrier at (10, 0, 0) the eye is at (-250, 130, -330) and
  // looks at (10, 0, 60).
  FlightPageStage::aimCamera(camera, centre + Vector(kEye[0], kEye[1], kEye[2]),
                             centre + Vector(kLookAt[0], kLookAt[1], kLookAt[2]), Vector(0.0f, 1.0f, 0.0f));
}

IoWinResult CarrierPage::processEvent(IoWinEvent* event) {
  bool restart = false;
  const IoWinResult result = FlightPageStage::pageKeys(event, &restart);
  // pageKeys only sets the flag; the new battle is started here because it needs the page's own
  // stage and camera.
  if (restart) startBattle();
  return result;
}

IoWinResult CarrierPage::update() {
  FlightPageStage::stepWorld();
  // Looked up after the step, which may have removed the carrier.
  const CapitalShip* carrier = getCarrier();
  // Once the carrier is gone the camera stays where it last was.
  if (carrier != nullptr) placeCamera();
  // A missing carrier, a dead one or no strikers left each count as the end. The carrier pointer
  // must not be used after this line, as startBattle renews the world.
  if (FlightPageStage::restartDue(&sinceEnd, carrier == nullptr || carrier->isDead() || strikersLeft() == 0, kAfterEndSeconds)) startBattle();
  return IWR_HANDLED;
}

void CarrierPage::draw() {
  if (GL::current() == nullptr) return;
  camera->fitViewportToScreen();
  camera->resetStatistics();
  // The rocks of the belt near the camera, lent for this frame.
  CFieldManager::render(camera);
  // Has to follow the field manager's render, which fills the list of visible rocks that the
  // camera was given in the constructor.
  camera->render(true);
  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  const CapitalShip* carrier = getCarrier();
  char line[200];
  // With the carrier gone its figures read 0 and "dead" is not shown; that word appears only while
  // a dead carrier is still in the world. Parts are components and emitters added together.
  std::snprintf(line, sizeof line, "carrier battle %d  strikers %d  turrets %d  parts %d  wrecks %d%s  (Space: new battle)",
                int(battles), int(strikersLeft()), carrier != nullptr ? int(carrier->getTurretCount()) : 0,
                carrier != nullptr ? int(carrier->getComponentCount() + carrier->getEmitterCount()) : 0,
                carrier != nullptr ? int(countWrecks(carrier)) : 0,
                carrier != nullptr && carrier->isDead() ? "  dead" : "");
  font->putStrAt(line, kMargin, kTitleY);
}
