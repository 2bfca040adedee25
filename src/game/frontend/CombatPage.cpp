/*
 * Stages a repeating duel between two ships flown by scripted controls. The constructor sets up
 * camera and lights, brings up a flight world if none is installed, launches the first pair and
 * pushes the window. Each update steps the world and then asks whether a restart is due; that
 * answer and the restart key both lead to startDuel. The camera is given the world's own lists, so
 * they must be detached before the world is removed and attached again after a new install.
 * ownWorld decides whether the page may tear the world down.
 */
#include "game/frontend/CombatPage.h"

#include <cmath>
#include <cstdio>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/ObjectList.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "game/frontend/FlightPageStage.h"
#include "game/flight/Debris.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/GunSystem.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/TrailObject.h"

namespace {

constexpr const char* kFont = "terminal";
constexpr int32_t kMargin = 8;
constexpr int32_t kTitleY = 6;
// Two factions, so each sees the other as hostile.
constexpr int32_t kFirstSide = 0;
constexpr int32_t kSecondSide = 1;
// Half of pi, in radians: the ship at negative x is turned by plus this and the one at positive x
// by minus this, which makes them face each other along the x axis.
constexpr float kQuarterTurn = 1.5707964f;
// The camera's lists: the page's lights, then world lists 0 to 3.
constexpr int32_t kCameraLists = 1 + SpaceflightWorld::kEffects + 1;

// A pilot that holds the trigger every step and, on its own beat, presses
// the missile or the decoy button for one step.
class TriggerControl : public SpaceControl {
 public:
  TriggerControl(int32_t button, int32_t firstStep, int32_t everySteps)
      : button(button), firstStep(firstStep), everySteps(everySteps) {}
  void process() override {
    getFirstQueue().event(GunSystem::kMessageTrigger, 1.0f, intptr_t(0));
    // From the rear seeker the rack starts on to the rockets, which need no
    // lock from ahead.
    if (step == 1) getFirstQueue().event(MissileSystem::kMessageNextType, 1.0f, intptr_t(0));
    // With firstStep 32 and everySteps 96 the button goes down on steps 32, 128 and 224.
    // everySteps is a divisor and must not be 0.
    if (step >= firstStep && (step - firstStep) % everySteps == 0) getFirstQueue().event(button, 1.0f, intptr_t(0));
    step += 1;
  }

 private:
  int32_t button;
  int32_t firstStep;
  int32_t everySteps;
  int32_t step = 0;
};

// The raider launches a missile every three seconds from its second on; the
// lancer throws chaff every two, from just after the first launch.
constexpr int32_t kStepsPerSecond = 32;

}  // namespace

void CombatPage::open() { new (MM_HERE) CombatPage; }

CombatPage::CombatPage() : IoWin(kWindowName) {
  camera = new (MM_HERE) Camera(kCameraLists);
  camera->move(0.0f, 18.0f, -kCameraDistance);
  camera->pitch(0.16f);
  camera->updateWorldTransform();
  lights = new (MM_HERE) ObjectList(2, 0, true, true, "combat lights");
  const float grey[4] = {0.45f, 0.45f, 0.5f, 1.0f};
  const float white[4] = {0.9f, 0.9f, 0.85f, 1.0f};
  ambient = new (MM_HERE) Light(Light::kAmbient, grey, 0.0f);
  sun = new (MM_HERE) Light(Light::kDirectional, white, 0.0f);
  sun->setOrientation(0.6f, -0.5f, 0.0f);
  sun->updateWorldTransform();
  lights->insert(ambient);
  lights->insert(sun);
  camera->addObjectList(lights);
  // A world that is already installed is borrowed: ownWorld stays false, and neither startDuel nor
  // the destructor removes it.
  if (!SpaceflightWorld::isInstalled()) {
    // What a flight's start brings up besides the world.
    TrailObject::installPool();
    Debris::install();
    SpaceflightWorld::install();
    ownWorld = true;
  }
  for (int32_t list = SpaceflightWorld::kShips; list <= SpaceflightWorld::kEffects; ++list) {
    camera->addObjectList(SpaceflightWorld::getList(list));
  }
  // duels is still 0 here, so startDuel skips its rebuild and uses the world as it stands.
  startDuel();
  IoWinManager::push(this);
}

CombatPage::~CombatPage() {
  // The camera goes first, while the lists it was given still exist. The lights then leave their
  // list before they are deleted, so the list never holds a freed light.
  delete camera;
  lights->remove(ambient, false, false);
  lights->remove(sun, false, false);
  delete ambient;
  delete sun;
  delete lights;
  if (ownWorld) {
    // The reverse of the order in the constructor: the world goes first and the trail pool last.
    SpaceflightWorld::remove();
    Debris::uninstall();
    TrailObject::removePool();
  }
}

