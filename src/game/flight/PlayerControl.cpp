/*
 * Gathers the step's input into the queue that the ship's systems read, then walks that queue and
 * turns keys into views, target choices, wing comms and menus. The script mode flag, set by script
 * words, decides in endStep, onHitBy and fireWeapons whether inherited AI behaviour or the
 * player's applies. Hits, kills and comms arrive as callbacks that feed the tallies and the
 * traitor state, whose countdown runs in flightKeys. The wing update copies one mode to the
 * player's wingmen. The input map may be null; the step then runs without input.
 */
#include "game/flight/PlayerControl.h"

#include <cfloat>
#include <cmath>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/ExtentTree.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Vector.h"
#include "engine/graphics/Xform.h"
#include "engine/ui/String.h"
#include "game/flight/AIRules.h"
#include "game/flight/CAutopilotSequence.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/Engines.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/GunSystem.h"
#include "game/flight/MissileCameraSequence.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PoweredObject.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/VictimCameraSequence.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/EndSpaceflight.h"
#include "game/frontend/NavMap.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/MessageObject.h"
#include "game/mission/StatisticsTracker.h"
#include "platform/win95/InputMap.h"
#include "platform/win95/Sample.h"
#include "platform/win95/Sound.h"

namespace {

// The comm categories of the player's orders and remarks.
enum Comm : int32_t {
  // Comm categories are numbered apart from the keys that send them: key 54 sends category 22 and
  // key 70 sends category 49. handleKey does the pairing.
  kCommFormUpOrder = 22,
  kCommAttackOrder = 25,
  kCommOrder74 = 26,
  kCommOrder71 = 27,
  kCommRemark28 = 28,
  kCommOrder55 = 29,
  kCommRemark31 = 31,
  kCommOrder72 = 37,
  kCommRemark38 = 38,
  kCommOrder70 = 49,
  kCommOrder86 = 59,
  kCommOrder87 = 60,
};

// Sound effects play at once, in the middle, at full volume.
constexpr int32_t kEffectPriority = 0;
constexpr float kEffectPan = 0.0f;

constexpr const char* kComputer = "Computer";
// Speaker shown on the plaques of the two debug toggles, vulnerability and collision; other
// plaques here come from kComputer.
constexpr const char* kDeveloper = "qelvaro";
constexpr float kPlaqueSeconds = 3.0f;
// String numbers for plaqueId, not texts: the plaque manager gets the number.
constexpr int32_t kTextSubSelectionOff = 50;
constexpr int32_t kTextSubSelectionOn = 49;

// Damage that no hit points survive (debug keys).
constexpr float kUnlimitedDamage = FLT_MAX;

// One count shared by all PlayerControl objects. Neither constructor nor destructor touches it, so
// it carries over to the next control until setKillCount is called.
int32_t gKillCount = 0;

bool isKind(Object* object, int32_t kind) { return object != nullptr && object->asType(kind) != nullptr; }

// Null for a null object, for one that is not powered, and for a powered one whose control is of
// another class; the dynamic_cast settles the last case. Callers test the result before use.
PoweredControl* poweredControlOf(Object* object) {
  if (object == nullptr || object->asType(OBJECT_POWERED) == nullptr) return nullptr;
  return dynamic_cast<PoweredControl*>(object->getControl());
}

// The second cast is unchecked, so System must be the class that belongs to the given type, as
// with GunSystem and SYSTEM_GUNS. A null or unpowered object gives null.
template <typename System>
System* systemOf(Object* object, SystemType type) {
  auto* powered = object != nullptr ? static_cast<PoweredObject*>(object->asType(OBJECT_POWERED)) : nullptr;
  return powered != nullptr ? static_cast<System*>(powered->getSystem(type)) : nullptr;
}

// The transform keeps its translation in the fourth column of a row-major 3x4 matrix, hence
// elements 3, 7 and 11. The object must not be null.
Vector positionOf(const Object* object) {
  const Xform& w = object->getWorld();
  return Vector(w.m[3], w.m[7], w.m[11]);
}

// The third column, which is the object's own z axis in world space. It is not normalized here;
// objectAhead does that before measuring along it.
Vector forwardOf(const Object* object) {
  const Xform& w = object->getWorld();
  return Vector(w.m[2], w.m[6], w.m[10]);
}

void playEffect(int32_t sample) { Sound::play(sample, FT_SOUNDFX, kEffectPriority, Sound::kFullVolume, kEffectPan); }

// The plaque is up in a flight; tools and tests may run without it.
void plaque(const char* speaker, const char* text) {
  if (CPlaqueManager::installed()) CPlaqueManager::addMessage(speaker, String(text), kPlaqueSeconds);
}

void plaqueId(const char* speaker, int32_t number) {
  if (CPlaqueManager::installed()) CPlaqueManager::addMessageId(speaker, number, kPlaqueSeconds);
}

// The debug kill of the target is the player's kill (source: the player's
// ship), so it counts and the victim camera shows it as a shot kill would.
void hitWithUnlimitedDamage(SpaceObject* object, SpaceObject* source) {
  // The kill key passes the player's ship as source, the suicide key passes null. FLT_MAX is used
  // as a finite amount, so arithmetic on it does not start from infinity.
  DamageRecord record;
  record.amount = kUnlimitedDamage;
  record.source = source;
  object->takeDamage(Vector::zero, record);
}

}  // namespace

