/*
 * Plays a ship's landing in its carrier as a scripted scene with its own object list and still
 * camera. Each frame, update hands the frame time to advance, which cuts it into fixed ticks; a
 * tick runs one step of the state machine and then turns the camera. The states move the ship and
 * the camera by per-tick vectors worked out in earlier states, so they depend on running in order.
 * The ship and the carrier belong to the world and are only watched, while the lists, the camera
 * and the hangar are the sequence's own.
 */
#include "game/flight/CLandingSequence.h"

#include <cmath>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/LensFlare.h"
#include "engine/graphics/ObjectList.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/CapitalShipComponent.h"
#include "game/flight/ChildObject.h"
#include "game/flight/Engines.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/ObjectPosition.h"
#include "game/flight/Ship.h"
#include "game/flight/ShipHooks.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/StillCamera.h"
#include "platform/win95/Clock.h"
#include "platform/win95/InputMap.h"

namespace {

bool running = false;

// The hangar camera's goal, in hangar radii from the hangar's centre.
constexpr Vector kCameraGoal{0.2f, -0.075f, 0.75f};
// The flight's end request: the flight screen ends the flight after this.
constexpr float kEndRequestSeconds = 0.0f;
// What the menu base is built with; the sequence draws the whole screen
// through its camera and has no widgets.
constexpr int32_t kMenuWidth = 640;
constexpr int32_t kMenuHeight = 480;

// The axes are the columns of the matrix, which is stored by rows: column 1 (up) reads m[1], m[5]
// and m[9], and column 2 is the front.
Vector axisOf(const Object* object, int32_t column) {
  const float* m = object->getWorld().m;
  return Vector(m[column], m[4 + column], m[8 + column]);
}

// Adds the offset to the position, in the world's axes.
void translate(Object* object, const Vector& offset) { setPosition(object, positionOf(object) + offset); }

float length(const Vector& v) { return std::sqrt(v.lengthSquared()); }

}  // namespace

CLandingSequence::CLandingSequence(Ship* ship, Object* carrier)
    : SpaceflightMenu(nullptr, kMenuWidth, kMenuHeight, nullptr),
      shipWatch(static_cast<Object*>(ship)),
      carrierWatch(carrier),
      viewed(ship) {
  setName("landing sequence");
  running = true;
  sceneList = new (MM_HERE) ObjectList(kSceneListCapacity, 0, true, true, "landing scene");
  extraList = new (MM_HERE) ObjectList(kExtraListCapacity, 0, true, true, "landing extra");
  camera = new (MM_HERE) StillCamera(kCameraListCapacity);
  camera->addObjectList(sceneList);
  camera->addObjectList(extraList);
  camera->setTarget(ship);
  if (ship != nullptr) sceneList->insert(ship);
  if (carrier != nullptr) sceneList->insert(carrier);
  // The scene list takes 10 objects, so beside the ship and the carrier 8 lights fit: with 12
  // lights the loop stops at i = 8 and reports 4 left out.
  if (ObjectList* lights = SpaceflightWorld::getList(SpaceflightWorld::kLights)) {
    for (int32_t i = 0; i < lights->getCount(); ++i) {
      if (sceneList->getCount() >= sceneList->getCapacity()) {
        Warning("CLandingSequence::CLandingSequence - the landing scene holds %d objects; %d sector lights left out\n",
                sceneList->getCount(), lights->getCount() - i);
        break;
      }
      sceneList->insert(lights->get(i));
    }
  }
  auto* hangarObject = new (MM_HERE) SpaceObject(OBJECT_SPACE, nullptr);
  hangarObject->setAppearanceByName(kHangarAppearance, 1.0f);
  hangar.set(static_cast<Object*>(hangarObject));
  if (InputMap* inputMap = CSpaceflight::getInputMap()) inputMap->releaseAll();
  CSpaceflight::deactivateViews();
  IoWinManager::push(this);
}

// The camera lets go of the lists before they are deleted, and they are emptied first because the
// ship, the carrier and the lights belong to the world. getHangar answers null if the hangar has
// already gone, which delete accepts. A flare suppression set by someone else stays in force.
CLandingSequence::~CLandingSequence() {
  if (ownsFlare != 0) LensFlare::suppressed = false;
  camera->removeObjectList(sceneList);
  camera->removeObjectList(extraList);
  sceneList->clear(false);
  extraList->clear(false);
  delete sceneList;
  delete extraList;
  delete camera;
  delete getHangar();
  running = false;
}

