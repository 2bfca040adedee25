// AppearanceInstance (appearance type 8): one object's wrapping of a named
// appearance, so that the object can draw a shared mesh with options of its
// own: a replacement material, a wireframe, a clip plane, translucency,
// constant intensities. The owner sets the public fields it needs; all
// flags are clear after construction.
//
// getVisible keeps the wrapped appearance's choice for the render of the
// same camera pass. A mesh it draws itself (with the options); anything
// else it hands the render on.
//
// An instance whose optional-effect flag is set is drawn only while the
// player's special-effects switch for it is on: the settings hand over that
// switch with setEffectSwitch (none: always on).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Appearance.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Vector.h"

class Material;
class MeshAppear;

class AppearanceInstance final : public Appearance {
 public:
  // Wraps Appearance::loadNamed (name, scale) with a reference.
  AppearanceInstance(const char* name, float scale);
  ~AppearanceInstance() override;

  void update(float seconds) override;
  // The wrapped appearance's parts are the instance's: calls are ignored.
  void setHardpoints(HardpointList* hardpoints) override;
  void setExtents(ExtentTree* extents) override;
  void prepareTextures() override;
  Appearance* getVisible(Camera* camera, Object* object) override;
  void render(Camera* camera, const Xform* world) override;

  // The plane normal . x + d = 0 in world space; the side where the value
  // is 0 or more is kept.
  void setClipPlane(const Vector& normal, float d);
  void clearClipPlane() { clip = 0; }

  Appearance* getWrapped() const { return wrapped; }
  Appearance* getVisibleAppearance() const { return visible; }

  // The player's switch of optional effects (a byte the settings keep).
  static void setEffectSwitch(const uint8_t* on);

  Material* replacementMaterial = nullptr;  // borrowed; null: the faces' own
  uint8_t wireframe = 0;
  uint16_t wireframeColor = 0;
  uint8_t optionalEffect = 0;
  uint8_t translucent = 0;
  int32_t translucency = 0;  // 0-255 (clamped when drawn)
  uint8_t constantIntensity = 0;
  // For faces whose first corner lies at z > 0 in object space, and the rest.
  float intensity[2] = {1.0f, 1.0f};

 private:
  void drawMesh(Camera* camera, const Xform* world, MeshAppear* mesh);
  // The corners clipped by the plane drawn as a batch of their own.
  void drawClipped(const MeshAppear& mesh, const GLCorner* corners, int32_t count, Material* material);

  Appearance* visible = nullptr;
  int32_t* statistics = nullptr;
  Appearance* wrapped = nullptr;
  uint8_t clip = 0;
  Vector clipNormal;
  Vector clipPoint;
  Vector planeNormal;  // object space, per draw
  float planeDistance = 0.0f;
};