// Both map and queue stay null without a map, and each later use tests for that. The mode timer is
// inherited, so it is set in the body instead of the initializer list. The afterburner sound is
// owned and loops because flightKeys starts it once and lets it run until the burner goes off.
PlayerControl::PlayerControl(InputMap* map)
    : FighterControl(nullptr), inputMap(map), inputMapQueue(map != nullptr ? map->getQueue() : nullptr) {
  modeTimer = Timer(kPlayerModePeriod, Timer::kPeriod);
  Sample::preload(kGunSample, FT_SOUNDFX);
  Sample::preload(kMissileSample, FT_SOUNDFX);
  afterburnerSound = new Sound(kAfterburnerSample, FT_SOUNDFX, false);
  if (afterburnerSound != nullptr) afterburnerSound->looping = 1;
}

// Deletes the sound, which this class made, and lets go of the two watched objects. The input map
// and its queue belong to someone else and are left alone.
PlayerControl::~PlayerControl() {
  delete afterburnerSound;
  afterburnerSound = nullptr;
  landingObject.set(nullptr);
  minedObject.set(nullptr);
}

int32_t PlayerControl::getKillCount() { return gKillCount; }
void PlayerControl::setKillCount(int32_t count) { gKillCount = count; }

int32_t PlayerControl::getHitsOnSide(int32_t side) const {
  return side >= 0 && side < kSideCount ? hitsPerSide[side] : 0;
}

void PlayerControl::setMouseButton(int32_t button, bool down) {
  if (button == 0) leftButton = down ? 1 : 0;
  if (button == 1) rightButton = down ? 1 : 0;
}

bool PlayerControl::isMouseButtonDown(int32_t button) const {
  return button == 0 ? leftButton != 0 : button == 1 ? rightButton != 0 : false;
}

// Null until a script names an object, and after one names a landing object that is not found.
// Callers must test the result.
Object* PlayerControl::getMinedObject() const { return static_cast<Object*>(minedObject.get()); }
Object* PlayerControl::getLandingObject() const { return static_cast<Object*>(landingObject.get()); }

// --- the step ---------------------------------------------------------------

void PlayerControl::think(float dt) {
  // Calls PoweredControl's version directly, passing over FighterControl. The queue calls that
  // follow are the counterpart of disable() and setFlag() in endStep, so input can be posted
  // again.
  PoweredControl::think(dt);
  if (inputMapQueue != nullptr) {
    inputMapQueue->enable();
    inputMapQueue->clearFlag();
  }
}

