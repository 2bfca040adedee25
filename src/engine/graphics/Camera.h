// Camera: a scene object (type 2) that draws scenes through the rasterizer.
// It has a viewport, near and far distances, a horizontal field of view, the
// six frustum planes and four projection factors derived from them, and an
// array of ObjectLists sorted by sort key.
//
// Camera::render draws the lists: each run of lists with equal sort key is
// one 3D pass. The objects of a run are first collected into one render list
// shared by every camera (at most kRenderListSize entries) and the lights
// into one shared light list (at most kMaxLights), sorted farthest first
// when a list of the run asks for it, then drawn between GL::begin3d and
// GL::end3d. A pass whose objects were all culled opens no 3D pass.
//
// The rasterizer reads a camera in place (GL::setCamera): its world
// transform, the viewport centre, near, far, the projection factors, the
// planes and the statistics block, which it counts into. So those stay plain
// fields, and a camera tells the rasterizer when it goes (the rasterizer then
// counts into a block of its own).
//
// Rules: settings that would divide by zero (a viewport under 2 pixels wide
// or high, a near distance of 0 or less, a field of view outside (0, pi))
// keep the old values with a warning; more lists than the capacity is a
// "PB:" fatal report. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Object.h"
#include "engine/graphics/Vector.h"

class Appearance;
class Light;
class ObjectList;

class Camera : public Object {
 public:
  static constexpr int32_t kRenderListSize = 1024;
  static constexpr int32_t kMaxLights = 32;
  static constexpr int32_t kStatisticsWords = 26;
  static constexpr int32_t kPlaneCount = 6;
  static constexpr uint32_t kAllPlanes = 0x3f;
  static constexpr float kDefaultNear = 1.0f;
  static constexpr float kDefaultFar = 5000.0f;
  // 60 degrees.
  static constexpr float kDefaultFieldOfView = 1.0471976f;
  // What projectPoint answers for a point it cannot project.
  static constexpr float kOffScreenX = 320.0f;
  static constexpr float kOffScreenY = 240.0f;

  // Statistics words: counted by the camera, the appearances and the
  // rasterizer; resetStatistics zeroes them.
  enum Statistic : int32_t {
    kStatObjectsAdded = 0,
    kStatObjectsRefused = 1,
    kStatLightsAdded = 2,
    kStatLightsCulled = 3,
    kStatSpheresPassed = 4,
    kStatSpheresRejected = 5,
    kStatRecomputes = 6,
    kStatFrames = 7,
    kStatPointsProjected = 8,
    kStatTransformsCombined = 9,
    kStatVerticesTransformed = 10,
    kStatAppearancesRejected = 11,  // meshes culled by their sphere
    kStatFacesDrawn = 12,
    kStatScreenArea = 13,
    kStatFacesConsidered = 14,  // faces a mesh looked at
    kStatFacesRejected = 15,
    kStatFacesClippedAway = 16,
    kStatFacesClipped = 17,
    kStatClipIntersections = 18,
    kStatFacesUnclipped = 19,
    kStatFacesCulled = 20,        // faces turned away
    kStatCornersClipped = 21,     // corners an instance's clip plane tested
    kStatFarDots = 22,            // detail appearances drawn as a dot
    kStatTranslucentDeferred = 25,
  };

  // Planes in order; a point p is outside plane k when n . p + d > radius.
  enum Plane : int32_t { kNear = 0, kFar = 1, kTop = 2, kRight = 3, kBottom = 4, kLeft = 5 };

  // One entry of the shared render list.
  struct RenderEntry {
    RenderEntry* next;
    Appearance* appearance;
    const Xform* world;
    float distanceSquared;
  };

  // The program-wide default field of view (radians).
  static float defaultFieldOfView;

  // The viewport is the whole screen; near 1.0, far 5000.0, the default
  // field of view.
  explicit Camera(int32_t listCapacity);
  ~Camera() override;

