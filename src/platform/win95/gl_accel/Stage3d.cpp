/*
 * Turns object-space faces, points and lines into projected screen vertices. Pushing a batch
 * transforms its vertices to camera space and gives each an outcode; buildFace then reads the top
 * batch, colours the corners from the lights, clips where the outcodes call for it and projects.
 * The combined transform and the light data are rebuilt on first use after a setter or a batch
 * call has raised their dirty flags. Batches are a stack over shared point and outcode arrays, so
 * they are popped in reverse order of pushing. The polygon buildFace returns lies in the clip
 * buffers and lasts until the next buildFace.
 */
#include "platform/win95/gl_accel/Stage3d.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "platform/win95/gl_accel/GlServices.h"

namespace {

// Statistics words (the camera's block).
constexpr int32_t kStatTransformsCombined = 9;
constexpr int32_t kStatVerticesTransformed = 10;
constexpr int32_t kStatFacesDrawn = 12;
constexpr int32_t kStatScreenArea = 13;
constexpr int32_t kStatFacesRejected = 15;
constexpr int32_t kStatFacesClippedAway = 16;
constexpr int32_t kStatFacesClipped = 17;
constexpr int32_t kStatClipIntersections = 18;
constexpr int32_t kStatFacesUnclipped = 19;

constexpr uint8_t kAllOutcodes = 0x3f;
constexpr int32_t kPlaneCount = 6;
constexpr int32_t kNearAndFar = 2;

bool finite(float value) { return std::isfinite(value); }

// Statistics wrap as the words they are (screen area adds up quickly).
void addTo(int32_t* statistics, int32_t word, int64_t amount) {
  // The sum is made in unsigned words, where overflow is defined. A negative amount works too: -5
  // becomes 0xFFFFFFFB, which takes 5 away.
  statistics[word] = int32_t(uint32_t(statistics[word]) + uint32_t(amount));
}

bool finiteColor(const float* color) {
  return finite(color[0]) && finite(color[1]) && finite(color[2]) && finite(color[3]);
}

// NaN fails the first comparison and so becomes 0.
float clamp01(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

// 1 / (d2 q + d l + c), or 0 when that would not be a finite positive
// attenuation (a denominator of 0 or less, or values that are not finite).
float attenuationOf(const Light& light, float d2, float d) {
  // With quadratic 0.25, linear 0.5 and constant 1, a distance of 2 gives 1 + 1 + 1 = 3, an
  // attenuation of one third.
  const float denominator =
      d2 * light.getQuadraticAttenuation() + d * light.getLinearAttenuation() + light.getConstantAttenuation();
  if (!(denominator > 0.0f) || !finite(denominator)) return 0.0f;
  const float value = 1.0f / denominator;
  // A positive denominator can still be too small: 1 / 1e-39 overflows a float to infinity.
  return finite(value) ? value : 0.0f;
}

}  // namespace

Stage3d::Stage3d() : stats(ownStatistics) {
  for (LightSlot& slot : slots) slot.mode = kModeAmbient;
  reset();
}

// Drops the batches and the lights but keeps the camera and the object transform; the raised flags
// make the next use rebuild what is derived from them.
void Stage3d::reset() {
  usedEntries = 0;
  batchCount = 0;
  slotCount = 0;
  lights = nullptr;
  lightCount = 0;
  transformDirty = true;
  lightsDirty = true;
}

// The light data stays valid here because it is kept in object space and does not depend on the
// view. Batches already pushed keep the points they got from the earlier camera. A null camera
// resets the view and the statistics target alone; depth range, projection and planes keep their
// last values.
void Stage3d::setCamera(const Camera* camera) {
  transformDirty = true;
  if (camera == nullptr) {
    view.setIdentity();
    stats = ownStatistics;
    return;
  }
  view.setInverse(camera->getWorld());
  nearZ = camera->getNear();
  farZ = camera->getFar();
  centerX = float(camera->getCenterX());
  centerY = float(camera->getCenterY());
  std::memcpy(projection, camera->getProjection(), sizeof projection);
  for (int32_t k = 0; k < kPlaneCount; ++k) {
    planeNormals[k] = camera->getPlaneNormals()[k];
    planeDistances[k] = camera->getPlaneDistances()[k];
  }
  // The counters are written straight into the camera's block from here on, so the camera has to
  // outlive its use by the stage.
  stats = camera->statisticsBlock();
}

// Null keeps the previous transform. The lights are marked dirty as well, since their directions
// are expressed in the object space that just changed.
void Stage3d::setTransform(const Xform* transform) {
  if (transform != nullptr) objectTransform = *transform;
  transformDirty = true;
  lightsDirty = true;
}

// The array is kept by pointer and read later by lightBatch, so it and its lights must still exist
// when the next lit face is built.
void Stage3d::setLights(Light** newLights, int32_t count) {
  lights = newLights;
  lightCount = newLights != nullptr && count > 0 ? count : 0;
  lightsDirty = true;
}

void Stage3d::combine() {
  combinedTransform.multiply(view, objectTransform);
  addTo(stats, kStatTransformsCombined, 1);
  transformDirty = false;
}

// Returns 0 when no batch was opened, in which case the caller must not pop: that would remove the
// batch below. The input and normal arrays are kept by pointer and read again while lighting, so
// they must last until the matching pop.
int32_t Stage3d::pushVertices(Vector* input, int32_t count, Vector* normals, int32_t word) {
  if (transformDirty) combine();
  if (input == nullptr || count <= 0) return 0;
  if (batchCount >= kMaxBatches) {
    glWarning("GL_accel::pushVertices - %d batches are open already\n", kMaxBatches);
    return 0;
  }
  // Comparing with the room left, instead of adding count to usedEntries, cannot overflow for a
  // huge count.
  if (count > kMaxVertices - usedEntries) {
    glWarning("GL_accel::pushVertices - %d vertices do not fit beside %d of %d\n", count, usedEntries, kMaxVertices);
    return 0;
  }
  addTo(stats, kStatVerticesTransformed, count);
  // The results go into the entries above the open batches. When nothing is visible usedEntries
  // has not moved, so the next push overwrites them.
  const bool visible = combinedTransform.transformClip(input, &points[usedEntries], count, nearZ, farZ,
                                                       projection[0], projection[1], &outcodes[usedEntries]);
  if (!visible) return 0;
  const int32_t index = batchCount;
  batches[batchCount++] = Batch{input, count, normals, word, usedEntries};
  usedEntries += count;
  // Per-vertex light data belongs to the top batch.
  lightsDirty = true;
  // Bit 0 marks success and the batch index sits from bit 8 up: the second open batch returns 1 |
  // (1 << 8) = 257.
  return 1 | (index << 8);
}

void Stage3d::popVertices() {
  if (batchCount == 0) return;
  --batchCount;
  // Going back to the batch's first entry frees its points and outcodes; those of the batches
  // below were never touched.
  usedEntries = batches[batchCount].first;
  lightsDirty = true;
}

// Fills the slot with the light as seen from object space, so the batch's normals can be used
// untransformed. False means the light adds nothing or has unusable values; lightBatch then gives
// the same slot to the next light.
bool Stage3d::prepareLight(LightSlot& slot, const Light& light, const Batch& batch) {
  const float* color = light.getColor();
  // colorOf relies on finite colours: a factor of 0 times infinity would turn the sum into NaN.
  if (!finiteColor(color)) return false;
  for (int32_t c = 0; c < 4; ++c) slot.color[c] = color[c];
  const Xform& world = light.getWorld();
  switch (light.getKind()) {
    case Light::kAmbient:
      slot.mode = kModeAmbient;
      slot.attenuation[0] = 1.0f;
      return true;
    case Light::kDirectional: {
      Vector forward;
      world.getForward(forward);
      // Directions in the slots point towards the light, so that a positive dot product with the
      // normal means lit.
      forward.negate();
      if (!finite(forward.x) || !finite(forward.y) || !finite(forward.z)) return false;
      slot.mode = kModeDirection;
      objectTransform.inverseRotateVector(forward, slot.direction[0]);
      slot.attenuation[0] = 1.0f;
      return true;
    }
    // One direction and attenuation serve the whole object, measured from its origin. A light at
    // (0, 3, 4) in object space has d2 = 25 and d = 5, giving the direction (0, 0.6, 0.8).
    case Light::kPointPerObject: {
      Vector position, v;
      world.getPosition(position);
      objectTransform.inverseTransformPoint(position, v);
      const float d2 = v.lengthSquared();
      // Written as a negated comparison so that a NaN distance is refused along with one out of
      // range.
      if (!(d2 <= light.getRangeSquared())) return false;
      const float d = std::sqrt(d2);
      // Keeps the division by d below away from zero.
      if (!(d >= kMinLightDistance)) return false;
      const float attenuation = attenuationOf(light, d2, d);
      if (attenuation == 0.0f) return false;
      slot.mode = kModeDirection;
      slot.direction[0] = v * (1.0f / d);
      slot.attenuation[0] = attenuation;
      return true;
    }
    case Light::kPointPerVertex: {
      // The slot gets one entry for each vertex of the batch, so a batch over the limit goes
      // without this light.
      if (batch.count > kMaxLitVertices) return false;
      Vector position, local;
      world.getPosition(position);
      objectTransform.inverseTransformPoint(position, local);
      bool any = false;
      for (int32_t i = 0; i < batch.count; ++i) {
        const Vector v = local - batch.points[i];
        const float d2 = v.lengthSquared();
        const float d = std::sqrt(d2);
        float attenuation = 0.0f;
        if (d2 <= light.getRangeSquared() && d >= kMinLightDistance) attenuation = attenuationOf(light, d2, d);
        // The entry is written even for an unlit vertex, since the slot may still hold values from
        // an earlier batch. A zero direction gives a dot product of 0 and so no light.
        if (attenuation == 0.0f) {
          slot.direction[i] = Vector::zero;
          slot.attenuation[i] = 0.0f;
        } else {
          slot.direction[i] = v * (1.0f / d);
          slot.attenuation[i] = attenuation;
          any = true;
        }
      }
      slot.mode = kModeVertex;
      // A light that reaches no vertex is dropped, which also lets the batch keep the cheaper path
      // without per-vertex lights.
      return any;
    }
    default:
      return false;
  }
}

// Rebuilds the slots for the top batch from the current lights and object transform. It runs from
// buildFace, on the first face that needs lighting after something changed.
void Stage3d::lightBatch() {
  slotCount = 0;
  lightsDirty = false;
  vertexLights = false;
  // The colours kept for the earlier lights are stale from here on.
  if (++litStamp == 0) {
    // Once the counter has wrapped, an old stamp could equal a new one and pass off a stale colour
    // as current. Clearing them all and restarting at 1 leaves 0 to mean that no colour is kept.
    for (LitNormal& lit : litNormals) lit.stamp = 0;
    litStamp = 1;
  }
  if (batchCount == 0) return;
  const Batch& batch = batches[batchCount - 1];
  // Beyond the slots the rest of the lights go unused.
  for (int32_t i = 0; i < lightCount && slotCount < kMaxLights; ++i) {
    if (lights[i] != nullptr && prepareLight(slots[slotCount], *lights[i], batch)) {
      vertexLights = vertexLights || slots[slotCount].mode == kModeVertex;
      ++slotCount;
    }
  }
  // Cleared first because colorOf reads whole groups of four: lanes past slotCount must hold
  // zeros.
  lanes = SlotLanes{};
  // The lanes have room for one direction per light, so with a per-vertex light colorOf goes
  // through the slots instead.
  if (vertexLights) return;
  for (int32_t s = 0; s < slotCount; ++s) {
    const LightSlot& slot = slots[s];
    if (slot.mode == kModeAmbient) {
      // All bits set is the mask by which colorOf picks the constant factor 1 over the dot
      // product.
      lanes.ambient[s] = ~0u;
    } else {
      lanes.x[s] = slot.direction[0].x;
      lanes.y[s] = slot.direction[0].y;
      lanes.z[s] = slot.direction[0].z;
      lanes.attenuation[s] = slot.attenuation[0];
    }
    for (int32_t c = 0; c < 3; ++c) lanes.color[s][c] = slot.color[c];
  }
}

// Adds up each light's colour times its factor, which is 1 for ambient and otherwise the
// attenuated dot product with the normal. For the normal (0, 0, 1), the direction (0, 0.6, 0.8)
// and attenuation 0.5, a red of 1 adds 0.4; an ambient red of 0.2 makes it 0.6. Clamping waits
// until the end, so the order of the lights does not decide what is cut off.
Stage3d::Rgb Stage3d::colorOf(const Vector& normal, int32_t vertex) const {
#if defined(__SSE2__)
  // Four slots at a time, then their colours added in slot order: the same
  // operations on the same values as one slot at a time below.
  if (!vertexLights) {
    const __m128 nx = _mm_set1_ps(normal.x), ny = _mm_set1_ps(normal.y), nz = _mm_set1_ps(normal.z);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    __m128 sum = zero;
    // These are aligned loads of four lanes from s on: five slots read lanes 4 to 7 in the second
    // round. The lane arrays must therefore be 16-byte aligned and a multiple of four long.
    for (int32_t s = 0; s < slotCount; s += 4) {
      const __m128 t =
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, _mm_load_ps(lanes.x + s)), _mm_mul_ps(ny, _mm_load_ps(lanes.y + s))),
                     _mm_mul_ps(nz, _mm_load_ps(lanes.z + s)));
      // The comparison mask zeroes the product where the light is behind the surface or t is NaN.
      const __m128 lit = _mm_and_ps(_mm_cmpgt_ps(t, zero), _mm_mul_ps(t, _mm_load_ps(lanes.attenuation + s)));
      const __m128 ambient = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes.ambient + s)));
      const __m128 factors = _mm_or_ps(_mm_and_ps(ambient, one), _mm_andnot_ps(ambient, lit));
      // Each factor spread from its lane (through memory it would wait for
      // the store). A lane past slotCount adds 0 x 0, which leaves the sums
      // as they are.
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(factors, factors, 0x00), _mm_load_ps(lanes.color[s])));
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(factors, factors, 0x55), _mm_load_ps(lanes.color[s + 1])));
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(factors, factors, 0xAA), _mm_load_ps(lanes.color[s + 2])));
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(factors, factors, 0xFF), _mm_load_ps(lanes.color[s + 3])));
    }
    // clamp01 lane by lane: NaN to 0.
    const __m128 rgb = _mm_and_ps(_mm_cmpgt_ps(sum, zero), _mm_min_ps(sum, one));
    return Rgb{_mm_cvtss_f32(rgb), _mm_cvtss_f32(_mm_shuffle_ps(rgb, rgb, 0x55)),
               _mm_cvtss_f32(_mm_movehl_ps(rgb, rgb))};
  }
