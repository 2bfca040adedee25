// Appearance: what a scene object looks like, a reference-counted shareable
// shape. This is the base class with its reference counting and the cache of
// appearances loaded by name; the concrete kinds (meshes, detail, animated,
// particles, effects) derive from it and are added to the factory as they
// are built.
//
// Rules: every holder takes one reference (addRef) and gives it back with
// release; the last release destroys the appearance and takes it out of the
// named cache. loadNamed shares one appearance per (name, scale), names
// compared byte for byte. Main thread only.
#pragma once

#include <cstdint>

class Camera;
class ExtentTree;
class HardpointList;
class Iff;
class Object;
class Xform;

// Type codes the constructors store.
enum AppearanceType : int32_t {
  APPEARANCE_SPACE_DUST = 2,
  APPEARANCE_PARTICLES = 3,
  APPEARANCE_MESH = 4,
  APPEARANCE_DETAIL = 5,
  APPEARANCE_ANIM = 6,
  APPEARANCE_STEP = 7,
  APPEARANCE_INSTANCE = 8,
  APPEARANCE_ENGINE_CONE = 9,
  APPEARANCE_QUAD = 10,
  APPEARANCE_LENS_FLARE = 12,
  APPEARANCE_SHOCKWAVE = 13,
};

class Appearance {
 public:
  Appearance(int32_t typeCode, const char* name, float scale);

  virtual void update(float seconds);
  virtual ~Appearance();
  // Drops the old extents, takes the new ones with a reference (null allowed).
  virtual void setExtents(ExtentTree* extents);
  // Makes sure every texture it draws with has its GL handle.
  virtual void prepareTextures();
  // What to draw for this camera and object this frame; null when culled.
  virtual Appearance* getVisible(Camera* camera, Object* object);
  // Draws with the object-to-world transform; inside a 3D pass only.
  virtual void render(Camera* camera, const Xform* world);

  Appearance(const Appearance&) = delete;
  Appearance& operator=(const Appearance&) = delete;

  // The cached appearance of that name and scale, or the file of type
  // FT_MESH of that name built and cached (a missing file is fatal); with
  // addRef one reference for the caller. Null for a null name or a file
  // without a shape.
  static Appearance* loadNamed(const char* name, float scale, bool addRef);
  static Appearance* addRef(Appearance* appearance);
  // The last reference destroys it (and takes it out of the cache).
  static void release(Appearance* appearance);
  // The factory: the appearance the next FORM of the Iff describes, count 0;
  // null for a form it does not know.
  static Appearance* create(const char* name, Iff& iff, float scale);

  int32_t getType() const { return type; }
  int32_t getReferenceCount() const { return referenceCount; }
  float getScale() const { return scale; }
  const char* getName() const { return name; }
  bool isAnimated() const { return animated != 0; }
  ExtentTree* getExtents() const { return extents; }

 protected:
  int32_t type;
  int32_t referenceCount = 0;
  float scale;
  char* name = nullptr;
  Appearance* next = nullptr;  // named cache link
  uint8_t animated = 0;
  ExtentTree* extents = nullptr;
  HardpointList* hardpoints = nullptr;

 private:
  static Appearance* cache;
};
