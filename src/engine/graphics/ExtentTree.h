// ExtentTree: the reference-counted bounding volume of an appearance. This
// much is its sphere, which scene objects read through Object::getCenter and
// Object::getRadius; the partition tree and its file reader come with the
// collision code. Holders share it through the count (first field), and the
// last holder to let go deletes it.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"

class ExtentNode;

class ExtentTree {
 public:
  ExtentTree(const Vector* sphereCenter, float sphereRadius)
      : center(sphereCenter != nullptr ? *sphereCenter : Vector::zero), radius(sphereRadius) {}

  int32_t referenceCount = 0;
  Vector center;
  float radius = 0.0f;
  ExtentNode* root = nullptr;  // null: sphere only
};