#endif
  // The sums stay in registers. A light facing away (t not above 0, NaN
  // included) adds 0 x its colour, which leaves them as they were: the
  // colours are finite and a sum is never -0.
  float r = 0.0f, g = 0.0f, b = 0.0f;
  for (int32_t s = 0; s < slotCount; ++s) {
    const LightSlot& slot = slots[s];
    float factor = 1.0f;
    if (slot.mode == kModeDirection || slot.mode == kModeVertex) {
      const int32_t k = slot.mode == kModeVertex ? vertex : 0;
      const float t = normal.dot(slot.direction[k]);
      const float lit = t * slot.attenuation[k];
      factor = t > 0.0f ? lit : 0.0f;
    }
    r += factor * slot.color[0];
    g += factor * slot.color[1];
    b += factor * slot.color[2];
  }
  return Rgb{clamp01(r), clamp01(g), clamp01(b)};
}

// Needs an open batch. A positive word is the number of normals and bounds the index; 0 or less
// sets no upper bound. A missing normal becomes the zero vector, which leaves the face with
// ambient light alone.
Vector Stage3d::normalOf(int32_t index) const {
  const Batch& batch = batches[batchCount - 1];
  if (batch.normals != nullptr && index >= 0 && (batch.word <= 0 || index < batch.word)) return batch.normals[index];
  return Vector::zero;
}

