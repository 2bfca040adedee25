/*
 * Runs the launch as a small state machine that moves on by at most one state per update. The
 * mission's opener finds the carrier and makes the window, whose constructor builds the parts and
 * pushes itself even when the build fails, so that the first update can end it. A state that needs
 * a delay starts the one timer, and the next state waits on it. Clearing the tube takes the parts
 * out of the world and frees the screen flag; the destructor does both again for a sequence cut
 * short, and flags turn a second call into nothing.
 */
#include "game/flight/TakeoffSequence.h"

#include <initializer_list>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/LensFlare.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/Vector.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/CapitalShipComponent.h"
#include "game/flight/Engines.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/Ship.h"
#include "game/flight/ShipHooks.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/mission/CampaignHooks.h"

namespace {

constexpr const char* kWindowName = "takeoff sequence";
constexpr const char* kTubeAppearance = "tube";
constexpr const char* kLeftDoorAppearance = "door_l";
constexpr const char* kRightDoorAppearance = "door_r";
constexpr float kDoorScale = 1.0f;
constexpr float kDoorMass = 1.0f;

// State 3 does not occur: the door sounds lead straight to the door wait.
enum State : int32_t {
  kStart = 0,
  kHold = 1,
  kOpenDoors = 2,
  kDoorWait = 4,
  kCatapult = 5,
  kCatapultWait = 6,
  kClearTube = 7,
  // Has no case label in update; the default branch handles it.
  kOutside = 8,
};

constinit bool running = false;

// A sound effect, centred (the effects volume scales it).
void playSound(int32_t sample) { ShipHooks::playEffect(sample); }

SpaceObject* spaceObject(const WatchPointer& pointer) {
  return SpaceObject::from(static_cast<Object*>(pointer.get()));
}

Engines* enginesOf(PoweredObject* ship) {
  return ship != nullptr ? static_cast<Engines*>(ship->getSystem(SYSTEM_ENGINES)) : nullptr;
}

Vector positionOf(const Object* object) {
  Vector position;
  object->getWorld().getPosition(position);
  return position;
}

// A part of the launch: a plain space object with its own look.
SpaceObject* makePart(const char* appearance, float scale) {
  auto* part = new (MM_HERE) SpaceObject(OBJECT_SPACE, nullptr);
  part->setAppearanceByName(appearance, scale);
  return part;
}

void openTakeoff(int32_t carrierNumber) {
  Object* carrier = ObjectRegistry::findByNumber(carrierNumber);
  if (carrier == nullptr || carrier->asType(OBJECT_CAPITAL_SHIP) == nullptr) {
    Warning("TakeoffSequence - object %d is no carrier in the flight; the flight starts without a takeoff\n",
            int(carrierNumber));
    return;
  }
  new (MM_HERE) TakeoffSequence(carrier);
}

}  // namespace

TakeoffSequence::TakeoffSequence(Object* carrierObject) : IoWin(kWindowName), carrier(carrierObject) {
  running = true;
  CSpaceflight::setLaunchObject(carrierObject);
  if (build(carrierObject)) {
    state = kStart;
    timer.elapsed = 0.0f;
    if (!LensFlare::suppressed) {
      LensFlare::suppressed = true;
      ownsScreen = true;
    }
  } else {
    // Nothing to launch from: the flight starts in the cockpit, and the
    // autopilot is not held back by a launch that does not happen.
    refused = true;
    // Cleared here and not left to the destructor, since the refused window lives on until its
    // first update.
    running = false;
    if (CSpaceflight::getPlayerShip() != nullptr) CSpaceflight::switchView(CSpaceflight::kCockpitView, nullptr);
  }
  IoWinManager::push(this);
}

