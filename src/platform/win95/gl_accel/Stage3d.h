// Stage3d: the plug-in's 3D stage. It loads the current camera, combines it
// with each object's transform, transforms vertex batches with their clip
// outcodes, lights them with up to kMaxLights lights in object space, and
// builds each face of a batch into a clipped, projected screen polygon (the
// GLVertex polygons that GL_accel then draws). It also projects 3D points
// and lines.
//
// The camera and the lights are the program's records, read in place
// (Camera.h, Light.h): the stage keeps the camera's statistics block and
// counts into it until the next setCamera; setCamera(null) (a camera going
// away) makes it count into a block of its own.
//
// Fixed limits, each checked where it would be passed: at most kMaxLights
// lights (the first ones that light anything are used), a per-vertex light
// over a batch of at most kMaxLitVertices vertices (larger batches take no
// per-vertex light), at most kMaxVertices vertices over all open batches and
// kMaxBatches open batches (a push beyond either is refused with a warning),
// at most kMaxCorners corners in a face before and after clipping (a face
// beyond is dropped), corner vertex indices inside the top batch (a face
// with one outside is dropped). A pop without a batch does nothing. Light
// values that are not finite, and attenuations whose denominator is not
// above 0, light nothing.
//
// No allocation; main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/GL.h"
#include "engine/graphics/Vector.h"
#include "engine/graphics/Xform.h"

class Camera;
class Light;

class Stage3d {
 public:
  static constexpr int32_t kMaxLights = 16;
  static constexpr int32_t kMaxLitVertices = 2048;
  static constexpr int32_t kMaxVertices = 3072;
  static constexpr int32_t kMaxBatches = 4;
  static constexpr int32_t kMaxCorners = 16;
  static constexpr int32_t kStatisticsWords = 26;
  // Closer than this a point light has no direction.
  static constexpr float kMinLightDistance = 0.0001f;

  // Light slot modes.
  enum Mode : int32_t { kModeAmbient = 0, kModeDirection = 1, kModeVertex = 3 };

  Stage3d();
  Stage3d(const Stage3d&) = delete;
  Stage3d& operator=(const Stage3d&) = delete;

  // Forgets every batch and light (device install).
  void reset();
  // Null: no camera (an identity view; counts go to the stage's own block).
  void setCamera(const Camera* camera);
  void setTransform(const Xform* transform);
  void setLights(Light** lights, int32_t count);
  // Low byte 1 (and the batch's stack index above it) when some point may be
  // visible and the batch was pushed; 0 otherwise.
  int32_t pushVertices(Vector* points, int32_t count, Vector* normals, int32_t word);
  void popVertices();

  // The face of the top batch as a screen polygon: its vertices (valid
  // until the next build) and their count; null when the face is dropped.
  // With clipAll false only the near and far planes clip.
  const GLVertex* buildFace(const GLFace& face, bool clipAll, int32_t* count);

  // A point (object space, or a vertex of the top batch) on the screen: x,
  // y, z and oow of the vertex; false when it is not visible.
  bool point3d(const Vector& point, GLVertex& out);
  bool pointIndexed(int32_t vertex, GLVertex& out);
  // A line clipped to the frustum; false when nothing of it is visible.
  bool line3d(const Vector& from, const Vector& to, GLVertex out[2]);
  bool lineIndexed(int32_t vertex0, int32_t vertex1, GLVertex out[2]);

  // The block counted into: the camera's, or the stage's own.
  int32_t* statistics() const { return stats; }
  bool countsIntoOwnBlock() const { return stats == ownStatistics; }
  int32_t openBatches() const { return batchCount; }
  int32_t usedVertices() const { return usedEntries; }
  // Light slots in use after the last preparation.
  int32_t usedLightSlots() const { return slotCount; }
  const Xform& combined() const { return combinedTransform; }

 private:
  struct Batch {
    const Vector* points;  // object space, the caller's
    int32_t count;
    const Vector* normals;
    int32_t word;
    int32_t first;  // its first entry of the shared buffers
  };
  struct LightSlot {
    int32_t mode;
    float color[4];
    Vector direction[kMaxLitVertices];
    float attenuation[kMaxLitVertices];
  };
  // A lit colour, 0..1 a channel.
  struct Rgb {
    float r, g, b;
  };
  // A normal's lit colour, kept while the lights stay prepared: neighbouring
  // faces share their corners' normals.
  struct LitNormal {
    Rgb rgb;
    uint32_t stamp;  // litStamp when rgb was worked out
  };

  void combine();
  void lightBatch();
  bool prepareLight(LightSlot& slot, const Light& light, const Batch& batch);
  // The lit colour of a normal at vertex k of the top batch.
  Rgb colorOf(const Vector& normal, int32_t vertex) const;
  // colorOf for normal `index` of the top batch, worked out once per normal
  // while the lights stay prepared and none depends on the vertex (so a
  // batch's normals must not change while it is open).
  const Rgb& litColor(int32_t index, int32_t vertex);
  // Normal `index` of the top batch (zero when the batch has none there).
  Vector normalOf(int32_t index) const;
  // Clips the polygon in clip buffer `from` against plane k into the other
  // buffer; the new count, or -1 when the face is dropped.
  int32_t clipPlane(int32_t plane, int32_t from, int32_t count);
  void project(GLVertex& vertex) const;
  bool visiblePoint(const Vector& p) const;
  float planeValue(int32_t plane, const GLVertex& v) const;
  float planeValue(int32_t plane, const Vector& p) const;

  Xform view;
  Xform objectTransform;
  Xform combinedTransform;
  bool transformDirty = true;
  bool lightsDirty = true;
  float nearZ = 1.0f;
  float farZ = 5000.0f;
  float centerX = 320.0f;
  float centerY = 240.0f;
  float projection[4] = {1.0f, 1.0f, 320.0f, -240.0f};
  Vector planeNormals[6];
  float planeDistances[6] = {};
  int32_t* stats;
  int32_t ownStatistics[kStatisticsWords] = {};

  Vector points[kMaxVertices];
  uint8_t outcodes[kMaxVertices] = {};
  int32_t usedEntries = 0;
  Batch batches[kMaxBatches] = {};
  int32_t batchCount = 0;

  Light** lights = nullptr;
  int32_t lightCount = 0;
  LightSlot slots[kMaxLights];
  int32_t slotCount = 0;
  bool vertexLights = false;  // some slot is per vertex
  uint32_t litStamp = 0;       // advances with every preparation of the lights
  LitNormal litNormals[kMaxLitVertices] = {};
  // The prepared slots side by side, four to a register, for colorOf when
  // none is per vertex; past slotCount all 0.
  struct SlotLanes {
    alignas(16) float x[kMaxLights];
    alignas(16) float y[kMaxLights];
    alignas(16) float z[kMaxLights];
    alignas(16) float attenuation[kMaxLights];
    alignas(16) uint32_t ambient[kMaxLights];  // all ones for an ambient slot
    alignas(16) float color[kMaxLights][4];    // r, g, b, 0
  };
  SlotLanes lanes = {};
  Rgb uncachedRgb = {};  // litColor's answer when it keeps none

  GLVertex clip[2][kMaxCorners];
};
