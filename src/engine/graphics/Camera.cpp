/*
 * Draws lists of scene objects through the rasterizer and does the viewing arithmetic they need.
 * The setters check a value, store it and call recompute, whose projection factors and planes
 * projectPoint and sphereInFrustum then read. For drawing, render walks the key-sorted list array,
 * lets each run of equal keys fill the file-level render and light arrays, and hands these to
 * drawPass. Those arrays are shared between cameras and emptied for each run, so a run has to be
 * drawn before another collection begins.
 */
#include "engine/graphics/Camera.h"

#include <cmath>
#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/ObjectList.h"

// The constructor copies this value, so a change reaches cameras built afterwards and leaves
// existing ones as they are.
float Camera::defaultFieldOfView = Camera::kDefaultFieldOfView;
const Camera* Camera::currentCamera = nullptr;

namespace {

constexpr float kPi = 3.14159265f;
// Two pixels make each half size at least 1. A half width of 0 would be a divisor in recompute,
// and a half height of 0 would give an angle whose cotangent is infinite.
constexpr int32_t kMinViewportSide = 2;

// The one render list and light list every camera collects into.
constinit Camera::RenderEntry renderList[Camera::kRenderListSize] = {};
constinit int32_t renderCountNow = 0;
constinit Light* lightList[Camera::kMaxLights] = {};
constinit int32_t lightCountNow = 0;

}  // namespace

// The viewport is set first because recompute does nothing until halfWidth is positive. After that
// each setter derives everything again, so a camera whose four settings are all accepted starts
// with kStatRecomputes at 4.
Camera::Camera(int32_t capacity) : Object(OBJECT_CAMERA, nullptr, nullptr, 0), listCapacity(capacity) {
  if (listCapacity < 0) listCapacity = 0;
  if (listCapacity > 0) {
    lists = static_cast<ObjectList**>(MemoryManager::alloc(sizeof(ObjectList*) * size_t(listCapacity), MM_HERE));
    if (lists == nullptr) {
      Fatal("Camera::Camera - no memory for %d lists", listCapacity);
      listCapacity = 0;
    }
  }
  const int32_t width = GL::getScreenWidth() > 0 ? GL::getScreenWidth() : 640;
  const int32_t height = GL::getScreenHeight() > 0 ? GL::getScreenHeight() : 480;
  setViewport(0, 0, width - 1, height - 1);
  setNear(kDefaultNear);
  setFar(kDefaultFar);
  setFieldOfView(defaultFieldOfView);
}

Camera::~Camera() {
  // The rasterizer must not count into this block once it is gone.
  if (currentCamera == this) {
    currentCamera = nullptr;
    if (GL* gl = GL::current()) gl->setCamera(nullptr);
  }
  // Only the pointer array belongs to the camera; the ObjectLists it names are not deleted.
  MemoryManager::free(lists);
}

Object* Camera::asType(int32_t code) { return code == OBJECT_CAMERA ? this : Object::asType(code); }

void Camera::setViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // 64-bit: corners far apart must not wrap.
  const int64_t width = int64_t(x1) - x0 + 1;
  const int64_t height = int64_t(y1) - y0 + 1;
  if (width < kMinViewportSide || height < kMinViewportSide || width > INT32_MAX || height > INT32_MAX) {
    Warning("Camera::setViewport - (%d, %d, %d, %d) is under %d pixels wide or high: kept the old one\n", x0, y0,
            x1, y1, kMinViewportSide);
    return;
  }
  viewX0 = x0;
  viewY0 = y0;
  viewX1 = x1;
  viewY1 = y1;
  // Both corners are inside the viewport: (0, 0, 639, 479) is 640 by 480, with halves 320 and 240
  // and centre (319, 239).
  halfWidth = int32_t(width / 2);
  halfHeight = int32_t(height / 2);
  centerX = int32_t((int64_t(x1) + x0) / 2);
  centerY = int32_t((int64_t(y1) + y0) / 2);
  recompute();
}

void Camera::getViewport(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) const {
  if (x0 != nullptr) *x0 = viewX0;
  if (y0 != nullptr) *y0 = viewY0;
  if (x1 != nullptr) *x1 = viewX1;
  if (y1 != nullptr) *y1 = viewY1;
}

void Camera::fitViewportToScreen() {
  const int32_t right = GL::getScreenWidth() - 1;
  const int32_t bottom = GL::getScreenHeight() - 1;
  if (viewX0 != 0 || viewY0 != 0 || viewX1 != right || viewY1 != bottom) setViewport(0, 0, right, bottom);
}

void Camera::setNear(float distance) {
  // Written as a negated comparison so that NaN is refused too. A near distance above 0 is also
  // what lets projectPoint divide by p.z.
  if (!(distance > 0.0f) || !std::isfinite(distance)) {
    Warning("Camera::setNear - %g is not a distance in front of the camera: kept %g\n", double(distance),
            double(nearDistance));
    return;
  }
  nearDistance = distance;
  recompute();
}

