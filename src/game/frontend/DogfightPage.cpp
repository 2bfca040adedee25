/*
 * Runs an endless series of staged fights between two sides of computer-flown ships and shows them
 * through a following camera. The constructor brings up the stage, loads the pilots' script and
 * starts the first fight; each update then steps the world, aims the camera and starts another
 * fight when one is due. Ships are remembered by id and looked up again in the world's ship list,
 * because any of them can vanish between two frames. While the page lives, the global player-ship
 * hook answers with its own ship.
 */
#include "game/frontend/DogfightPage.h"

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
#include "game/flight/Debris.h"
#include "game/flight/FighterControl.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/MultiShipControl.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/TrailObject.h"
#include "game/mission/CMasterCodeBlock.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/Comm.h"
#include "game/mission/ScriptResolver.h"
#include "game/mission/PilotTable.h"
#include "game/mission/ShipLaunch.h"

namespace {

// Every text line of the page uses this font, in white.
constexpr const char* kFont = "terminal";
constexpr int32_t kMargin = 8;
constexpr int32_t kTitleY = 6;
constexpr int32_t kCommY = 22;
// The camera's lists: the page's lights, then world lists 0 to 3.
constexpr int32_t kCameraLists = 1 + SpaceflightWorld::kEffects + 1;
constexpr float kHalfTurn = 3.1415927f;
// The camera looks at the point this far ahead of the ship it follows.
constexpr float kLookAhead = 150.0f;

// The demo's dogfight ships and who flies them (tools/databuild/DemoDogfight).
constexpr const char* kEscort = "escort";
constexpr const char* kBrennick = "brennick";
constexpr const char* kBandit = "bandit";
constexpr int32_t kAcePilot = 7;
constexpr int32_t kWingmanPilot = 5;
constexpr int32_t kBrennickPilots[3] = {3, 12, 10};
constexpr int32_t kBanditPilots[5] = {9, 2, 4, 11, 13};
// Where the wings start: the friends round the origin heading +z, the
// hostiles this far ahead heading -z.
constexpr float kHostileDistance = 700.0f;
// Sideways and backward spacing between a wing's leader and its wingmen.
constexpr float kSlot = 30.0f;

constexpr const char* kScriptFile = "dogfight";
constexpr uint32_t kScriptForm = iffTag("DGFT");
constexpr const char* kScriptFunction = "Fight";

// The skerrit carriers of the demo and their pilot: the mine layer launches
// when its mines are gone, the empty one at once (and blows itself up 15 s
// later).
constexpr const char* kCarrier = "triray";
constexpr const char* kEmptyCarrier = "trirayx";
constexpr int32_t kCarrierPilot = 14;


// The player's-slot ship of the open page, found by id (it may die).
constinit uint32_t playerSlotShipId = 0;

// A linear search by id, so a ship that has left the list gives null instead of a stale pointer.
// Id 0 stands for no ship and is answered without a search.
Object* findShip(uint32_t id) {
  if (id == 0 || !SpaceflightWorld::isInstalled()) return nullptr;
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  for (int32_t i = 0; i < ships->getCount(); ++i) {
    if (ships->get(i)->getId() == id) return ships->get(i);
  }
  return nullptr;
}

// The hook is a plain function pointer with no argument for a page, which is why the id it needs
// is kept at file level as well as in the page.
Object* pagePlayerShip() { return findShip(playerSlotShipId); }

// The world matrix is stored by rows, with the translation in the fourth column: elements 3, 7 and
// 11.
Vector positionOf(const Object* object) {
  const Xform& w = object->getWorld();
  return Vector(w.m[3], w.m[7], w.m[11]);
}

}  // namespace

void DogfightPage::open() { new (MM_HERE) DogfightPage; }

DogfightPage::DogfightPage() : IoWin(kWindowName) {
  camera = new (MM_HERE) Camera(kCameraLists);
  stage = new (MM_HERE) FlightPageStage("DogfightPage", false);
  camera->addObjectList(stage->getLights());
  // Must come before startFight, because launch starts each control on scriptStart.
  loadScript();
  // The hook is saved before it is replaced, so that the destructor can put the former function
  // back.
  savedPlayerShip = FlightHooks::services().playerShip;
  FlightHooks::services().playerShip = pagePlayerShip;
  for (int32_t list = SpaceflightWorld::kShips; list <= SpaceflightWorld::kEffects; ++list) {
    camera->addObjectList(SpaceflightWorld::getList(list));
  }
  startFight();
  IoWinManager::push(this);
}

