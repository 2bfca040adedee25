/*
 * Builds short-lived effect objects from a fixed-size pool and runs them until they end.
 * createEffect checks its conditions, makes the trail for the kind, sets its motion, fade and
 * lifetime, and hands it to the world's effect list; alter then advances it and answers false when
 * it is over. The pool and the source hooks are module state: without the pool no trail can be
 * made, while each missing hook has a fallback. installHooks lets the flight core reach
 * createEffect without knowing this class.
 */
#include "game/flight/TrailObject.h"

#include <cmath>

#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/DebugPrim.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/QuadAppear.h"
#include "engine/graphics/Random.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/frontend/Options.h"
#include "platform/win95/Sound.h"

namespace {

// Null before installPool and after removePool; operator new then refuses each request.
constinit MemoryBlockManager* pool = nullptr;
constinit TrailObject::SourceHooks sourceHooks{};

// Sizes and placements relative to the source's radius r.
constexpr float kFlashScale = 3.0f;
constexpr float kSparkScale = 0.3f;
constexpr float kBehind = 1.5f;
constexpr float kMarkerSize = 1.0f;
constexpr float kRibbonLifetime = 1.0f;
constexpr float kPuffLifetime = 1.0f;
constexpr float kShockwaveLifetime = 1.0f;
// A spark is thrown at 2 to 4 times a random direction, backwards at 20
// times that.
constexpr int32_t kSparkSpeedBase = 2;
constexpr int32_t kSparkSpeedSpread = 3;
constexpr float kSparkBackwards = 20.0f;
// Smoke starts at 210 and is clear after a second; a shockwave starts at 128.
constexpr float kSmokeTranslucency = 210.0f;
// Chosen with the one-second life: 210 + 45 x 1 = 255 when the puff ends.
constexpr float kSmokeFadeRate = 45.0f;
constexpr float kShockwaveTranslucency = 128.0f;
// Likewise 128 + 127 x 1 = 255 at the end of the shockwave's second.
constexpr float kShockwaveFadeRate = 127.0f;

bool trailsWanted() { return Options::applied.varMissileTrails != 0; }

float stepDistance(SpaceObject* source) {
  if (sourceHooks.stepDistance != nullptr) return sourceHooks.stepDistance(source);
  // The way flown in one step, which becomes the ribbon's length: speed 300 with a step of 0.05 s
  // gives 15.
  return std::sqrt(source->getVelocity().lengthSquared()) * SpaceflightWorld::stepLength();
}

Object* effectHook(int32_t kind, Object* at) { return TrailObject::createEffect(kind, SpaceObject::from(at)); }

}  // namespace

// A second call keeps the pool that is there, so trails already living in it are not disturbed.
void TrailObject::installPool() {
  if (pool == nullptr)
    pool = new (MM_HERE) MemoryBlockManager(kPoolName, int32_t(sizeof(TrailObject)), kBlocksPerChunk, 1, kMaxChunks, 0);
}

void TrailObject::removePool() {
  delete pool;
  pool = nullptr;
}

int32_t TrailObject::poolUsedCount() { return pool != nullptr ? pool->getUsedCount() : 0; }

// Being noexcept, a null answer makes the new expression skip the constructor and yield null,
// which is why createEffect tests its pointers. The size test refuses a larger derived class,
// whose objects would not fit a block.
void* TrailObject::operator new(size_t size) noexcept {
  if (pool == nullptr || size > size_t(pool->getBlockSize())) return nullptr;
  return pool->alloc(true);
}

// A trail deleted after removePool finds no pool and frees nothing.
void TrailObject::operator delete(void* block) {
  if (block != nullptr && pool != nullptr) pool->free(block);
}

void TrailObject::setSourceHooks(const SourceHooks& hooks) { sourceHooks = hooks; }

void TrailObject::installHooks() {
  FlightHooks::Services& services = FlightHooks::services();
  services.createEffect = effectHook;
  services.debugPrimInstall = DebugPrim::installPool;
  services.debugPrimRemove = DebugPrim::removePool;
}

