// MeshViewer ("3d object viewer"): a developer's viewer that turns the one
// mesh the start-up option "viewMesh" names under an ambient and a
// directional light. The keypad turns the mesh (4 6 yaw, 2 8 pitch, 1 3
// roll) and moves the camera (9 closer, 7 farther, by a tenth of the mesh
// radius, kept within 1 to 5 radii); Q/A, W/S, E/D raise and lower the
// ambient red, green and blue, R/F, T/G, Y/H the directional ones (0 to 1);
// the arrows turn the directional light. Escape (on release) closes it.
// Without the option it is a fatal report. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class Camera;
class Light;
class Object;
class ObjectList;

class MeshViewer : public IoWin {
 public:
  static constexpr const char* kWindowName = "3d object viewer";
  static constexpr const char* kFont = "eurose20";
  static constexpr float kTurn = 0.1f;
  static constexpr float kColourStep = 0.05f;
  static constexpr float kMinRadii = 1.0f;
  static constexpr float kMaxRadii = 5.0f;
  static constexpr float kStartRadii = 3.0f;

  MeshViewer();
  ~MeshViewer() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // One frame of the held keys.
  void step();
  float getDistance() const { return distance; }
  float getRadius() const { return radius; }
  const float* getAmbient() const { return ambient; }
  const float* getDirectional() const { return directional; }

 private:
  char* name = nullptr;
  ObjectList* list = nullptr;
  Object* mesh = nullptr;
  Light* ambientLight = nullptr;
  Light* directionalLight = nullptr;
  Camera* camera = nullptr;
  float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
  float radius = 1.0f;
  float distance = 3.0f;
  float ambient[3] = {0.2f, 0.2f, 0.2f};
  float directional[3] = {0.75f, 0.75f, 0.75f};
  bool held[24] = {};
};
