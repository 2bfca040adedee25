/*
 * Reads particle effect descriptions from an asset, makes their particles in one shared pool, ages
 * them and draws them as points or camera-facing squares. load fills and checks a
 * ParticleSystemType, and the ParticleSystem constructor then asks Particle::make for one particle
 * per count. update only advances clocks, revives dead particles and drops spent fountains; motion
 * waits for render, which calls updatePosition with the time gathered in sinceUpdate and then
 * clears it. The pool, the colour ramp and the material cache are shared by all systems, so
 * installPool must run before a system with particles is made, and preloadMaterial before
 * checkMaterials or the drawing of sprites.
 */
#include "engine/graphics/ParticleSystem.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <new>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/Quaternion.h"
#include "engine/graphics/Random.h"
#include "engine/graphics/Xform.h"

namespace {

constexpr int32_t kLocationRoom = 256;
constexpr float kHalfPi = 1.5707964f;
// Pixel particles run down the ramp at 24 to 31 entries a second of age.
constexpr int32_t kRampBase = 24;
// Used as a bit mask on a random number, so it must stay one less than a power of two: & 7 gives 0
// to 7, which is added to the base of 24.
constexpr int32_t kRampFlicker = 7;

struct CacheEntry {
  int32_t id;
  Material* material;
  CacheEntry* next;
};

// The pool and the colour table are made and dropped together. The cache can be filled without
// them, but only removePool empties it.
constinit MemoryBlockManager* pool = nullptr;
constinit uint16_t* colourTable = nullptr;
constinit CacheEntry* materialCache = nullptr;

// 0 to 255 from the process-wide generator.
int32_t randomByte() { return randomNumber() & 255; }


// A value of [a, b] in 256 steps that never reaches b.
float randomBetween(float a, float b) { return a + float(randomByte()) * (b - a) / 256.0f; }

bool finite(float value) { return std::isfinite(value); }

// Returns the first broken rule as a message, or null. A count of zero ends the test early, so the
// life values of an unused kind may hold anything.
const char* checkRange(const ParticleSystemType::Range& range) {
  if (range.count < 0 || range.count > ParticleSystemType::kMaxCount)
    return "ParticleSystemType::load: (DB) particle count out of range\n";
  if (range.count == 0) return nullptr;
  // The finite test has to be here because comparisons with NaN are false: a NaN life would pass
  // both the "< 0" test and the "min > max" test below.
  if (!finite(range.minLife) || !finite(range.maxLife) || range.minLife < 0.0f)
    return "ParticleSystemType::load: (DB) particle life not a time\n";
  if (range.minLife > range.maxLife) return "Particle::init: DB. minlifetime > maxlifetime\n";
  return nullptr;
}

// The order of the reads is the file layout: count, shortest life, longest life.
void readRange(Iff& iff, ParticleSystemType::Range& range) {
  range.count = iff.readInt32();
  range.minLife = iff.readFloat();
  range.maxLife = iff.readFloat();
}

}  // namespace

// --- ParticleSystemType ---

void ParticleSystemType::load(Iff& iff) {
  char location[kLocationRoom];
  if (!iff.enterForm()) {
    Fatal("ParticleSystemType::load: (DB) no FORM (%s)\n", iff.describeLocation(location, kLocationRoom));
    *this = ParticleSystemType();
    return;
  }
  // Chunks may come in any order, and a repeated one overwrites the earlier values. The fields of
  // an absent chunk keep what the object held before the call.
  while (!iff.atEndOfForm()) {
    const uint32_t tag = iff.getCurrentTag();
    const bool known = tag == iffTag("PIXL") || tag == iffTag("GEN ") || tag == iffTag("FOUN") ||
                       tag == iffTag("TM3S") || tag == iffTag("CTRL");
    if (!known || !iff.enterChunk()) {
      DebugMessage("ParticleSystemType::load: ignoring unexpected %s\n", iff.describeLocation(location, kLocationRoom));
      // A failed skip has to end the loop, since the position would not move on and the same tag
      // would come round again.
      if (!iff.skip(1)) break;
      continue;
    }
    if (tag == iffTag("PIXL")) {
      readRange(iff, pixel);
    } else if (tag == iffTag("GEN ")) {
      readRange(iff, generator);
    } else if (tag == iffTag("FOUN")) {
      readRange(iff, fountain);
    } else if (tag == iffTag("TM3S")) {
      readRange(iff, sprite);
      startSize = iff.readFloat();
      endSize = iff.readFloat();
      firstMaterial = iff.readInt32();
      lastMaterial = iff.readInt32();
      startFrameRate = iff.readFloat();
      endFrameRate = iff.readFloat();
      rotationMode = iff.readInt32();
      minSpin = iff.readFloat();
      maxSpin = iff.readFloat();
    } else {
      controlMethod = iff.readInt32();
      minStartRadius = iff.readFloat();
      maxStartRadius = iff.readFloat();
      minSpeed = iff.readFloat();
      maxSpeed = iff.readFloat();
      minAcceleration = iff.readFloat();
      maxAcceleration = iff.readFloat();
    }
    iff.exitChunk();
  }
  iff.exitForm();
  // Checked only after the whole form is read, because the rules span chunks: CTRL matters only if
  // some particle count is above zero, and the total needs all four ranges.
  if (const char* what = check()) {
    Fatal("%s", what);
    // Should the report return, nothing of the broken type is ever made.
    *this = ParticleSystemType();
  }
}

