// ChaseCamera: a transition camera behind its target, at the distance
// factor times the target's radius, gliding there with at least 0.25 s of
// transition so it trails a turning target. Up mode 1 follows the target's
// up axis, up mode 0 keeps world +y; a raised camera sits one target
// radius above the line behind the target (in the target's frame with up
// mode 1, in world y with up mode 0). Message 46 of the zoom queue (the
// target control's input queue) zooms by 10 factor units a second at full
// deflection, within the minimum and maximum.
//
// Views 4 ("chasecam", raised) and 14 ("misscam", not raised) are chase
// cameras; the flight screen sets their factors and sets the missile view's
// transition time to 0 when it selects it.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/TransitionCamera.h"

class ControlMessageQueue;

class ChaseCamera : public TransitionCamera {
 public:
  static constexpr float kDefaultFactor = 20.0f;
  static constexpr float kDefaultMinimum = 0.0f;
  static constexpr float kDefaultMaximum = 5000.0f;
  static constexpr float kZoomRate = 10.0f;
  static constexpr float kMinimumGlide = 0.25f;
  static constexpr int32_t kMessageZoom = 46;

  explicit ChaseCamera(int32_t listCapacity);

  bool alter(float dt) override;
  // Only while the shared target exists; else nothing is drawn.
  bool render(bool flag) override;
  // setTargetObj.
  void setTarget(Object* object) override;
  // The shared and the own target; fatal for null. The zoom queue becomes
  // the new target's control's input queue (none without a control).
  void setTargetObj(Object* object);

  void setFactors(float minimum, float current, float maximum) {
    minimumFactor = minimum;
    factor = current;
    maximumFactor = maximum;
  }
  float getFactor() const { return factor; }
  float getMinimumFactor() const { return minimumFactor; }
  float getMaximumFactor() const { return maximumFactor; }
  void setUpMode(uint8_t mode) { upMode = mode; }
  uint8_t getUpMode() const { return upMode; }
  void setRaised(bool on) { raised = on; }
  bool isRaised() const { return raised; }
  ControlMessageQueue* getZoomQueue() const { return zoomQueue; }

 private:
  float factor = kDefaultFactor;
  float minimumFactor = kDefaultMinimum;
  float maximumFactor = kDefaultMaximum;
  ControlMessageQueue* zoomQueue = nullptr;
  uint8_t upMode = 1;
  bool raised = true;
};
