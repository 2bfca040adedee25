// Particle systems: the appearance (type 3) an explosion shows, made of
// pooled particles of four kinds, described by a ParticleSystemType that the
// explosion data holds.
// - Pixel particles are single points whose colour runs down a fire ramp
//   (Particle::pixelColourTable) as they age.
// - Sprite particles are squares facing the camera that grow or shrink,
//   spin and flip through a run of materials, found in the particle
//   material cache (Particle::preloadMaterial) under their id or id + 8000.
// - Generator particles move unseen; the explosion code reads where they are.
// - Fountain particles are unseen timers: while one lives, pixel and sprite
//   particles that die are born again.
// Particles move in the system's own frame and only when they are drawn, by
// all the time since their last draw.
//
// Rules:
// - The pool "Particle MBM" holds at most 32768 particles; a full pool is a
//   fatal report. Particle::installPool also builds the colour ramp in the
//   display format of that moment; both live until Particle::removePool.
// - A type is untrusted data, checked whole when it is read, so that a
//   system made from it cannot divide by zero or index outside its ranges:
//   counts 0 to kMaxCount, finite life ranges of at least 0 with the minimum
//   not above the maximum ("Particle::init: DB. minlifetime >
//   maxlifetime\n"), a control method 1 to 3 when any particle moves
//   ("Particle::init: unknown control method\n"), finite sizes, rates and
//   speeds, and a sprite frame range first <= last whose ids and ids + 8000
//   fit in 32 bits. A break is a fatal report naming the place in the file;
//   should the report return, the type keeps no particles.
// - checkMaterials tells at install time whether every sprite id of a type
//   is in the cache, so that drawing never meets a missing one.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Appearance.h"
#include "engine/graphics/Vector.h"

class Iff;
class Material;
class ParticleSystem;

class ParticleSystemType {
 public:
  // Particles of one kind a type may ask for: the whole pool.
  static constexpr int32_t kMaxCount = 32768;
  // Sprite ids are looked up as they are and 8000 above.
  static constexpr int32_t kCacheIdOffset = 8000;

  ParticleSystemType() = default;
  ~ParticleSystemType() = default;

  // Enters the next FORM, reads its chunks (PIXL, "GEN ", FOUN, TM3S, CTRL;
  // others are skipped with a debug message), checks them, leaves it.
  void load(Iff& iff);
  // Null when the type is sound, else what is wrong (no report).
  const char* check() const;
  // True when every material id a sprite may show, first to last, is in the
  // particle material cache; otherwise a fatal report naming the owner and
  // the id, and false.
  bool checkMaterials(const char* owner) const;

  struct Range {
    int32_t count = 0;
    float minLife = 0.0f;
    float maxLife = 0.0f;
  };
  Range pixel;
  Range generator;
  Range fountain;
  Range sprite;
  float startSize = 0.0f;
  float endSize = 0.0f;
  int32_t firstMaterial = 0;
  int32_t lastMaterial = 0;
  float startFrameRate = 0.0f;
  float endFrameRate = 0.0f;
  int32_t rotationMode = 0;
  float minSpin = 0.0f;
  float maxSpin = 0.0f;
  int32_t controlMethod = 0;
  float minStartRadius = 0.0f;
  float maxStartRadius = 0.0f;
  float minSpeed = 0.0f;
  float maxSpeed = 0.0f;
  float minAcceleration = 0.0f;
  float maxAcceleration = 0.0f;
};

class Particle {
 public:
  enum Kind : int32_t { kVisible = 1, kGenerator = 2, kFountain = 3 };
  enum Mode : int32_t { kModeHidden = 4, kModePixel = 6, kModeSprite = 10 };
  static constexpr const char* kPoolName = "Particle MBM";
  static constexpr int32_t kBlocksPerChunk = 1024;
  static constexpr int32_t kInitialChunks = 16;
  static constexpr int32_t kMaxChunks = 32;
  static constexpr int32_t kColourCount = 256;

