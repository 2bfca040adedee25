/*
 * Turns the energy given to a ship's engines and the messages of its control into impulses and
 * torque on the ship. The file constructor fills the base set first, since the booster and arms
 * sets are partly built from it. Over a step, charge gathers energy in level, update hands it over
 * as availableSpeed, and processControls reads the messages, picks a target speed and
 * acceleration, lets booster or arms override the speed, then calls thrust, turn and swingPods.
 * They share current, which points at base or working, and lastInputs, which save stores and load
 * brings back through restoredInputs.
 */
#include "game/flight/Engines.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/EngineConeAppearance.h"
#include "engine/graphics/Vector.h"
#include "game/flight/Control.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/HardpointList.h"
#include "game/flight/PoweredObject.h"

namespace {

constexpr uint32_t kConsTag = iffTag("CONS");
constexpr uint32_t kConeTag = iffTag("CONE");
constexpr uint32_t kPodTag = iffTag("EPOD");
constexpr uint32_t kBoosterTag = iffTag("BOOS");
constexpr uint32_t kArmsTag = iffTag("ARMS");
constexpr int32_t kLocationRoom = 256;
constexpr int32_t kNameRoom = 256;
constexpr const char* kArmNames[4] = {"arm1", "arm2", "arm3", "arm4"};

// The defaults of engines made without a file.
constexpr float kDefaultSet[Engines::kSetSize] = {300.0f, 1200.0f, 1.5707964f, 1.5707964f,
                                                  1.5707964f, 600.0f, 90.0f};
// The speeds at no, one third and full power; the last one also serves as the capacity.
constexpr float kDefaultCurve[3] = {15.0f, 20.0f, 25.0f};
constexpr float kDefaultFuel = 5.0f;

// Each caller leaves right after this, so that a report which returns does not let the rejected
// values through.
void failAt(const Iff& iff, const char* what) {
  char location[kLocationRoom];
  Fatal("Engines::Engines - (DB) %s (%s)", what, iff.describeLocation(location, kLocationRoom));
}

// Reads n floats of the entered chunk; false (after a fatal report) when one
// is not finite.
bool readFinite(Iff& iff, float* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    // The value is stored before it is tested, so after a false result the output array may hold a
    // value that is not finite and must not be used.
    out[i] = iff.readFloat();
    if (!std::isfinite(out[i])) {
      failAt(iff, "a value that is not finite");
      return false;
    }
  }
  return true;
}

float clampUnit(float value) { return std::clamp(value, -1.0f, 1.0f); }

}  // namespace

Engines::Engines() {
  type = SYSTEM_ENGINES;
  for (int32_t i = 0; i < kSetSize; ++i) base[i] = kDefaultSet[i];
  // current points into this same object, so a plain copy of an Engines would go on using the
  // performance set of the one it was copied from.
  current = &base;
  setCurve(SYSTEM_ENGINES, kDefaultCurve[2], kDefaultCurve[0], kDefaultCurve[1], kDefaultCurve[2]);
  fuelCapacity = kDefaultFuel;
  fuel = kDefaultFuel;
}

// The order of reading matters: the base class takes the system chunk, then the engine chunk fills
// base, and only then may BOOS and ARMS follow, because their sets copy elements of base. The
// owner's mass and inertia must already be set, since the accelerations are multiplied by them
// while reading.
Engines::Engines(PoweredObject* newOwner, Iff& iff) : PoweredSystem(iff) {
  owner = newOwner;
  current = &base;
  readEngineChunk(iff);
  readCones(iff);
  while (!iff.atEndOfForm()) {
    const uint32_t tag = iff.getCurrentTag();
    if (!iff.enterChunk() || (tag != kPodTag && tag != kBoosterTag && tag != kArmsTag)) {
      char location[kLocationRoom];
      Fatal("Engines::Engines invalid chunk (%s)", iff.describeLocation(location, kLocationRoom));
      return;
    }
    if (tag == kPodTag) {
      readPod(iff);
    } else if (tag == kBoosterTag) {
      readBooster(iff);
    } else {
      readArms(iff);
    }
    iff.exitChunk();
  }
  // The system chunk's three values are speeds; the capacity is the
  // full-power speed.
  const float full = rateAtOne * kDistanceFactor;
  // With 150, 200 and 250 in the file the curve becomes 15, 20 and 25 and the capacity 25, the
  // same as the default engines.
  setCurve(SYSTEM_ENGINES, full, rateAtZero * kDistanceFactor, rateAtThird * kDistanceFactor, full);
  for (float& input : lastInputs) input = 0.0f;
  for (float& input : restoredInputs) input = 0.0f;
}