// Bay and player are both checked before the first part is made, so a false return leaves nothing
// to delete.
bool TakeoffSequence::build(Object* carrierObject) {
  auto* capitalShip =
      carrierObject != nullptr ? static_cast<CapitalShip*>(carrierObject->asType(OBJECT_CAPITAL_SHIP)) : nullptr;
  CapitalShipComponent* bay = capitalShip != nullptr ? capitalShip->getComponentOfKind(kLaunchBayCategory) : nullptr;
  if (bay == nullptr) {
    Warning("TakeoffSequence - %s has no launch bay; the flight starts in the cockpit\n",
            carrierObject != nullptr && carrierObject->getName() != nullptr ? carrierObject->getName() : "the carrier");
    return false;
  }
  Ship* ship = CSpaceflight::getPlayerShip();
  if (ship == nullptr) {
    Warning("TakeoffSequence - no player ship to launch; the flight starts in the cockpit\n");
    return false;
  }

  SpaceObject* newTube = makePart(kTubeAppearance, kTubeScale);
  newTube->localTransform() = bay->getWorld();
  // The bay's origin need not be its centre, so the tube keeps the bay's orientation but takes the
  // centre, carried into the world, as its position (elements 3, 7 and 11).
  Vector bayCentre;
  bay->getWorld().transformPoint(bay->getCenter(), bayCentre);
  newTube->localTransform().m[3] = bayCentre.x;
  newTube->localTransform().m[7] = bayCentre.y;
  newTube->localTransform().m[11] = bayCentre.z;
  newTube->updateWorldTransform();
  const float tubeRadius = newTube->getRadius();
  // With a bay radius of 50 and a tube radius of 20 the tube moves by (0, -50, -40). The doors
  // start from there and move +40 in z, which cancels the tube's backward shift.
  newTube->moveBy(Vector(0.0f, -bay->getRadius(), -2.0f * tubeRadius));
  tube.set(static_cast<Object*>(newTube));

  SpaceObject* doors[2] = {makePart(kLeftDoorAppearance, kDoorScale), makePart(kRightDoorAppearance, kDoorScale)};
  for (SpaceObject* door : doors) {
    door->localTransform() = newTube->getWorld();
    door->updateWorldTransform();
    door->moveBy(Vector(0.0f, 0.0f, 2.0f * tubeRadius));
    door->setMass(kDoorMass);
    door->setDamped(true);
  }
  leftDoor.set(static_cast<Object*>(doors[0]));
  rightDoor.set(static_cast<Object*>(doors[1]));

  ship->localTransform() = newTube->getWorld();
  ship->updateWorldTransform();
  // Read before the flag is cleared, so that a ship that did not collide before the launch does
  // not start to afterwards.
  savedCollides = ship->getFlag(SpaceObject::kFlagCollides);
  ship->setFlag(SpaceObject::kFlagCollides, 0);
  if (Engines* engines = enginesOf(ship)) engines->throttle = 0.0f;
  player.set(static_cast<Object*>(ship));

  // Raised as during a world step, so the parts join list 3 as an effect of
  // the step would.
  SpaceflightWorld::raiseStepDepth();
  SpaceflightWorld::addObject(newTube, SpaceflightWorld::kEffects);
  SpaceflightWorld::addObject(doors[0], SpaceflightWorld::kEffects);
  SpaceflightWorld::addObject(doors[1], SpaceflightWorld::kEffects);
  SpaceflightWorld::lowerStepDepth();
  partsInWorld = true;
  return true;
}

TakeoffSequence::~TakeoffSequence() {
  // Out of list 3 first: a sequence ended early (the program's shutdown)
  // must not leave the world walking freed parts.
  removeParts();
  // A part that the world has already deleted reads as null here, and deleting null does nothing.
  for (WatchPointer* part : {&tube, &leftDoor, &rightDoor}) {
    delete static_cast<Object*>(part->get());
    part->set(nullptr);
  }
  player.set(nullptr);
  releaseScreen();
  running = false;
}

// The flag drops before the world is checked: once the world is gone there is no list left to take
// the parts from, now or later.
void TakeoffSequence::removeParts() {
  if (!partsInWorld) return;
  partsInWorld = false;
  if (!SpaceflightWorld::isInstalled()) return;
  SpaceflightWorld::raiseStepDepth();
  for (WatchPointer* part : {&tube, &leftDoor, &rightDoor}) {
    if (part->get() != nullptr)
      SpaceflightWorld::removeObject(static_cast<Object*>(part->get()), SpaceflightWorld::kEffects, false);
  }
  SpaceflightWorld::lowerStepDepth();
}

// After the first release another owner may hold the flag, and ownsScreen keeps a second call from
// clearing it for them.
void TakeoffSequence::releaseScreen() {
  if (!ownsScreen) return;
  ownsScreen = false;
  LensFlare::suppressed = false;
}

