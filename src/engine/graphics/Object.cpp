/*
 * Builds and runs a scene tree. Each object holds a linked list of child nodes, and drawing,
 * stepping, hit tests and transform updates all recurse through that list from the object they
 * start at. Scene files enter through a loader chosen by form tag, which constructs the object
 * first and then fills it from chunks, so a missing chunk leaves the constructed value.
 * Controllers are reached through one program-wide table of function pointers, which must be
 * installed before the first controller is bound. The id counter is shared by all objects in the
 * same way.
 */
#include "engine/graphics/Object.h"

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/ExtentTree.h"
#include "engine/graphics/Light.h"

uint32_t Object::nextId = 1;

namespace {

constexpr uint32_t kObjectChunk = iffTag("OBJ ");
constexpr uint32_t kObjectForm = iffTag("OBJE");
constexpr uint32_t kLightForm = iffTag("LGHT");
constexpr uint32_t kIdChunk = iffTag("UID ");
constexpr uint32_t kPositionChunk = iffTag("POS ");
constexpr uint32_t kListChunk = iffTag("LIST");
constexpr uint32_t kOrientationChunk = iffTag("YPR ");
constexpr uint32_t kNameChunk = iffTag("NAME");
constexpr uint32_t kAppearanceChunk = iffTag("APPR");
constexpr uint32_t kTypeChunk = iffTag("TYPE");
constexpr uint32_t kColorChunk = iffTag("COLR");
constexpr int32_t kDefaultLightKind = 5;
constexpr float kThird = 0.33333334f;

// The rest of the entered chunk as a NUL-terminated heap text.
char* readRest(Iff& iff) {
  const int32_t length = iff.getChunkBytesLeft();
  // The extra byte holds the terminator, so an empty chunk gives an empty text and only a failed
  // allocation gives null. The caller frees the result.
  char* text = static_cast<char*>(MemoryManager::alloc(size_t(length) + 1, MM_HERE));
  if (text == nullptr) return nullptr;
  if (length > 0) iff.readBytes(length, text);
  text[length] = 0;
  return text;
}

Object* loadPlainObject(Iff& iff) {
  // The id 0 draws a number from the counter; a UID chunk in the form then replaces it.
  Object* object = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  object->loadObjectForm(iff);
  return object;
}

Object* loadLight(Iff& iff) {
  Light* light = new (MM_HERE) Light(kDefaultLightKind);
  light->loadObjectForm(iff);
  // The light's own form is sought only after the common object part has been read and left. When
  // it is absent the light keeps the kind and colour from its construction.
  if (iff.seek(kLightForm, Iff::kFormOnly | Iff::kEnter)) {
    if (iff.seek(kTypeChunk, Iff::kChunkOnly | Iff::kEnter)) {
      light->setKind(iff.readInt32());
      iff.exitChunk();
    }
    if (iff.seek(kColorChunk, Iff::kChunkOnly | Iff::kEnter)) {
      float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      // The number of four-byte values picks the layout. One value fills all four components;
      // three give the fourth as their mean, so 0.2, 0.4 and 0.6 yield about 0.4; four are taken
      // as they stand. With any other count the zeros above are what the light receives.
      switch (iff.getChunkElementCount(4)) {
        case 1:
          color[0] = color[1] = color[2] = color[3] = iff.readFloat();
          break;
        case 3:
          color[0] = iff.readFloat();
          color[1] = iff.readFloat();
          color[2] = iff.readFloat();
          color[3] = (color[0] + color[1] + color[2]) * kThird;
          break;
        case 4:
          for (float& word : color) word = iff.readFloat();
          break;
        default:
          break;
      }
      light->setColor(color);
      iff.exitChunk();
    }
    iff.exitForm();
  }
  return light;
}

}  // namespace

SceneObjectLoader createSceneObject(uint32_t tag) {
  if (tag == kObjectForm) return loadPlainObject;
  if (tag == kLightForm) return loadLight;
  return nullptr;
}

SceneObjectLoader Object::create(uint32_t tag) { return createSceneObject(tag); }

namespace {

// Constant initialisation sets this to null before any dynamic initialiser runs, so a table
// installed during start-up is not overwritten afterwards.
constinit const Object::ControlHooks* controlHooks = nullptr;

// Only a made Control can be handed to an object, and making one installs
// the hooks: their absence is a fault of the program.
const Object::ControlHooks* hooks() {
  if (controlHooks == nullptr) Fatal("PB: Object - a controller without its control hooks\n");
  return controlHooks;
}

}  // namespace

// Only the pointer is kept, so the table must outlive every object that holds a controller.
void Object::setControlHooks(const ControlHooks* newHooks) { controlHooks = newHooks; }

