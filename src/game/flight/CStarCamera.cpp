/*
 * Keeps one shared sky for the flight views and draws it behind the world. install builds the
 * stars, colours, sky list and background; addSkyObject, setSkyObject and setBackground then fill
 * in what a sector wants, and remove gives it back. Live cameras form a linked list, so install
 * and remove can attach or detach the sky list whichever came first, camera or module. In a frame,
 * render moves the background to the eye, draws stars and sky elements, and then hands over to
 * Camera::render. The title flag and its timer are shared too, while the title number belongs to
 * the single camera.
 */
#include "game/flight/CStarCamera.h"

#include <climits>
#include <cmath>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/WatchPointer.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Xform.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/String.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/Target.h"

int32_t CStarCamera::starSwitch = 0;
int32_t CStarCamera::cameraNameSwitch = 0;

namespace {

// Plain 8-bit red, green and blue values; install packs them with GL::packRGB into the 16-bit
// pixels that drawStars writes.
constexpr uint8_t kStarRgb[CStarCamera::kStarColorCount][3] = {
    {185, 100, 100}, {170, 130, 130}, {180, 160, 150}, {200, 115, 50},
    {190, 150, 70},  {190, 150, 160}, {150, 170, 190}, {255, 255, 255}};
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// The corner order must match the square built in addSkyObject: corner 0 is at (-50, 50) with
// texture position (0, 0), and corner 2 is at (50, -50) with (1, 1).
constexpr GLCorner kSkyCorners[4] = {
    {0, -1, 0.0f, 0.0f, 0}, {1, -1, 1.0f, 0.0f, 0}, {2, -1, 1.0f, 1.0f, 0}, {3, -1, 0.0f, 1.0f, 0}};

// The corners are offsets from the eye, already turned towards the element's direction, so drawing
// needs no rotation but just the addition of the eye position.
struct SkyElement {
  Material* material;
  Vector corners[4];
};

// Entries of elements and elementObjects with the same index belong together, and those below
// elementCount are in use. The background and the light are also in skyList, through which they
// are destroyed.
struct StarModule {
  bool installed = false;
  Vector* stars = nullptr;
  uint16_t colors[CStarCamera::kStarColorCount] = {};
  SkyElement elements[CStarCamera::kMaxSkyElements] = {};
  // Sky objects are flight objects (planetoids): watched, as they may go.
  WatchPointer* elementObjects[CStarCamera::kMaxSkyElements] = {};
  int32_t elementCount = 0;
  ObjectList* skyList = nullptr;
  Object* background = nullptr;
  AppearanceInstance* backgroundAppearance = nullptr;
  Light* light = nullptr;
  Material* backgroundMaterial = nullptr;
  bool titleShown = false;
  Timer titleTimer;
  LanguageSection* spaceflight = nullptr;
  CStarCamera* cameras = nullptr;
};
// constinit guarantees initialisation before dynamic constructors run, so the camera list head is
// already null when the first camera links itself in.
constinit StarModule module;

LanguageSection* loadSection(const char* file, const char* section) {
  LanguageSection* loaded = LanguageManager::loadSection(file, section, 0, false, false);
  if (loaded == nullptr) Fatal("CStarCamera::install: cannot load language section <%s>.\n", section);
  return loaded;
}

}  // namespace

// A null object, a zero radius and a negative radius all give 1, so a caller may divide by the
// result or use it as a distance.
float viewRadius(const Object* object) {
  const float radius = object != nullptr ? object->getRadius() : -1.0f;
  return radius > 0.0f ? radius : 1.0f;
}

// The object must not be null, unlike in viewRadius.
Vector worldPosition(const Object* object) {
  Vector position;
  object->getWorld().getPosition(position);
  return position;
}

// --- Module ---

