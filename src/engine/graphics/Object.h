// Object: the base of everything that stands in a 3D scene (cameras, lights,
// every flight object, briefing objects). It carries a type code, an id, a
// name, one reference on an Appearance, an owned controller, a parent with
// children, and a local and a world Xform.
//
// Rules callers rely on:
// - A root object's local and world transform are the same storage; a
//   child's world transform is always parent world x child local, refreshed
//   by every operation that changes a local transform and passed on down the
//   tree.
// - A child belongs to its parent: destroying the parent destroys it.
// - Ids come from the constructor, or, when that is 0, from one program-wide
//   counter starting at 1.
// - The destructor clears every WatchPointer to the object (unless its
//   watched flag was cleared).
// - Scene objects are read from mission sector files through the factory
//   createSceneObject ("OBJE" plain objects, "LGHT" lights).
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Xform.h"

class Appearance;
class Camera;
class Control;
class ExtentTree;
class Iff;
struct CollisionQuery;
class Object;

// The scene-object loader of a form type (see createSceneObject).
using SceneObjectLoader = Object* (*)(Iff& iff);

// Type codes of scene objects.
enum ObjectType : int32_t {
  OBJECT_PLAIN = 1,
  OBJECT_CAMERA = 2,
  OBJECT_LIGHT = 3,
};

class Object {
 public:
  // Incremental rotations between two re-orthonormalisations.
  static constexpr int32_t kRotationsPerOrthonormalize = 255;

  // A given appearance name is loaded at scale 1.0; a given controller is
  // bound as by setControl.
  Object(int32_t type, const char* appearanceName, Control* controller, uint32_t id);

  virtual ~Object();
  // This object when the code is its class's query code (1 for Object), else
  // null; subclasses answer their own code and defer to their base.
  virtual Object* asType(int32_t code);
  virtual bool isType(int32_t code);
  virtual void activate();
  virtual void deactivate();
  // Copies the text (null leaves no name).
  virtual void setName(const char* text);
  // Offers what to draw to the camera: the appearance's choice for this
  // camera and object, then the children drawn with the parent. The
  // camera's ignored object offers nothing, not even its children.
  virtual void addToCamera(Camera* camera);
  // Renders every child; true when any child did.
  virtual bool render(bool flag);
  virtual void beginFrame(float dt);
  // Passes the step on to the children, destroying each that answers false.
  virtual bool inactiveAlter(float dt);
  // Updates an animated appearance, then the children as inactiveAlter does.
  virtual bool alter(float dt);
  // The first child result whose low byte is non-zero, else 0.
  virtual int32_t hitTest(CollisionQuery* query);
  // Appends the local transform (48 bytes; in a chunk "OBJ " of its own when
  // asChunk), then the controller's part.
  virtual void save(Iff& iff, bool asChunk);
  // Reads the local transform back; false when it was not there.
  virtual bool load(Iff& iff, bool asChunk);
  virtual void onCollision(Object* other, const Vector* contact);
  virtual void emptyHook(intptr_t first, intptr_t second);

  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  void setAppearance(Appearance* appearance);
  void setAppearanceByName(const char* name, float scale);
  // Destroys the old controller and binds the new one (SetOwner).
  void setControl(Control* controller);
  // The controller is a flight Control, which lives above the engine: the
  // object reaches it only through these hooks. The Control class installs
  // them when a control is made, so an object that holds a controller always
  // has them.
  struct ControlHooks {
    void (*destroy)(Control* control);
    void (*setOwner)(Control* control, Object* owner);
    void (*think)(Control* control, float value);
    void (*save)(Control* control, Iff& iff);
  };
  static void setControlHooks(const ControlHooks* hooks);
  // The scene-object id counter: a new mission starts it again at 1, and a
  // persistent object carried into a new mission takes a fresh id.
  static void resetIdCounter();
  static uint32_t takeNextId();
  void notifyControl(float value);

  void addChild(Object* child, bool renderWithParent);
  // The child keeps its place in the world.
  void removeChild(Object* child);
  void detach();
  void updateWorldTransform();

  // Motion of the local transform; each refreshes the world transforms.
  void moveBy(const Vector& offset);
  void move(float x, float y, float z);
  void resetOrientation();
  // The three axes of the local rotation (one may be null), orthonormalised.
  void lookAt(const Vector* xAxis, const Vector* yAxis, const Vector* zAxis);
  void setOrientation(float yawAngle, float pitchAngle, float rollAngle);
  void rotate(float yawAngle, float pitchAngle, float rollAngle);
  void yaw(float angle);
  void pitch(float angle);
  void roll(float angle);

  // The appearance's extent sphere: -1.0 and the zero vector without one.
  float getRadius() const;
  const Vector& getCenter() const;
  ExtentTree* getExtent() const;

  // The common part of a scene object's form: FORM "OBJE" with UID, POS,
  // LIST, YPR, NAME (in this order) and APPR.
  void loadObjectForm(Iff& iff);
  // createSceneObject.
  static SceneObjectLoader create(uint32_t tag);

  int32_t getObjectType() const { return type; }
  uint32_t getId() const { return id; }
  void setId(uint32_t newId) { id = newId; }
  int32_t getListIndex() const { return listIndex; }
  // The flight classes' constructors name their own world list.
  void setListIndex(int32_t index) { listIndex = index; }
  bool isActive() const { return active != 0; }
  void setWatched(bool value) { watched = value ? 1 : 0; }
  const char* getName() const { return name; }
  Appearance* getAppearance() const { return appearance; }
  Control* getControl() const { return controller; }
  Object* getParent() const { return parent; }
  int32_t getRotationCount() const { return rotationCount; }
  const Xform& getLocal() const { return *local; }
  // For writing the local transform in place; call updateWorldTransform
  // after.
  Xform& localTransform() { return *local; }
  const Xform& getWorld() const { return world; }
  // The children, newest first.
  int32_t getChildCount() const;
  Object* getChild(int32_t index) const;

 private:
  struct ChildNode {
    Object* child;
    ChildNode* next;
    uint8_t renderWithParent;
  };

  // Unlinks the child's node from this object's list; false when absent.
  bool unlinkChild(Object* child);
  // After the local rotation changed.
  void countRotation();
  // Runs one alter pass over the children, destroying those that finish.
  void alterChildren(float dt, bool activeStep);

  int32_t type;
  uint32_t id;
  int32_t listIndex = 0;
  uint8_t active = 1;
  uint8_t watched = 1;
  char* name = nullptr;
  Appearance* appearance = nullptr;
  Control* controller = nullptr;
  Object* parent = nullptr;
  ChildNode* children = nullptr;
  int32_t rotationCount = 0;
  Xform* local;
  Xform world;

  static uint32_t nextId;
};

// The loader of a form type, "OBJE" or "LGHT"; null for any other tag. The
// caller enters the object's FORM and calls the loader with the Iff.
SceneObjectLoader createSceneObject(uint32_t tag);