IoWinResult CLandingSequence::processEvent(IoWinEvent* event) {
  if (event == nullptr) return IWR_HANDLED;
  if (event->type == kShutdownEvent) return IWR_DELETE_PASS;
  if (event->type == kKeyUpEvent && event->code == kEscapeKey) {
    CSpaceflight::requestEnd(kEndRequestSeconds);
    return IWR_DELETE_PASS;
  }
  // The base's answer is dropped: whatever it says, the event counts as handled here.
  SpaceflightMenu::processEvent(event);
  return IWR_HANDLED;
}

IoWinResult CLandingSequence::update() {
  SpaceflightMenu::update();
  return advance(Clock::frameTime());
}

IoWinResult CLandingSequence::advance(float dt) {
  // Whole ticks only: the rest of the frame time waits for the next frame,
  // so the sequence runs at the same pace at any frame rate.
  tickTimer.elapsed += dt;
  // With frames of 0.05 s the first runs one tick of 0.03125 and keeps 0.01875; the second starts
  // from 0.06875, runs two and keeps 0.00625. When step reports the end, the ticks still gathered
  // are not run.
  while (tickTimer.elapsed >= tickLength) {
    tickTimer.elapsed -= tickLength;
    if (!step()) return IWR_DELETE_PASS;
    camera->alter(tickLength);
    // The still camera faces what it shows; the carrier's up stays up.
    const Vector up = getCarrier() != nullptr ? axisOf(getCarrier(), 1) : Vector::unitY;
    const Vector forward = axisOf(camera, 2);
    camera->lookAt(nullptr, &up, &forward);
  }
  return IWR_PASS;
}

void CLandingSequence::draw() {
  if (GL::current() == nullptr) return;
  camera->fitViewportToScreen();
  camera->render(true);
}

bool CLandingSequence::isRunning() { return running; }

Vector CLandingSequence::landingPoint(Object* carrier) {
  if (carrier == nullptr) return Vector::zero;
  // The carrier's launch bay is where ships go in and out; a carrier
  // without one takes them in at its centre.
  auto* capitalShip = static_cast<CapitalShip*>(carrier->asType(OBJECT_CAPITAL_SHIP));
  if (capitalShip != nullptr) {
    if (CapitalShipComponent* bay = capitalShip->getComponentOfKind(ChildObject::kLauncher)) {
      Vector centre;
      bay->getWorld().transformPoint(bay->getCenter(), centre);
      return centre;
    }
  }
  return positionOf(carrier);
}

Ship* CLandingSequence::getShip() const {
  auto* object = static_cast<Object*>(shipWatch.get());
  return object != nullptr ? static_cast<Ship*>(object->asType(OBJECT_SHIP)) : nullptr;
}

Object* CLandingSequence::getCarrier() const { return static_cast<Object*>(carrierWatch.get()); }