Engines::~Engines() {
  // Only the two records are freed here. The pod, cone, booster and arm objects were handed to
  // their parents as children.
  delete booster;
  delete arms;
}

void Engines::readEngineChunk(Iff& iff) {
  if (!iff.enterChunk()) {
    failAt(iff, "the engine chunk is missing");
    return;
  }
  float values[8] = {};
  if (!readFinite(iff, values, 8)) return;
  iff.exitChunk();
  // Accelerations are stored as force (times mass) and torque (times inertia), and processControls
  // divides by the values of the moment. An acceleration of 30 read at mass 10 is kept as 300, and
  // gives only 15 once the mass has grown to 20. Without an owner these elements become 0.
  const float mass = owner != nullptr ? owner->getMass() : 0.0f;
  const float inertia = owner != nullptr ? owner->getInertia() : 0.0f;
  base[kAcceleration] = values[0] * kDistanceFactor * mass;
  base[kAfterburnerSpeed] = values[1] * kDistanceFactor;
  base[kAfterburnerAcceleration] = values[2] * kDistanceFactor * mass;
  fuelCapacity = values[3];
  fuel = values[3];
  base[kPitchRate] = values[4] * kDegrees;
  base[kYawRate] = values[5] * kDegrees;
  base[kRollRate] = values[6] * kDegrees;
  base[kAngularAcceleration] = values[7] * kDegrees * inertia;
}

void Engines::readCones(Iff& iff) {
  // The form is optional: on another tag the Iff has not moved, and the constructor's loop reads
  // that chunk next.
  if (iff.getCurrentTag() != kConsTag || !iff.enterForm()) return;
  while (!iff.atEndOfForm()) {
    const uint32_t tag = iff.getCurrentTag();
    if (!iff.enterChunk() || tag != kConeTag) {
      char location[kLocationRoom];
      Fatal("Engines::Engines invalid chunk (%s)", iff.describeLocation(location, kLocationRoom));
      iff.exitForm();
      return;
    }
    char name[kNameRoom];
    if (iff.readString(name, kNameRoom) != nullptr) {
      float offset[3] = {};
      if (readFinite(iff, offset, 3) && owner != nullptr) makeCone(owner, name, offset[0], offset[1], offset[2]);
    }
    iff.exitChunk();
  }
  iff.exitForm();
}

Object* Engines::makeCone(Object* parent, const char* coneName, float x, float y, float z) {
  auto* cone = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  cone->setName(kConeName);
  // The appearance gets the address of afterburnerOn rather than its value, so it can follow the
  // flag that processControls sets anew each step.
  cone->setAppearance(new (MM_HERE) EngineConeAppearance(&afterburnerOn, coneName));
  cone->move(x, y, z);
  parent->addChild(cone, true);
  return cone;
}

bool Engines::placeAtHardpoint(Object* object, const char* hardpoint) const {
  const Appearance* appearance = owner != nullptr ? owner->getAppearance() : nullptr;
  const HardpointList* list = appearance != nullptr ? appearance->getHardpoints() : nullptr;
  int32_t index = 0;
  // On failure the object's transform is untouched. For pods and boosters that is accepted, while
  // readArms treats it as fatal.
  if (list == nullptr || !list->find(hardpoint, &index)) return false;
  object->localTransform() = list->get(index).transform;
  object->updateWorldTransform();
  return true;
}