// Small enough to be inlined into buildFace: a kept colour costs no call.
inline const Stage3d::Rgb& Stage3d::litColor(int32_t index, int32_t vertex) {
  // With a per-vertex light the colour depends on the vertex as well as the normal, so it cannot
  // be kept by normal index.
  if (vertexLights || index < 0 || index >= kMaxLitVertices) {
    // The next uncached call overwrites this member, so the caller has to copy the colour at once,
    // as buildFace does.
    uncachedRgb = colorOf(normalOf(index), vertex);
    return uncachedRgb;
  }
  // Corners sharing a normal share the work: a cube with 24 corners and 6 normals calls colorOf 6
  // times.
  LitNormal& lit = litNormals[index];
  if (lit.stamp != litStamp) {
    lit.rgb = colorOf(normalOf(index), vertex);
    lit.stamp = litStamp;
  }
  return lit.rgb;
}

float Stage3d::planeValue(int32_t plane, const GLVertex& v) const {
  return planeNormals[plane].x * v.x + planeNormals[plane].y * v.y + planeNormals[plane].z * v.z +
         planeDistances[plane];
}

float Stage3d::planeValue(int32_t plane, const Vector& p) const {
  return planeNormals[plane].dot(p) + planeDistances[plane];
}

// Clips the polygon in clip[from] against one plane into the other buffer, where a value of 0 or
// less is inside. It walks the edges beginning with the closing one, writing each edge's start
// when inside and a new vertex where the edge crosses. A triangle with one corner outside becomes
// two kept corners and two cuts, 4 vertices. Returns -1 when the buffer has no room.
int32_t Stage3d::clipPlane(int32_t plane, int32_t from, int32_t count) {
  const GLVertex* in = clip[from];
  GLVertex* out = clip[1 - from];
  int32_t written = 0;
  const GLVertex* previous = &in[count - 1];
  float sPrevious = planeValue(plane, *previous);
  for (int32_t i = 0; i < count; ++i) {
    const GLVertex* current = &in[i];
    const float sCurrent = planeValue(plane, *current);
    if (sPrevious <= 0.0f) {
      if (written >= kMaxCorners) return -1;
      out[written++] = *previous;
    }
    // A vertex exactly on the plane makes the product 0: it is kept above and no duplicate cut is
    // added.
    if (sPrevious * sCurrent < 0.0f) {
      // The intersection may not be the 16th vertex: a face has at most 15
      // after clipping.
      if (written >= kMaxCorners - 1) return -1;
      const float a = std::fabs(sPrevious);
      // The plane values are proportional to distance: -1 and 3 give t = 1 / 4. Clipping happens
      // before the perspective divide, so texture coordinates and colours can be interpolated
      // linearly with the position.
      const float t = a / (a + std::fabs(sCurrent));
      GLVertex& cut = out[written++];
      cut = *previous;
      cut.x = previous->x + (current->x - previous->x) * t;
      cut.y = previous->y + (current->y - previous->y) * t;
      cut.z = previous->z + (current->z - previous->z) * t;
      cut.u = previous->u + (current->u - previous->u) * t;
      cut.v = previous->v + (current->v - previous->v) * t;
      cut.r = previous->r + (current->r - previous->r) * t;
      cut.g = previous->g + (current->g - previous->g) * t;
      cut.b = previous->b + (current->b - previous->b) * t;
      addTo(stats, kStatClipIntersections, 1);
    }
    previous = current;
    sPrevious = sCurrent;
  }
  return written;
}