bool CLandingSequence::step() {
  ++ticks;
  Ship* ship = getShip();
  Object* carrier = getCarrier();
  if ((ship == nullptr || carrier == nullptr) && state != kEnd) {
    // What is left of the scene may hold the lost object: start it afresh
    // without it, and end the landing.
    sceneList->clear(false);
    // viewed may still point at a ship that no longer exists, so it is only compared until it
    // proves to be the live hangar.
    if (viewed != nullptr && viewed == getHangar()) sceneList->insert(viewed);
    state = kEnd;
  }
  // With the carrier lost this is the zero vector, but the state is then kEnd, which does not use
  // it.
  const Vector point = landingPoint(carrier);
  switch (state) {
    case kPlacing: {
      const float shipRadius = viewRadius(ship);
      const float carrierRadius = viewRadius(carrier);
      const Vector front = axisOf(carrier, 2);
      const Vector up = axisOf(carrier, 1);
      const Vector facing = front * -1.0f;
      ship->lookAt(nullptr, &up, &facing);
      // For a ship of radius 20 and a carrier of radius 500 this is 2 x 520 = 1040 in front of the
      // landing point, with the nose already turned towards it.
      setPosition(ship, point + front * (2.0f * (shipRadius + carrierRadius)));
      ship->move(0.0f, -2.0f * shipRadius, 0.0f);
      // From here on translate alone carries the ship, so the throttle, the afterburner and the
      // engines' performance values are cleared; thrust would add to the scripted path.
      if (Engines* engines = ship->getEngines()) {
        engines->throttle = 0.0f;
        engines->afterburnerOn = 0;
        engines->afterburnerLatch = 0;
        engines->working = Engines::PerformanceSet{};
        engines->current = &engines->working;
      }
      // The path leads into the carrier, which a colliding ship would hit.
      ship->setFlag(SpaceObject::kFlagCollides, 0);
      ship->setVelocity(Vector::zero);
      camera->localTransform() = carrier->getWorld();
      camera->updateWorldTransform();
      camera->move(kCameraSideRadii * carrierRadius, 0.0f, 0.0f);
      phaseDuration = kApproachSeconds;
      phaseElapsed = 0.0f;
      // One tick covers 0.75 / (32 x 5) = 0.0046875 of the way, so the 160 ticks of the approach
      // cover three quarters and leave the last quarter to kFlyIn. It is measured after the
      // downward move, so the path starts from the lowered place.
      shipStep = (point - positionOf(ship)) * (kApproachShare / (kTickRate * kApproachSeconds));
      state = kApproach;
      return true;
    }
    case kApproach: {
      translate(ship, shipStep);
      phaseElapsed += tickLength;
      if (phaseElapsed < phaseDuration) return true;
      Object* hangarObject = getHangar();
      if (hangarObject != nullptr) {
        hangarObject->localTransform() = carrier->getWorld();
        setPosition(hangarObject, point);
        // The ship leaves before the hangar enters: a scene list already filled up with lights has
        // no room for one more.
        sceneList->remove(ship, false, false);
        sceneList->insert(hangarObject);
        viewed = hangarObject;
        camera->setTarget(hangarObject);
        Vector goal;
        const float hangarRadius = viewRadius(hangarObject);
        hangarObject->getWorld().transformPoint(kCameraGoal * hangarRadius, goal);
        // The glide is 1 / (32 x 3) of the way per tick, and kSettle applies it for exactly 96
        // ticks, which brings the camera to its goal.
        cameraStep = (goal - positionOf(camera)) * (1.0f / (kTickRate * kCameraGlideSeconds));
      }
      // Both lengths are taken before the ship is lifted below, so the lift does not change how
      // long the fly-in lasts.
      stepLength = length(shipStep);
      distanceLeft = length(point - positionOf(ship));
      // The sound layer's effect player: the sample at full volume (100).
      ShipHooks::playEffect(kLandingSound);
      if (!LensFlare::suppressed) {
        LensFlare::suppressed = true;
        ownsFlare = 1;
      }
      ship->move(0.0f, 2.0f * viewRadius(ship), 0.0f);
      state = kFlyIn;
      return true;
    }
    case kFlyIn:
      // A step of no length would never cover the distance.
      if (distanceLeft > 0.0f && stepLength > 0.0f) {
        translate(ship, shipStep);
        distanceLeft -= stepLength;
        return true;
      }
      phaseDuration = kSettleSeconds;
      phaseElapsed = 0.0f;
      shipDrift = axisOf(ship, 1) * kDriftShare;
      state = kSettle;
      return true;
    case kSettle:
      // Over the 96 ticks the forward step shrinks to 0.98^96, about 0.14 of its length, while the
      // drift against the ship's up axis grows about 2.6 times, from 0.05 to 0.13 a tick. The ship
      // thus slows down and sinks.
      shipStep *= kStepDecay;
      shipDrift *= kDriftGrowth;
      translate(ship, shipStep + shipDrift);
      translate(camera, cameraStep);
      phaseElapsed += tickLength;
      if (phaseElapsed >= phaseDuration) {
        phaseDuration = kHoldSeconds;
        phaseElapsed = 0.0f;
        state = kHold;
      }
      return true;
    case kHold:
      // The ship rests in the hangar for the whole phase before the end.
      phaseElapsed += tickLength;
      // The end request itself goes out on the next tick, in kEnd.
      if (phaseElapsed >= phaseDuration) state = kEnd;
      return true;
    case kEnd:
      CSpaceflight::requestEnd(kEndRequestSeconds);
      return false;
    default:
      Fatal("PB: CLandingSequence::update unknown state\n");
      return false;
  }
}
