/*
 * Holds a light's colour and range and offers the light to each camera that gathers the scene.
 * Range changes go through setRange, which keeps the squared copy in step.
 */
#include "engine/graphics/Light.h"

#include "engine/graphics/Camera.h"

Light::Light(int32_t lightKind) : Object(OBJECT_LIGHT, nullptr, nullptr, 0), kind(lightKind) {}

Light::Light(int32_t lightKind, const float lightColor[4], float lightRange) : Light(lightKind) {
  setColor(lightColor);
  setRange(lightRange);
}

Object* Light::asType(int32_t code) { return code == OBJECT_LIGHT ? this : Object::asType(code); }

void Light::setColor(const float newColor[4]) {
  for (int32_t i = 0; i < 4; ++i) color[i] = newColor[i];
}

void Light::setRange(float newRange) {
  range = newRange < 0.0f ? 0.0f : newRange;
  rangeSquared = range * range;
}

// Range 5 with a delta of -8 gives -3, which is stored as 0.
void Light::addRange(float delta) { setRange(range + delta); }

void Light::addToCamera(Camera* camera) {
  if (camera == nullptr) return;
  if (isActive()) {
    if (kind == kAmbient || kind == kDirectional) {
      camera->addLight(this);
    } else if (kind == kPointPerObject || kind == kPointPerVertex) {
      Vector position;
      getWorld().getPosition(position);
      if (camera->sphereInFrustum(position, range, Camera::kAllPlanes))
        camera->addLight(this);
      else
        camera->statisticsBlock()[Camera::kStatLightsCulled] += 1;
    }
  }
  // Reached by inactive and culled lights too, so the base handling does not depend on the light
  // being listed.
  Object::addToCamera(camera);
}