DogfightPage::~DogfightPage() {
  // The camera goes first, since its lists belong to the stage and the world; the stage goes last.
  delete camera;
  FlightHooks::services().playerShip = savedPlayerShip;
  playerSlotShipId = 0;
  delete stage;
}

void DogfightPage::loadScript() {
  stage->loadScript(kScriptFile, kScriptForm, {kScriptFunction});
  scriptStart = stage->functionStart(kScriptFunction);
}

// Builds a ship completely before the world sees it: place, side, pilot, control and running
// script are all set by the time it is added. Only x and z are written, so the height stays as the
// constructor left it.
Ship* DogfightPage::launch(const char* fileName, const char* name, int32_t pilot, int32_t side, float x, float z,
                           float heading, FighterControl* control) {
  auto* ship = new (MM_HERE) Ship(fileName, nullptr);
  ship->setName(name);
  ship->setOrientation(heading, 0.0f, 0.0f);
  ship->localTransform().m[3] = x;
  ship->localTransform().m[11] = z;
  ship->updateWorldTransform();
  ship->setSide(side);
  ship->pilotIndex = pilot;
  // Callers pass a control only for the carriers; the other ships get a plain fighter control
  // here.
  if (control == nullptr) control = new (MM_HERE) FighterControl;
  ship->setControl(control);
  control->setPilotIndex(pilot);
  if (const char* commSet = PilotTable::getCommSetName(pilot)) control->commSetId = Comm::loadCommSet(commSet, pilot);
  if (scriptStart != nullptr) control->getProgram()->start(scriptStart);
  // A refused ship is deleted and never reaches the registry; the caller gets null, which
  // startFight checks before it takes the ace's id.
  if (!SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips)) {
    delete ship;
    return nullptr;
  }
  // Kills are credited through the registry's pilot numbers, and the
  // spiral attack finds its partners in the registry's class lists.
  ObjectRegistry::add(ship);
  return ship;
}


void DogfightPage::startFight() {
  // The first fight uses the world as the constructor set it up. Later fights have the stage renew
  // it first, so that nothing of the last fight stays among the new ships.
  if (fights > 0) stage->renewWorld(camera);
  // The friends: the player's slot and its wingman in the middle, the
  // class-7 wing to their left.
  Ship* escorts[2] = {launch(kEscort, "ace", kAcePilot, kFriendSide, 0.0f, 0.0f, 0.0f),
                      launch(kEscort, "wingman", kWingmanPilot, kFriendSide, kSlot, -kSlot, 0.0f)};
  // A vee behind its leader: heading +z, brennick1 stands at x -150, z 0, brennick2 at -120, -30
  // and brennick3 at -180, -30.
  Ship* brennicks[3] = {
      launch(kBrennick, "brennick1", kBrennickPilots[0], kFriendSide, -150.0f, 0.0f, 0.0f),
      launch(kBrennick, "brennick2", kBrennickPilots[1], kFriendSide, -150.0f + kSlot, -kSlot, 0.0f),
      launch(kBrennick, "brennick3", kBrennickPilots[2], kFriendSide, -150.0f - kSlot, -kSlot, 0.0f)};
  // The hostiles: a pair and a three ahead, facing the friends.
  Ship* firstBandits[2] = {
      launch(kBandit, "bandit1", kBanditPilots[0], kHostileSide, 40.0f, kHostileDistance, kHalfTurn),
      launch(kBandit, "bandit2", kBanditPilots[1], kHostileSide, 40.0f - kSlot, kHostileDistance + kSlot, kHalfTurn)};
  // These head towards -z, so standing back means a larger z: bandit3 is at -160, 700 and bandit4
  // at -190, 730.
  Ship* secondBandits[3] = {
      launch(kBandit, "bandit3", kBanditPilots[2], kHostileSide, -160.0f, kHostileDistance, kHalfTurn),
      launch(kBandit, "bandit4", kBanditPilots[3], kHostileSide, -160.0f - kSlot, kHostileDistance + kSlot, kHalfTurn),
      launch(kBandit, "bandit5", kBanditPilots[4], kHostileSide, -160.0f + kSlot, kHostileDistance + kSlot,
             kHalfTurn)};
  // The skerrit carrier behind them; its skerrits fly the pilots' script.
  auto* carrierControl = new (MM_HERE) MultiShipControl(kCarrier);
  // The skerrits get the script by the checksum of its function name, whereas launch hands a
  // ship's own program the start address.
  carrierControl->attachSkerritProgram(crcString(kScriptFunction));
  launch(kCarrier, "carrier", kCarrierPilot, kHostileSide, 100.0f, kHostileDistance + 150.0f, kHalfTurn,
         carrierControl);
  auto* emptyCarrierControl = new (MM_HERE) MultiShipControl(kEmptyCarrier);
  emptyCarrierControl->attachSkerritProgram(crcString(kScriptFunction));
  // At z 450 this carrier stands between the two sides, while the first one, at z 850, is behind
  // the bandits.
  launch(kEmptyCarrier, "carrier2", kCarrierPilot, kHostileSide, -60.0f, kHostileDistance - 250.0f, kHalfTurn,
         emptyCarrierControl);
  // Wings are formed only now because each call needs the whole array of launched ships; the first
  // entry is the middle or front ship.
  ShipLaunch::formWing(escorts, 2);
  ShipLaunch::formWing(brennicks, 3);
  ShipLaunch::formWing(firstBandits, 2);
  ShipLaunch::formWing(secondBandits, 3);
  // Both copies of the id change together: the file-level one serves the hook, the member serves
  // getPlayerSlot.
  playerSlotShipId = escorts[0] != nullptr ? escorts[0]->getId() : 0;
  playerSlotId = playerSlotShipId;
  fights += 1;
  // Back to the idle value, so that time counted after the last fight does not carry over into
  // this one.
  sinceEnd = -1.0f;
  followCamera();
}