TrailObject::TrailObject() : SpaceObject(OBJECT_PLAIN, nullptr) { setListIndex(kEffectList); }

// The frame is copied, so it may be a temporary of the caller, but it must not be null.
TrailObject::TrailObject(int32_t materialId, const Xform* frame, float size) : TrailObject() {
  localTransform() = *frame;
  updateWorldTransform();
  setAppearance(new CQuadAppear(materialId, size));
}

TrailObject::TrailObject(int32_t materialId, const Xform* frame, float width, float length, float seconds)
    : TrailObject() {
  localTransform() = *frame;
  updateWorldTransform();
  setAppearance(new (MM_HERE) TrailAppearance(materialId, width, length));
  timed = 1;
  lifetime.period = seconds;
}

TrailObject::~TrailObject() = default;

// Finds the material through the quad or the ribbon. A shockwave matches neither cast and so takes
// the path without a last frame.
bool TrailObject::reachedEnd() {
  Appearance* shown = getAppearance();
  if (shown == nullptr) return true;
  Material* material = nullptr;
  if (auto* quad = dynamic_cast<CQuadAppear*>(shown))
    material = quad->getMaterial();
  else if (auto* ribbon = dynamic_cast<TrailAppearance*>(shown))
    material = ribbon->getMaterial();
  if (material != nullptr && material->getKind() == Material::kAnimated) {
    const auto* animation = static_cast<const AnimatedMaterial*>(material);
    // With 8 frames the trail ends on frame 7. An animation without frames falls through to the
    // lifetime below.
    if (animation->getFrameCount() > 0) return animation->currentFrame() == animation->getFrameCount() - 1;
  }
  // Nothing to wait for: the trail gets a lifetime of its own.
  timed = 1;
  // Setting timed means alter asks this just once; the same alter call already counts its step
  // against the new lifetime.
  lifetime.period = kStillLifetime;
  lifetime.elapsed = 0.0f;
  return false;
}

bool TrailObject::alter(float dt) {
  if (spin != 0.0f) roll(spin);
  if (fading != 0) {
    fade += fadeRate * dt;
    // Converting a float outside the int32 range is undefined, so the value is clamped first. The
    // bounds are the floats next to the limits of that range, and fmax turns a NaN into the lower
    // one.
    const int32_t value = int32_t(std::fmin(std::fmax(fade, -2147483520.0f), 2147483520.0f));
    if (auto* quad = dynamic_cast<CQuadAppear*>(getAppearance())) {
      quad->translucent = 1;
      quad->translucency = value;
    } else if (auto* wave = dynamic_cast<ShockwaveAppearance*>(getAppearance())) {
      wave->translucent = 1;
      wave->translucency = value;
    }
  }
  if (timed == 0 && reachedEnd()) return false;
  if (timed != 0) {
    lifetime.elapsed += dt;
    if (lifetime.elapsed >= lifetime.period) {
      lifetime.elapsed = 0.0f;
      return false;
    }
  }
  // Reached just by trails that go on, so one that ends in this step is not moved any more.
  moveBy(velocity * dt);
  // Calls Object's step directly, passing over SpaceObject's.
  return Object::alter(dt);
}

