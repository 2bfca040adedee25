// NavMapMarker: the scene object (object kind 5) that stands for one world
// object on the nav map. It watches the object (a marker whose object has
// gone draws nothing and cannot be picked), starts at a copy of the
// object's world transform, which the map's layout then moves and scales,
// and keeps the screen box the map fills each tick for picking. Nav-point
// markers (range set) draw the sphere's circle. Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/ui/String.h"
#include "game/flight/SpaceObject.h"

class AppearanceInstance;
class Camera;

struct NavMapColour {
  int32_t r, g, b;
};

// One world object on the map.
class NavMapMarker : public SpaceObject {
 public:
  struct ScreenBox {
    bool visible = false;
    float depth = 0.0f;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };

  // A copy of the object's world transform; the caller sets the appearance.
  explicit NavMapMarker(Object* object);
  ~NavMapMarker() override;

  Object* getObject() const { return static_cast<Object*>(watched.get()); }
  // Draws the label centred under the marker's screen point (bullets and
  // missiles: a small cross in the marker's colour).
  void drawLabel(NavMapColour colour, Camera* camera, float scale);

  static bool isBulletOrMissile(int32_t kind);
  // A string of the language section "Spaceflight" (empty when missing).
  static String spaceflightString(int32_t number);
  // Ships and capital ships show their secondary id, others their primary.
  static String displayedId(SpaceObject* object);

  WatchPointer watched;
  ScreenBox box;
  bool range = false;
  NavMapColour labelColour{128, 128, 128};
  int32_t kind = 0;                        // the object's type when the marker was made
  AppearanceInstance* instance = nullptr;  // owned
};