const char* ParticleSystemType::check() const {
  for (const Range* range : {&pixel, &generator, &fountain, &sprite})
    if (const char* what = checkRange(*range)) return what;
  // Each count may be within its own limit while the sum is not: 20000 pixels and 20000 sprites
  // make 40000, over the 32768 allowed.
  const int64_t total = int64_t(pixel.count) + generator.count + fountain.count + sprite.count;
  if (total > kMaxCount) return "ParticleSystemType::load: (DB) more particles than the pool holds\n";
  // A type without particles passes even with control method 0, which is what a
  // default-constructed type holds. The ParticleSystem constructor relies on this for its empty
  // stand-by type.
  if (total == 0) return nullptr;
  if (controlMethod < 1 || controlMethod > 3) return "Particle::init: unknown control method\n";
  for (float value : {minStartRadius, maxStartRadius, minSpeed, maxSpeed, minAcceleration, maxAcceleration})
    if (!finite(value)) return "ParticleSystemType::load: (DB) CTRL value not finite\n";
  if (sprite.count == 0) return nullptr;
  for (float value : {startSize, endSize, startFrameRate, endFrameRate, minSpin, maxSpin})
    if (!finite(value)) return "ParticleSystemType::load: (DB) TM3S value not finite\n";
  if (rotationMode < 0 || rotationMode > 5) return "ParticleSystemType::load: (DB) rotation mode out of range\n";
  // The upper bound keeps id + 8000 within 32 bits, so the highest last id accepted is 2147475647.
  if (firstMaterial < 0 || lastMaterial < firstMaterial || lastMaterial > INT32_MAX - kCacheIdOffset)
    return "ParticleSystemType::load: (DB) sprite material range out of order\n";
  return nullptr;
}

bool ParticleSystemType::checkMaterials(const char* owner) const {
  if (sprite.count <= 0) return true;
  // The counter is 64 bits wide so that the step past lastMaterial cannot overflow. The search
  // stops at the first id that is missing.
  for (int64_t id = firstMaterial; id <= lastMaterial; ++id) {
    if (Particle::cachedMaterial(int32_t(id)) != nullptr) continue;
    Fatal("ParticleSystemType::checkMaterials: (DB) %s: material <%04d> does not exist. Did you pre-load in data "
          "file ?\n",
          owner != nullptr ? owner : "", int(id));
    return false;
  }
  return true;
}

// --- Particle ---

void Particle::installPool() {
  if (pool != nullptr) return;
  // The limits allow 32 chunks of 1024 blocks, 32768 particles in all, the same number as
  // ParticleSystemType::kMaxCount. Change one and the other has to follow.
  pool = new (MM_HERE) MemoryBlockManager(kPoolName, int32_t(sizeof(Particle)), kBlocksPerChunk, kInitialChunks,
                                          kMaxChunks, 0);
  colourTable = new (MM_HERE) uint16_t[kColourCount];
  // The ramp runs in four phases, each entry stored before the colour steps on. Entries 0 to 9
  // brighten from pale blue (200, 200, 255), and entry 10 is white. Blue then falls by 12 until
  // entry 32 is yellow (255, 255, 0), green falls by 3 until entry 117 is red (255, 0, 0), and red
  // falls by 3 until entry 203 is black. The rest stay black.
  int32_t red = 200, green = 200, blue = 255, phase = 1;
  for (int32_t i = 0; i < kColourCount; ++i) {
    colourTable[i] = GL::packRGB(red, green, blue);
    switch (phase) {
      case 1:
        red += 6;
        green += 6;
        if (red >= 255) red = 255;
        if (green >= 255) green = 255;
        if (red == 255 && green == 255) phase = 2;
        break;
      case 2:
        blue -= 12;
        if (blue < 0) {
          blue = 0;
          phase = 3;
        }
        break;
      case 3:
        green -= 3;
        if (green < 0) {
          green = 0;
          phase = 4;
        }
        break;
      default:
        red -= 3;
        if (red < 0) red = 0;
        break;
    }
  }
}

