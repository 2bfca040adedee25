/*
 * Shows where the current action sphere lies, either as a marker at its projected place or as an
 * arrow near the screen centre. draw moves the sphere's position into the cockpit's frame and
 * tries the marker first; if the point is not deep enough or its box misses the screen,
 * arrowCentre derives a place and direction and placeArrow turns the quad to match. setRect has to
 * run before the arrow is drawn, since it fetches the arrow's material.
 */
#include "game/frontend/CockpitNavPointer.h"

#include <cmath>

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Vector.h"
#include "engine/graphics/Xform.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/CockpitTargetGauge.h"
#include "game/frontend/PrimElemList.h"

CockpitNavPointer::CockpitNavPointer(Cockpit* owner) : Gauge(owner) {
  static constexpr float kUv[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int32_t i = 0; i < 4; ++i) {
    // Depth, colour and texture coordinates are set once here; placeArrow later rewrites only x
    // and y.
    arrow[i].z = 1.0f;
    arrow[i].oow = 1.0f;
    arrow[i].r = arrow[i].g = arrow[i].b = 1.0f;
    arrow[i].unused = 1.0f;
    arrow[i].u = kUv[i][0];
    arrow[i].v = kUv[i][1];
  }
}

CockpitNavPointer::~CockpitNavPointer() {
  Material::release(arrowMaterial);
  arrowMaterial = nullptr;
}

Gauge* CockpitNavPointer::create(Cockpit* cockpit, Iff&) { return new (MM_HERE) CockpitNavPointer(cockpit); }

void CockpitNavPointer::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Gauge::setRect(left, top, right, bottom);
  if (elements != nullptr) elements->setRect(left, top, right, bottom);
  // A second call must not leak the first reference.
  Material::release(arrowMaterial);
  arrowMaterial = Material::find(kArrowMaterial);
}

void CockpitNavPointer::placeArrow(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  static constexpr float kCorners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  // Rotates the square's corners about (x, y), with the u = 1 side leading. For (48, 0) the angle
  // is 0 and vertex 0 lands at (x + 16, y + 16); for (0, 48) it lands at (x - 16, y + 16).
  const float angle = std::atan2(float(dy), float(dx));
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  for (int32_t i = 0; i < 4; ++i) {
    const float p = kCorners[i][0] * kArrowHalf;
    const float q = kCorners[i][1] * kArrowHalf;
    arrow[i].x = float(x) + p * c - q * s;
    arrow[i].y = float(y) + p * s + q * c;
  }
}

void CockpitNavPointer::arrowCentre(const Vector& local, int32_t w, int32_t h, int32_t* x, int32_t* y, int32_t* dx,
                                    int32_t* dy) {
  float dirX = local.x;
  // The y axis is flipped because screen rows grow downward. A zero or non-finite length ends as
  // direction (0, 0), which puts the arrow at the screen centre with angle 0.
  float dirY = -local.y;
  const float length = std::sqrt(dirX * dirX + dirY * dirY);
  if (length != 0.0f && std::isfinite(length)) {
    dirX /= length;
    dirY /= length;
  } else if (!std::isfinite(length)) {
    dirX = 0.0f;
    dirY = 0.0f;
  }
  // The arrow sits three quarters of (dx, dy) away from the centre. On a 640 by 480 screen a point
  // straight to the right gives scale 48, dx 48 and x = (48 + 24 + 640) >> 1 = 356, which is 36
  // right of the centre.
  const int32_t scale = h / 10;
  *dx = floatToInt(dirX * float(scale));
  *dy = floatToInt(dirY * float(scale));
  *x = (*dx + (*dx >> 1) + w) >> 1;
  *y = (*dy + (*dy >> 1) + h) >> 1;
}

void CockpitNavPointer::draw() {
  Ship* ship = getShip();
  GL* gl = GL::current();
  if (enabled == 0 || ship == nullptr || gl == nullptr || cockpit == nullptr) return;
  CActionSphere* sphere = SpaceflightWorld::getSphere(SpaceflightWorld::getCurrentSphere());
  if (sphere == nullptr) return;
  int32_t w = 0, h = 0;
  CockpitTargetGauge::screenSize(cockpit, &w, &h);
  Vector position;
  sphere->getWorld().getPosition(position);
  Vector local;
  cockpit->getWorld().inverseTransformPoint(position, local);
  bool marked = false;
  if (local.z > kMarkerDepth) {
    // The projection without the side test: a point just off the screen
    // still gets its (clipped) marker while its box overlaps the screen.
    const float* projection = cockpit->getProjection();
    const int32_t sx = floatToInt(std::trunc(projection[2] * local.x / local.z + float(cockpit->getCenterX())));
    const int32_t sy = floatToInt(std::trunc(projection[3] * local.y / local.z + float(cockpit->getCenterY())));
    // Half the box's size: 640 by 480 gives a = 26 and b = 20.
    const int32_t a = (w / 6) / 4;
    const int32_t b = (h / 6) / 4;
    // The edges are computed in 64 bits because a point far to the side can project near the
    // int32_t limits, where adding or subtracting a would overflow. The overlap test then bounds
    // them before they are narrowed for drawing.
    const int64_t bx0 = int64_t(sx) - a, by0 = int64_t(sy) - b, bx1 = int64_t(sx) + a, by1 = int64_t(sy) + b;
    if (bx0 < w && by0 < h && bx1 >= 1 && by1 >= 1) {
      marked = true;
      if (bitmap != nullptr) {
        bitmap->draw(int32_t(bx0), int32_t(by0), 0);
      } else {
        const uint16_t white = GL::packRGB(255, 255, 255);
        // Two adjacent rows and two adjacent columns make a cross two pixels thick through the
        // projected point.
        gl->drawLine(int32_t(bx0), sy, int32_t(bx1), sy, white);
        gl->drawLine(int32_t(bx0), sy + 1, int32_t(bx1), sy + 1, white);
        gl->drawLine(sx, int32_t(by0), sx, int32_t(by1), white);
        gl->drawLine(sx + 1, int32_t(by0), sx + 1, int32_t(by1), white);
      }
    }
  }
  if (!marked) {
    int32_t x = 0, y = 0, dx = 0, dy = 0;
    arrowCentre(local, w, h, &x, &y, &dx, &dy);
    placeArrow(x, y, dx, dy);
    GLPolygon polygon;
    polygon.material = arrowMaterial;
    polygon.vertices = arrow;
    polygon.count = 4;
    polygon.flags = kArrowFlags;
    GL::Pass3d pass(*gl, false, 0, 0, w - 1, h - 1);
    GL::in3d = true;
    gl->drawPolygons(&polygon, 1);
    GL::in3d = false;
  }
  if (elements != nullptr) elements->drawAll();
}