void CStarCamera::install() {
  // A second install without a remove first frees the old module state, so the stars and the sky
  // list are not leaked and the cameras do not keep the old list.
  if (module.installed) remove();
  // The texts first: a flight without them cannot show its views' titles.
  loadSection(kTargetIdFile, kTargetIdSection);
  module.spaceflight = loadSection(kSpaceflightFile, kSpaceflightSection);
  module.stars = static_cast<Vector*>(MemoryManager::alloc(sizeof(Vector) * kStarCount, MM_HERE));
  for (int32_t i = 0; i < kStarCount; ++i) {
    // A random unit vector scaled by 1000 puts the star on a sphere around the eye. The field is
    // drawn afresh at each install and stays fixed until the next one.
    module.stars[i].randomUnit();
    module.stars[i] *= kStarDistance;
  }
  for (int32_t i = 0; i < kStarColorCount; ++i)
    module.colors[i] = GL::packRGB(kStarRgb[i][0], kStarRgb[i][1], kStarRgb[i][2]);
  module.elementCount = 0;

  module.skyList = new (MM_HERE) ObjectList(kSkyListCapacity, kSkyListSortKey, false, false, "sky list");
  module.background = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  const char* picture = gameOptions.texturedSpaceBackground;
  module.backgroundAppearance = new (MM_HERE) AppearanceInstance(picture, kBackgroundScale);
  // Far away and unlit by the world: what the engine calls a background is
  // a list drawn before the world lists, with a light of its own.
  module.backgroundAppearance->constantIntensity = 1;
  module.background->setAppearance(module.backgroundAppearance);
  module.background->yaw(kBackgroundYaw);
  module.light = new (MM_HERE) Light(Light::kAmbient, kWhite, 0.0f);
  module.skyList->insert(module.background);
  module.skyList->insert(module.light);
  module.backgroundMaterial = nullptr;

  starSwitch += 1;
  cameraNameSwitch += gameOptions.hideCameraNames != 0 ? -1 : 1;
  module.titleShown = false;
  module.titleTimer = Timer();
  module.installed = true;
  // Cameras made before the install get the sky list here; those made later get it in their
  // constructor.
  for (CStarCamera* camera = module.cameras; camera != nullptr; camera = camera->nextCamera)
    camera->addObjectList(module.skyList);
}

void CStarCamera::remove() {
  if (!module.installed) return;
  // The list must leave the cameras before it is deleted, or they would go on drawing through a
  // dangling pointer.
  for (CStarCamera* camera = module.cameras; camera != nullptr; camera = camera->nextCamera)
    camera->removeObjectList(module.skyList);
  module.skyList->clear(true);
  delete module.skyList;
  module.skyList = nullptr;
  module.background = nullptr;
  module.backgroundAppearance = nullptr;
  module.light = nullptr;
  // Released after the sky list is gone, because the background's appearance refers to this
  // material as its replacement.
  Material::release(module.backgroundMaterial);
  module.backgroundMaterial = nullptr;
  MemoryManager::free(module.stars);
  module.stars = nullptr;
  for (int32_t i = 0; i < module.elementCount; ++i) {
    Material::release(module.elements[i].material);
    module.elements[i].material = nullptr;
    // Deletes the watch pointer itself, not the object it watches; the sky does not own the
    // objects it carries.
    delete module.elementObjects[i];
    module.elementObjects[i] = nullptr;
  }
  module.elementCount = 0;
  module.spaceflight = nullptr;
  module.titleShown = false;
  module.installed = false;
}

bool CStarCamera::isInstalled() { return module.installed; }

bool CStarCamera::addSkyObject(int32_t materialNumber, int32_t, const Vector& direction) {
  if (!module.installed) {
    Warning("CStarCamera::addSkyObject - the star camera is not installed\n");
    return false;
  }
  if (module.elementCount >= kMaxSkyElements) {
    Warning("CStarCamera::addSkyObject - more than %d sky elements: material %d refused\n", kMaxSkyElements,
            materialNumber);
    return false;
  }
  // Sector data: the sky material number must be a material id.
  if (materialNumber < 0 || materialNumber > INT32_MAX - kSkyMaterialOffset) {
    Warning("CStarCamera::addSkyObject - bad sky material number %d refused\n", materialNumber);
    return false;
  }
  if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z)) {
    Warning("CStarCamera::addSkyObject - the direction of sky material %d is not finite: refused\n",
            materialNumber);
    return false;
  }
  SkyElement& element = module.elements[module.elementCount];
  element.material = Material::find(uint32_t(materialNumber + kSkyMaterialOffset));
  // The length of the direction is the distance of the square, so it sets the apparent size: at
  // length 100 the half side of 50 spans about 27 degrees, at length 1000 about 3.
  const float d = std::sqrt(direction.lengthSquared());
  const Vector square[4] = {{-kSkyHalfSide, kSkyHalfSide, d},
                            {kSkyHalfSide, kSkyHalfSide, d},
                            {kSkyHalfSide, -kSkyHalfSide, d},
                            {-kSkyHalfSide, -kSkyHalfSide, d}};
  // The square is built facing along the z axis and then turned by heading and pitch, which brings
  // its centre from (0, 0, d) to the given direction.
  Xform turn;
  turn.rotateY(direction.heading());
  turn.rotateX(direction.pitch());
  for (int32_t i = 0; i < 4; ++i) turn.rotateVector(square[i], element.corners[i]);
  // The count goes up last, once the slot is filled, and setSkyObject relies on it to find the
  // newest element.
  module.elementObjects[module.elementCount] = nullptr;
  module.elementCount += 1;
  return true;
}

