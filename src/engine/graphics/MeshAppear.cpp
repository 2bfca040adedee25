/*
 * Turns a versioned mesh form into plain arrays of vertices, normals, corners and faces, then
 * draws them. The constructor picks a version from a table and load follows its flags, so that
 * after loading the drawing code no longer depends on the version. A failed load is emptied by
 * freeAll, and the counts of zero then make every loop do nothing. A draw runs beginDraw,
 * dotTable, drawFaces and endDraw in that order. The dot table and the corner buffer are shared by
 * all meshes, so one mesh's faces must be drawn before another mesh's dots are computed.
 */
#include "engine/graphics/MeshAppear.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/ExtentTree.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Object.h"

// The flags steer one common loader instead of one loader per version: each says whether a chunk
// or field is present, or how a value is treated.
struct MeshAppear::Version {
  uint32_t tag;
  bool faceNormals;     // a NORM chunk of face normals before the vertex normals
  bool vertexNormals;   // a VTNM chunk
  bool secondMaterial;  // FACE elements of 28 bytes
  bool scaled;          // positions multiplied by the scale
  bool checkNegative;   // "0012": negative normal indices are reported
  bool bsp;             // a "BSP " chunk is looked for
  const char* warning;  // said before loading, or null
};

namespace {

constexpr uint32_t kNameChunk = iffTag("NAME");
constexpr uint32_t kVertexChunk = iffTag("VERT");
constexpr uint32_t kFaceNormalChunk = iffTag("NORM");
constexpr uint32_t kVertexNormalChunk = iffTag("VTNM");
constexpr uint32_t kFaceVertexChunk = iffTag("FVRT");
constexpr uint32_t kFaceChunk = iffTag("FACE");
constexpr uint32_t kBspChunk = iffTag("BSP ");
constexpr uint32_t kCenterChunk = iffTag("CNTR");
constexpr uint32_t kRadiusChunk = iffTag("RADI");
constexpr uint32_t kEmptyVersion = iffTag("0008");
// Three 4-byte floats. The element sizes below must match the reads in load, because they turn a
// chunk's length into the number of loop passes.
constexpr int32_t kVectorBytes = 12;
// Two 4-byte indices followed by two 4-byte floats.
constexpr int32_t kFaceVertexBytes = 16;
constexpr int32_t kLongFaceBytes = 28;
constexpr int32_t kShortFaceBytes = 24;
constexpr int32_t kLocationRoom = 256;
constexpr int32_t kMessageRoom = 512;

// The order matters: the constructor takes the first entry whose form it finds, so a file holding
// both "0012" and "0010" loads as "0012".
constexpr MeshAppear::Version kVersions[] = {
    {iffTag("0012"), false, true, true, true, true, true, nullptr},
    {iffTag("0011"), true, true, true, true, false, true, nullptr},
    {iffTag("0010"), true, true, false, true, false, false, "MeshAppear::load %s version 0010\n"},
    {iffTag("0009"), true, false, false, false, false, false, "MeshAppear::load %s version 0009\n"},
};

// What every mesh draw shares: the camera's dot with each normal, and the
// corners of the face being handed over.
constinit float dots[MeshAppear::kMaxNormals] = {};
// Holds the corners of a single face, so its size relies on load refusing faces with more than
// kMaxCorners corners.
constinit GLCorner cornerBuffer[MeshAppear::kMaxCorners] = {};

// Answers raw memory on which no constructor has run, so each element must be written before it is
// read. A count of zero or less gives null, which suits loops that then run no times.
template <typename T>
T* allocateArray(int32_t count) {
  if (count <= 0) return nullptr;
  return static_cast<T*>(MemoryManager::alloc(sizeof(T) * size_t(count), MM_HERE));
}

bool finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

MeshAppear::MeshAppear(const char* appearanceName, Iff& iff, float appearanceScale)
    : Appearance(APPEARANCE_MESH, appearanceName, appearanceScale) {
  for (const Version& version : kVersions) {
    // Rewinding on every try makes the table, not the position of the forms in the file, decide
    // which version wins.
    if (!iff.seek(version.tag, Iff::kFormOnly | Iff::kRewind | Iff::kEnter)) continue;
    if (version.warning != nullptr) Warning(version.warning, name != nullptr ? name : "");
    load(iff, version);
    iff.exitForm();
    // load returns early on a break and leaves what it has read so far, so the partial mesh is
    // given up here.
    if (failed) freeAll();
    break;
  }
  // "0008" and unknown versions leave the mesh empty, with a zero sphere.
  (void)kEmptyVersion;
  // Must come after load and freeAll, since both change the sphere that the tree is built from.
  setExtents(new (MM_HERE) ExtentTree(&center, radius));
}

MeshAppear::~MeshAppear() { freeAll(); }

// Runs after a failed load and again in the destructor. Clearing the pointers and counts is what
// keeps the second run from releasing the materials or freeing the arrays twice.
void MeshAppear::freeAll() {
  for (int32_t i = 0; i < faceCount; ++i) {
    Material::release(faces[i].material);
    Material::release(faces[i].secondMaterial);
  }
  MemoryManager::free(faces);
  MemoryManager::free(faceVertices);
  MemoryManager::free(normals);
  MemoryManager::free(vertices);
  MemoryManager::free(meshName);
  faces = nullptr;
  faceVertices = nullptr;
  normals = nullptr;
  vertices = nullptr;
  meshName = nullptr;
  faceCount = faceVertexCount = normalCount = vertexCount = 0;
  center = Vector::zero;
  radius = 0.0f;
}

// Only the first break is reported. The flag is set before Fatal so that, if the report returns,
// load stops and the constructor empties the mesh. Call it before leaving the chunk, so that the
// location still describes the place of the break.
void MeshAppear::fail(Iff& iff, const char* format, ...) {
  if (failed) return;
  failed = true;
  char what[kMessageRoom];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(what, sizeof what, format, arguments);
  va_end(arguments);
  char location[kLocationRoom];
  Fatal("MeshAppear::load - (DB) %s: %s (%s)", name != nullptr ? name : "", what,
        iff.describeLocation(location, kLocationRoom));
}

bool MeshAppear::enterRequired(Iff& iff, uint32_t tag) {
  if (iff.seek(tag, Iff::kChunkOnly | Iff::kEnter)) return true;
  // Unpacks the tag from its highest byte down, with a closing zero, so it can be printed as text.
  const char text[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
  fail(iff, "no chunk %s", text);
  return false;
}

void MeshAppear::readVectors(Iff& iff, Vector* out, int32_t count, float factor) {
  for (int32_t i = 0; i < count; ++i) {
    out[i].x = iff.readFloat() * factor;
    out[i].y = iff.readFloat() * factor;
    out[i].z = iff.readFloat() * factor;
  }
}

void MeshAppear::load(Iff& iff, const Version& version) {
  // Used for everything measured in lengths: positions, face distances, the centre and the radius.
  // They must scale together or the planes would leave their polygons: at scale 2, a distance of
  // -3 becomes -6. Normals are directions and are read with 1.0.
  const float factor = version.scaled ? scale : 1.0f;

  if (!enterRequired(iff, kNameChunk)) return;
  meshName = iff.readString(nullptr);
  iff.exitChunk();

  if (!enterRequired(iff, kVertexChunk)) return;
  vertexCount = iff.getChunkElementCount(kVectorBytes);
  if (vertexCount > kMaxVertices) {
    fail(iff, "%d vertices, more than %d", int(vertexCount), int(kMaxVertices));
    iff.exitChunk();
    return;
  }
  vertices = allocateArray<Vector>(vertexCount);
  // Exactly 1.0 leaves the positions as stored.
  readVectors(iff, vertices, vertexCount, factor);
  iff.exitChunk();

  int32_t faceNormalCount = 0;
  // A temporary array, because the final one holds both groups of normals and its size is unknown
  // until the vertex normals are counted.
  Vector* faceNormals = nullptr;
  if (version.faceNormals) {
    if (!enterRequired(iff, kFaceNormalChunk)) return;
    faceNormalCount = iff.getChunkElementCount(kVectorBytes);
    if (faceNormalCount > kMaxNormals) {
      fail(iff, "%d face normals, more than %d", int(faceNormalCount), int(kMaxNormals));
      iff.exitChunk();
      return;
    }
    faceNormals = allocateArray<Vector>(faceNormalCount);
    readVectors(iff, faceNormals, faceNormalCount, 1.0f);
    iff.exitChunk();
  }
  int32_t vertexNormalCount = 0;
  if (version.vertexNormals) {
    if (!enterRequired(iff, kVertexNormalChunk)) {
      MemoryManager::free(faceNormals);
      return;
    }
    vertexNormalCount = iff.getChunkElementCount(kVectorBytes);
  } else {
    // "0009": one normal per vertex, made after the faces are read.
    vertexNormalCount = vertexCount;
  }
  // Added in 64 bits because a vertex normal count taken from the chunk has not been checked yet,
  // and the sum must not overflow before the comparison.
  const int64_t total = int64_t(faceNormalCount) + vertexNormalCount;
  if (total > kMaxNormals) {
    fail(iff, "%d normals, more than %d", int(total), int(kMaxNormals));
    if (version.vertexNormals) iff.exitChunk();
    MemoryManager::free(faceNormals);
    return;
  }
  normalCount = int32_t(total);
  normals = allocateArray<Vector>(normalCount);
  // Face normals come first and vertex normals follow, so vertex normal i ends up at
  // faceNormalCount + i. The corner indices below are shifted to match.
  for (int32_t i = 0; i < faceNormalCount; ++i) normals[i] = faceNormals[i];
  MemoryManager::free(faceNormals);
  if (version.vertexNormals) {
    readVectors(iff, normals + faceNormalCount, vertexNormalCount, 1.0f);
    iff.exitChunk();
  } else {
    // Starts the slots at zero because makeVertexNormals adds into them.
    for (int32_t i = faceNormalCount; i < normalCount; ++i) normals[i] = Vector::zero;
  }

  if (!enterRequired(iff, kFaceVertexChunk)) return;
  faceVertexCount = iff.getChunkElementCount(kFaceVertexBytes);
  faceVertices = allocateArray<MeshFaceVertex>(faceVertexCount);
  for (int32_t i = 0; i < faceVertexCount; ++i) {
    MeshFaceVertex& corner = faceVertices[i];
    corner.vertex = iff.readInt32();
    corner.normal = iff.readInt32();
    corner.u = iff.readFloat();
    corner.v = iff.readFloat();
    if (version.checkNegative && corner.normal < 0) {
      // Sets the flag directly instead of calling fail, as this report has its own wording. The
      // break still passes through exitChunk below.
      failed = true;
      Fatal("MeshAppear::load_0012: faceVertex[%d].normalIndex < 0.\n", int(i));
      break;
    }
    // Moves the stored index into the joined array. With 100 face normals, stored normal 5 becomes
    // 105; in "0009", which has no vertex normals, a corner on vertex 7 gets normal 107. "0012"
    // has a single group, so its index stays. The unsigned addition avoids signed overflow, and
    // the range check below judges the result.
    if (version.vertexNormals && version.faceNormals)
      corner.normal = int32_t(uint32_t(corner.normal) + uint32_t(faceNormalCount));
    else if (!version.vertexNormals)
      corner.normal = int32_t(uint32_t(corner.vertex) + uint32_t(faceNormalCount));
    if (corner.vertex < 0 || corner.vertex >= vertexCount) {
      fail(iff, "face vertex %d: vertex %d of %d", int(i), int(corner.vertex), int(vertexCount));
      break;
    }
    if (corner.normal < 0 || corner.normal >= normalCount) {
      fail(iff, "face vertex %d: normal %d of %d", int(i), int(corner.normal), int(normalCount));
      break;
    }
  }
  iff.exitChunk();
  if (failed) return;

  if (!enterRequired(iff, kFaceChunk)) return;
  // Seven 4-byte fields with a second material id, six without.
  const int32_t faceBytes = version.secondMaterial ? kLongFaceBytes : kShortFaceBytes;
  const int32_t count = iff.getChunkElementCount(faceBytes);
  faces = allocateArray<MeshFace>(count);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t normal = iff.readInt32();
    const float distance = iff.readFloat() * factor;
    const uint32_t materialId = iff.readUint32();
    const int32_t first = iff.readInt32();
    const int32_t corners = iff.readInt32();
    const int32_t flags = iff.readInt32();
    const uint32_t secondId = version.secondMaterial ? iff.readUint32() : kWhiteId;
    if (version.checkNegative && normal < 0) {
      failed = true;
      Fatal("MeshAppear::load_0012: face[%d].normalIndex < 0.\n", int(i));
      break;
    }
    if (normal < 0 || normal >= normalCount) {
      fail(iff, "face %d: normal %d of %d", int(i), int(normal), int(normalCount));
      break;
    }
    if (corners < 0 || corners > kMaxCorners) {
      fail(iff, "face %d: %d corners (at most %d)", int(i), int(corners), int(kMaxCorners));
      break;
    }
    // Subtracting on the right avoids the overflow that first + corners could cause. With 10 face
    // vertices and 4 corners, first may be at most 6; with more corners than face vertices the
    // limit is negative and every first is refused.
    if (first < 0 || first > faceVertexCount - corners) {
      fail(iff, "face %d: corners %lld to %lld of %d", int(i), static_cast<long long>(first),
           static_cast<long long>(int64_t(first) + corners - 1), int(faceVertexCount));
      break;
    }
    MeshFace& face = faces[faceCount];
    face.normal = normal;
    face.distance = distance;
    face.corners = faceVertices + first;
    // Fits a byte because corners was limited to kMaxCorners above. Of the flags, only the low
    // byte is kept.
    face.count = uint8_t(corners);
    face.flags = uint8_t(flags);
    face.material = Material::find(materialId);
    face.secondMaterial = Material::find(secondId);
    // Counted only once both materials are set, so after a break freeAll releases just the
    // finished faces.
    ++faceCount;
  }
  iff.exitChunk();
  if (failed) return;

  // The chunk is only looked for, not entered: its presence gives a warning and its contents are
  // not read.
  if (version.bsp && iff.seek(kBspChunk, Iff::kChunkOnly)) Warning("MeshAppear::load %s has a BSP\n", name ? name : "");

  if (!enterRequired(iff, kCenterChunk)) return;
  if (iff.getChunkLength() < kVectorBytes) {
    fail(iff, "CNTR of %d bytes", int(iff.getChunkLength()));
    iff.exitChunk();
    return;
  }
  readVectors(iff, &center, 1, factor);
  iff.exitChunk();
  if (!enterRequired(iff, kRadiusChunk)) return;
  if (iff.getChunkLength() < 4) {
    fail(iff, "RADI of %d bytes", int(iff.getChunkLength()));
    iff.exitChunk();
    return;
  }
  radius = iff.readFloat() * factor;
  iff.exitChunk();
  // The finite test is needed besides the sign test, because a NaN radius is not less than 0 and
  // would pass it.
  if (!finite(center) || !std::isfinite(radius) || radius < 0.0f) {
    fail(iff, "the sphere (%g, %g, %g) radius %g", double(center.x), double(center.y), double(center.z),
         double(radius));
    return;
  }
  // Runs last, when every index it follows has been checked.
  if (!version.vertexNormals) makeVertexNormals(faceNormalCount);
}

// Adds each face's normal to the slot of every vertex it touches, then brings the sums to unit
// length. Normals (0, 0, 1) and (1, 0, 0) meeting at a vertex give (1, 0, 1), about (0.71, 0,
// 0.71) after normalizing. Where normalize answers false the normal is set to zero.
void MeshAppear::makeVertexNormals(int32_t faceNormalCount) {
  for (int32_t f = 0; f < faceCount; ++f) {
    const MeshFace& face = faces[f];
    for (int32_t k = 0; k < face.count; ++k) normals[faceNormalCount + face.corners[k].vertex] += normals[face.normal];
  }
  for (int32_t i = faceNormalCount; i < normalCount; ++i)
    if (!normals[i].normalize()) normals[i] = Vector::zero;
}

// Asks for each texture only for the effect of making it now rather than during the first draw.
// The null tests cover a find whose fatal report returned.
void MeshAppear::prepareTextures() {
  for (int32_t i = 0; i < faceCount; ++i) {
    if (faces[i].material != nullptr) faces[i].material->getHandle();
    if (faces[i].secondMaterial != nullptr) faces[i].secondMaterial->getHandle();
  }
}

// Without a camera or an object there is nothing to test against, so the mesh counts as visible.
// Only the centre is transformed; the radius is used as stored, which holds as long as the world
// transform does not scale.
Appearance* MeshAppear::getVisible(Camera* camera, Object* object) {
  if (camera == nullptr || object == nullptr) return this;
  Vector worldCenter;
  object->getWorld().transformPoint(center, worldCenter);
  if (!camera->sphereInFrustum(worldCenter, radius, Camera::kAllPlanes)) {
    camera->statisticsBlock()[Camera::kStatAppearancesRejected] += 1;
    return nullptr;
  }
  return this;
}

// Only the low byte of the pushVertices answer decides. Call endDraw only after this has answered
// true.
bool MeshAppear::beginDraw(const Xform* world) {
  GL* gl = GL::current();
  if (gl == nullptr || vertexCount == 0) return false;
  gl->setTransform(world);
  return (gl->pushVertices(vertices, vertexCount, normals, normalCount) & 0xff) != 0;
}

void MeshAppear::endDraw() {
  if (GL* gl = GL::current()) gl->popVertices();
}

// Brings the eye into object space once instead of turning every normal into world space. The
// answer points to the shared table and is valid only until the next call, for any mesh.
const float* MeshAppear::dotTable(const Camera* camera, const Xform* world) const {
  Vector eye, local;
  camera->getWorld().getPosition(eye);
  world->inverseTransformPoint(eye, local);
  local.dotArray(normals, dots, normalCount);
  return dots;
}

bool MeshAppear::facing(const MeshFace& face, const float* dotValues, GLCorner* corners, int32_t* statistics) const {
  // The sign tells the side of the plane the eye is on. With normal (0, 0, 1) and distance -2, an
  // eye at z = 5 gives 5 - 2 = 3, the front; at z = 1 it gives -1, behind. Exactly 0 counts as
  // front.
  const bool front = dotValues[face.normal] + face.distance >= 0.0f;
  if (!front && (face.flags & kTwoSided) == 0) {
    statistics[Camera::kStatFacesCulled] += 1;
    return false;
  }
  // A face seen from behind runs the other way round on the screen: its
  // corners go in reverse so the rasterizer always sees a front face.
  for (int32_t k = 0; k < face.count; ++k) {
    // For four corners seen from behind, k = 0 to 3 reads corners 3, 2, 1, 0.
    const MeshFaceVertex& corner = face.corners[front ? k : face.count - 1 - k];
    corners[k] = GLCorner{corner.vertex, corner.normal, corner.u, corner.v, 0};
  }
  return true;
}

void MeshAppear::drawFaces(int32_t* statistics, const float* dotValues, const MeshFace* faceArray, int32_t count) {
  GL* gl = GL::current();
  if (gl == nullptr) return;
  if (!GL::in3d) GL::failMode();
  for (int32_t i = 0; i < count; ++i) {
    const MeshFace& face = faceArray[i];
    // Counted before the culling test, so the faces handed to the rasterizer are those considered
    // minus those culled.
    statistics[Camera::kStatFacesConsidered] += 1;
    if (!facing(face, dotValues, cornerBuffer, statistics)) continue;
    // Points at the shared corner buffer, which the next pass overwrites, so faces are handed over
    // one at a time. The second material is not used here.
    GLFace glFace{face.material, cornerBuffer, face.count, face.normal, face.flags, 0, 0.0f};
    gl->drawFaces(&glFace, 1);
  }
}

void MeshAppear::render(Camera* camera, const Xform* world) {
  if (camera == nullptr || world == nullptr) return;
  if (!beginDraw(world)) return;
  const float* dotValues = dotTable(camera, world);
  drawFaces(camera->statisticsBlock(), dotValues, faces, faceCount);
  endDraw();
}

// Pushes no vertices itself: the indices refer to a batch already begun with beginDraw. An edge
// shared by two faces is drawn twice.
void MeshAppear::drawWireframe(uint16_t color) {
  GL* gl = GL::current();
  if (gl == nullptr) return;
  for (int32_t i = 0; i < faceCount; ++i) {
    const MeshFace& face = faces[i];
    for (int32_t j = 0; j < face.count; ++j) {
      const int32_t previous = j == 0 ? face.count - 1 : j - 1;
      gl->drawLineIndexed(face.corners[previous].vertex, face.corners[j].vertex, color);
    }
  }
}
