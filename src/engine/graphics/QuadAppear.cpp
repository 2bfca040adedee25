/*
 * Draws effect appearances as single four-cornered faces on the current GL. A sphere test in
 * getVisible decides whether an appearance is drawn at all; render then sets a transform and hands
 * its corners to drawSquare, which pushes them, draws and pops. Each constructor takes a material
 * reference that the destructor gives back. Memory for quads comes from one shared pool, which has
 * to be installed before the first quad is created.
 */
#include "engine/graphics/QuadAppear.h"

#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/Xform.h"

namespace {

// Null until installPool and again after removePool; the pool functions below test it before use.
constinit MemoryBlockManager* quadPool = nullptr;

// The corner list every square of these kinds draws with.
constexpr GLCorner kSquareCorners[4] = {
    {0, -1, 0.0f, 0.0f, 0}, {1, -1, 1.0f, 0.0f, 0}, {2, -1, 1.0f, 1.0f, 0}, {3, -1, 0.0f, 1.0f, 0}};
// A trail draws its points 1, 2, 3, 0.
constexpr GLCorner kRibbonCorners[4] = {
    {1, -1, 0.0f, 0.0f, 0}, {2, -1, 1.0f, 0.0f, 0}, {3, -1, 1.0f, 1.0f, 0}, {0, -1, 0.0f, 1.0f, 0}};
// The shockwave's square in the object's x-z plane, scaled by its size.
constexpr Vector kShockwaveCorners[4] = {{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};

constexpr uint32_t kSquareFlags = kGLFaceFullBright | kGLFaceOneNormal;
constexpr uint32_t kShockwaveBit = 0x01;

// Pushes the four corners and, when any is in view, draws the square.
void drawSquare(Vector* corners, const GLCorner* cornerList, Material* material, uint32_t flags,
                int32_t translucency) {
  GL* gl = GL::current();
  // When the low byte of the answer is 0 the function leaves without popVertices, so the pop below
  // pairs only with a push that had something in view.
  if (gl == nullptr || (gl->pushVertices(corners, 4, nullptr, 0) & 0xff) == 0) return;
  GLFace face;
  face.material = material;
  face.corners = cornerList;
  face.count = 4;
  face.normal = -1;
  face.flags = flags;
  face.translucency = translucency;
  gl->drawFaces(&face, 1);
  gl->popVertices();
}

Vector positionOf(const Xform& transform) {
  Vector position;
  transform.getPosition(position);
  return position;
}

}  // namespace

// --- CQuadAppear ---

void CQuadAppear::installPool() {
  // A second call keeps the existing pool, and with it the blocks of live quads.
  if (quadPool != nullptr) return;
  quadPool = new (MM_HERE) MemoryBlockManager(kPoolName, int32_t(sizeof(CQuadAppear)), kPoolSize, 1, 1, 0);
}

void CQuadAppear::removePool() {
  delete quadPool;
  // Clearing the pointer lets installPool build a new pool later and turns operator new back into
  // the fatal report.
  quadPool = nullptr;
}

int32_t CQuadAppear::poolUsedCount() { return quadPool != nullptr ? quadPool->getUsedCount() : 0; }

// Because this is noexcept, a null answer makes the new expression skip the constructor and yield
// null. A derived class also allocates here, so one larger than a pool block ends in the same
// report.
void* CQuadAppear::operator new(size_t size) noexcept {
  if (quadPool == nullptr || size > size_t(quadPool->getBlockSize())) {
    Fatal("PB: CQuadAppear - the pool \"%s\" is not installed\n", kPoolName);
    return nullptr;
  }
  return quadPool->alloc();
}

void CQuadAppear::operator delete(void* block) {
  if (block != nullptr && quadPool != nullptr) quadPool->free(block);
}

CQuadAppear::CQuadAppear(int32_t materialId, float sideLength)
    : Appearance(APPEARANCE_QUAD, nullptr, 1.0f), size(sideLength), material(Material::find(uint32_t(materialId))) {}

CQuadAppear::~CQuadAppear() { Material::release(material); }

// The radius is the full side, more than the half diagonal, so the sphere encloses the square
// however it is turned: for size 10 the corners lie about 7.07 from the centre.
Appearance* CQuadAppear::getVisible(Camera* camera, Object* object) {
  return camera->sphereInFrustum(positionOf(object->getWorld()), size, Camera::kAllPlanes) ? this : nullptr;
}

void CQuadAppear::render(Camera* camera, const Xform* world) {
  GL* gl = GL::current();
  if (gl == nullptr) return;
  const float h = size / 2.0f;
  if (orientation == kOwnYAxis || orientation == kUpright) {
    Vector toCamera = positionOf(camera->getWorld()) - positionOf(*world);
    // A camera standing on the quad sees no square.
    if (!toCamera.normalize()) return;
    // Elements 1, 5 and 9 form the matrix column of the object's y axis. kOwnYAxis keeps the
    // square upright along it, while kUpright uses the world's y axis.
    const Vector ownY(world->m[1], world->m[5], world->m[9]);
    Xform facing = *world;
    facing.lookAt(nullptr, orientation == kOwnYAxis ? &ownY : &Vector::unitY, &toCamera, true);
    // The square lies in the local plane z = 0, centred on the object: size 10 gives corners at -5
    // and 5.
    corners[0] = Vector(-h, -h, 0.0f);
    corners[1] = Vector(h, -h, 0.0f);
    corners[2] = Vector(h, h, 0.0f);
    corners[3] = Vector(-h, h, 0.0f);
    gl->setTransform(&facing);
  } else if (orientation == kScreenAligned) {
    Vector p;
    // The centre is taken into camera space and the square built there at one depth, which keeps
    // it parallel to the screen; the camera's own transform then carries it back to the world.
    camera->getWorld().inverseTransformPoint(positionOf(*world), p);
    // These corners wind the opposite way from the branch above. With the same corner list, the
    // texture's first coordinate therefore runs along y here, not along x.
    corners[0] = Vector(p.x - h, p.y - h, p.z);
    corners[1] = Vector(p.x - h, p.y + h, p.z);
    corners[2] = Vector(p.x + h, p.y + h, p.z);
    corners[3] = Vector(p.x + h, p.y - h, p.z);
    gl->setTransform(&camera->getWorld());
  }
  // The translucency value counts only while the translucent switch is set; otherwise 0 is passed.
  drawSquare(corners, kSquareCorners, material, translucent != 0 ? kSquareFlags | kGLTranslucent : kSquareFlags,
             translucent != 0 ? translucency : 0);
}

// --- ShockwaveAppearance ---

ShockwaveAppearance::ShockwaveAppearance(int32_t materialId, float size)
    : Appearance(APPEARANCE_SHOCKWAVE, nullptr, 1.0f),
      growth(size),
      currentSize(size),
      material(Material::find(uint32_t(materialId))) {
  animated = 1;
}

ShockwaveAppearance::~ShockwaveAppearance() { Material::release(material); }

// A first size of 3 gives 3, 6, 9 over two updates. Changing growth alters later steps but not the
// size already reached.
void ShockwaveAppearance::update(float) { currentSize += growth; }

Appearance* ShockwaveAppearance::getVisible(Camera* camera, Object* object) {
  return camera->sphereInFrustum(positionOf(object->getWorld()), currentSize, Camera::kAllPlanes) ? this : nullptr;
}

void ShockwaveAppearance::render(Camera*, const Xform* world) {
  GL* gl = GL::current();
  if (gl == nullptr) return;
  gl->setTransform(world);
  // The corners are rebuilt from the current size each time. That size is half the side, unlike a
  // quad's: 3 spans -3 to 3 in x and z.
  for (int32_t k = 0; k < 4; ++k) corners[k] = kShockwaveCorners[k] * currentSize;
  // The shockwave's own face flags (11): the square's and bit 0.
  const uint32_t flags = kSquareFlags | kShockwaveBit;
  drawSquare(corners, kSquareCorners, material, translucent != 0 ? flags | kGLTranslucent : flags,
             translucent != 0 ? translucency : 0);
}

// --- TrailAppearance ---

TrailAppearance::TrailAppearance(int32_t materialId, float width, float length)
    : Appearance(APPEARANCE_QUAD, nullptr, 1.0f),
      corners{{0.0f, width, 0.0f}, {0.0f, width, length}, {0.0f, -width, length}, {0.0f, -width, 0.0f}},
      material(Material::find(uint32_t(materialId))),
      halfLength(length / 2.0f) {}

TrailAppearance::~TrailAppearance() { Material::release(material); }

Appearance* TrailAppearance::getVisible(Camera* camera, Object* object) {
  Vector forward;
  object->getWorld().getForward(forward);
  // The ribbon starts at the object and runs forward, so the sphere sits halfway along it: a
  // length of 10 puts the centre 5 ahead.
  const Vector centre = positionOf(object->getWorld()) + forward * halfLength;
  return camera->sphereInFrustum(centre, halfLength, Camera::kAllPlanes) ? this : nullptr;
}

void TrailAppearance::render(Camera*, const Xform* world) {
  GL* gl = GL::current();
  if (gl == nullptr) return;
  gl->setTransform(world);
  // The corners were fixed in object space by the constructor and reach width above and below the
  // axis, so width 2 makes a ribbon 4 tall. The corner list starts at the far end, which puts the
  // texture's second coordinate at 0 there and at 1 by the object.
  drawSquare(corners, kRibbonCorners, material, kSquareFlags, 0);
}
