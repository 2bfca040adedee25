// Flat effect appearances made in code: CQuadAppear (type 10), a textured
// square facing the camera, used by bullets and most trail objects;
// ShockwaveAppearance (type 13), a square in the object's x-z plane that
// grows by its first size every update; TrailAppearance (type 10), a
// vertical ribbon from the object forward along its z axis.
//
// Each holds one reference on its material (Material::find) and draws one
// GLFace of four corners with texture coordinates (0, 0), (1, 0), (1, 1),
// (0, 1), inside the camera's 3D pass.
//
// Quads come from the pool "CQuadAppear MBM" of 1000 (installPool and
// removePool from the game's install and remove); a 1001st is a fatal
// report, and so is a quad made before installPool. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/Appearance.h"
#include "engine/graphics/Vector.h"

class Material;

class CQuadAppear : public Appearance {
 public:
  enum Orientation : int32_t { kScreenAligned = 0, kUpright = 1, kOwnYAxis = 2 };
  static constexpr const char* kPoolName = "CQuadAppear MBM";
  static constexpr int32_t kPoolSize = 1000;

  CQuadAppear(int32_t materialId, float size);
  ~CQuadAppear() override;

  Appearance* getVisible(Camera* camera, Object* object) override;
  void render(Camera* camera, const Xform* world) override;

  static void installPool();
  static void removePool();
  static int32_t poolUsedCount();
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  Material* getMaterial() const { return material; }
  const Vector* getCorners() const { return corners; }

  int32_t orientation = kOwnYAxis;
  float size;
  uint8_t translucent = 0;
  int32_t translucency = 0;

 private:
  Material* material;
  Vector corners[4];
};

class ShockwaveAppearance : public Appearance {
 public:
  ShockwaveAppearance(int32_t materialId, float size);
  ~ShockwaveAppearance() override;

  // Grows by the first size per call, whatever the time.
  void update(float seconds) override;
  Appearance* getVisible(Camera* camera, Object* object) override;
  void render(Camera* camera, const Xform* world) override;

  Material* getMaterial() const { return material; }
  float getSize() const { return currentSize; }
  const Vector* getCorners() const { return corners; }

  float growth;
  uint8_t translucent = 0;
  int32_t translucency = 0;

 private:
  float currentSize;
  Material* material;
  Vector corners[4];
};

class TrailAppearance : public Appearance {
 public:
  TrailAppearance(int32_t materialId, float width, float length);
  ~TrailAppearance() override;

  Appearance* getVisible(Camera* camera, Object* object) override;
  void render(Camera* camera, const Xform* world) override;

  Material* getMaterial() const { return material; }
  const Vector* getCorners() const { return corners; }

 private:
  Vector corners[4];
  Material* material;
  float halfLength;
};
