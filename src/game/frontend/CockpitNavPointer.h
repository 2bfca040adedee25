// CockpitNavPointer (cockpit file tag NAVP, a gauge of the common kind):
// marks the player's current nav point, the flight world's current action
// sphere. In front of the cockpit camera its box on the screen gets a
// marker (the gauge's bitmap, frame 0, or four white lines), clipped by the
// screen edge when it only overlaps it; otherwise a textured arrow near the
// screen centre points toward the nav point. The gauge's display elements
// are drawn on top. Without a current nav sphere nothing of the gauge is
// drawn.
//
// The cockpit builds it, reads its FORM (view, elements, optional bitmap)
// and calls setRect, which takes the arrow material 40 (one reference,
// released by the destructor). Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/Iff.h"
#include "engine/graphics/GL.h"
#include "game/frontend/Gauge.h"

class Material;
class Vector;

class CockpitNavPointer : public Gauge {
 public:
  static constexpr uint32_t kTag = iffTag("NAVP");
  static constexpr uint32_t kArrowMaterial = 40;
  static constexpr uint32_t kArrowFlags = 64;
  static constexpr float kArrowHalf = 16.0f;
  // The nav point must lie beyond this depth for the marker.
  static constexpr float kMarkerDepth = 1.0f;

  explicit CockpitNavPointer(Cockpit* cockpit);
  ~CockpitNavPointer() override;

  // The factory's entry (common kind: the cockpit reads the FORM).
  static Gauge* create(Cockpit* cockpit, Iff& iff);

  void setRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void draw() override;

  // The arrow centred at (x, y), its texture pointing along (dx, dy).
  void placeArrow(int32_t x, int32_t y, int32_t dx, int32_t dy);
  // The arrow's centre for a nav position in the camera's frame.
  static void arrowCentre(const Vector& local, int32_t screenWidth, int32_t screenHeight, int32_t* x, int32_t* y,
                          int32_t* dx, int32_t* dy);

  const GLVertex* getArrow() const { return arrow; }
  Material* getArrowMaterial() const { return arrowMaterial; }

 private:
  GLVertex arrow[4] = {};
  Material* arrowMaterial = nullptr;
};
