// SpaceDust (type 2): the specks around a flight camera that show its
// motion. Specks stay within 120 units of the camera: one that falls
// behind is mirrored through the camera's previous position, so it comes
// back ahead. Each is drawn as a point, or, while drawStreaks is set (the
// cockpit view sets it while it draws the world), as a streak from where it
// was relative to the camera in the last frame, 0.5 to 5 units long. Nearer
// specks are brighter, in 16 bands of 7.5 units.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Appearance.h"
#include "engine/graphics/Vector.h"

class SpaceDust : public Appearance {
 public:
  static constexpr float kRadius = 120.0f;
  static constexpr int32_t kBands = 16;
  static constexpr float kBandWidth = 7.5f;
  static constexpr float kShortestStreak = 0.5f;
  static constexpr float kLongestStreak = 5.0f;

  // density x 1000 specks, uniform in the ball around the camera.
  SpaceDust(Camera* camera, float density);
  ~SpaceDust() override;

  // The world transform is not used: the specks are world points.
  void render(Camera* camera, const Xform* world) override;

  // The band of a squared distance: the largest i with (7.5 i)^2 <= it.
  static int32_t bandOf(float distanceSquared);
  // The grey pixel of a band, 255 - 12 i.
  static uint16_t greyOf(int32_t band);

  int32_t getCount() const { return count; }
  Vector* getSpecks() const { return specks; }
  const Vector& getPreviousCamera() const { return previousCamera; }

  static bool drawStreaks;

 private:
  int32_t count;
  Vector* specks = nullptr;
  Vector previousCamera;
};
