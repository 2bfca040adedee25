// TransitionCamera: a dust camera that glides to a goal pose {position, up
// axis, forward axis} over its transition time: each step it covers the
// step's fraction of what is left (at most all of it), and a goal more
// than 1000 units away is reached at once. Switched on, it starts from the
// pose of the view drawn last, so a change of view glides from there for
// 3 s. The derived cameras set the goal in their alter and then call this
// one's.
//
// Module data shared by every transition camera (and the script camera):
// one Target without an owner, so next and previous walk world list 0 in
// order, made with the first transition camera and deleted with the last
// one; and the pose of the view drawn last.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"
#include "engine/graphics/Xform.h"
#include "game/flight/DustCamera.h"

class TransitionCamera : public DustCamera {
 public:
  static constexpr float kActivateSeconds = 3.0f;
  // Goals farther than this (squared, 1000 units) are jumped to.
  static constexpr float kGlideRangeSquared = 1000000.0f;

  explicit TransitionCamera(int32_t listCapacity);
  ~TransitionCamera() override;

  // When switched on from off: 3 s of glide from the pose drawn last.
  void activate() override;
  bool alter(float dt) override;
  // Notes the pose as the one drawn last, draws, then the title.
  bool render(bool flag) override;
  // The shared target, then the camera's own.
  void setTarget(Object* object) override;

  void setGoal(const Vector& position, const Vector& up, const Vector& forward);
  // The local pose as the goal (the camera stays where it is).
  void holdPose();
  const Vector& getGoalPosition() const { return goalPosition; }
  const Vector& getGoalUp() const { return goalUp; }
  const Vector& getGoalForward() const { return goalForward; }
  void setTransitionTime(float seconds) { transitionTime = seconds; }
  float getTransitionTime() const { return transitionTime; }

  // The target every transition camera shows; null while none exists.
  static Target* sharedTarget();
  static SpaceObject* sharedTargetObject();
  static const Xform& lastDrawnPose();
  static void setLastDrawnPose(const Xform& pose);

 protected:
  // The render without the title: notes the pose as the one drawn last.
  bool renderView(bool flag);
  // The shared target's neighbour in world list 0; false (and the target
  // unchanged) when list 0 has nothing to show.
  static bool switchSharedTarget(bool forward);

 private:
  float transitionTime = 0.0f;
  Vector goalPosition;
  Vector goalUp = Vector::unitY;
  Vector goalForward = Vector::unitZ;
};