void PlayerControl::process() {
  // Mouse flight would post here from the flight screen's marks
  // (setInputSeen, setMouseButton); it stays off.
  FighterControl::process();
}

void PlayerControl::endStep() {
  if (inputMapQueue != nullptr) inputMapQueue->mark();
  if (inputMap != nullptr) inputMap->postAxes();
  // Script mode leaves the queues to SpaceControl's endStep and does not append the player's input
  // to the first queue here. The input queue is consumed in this mode too.
  if (scriptMode != 0) {
    SpaceControl::endStep();
    if (inputMapQueue != nullptr) inputMapQueue->consume();
    return;
  }
  // The player flies: what the AI logic posted this step stays in the second
  // queue, and the systems read the first queue with the player's input.
  ControlMessageQueue& second = getSecondQueue();
  second.mark();
  second.disable();
  second.setFlag();
  ControlMessageQueue& first = getFirstQueue();
  if (inputMapQueue != nullptr) {
    inputMapQueue->disable();
    inputMapQueue->setFlag();
  }
  first.disable();
  first.clearFlag();
  // The input joins the first queue before consume() is called on its source. Without a map
  // nothing is appended, but the first queue is still disabled, cleared of its flag and marked, so
  // the rest of the step finds it in the same state.
  if (inputMapQueue != nullptr) first.appendFrom(*inputMapQueue);
  first.mark();
  if (inputMapQueue != nullptr) inputMapQueue->consume();
}

void PlayerControl::applySteering() {
  // The keys come after the steering, so a throttle set by the match-speed key is written after
  // this step's steering has run.
  PoweredControl::applySteering();
  flightKeys();
}

void PlayerControl::flightKeys() {
  // The steering slot has no time argument, so the step length is fetched from the control.
  const float dt = getStepTime();
  SpaceObject* self = owner != nullptr ? SpaceObject::from(owner) : nullptr;
  if (traitor != 0) {
    traitorTimer.elapsed += dt;
    if (traitorTimer.elapsed >= traitorTimer.period) {
      // Subtracting the period keeps the overshoot: an elapsed time of 20.05 s leaves 0.05 s, not
      // 0. The period is the one becomeTraitor set.
      traitorTimer.elapsed -= traitorTimer.period;
      new (MM_HERE) EndSpaceflightTraitor(static_cast<Ship*>(owner != nullptr ? owner->asType(OBJECT_SHIP) : nullptr));
    }
  }
  quietTimer.elapsed += dt;

  const Engines* engines = getEngines();
  // Missing engines count as burner off, so losing them also stops the sound. The playing flag
  // makes start() and stop() run only on a change, not on every step.
  const bool afterburner = engines != nullptr && engines->afterburnerOn != 0;
  if (afterburner && afterburnerSoundPlaying == 0) {
    if (afterburnerSound != nullptr) afterburnerSound->start();
    afterburnerSoundPlaying = 1;
  } else if (!afterburner && afterburnerSoundPlaying != 0) {
    if (afterburnerSound != nullptr) afterburnerSound->stop();
    afterburnerSoundPlaying = 0;
  }

  if (self != nullptr) {
    ControlMessageQueue& first = getFirstQueue();
    // Messages that carry data are passed over; only those with data 0 are treated as keys.
    // Without an owner the loop is skipped, though the timers above still run, and handleKey
    // relies on that: it uses the owner without testing it.
    for (first.rewind(); !first.atEnd(); first.next()) {
      int32_t id = 0;
      float value = 0.0f;
      intptr_t data = 0;
      first.get(&id, &value, &data);
      if (data == 0) handleKey(id, value);
    }
  }
  if (inputMapQueue != nullptr) inputMapQueue->clearFlag();
}