void Engines::readPod(Iff& iff) {
  // Two slots: a third pod would write past them.
  if (podCount >= kMaxPods) {
    failAt(iff, "more than 2 engine pods");
    return;
  }
  float swing[2] = {};
  if (!readFinite(iff, swing, 2)) return;
  // Everything is read into locals before a slot is taken, so a chunk that breaks off halfway
  // leaves podCount and pods as they were.
  char podAppearance[kNameRoom];
  char hardpoint[kNameRoom];
  char cones[2][kNameRoom];
  float offsets[2][3] = {};
  if (iff.readString(podAppearance, kNameRoom) == nullptr || iff.readString(hardpoint, kNameRoom) == nullptr) return;
  for (int32_t c = 0; c < 2; ++c) {
    if (iff.readString(cones[c], kNameRoom) == nullptr || !readFinite(iff, offsets[c], 3)) return;
  }
  if (owner == nullptr) return;
  Pod& pod = pods[podCount++];
  pod.pitchSwing = swing[0] * kDegrees;
  pod.yawSwing = swing[1] * kDegrees;
  pod.object = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  pod.object->setName(kPodName);
  pod.object->setAppearance(new (MM_HERE) AppearanceInstance(podAppearance, 1.0f));
  placeAtHardpoint(pod.object, hardpoint);
  owner->addChild(pod.object, true);
  for (int32_t c = 0; c < 2; ++c) {
    Object* cone = makeCone(pod.object, cones[c], offsets[c][0], offsets[c][1], offsets[c][2]);
    // Replaces the general cone name given by makeCone, so that the two cones of a pod can be told
    // apart.
    cone->setName(c == 0 ? "cone1" : "cone2");
  }
}

void Engines::readBooster(Iff& iff) {
  // One record: a second would leak the first and its object.
  if (booster != nullptr) {
    failAt(iff, "a second booster");
    return;
  }
  float values[kBoosterValues] = {};
  if (!readFinite(iff, values, kBoosterValues)) return;
  char appearanceName[kNameRoom];
  char hardpoint[kNameRoom];
  if (iff.readString(appearanceName, kNameRoom) == nullptr || iff.readString(hardpoint, kNameRoom) == nullptr) return;
  booster = new (MM_HERE) Booster;
  for (int32_t i = 0; i < kBoosterValues; ++i) {
    float value = values[i];
    // Accelerations and speeds are distances and get the factor 0.1, the time stays as it is, and
    // the remaining values are angles turned from degrees to radians: a yaw rate of 90 becomes
    // about 1.5708.
    if (i == kCarriedAcceleration || i == kBoosterAcceleration || i == kBoosterSpeed || i == kBoosterSpare) {
      value *= kDistanceFactor;
    } else if (i != kBoosterTime) {
      value *= kDegrees;
    }
    booster->values[i] = value;
  }
  if (owner != nullptr) {
    auto* object = new (MM_HERE) SpaceObject(OBJECT_SPACE, nullptr);
    object->setName(kBoosterName);
    object->setAppearance(new (MM_HERE) AppearanceInstance(appearanceName, 1.0f));
    placeAtHardpoint(object, hardpoint);
    owner->addChild(object, true);
  }
  const float mass = owner != nullptr ? owner->getMass() : 0.0f;
  const float inertia = owner != nullptr ? owner->getInertia() : 0.0f;
  const float* v = booster->values;
  // The chunk's order differs from that of a set: the chunk has pitch before yaw, a set has yaw
  // before pitch. The elements are therefore picked by name and must not be copied in a run.
  carried = PerformanceSet{{v[kCarriedAcceleration] * mass, v[kCarriedAngular] * inertia, v[kCarriedYaw],
                            v[kCarriedPitch], v[kCarriedRoll], v[kBoosterAcceleration] * mass,
                            base[kAfterburnerSpeed]}};
  boosterSet = PerformanceSet{{v[kBoosterAcceleration] * mass, v[kBoosterAngular] * inertia, v[kBoosterYaw],
                               v[kBoosterPitch], v[kBoosterRoll], v[kBoosterAcceleration] * mass,
                               base[kAfterburnerSpeed]}};
  // A ship with a booster starts with the carried set in force, before any message arrives. It
  // returns to base only when the booster is used up.
  working = carried;
  current = &working;
}