void Camera::setFar(float distance) {
  if (!(distance > 0.0f) || !std::isfinite(distance)) {
    Warning("Camera::setFar - %g is not a distance in front of the camera: kept %g\n", double(distance),
            double(farDistance));
    return;
  }
  farDistance = distance;
  recompute();
}

void Camera::setFieldOfView(float angle) {
  if (!(angle > 0.0f && angle < kPi)) {
    Warning("Camera::setFieldOfView - %g is outside 0 to pi: kept %g\n", double(angle), double(fieldOfView));
    return;
  }
  fieldOfView = angle;
  recompute();
}

void Camera::recompute() {
  if (fieldOfView == 0.0f || halfWidth <= 0) return;
  statistics[kStatRecomputes] += 1;
  const float a = fieldOfView * 0.5f;
  // The vertical half angle scales with the angle itself, not with its tangent. For 60 degrees on
  // 640 by 480, a is 30 degrees and b is 22.5, so cotA is about 1.732, cotB 2.414, and the pixel
  // factors are 554.3 and -579.4.
  const float b = a * float(halfHeight) / float(halfWidth);
  const float cotA = 1.0f / std::tan(a);
  const float cotB = 1.0f / std::tan(b);
  projection[0] = cotA;
  projection[1] = cotB;
  projection[2] = float(halfWidth) * cotA;
  projection[3] = -float(halfHeight) * cotB;
  const float cosA = std::cos(a), sinA = std::sin(a);
  const float cosB = std::cos(b), sinB = std::sin(b);
  // Normals point out of the frustum, so a positive n . p + d is the distance outside. With near
  // at 1, a point at z 0.5 gives -0.5 + 1 = 0.5.
  planeNormals[kNear] = Vector(0.0f, 0.0f, -1.0f);
  planeDistances[kNear] = nearDistance;
  planeNormals[kFar] = Vector(0.0f, 0.0f, 1.0f);
  planeDistances[kFar] = -farDistance;
  // The four side planes pass through the camera's own position, which is why their distances are
  // 0.
  planeNormals[kTop] = Vector(0.0f, cosB, -sinB);
  planeNormals[kRight] = Vector(cosA, 0.0f, -sinA);
  planeNormals[kBottom] = Vector(0.0f, -cosB, -sinB);
  planeNormals[kLeft] = Vector(-cosA, 0.0f, -sinA);
  for (int32_t k = kTop; k <= kLeft; ++k) planeDistances[k] = 0.0f;
}

void Camera::addObjectList(ObjectList* list) {
  if (list == nullptr) return;
  if (listCount >= listCapacity) {
    Fatal("PB: Camera::addObjectList - more than %d lists\n", listCapacity);
    return;
  }
  // The strict comparison puts a new list ahead of those with the same key: adding key 3 to 1, 3,
  // 3 inserts at index 1. Equal keys stay adjacent, which render needs to group them. The key is
  // read only on insertion here, so a later change does not move the list.
  int32_t at = 0;
  while (at < listCount && lists[at]->getSortKey() < list->getSortKey()) ++at;
  for (int32_t i = listCount; i > at; --i) lists[i] = lists[i - 1];
  lists[at] = list;
  ++listCount;
}

void Camera::removeObjectList(ObjectList* list) {
  for (int32_t i = 0; i < listCount; ++i) {
    if (lists[i] != list) continue;
    for (int32_t j = i; j + 1 < listCount; ++j) lists[j] = lists[j + 1];
    --listCount;
    lists[listCount] = nullptr;
    return;
  }
}

bool Camera::sphereInFrustum(const Vector& center, float radius, uint32_t planeMask) {
  Vector local;
  getWorld().inverseTransformPoint(center, local);
  for (int32_t k = 0; k < kPlaneCount; ++k) {
    if ((planeMask & (1u << k)) == 0) continue;
    // Rejected only when wholly outside one plane. With near at 1 and radius 2, a centre at z -2
    // gives 3 and is rejected, while z -0.5 gives 1.5 and goes on to the next plane.
    if (planeNormals[k].dot(local) + planeDistances[k] > radius) {
      statistics[kStatSpheresRejected] += 1;
      return false;
    }
  }
  statistics[kStatSpheresPassed] += 1;
  return true;
}