// Needs a z above 0. With a scale and centre of 320, x = 2 at z = 4 lands on 2 * 0.25 * 320 + 320
// = 480. z itself stays in camera space, and oow keeps the reciprocal.
void Stage3d::project(GLVertex& vertex) const {
  const float w = 1.0f / vertex.z;
  vertex.x = vertex.x * w * projection[2] + centerX;
  vertex.y = vertex.y * w * projection[3] + centerY;
  vertex.oow = w;
}

// Returns null with a count of 0 when there is nothing to draw. The corners are gathered in
// clip[0], and clipping swaps between the two buffers.
const GLVertex* Stage3d::buildFace(const GLFace& face, bool clipAll, int32_t* count) {
  *count = 0;
  if (transformDirty) combine();
  if (batchCount == 0 || face.corners == nullptr || face.count <= 0 || face.count > kMaxCorners) return nullptr;
  const Batch& batch = batches[batchCount - 1];
  // Checked before anything is read: one bad index refuses the whole face, as it would reach
  // entries outside the batch.
  for (int32_t i = 0; i < face.count; ++i) {
    const int32_t vertex = face.corners[i].vertex;
    if (vertex < 0 || vertex >= batch.count) return nullptr;
  }

  // Colour: full bright, a constant intensity, or lit once for the face or
  // per corner.
  bool perCorner = false;
  Rgb rgb{1.0f, 1.0f, 1.0f};
  // Full bright wins when both flags are set, and neither case prepares the lights.
  if (face.flags & kGLFaceFullBright) {
  } else if (face.flags & kGLFaceConstantIntensity) {
    const float intensity = finite(face.intensity) ? clamp01(face.intensity) : 0.0f;
    rgb = Rgb{intensity, intensity, intensity};
  } else {
    if (lightsDirty) lightBatch();
    if (face.flags & kGLFaceOneNormal) {
      // A per-vertex light has no vertex for the face's one normal: it takes
      // the first corner's entry.
      rgb = litColor(face.normal, face.corners[0].vertex);
    } else {
      perCorner = true;
    }
  }

  GLVertex* polygon = clip[0];
  uint8_t anyOut = 0;
  uint8_t allOut = kAllOutcodes;
  for (int32_t i = 0; i < face.count; ++i) {
    const GLCorner& corner = face.corners[i];
    const int32_t entry = batch.first + corner.vertex;
    GLVertex& v = polygon[i];
    v.x = points[entry].x;
    v.y = points[entry].y;
    v.z = points[entry].z;
    v.oow = 0.0f;
    v.u = corner.u;
    v.v = corner.v;
    if (perCorner) rgb = litColor(corner.normal, corner.vertex);
    v.r = rgb.r;
    v.g = rgb.g;
    v.b = rgb.b;
    v.unused = 0.0f;
    anyOut |= outcodes[entry];
    allOut &= outcodes[entry];
  }
  // A bit shared by all corners means they lie outside the same plane. Outcodes 1, 5 and 1 leave 1
  // and the face is rejected; 1, 4 and 0 leave 0 here but 5 in anyOut, so that face is clipped.
  if (allOut != 0) {
    addTo(stats, kStatFacesRejected, 1);
    return nullptr;
  }
  int32_t n = face.count;
  int32_t buffer = 0;
  if (anyOut == 0) {
    addTo(stats, kStatFacesUnclipped, 1);
  } else {
    addTo(stats, kStatFacesClipped, 1);
    // Without clipAll just planes 0 and 1 are applied, so corners beyond the other four remain and
    // can project outside the view.
    const int32_t planes = clipAll ? kPlaneCount : kNearAndFar;
    for (int32_t k = 0; k < planes; ++k) {
      n = clipPlane(k, buffer, n);
      buffer = 1 - buffer;
      // Covers both a polygon that has vanished and the -1 clipPlane returns when its buffer is
      // full.
      if (n < 3) {
        addTo(stats, kStatFacesClippedAway, 1);
        return nullptr;
      }
    }
    polygon = clip[buffer];
  }
  double area = 0.0;
  for (int32_t i = 0; i < n; ++i) project(polygon[i]);
  // Sums the cross products of neighbouring corners, twice the signed area. (0, 0), (10, 0), (0,
  // 10) sum to 100, an area of 50; the opposite winding gives -50 and lowers the statistic.
  for (int32_t i = 0, previous = n - 1; i < n; previous = i++) {
    const GLVertex& a = polygon[previous];
    const GLVertex& b = polygon[i];
    area += double(a.x) * b.y - double(b.x) * a.y;
  }
  const double half = std::nearbyint(area * 0.5);
  // Converting a value beyond the int32_t range would be undefined, so such an area is left out of
  // the count.
  if (std::isfinite(half) && std::fabs(half) < 2147483647.0) addTo(stats, kStatScreenArea, int32_t(half));
  addTo(stats, kStatFacesDrawn, 1);
  *count = n;
  return polygon;
}

