// CLandingSequence: the window "landing sequence" that shows a ship flying
// into its carrier's hangar from a fixed camera and then ends the flight.
// It runs its own scene (the ship, the carrier, world list 4 and a hangar
// made for it) through its own still camera, in ticks of 1/32 s: the frame
// time is gathered and every whole tick runs one step, so a 1/16-s frame
// runs two and a frame shorter than the rest of a tick none.
//
// States: 0 placing, 1 approach (5 s), 2 fly in, 3 settle (3 s), 4, 5 the
// end request. Escape (key up) ends it early with the same end request.
// While it runs lens flares are suppressed (when this sequence was the one
// to suppress them) and isRunning() is true.
//
// The mission script's landing exit builds it; the constructor pushes it
// on the window stack, which deletes it when update or processEvent
// answers 2. Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Vector.h"
#include "engine/ui/SpaceflightMenu.h"
#include "platform/win95/PeriodicTimer.h"

class Object;
class ObjectList;
class Ship;
class StillCamera;

class CLandingSequence : public SpaceflightMenu {
 public:
  static constexpr float kTickRate = 32.0f;
  static constexpr float kTickSeconds = 1.0f / kTickRate;
  static constexpr float kApproachSeconds = 5.0f;
  static constexpr float kSettleSeconds = 3.0f;
  static constexpr float kHoldSeconds = 4.0f;
  static constexpr float kCameraGlideSeconds = 3.0f;
  static constexpr float kApproachShare = 0.75f;
  static constexpr float kStepDecay = 0.98f;
  static constexpr float kDriftGrowth = 1.01f;
  static constexpr float kDriftShare = -0.05f;
  static constexpr float kCameraSideRadii = 10.0f;
  static constexpr int32_t kSceneListCapacity = 10;
  static constexpr int32_t kExtraListCapacity = 100;
  static constexpr int32_t kCameraListCapacity = 10;
  static constexpr int32_t kLandingSound = 79;
  static constexpr const char* kHangarAppearance = "hangar";
  static constexpr int32_t kShutdownEvent = 12;
  static constexpr int32_t kKeyUpEvent = 5;
  static constexpr int32_t kEscapeKey = 1;

  enum State : int32_t { kPlacing = 0, kApproach = 1, kFlyIn = 2, kSettle = 3, kHold = 4, kEnd = 5 };

  // Pushes itself on the window stack.
  CLandingSequence(Ship* ship, Object* carrier);
  ~CLandingSequence() override;

  // 2 for the program shutdown and for Escape released (which requests
  // the flight's end), else 1.
  IoWinResult processEvent(IoWinEvent* event) override;
  // advance with the flight's frame time (after the menu base's update).
  IoWinResult update() override;
  // One frame of the given length: the whole ticks it completes, each one
  // step of the state machine; 0 while running, 2 when finished.
  IoWinResult advance(float dt);
  // Renders its own camera.
  void draw() override;

  int32_t getState() const { return state; }
  // The state-machine steps run so far.
  int32_t getTicks() const { return ticks; }
  StillCamera* getCamera() const { return camera; }
  Object* getHangar() const { return static_cast<Object*>(hangar.get()); }
  Object* getViewedObject() const { return viewed; }
  ObjectList* getSceneList() const { return sceneList; }
  // The point the ship flies into.
  static Vector landingPoint(Object* carrier);

  static bool isRunning();

  // Tests only: the state and the step length as they are, so that a
  // broken state or a zero step can be reached.
  void setStateForTest(int32_t value) { state = value; }
  void setStepForTest(const Vector& step, float length) {
    shipStep = step;
    stepLength = length;
  }

 private:
  // One tick of the state machine; false once the sequence is finished.
  bool step();

  Ship* getShip() const;
  Object* getCarrier() const;

  // Both hold the Object base's address. Should either go while the world
  // runs underneath, the sequence ends at its next tick.
  WatchPointer shipWatch;
  WatchPointer carrierWatch;
  Object* viewed;
  StillCamera* camera = nullptr;
  ObjectList* sceneList = nullptr;
  ObjectList* extraList = nullptr;
  // Holds the Object base's address, as the scene object's destructor clears it.
  WatchPointer hangar;
  float tickRate = kTickRate;
  float tickLength = kTickSeconds;
  // Gathered by hand in advance: one frame may hold several ticks.
  PeriodicTimer tickTimer{kTickSeconds};
  int32_t state = kPlacing;
  float phaseDuration = 0.0f;
  float phaseElapsed = 0.0f;
  Vector shipStep;
  Vector shipDrift;
  Vector cameraStep;
  float stepLength = 0.0f;
  float distanceLeft = 0.0f;
  uint8_t ownsFlare = 0;
  int32_t ticks = 0;
};