bool Camera::projectPoint(const Vector& point, float* x, float* y, bool inCameraSpace, bool noClipTest) {
  statistics[kStatPointsProjected] += 1;
  Vector p = point;
  if (!inCameraSpace) getWorld().inverseTransformPoint(point, p);
  // The side tests compare |x| * cot(a) with z, which avoids dividing before z is known to be at
  // least the near distance. With the 60 degree, 640 by 480 factors, (1, 0, 10) passes and lands
  // at x = 554.3 / 10 + 319, about 374.4.
  const bool visible = !(p.z < nearDistance) && (noClipTest || !(p.z > farDistance)) &&
                       !(std::fabs(p.x) * projection[0] > p.z) && !(std::fabs(p.y) * projection[1] > p.z);
  if (!visible) {
    *x = kOffScreenX;
    *y = kOffScreenY;
    return false;
  }
  *x = projection[2] * p.x / p.z + float(centerX);
  *y = projection[3] * p.y / p.z + float(centerY);
  return true;
}

bool Camera::projectToScreen(const Vector& point, int32_t* x, int32_t* y, bool inCameraSpace, bool noClipTest) {
  float fx = 0.0f, fy = 0.0f;
  const bool visible = projectPoint(point, &fx, &fy, inCameraSpace, noClipTest);
  *x = floatToInt(std::trunc(fx));
  *y = floatToInt(std::trunc(fy));
  return visible;
}

void Camera::makeCurrent() {
  statistics[kStatFrames] += 1;
  currentCamera = this;
  if (GL* gl = GL::current()) gl->setCamera(this);
}

void Camera::addObject(Object* object, Appearance* appearance) {
  if (object == nullptr || object == ignored) {
    statistics[kStatObjectsRefused] += 1;
    return;
  }
  if (renderCountNow >= kRenderListSize) {
    statistics[kStatObjectsRefused] += 1;
    Warning("Camera::addObject list full\n");
    return;
  }
  Vector mine, theirs;
  getWorld().getPosition(mine);
  object->getWorld().getPosition(theirs);
  // The entry points at the object's own transform and at the appearance, so both must outlive the
  // pass that draws them.
  renderList[renderCountNow++] = RenderEntry{nullptr, appearance, &object->getWorld(), Vector::distance(mine, theirs)};
  statistics[kStatObjectsAdded] += 1;
}

void Camera::addLight(Light* newLight) {
  if (newLight == nullptr || lightCountNow >= kMaxLights) return;
  lightList[lightCountNow++] = newLight;
  statistics[kStatLightsAdded] += 1;
}

void Camera::resetStatistics() { std::memset(statistics, 0, sizeof statistics); }

void Camera::emptySharedLists() {
  renderCountNow = 0;
  lightCountNow = 0;
}

// Insertion sort through the next links; the entries stay where they are in the array. Distances
// 4, 9, 4 at indexes 0, 1, 2 come out as 1, 2, 0. Each call relinks every counted entry, so links
// left from an earlier run do no harm.
Camera::RenderEntry* Camera::sortedEntries() {
  RenderEntry* head = nullptr;
  for (int32_t i = 0; i < renderCountNow; ++i) {
    RenderEntry* entry = &renderList[i];
    RenderEntry** link = &head;
    // Before the first entry no farther than this one: the later-added
    // of two at equal distance comes first.
    while (*link != nullptr && (*link)->distanceSquared > entry->distanceSquared) link = &(*link)->next;
    entry->next = *link;
    *link = entry;
  }
  return head;
}

void Camera::drawPass(bool sorted) {
  GL* gl = GL::current();
  if (gl == nullptr) return;
  gl->setLights(lightList, lightCountNow);
  if (GL::in3d) GL::failMode();
  gl->begin3d(sorted, viewX0, viewY0, viewX1, viewY1);
  GL::in3d = true;
  if (sorted) {
    for (RenderEntry* entry = sortedEntries(); entry != nullptr; entry = entry->next)
      entry->appearance->render(this, entry->world);
  } else {
    for (int32_t i = 0; i < renderCountNow; ++i) renderList[i].appearance->render(this, renderList[i].world);
  }
  if (!GL::in3d) GL::failMode();
  gl->end3d();
  GL::in3d = false;
  // Takes the shared light array away from the rasterizer before the next run refills it.
  gl->setLights(nullptr, 0);
}

bool Camera::render(bool flag) {
  if (flag) makeCurrent();
  for (int32_t first = 0; first < listCount;) {
    const int32_t key = lists[first]->getSortKey();
    int32_t end = first;
    emptySharedLists();
    bool sorted = false;
    while (end < listCount && lists[end]->getSortKey() == key) {
      // One list asking for sorting sorts the whole run, since its objects share one render list.
      if (lists[end]->getSortFlag()) sorted = true;
      lists[end]->addAllToCamera(this);
      ++end;
    }
    if (renderCountNow > 0) drawPass(sorted);
    first = end;
  }
  Object::render(true);
  return true;
}

int32_t Camera::renderCount() { return renderCountNow; }

const Camera::RenderEntry* Camera::renderEntry(int32_t index) { return &renderList[index]; }

int32_t Camera::lightCount() { return lightCountNow; }

Light* Camera::light(int32_t index) { return lightList[index]; }