Ship* DogfightPage::getPlayerSlot() const { return static_cast<Ship*>(findShip(playerSlotId)); }

int32_t DogfightPage::shipsLeft(int32_t side) const { return FlightPageStage::shipsOnSide(side); }

void DogfightPage::followCamera() {
  Object* ship = getPlayerSlot();
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  // The loop does nothing when the player's-slot ship was found; otherwise it stops at the first
  // object of ship type, of either side.
  for (int32_t i = 0; ship == nullptr && i < ships->getCount(); ++i) {
    if (ships->get(i)->getObjectType() == OBJECT_SHIP) ship = ships->get(i);
  }
  // With no ship left the camera keeps its last place.
  if (ship == nullptr) return;
  const Xform& w = ship->getWorld();
  // Columns three and two of the matrix are the ship's forward and up axes. Example: a ship at the
  // origin with forward +z and up +y puts the eye at (0, 25, -90), looking at (0, 0, 150).
  const Vector forward(w.m[2], w.m[6], w.m[10]);
  const Vector up(w.m[1], w.m[5], w.m[9]);
  const Vector at = positionOf(ship);
  const Vector eye = at - forward * kCameraBack + up * kCameraUp;
  FlightPageStage::aimCamera(camera, eye, at + forward * kLookAhead, up);
}

IoWinResult DogfightPage::processEvent(IoWinEvent* event) {
  bool restart = false;
  const IoWinResult result = FlightPageStage::pageKeys(event, &restart);
  // The restart waits until the key handling has returned; the event's result is passed on
  // unchanged.
  if (restart) startFight();
  return result;
}

IoWinResult DogfightPage::update() {
  // The world steps before the camera is aimed, so the view fits this frame's positions. The
  // restart check comes last, and startFight aims the camera at the new ships itself.
  FlightPageStage::stepWorld();
  followCamera();
  if (FlightPageStage::restartDue(&sinceEnd, shipsLeft(kFriendSide) == 0 || shipsLeft(kHostileSide) == 0, kAfterEndSeconds)) startFight();
  return IWR_HANDLED;
}

void DogfightPage::draw() {
  if (GL::current() == nullptr) return;
  camera->fitViewportToScreen();
  camera->resetStatistics();
  // The scene is rendered before any text, so the lines lie on top of it.
  camera->render(true);
  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  char line[200];
  std::snprintf(line, sizeof line, "dogfight %d  friends %d  hostiles %d  bullets %d  missiles %d  (Space: new fight)",
                int(fights), int(shipsLeft(kFriendSide)), int(shipsLeft(kHostileSide)),
                int(SpaceflightWorld::getList(SpaceflightWorld::kBullets)->getCount()),
                int(SpaceflightWorld::getList(SpaceflightWorld::kMissiles)->getCount()));
  font->putStrAt(line, kMargin, kTitleY);
  if (const Ship* ace = getPlayerSlot()) {
    // The cast holds because startFight launches the ace without a control of its own, which makes
    // launch give it a FighterControl.
    const auto* control = static_cast<const FighterControl*>(ace->getControl());
    std::snprintf(line, sizeof line, "player's slot: wing state %d  hit points %.0f", int(control->getWingState()),
                  double(ace->hitPoints));
    font->putStrAt(line, kMargin, kCommY);
  }
}