// The result tells whether the comm was sent. Callers change wingOrder or aiFlag only on true, so
// an order held back by a waiting one of the same category leaves the state as it was.
bool PlayerControl::orderOnce(int32_t category) {
  if (isCommQueued(category)) return false;
  sendComm(category, kOrderPriority);
  return true;
}

void PlayerControl::handleKey(int32_t id, float value) {
  SpaceObject* self = SpaceObject::from(owner);
  Ship* ship = static_cast<Ship*>(owner->asType(OBJECT_SHIP));
  Target& target = self->getTarget();
  switch (id) {
    case kKeyFireMissile:
    case kKeyFireMissileAlt: {
      Object* mined = getMinedObject();
      const MissileSystem* missiles = systemOf<MissileSystem>(owner, SYSTEM_MISSILES);
      // Counts a mine only when the current missile type is 0 and an object has been named by
      // script. Squares are compared to spare a root: with a radius of 500, a ship 300 away gives
      // 90000 < 250000 and counts; exactly 500 away does not.
      if (mined != nullptr && missiles != nullptr && missiles->getCurrentType() == 0) {
        const Vector d = positionOf(owner) - positionOf(mined);
        if (d.dot(d) < mineRadius * mineRadius) ++minesLaid;
      }
      break;
    }
    case kKeyNextGun:
      // Only the sound is made here; the change of gun is not this case's work. The same holds for
      // the missile key below.
      playEffect(kGunSample);
      break;
    case kKeyNextMissile:
      playEffect(kMissileSample);
      break;
    case kKeyCycleTarget:
      // The sign of the value gives the direction: zero and below step back, above zero steps
      // forward. The sub-target key follows the same rule.
      if (value <= 0.0f) {
        target.previous();
      } else {
        target.next();
      }
      break;
    case kKeySelectionMode:
      target.setSelectionMode(!target.isAnyInWorld());
      break;
    case kKeyKillTarget: {
      if (!CSpaceflight::isDebugMode()) break;
      SpaceObject* victim = target.getTarget();
      // For a capital ship the selected component takes the damage, and the whole ship only if
      // none is selected. The test below stops a null victim and the player's own ship.
      if (victim != nullptr && victim->getObjectType() == OBJECT_CAPITAL_SHIP) {
        Object* component = target.getSubTarget();
        if (component != nullptr) victim = SpaceObject::from(component);
      }
      if (victim != nullptr && victim != self) hitWithUnlimitedDamage(victim, self);
      break;
    }
    case kKeySubSelectionMode:
      target.setSubSelectionMode(!target.isHostileOnly());
      // Read after the switch, so the text names the new state.
      plaqueId(kComputer, target.isHostileOnly() ? kTextSubSelectionOn : kTextSubSelectionOff);
      break;
    case kKeyNearestHostile:
      target.selectNearestLivingHostile();
      break;
    case kKeyMatchSpeed: {
      SpaceObject* followed = target.getTarget();
      Engines* engines = getEngines();
      if (followed == nullptr || engines == nullptr) break;
      const Vector& v = followed->getVelocity();
      // The target's speed is taken as a share of the available speed: 300 against 400 gives
      // throttle 0.75, while 500 gives 1.25 and is cut to 1. A top speed of 0 gives throttle 0 and
      // avoids the division. The throttle is set once per key message and does not follow later
      // changes.
      const float top = engines->availableSpeed;
      const float share = top > 0.0f ? std::sqrt(v.dot(v)) / top : 0.0f;
      engines->throttle = share < 0.0f ? 0.0f : (share > 1.0f ? 1.0f : share);
      break;
    }
    case kKeyAutopilot:
      if (CSpaceflight::autopilotAllowed()) {
        new (MM_HERE) CAutopilotSequence();
        // Replaces the running timer with one of 10 s, so its elapsed time no longer counts toward
        // ending the quiet.
        quietTimer = Timer(kAutopilotQuietPeriod, Timer::kPeriod);
      }
      break;
    case kKeyCockpitView:
      CSpaceflight::switchView(CSpaceflight::kCockpitView, nullptr);
      break;
    case kKeyLeftView:
      CSpaceflight::switchView(CSpaceflight::kLeftView, owner);
      break;
    case kKeyRightView:
      CSpaceflight::switchView(CSpaceflight::kRightView, owner);
      break;
    case kKeyRearView:
      CSpaceflight::switchView(CSpaceflight::kRearView, owner);
      break;
    case kKeyChaseView:
      CSpaceflight::switchView(CSpaceflight::kChaseView, owner);
      break;
    case kKeyRotoView:
      CSpaceflight::switchView(CSpaceflight::kRotoView, nullptr);
      break;
    case kKeyWingView:
      CSpaceflight::switchView(CSpaceflight::kWingView, nullptr);
      break;
    case kKeyMissileCamera:
      MissileCameraSequence::setOption(!MissileCameraSequence::getOption());
      plaque(kComputer, MissileCameraSequence::getOption() ? "Missile camera enabled" : "Missile camera disabled");
      break;
    case kKeyVictimCamera:
      VictimCameraSequence::setOption(!VictimCameraSequence::getOption());
      plaque(kComputer, VictimCameraSequence::getOption() ? "Victim camera enabled" : "Victim camera disabled");
      break;
    case kKeyFlybyView:
      CSpaceflight::switchView(CSpaceflight::kFlybyView, owner);
      break;
    case kKeyTrackingStillView:
      CSpaceflight::switchView(CSpaceflight::kTrackingStillView, owner);
      break;
    case kKeyStillView:
      CSpaceflight::switchView(CSpaceflight::kStillView, owner);
      break;
    case kKeyFormUp:
      if (orderOnce(kCommFormUpOrder)) wingOrder = kWingOrderFormUp;
      break;
    case kKeyOrder55:
      orderOnce(kCommOrder55);
      break;
    case kKeyEject:
      // The ship is null when the owner is not of the ship type. The new object's pointer is not
      // kept, so this control never deletes it.
      new (MM_HERE) EndSpaceflightEject(ship);
      break;
    case kKeyTrackView:
      CSpaceflight::switchView(CSpaceflight::kTrackView, nullptr);
      break;
    case kKeyVulnerable:
      if (!CSpaceflight::isDebugMode()) break;
      // Flips the flag first; the plaque then reads the flag back and shows the state now in
      // force. The collision toggle works the same way.
      self->setFlag(SpaceObject::kFlagVulnerable, self->isVulnerable() ? 0 : 1);
      plaque(kDeveloper, self->isVulnerable() ? "VULNERABLE" : "INVULNERABLE");
      break;
    case kKeyCollides:
      if (!CSpaceflight::isDebugMode()) break;
      self->setFlag(SpaceObject::kFlagCollides, self->collides() ? 0 : 1);
      plaque(kDeveloper, self->collides() ? "COLLIDABLE" : "NOT COLLIDABLE");
      break;
    case kKeyGunMode: {
      const GunSystem* guns = systemOf<GunSystem>(owner, SYSTEM_GUNS);
      // Silent only when a gun system exists and its fire mode is linked at this moment; a ship
      // without guns still gets the sound.
      if (guns == nullptr || guns->getFireMode() != GunSystem::kFireLinked) playEffect(kGunSample);
      break;
    }
    case kKeyAttack:
      if (orderOnce(kCommAttackOrder)) wingOrder = kWingOrderAttack;
      break;
    case kKeyOrder70:
      orderOnce(kCommOrder70);
      break;
    case kKeyOrder71:
      orderOnce(kCommOrder71);
      break;
    case kKeyOrder72:
      // aiFlag goes up only with an order that was really sent.
      if (orderOnce(kCommOrder72)) aiFlag = 1;
      break;
    case kKeyOrder74:
      orderOnce(kCommOrder74);
      break;
    case kKeySuicide:
      if (CSpaceflight::isDebugMode()) hitWithUnlimitedDamage(self, nullptr);
      break;
    case kKeyExitMenu:
      CampaignHooks::open(CampaignHooks::kExitMenu, 0);
      break;
    case kKeyNavMap:
      new (MM_HERE) NavMap();
      break;
    case kKeyOrder86:
      orderOnce(kCommOrder86);
      break;
    case kKeyOrder87:
      orderOnce(kCommOrder87);
      break;
    case kKeyTargetAhead:
      if (SpaceObject* ahead = objectAhead(self)) {
        // objectAhead does not look at sides, so the selection is first widened to anything in the
        // world and the hostile-only limit taken off; the ship found may be a friend. With nothing
        // ahead, the modes and the target stay unchanged.
        target.setSelectionMode(true);
        target.setSubSelectionMode(false);
        target.setTarget(ahead, false);
      }
      break;
    case kKeyCycleSubTarget:
      if (value <= 0.0f) {
        target.previousSubTarget();
      } else {
        target.nextSubTarget();
      }
      break;
    default:
      break;
  }
}