  Object* asType(int32_t code) override;
  // With flag: counts a frame and makes this camera the rasterizer's. Then
  // one 3D pass per run of lists with equal sort key; then the children.
  bool render(bool flag) override;
  virtual void setViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  void getViewport(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) const;
  // Keeps the viewport on the whole screen, which a resize may have changed.
  void fitViewportToScreen();
  void setNear(float distance);
  void setFar(float distance);
  void setFieldOfView(float angle);
  // Derives the planes and the projection factors (nothing changes while the
  // field of view is 0).
  void recompute();

  // Before the first list whose sort key is at least its own.
  void addObjectList(ObjectList* list);
  void removeObjectList(ObjectList* list);
  int32_t getListCount() const { return listCount; }
  ObjectList* getList(int32_t index) const { return lists[index]; }

  // The sphere (world centre) against the planes of the mask (bit k =
  // plane k); counted as passed or rejected.
  bool sphereInFrustum(const Vector& center, float radius, uint32_t planeMask);
  // Screen position of a point (world space unless told it is in camera
  // space); false and (320, 240) when it is behind the near plane, beyond
  // the far plane (unless noClipTest) or outside the sides.
  bool projectPoint(const Vector& point, float* x, float* y, bool inCameraSpace, bool noClipTest);
  // The same, truncated toward zero.
  bool projectToScreen(const Vector& point, int32_t* x, int32_t* y, bool inCameraSpace, bool noClipTest);
  // Counts a frame and makes this camera the rasterizer's.
  void makeCurrent();

  // Appends to the shared render list (refused and counted for a null or
  // ignored object, or a full list, with a warning then).
  void addObject(Object* object, Appearance* appearance);
  // Appends to the shared light list; a 33rd light is dropped.
  void addLight(Light* light);

  // An object this camera never draws (with its children); null for none.
  void setIgnoredObject(Object* object) { ignored = object; }
  Object* getIgnoredObject() const { return ignored; }

  void resetStatistics();
  // The statistics block (the rasterizer counts into it through a const
  // camera).
  int32_t* statisticsBlock() const { return statistics; }
  int32_t getStatistic(int32_t word) const { return statistics[word]; }

  // What the rasterizer reads.
  int32_t getHalfWidth() const { return halfWidth; }
  int32_t getHalfHeight() const { return halfHeight; }
  int32_t getCenterX() const { return centerX; }
  int32_t getCenterY() const { return centerY; }
  float getNear() const { return nearDistance; }
  float getFar() const { return farDistance; }
  float getFieldOfView() const { return fieldOfView; }
  // cot(a), cot(b), half width x cot(a), -(half height) x cot(b), with a
  // half the field of view and b = a x half height / half width.
  const float* getProjection() const { return projection; }
  const Vector* getPlaneNormals() const { return planeNormals; }
  const float* getPlaneDistances() const { return planeDistances; }

  // The shared lists as the last collection left them (tests).
  static int32_t renderCount();
  static const RenderEntry* renderEntry(int32_t index);
  static int32_t lightCount();
  static Light* light(int32_t index);
  // The camera last made the rasterizer's, until it goes.
  static const Camera* current() { return currentCamera; }

 private:
  void emptySharedLists();
  // The render list sorted farthest first (later-added first on ties).
  static RenderEntry* sortedEntries();
  // One 3D pass over the shared lists.
  void drawPass(bool sorted);

  int32_t viewX0 = 0;
  int32_t viewY0 = 0;
  int32_t viewX1 = 0;
  int32_t viewY1 = 0;
  int32_t halfWidth = 0;
  int32_t halfHeight = 0;
  int32_t centerX = 0;
  int32_t centerY = 0;
  float nearDistance = kDefaultNear;
  float farDistance = kDefaultFar;
  float fieldOfView = kDefaultFieldOfView;
  float projection[4] = {};
  Vector planeNormals[kPlaneCount];
  float planeDistances[kPlaneCount] = {};
  int32_t listCapacity;
  int32_t listCount = 0;
  ObjectList** lists = nullptr;
  Object* ignored = nullptr;
  mutable int32_t statistics[kStatisticsWords] = {};

  static const Camera* currentCamera;
};
