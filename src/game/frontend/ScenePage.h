// ScenePage: the test page "scene". It shows the demo's 3D models through a
// camera and the rasterizer, one view at a time:
//   1 models: the textured cube, the hull, a missile, a step and an
//     animated appearance, lit by an ambient, a directional and a point
//     light;
//   2 detail levels: the hull at four distances (its three levels and the
//     far dot);
//   3 asteroids in fog (density 0.001, as the settings send it);
//   4 translucency: the hull inside a translucent bubble, a cube drawn
//     translucent through an instance, and a rectangle wash.
// Every model turns; the bottom line counts what the camera drew.
//
// Keys: Space or Right the next view, Left the one before, F fog on or off
// in any view, Escape closes. The window pushes itself; the window stack
// owns it. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/IoWin.h"

class Camera;
class Light;
class Object;
class ObjectList;

class ScenePage : public IoWin {
 public:
  static constexpr const char* kWindowName = "scene page";
  static constexpr int32_t kViewCount = 4;
  static constexpr float kFogDensity = 0.001f;

  // Makes the page and pushes it (the opener of the test page table).
  static void open();

  ScenePage();
  ~ScenePage() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  int32_t getCurrentView() const { return current; }
  bool fogWanted() const { return fog; }
  Camera* getCamera() const { return camera; }

 private:
  struct Spin {
    Object* object;
    float yawRate;
    float pitchRate;
    float yaw = 0.0f;
    float pitch = 0.0f;
  };
  struct View {
    const char* title;
    ObjectList* list;
    std::vector<Spin> spins;
  };

  // An object of the named appearance at a place, turning at the rates.
  Object* place(View& view, const char* appearance, float x, float y, float z, float yawRate, float pitchRate);
  void build();
  void showView(int32_t index);
  void sendFog(bool on);

  std::vector<View> views;
  std::vector<Object*> objects;  // owned
  std::vector<Light*> lights;    // owned
  Camera* camera = nullptr;
  int32_t current = 0;
  bool fog = false;
  bool fogSent = false;
  float clock = 0.0f;
};