void Engines::readArms(Iff& iff) {
  if (arms != nullptr) {
    failAt(iff, "a second set of arms");
    return;
  }
  char armAppearance[kNameRoom];
  char hardpoints[4][kNameRoom];
  if (iff.readString(armAppearance, kNameRoom) == nullptr) return;
  for (char* hardpoint : hardpoints) {
    if (iff.readString(hardpoint, kNameRoom) == nullptr) return;
  }
  float values[7] = {};
  if (!readFinite(iff, values, 7)) return;
  arms = new (MM_HERE) Arms;
  for (int32_t i = 0; i < 4; ++i) arms->angles[i] = values[i] * kDegrees;
  arms->speed = values[4] * kDistanceFactor;
  arms->spare = values[5] * kDistanceFactor;
  arms->timeLeft = values[6];
  // The chunk gives pitch, yaw, roll, so angles 1 and 0 change places here. The accelerations and
  // the afterburner speed are those of base, which means that the arms change only the turn rates
  // of the set.
  armsSet = PerformanceSet{{base[kAcceleration], base[kAngularAcceleration], arms->angles[1], arms->angles[0],
                            arms->angles[2], base[kAfterburnerAcceleration], base[kAfterburnerSpeed]}};
  if (owner == nullptr) return;
  for (int32_t i = 0; i < 4; ++i) {
    auto* arm = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
    arm->setName(kArmNames[i]);
    arm->setAppearance(new (MM_HERE) AppearanceInstance(armAppearance, 1.0f));
    // The arm is placed before it becomes a child, so on failure it can simply be deleted. Arms
    // added earlier stay on the owner, and the slots from this one on remain null.
    if (!placeAtHardpoint(arm, hardpoints[i])) {
      delete arm;
      Fatal("Engines::Engines couldn't find hardpoint %s", hardpoints[i]);
      return;
    }
    owner->addChild(arm, true);
    arms->arm[i] = arm;
  }
}

// Adds the speed that this share of power is worth. Whatever would lift level above the capacity
// is lost.
void Engines::charge(float, float power) {
  level += rate(power);
  level = std::min(level, capacity);
}

void Engines::update(float) {
  // Dead engines keep their last availableSpeed and level; processControls tests integrity itself
  // and gives no impulse.
  if (integrity <= 0.0f) return;
  availableSpeed = level;
  // Emptied so that energy does not pile up: without a new charge the next update makes the
  // available speed 0.
  level = 0.0f;
}

// Steering messages of one kind add up, so two pitch messages of 0.75 give 1.5, which
// processControls then cuts to 1. The throttle is cut to 0..1 at each message, which makes the
// order of change and set messages matter. Without a control or queue the inputs stay as the
// caller prepared them.
void Engines::readMessages() {
  Control* control = owner != nullptr ? owner->getControl() : nullptr;
  ControlMessageQueue* queue = control != nullptr ? control->getInputQueue() : nullptr;
  if (queue == nullptr) return;
  for (queue->rewind(); !queue->atEnd(); queue->next()) {
    int32_t id = 0;
    float value = 0.0f;
    queue->get(&id, &value, nullptr);
    switch (id) {
      case kMessagePitch: lastInputs[kPitch] += value; break;
      case kMessageYaw: lastInputs[kYaw] += value; break;
      case kMessageRoll: lastInputs[kRoll] += value; break;
      case kMessageAfterburner: lastInputs[kAfterburner] += value; break;
      case kMessageThrottleChange: throttle = std::clamp(throttle + value, 0.0f, 1.0f); break;
      case kMessageThrottleSet: throttle = std::clamp(value, 0.0f, 1.0f); break;
      case kMessageBoosterFire:
        if (booster != nullptr) {
          booster->firing = 1;
          // The set changes while messages are read, so the acceleration chosen later in this same
          // step already comes from it.
          working = boosterSet;
          current = &working;
        }
        // Arms that are out or closing ignore the message. With a booster still fitted the swing
        // is only noted: boosterAndArms does not reach the arms until the booster is gone.
        if (arms != nullptr && !arms->out && !arms->closing) {
          arms->opening = 1;
          arms->swingTime = 0.0f;
        }
        break;
      case kMessageBoosterStop:
        if (booster != nullptr) {
          booster->firing = 0;
          working = carried;
          current = &working;
        }
        break;
      // Each message flips the latch. Running out of fuel turns the afterburner off but leaves the
      // latch set.
      case kMessageAfterburnerLatch: afterburnerLatch = afterburnerLatch ? 0 : 1; break;
      default: break;
    }
  }
}