void Particle::removePool() {
  // The head moves on before its entry is deleted, so the list never points at freed memory. Each
  // entry gives back its material once.
  while (CacheEntry* entry = materialCache) {
    materialCache = entry->next;
    Material::release(entry->material);
    delete entry;
  }
  delete[] colourTable;
  colourTable = nullptr;
  delete pool;
  // With the pool null, destroy does nothing and installPool can build everything anew.
  pool = nullptr;
}

bool Particle::poolInstalled() { return pool != nullptr; }

int32_t Particle::poolUsedCount() { return pool != nullptr ? pool->getUsedCount() : 0; }

Material* Particle::preloadMaterial(int32_t id) {
  Material* material = Material::find(uint32_t(id));
  if (material == nullptr) return nullptr;
  // There is no test for an id already cached: a second call adds another entry, which removePool
  // releases separately. A failed find leaves the cache as it was.
  materialCache = new (MM_HERE) CacheEntry{id, material, materialCache};
  return material;
}

// One walk tests both ids, so the newer entry wins whether it matches exactly or by the offset: a
// lookup of 12 takes 8012 if that was preloaded after 12. The sum is made in 64 bits because id
// may be near the 32-bit limit.
Material* Particle::cachedMaterial(int32_t id) {
  const int64_t alias = int64_t(id) + ParticleSystemType::kCacheIdOffset;
  for (CacheEntry* entry = materialCache; entry != nullptr; entry = entry->next)
    if (entry->id == id || entry->id == alias) return entry->material;
  return nullptr;
}

uint16_t Particle::getPixelColour(int32_t index) {
  if (colourTable == nullptr) {
    Fatal("Particle::getPixelColour(): pixelColourTable == NULL\n");
    return 0;
  }
  if (index < 0 || index >= kColourCount) index = 0;
  return colourTable[index];
}

Particle* Particle::make(const ParticleSystem* system, const ParticleSystemType* type, int32_t kind, int32_t mode) {
  if (pool == nullptr) {
    Fatal("PB: Particle - the pool \"%s\" is not installed\n", kPoolName);
    return nullptr;
  }
  void* block = pool->alloc();
  if (block == nullptr) return nullptr;
  // Built in place inside the pool's block. That is why destroy calls the destructor by hand and
  // returns the block to the pool instead of using delete.
  auto* particle = new (block) Particle;
  particle->init(system, type, kind, mode);
  return particle;
}

void Particle::destroy(Particle* particle) {
  if (particle == nullptr || pool == nullptr) return;
  particle->~Particle();
  pool->free(particle);
}

