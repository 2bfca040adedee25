/*
 * Draws a wrapped, possibly shared appearance with options that belong to a single object. The
 * caller first asks getVisible, which stores the wrapped appearance's choice in visible, and then
 * calls render, which draws whatever was stored. A mesh goes through drawMesh face by face, and
 * through drawClipped when a clip plane is set, while other appearance types just receive the
 * render call. The corner and point buffers are file-wide scratch space refilled for each face, so
 * two draws must not overlap.
 */
#include "engine/graphics/AppearanceInstance.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshAppear.h"

namespace {

// The flags of a clipped face: full bright and one normal, translucent too
// when the instance is.
constexpr uint32_t kClippedFlags = kGLFaceFullBright | kGLFaceOneNormal;

// Null counts as switched on; only a pointer to a zero byte suppresses optional effects.
constinit const uint8_t* effectSwitch = nullptr;

// The corners of the face being drawn, and the clipped polygon's corners and
// points.
constinit GLCorner corners[MeshAppear::kMaxCorners] = {};
constinit GLCorner clippedCorners[MeshAppear::kMaxCorners] = {};
constinit Vector clippedPoints[MeshAppear::kMaxCorners] = {};

}  // namespace

// Keeps the pointer, not the value, so the byte must outlive its use here, and a change to it
// takes effect at the next render.
void AppearanceInstance::setEffectSwitch(const uint8_t* on) { effectSwitch = on; }

AppearanceInstance::AppearanceInstance(const char* appearanceName, float appearanceScale)
    : Appearance(APPEARANCE_INSTANCE, nullptr, 1.0f) {
  wrapped = loadNamed(appearanceName, appearanceScale, true);
  if (wrapped != nullptr) {
    animated = wrapped->isAnimated() ? 1 : 0;
    // The base versions are named explicitly because this class's own overrides ignore the call.
    Appearance::setHardpoints(wrapped->getHardpoints());
    Appearance::setExtents(wrapped->getExtents());
  }
}

AppearanceInstance::~AppearanceInstance() { release(wrapped); }

void AppearanceInstance::update(float seconds) {
  if (wrapped != nullptr && wrapped->isAnimated()) wrapped->update(seconds);
}

void AppearanceInstance::setHardpoints(HardpointList*) {}

void AppearanceInstance::setExtents(ExtentTree*) {}

void AppearanceInstance::prepareTextures() {
  if (wrapped != nullptr) wrapped->prepareTextures();
}

// Answers with the instance rather than the wrapped choice, so that the caller's render comes back
// here and the options apply.
Appearance* AppearanceInstance::getVisible(Camera* camera, Object* object) {
  visible = wrapped != nullptr ? wrapped->getVisible(camera, object) : nullptr;
  return visible != nullptr ? this : nullptr;
}

void AppearanceInstance::setClipPlane(const Vector& normal, float d) {
  clip = 1;
  clipNormal = normal;
  // This point lies on the plane only for a unit normal: normal (0, 1, 0) with d = -5 gives (0, 5,
  // 0), and y >= 5 is kept.
  clipPoint = normal * -d;
}

void AppearanceInstance::render(Camera* camera, const Xform* world) {
  if (optionalEffect && effectSwitch != nullptr && *effectSwitch == 0) return;
  if (visible == nullptr || camera == nullptr || world == nullptr) return;
  // Only meshes honour the options; for other types the clip plane, wireframe and translucency
  // have no effect.
  if (visible->getType() != APPEARANCE_MESH) {
    visible->render(camera, world);
    return;
  }
  auto* mesh = static_cast<MeshAppear*>(visible);
  // endDraw is called only after a beginDraw that succeeded.
  if (!mesh->beginDraw(world)) return;
  // Wireframe takes precedence over every option that drawMesh handles.
  if (wireframe)
    mesh->drawWireframe(wireframeColor);
  else
    drawMesh(camera, world, mesh);
  mesh->endDraw();
}

