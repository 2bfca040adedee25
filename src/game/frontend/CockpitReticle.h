// CockpitReticle (cockpit tag RTCL, common kind): the gun sight at the
// screen centre. Its bitmap (the first BFIL element) holds three frames:
// 0 the plain sight, 1 a gun of another bullet type than 0 selected, 2 the
// guns firing in salvo or linked. A bitmap short of a frame shows the
// sight in no frame it lacks (it is never read past its frames).
// Main thread only.
#pragma once

#include <cstdint>

#include "game/frontend/Gauge.h"

class CockpitReticle : public Gauge {
 public:
  static constexpr int32_t kPlainFrame = 0;
  static constexpr int32_t kOtherGunFrame = 1;
  static constexpr int32_t kFireModeFrame = 2;

  explicit CockpitReticle(Cockpit* cockpit);
  ~CockpitReticle() override = default;

  // Also places the element list.
  void setRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void update(float dt) override;
  void draw() override;

  int32_t getX() const { return x; }
  int32_t getY() const { return y; }
  int32_t getFrame() const { return frame; }

 private:
  // The frame's top-left corner so that the frame sits at the screen centre.
  void centre();

  int32_t x = 0;
  int32_t y = 0;
  int32_t frame = kPlainFrame;
  uint8_t placed = 0;
};