// Living objects keep their ids, so a survivor needs a new one from takeNextId if it must not
// share a number with an object made later.
void Object::resetIdCounter() { nextId = 1; }

uint32_t Object::takeNextId() { return nextId++; }

// Pointing local at the object's own world member marks it as a root: writing one is writing the
// other. A non-zero id is used as given and does not advance the counter. The controller receives
// this object before any subclass constructor has run, so virtual calls made on it at that moment
// reach the versions of this class.
Object::Object(int32_t objectType, const char* appearanceName, Control* newController, uint32_t objectId)
    : type(objectType), id(objectId), local(&world) {
  if (id == 0) id = nextId++;
  if (appearanceName != nullptr) setAppearanceByName(appearanceName, 1.0f);
  if (newController != nullptr) setControl(newController);
}

Object::~Object() {
  // Each child unlinks itself from this object as it goes.
  while (children != nullptr) delete children->child;
  // For a child this also frees its separate local transform, through removeChild; a root has none
  // and nothing happens.
  detach();
  Appearance::release(appearance);
  appearance = nullptr;
  if (controller != nullptr) hooks()->destroy(controller);
  controller = nullptr;
  MemoryManager::free(name);
  name = nullptr;
  if (watched) WatchPointer::objectDeleted(this);
}

Object* Object::asType(int32_t code) { return code == OBJECT_PLAIN ? this : nullptr; }

bool Object::isType(int32_t code) { return asType(code) != nullptr; }

void Object::activate() { active = 1; }

void Object::deactivate() { active = 0; }

void Object::setName(const char* text) {
  MemoryManager::free(name);
  name = strDup(text);
}

// Children are still visited when this object has no appearance or getVisible gives null, so a
// bare object can group visible ones. The renderWithParent mark matters only on this path; render,
// beginFrame and stepping go to every child.
void Object::addToCamera(Camera* camera) {
  if (camera == nullptr || this == camera->getIgnoredObject()) return;
  if (appearance != nullptr) {
    Appearance* visible = appearance->getVisible(camera, this);
    if (visible != nullptr) camera->addObject(this, visible);
  }
  for (ChildNode* node = children; node != nullptr; node = node->next)
    if (node->renderWithParent) node->child->addToCamera(camera);
}

bool Object::render(bool) {
  bool any = false;
  for (ChildNode* node = children; node != nullptr; node = node->next)
    if (node->child->render(true)) any = true;
  return any;
}

void Object::beginFrame(float dt) {
  for (ChildNode* node = children; node != nullptr; node = node->next) node->child->beginFrame(dt);
}

// The child's own active flag is not consulted: the mode chosen for this object decides which of
// the two calls each child gets.
void Object::alterChildren(float dt, bool activeStep) {
  ChildNode* node = children;
  while (node != nullptr) {
    // The child may be destroyed (and its node freed) below.
    ChildNode* following = node->next;
    Object* child = node->child;
    const bool keep = activeStep ? child->alter(dt) : child->inactiveAlter(dt);
    // Deletion makes the child detach itself, which frees node. The saved neighbour must still be
    // linked when the loop reaches it, so a child's step may end that child but must not remove
    // its next sibling.
    if (!keep) delete child;
    node = following;
  }
}

// The appearance is not updated here, so its animation stands still while only inactive steps
// arrive.
bool Object::inactiveAlter(float dt) {
  alterChildren(dt, false);
  return true;
}

// This version answers true in every case, so only an override can ask the caller to destroy the
// object.
bool Object::alter(float dt) {
  if (appearance != nullptr && appearance->isAnimated()) appearance->update(dt);
  alterChildren(dt, true);
  return true;
}

int32_t Object::hitTest(CollisionQuery* query) {
  for (ChildNode* node = children; node != nullptr; node = node->next) {
    const int32_t result = node->child->hitTest(query);
    // Only the low byte decides, but the whole value is passed up: 0x0301 is returned in full,
    // while 0x0300 counts as no hit and the search goes on.
    if ((result & 0xff) != 0) return result;
  }
  return 0;
}

void Object::save(Iff& iff, bool asChunk) {
  if (asChunk) iff.insertChunk(kObjectChunk, nullptr, 0);
  float values[12];
  // For a child this is the placement relative to its parent. The world transform is not written,
  // because load computes it again from the parent.
  local->copyTo(values);
  iff.insertChunkData(values, Iff::kTransformSize);
  if (controller != nullptr) hooks()->save(controller, iff);
}