void AppearanceInstance::drawMesh(Camera* camera, const Xform* world, MeshAppear* mesh) {
  GL* gl = GL::current();
  if (gl == nullptr) return;
  if (!GL::in3d) GL::failMode();
  if (clip) {
    // The plane is moved into object space once per draw, so the mesh's vertices can be tested
    // without transforming each one.
    world->inverseRotateVector(clipNormal, planeNormal);
    Vector point;
    world->inverseTransformPoint(clipPoint, point);
    planeDistance = -planeNormal.dot(point);
  }
  statistics = camera->statisticsBlock();
  const float* dots = mesh->dotTable(camera, world);
  const int32_t clampedTranslucency = std::clamp(translucency, 0, 255);
  const MeshFace* faces = mesh->getFaces();
  for (int32_t i = 0; i < mesh->getFaceCount(); ++i) {
    const MeshFace& face = faces[i];
    statistics[Camera::kStatFacesConsidered] += 1;
    // This call also fills corners, which the rest of the loop body reads.
    if (!mesh->facing(face, dots, corners, statistics)) continue;
    Material* material = replacementMaterial != nullptr ? replacementMaterial : face.material;
    if (clip) {
      drawClipped(*mesh, corners, face.count, material);
      continue;
    }
    GLFace glFace{material, corners, face.count, face.normal, face.flags, 0, 0.0f};
    if (translucent) {
      glFace.flags |= kGLTranslucent;
      glFace.translucency = clampedTranslucency;
    }
    // Only faces the mesh marks full bright are changed; the others keep their own lighting.
    if (constantIntensity && (face.flags & kGLFaceFullBright)) {
      // The rasterizer tests full bright first: a face lit by a constant
      // intensity must not keep that flag.
      glFace.flags = (glFace.flags & ~kGLFaceFullBright) | kGLFaceConstantIntensity;
      const Vector& first = mesh->getVertices()[face.corners[0].vertex];
      // One corner decides for the whole face: with intensities {1.0, 0.5}, a first corner at z =
      // 0 gives 0.5.
      glFace.intensity = first.z > 0.0f ? intensity[0] : intensity[1];
    }
    gl->drawFaces(&glFace, 1);
  }
}

void AppearanceInstance::drawClipped(const MeshAppear& mesh, const GLCorner* faceCorners, int32_t count,
                                     Material* material) {
  if (count <= 0) return;
  const Vector* vertices = mesh.getVertices();
  int32_t written = 0;
  // Starting from the last corner makes the first pass handle the closing edge of the polygon.
  const GLCorner* previous = &faceCorners[count - 1];
  float dPrevious = planeNormal.dot(vertices[previous->vertex]) + planeDistance;
  for (int32_t k = 0; k < count; ++k) {
    const GLCorner* current = &faceCorners[k];
    const Vector& here = vertices[current->vertex];
    const float d = planeNormal.dot(here) + planeDistance;
    statistics[Camera::kStatCornersClipped] += 1;
    // Strictly opposite signs mean the edge crosses the plane. A corner exactly on it gives a
    // product of 0 and is added once, by the test below.
    if (dPrevious * d < 0.0f) {
      // A 17th corner does not fit the rasterizer's face: the face is dropped.
      if (written >= MeshAppear::kMaxCorners) return;
      const Vector& from = vertices[previous->vertex];
      // The fraction of the way from the previous corner to this one: distances 3 and -1 give 3 /
      // (1 + 3) = 0.75. The divisor cannot be 0, as the signs differ.
      const float t = std::fabs(dPrevious) / (std::fabs(d) + std::fabs(dPrevious));
      clippedPoints[written] = from + (here - from) * t;
      // The corner's index counts within the pushed batch, not within the mesh's vertices, so
      // points and corners must be written in step.
      clippedCorners[written] = GLCorner{written, -1, previous->u + (current->u - previous->u) * t,
                                         previous->v + (current->v - previous->v) * t, 0};
      ++written;
    }
    if (d >= 0.0f) {
      if (written >= MeshAppear::kMaxCorners) return;
      clippedPoints[written] = here;
      clippedCorners[written] = GLCorner{written, -1, current->u, current->v, 0};
      ++written;
    }
    previous = current;
    dPrevious = d;
  }
  // A face wholly on the dropped side ends with no corners, and fewer than three make no polygon.
  if (written < 3) return;
  GL* gl = GL::current();
  // Only the low byte of the result tells success, and the pop below must match a push that
  // succeeded.
  if ((gl->pushVertices(clippedPoints, written, nullptr, 0) & 0xff) == 0) return;
  GLFace glFace{material, clippedCorners, written, -1, kClippedFlags, 0, 0.0f};
  if (translucent) {
    glFace.flags |= kGLTranslucent;
    glFace.translucency = std::clamp(translucency, 0, 255);
  }
  gl->drawFaces(&glFace, 1);
  gl->popVertices();
}