// Tests a camera-space point against the depth range and the sides without any division. With
// projection[0] = 1, x = 3 at z = 4 is visible and x = 5 is not; NaN fails the comparisons.
bool Stage3d::visiblePoint(const Vector& p) const {
  return nearZ <= p.z && p.z <= farZ && std::fabs(p.x) * projection[0] <= p.z &&
         std::fabs(p.y) * projection[1] <= p.z;
}

bool Stage3d::point3d(const Vector& point, GLVertex& out) {
  if (transformDirty) combine();
  Vector p;
  combinedTransform.transformPoint(point, p);
  if (!visiblePoint(p)) return false;
  out = GLVertex{};
  out.x = p.x;
  out.y = p.y;
  out.z = p.z;
  project(out);
  return true;
}

// Uses the camera-space point and outcode stored at the push, so a transform set since then has no
// effect. Any outcode bit hides the point.
bool Stage3d::pointIndexed(int32_t vertex, GLVertex& out) {
  if (batchCount == 0) return false;
  const Batch& batch = batches[batchCount - 1];
  if (vertex < 0 || vertex >= batch.count) return false;
  const int32_t entry = batch.first + vertex;
  if (outcodes[entry] != 0) return false;
  out = GLVertex{};
  out.x = points[entry].x;
  out.y = points[entry].y;
  out.z = points[entry].z;
  project(out);
  return true;
}