bool Object::load(Iff& iff, bool asChunk) {
  if (asChunk && !iff.seek(kObjectChunk, Iff::kChunkOnly | Iff::kEnter)) return false;
  // For a root this fills the world transform directly, as both are one storage; the refresh below
  // then has only the children to bring up to date.
  const bool read = iff.readTransformArray(1, local) != nullptr;
  if (asChunk) iff.exitChunk();
  updateWorldTransform();
  return read;
}

void Object::onCollision(Object*, const Vector*) {}

void Object::emptyHook(intptr_t, intptr_t) {}

// The object takes a reference of its own. The new appearance is referenced before the old one is
// released, so one that was kept alive only through the old one survives the change.
void Object::setAppearance(Appearance* newAppearance) {
  if (newAppearance == appearance) return;
  Appearance::addRef(newAppearance);
  Appearance::release(appearance);
  appearance = newAppearance;
}

void Object::setAppearanceByName(const char* appearanceName, float scale) {
  setAppearance(Appearance::loadNamed(appearanceName, scale, false));
}

// Binding the same controller again must do nothing, since it would otherwise be destroyed and
// then bound. Null destroys the present controller and leaves the object without one.
void Object::setControl(Control* newController) {
  if (newController == controller) return;
  if (controller != nullptr) hooks()->destroy(controller);
  controller = newController;
  if (controller != nullptr) hooks()->setOwner(controller, this);
}

void Object::notifyControl(float value) {
  if (controller != nullptr) hooks()->think(controller, value);
}

// The walk holds the address of the pointer that leads to each node, so removing the head needs no
// special case. Only the node is freed; the child's parent and local pointers are left for
// removeChild to put right.
bool Object::unlinkChild(Object* child) {
  for (ChildNode** link = &children; *link != nullptr; link = &(*link)->next) {
    if ((*link)->child == child) {
      ChildNode* node = *link;
      *link = node->next;
      delete node;
      return true;
    }
  }
  return false;
}

void Object::addChild(Object* child, bool renderWithParent) {
  if (child == nullptr || child->parent == this) return;
  // Detaching first makes the child a root again and frees the local transform it held under the
  // former parent, before a new one is assigned below.
  if (child->parent != nullptr) child->detach();
  children = new (MM_HERE) ChildNode{child, children, uint8_t(renderWithParent ? 1 : 0)};
  child->parent = this;
  // The former world placement becomes the placement relative to this object.
  child->local = new (MM_HERE) Xform(child->world);
  // With unrotated objects, a child at world x 10 added to a parent at x 100 gets local x 10 and
  // now stands at world x 110.
  child->updateWorldTransform();
}

void Object::removeChild(Object* child) {
  if (child == nullptr || child->parent != this) return;
  unlinkChild(child);
  child->parent = nullptr;
  // The relative placement is dropped and local names the world storage again, which still holds
  // the last computed position. The child itself is not destroyed, and from here on no parent will
  // do it.
  delete child->local;
  child->local = &child->world;
}

void Object::detach() {
  if (parent != nullptr) parent->removeChild(this);
}

void Object::updateWorldTransform() {
  // A root skips this because its local transform already is its world transform. The product must
  // be ready before the loop, since every child multiplies by it.
  if (parent != nullptr) world.multiply(parent->world, *local);
  for (ChildNode* node = children; node != nullptr; node = node->next) node->child->updateWorldTransform();
}

// The offset runs along the object's own axes and is turned by the local rotation first. The
// translation lies in m[3], m[7] and m[11], so with no rotation an offset of (0, 0, 5) adds 5 to
// m[11].
void Object::moveBy(const Vector& offset) {
  Vector rotated;
  local->rotateVector(offset, rotated);
  local->m[3] += rotated.x;
  local->m[7] += rotated.y;
  local->m[11] += rotated.z;
  updateWorldTransform();
}

void Object::move(float x, float y, float z) { moveBy(Vector(x, y, z)); }

void Object::resetOrientation() {
  // Only the rotation part is written: row 1 covers m[4] to m[6] and leaves the translation in
  // m[7] alone. An exact identity carries no rounding error, so the count starts over.
  for (int32_t row = 0; row < 3; ++row)
    for (int32_t column = 0; column < 3; ++column) local->m[row * 4 + column] = row == column ? 1.0f : 0.0f;
  rotationCount = 0;
  updateWorldTransform();
}

void Object::lookAt(const Vector* xAxis, const Vector* yAxis, const Vector* zAxis) {
  local->lookAt(xAxis, yAxis, zAxis, true);
  updateWorldTransform();
}