// Must follow the addSkyObject call of the element meant to carry the object. A second call for
// the same element replaces the object and reuses the watch pointer.
void CStarCamera::setSkyObject(Object* object) {
  if (module.elementCount == 0) {
    Warning("CStarCamera::setSkyObject - no sky element to carry the object\n");
    return;
  }
  WatchPointer*& carried = module.elementObjects[module.elementCount - 1];
  if (carried == nullptr) carried = new (MM_HERE) WatchPointer;
  carried->set(object);
}

void CStarCamera::setBackground(int32_t materialNumber) {
  if (!module.installed) return;
  Material::release(module.backgroundMaterial);
  module.backgroundMaterial = Material::find(uint32_t(materialNumber));
  // The appearance holds a plain pointer to the material, so it must be updated whenever
  // backgroundMaterial changes.
  module.backgroundAppearance->replacementMaterial = module.backgroundMaterial;
}

bool CStarCamera::isTitleShown() { return module.titleShown; }
const Timer& CStarCamera::getTitleTimer() { return module.titleTimer; }
int32_t CStarCamera::getSkyElementCount() { return module.elementCount; }
// The index is not checked here or in the next two getters: it must lie from 0 to
// getSkyElementCount() - 1.
Material* CStarCamera::getSkyMaterial(int32_t index) { return module.elements[index].material; }
const Vector* CStarCamera::getSkyCorners(int32_t index) { return module.elements[index].corners; }
// Answers null both for an element that was given no object and for one whose watched object has
// gone.
Object* CStarCamera::getSkyElementObject(int32_t index) {
  return module.elementObjects[index] != nullptr ? static_cast<Object*>(module.elementObjects[index]->get()) : nullptr;
}
// Needs an installed module, since the star array exists just between install and remove.
const Vector& CStarCamera::getStar(int32_t index) { return module.stars[index]; }
uint16_t CStarCamera::getStarColor(int32_t index) { return module.colors[index % kStarColorCount]; }
ObjectList* CStarCamera::getSkyList() { return module.skyList; }
Object* CStarCamera::getBackgroundObject() { return module.background; }
Material* CStarCamera::getBackgroundMaterial() { return module.backgroundMaterial; }

// --- Camera ---

CStarCamera::CStarCamera(int32_t listCapacity)
    : Camera(listCapacity), target(new (MM_HERE) Target(nullptr)), nextCamera(module.cameras) {
  // New cameras go to the front of the list; nextCamera has already taken the old head in the
  // initialiser.
  module.cameras = this;
  if (module.installed) addObjectList(module.skyList);
}

CStarCamera::~CStarCamera() {
  // Walking the links rather than the cameras lets the head and a middle entry be unlinked by the
  // same assignment.
  for (CStarCamera** link = &module.cameras; *link != nullptr; link = &(*link)->nextCamera) {
    if (*link == this) {
      *link = nextCamera;
      break;
    }
  }
  if (module.installed) removeObjectList(module.skyList);
  delete target;
}

void CStarCamera::activate() {
  // The flag and timer are shared, so activating another view restarts the full 3 s, and
  // drawMessage then shows the title of the camera it is called on.
  module.titleShown = true;
  module.titleTimer = Timer(kTitleSeconds, Timer::kPeriod);
  Object::activate();
}

void CStarCamera::setViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { Camera::setViewport(x0, y0, x1, y1); }

void CStarCamera::setTarget(Object* object) { target->setTarget(SpaceObject::from(object), false); }

SpaceObject* CStarCamera::getTargetObject() { return target->getTarget(); }

void CStarCamera::drawCentred(const String& text, int32_t y) {
  Font* font = LanguageManager::getFont(kTitleFont, 255, 255, 255);
  if (font == nullptr) return;
  // Centres by the measured width: a text of 200 pixels on a 640 pixel screen starts at x = 220.
  // Without the font nothing is drawn.
  font->putStrAt(text, (GL::getScreenWidth() - font->pixelWidth(text)) / 2, y);
}