void Engines::processControls(float dt) {
  // 1-2: inputs from the restored values and this step's messages. Restored
  // values act for the first step after a load only, or they would steer
  // the ship for the rest of the flight.
  for (int32_t i = 0; i < kInputCount; ++i) lastInputs[i] = restoredPending ? restoredInputs[i] : 0.0f;
  if (restoredPending) {
    restoredPending = 0;
    for (float& input : restoredInputs) input = 0.0f;
  }
  readMessages();
  // The afterburner input is left out, since it is only compared with 0.
  for (int32_t i = kPitch; i <= kThrustZ; ++i) lastInputs[i] = clampUnit(lastInputs[i]);

  // 3: afterburner.
  afterburnerOn = fuel > 0.0f && (lastInputs[kAfterburner] != 0.0f || afterburnerLatch) ? 1 : 0;
  float acceleration;
  if (afterburnerOn) {
    // Fuel is counted in seconds of burning: the default 5 lasts five seconds. It burns on
    // externally driven steps too, as those are sorted out further down.
    fuel = std::max(fuel - dt, 0.0f);
    targetSpeed = (*current)[kAfterburnerSpeed];
    acceleration = (*current)[kAfterburnerAcceleration];
  } else {
    // With 20 available and the throttle at 0.5 the ship aims for 10.
    targetSpeed = availableSpeed * throttle;
    acceleration = (*current)[kAcceleration];
  }

  // 4: the glow of side 11's hulls.
  pulse();

  // 5: rates of this step; an owner without mass or inertia gets none.
  accelerationInUse = acceleration;
  const float mass = owner != nullptr ? owner->getMass() : 0.0f;
  const float inertia = owner != nullptr ? owner->getInertia() : 0.0f;
  // From here on a and w are the largest changes of velocity and of turn rate allowed in this
  // step, not accelerations: 30 per second over a step of 0.1 gives 3.
  const float a = mass > 0.0f ? acceleration / mass * dt : 0.0f;
  const float w = inertia > 0.0f ? (*current)[kAngularAcceleration] / inertia * dt : 0.0f;

  // 6: booster or arms.
  boosterAndArms(dt);

  // 7-9.
  const bool driven = externallyDriven != 0;
  // Cleared ahead of every return below, so the flag holds for one step even when the engines are
  // dead or without energy. Fuel, booster and arms have already run by now.
  externallyDriven = 0;
  if (owner == nullptr || driven) return;
  if (integrity <= 0.0f) {
    accelerationInUse = 0.0f;
    return;
  }
  // Without energy there is neither thrust nor turn, so the engines do not brake the ship either,
  // and the pods keep the pose of the last powered step.
  if (availableSpeed <= 0.0f) return;

  // The rates before this step's impulses, for the pods.
  const float yawVelocity = owner->getYawRate();
  const float rollVelocity = owner->getRollRate();
  const float pitchVelocity = owner->getPitchRate();
  thrust(a);
  // swingPods turns the pods by whole angles, so last step's swing has to be undone first or the
  // angles would add up.
  for (int32_t i = 0; i < podCount; ++i) pods[i].object->resetOrientation();
  turn(w);
  if (podCount > 0) swingPods(yawVelocity, rollVelocity, pitchVelocity);
}

void Engines::pulse() {
  if (owner == nullptr || owner->getSide() != kPulseSide) return;
  Appearance* appearance = owner->getAppearance();
  // This test is what allows the cast to AppearanceInstance below.
  if (appearance == nullptr || appearance->getType() != APPEARANCE_INSTANCE) return;
  float target;
  if (afterburnerOn) {
    target = 1.0f;
  } else {
    const float before = pulseOffset;
    pulseOffset += kPulseStep * pulseDirection;
    if (std::fabs(pulseOffset) > kPulseLimit) {
      pulseDirection = -pulseDirection;
      // Turns back one step inside the limit that was passed. From 0.125 the next step gives
      // 0.12890625, which is too far; the direction becomes -1 and the offset 0.125 - 0.00390625 =
      // 0.12109375. The sign of the old offset picks the limit, so the lower end works the same
      // way.
      pulseOffset = kPulseStep * pulseDirection + kPulseLimit * (before > 0.0f ? 1.0f : before < 0.0f ? -1.0f : 0.0f);
    }
    // At half throttle the glow swings around 0.5, between 0.375 and 0.625.
    target = throttle * 0.5f + 0.25f + pulseOffset;
  }
  target = std::clamp(target, 0.0f, 1.0f);
  // The shown value follows the target by at most 0.0625 a step, so lighting the afterburner at
  // 0.5 takes eight steps to reach 1.
  pulseValue += std::clamp(target - pulseValue, -kPulseMove, kPulseMove);
  auto* instance = static_cast<AppearanceInstance*>(appearance);
  instance->constantIntensity = 1;
  instance->intensity[1] = pulseValue;
}

