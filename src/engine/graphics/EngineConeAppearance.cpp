/*
 * Turns pairs of triangle corners into a base and a difference, then blends them afresh for each
 * draw. Both constructors go through read, which fills the records, working vertices and materials
 * together or leaves their counts at 0. render steps the blend factor, rewrites the working
 * vertices from the records, culls and draws triangle by triangle, and moves to the next material
 * last. Blend factor and material belong to the appearance and advance per render call, not by
 * elapsed time.
 */
#include "engine/graphics/EngineConeAppearance.h"

#include <cmath>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Material.h"

namespace {

constexpr uint32_t kConeForm = iffTag("CONE");
constexpr uint32_t kMorphChunk = iffTag("MRPH");
constexpr uint32_t kMaterialChunk = iffTag("MAT ");
constexpr int32_t kLocationRoom = 256;
constexpr int32_t kElementFloats = 10;
constexpr int32_t kMaterialIdBytes = 4;

// Callers go on to close what they entered and return, since the report may come back.
void failAt(const Iff& iff, const char* what) {
  char location[kLocationRoom];
  Fatal("EngineConeAppearance::EngineConeAppearance - (DB) %s (%s)", what,
        iff.describeLocation(location, kLocationRoom));
}

}  // namespace

EngineConeAppearance::EngineConeAppearance(const uint8_t* afterburnerFlag, const char* coneName)
    : Appearance(APPEARANCE_ENGINE_CONE, nullptr, 1.0f), afterburner(afterburnerFlag) {
  Iff iff(FileName(FT_MESH, coneName).get(), 0);
  read(iff);
}

EngineConeAppearance::EngineConeAppearance(const uint8_t* afterburnerFlag, Iff& iff)
    : Appearance(APPEARANCE_ENGINE_CONE, nullptr, 1.0f), afterburner(afterburnerFlag) {
  read(iff);
}

EngineConeAppearance::~EngineConeAppearance() {
  for (int32_t i = 0; i < materialCount; ++i) Material::release(materials[i]);
  MemoryManager::free(materials);
  MemoryManager::free(records);
  MemoryManager::free(vertices);
}