// Tests each ship in the list against the forward axis, capital ships by their extent tree and the
// rest by a bounding sphere, and keeps the smallest distance. Null comes back without a ship list,
// with a forward axis that cannot be normalized, or with no hit.
SpaceObject* PlayerControl::objectAhead(SpaceObject* self) const {
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  if (ships == nullptr) return nullptr;
  const Vector from = positionOf(self);
  Vector forward = forwardOf(self);
  if (!forward.normalize()) return nullptr;
  SpaceObject* nearest = nullptr;
  float nearestDistance = FLT_MAX;
  for (int32_t i = 0; i < ships->getCount(); ++i) {
    Object* object = ships->get(i);
    SpaceObject* candidate = object != nullptr && object != self ? SpaceObject::from(object) : nullptr;
    const ExtentTree* extent = candidate != nullptr ? candidate->getExtent() : nullptr;
    if (extent == nullptr) continue;
    float distance = 0.0f;
    // A sphere around a long hull would catch aims well off it, so capital ships are tested by
    // shape. The tree is in the ship's own frame: both ends of the segment are taken into that
    // frame and the hit is brought back to world space, where its distance compares with the
    // others. One without a tree root falls to the sphere test.
    if (candidate->getObjectType() == OBJECT_CAPITAL_SHIP && extent->root != nullptr) {
      const Xform& frame = candidate->getWorld();
      const Vector to = from + forward * kAheadReach;
      Vector a;
      Vector b;
      frame.inverseTransformPoint(from, a);
      frame.inverseTransformPoint(to, b);
      Vector hit;
      if (!extent->intersectSegment(&a, &b, &hit, nullptr, nullptr)) continue;
      Vector worldHit;
      frame.transformPoint(hit, worldHit);
      const Vector d = worldHit - from;
      distance = std::sqrt(d.dot(d));
    } else {
      Vector center;
      candidate->getWorld().transformPoint(extent->center, center);
      const Vector oc = center - from;
      const float along = oc.dot(forward);
      // Ray against sphere. With the centre 10 ahead and 3 aside and radius 5, off2 is 9, half is
      // 4 and the distance 10 - 4 = 6. An offset beyond the radius misses, and leaving before this
      // test would mean a root of a negative number.
      const float r2 = extent->radius * extent->radius;
      const float off2 = oc.dot(oc) - along * along;
      if (off2 > r2) continue;
      const float half = std::sqrt(r2 - off2);
      if (along + half < 0.0f) continue;  // behind the ship
      // A negative entry point means the player is inside the sphere, which counts as distance 0.
      distance = along - half > 0.0f ? along - half : 0.0f;
    }
    // Strictly less, so of two ships at equal distance the earlier in the list wins.
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

// --- script words -----------------------------------------------------------

bool PlayerControl::doCmd(const CommandWord* word) {
  switch (*word) {
    case kSetMinedObjectInfo: {
      // The count restarts before the object is looked up. If the lookup fails, the word still
      // counts as handled and the object and radius set earlier stay.
      minesLaid = 0;
      Object* object = ObjectRegistry::findByNumber(operand(word, 1));
      if (object == nullptr) {
        Fatal(
            "DB: PlayerControl::doCmd (%s) - AI_PLR_SetMinedObjectInfo was passed a "
            "non-existing object",
            ownerName());
        return true;
      }
      minedObject.set(object);
      mineRadius = float(operand(word, 2));
      return true;
    }
    case kGetMinedObjectCount:
      // Writes the count into the program's flag named by the word's operand and does not reset
      // it; only the setting word does that.
      getProgram()->setInt32FlagValueFromCrc(ScriptOperand(0), minesLaid);
      return true;
    case kScriptModeOn:
      scriptMode = 1;
      return true;
    case kControlResume:
      scriptMode = 0;
      return true;
    case kSetLandingInfo:
      // An unknown number stores null without an error, unlike the mined object above. The three
      // values come from operands 2, 3 and 4 and are stored either way.
      landingObject.set(ObjectRegistry::findByNumber(operand(word, 1)));
      for (int32_t i = 0; i < 3; ++i) landingValues[i] = operand(word, 2 + i);
      return true;
    default:
      return FighterControl::doCmd(word);
  }
}

// --- hits, kills, death -----------------------------------------------------

void PlayerControl::onHitBy(SpaceObject* shooter) {
  // In player mode the call goes straight to SpaceControl, so the fighter's own reaction to being
  // shot at does not run while the player flies.
  if (scriptMode != 0) {
    FighterControl::onHitBy(shooter);
  } else {
    SpaceControl::onHitBy(shooter);
  }
}

void PlayerControl::onTargetHit(Object* victim) {
  // Sides index the table: an object that has none, or one outside 0 to 14,
  // is not counted.
  SpaceObject* hit = victim != nullptr ? SpaceObject::from(victim) : nullptr;
  if (hit == nullptr) return;
  const int32_t side = hit->getSide();
  if (side >= 0 && side < kSideCount) ++hitsPerSide[side];
}

void PlayerControl::onKill(SpaceObject* victim) {
  SpaceObject* self = owner != nullptr ? SpaceObject::from(owner) : nullptr;
  // Only powered victims count. A hostile one gives the camera sequence and a kill, a friendly one
  // makes the player a traitor, and one that is neither does neither. The base class hears of the
  // kill in every case.
  if (victim != nullptr && self != nullptr && isKind(victim, OBJECT_POWERED)) {
    if (isHostile(victim, self)) {
      new (MM_HERE) VictimCameraSequence(victim);
      ++gKillCount;
      if (CSpaceflight::isDebugMode()) playEffect(kKillSample);
    } else if (isFriendly(victim, self)) {
      // The callout is sent before becomeTraitor, while the player still has his old side. If no
      // other friendly ship with a powered control is found, the callout is dropped but the player
      // still turns traitor.
      SpaceObject* friendly = pickFriendlyShip();
      if (friendly != nullptr && friendly != self) {
        if (PoweredControl* control = poweredControlOf(friendly)) {
          control->sendComm(kCommTraitorCallout, kOrderPriority);
        }
      }
      becomeTraitor();
    }
  }
  FighterControl::onKill(victim);
}

void PlayerControl::becomeTraitor() {
  // Can be reached twice for one kill, directly and through the callout comm. The early return
  // keeps the second call from restarting the countdown or moving wings again.
  if (traitor != 0) return;
  if (SpaceObject* self = owner != nullptr ? SpaceObject::from(owner) : nullptr) {
    self->setSide(kTraitorSide);
    // The wing id is read before the owner is taken out, as the removal needs the old wing.
    Formation::removeFromWing(getWingId(), owner);
    Formation::addToWing(0, owner);
  }
  CSpaceflight::setAutopilotMode(CSpaceflight::kAutopilotRefused);
  StatisticsTracker::setMissionResult(StatisticsTracker::kResultFailure);
  traitorTimer = Timer(kTraitorSeconds, Timer::kPeriod);
  // Starts the countdown in flightKeys, which is why the timer is set first.
  traitor = 1;
}

void PlayerControl::onDestroyed(SpaceObject* killer) {
  // An end sequence that is already open is kept, so being destroyed during it does not start a
  // second one.
  if (!EndSpaceflight::isOpen()) {
    new (MM_HERE) EndSpaceflightDeath(static_cast<Ship*>(owner != nullptr ? owner->asType(OBJECT_SHIP) : nullptr));
  }
  FighterControl::onDestroyed(killer);
}

void PlayerControl::handleComm(MessageObject* message) {
  if (message == nullptr) return;
  switch (message->category) {
    case kCommFormUpOrder:
    case kCommAttackOrder:
    case kCommOrder74:
    case kCommOrder71:
    case kCommRemark28:
    case kCommRemark31:
    case kCommOrder72:
    case kCommRemark38:
    case kCommOrder70:
    case kCommOrder86:
    case kCommOrder87:
      // The player's own kinds of remarks.
      break;
    // Makes the player a traitor on receipt, whoever sent it; a player who already is one is not
    // changed.
    case kCommTraitorCallout:
      becomeTraitor();
      break;
    default:
      FighterControl::handleComm(message);
      break;
  }
}

void PlayerControl::fireWeapons(float aimCosine, float distance, SpaceObject* target) {
  // While the player flies, the AI's request to fire is dropped here; shots then depend on his own
  // input.
  if (scriptMode != 0) PoweredControl::fireWeapons(aimCosine, distance, target);
}

// --- the wing ---------------------------------------------------------------

void PlayerControl::updateWingState() { updateWing(); }

void PlayerControl::updateWing() {
  const uint32_t wing = getWingId();
  // Wing id 0 is treated as no wing, giving size 0 and skipping the mode change below.
  const int32_t size = wing != 0 ? Formation::getWingSize(wing) : 0;
  const bool timeUp = modeTimer.elapsed >= modeTimer.period;
  // Member 1 stands for the whole wing: its mode alone decides the change. A wing of one has no
  // such member, hence the size test before the lookup.
  PoweredControl* first = size >= 2 ? poweredControlOf(Formation::getWingMember(wing, 1)) : nullptr;
  if (first != nullptr && timeUp) {
    int32_t newMode = -1;
    // With the form-up order in force, targets seen release the wing to free mode; no targets
    // bring it back to formation under either order. In other cases newMode stays -1 and nothing
    // is written.
    if (wingOrder == kWingOrderFormUp && first->aiMode == kWingTargetsSeen) {
      newMode = kWingFree;
    } else if (first->aiMode == kWingNoTargets) {
      newMode = kWingFormation;
    }
    if (newMode >= 0) {
      // Starts at 1, leaving member 0 as it is. Members without a powered control are skipped.
      for (int32_t i = 1; i < size; ++i) {
        if (PoweredControl* member = poweredControlOf(Formation::getWingMember(wing, i))) member->aiMode = newMode;
      }
      // Restarted only after a change, with 8 s in place of the first 5 s, so the wing cannot flip
      // between modes from step to step. Without a change the time stays up and the test repeats
      // at the next call.
      modeTimer = Timer(kWingResetPeriod, Timer::kPeriod);
    }
  }
  // The situational remarks would follow here, gated by the two check
  // timers, which nothing advances.
  if (quietTimer.elapsed >= quietTimer.period) quiet = 0;
}