void Engines::setArmAngle(float angle) {
  for (Object* arm : arms->arm) {
    // Slots are null when there was no owner or a hardpoint was not found.
    if (arm == nullptr) continue;
    // Takes the old swing off before the new one goes on, which keeps the orientation given by the
    // hardpoint underneath. arms->angle must therefore always be the swing now applied.
    arm->yaw(-arms->angle);
    arm->yaw(angle);
  }
  arms->angle = angle;
}

void Engines::boosterAndArms(float dt) {
  if (booster != nullptr) {
    // A booster that is fitted but idle also ends the work here, so arms do not move while a
    // booster exists. Its time runs down only while it fires.
    if (!booster->firing) return;
    targetSpeed = booster->values[kBoosterSpeed];
    booster->values[kBoosterTime] -= dt;
    if (booster->values[kBoosterTime] < 0.0f) {
      delete booster;
      booster = nullptr;
      // The record is gone, so the booster set in working may no longer be used. The speed set
      // above still holds for the rest of this step.
      current = &base;
    }
    return;
  }
  if (arms == nullptr) return;
  if (arms->opening) {
    // The angle grows with the time: 0.25 s gives 0.25 * 2 * 0.87266 = 0.43633 radians, 0.5 s the
    // full 0.87266. Setting the time back to exactly 0.5 at the end keeps a long last step from
    // swinging the arms too far.
    if (arms->swingTime >= kSwingTime) {
      arms->opening = 0;
      arms->closing = 0;
      arms->out = 1;
      working = armsSet;
      current = &working;
      arms->swingTime = kSwingTime;
    }
    setArmAngle(-(arms->swingTime * kSwingFactor * kArmSwing));
    arms->swingTime += dt;
  } else if (arms->closing) {
    if (arms->swingTime >= kSwingTime) {
      arms->closing = 0;
      arms->out = 0;
      arms->opening = 0;
      arms->swingTime = kSwingTime;
    }
    // The mirror of the opening swing, so the arms end where they started.
    setArmAngle(-((kSwingTime - arms->swingTime) * kSwingFactor * kArmSwing));
    arms->swingTime += dt;
  } else if (arms->out) {
    targetSpeed = arms->speed;
    // Held at 0 while the arms are out, so that the closing swing starts from its beginning.
    arms->swingTime = 0.0f;
    arms->timeLeft -= dt;
    if (arms->timeLeft < 0.0f) {
      arms->timeLeft = 0.0f;
      // The arms set ends when the closing starts, not when the arms are back in.
      current = &base;
      arms->closing = 1;
      arms->opening = 0;
      arms->out = 0;
    }
  }
}

void Engines::thrust(float a) {
  const float mass = owner->getMass();
  const Xform& world = owner->getWorld();
  // The third column of the world matrix, the ship's own z axis in world space.
  const Vector forward(world.m[2], world.m[6], world.m[10]);
  Vector d = forward * targetSpeed - owner->getVelocity();
  const float length = std::sqrt(d.lengthSquared());
  // Takes the whole difference to the wanted velocity if it fits into a, otherwise a piece of
  // length a in the same direction. Going 15 and aiming for 20 with a = 2, the ship gains 2 now
  // and reaches 20 on the third step. Sideways drift is part of the difference and is braked too.
  if (length > a) d *= length > 0.0f ? a / length : 0.0f;
  owner->addForce(d * mass);

  const float side = kSideFactor * a;
  Vector local;
  world.inverseRotateVector(owner->getVelocity(), local);
  const float localAxes[3] = {local.x, local.y, local.z};
  for (int32_t axis = 0; axis < 3; ++axis) {
    const float t = lastInputs[kThrustX + axis];
    if (t == 0.0f) continue;
    // Works on one ship axis at a time, against the velocity in ship space, so holding a thruster
    // pushes towards a share of availableSpeed and not ever faster.
    const float change = std::clamp(availableSpeed * t - localAxes[axis], -side, side);
    Vector impulse(axis == 0 ? change * mass : 0.0f, axis == 1 ? change * mass : 0.0f,
                   axis == 2 ? change * mass : 0.0f);
    Vector worldImpulse;
    world.rotateVector(impulse, worldImpulse);
    owner->addForce(worldImpulse);
  }
}

