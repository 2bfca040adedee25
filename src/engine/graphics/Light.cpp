#include "engine/graphics/Light.h"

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

void Light::addRange(float delta) { setRange(range + delta); }