// Serves both a new particle and one that update revives, so it must reset the life, motion and
// clocks of the earlier life. Sprite mode picks the sprite range whatever the kind is; the other
// modes go by kind.
void Particle::init(const ParticleSystem*, const ParticleSystemType* type, int32_t newKind, int32_t newMode) {
  kind = newKind;
  mode = newMode;
  const ParticleSystemType::Range* range = kind == kGenerator ? &type->generator
                                           : kind == kFountain ? &type->fountain
                                                               : &type->pixel;
  if (mode == kModeSprite) {
    range = &type->sprite;
    startSize = type->startSize;
    endSize = type->endSize;
    firstMaterial = type->firstMaterial;
    lastMaterial = type->lastMaterial;
    startFrameRate = type->startFrameRate;
    endFrameRate = type->endFrameRate;
    rotationMode = type->rotationMode;
    // Mode 5 is settled here, once per life, into one of the modes 1 to 4, which renderSprite
    // shows as fixed quarter turns.
    if (rotationMode == 5) rotationMode = (randomNumber() & 3) + 1;
    spin = randomBetween(type->minSpin, type->maxSpin);
  }
  if (range->minLife > range->maxLife) Fatal("Particle::init: DB. minlifetime > maxlifetime\n");
  lifetime = remainingLife = randomBetween(range->minLife, range->maxLife);

  const Vector direction = randomDirection();
  const float startRadius = randomBetween(type->minStartRadius, type->maxStartRadius);
  position = kind == kGenerator ? Vector::zero : direction * startRadius;

  velocity = Vector::zero;
  acceleration = Vector::zero;
  const int32_t method = type->controlMethod;
  if (method < 1 || method > 3) {
    Fatal("Particle::init: unknown control method\n");
  } else if (method != 3) {
    Vector heading = position;
    // A visible particle with a start radius heads outward along its own offset. With a radius of
    // exactly zero there is no offset to follow, so a fresh direction is drawn.
    if (startRadius != 0.0f) {
      // A particle at the centre (a generator) keeps the zero direction.
      heading.normalize();
    } else {
      heading = randomDirection();
    }
    // Method 1 gives a starting speed and no acceleration of its own, method 2 starts at rest and
    // accelerates. Method 3 gets neither, and updatePosition does not move it. Fountains get no
    // motion because they only count time.
    if (kind != kFountain) {
      if (method == 1)
        velocity = heading * randomBetween(type->minSpeed, type->maxSpeed);
      else
        acceleration = heading * randomBetween(type->minAcceleration, type->maxAcceleration);
    }
  }
  age = 0.0f;
  sinceUpdate = 0.0f;
}

void Particle::updatePosition(const ParticleSystem* system) {
  const int32_t method = system->particleType->controlMethod;
  if (method < 1 || method > 3) {
    Fatal("Particle::updatePosition: unknown control method\n");
    return;
  }
  if (method != 3) {
    const float dt = sinceUpdate;
    // Velocity is stepped before position, so the new speed counts for the whole interval: from
    // rest, with acceleration 10 and dt 0.5, velocity becomes 5 and the position moves 2.5. The
    // caller must zero sinceUpdate afterwards, or the same time is applied again. displacement is
    // added whole on each call, not scaled by time.
    velocity += (system->systemAcceleration + acceleration) * dt;
    position += (system->driftVelocity + velocity) * dt;
    position += system->displacement;
  }
  const_cast<ParticleSystem*>(system)->growRadius(position);
}

// Each axis runs from -128 to 127, and only three draws of 128 give the zero vector. A draw
// function that always answers 128 would therefore keep this loop going for ever.
Vector Particle::randomDirection(int32_t (*draw)()) {
  if (draw == nullptr) draw = randomByte;
  for (;;) {
    const int32_t x = draw() - 128, y = draw() - 128, z = draw() - 128;
    Vector direction{float(x), float(y), float(z)};
    if (direction.normalize()) return direction;
  }
}

bool Particle::currentMaterialId(int32_t* id) {
  frameRate = startFrameRate + (endFrameRate - startFrameRate) * lifeFraction();
  // In 64 bits: a range the loader let through cannot overflow here.
  const int64_t frames = int64_t(lastMaterial) - firstMaterial + 1;
  if (frames <= 0) return false;
  // The present rate is multiplied by the whole age, then wrapped into the range. With rates 2 to
  // 10, a lifetime of 2 and an age of 1, the rate is 6 and the frame 6; over materials 100 to 103
  // that is 6 % 4 = 2, so id 102. The remainder keeps the sign, so a negative rate can give a
  // negative offset, which is refused.
  const int64_t offset = int64_t(floatToInt(age * frameRate)) % frames;
  if (offset < 0) return false;
  *id = int32_t(firstMaterial + offset);
  return true;
}

float Particle::lifeFraction() const { return lifetime > 0.0f ? age / lifetime : 0.0f; }

// --- ParticleSystem ---

Particle** ParticleSystem::makeArray(int32_t count) {
  return count > 0 ? new (MM_HERE) Particle*[size_t(count)] : nullptr;
}