TrailObject* TrailObject::createEffect(int32_t kind, SpaceObject* source) {
  if (source == nullptr || kind < 0 || kind >= kKindCount) return nullptr;
  if (kind == 1 && (source->getObjectType() != OBJECT_MISSILE || !trailsWanted())) return nullptr;
  if (kind == 2 && !trailsWanted()) return nullptr;
  // Asked before anything is built, so a full list costs no pool block.
  if (!SpaceflightWorld::hasRoom(kEffectList, false)) return nullptr;
  const float r = source->getRadius();
  const Xform& frame = source->getLocal();
  TrailObject* trail = nullptr;
  switch (kind) {
    case 0:
      trail = new TrailObject(kFlashMaterial, &frame, kFlashScale * r);
      break;
    case 1: {
      Xform behind = frame;
      // Elements 2, 6 and 10 are the forward axis and 3, 7 and 11 the position: with r = 2 the
      // ribbon starts 3 units behind the source.
      behind.m[3] -= kBehind * r * frame.m[2];
      behind.m[7] -= kBehind * r * frame.m[6];
      behind.m[11] -= kBehind * r * frame.m[10];
      trail = new TrailObject(kRibbonMaterial, &behind, r, stepDistance(source), kRibbonLifetime);
      break;
    }
    case 2:
      trail = new TrailObject(kPuffMaterial, &frame, r);
      if (trail != nullptr) trail->move(0.0f, 0.0f, -kBehind * r);
      break;
    case 3: {
      trail = new TrailObject(kSparkMaterial, &frame, kSparkScale * r);
      if (trail == nullptr) break;
      Vector u;
      u.randomUnit();
      const float s = float(kSparkSpeedBase + randomNumber() % kSparkSpeedSpread);
      // The negated absolute value sends the spark backwards whichever sign u.z has: s = 3 and u.z
      // = 0.5 or -0.5 both give -30.
      const Vector thrown(s * u.x, s * u.y, -std::fabs(kSparkBackwards * s * u.z));
      source->getWorld().rotateVector(thrown, trail->velocity);
      // Adding the source's velocity makes the throw relative to the source, so a fast ship does
      // not outrun or overtake its sparks' pattern.
      trail->velocity += source->getVelocity();
      break;
    }
    case 4: {
      trail = new TrailObject(kSmokeMaterial, &frame, r);
      if (trail == nullptr) break;
      Vector forward;
      // The forward axis is copied out first because lookAt rewrites the transform it comes from.
      trail->getLocal().getForward(forward);
      trail->lookAt(nullptr, &Vector::unitY, &forward);
      trail->move(0.0f, 0.0f, -kBehind * r);
      trail->timed = 1;
      trail->lifetime.period = kPuffLifetime;
      trail->fading = 1;
      trail->fade = kSmokeTranslucency;
      trail->fadeRate = kSmokeFadeRate;
      if (auto* quad = dynamic_cast<CQuadAppear*>(trail->getAppearance())) {
        quad->translucent = 1;
        // Set at once as well, since alter writes the translucency at its first step and the puff
        // may be drawn before that.
        quad->translucency = int32_t(kSmokeTranslucency);
      }
      if (source->getObjectType() == OBJECT_MISSILE && sourceHooks.missileSpin != nullptr)
        trail->spin = sourceHooks.missileSpin(source);
      break;
    }
    case 5: {
      trail = new TrailObject();
      if (trail == nullptr) break;
      trail->localTransform() = source->getWorld();
      trail->updateWorldTransform();
      trail->setAppearance(
          new (MM_HERE) ShockwaveAppearance(kShockwaveMaterial + randomNumber() % kShockwaveMaterials, r));
      trail->velocity = source->getVelocity();
      trail->timed = 1;
      trail->lifetime.period = kShockwaveLifetime;
      trail->fading = 1;
      trail->fade = kShockwaveTranslucency;
      trail->fadeRate = kShockwaveFadeRate;
      break;
    }
    default:
      // Just kind 6 gets here, as the range check above refused the rest.
      trail = new TrailObject(kMarkerMaterial, &frame, kMarkerSize);
      break;
  }
  if (trail == nullptr) return nullptr;
  if (!SpaceflightWorld::addObject(trail, kEffectList)) {
    // The list did not take the trail, so it still belongs to this function and its block goes
    // back to the pool.
    delete trail;
    return nullptr;
  }
  // The sound waits until the flash is in the world, so a refused one stays silent.
  if (kind == 0 && sourceHooks.listener != nullptr) {
    if (Object* listener = sourceHooks.listener())
      Sound::playAt(kFlashSample, listener, trail, 0, 1, FT_SOUNDFX);
  }
  return trail;
}
