// Light: a scene object (type 3) that lights what a camera draws. Kinds: 0
// ambient, 1 directional (along the negated forward axis of its world
// transform), 2 point lit per object, 3 point lit per vertex (at its world
// position). The rasterizer reads the kind, the world transform, the colour
// words, the squared range and the attenuation in place, so they stay plain
// fields in this order. The range is never negative.
#pragma once

#include <cstdint>

#include "engine/graphics/Object.h"

class Light : public Object {
 public:
  enum Kind : int32_t { kAmbient = 0, kDirectional = 1, kPointPerObject = 2, kPointPerVertex = 3 };

  explicit Light(int32_t kind);
  Light(int32_t kind, const float color[4], float range);

  Object* asType(int32_t code) override;
  // An active ambient or directional light joins the camera's light list
  // always, a point light only when its range sphere meets the frustum
  // (else it is counted as culled); then what every object offers.
  void addToCamera(Camera* camera) override;

  void setKind(int32_t newKind) { kind = newKind; }
  // Red, green, blue, intensity.
  void setColor(const float newColor[4]);
  // A negative range becomes 0; the squared range follows.
  void setRange(float newRange);
  void addRange(float delta);
  // The attenuation 1 / (d2 x quadratic + d x linear + constant).
  void setAttenuation(float constant, float linear, float quadratic) {
    constantAttenuation = constant;
    linearAttenuation = linear;
    quadraticAttenuation = quadratic;
  }

  int32_t getKind() const { return kind; }
  const float* getColor() const { return color; }
  float getRange() const { return range; }
  float getRangeSquared() const { return rangeSquared; }
  float getConstantAttenuation() const { return constantAttenuation; }
  float getLinearAttenuation() const { return linearAttenuation; }
  float getQuadraticAttenuation() const { return quadraticAttenuation; }

 private:
  int32_t kind;
  float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float range = 0.0f;
  float rangeSquared = 0.0f;
  float constantAttenuation = 1.0f;
  float linearAttenuation = 0.0f;
  float quadraticAttenuation = 0.0f;
};