// Repeated rotations gather rounding error that skews the axes, so every 255th one squares them up
// again. A rotate call with three non-zero angles counts three times and gets there after 85
// calls.
void Object::countRotation() {
  rotationCount += 1;
  if (rotationCount >= kRotationsPerOrthonormalize) {
    local->orthonormalize();
    rotationCount = 0;
  }
}

// The order yaw, pitch, roll is part of the result, since rotations about different axes do not
// commute. A zero angle is neither applied nor counted, and the world transforms are refreshed
// once for all three.
void Object::rotate(float yawAngle, float pitchAngle, float rollAngle) {
  if (yawAngle != 0.0f) {
    local->rotateY(yawAngle);
    countRotation();
  }
  if (pitchAngle != 0.0f) {
    local->rotateX(pitchAngle);
    countRotation();
  }
  if (rollAngle != 0.0f) {
    local->rotateZ(rollAngle);
    countRotation();
  }
  updateWorldTransform();
}

// Starting from the identity makes the angles absolute, where rotate adds to the present
// orientation. The world transforms are stale until the rotate call at the end refreshes them.
void Object::setOrientation(float yawAngle, float pitchAngle, float rollAngle) {
  for (int32_t row = 0; row < 3; ++row)
    for (int32_t column = 0; column < 3; ++column) local->m[row * 4 + column] = row == column ? 1.0f : 0.0f;
  rotationCount = 0;
  rotate(yawAngle, pitchAngle, rollAngle);
}

void Object::yaw(float angle) {
  local->rotateY(angle);
  countRotation();
  updateWorldTransform();
}

void Object::pitch(float angle) {
  local->rotateX(angle);
  countRotation();
  updateWorldTransform();
}

void Object::roll(float angle) {
  local->rotateZ(angle);
  countRotation();
  updateWorldTransform();
}

float Object::getRadius() const {
  ExtentTree* tree = getExtent();
  return tree != nullptr ? tree->radius : -1.0f;
}

// The reference points into the extent tree or at the shared zero vector, so copy the value if it
// must outlast the appearance.
const Vector& Object::getCenter() const {
  ExtentTree* tree = getExtent();
  return tree != nullptr ? tree->center : Vector::zero;
}

ExtentTree* Object::getExtent() const { return appearance != nullptr ? appearance->getExtents() : nullptr; }

int32_t Object::getChildCount() const {
  int32_t count = 0;
  for (ChildNode* node = children; node != nullptr; node = node->next) ++count;
  return count;
}

// An index at or past the end gives null. Each call walks from the head, so visiting all children
// by index takes quadratic time.
Object* Object::getChild(int32_t index) const {
  ChildNode* node = children;
  for (int32_t i = 0; node != nullptr && i < index; ++i) node = node->next;
  return node != nullptr ? node->child : nullptr;
}

void Object::loadObjectForm(Iff& iff) {
  if (!iff.seek(kObjectForm, Iff::kQuiet | Iff::kFormOnly | Iff::kEnter)) return;
  // Each chunk is looked for from the position onwards, so the first five
  // are found only in this order.
  if (iff.seek(kIdChunk, Iff::kChunkOnly | Iff::kEnter)) {
    id = uint32_t(iff.readInt32());
    iff.exitChunk();
  }
  if (iff.seek(kPositionChunk, Iff::kChunkOnly | Iff::kEnter)) {
    local->m[3] = iff.readFloat();
    local->m[7] = iff.readFloat();
    local->m[11] = iff.readFloat();
    iff.exitChunk();
    updateWorldTransform();
  }
  if (iff.seek(kListChunk, Iff::kChunkOnly | Iff::kEnter)) {
    listIndex = iff.readInt32();
    iff.exitChunk();
  }
  if (iff.seek(kOrientationChunk, Iff::kChunkOnly | Iff::kEnter)) {
    const float yawAngle = iff.readFloat();
    const float pitchAngle = iff.readFloat();
    const float rollAngle = iff.readFloat();
    iff.exitChunk();
    // The angles are added to the orientation the object already has, and this call also refreshes
    // the world transforms.
    rotate(yawAngle, pitchAngle, rollAngle);
  }
  if (iff.seek(kNameChunk, Iff::kChunkOnly | Iff::kEnter)) {
    char* text = readRest(iff);
    iff.exitChunk();
    // setName keeps a copy of its own, so the buffer is freed here.
    setName(text);
    MemoryManager::free(text);
  }
  // The rewind lets this chunk stand anywhere in the form.
  if (iff.seek(kAppearanceChunk, Iff::kRewind | Iff::kChunkOnly | Iff::kEnter)) {
    char* text = readRest(iff);
    iff.exitChunk();
    setAppearanceByName(text, 1.0f);
    MemoryManager::free(text);
  }
  iff.exitForm();
}