void CStarCamera::drawTargetName(const SpaceObject* object) {
  if (cameraNameSwitch <= 0 || object == nullptr) return;
  drawCentred(object->getPrimaryDisplayedVDUId(), GL::getScreenHeight() / 8);
}

void CStarCamera::drawMessage() {
  if (cameraNameSwitch <= 0 || !module.titleShown) return;
  // Time passes just when this is called with the name switch on, so call it once a frame: two
  // calls would halve the display time. With the switch off the countdown stands still.
  module.titleTimer.elapsed += Clock::frameTime();
  if (module.titleTimer.elapsed >= module.titleTimer.period) {
    module.titleTimer.elapsed = 0.0f;
    module.titleShown = false;
    return;
  }
  if (module.spaceflight == nullptr) return;
  if (const String* text = module.spaceflight->getStr(title)) drawCentred(*text, GL::getScreenHeight() / 16);
}

bool CStarCamera::render(bool flag) {
  const Vector eye = worldPosition(this);
  if (module.background != nullptr) {
    Xform& place = module.background->localTransform();
    // Elements 3, 7 and 11 hold the position, so the yaw set at install is kept. Following the eye
    // keeps the background from coming closer as the camera moves.
    place.m[3] = eye.x;
    place.m[7] = eye.y;
    place.m[11] = eye.z;
    module.background->updateWorldTransform();
  }
  if (flag) makeCurrent();
  if (starSwitch > 0 && module.installed) {
    drawStars();
    drawSkyElements();
  }
  // Passes false because makeCurrent has already been called above if it was asked for. The sky is
  // drawn before this call so that the world is painted over it.
  return Camera::render(false);
}

void CStarCamera::drawStars() {
  GL* gl = GL::current();
  if (gl == nullptr) return;
  const Vector eye = worldPosition(this);
  const ClipRect* clip = GL::clipRect();
  const int32_t count = reducedStars ? kReducedStarCount : kStarCount;
  const int32_t side = reducedStars ? 1 : 2;
  for (int32_t i = 0; i < count; ++i) {
    int32_t x = 0;
    int32_t y = 0;
    // Adding the eye to the star's offset cancels the camera's movement: stars shift on the screen
    // when the camera turns, not when it travels.
    if (!projectToScreen(eye + module.stars[i], &x, &y, false, false)) continue;
    // The whole block inside the clip rectangle, so no pixel leaves it.
    if (clip != nullptr && (!clip->contains(x, y) || !clip->contains(x + side - 1, y + side - 1))) continue;
    // The colours repeat every eight stars, so stars 0, 8 and 16 share one.
    const uint16_t pixel = module.colors[i % kStarColorCount];
    for (int32_t dy = 0; dy < side; ++dy)
      for (int32_t dx = 0; dx < side; ++dx) gl->putPixel(x + dx, y + dy, pixel);
  }
}

void CStarCamera::drawSkyElements() {
  if (module.elementCount == 0) return;
  const Vector eye = worldPosition(this);
  GL* gl = GL::current();
  if (gl != nullptr) {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    getViewport(&x0, &y0, &x1, &y1);
    gl->begin3d(false, x0, y0, x1, y1);
    // The corners are already world coordinates, hence the identity transform.
    gl->setTransform(&Xform::identity);
  }
  for (int32_t i = 0; i < module.elementCount; ++i) {
    const SkyElement& element = module.elements[i];
    Vector corners[4];
    Vector centre;
    for (int32_t c = 0; c < 4; ++c) {
      corners[c] = eye + element.corners[c];
      centre += element.corners[c];
    }
    // The mean of the four corner offsets is the element's direction vector, so the carried object
    // sits at the eye plus that direction.
    centre *= 0.25f;
    centre += eye;
    if (gl != nullptr && (gl->pushVertices(corners, 4, nullptr, 0) & 0xff) != 0) {
      GLFace face;
      face.material = element.material;
      face.corners = kSkyCorners;
      face.count = 4;
      face.normal = -1;
      face.flags = kGLFaceFullBright | kGLFaceOneNormal;
      gl->drawFaces(&face, 1);
      gl->popVertices();
    }
    // Runs even without a GL or when the square was not drawn, so the carried object keeps
    // following the eye.
    if (Object* carried = getSkyElementObject(i)) {
      Xform& place = carried->localTransform();
      place.m[3] = centre.x;
      place.m[7] = centre.y;
      place.m[11] = centre.z;
      carried->updateWorldTransform();
    }
  }
  if (gl != nullptr) gl->end3d();
}
