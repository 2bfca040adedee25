// Appearance: what a scene object looks like, a reference-counted shareable
// shape. This is the base class with its reference counting, the cache of
// appearances loaded by name, the factory that builds an appearance from an
// open FORM, and the two optional parts of an appearance file: hardpoints
// (FORM HARD) and collision extents (FORM COLL). The concrete kinds derive
// from it.
//
// Rules:
// - Every holder takes one reference (addRef) and gives it back with
//   release; the last release destroys the appearance and takes it out of
//   the named cache. loadNamed shares one appearance per (name, scale),
//   names compared byte for byte; an appearance is linked into the cache at
//   most once, also when a NAME form leads to one already there.
// - The factory builds through the game's hook (setCreateHook); without one
//   it builds directly.
// - Hardpoint lists belong to the flight code: the engine takes, shares and
//   drops them only through the hooks the flight code installs
//   (setHardpointHooks). Without hooks a FORM HARD is passed over.
// - Extents are shared ExtentTrees, scaled with the appearance at load.
// - Appearance files are untrusted: a NAME form naming itself or leading
//   back through others, forms (with the files NAME forms lead to) nested
//   deeper than kMaxNesting, and a NAME form without its CHUNK NAME are
//   fatal reports "Appearance::method - (DB) ..." naming the file; should
//   the report return, the load answers null.
// Main thread only.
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
  // Appearance forms open at once, counting those of the files that NAME
  // forms lead to.
  static constexpr int32_t kMaxNesting = 32;

  Appearance(int32_t typeCode, const char* name, float scale);

  virtual void update(float seconds);
  virtual ~Appearance();
  // Drops the old list, takes the new one with a reference (null allowed).
  virtual void setHardpoints(HardpointList* hardpoints);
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
  // null for a form it does not know (and for EMPT).
  static Appearance* create(const char* name, Iff& iff, float scale);
  // The factory as the kinds and the cache call it: through the game's
  // hook (Game::createAppearance), which comes back to create.
  static Appearance* make(const char* name, Iff& iff, float scale);
  // Reads the optional FORM HARD and FORM COLL of the current form into
  // this appearance (the extents scaled by its scale).
  void loadParts(Iff& iff);

  // The game's factory hook; null builds with create.
  using CreateHook = Appearance* (*)(const char* name, Iff& iff, float scale);
  static void setCreateHook(CreateHook hook);
  // The flight code's hardpoint lists: built from the Iff inside a FORM
  // HARD, and shared through their reference count.
  struct HardpointHooks {
    HardpointList* (*load)(Iff& iff);
    void (*addRef)(HardpointList* list);
    void (*release)(HardpointList* list);
  };
  static void setHardpointHooks(const HardpointHooks* hooks);

  int32_t getType() const { return type; }
  int32_t getReferenceCount() const { return referenceCount; }
  float getScale() const { return scale; }
  const char* getName() const { return name; }
  bool isAnimated() const { return animated != 0; }
  ExtentTree* getExtents() const { return extents; }
  HardpointList* getHardpoints() const { return hardpoints; }

  // The named cache, newest first (tests and the test page walk it).
  static Appearance* firstCached() { return cache; }
  Appearance* nextCached() const { return next; }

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
  static bool isCached(const Appearance* appearance);

  static Appearance* cache;
};