  // The pool and the colour ramp (Game::install); a second call does nothing.
  static void installPool();
  // Frees both and releases every cached material.
  static void removePool();
  static bool poolInstalled();
  static int32_t poolUsedCount();
  // Material::find of the id, kept in the cache (newest first); null when
  // there is none.
  static Material* preloadMaterial(int32_t id);
  // The cached material of the id or the id + 8000 (newest first), or null.
  static Material* cachedMaterial(int32_t id);
  // The ramp's pixel of an index (entry 0 outside 0 to 255); fatal before
  // installPool.
  static uint16_t getPixelColour(int32_t index);

  // A pooled particle, set up for the system by init.
  static Particle* make(const ParticleSystem* system, const ParticleSystemType* type, int32_t kind, int32_t mode);
  static void destroy(Particle* particle);

  void init(const ParticleSystem* system, const ParticleSystemType* type, int32_t kind, int32_t mode);
  void updatePosition(const ParticleSystem* system);
  // A direction of a lattice cube (three draws of 0 to 255, less 128),
  // normalised: not uniform over the sphere. The cube's centre has no
  // direction and is drawn again. draw answers 0 to 255; null draws from
  // the process-wide generator.
  static Vector randomDirection(int32_t (*draw)() = nullptr);
  // A sprite's frame now: sets the frame rate for its age and answers the
  // material id to show; false when its frame falls outside its range.
  bool currentMaterialId(int32_t* id);
  // Age over lifetime; 0 for a particle of no lifetime.
  float lifeFraction() const;
  Vector* getPosition() { return &position; }
  bool isAlive() const { return remainingLife > 0.0f; }

  int32_t kind = 0;
  int32_t mode = 0;
  float startSize = 0.0f;
  float endSize = 0.0f;
  Vector position;
  Vector velocity;
  Vector acceleration;
  int32_t firstMaterial = 0;
  int32_t lastMaterial = 0;
  float startFrameRate = 0.0f;
  float endFrameRate = 0.0f;
  float frameRate = 0.0f;
  int32_t rotationMode = 0;
  float spin = 0.0f;
  float lifetime = 0.0f;
  float remainingLife = 0.0f;
  float age = 0.0f;
  float sinceUpdate = 0.0f;
};

class ParticleSystem : public Appearance {
 public:
  // One particle from the pool for each count of the type.
  explicit ParticleSystem(const ParticleSystemType* type);
  ~ParticleSystem() override;

  void update(float seconds) override;
  Appearance* getVisible(Camera* camera, Object* object) override;
  void render(Camera* camera, const Xform* world) override;

  // Generator array only; an index outside it is ignored.
  void removeParticle(int32_t index);

  bool isAlive() const { return alive != 0; }
  const Vector& getCenter() const { return center; }
  float getRadiusSquared() const { return radiusSquared; }
  const ParticleSystemType* getParticleType() const { return particleType; }
  int32_t getGeneratorCount() const { return generatorCount; }
  int32_t getFountainCount() const { return fountainCount; }
  int32_t getPixelCount() const { return pixelCount; }
  int32_t getSpriteCount() const { return spriteCount; }
  Particle* getGenerator(int32_t index) const { return generators[index]; }
  Particle* getFountain(int32_t index) const { return fountains[index]; }
  Particle* getPixel(int32_t index) const { return pixels[index]; }
  Particle* getSprite(int32_t index) const { return sprites[index]; }
  float getTotalTime() const { return totalTime; }

  // What the owner may set: added to every moving particle's motion.
  Vector systemAcceleration;
  Vector driftVelocity;
  Vector displacement;

 private:
  friend class Particle;
  void growRadius(const Vector& position);
  void renderSprite(Camera* camera, const Xform* world, Particle* particle);
  static Particle** makeArray(int32_t count);

  Vector center;
  float radiusSquared = 0.0f;
  uint8_t alive = 1;
  const ParticleSystemType* particleType;
  Particle** generators = nullptr;
  int32_t generatorCount = 0;
  Particle** fountains = nullptr;
  int32_t fountainCount = 0;
  Particle** pixels = nullptr;
  int32_t pixelCount = 0;
  Particle** sprites = nullptr;
  int32_t spriteCount = 0;
  float totalTime = 0.0f;
  float sinceDraw = 0.0f;
};