SpaceObject* TakeoffSequence::getTube() const { return spaceObject(tube); }

SpaceObject* TakeoffSequence::getLeftDoor() const { return spaceObject(leftDoor); }

SpaceObject* TakeoffSequence::getRightDoor() const { return spaceObject(rightDoor); }

IoWinResult TakeoffSequence::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  // The player has no input during the launch.
  return refused ? IWR_PASS : IWR_HANDLED;
}

void TakeoffSequence::startTimer(float seconds) {
  timer.period = seconds;
  timer.elapsed = 0.0f;
}

bool TakeoffSequence::waitTimer() {
  timer.elapsed += Clock::frameTime();
  return timer.elapsed >= timer.period;
}

// The four waits add up to 11.25 seconds; the calls between them and the time the ship takes to
// clear the tube come on top.
IoWinResult TakeoffSequence::update() {
  if (refused) return IWR_DELETE_PASS;
  // Read anew on each call: it is null once the ship is gone, and the states still have to run to
  // their end.
  auto* ship = static_cast<Ship*>(static_cast<Object*>(player.get()));
  switch (state) {
    case kStart:
      playSound(kSoundHold);
      startTimer(kHoldSeconds);
      state = kHold;
      break;
    case kHold:
      if (waitTimer()) state = kOpenDoors;
      break;
    case kOpenDoors:
      playSound(kSoundDoors);
      playSound(kSoundDoorsClose);
      startTimer(kDoorSeconds);
      state = kDoorWait;
      break;
    case kDoorWait:
      if (waitTimer()) state = kCatapult;
      break;
    case kCatapult: {
      playSound(kSoundCatapult);
      if (ship != nullptr) {
        if (Engines* engines = enginesOf(ship)) engines->throttle = 1.0f;
        Vector forward;
        ship->getWorld().getForward(forward);
        // The velocity is set outright, not added to, so the launch speed is 212 whatever the ship
        // did before.
        ship->setVelocity(forward * kCatapultSpeed);
        Vector side;
        ship->getWorld().rotateVector(Vector::unitX, side);
        // Multiplying by the mass makes force over mass 10 for a door of any mass. With mass 1 the
        // right door gets 10 along the ship's x axis and the left door gets -10.
        if (SpaceObject* door = getRightDoor()) door->addForce(side * (door->getMass() * kDoorImpulse));
        if (SpaceObject* door = getLeftDoor()) door->addForce(side * (-door->getMass() * kDoorImpulse));
      }
      startTimer(kCatapultSeconds);
      state = kCatapultWait;
      break;
    }
    case kCatapultWait:
      if (waitTimer()) {
        playSound(kSoundAway);
        state = kClearTube;
      }
      break;
    // Squares are compared, which needs no root: a tube radius of 20 asks for more than 50 units,
    // or 2500 squared. A missing tube counts as cleared too, as the state would otherwise never
    // end.
    case kClearTube: {
      SpaceObject* tubeObject = getTube();
      // A ship lost in the tube has nothing left to clear.
      const bool clear = ship == nullptr || tubeObject == nullptr ||
                         (positionOf(ship) - positionOf(tubeObject)).lengthSquared() >
                             (kClearRadii * tubeObject->getRadius()) * (kClearRadii * tubeObject->getRadius());
      if (clear) {
        removeParts();
        CSpaceflight::switchView(CSpaceflight::kAutopilotView, nullptr);
        startTimer(kOutsideSeconds);
        releaseScreen();
        state = kOutside;
      }
      break;
    }
    default:
      if (waitTimer()) {
        CSpaceflight::switchView(CSpaceflight::kCockpitView, nullptr);
        // Collisions come back only now, after the outside view, and with the value saved in
        // build.
        if (ship != nullptr) ship->setFlag(SpaceObject::kFlagCollides, savedCollides);
        return IWR_DELETE_PASS;
      }
      break;
  }
  return IWR_PASS;
}

bool TakeoffSequence::isRunning() { return running; }

void TakeoffSequence::install() { CampaignHooks::setOpener(CampaignHooks::kTakeoffSequence, openTakeoff); }

void TakeoffSequence::remove() { CampaignHooks::setOpener(CampaignHooks::kTakeoffSequence, nullptr); }