void EngineConeAppearance::read(Iff& iff) {
  if (!iff.seek(kConeForm, Iff::kFormOnly | Iff::kEnter)) {
    failAt(iff, "no FORM CONE");
    return;
  }
  // Both chunks are checked before anything is kept, so a broken file
  // leaves an empty cone.
  if (!iff.seek(kMorphChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    failAt(iff, "no chunk MRPH");
    iff.exitForm();
    return;
  }
  const int32_t morphBytes = iff.getChunkLength();
  // 240 bytes are 6 elements, so 2 triangles; 80 bytes are whole elements but only 2 of them, and
  // are refused.
  if (morphBytes % kElementBytes != 0 || (morphBytes / kElementBytes) % 3 != 0) {
    failAt(iff, "chunk MRPH is not whole triangles of 40-byte elements");
    iff.exitChunk();
    iff.exitForm();
    return;
  }
  const int32_t count = morphBytes / kElementBytes;
  // The extra float keeps the request above zero bytes when the chunk is empty; the two arrays
  // below add one element for the same reason.
  float* values = static_cast<float*>(MemoryManager::alloc(sizeof(float) * size_t(count * kElementFloats + 1), MM_HERE));
  iff.readFloatArray(count * kElementFloats, values);
  iff.exitChunk();
  for (int32_t i = 0; i < count * kElementFloats; ++i) {
    if (!std::isfinite(values[i])) {
      MemoryManager::free(values);
      failAt(iff, "a value of chunk MRPH is not finite");
      iff.exitForm();
      return;
    }
  }
  if (!iff.seek(kMaterialChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    MemoryManager::free(values);
    failAt(iff, "no chunk \"MAT \"");
    iff.exitForm();
    return;
  }
  // The division drops a partial id at the end: 10 bytes give 2 ids.
  const int32_t ids = iff.getChunkLength() / kMaterialIdBytes;
  if (ids <= 0) {
    MemoryManager::free(values);
    failAt(iff, "chunk \"MAT \" names no material");
    iff.exitChunk();
    iff.exitForm();
    return;
  }
  // Members are first written here, after the last check that can refuse the file.
  materials = static_cast<Material**>(MemoryManager::alloc(sizeof(Material*) * size_t(ids), MM_HERE));
  for (int32_t i = 0; i < ids; ++i) materials[i] = Material::find(iff.readUint32());
  materialCount = ids;
  iff.exitChunk();
  iff.exitForm();

  vertexCount = count;
  vertices = static_cast<Vector*>(MemoryManager::alloc(sizeof(Vector) * size_t(count + 1), MM_HERE));
  records = static_cast<MorphRecord*>(MemoryManager::alloc(sizeof(MorphRecord) * size_t(count + 1), MM_HERE));
  for (int32_t i = 0; i < count; ++i) {
    const float* e = values + i * kElementFloats;
    MorphRecord& record = records[i];
    record.base = Vector(e[0], e[1], e[2]);
    record.u = e[3];
    record.v = e[4];
    // Storing the difference makes the blend one multiply and add: base x 2 and target x 6 give
    // offset 4, so a morph of 0.25 puts the vertex at 3.
    record.offset = Vector(e[5] - e[0], e[6] - e[1], e[7] - e[2]);
    record.uOffset = e[8] - e[3];
    record.vOffset = e[9] - e[4];
    vertices[i] = record.base;
  }
  MemoryManager::free(values);
}

void EngineConeAppearance::prepareTextures() {
  for (int32_t i = 0; i < materialCount; ++i) {
    if (materials[i] != nullptr) materials[i]->getHandle();
  }
}

// The test for 0 comes before the flag, so a resting cone alternates between 0 and 0.0625 instead
// of stopping. With the flag set it takes 16 calls from 0 to 1, then alternates between 1 and
// 0.9375. The exact comparisons work because 0.0625 is a power of two and its multiples up to 1
// are exact floats. A null flag counts as clear.
void EngineConeAppearance::advanceMorph() {
  if (morph == 0.0f) {
    morph += kMorphStep;
  } else if (afterburner == nullptr || *afterburner == 0) {
    morph -= kMorphStep;
  } else if (morph == 1.0f) {
    morph -= kMorphStep;
  } else {
    morph += kMorphStep;
  }
  morph = morph < 0.0f ? 0.0f : morph > 1.0f ? 1.0f : morph;
}

void EngineConeAppearance::render(Camera* camera, const Xform* world) {
  GL* gl = GL::current();
  if (gl == nullptr || camera == nullptr || world == nullptr || vertexCount == 0 || materialCount == 0) return;
  advanceMorph();
  for (int32_t i = 0; i < vertexCount; ++i) vertices[i] = records[i].base + records[i].offset * morph;
  gl->setTransform(world);
  // Only the low byte of the result is tested. On 0 nothing is popped and the material stays,
  // though the morph has already moved.
  if ((gl->pushVertices(vertices, vertexCount, nullptr, 0) & 0xff) == 0) return;
  Vector eye;
  Vector local;
  camera->getWorld().getPosition(eye);
  // Bringing the eye into the cone's own space lets the culling below use the untransformed
  // vertices.
  world->inverseTransformPoint(eye, local);
  Material* material = materials[materialIndex];
  int32_t* statistics = camera->statisticsBlock();
  for (int32_t t = 0; t + 2 < vertexCount; t += 3) {
    statistics[Camera::kStatFacesConsidered] += 1;
    const Vector& a = vertices[t];
    const Vector& b = vertices[t + 1];
    const Vector& c = vertices[t + 2];
    const Vector n = (c - b).cross(a - b);
    // For a (1,0,0), b (0,0,0), c (0,1,0) the normal is (0,0,-1): an eye at z = -5 gives 5 and
    // draws, one at z = 5 gives -5 and is culled. A triangle without area has a zero normal and is
    // culled too.
    if ((local - b).dot(n) <= 0.0f) {
      statistics[Camera::kStatFacesCulled] += 1;
      continue;
    }
    GLCorner corners[3];
    for (int32_t k = 0; k < 3; ++k) {
      const MorphRecord& r = records[t + k];
      corners[k] = GLCorner{t + k, -1, r.u + morph * r.uOffset, r.v + morph * r.vOffset, 0};
    }
    GLFace face{material, corners, 3, -1, kConeFlags, 0, 0.0f};
    gl->drawFaces(&face, 1);
  }
  gl->popVertices();
  // With 3 materials the index runs 0, 1, 2, 0; the check at the top of render keeps the divisor
  // from being 0.
  materialIndex = (materialIndex + 1) % materialCount;
}