// Cuts the line against the six planes in turn and projects what is left. On false the contents of
// out are not to be used, as one end may already be written.
bool Stage3d::line3d(const Vector& from, const Vector& to, GLVertex out[2]) {
  if (transformDirty) combine();
  Vector a, b;
  combinedTransform.transformPoint(from, a);
  combinedTransform.transformPoint(to, b);
  for (int32_t k = 0; k < kPlaneCount; ++k) {
    // Worked out afresh for each plane, because an earlier plane may have moved an end.
    const float sa = planeValue(k, a);
    const float sb = planeValue(k, b);
    // An end exactly on the plane counts as outside here, so a line that merely touches it is
    // dropped.
    if (sa >= 0.0f && sb >= 0.0f) return false;
    if (!(sa < 0.0f) || !(sb < 0.0f)) {
      // NaN also fails the tests above and arrives here, where it ends the line instead of
      // spreading into the cut.
      if (!std::isfinite(sa) || !std::isfinite(sb)) return false;
      // One end is outside: it moves to the plane.
      const float t = std::fabs(sa) / (std::fabs(sa) + std::fabs(sb));
      // Plane values of -2 and 6 give t = 0.25, so the cut lies a quarter of the way from a to b
      // and replaces b, the outside end.
      const Vector cut = a + (b - a) * t;
      if (sa >= 0.0f)
        a = cut;
      else
        b = cut;
    }
  }
  const Vector ends[2] = {a, b};
  for (int32_t i = 0; i < 2; ++i) {
    // project divides by z; the negated form refuses NaN as well.
    if (!(ends[i].z > 0.0f)) return false;
    out[i] = GLVertex{};
    out[i].x = ends[i].x;
    out[i].y = ends[i].y;
    out[i].z = ends[i].z;
    project(out[i]);
  }
  return true;
}

bool Stage3d::lineIndexed(int32_t vertex0, int32_t vertex1, GLVertex out[2]) {
  if (batchCount == 0) return false;
  const Batch& batch = batches[batchCount - 1];
  if (vertex0 < 0 || vertex0 >= batch.count || vertex1 < 0 || vertex1 >= batch.count) return false;
  // The batch's points are in camera space already: an identity transform.
  const Xform saved = combinedTransform;
  // The flag must be cleared along with setting the identity, or line3d would combine the
  // transforms and move the points a second time. Both are put back afterwards, so a pending
  // rebuild still happens.
  const bool wasDirty = transformDirty;
  combinedTransform.setIdentity();
  transformDirty = false;
  const bool visible = line3d(points[batch.first + vertex0], points[batch.first + vertex1], out);
  combinedTransform = saved;
  transformDirty = wasDirty;
  return visible;
}