// The system keeps a pointer to the type, not a copy, and reads it again in update and
// updatePosition, so the type must outlive the system. The empty type is static for the same
// reason.
ParticleSystem::ParticleSystem(const ParticleSystemType* type)
    : Appearance(APPEARANCE_PARTICLES, nullptr, 1.0f), particleType(type) {
  animated = 1;
  // A type that failed its checks (its report returned) makes no particles.
  static const ParticleSystemType kNothing;
  if (type == nullptr || type->check() != nullptr) type = &kNothing;
  particleType = type;
  generatorCount = type->generator.count;
  fountainCount = type->fountain.count;
  pixelCount = type->pixel.count;
  spriteCount = type->sprite.count;
  generators = makeArray(generatorCount);
  fountains = makeArray(fountainCount);
  pixels = makeArray(pixelCount);
  sprites = makeArray(spriteCount);
  for (int32_t i = 0; i < pixelCount; ++i)
    pixels[i] = Particle::make(this, type, Particle::kVisible, Particle::kModePixel);
  for (int32_t i = 0; i < spriteCount; ++i)
    sprites[i] = Particle::make(this, type, Particle::kVisible, Particle::kModeSprite);
  for (int32_t i = 0; i < generatorCount; ++i)
    generators[i] = Particle::make(this, type, Particle::kGenerator, Particle::kModeHidden);
  for (int32_t i = 0; i < fountainCount; ++i)
    fountains[i] = Particle::make(this, type, Particle::kFountain, Particle::kModeHidden);
}

ParticleSystem::~ParticleSystem() {
  // Only the first count slots are owned. removeParticle leaves a stale copy of the last pointer
  // just past the shortened count, and going further would destroy that particle twice.
  const auto drop = [](Particle** array, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Particle::destroy(array[i]);
    delete[] array;
  };
  drop(generators, generatorCount);
  drop(fountains, fountainCount);
  drop(pixels, pixelCount);
  drop(sprites, spriteCount);
}

void ParticleSystem::removeParticle(int32_t index) {
  if (index < 0 || index >= generatorCount) return;
  Particle::destroy(generators[index]);
  // Closes the gap and keeps the order: removing index 1 of a, b, c leaves a, c. Later generators
  // move down by one, so a caller that removes while counting upward must look at the same index
  // again.
  for (int32_t i = index; i + 1 < generatorCount; ++i) generators[i] = generators[i + 1];
  generatorCount -= 1;
}

// Compares squares to avoid a root per particle; getVisible takes the single root. The radius
// never shrinks, even when the farthest particle dies.
void ParticleSystem::growRadius(const Vector& position) {
  const float squared = position.lengthSquared();
  if (squared > radiusSquared) radiusSquared = squared;
}

void ParticleSystem::update(float seconds) {
  totalTime += seconds;
  sinceDraw += seconds;
  alive = 0;
  const auto age = [&](Particle* particle) {
    particle->remainingLife -= seconds;
    particle->age += seconds;
    particle->sinceUpdate += seconds;
  };
  const auto live = [&](Particle** array, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      Particle* particle = array[i];
      if (particle->isAlive()) {
        alive = 1;
        age(particle);
      } else if (fountainCount > 0) {
        // A revived particle starts with its clocks at zero and is first aged in the next update.
        particle->init(this, particleType, particle->kind, particle->mode);
      }
    }
  };
  // Pixels and sprites go before the fountains, so a fountain that ran out in the previous update
  // still counts here and can revive them one last time before it is removed below.
  live(pixels, pixelCount);
  live(sprites, spriteCount);
  for (int32_t i = 0; i < generatorCount; ++i) {
    // A spent generator stays in the array, so the indices used by getGenerator and removeParticle
    // change only through removeParticle.
    if (!generators[i]->isAlive()) continue;
    alive = 1;
    age(generators[i]);
  }
  for (int32_t i = 0; i < fountainCount;) {
    Particle* particle = fountains[i];
    if (particle->isAlive()) {
      alive = 1;
      age(particle);
      ++i;
      continue;
    }
    // The last one takes the place; it is looked at in the next update.
    Particle::destroy(particle);
    // Lowered first so that it is the index of the last entry. If the dead fountain is itself the
    // last, the slot is copied onto itself and then cleared.
    fountainCount -= 1;
    fountains[i] = fountains[fountainCount];
    fountains[fountainCount] = nullptr;
    ++i;
  }
}

Appearance* ParticleSystem::getVisible(Camera* camera, Object* object) {
  Vector position;
  object->getWorld().getPosition(position);
  if (!camera->sphereInFrustum(position, std::sqrt(radiusSquared), Camera::kAllPlanes)) return nullptr;
  // Recorded only when the sphere is in view, so getCenter keeps the position of the last visible
  // test.
  center = position;
  return this;
}