Ship* CombatPage::launch(const char* fileName, int32_t pilot, int32_t side, float x, float yawAngle,
                        Control* control) {
  auto* ship = new (MM_HERE) Ship(fileName, nullptr);
  ship->setOrientation(yawAngle, 0.0f, 0.0f);
  // Only the x place is written, straight into the matrix, so the world transform has to be
  // recomputed afterwards.
  ship->localTransform().m[3] = x;
  ship->updateWorldTransform();
  ship->setSide(side);
  ship->pilotIndex = pilot;
  ship->setControl(control);
  // If the world does not take the ship, it is deleted here, before the registry has heard of it,
  // and the caller gets null.
  if (!SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips)) {
    delete ship;
    return nullptr;
  }
  // Kills are credited through the registry's pilot numbers.
  ObjectRegistry::add(ship);
  return ship;
}

void CombatPage::startDuel() {
  // Only the page's own world is rebuilt, and not for the first duel. In a borrowed world the new
  // pair joins whatever is already there.
  if (ownWorld && duels > 0) {
    // A fresh world: nothing of the last duel flies on into the next.
    for (int32_t list = SpaceflightWorld::kShips; list <= SpaceflightWorld::kEffects; ++list) {
      // Must come before remove(), or the camera would be left with lists of a world that is gone.
      camera->removeObjectList(SpaceflightWorld::getList(list));
    }
    SpaceflightWorld::remove();
    SpaceflightWorld::install();
    for (int32_t list = SpaceflightWorld::kShips; list <= SpaceflightWorld::kEffects; ++list) {
      camera->addObjectList(SpaceflightWorld::getList(list));
    }
  }
  Ship* first = launch(kFirstShip, kFirstPilot, kFirstSide, -kHalfDistance, kQuarterTurn,
                       new (MM_HERE) TriggerControl(MissileSystem::kMessageLaunch, kStepsPerSecond, 3 * kStepsPerSecond));
  // The first decoy falls on step 40, a quarter of a second after the launch on step 32, and the
  // next ones on steps 104 and 168.
  Ship* second =
      launch(kSecondShip, kSecondPilot, kSecondSide, kHalfDistance, -kQuarterTurn,
             new (MM_HERE) TriggerControl(MissileSystem::kMessageDecoy, kStepsPerSecond + 8, 2 * kStepsPerSecond));
  // Each ship is the other's target, so both must have been launched. If one is missing, the other
  // gets no target here, and the count in update falls short of two.
  if (first != nullptr && second != nullptr) {
    first->getTarget().setTarget(second, false);
    second->getTarget().setTarget(first, false);
  }
  duels += 1;
  // Back to its initial value, so the delay after a death is timed afresh for this duel.
  sinceDeath = -1.0f;
}

int32_t CombatPage::shipsLeft() const {
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  int32_t count = 0;
  for (int32_t i = 0; i < ships->getCount(); ++i) {
    // Counted by object type, so anything else in the list cannot hide the loss of a ship.
    if (ships->get(i)->getObjectType() == OBJECT_SHIP) count += 1;
  }
  return count;
}

IoWinResult CombatPage::processEvent(IoWinEvent* event) {
  bool restart = false;
  const IoWinResult result = FlightPageStage::pageKeys(event, &restart);
  if (restart) startDuel();
  return result;
}

IoWinResult CombatPage::update() {
  FlightPageStage::stepWorld();
  // Counted after the step, so a ship lost in this very step already starts the delay. sinceDeath
  // is passed by address because the time has to carry over from one update to the next.
  if (FlightPageStage::restartDue(&sinceDeath, shipsLeft() < 2, kAfterDeathSeconds)) startDuel();
  return IWR_HANDLED;
}

void CombatPage::draw() {
  if (GL::current() == nullptr) return;
  camera->fitViewportToScreen();
  camera->resetStatistics();
  camera->render(true);
  // The status line is drawn after the camera's pass, so it lies over the scene.
  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  char line[200];
  std::snprintf(line, sizeof line, "combat  duel %d  ships %d  bullets %d  missiles %d  effects %d  (Space: new duel)",
                int(duels), int(shipsLeft()), int(SpaceflightWorld::getList(SpaceflightWorld::kBullets)->getCount()),
                int(SpaceflightWorld::getList(SpaceflightWorld::kMissiles)->getCount()),
                int(SpaceflightWorld::getList(SpaceflightWorld::kEffects)->getCount()));
  font->putStrAt(line, kMargin, kTitleY);
}
