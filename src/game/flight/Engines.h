// Engines (system type 1): the ship system that moves and turns its owner.
// Each step it reads the steering, throttle, afterburner, booster and arms
// messages from the owner control's input queue and turns them into impulses
// on the owner's body, limited by acceleration rates. How fast the owner can
// go is the energy the plant gave the engines this step (the available
// speed); the throttle takes a fraction of it, the afterburner burns fuel for
// its own speed.
//
// A performance set is seven floats in this order: acceleration (x mass),
// angular acceleration (x inertia), yaw, pitch and roll rate (radians per
// second), afterburner acceleration (x mass), afterburner speed. The current
// set is the base set, or the working set holding a copy of the carried,
// booster or arms set while one of them is in force.
//
// FORM ENGN (the Iff stands inside it): the system chunk; the engine chunk
// {acceleration, afterburner speed, afterburner acceleration, fuel, pitch,
// yaw, roll rate (degrees per second), angular acceleration (degrees per
// second squared)}, distances x 0.1; an optional FORM CONS of CONE chunks
// {appearance, x, y, z}; then EPOD, BOOS and ARMS chunks in any order.
// Untrusted: another tag, a third pod, a second booster or arms, a missing
// arm hardpoint, or values that are not finite are fatal reports; a missing
// pod or booster hardpoint leaves that part at the owner's centre.
//
// Guards beyond the file rules: an owner with mass or inertia 0 gets no
// thrust or no turn (nothing divides by them); pods of an axis whose rate is 0
// do not swing; the arms close back to 0; inputs restored by load act for one
// step only. The externally-driven flag (the autopilot and ejection set it
// for one step) lets the engines read their messages but give no impulse;
// the engines clear it at the end of their control step.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/PoweredSystem.h"

class Object;
class SpaceObject;

class Engines : public PoweredSystem {
 public:
  // Performance set elements.
  enum SetElement : int32_t {
    kAcceleration = 0,
    kAngularAcceleration = 1,
    kYawRate = 2,
    kPitchRate = 3,
    kRollRate = 4,
    kAfterburnerAcceleration = 5,
    kAfterburnerSpeed = 6,
    kSetSize = 7,
  };
  struct PerformanceSet {
    float v[kSetSize] = {};
    float operator[](int32_t i) const { return v[i]; }
    float& operator[](int32_t i) { return v[i]; }
  };

  // Inputs (last and restored).
  enum Input : int32_t { kPitch = 0, kYaw, kRoll, kThrustX, kThrustY, kThrustZ, kAfterburner, kInputCount };

  // Booster record values, as the BOOS chunk holds them.
  enum BoosterValue : int32_t {
    kCarriedAcceleration = 0,
    kBoosterAcceleration,
    kBoosterPitch,
    kBoosterYaw,
    kBoosterRoll,
    kBoosterAngular,
    kCarriedPitch,
    kCarriedYaw,
    kCarriedRoll,
    kCarriedAngular,
    kBoosterSpeed,
    kBoosterSpare,
    kBoosterTime,
    kBoosterValues,
  };
  struct Booster {
    float values[kBoosterValues] = {};
    uint8_t firing = 0;
  };
  struct Arms {
    Object* arm[4] = {};
    float angles[4] = {};  // pitch, yaw, roll rates, spare
    float speed = 0.0f;
    float spare = 0.0f;
    float timeLeft = 0.0f;
    uint8_t out = 0;
    uint8_t opening = 0;
    uint8_t closing = 0;
    float swingTime = 0.0f;
    float angle = 0.0f;
  };
  struct Pod {
    Object* object = nullptr;
    float pitchSwing = 0.0f;
    float yawSwing = 0.0f;
  };

  static constexpr int32_t kMaxPods = 2;
  static constexpr float kDistanceFactor = 0.1f;
  static constexpr float kDegrees = 0.0174533f;
  static constexpr float kSwingFactor = 2.0f;
  static constexpr float kArmSwing = 0.87266f;
  static constexpr float kSwingTime = 0.5f;
  static constexpr float kSideFactor = 1.5f;
  static constexpr int32_t kPulseSide = 11;
  static constexpr float kPulseStep = 0.00390625f;
  static constexpr float kPulseLimit = 0.125f;
  static constexpr float kPulseMove = 0.0625f;
  static constexpr int32_t kSaveBytes = 8;
  static constexpr float kInputUnscale = 0.007874016f;
  static constexpr float kThrottleUnscale = 0.003921569f;
  static constexpr const char* kConeName = "AB cone";
  static constexpr const char* kPodName = "pod";
  static constexpr const char* kBoosterName = "booster";

  // Messages.
  static constexpr int32_t kMessagePitch = 1;
  static constexpr int32_t kMessageYaw = 2;
  static constexpr int32_t kMessageRoll = 3;
  static constexpr int32_t kMessageThrottleChange = 7;
  static constexpr int32_t kMessageThrottleSet = 8;
  static constexpr int32_t kMessageAfterburner = 9;
  static constexpr int32_t kMessageBoosterFire = 63;
  static constexpr int32_t kMessageBoosterStop = 64;
  static constexpr int32_t kMessageAfterburnerLatch = 100;

  // The default engines of a ship without a ship form.
  Engines();
  // The engines of FORM ENGN (the Iff inside it) for the owner.
  Engines(PoweredObject* owner, Iff& iff);
  ~Engines() override;

  void charge(float dt, float power) override;
  void update(float dt) override;
  void controlStep(float dt) override { processControls(dt); }
  // The per-step work: messages, afterburner, pulse, booster and arms,
  // thrust, turn, pods.
  void processControls(float dt);
  void save(Iff& iff) override;
  void load(Iff& iff) override;

  // The externally-driven flag for this step (autopilot, ejection).
  void setExternallyDriven() { externallyDriven = 1; }
  bool isExternallyDriven() const { return externallyDriven != 0; }

  PerformanceSet* current = nullptr;
  Booster* booster = nullptr;
  Arms* arms = nullptr;
  PerformanceSet base;
  PerformanceSet working;
  PerformanceSet carried;
  PerformanceSet boosterSet;
  PerformanceSet armsSet;
  float fuelCapacity = 0.0f;
  float fuel = 0.0f;
  float availableSpeed = 0.0f;
  float accelerationInUse = 0.0f;
  float throttle = 0.0f;
  float targetSpeed = 0.0f;
  uint8_t afterburnerOn = 0;
  uint8_t afterburnerLatch = 0;
  float pulseValue = 0.5f;
  float pulseOffset = 0.0f;
  float pulseDirection = 1.0f;
  int32_t podCount = 0;
  Pod pods[kMaxPods];
  float lastInputs[kInputCount] = {};
  float restoredInputs[kInputCount] = {};

 private:
  void readEngineChunk(Iff& iff);
  void readCones(Iff& iff);
  void readPod(Iff& iff);
  void readBooster(Iff& iff);
  void readArms(Iff& iff);
  // A child of the parent showing a cone of that name, moved by the offset.
  Object* makeCone(Object* parent, const char* coneName, float x, float y, float z);
  // Copies the owner's hardpoint of that name into the object's local
  // transform; false when the owner has none of it.
  bool placeAtHardpoint(Object* object, const char* hardpoint) const;
  void readMessages();
  void pulse();
  void boosterAndArms(float dt);
  void setArmAngle(float angle);
  void thrust(float a);
  void turn(float w);
  void swingPods(float yawVelocity, float rollVelocity, float pitchVelocity);

  uint8_t externallyDriven = 0;
  uint8_t restoredPending = 0;
};