// Each axis moves towards input times rate by at most w. An input of 0 therefore asks for rate 0
// and stops the rotation. The torque holds pitch, yaw and roll as x, y and z.
void Engines::turn(float w) {
  const float inertia = owner->getInertia();
  const float pitchChange =
      std::clamp((*current)[kPitchRate] * lastInputs[kPitch] - owner->getPitchRate(), -w, w);
  const float yawChange = std::clamp((*current)[kYawRate] * lastInputs[kYaw] - owner->getYawRate(), -w, w);
  const float rollChange = std::clamp((*current)[kRollRate] * lastInputs[kRoll] - owner->getRollRate(), -w, w);
  owner->addTorque(Vector(inertia * pitchChange, inertia * yawChange, inertia * rollChange));
}

void Engines::swingPods(float yawVelocity, float rollVelocity, float pitchVelocity) {
  // An axis whose rate is 0 cannot turn, so its pods stay straight.
  const auto fraction = [](float velocity, float rateOfAxis) { return rateOfAxis != 0.0f ? velocity / rateOfAxis : 0.0f; };
  const float fy = fraction(yawVelocity, (*current)[kYawRate]);
  const float fr = fraction(rollVelocity, (*current)[kRollRate]);
  const float fp = fraction(pitchVelocity, (*current)[kPitchRate]);
  for (int32_t i = 0; i < podCount; ++i) {
    Object* pod = pods[i].object;
    if (fy != 0.0f) pod->yaw(-(pods[i].yawSwing * fy));
    // Roll tilts the even and the odd pod in opposite directions, while pitch and yaw move both
    // the same way.
    if (fr != 0.0f) pod->pitch((i % 2 != 0 ? -1.0f : 1.0f) * pods[i].pitchSwing * fr);
    if (fp != 0.0f) pod->pitch(-(pods[i].pitchSwing * fp));
  }
}

void Engines::save(Iff& iff) {
  uint8_t bytes[kSaveBytes];
  for (int32_t i = 0; i < kInputCount; ++i) {
    // Seven inputs go out as signed bytes, then the throttle as an unsigned one. An input of 0.5
    // becomes 63.5, is cut to 63 and loads as about 0.496. The clamp lets a NaN through, so the
    // test for finite values below turns it into 0.
    const float scaled = std::clamp(lastInputs[i] * 127.0f, -127.0f, 127.0f);
    bytes[i] = uint8_t(int8_t(std::isfinite(scaled) ? int32_t(scaled) : 0));
  }
  const float scaledThrottle = std::clamp(throttle * 255.0f, 0.0f, 255.0f);
  bytes[kInputCount] = uint8_t(std::isfinite(scaledThrottle) ? int32_t(scaledThrottle) : 0);
  iff.insertChunkData(bytes, kSaveBytes);
}

void Engines::load(Iff& iff) {
  if (iff.getChunkBytesLeft() < kSaveBytes) {
    char location[kLocationRoom];
    Fatal("Engines::load - (DB) %d bytes left, fewer than %d (%s)", iff.getChunkBytesLeft(), kSaveBytes,
          iff.describeLocation(location, kLocationRoom));
    return;
  }
  // A byte of -128, which save does not write, would give slightly less than -1; the clamp catches
  // it.
  for (float& input : restoredInputs) input = std::clamp(float(iff.readInt8()) * kInputUnscale, -1.0f, 1.0f);
  throttle = std::clamp(float(iff.readUint8()) * kThrottleUnscale, 0.0f, 1.0f);
  restoredPending = 1;
}