void ParticleSystem::render(Camera* camera, const Xform* world) {
  GL* gl = GL::current();
  // Leaving here keeps each sinceUpdate as it is, so the particles catch up on the missed time at
  // the next draw.
  if (gl == nullptr) return;
  gl->setTransform(world);
  for (int32_t i = 0; i < pixelCount; ++i) {
    Particle* particle = pixels[i];
    if (!particle->isAlive()) continue;
    particle->updatePosition(this);
    // The limit must come before the lookup, because getPixelColour answers entry 0 for an index
    // above 255, and an old black point would turn pale blue. The flicker is drawn anew for each
    // point at each draw: at age 4 the index lies between 96 and 124.
    const float ramp = std::fmin(float((randomNumber() & kRampFlicker) + kRampBase) * particle->age, 255.0f);
    gl->drawPoint3d(&particle->position, Particle::getPixelColour(floatToInt(ramp)));
    particle->sinceUpdate = 0.0f;
  }
  if (spriteCount > 0) {
    // renderSprite works out its corners in world space, so the world transform set for the points
    // must not be applied to them.
    gl->setTransform(&Xform::identity);
    for (int32_t i = 0; i < spriteCount; ++i)
      if (sprites[i]->isAlive()) renderSprite(camera, world, sprites[i]);
  }
  sinceDraw = 0.0f;
}

void ParticleSystem::renderSprite(Camera* camera, const Xform* world, Particle* particle) {
  static const GLCorner kCorners[4] = {
      {0, -1, 0.0f, 0.0f, 0}, {1, -1, 1.0f, 0.0f, 0}, {2, -1, 1.0f, 1.0f, 0}, {3, -1, 0.0f, 1.0f, 0}};
  particle->updatePosition(this);
  particle->sinceUpdate = 0.0f;

  Vector worldCentre;
  world->getPosition(worldCentre);
  worldCentre += particle->position;
  const Xform& eye = camera->getWorld();
  Vector centre;
  // The square is laid out in the camera's own space, where offsets in x and y alone make it face
  // the view, and its corners are turned back to world space below.
  eye.inverseTransformPoint(worldCentre, centre);

  const float fraction = particle->lifeFraction();
  // The size is the full side of the square: from 2 to 6 at half the lifetime it is 4, so half is
  // 2.
  const float half = (particle->startSize + (particle->endSize - particle->startSize) * fraction) / 2.0f;
  // Modes 1 to 4 stand at 0, 90, 180 and 270 degrees. Mode 0 turns steadily, with spin in radians
  // per second of age.
  const float angle = particle->rotationMode >= 1 && particle->rotationMode <= 4
                          ? float(particle->rotationMode - 1) * kHalfPi
                      : particle->rotationMode == 0 ? particle->spin * particle->age
                                                    : 0.0f;
  // The half-diagonal turned about the view axis: q v q*.
  const Quaternion turn(Vector::unitZ, angle);
  Quaternion conjugate;
  conjugate.set(-turn.x, -turn.y, -turn.z, turn.w);
  const Quaternion diagonal(half, half, 0.0f, 0.0f);
  Quaternion turned;
  turn.multiply(diagonal, &turned);
  turned.multiply(conjugate, &turned);
  const float rx = turned.x, ry = turned.y;
  // Each corner is the one before it turned by 90 degrees, so one rotated diagonal gives all four.
  // With half 1 and no turn they are (1, 1), (1, -1), (-1, -1) and (-1, 1) around the centre, in
  // the order kCorners numbers them.
  Vector corners[4] = {centre + Vector(rx, ry, 0.0f), centre + Vector(ry, -rx, 0.0f),
                       centre - Vector(rx, ry, 0.0f), centre + Vector(-ry, rx, 0.0f)};
  for (Vector& corner : corners) eye.transformPoint(corner, corner);

  int32_t id = 0;
  // The motion is already done at this point, so a sprite with no frame to show still moves on.
  if (!particle->currentMaterialId(&id)) return;
  Material* material = Particle::cachedMaterial(id);
  if (material == nullptr) {
    Fatal("Particle::render: (DB). material <%04d> does not exist. Did you pre-load in data file ?\n", int(id));
    return;
  }
  GL* gl = GL::current();
  // When the low byte of the answer is zero, nothing is drawn and popVertices is not called; the
  // pop below pairs only with a push that went on to draw.
  if ((gl->pushVertices(corners, 4, nullptr, 0) & 0xff) == 0) return;
  GLFace face;
  face.material = material;
  face.corners = kCorners;
  face.count = 4;
  face.normal = -1;
  face.flags = kGLFaceFullBright | kGLFaceOneNormal;
  gl->drawFaces(&face, 1);
  gl->popVertices();
}
