/*
 * Loads the explosion data once and runs the explosions made from it. Installing reads materials,
 * samples and types, checks the links between types and only then opens the module and sets the
 * creation hook; a failure throws the samples and types away again. A createExplosion call checks
 * for room, builds an object with a particle system, gives it a velocity and hands it to the
 * world. From then on alter keeps it going while any particle lives, and starts further explosions
 * where generator particles die.
 */
#include "game/flight/ExplodingObject.h"

#include <cstdio>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Xform.h"
#include "game/flight/ExplosionType.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/SpaceflightWorld.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/Sound.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr uint32_t kExplosionForm = iffTag("EXPL");
constexpr uint32_t kMaterialForm = iffTag("MAT ");
constexpr uint32_t kSampleForm = iffTag("SAMP");
constexpr uint32_t kTypeForm = iffTag("TYPE");
constexpr uint32_t kIdChunk = iffTag("ID  ");
constexpr int32_t kLocationRoom = 256;
constexpr int32_t kOwnerRoom = 64;

// An entry of the list of preloaded samples, which owns both the entries and their sounds. A null
// sound means that the sample was asked for while there was no sound device.
struct SampleRecord {
  int32_t number;
  Sound* sound;
  SampleRecord* next;
};

constinit bool installed = false;
constinit SampleRecord* samples = nullptr;
using ListenerHook = Object* (*)();
// Supplies the object that hears the explosions. While it is null, or returns null, explosions
// start without sound.
constinit ListenerHook listenerHook = nullptr;

Object* explosionHook(int32_t type, SpaceObject* at) { return ExplodingObject::createExplosion(type, at); }

void warnUnexpected(Iff& iff) {
  char location[kLocationRoom];
  Warning("ExplodingObject::install: ignoring unexpected %s\n", iff.describeLocation(location, kLocationRoom));
}

void freeSamples() {
  while (samples != nullptr) {
    SampleRecord* record = samples;
    // The head moves on before the record is deleted, so the list ends empty and a second call
    // does nothing.
    samples = record->next;
    delete record->sound;
    delete record;
  }
}

bool materialExists(int32_t id) {
  // An id that carries the color tag passes without a look for a material file.
  if ((uint32_t(id) & Material::kColorIdMask) == Material::kColorIdTag) return true;
  return TreeFile::exists(FileName(FT_MATERIAL, id).get());
}

// One "ID  " range of FORM "MAT ": each material, or its variant 8000 above
// when the rasterizer does not answer the probe, goes into the particle
// material cache. Every material must exist, so that no explosion meets a
// missing one in flight.
bool preloadRange(Iff& iff, int32_t& preloaded) {
  const int32_t first = iff.readInt32();
  const int32_t last = iff.readInt32();
  if (first < 0 || last < 0) {
    Fatal("ExplodingObject::install: (DB). illegal start material.\n");
    return false;
  }
  if (first > last) {
    Fatal("ExplodingObject::install: (DB). illegal start & stop materials.\n");
    return false;
  }
  // Keeps n + kVariantOffset from overflowing for every n of the range.
  if (last > INT32_MAX - ExplodingObject::kVariantOffset) {
    Fatal("ExplodingObject::install: (DB) material range <%d..%d> runs past <%d>\n", int(first), int(last),
          int(INT32_MAX - ExplodingObject::kVariantOffset));
    return false;
  }
  // Counted in 64 bits, since both ends are included and 0..INT32_MAX would overflow 32. The range
  // 10..19 needs room for 10, even if some of those are cached already and will not be counted in
  // preloaded.
  if (int64_t(last) - first + 1 > int64_t(ExplodingObject::kMaxPreloads) - preloaded) {
    Fatal("ExplodingObject::install: (DB) more than %d materials to preload\n", int(ExplodingObject::kMaxPreloads));
    return false;
  }
  GL* gl = GL::current();
  const bool probe = gl != nullptr && gl->control(GL_CONTROL_PROBE, nullptr);
  for (int32_t n = first; n <= last; ++n) {
    // Already cached (by an earlier range or install): the cache would only
    // grow with copies.
    if (Particle::cachedMaterial(n) != nullptr) continue;
    const int32_t variant = n + ExplodingObject::kVariantOffset;
    // A variant that does not exist or cannot be loaded is no error: the plain material is tried
    // next.
    if (!probe && materialExists(variant) && Particle::preloadMaterial(variant) != nullptr) {
      ++preloaded;
      continue;
    }
    if (!materialExists(n)) {
      Fatal("ExplodingObject::install: (DB) material <%d> does not exist\n", int(n));
      return false;
    }
    if (Particle::preloadMaterial(n) == nullptr) return false;
    ++preloaded;
  }
  return true;
}

bool preloadSample(Iff& iff) {
  const int32_t number = iff.readInt32();
  if (number < 0 || number > ExplodingObject::kMaxSample) {
    Fatal("ExplodingObject::install: (DB) sample id out of range\n");
    return false;
  }
  // A sample named twice is kept once.
  for (SampleRecord* record = samples; record != nullptr; record = record->next)
    if (record->number == number) return true;
  // Without a sound device a sound holds nothing to preload.
  Sound* sound = nullptr;
  if (DirectSound::primaryExists()) {
    sound = new Sound(number, FT_SOUNDFX, false);
    if (sound == nullptr) return false;
  }
  // Recorded even without a sound, so that getSample finds the number and returns null without a
  // warning.
  samples = new (MM_HERE) SampleRecord{number, sound, samples};
  return true;
}

// The chunks "ID  " of an entered FORM "MAT " or SAMP.
template <typename Read>
bool readIds(Iff& iff, Read read) {
  while (!iff.atEndOfForm()) {
    if (iff.getCurrentTag() != kIdChunk || !iff.enterChunk()) {
      warnUnexpected(iff);
      // A failed skip must end the loop, as the Iff would meet the same block again and again.
      if (!iff.skip(1)) return false;
      continue;
    }
    if (!read(iff)) return false;
    iff.exitChunk();
  }
  iff.exitForm();
  return true;
}

// Every reference of the types names what is loaded, and no generator
// chain comes back on itself: checked once all types are read, since a
// type may name one later in the file.
bool checkTypes() {
  int32_t count = 0;
  // The number of types is the longest chain possible without a repeat, which the ring check below
  // relies on.
  for (ExplosionType* type = ExplosionType::first(); type != nullptr; type = type->next) ++count;
  for (ExplosionType* type = ExplosionType::first(); type != nullptr; type = type->next) {
    char owner[kOwnerRoom];
    std::snprintf(owner, sizeof owner, "explosion type <%d>", int(type->id));
    if (!type->particleSystem.checkMaterials(owner)) return false;
    if (type->generator == 0) continue;
    if (ExplosionType::find(type->generator) == nullptr) {
      Fatal("ExplodingObject::install: (DB) explosion type <%d> starts explosion type <%d>, which is not loaded\n",
            int(type->id), int(type->generator));
      return false;
    }
    // Only a type with generator particles starts its generator type, and
    // only the first type of an id is ever started: a ring of such types
    // would start explosions without end. A chain that has not ended after
    // as many links as there are types has come round.
    if (ExplosionType::find(type->id) != type) continue;
    int32_t steps = 0;
    for (const ExplosionType* at = type; at != nullptr && at->generator != 0 && at->particleSystem.generator.count > 0;
         at = ExplosionType::find(at->generator)) {
      // If type 1 starts 2 and 2 starts 1, the count is 2 and the third step reports the ring. A
      // sound chain of two types stops after one step, because its last type starts nothing.
      if (++steps > count) {
        Fatal("ExplodingObject::install: (DB) explosion type <%d> starts a ring of generator explosions\n",
              int(type->id));
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// --- the module ---

void ExplodingObject::install() {
  if (installed) return;
  Iff iff(FileName(FT_EXPLOSION, kFileName).get(), 0);
  install(iff);
}

// Materials, samples and types may come in any order and more than once, because the links are
// checked only after the whole form has been read. Once installed, a further call returns true
// without touching the Iff.
bool ExplodingObject::install(Iff& iff) {
  if (installed) return true;
  char location[kLocationRoom];
  if (iff.getCurrentTag() != kExplosionForm || !iff.enterForm()) {
    Fatal("ExplodingObject::install: (DB) no FORM EXPL (%s)\n", iff.describeLocation(location, kLocationRoom));
    return false;
  }
  int32_t preloaded = 0;
  // Tells whether the reading is still good; it has nothing to do with audio.
  bool sound = true;
  while (sound && !iff.atEndOfForm()) {
    const uint32_t tag = iff.getCurrentTag();
    if (tag == kTypeForm) {
      auto* type = new (MM_HERE) ExplosionType;
      const int32_t blocksBefore = iff.getCount(0, 0);
      if (type->load(iff)) {
        ExplosionType::push(type);
        continue;
      }
      delete type;
      // A chunk tagged TYPE is reported by the type's reader without moving.
      if (iff.getCount(0, 0) == blocksBefore) iff.skip(1);
      sound = false;
      continue;
    }
    if ((tag != kMaterialForm && tag != kSampleForm) || !iff.enterForm()) {
      warnUnexpected(iff);
      if (!iff.skip(1)) sound = false;
      continue;
    }
    if (tag == kMaterialForm) {
      sound = readIds(iff, [&preloaded](Iff& in) { return preloadRange(in, preloaded); });
    } else {
      sound = readIds(iff, preloadSample);
    }
  }
  if (sound) {
    iff.exitForm();
    sound = checkTypes();
  }
  if (!sound) {
    // Only after a fatal report that returned: nothing half-read stays.
    freeSamples();
    // Types pushed before the failure go as well, so a later install starts from empty lists.
    ExplosionType::clearAll();
    return false;
  }
  installed = true;
  FlightHooks::services().createExplosion = explosionHook;
  return true;
}

void ExplodingObject::uninstall() {
  freeSamples();
  ExplosionType::clearAll();
  installed = false;
  // The hook is cleared only if it is still this module's, so one set by somebody else stays.
  if (FlightHooks::services().createExplosion == explosionHook) FlightHooks::services().createExplosion = nullptr;
}

bool ExplodingObject::isInstalled() { return installed; }

void ExplodingObject::setListenerHook(Object* (*listener)()) { listenerHook = listener; }

// The returned sound still belongs to the list and goes with uninstall. Null can mean no sample,
// one that was not preloaded, or one recorded without a sound device.
Sound* ExplodingObject::getSample(int32_t sample) {
  if (sample == ExplosionType::kNoSample) return nullptr;
  for (SampleRecord* record = samples; record != nullptr; record = record->next)
    if (record->number == sample) return record->sound;
  Warning("ExplodingObject::getSample: DB. specified sample was not pre-loaded.\n");
  return nullptr;
}

// --- one explosion ---

ExplodingObject::ExplodingObject(int32_t typeId, const Vector& position) : SpaceObject(OBJECT_EXPLOSION, nullptr) {
  setListIndex(kList);
  // Elements 3, 7 and 11 hold the position in the matrix; the world transform has to be updated
  // after they are written.
  localTransform().m[3] = position.x;
  localTransform().m[7] = position.y;
  localTransform().m[11] = position.z;
  updateWorldTransform();
  type = ExplosionType::find(typeId);
  if (type == nullptr) {
    Fatal("ExplodingObject::ExplodingObject: (DB) cannot find explosion type <%d>\n", int(typeId));
    // Should the report return, the explosion shows nothing and ends.
    return;
  }
  setMass(type->mass);
  setAppearance(new (MM_HERE) ParticleSystem(&type->particleSystem));
  if (type->sample != ExplosionType::kNoSample && listenerHook != nullptr) {
    if (Object* listener = listenerHook()) Sound::playAt(type->sample, listener, this, 0, 1, FT_SOUNDFX);
  }
}

ExplodingObject::~ExplodingObject() { type = nullptr; }

Object* ExplodingObject::asType(int32_t code) { return code == OBJECT_EXPLOSION ? this : SpaceObject::asType(code); }

ParticleSystem* ExplodingObject::getParticleSystem() const {
  Appearance* shown = getAppearance();
  // Null for an explosion whose type was not found, which alter takes as its end.
  return shown != nullptr && shown->getType() == APPEARANCE_PARTICLES ? static_cast<ParticleSystem*>(shown) : nullptr;
}

bool ExplodingObject::fits(const ExplosionType* type) {
  if (!SpaceflightWorld::hasRoom(kList, false)) return false;
  // The particle pool's own limit is fatal; an explosion it cannot hold is
  // left out instead, as one that finds list 3 full.
  const ParticleSystemType& particles = type->particleSystem;
  // Adds up the particles of all four kinds, because they count against one shared pool. An
  // explosion that needs 100 with only 90 free is refused.
  const int64_t wanted =
      int64_t(particles.pixel.count) + particles.generator.count + particles.fountain.count + particles.sprite.count;
  return wanted <= int64_t(ParticleSystemType::kMaxCount) - Particle::poolUsedCount();
}

// Takes over the explosion: when the world refuses it, it is deleted here, and the caller must not
// use its pointer after a null result.
ExplodingObject* ExplodingObject::addToWorld(ExplodingObject* explosion) {
  if (SpaceflightWorld::addObject(explosion, kList)) return explosion;
  delete explosion;
  return nullptr;
}

ExplodingObject* ExplodingObject::create(int32_t typeId, const Vector& position) {
  return new (MM_HERE) ExplodingObject(typeId, position);
}

ExplodingObject* ExplodingObject::createExplosion(int32_t typeId, Object* object) {
  if (object == nullptr || typeId == 0) return nullptr;
  if (ExplosionType::first() == nullptr) {
    Fatal("ExplodingObject::createExplosion: no explosionTypeList !!!\n");
    return nullptr;
  }
  const ExplosionType* wanted = ExplosionType::find(typeId);
  // An unknown type passes this test on purpose of the flow: the constructor reports it.
  if (wanted != nullptr && !fits(wanted)) return nullptr;
  Vector centre;
  object->getWorld().transformPoint(object->getCenter(), centre);
  ExplodingObject* explosion = create(typeId, centre);
  auto* body = static_cast<PhysicalObject*>(object->asType(OBJECT_PHYSICAL));
  // An object that is not physical has no velocity to pass on, so its explosion stands still.
  const Vector velocity = body != nullptr ? body->getVelocity() : Vector::zero;
  explosion->setVelocity(velocity);
  // A particle system exists only if the constructor found the type, so type can be used here
  // without a test. With velocity 10 and factor 0.5 the drift is -5.
  if (ParticleSystem* system = explosion->getParticleSystem())
    system->driftVelocity = velocity * -explosion->type->velocityFactor;
  if (addToWorld(explosion) == nullptr) return nullptr;
  const int32_t kind = object->getObjectType();
  // Reached only once the explosion is in the world, so a ship whose explosion was left out makes
  // no shockwave either.
  if (kind == OBJECT_SHIP || kind == OBJECT_CAPITAL_SHIP) FlightHooks::createEffect(kShockwaveEffect, object);
  return explosion;
}

// The variant without a source object, used by alter for generator explosions; it makes no
// shockwave.
ExplodingObject* ExplodingObject::createExplosion(int32_t typeId, const Vector& position, const Vector& velocity) {
  if (typeId == 0) return nullptr;
  if (ExplosionType::first() == nullptr) {
    Fatal("ExplodingObject::createExplosion: no explosionTypeList !!!\n");
    return nullptr;
  }
  const ExplosionType* wanted = ExplosionType::find(typeId);
  if (wanted != nullptr && !fits(wanted)) return nullptr;
  ExplodingObject* explosion = create(typeId, position);
  explosion->setVelocity(velocity);
  if (ParticleSystem* system = explosion->getParticleSystem())
    system->driftVelocity = velocity * -explosion->type->velocityFactor;
  return addToWorld(explosion);
}

bool ExplodingObject::alter(float dt) {
  ParticleSystem* system = getParticleSystem();
  if (system == nullptr) return false;
  Vector at;
  getWorld().getPosition(at);
  // The index moves on only past living particles: after a removal the same index is looked at
  // again, since another particle may now be there.
  for (int32_t i = 0; i < system->getGeneratorCount();) {
    Particle* particle = system->getGenerator(i);
    // Generators are never drawn, which is when particles move: they are
    // moved here, so that a generator explosion starts where its particle
    // has got to.
    if (particle->sinceUpdate > 0.0f) {
      particle->updatePosition(system);
      particle->sinceUpdate = 0.0f;
    }
    if (particle->isAlive()) {
      ++i;
      continue;
    }
    // Must come before removeParticle, as it still reads the dead particle's position, which is
    // relative to the explosion. A null result is ignored: with no room the follow-up is left out.
    if (type->generator != 0) createExplosion(type->generator, at + *particle->getPosition(), getVelocity());
    system->removeParticle(i);
  }
  // Generators that are left are alive, as the loop removed the dead ones. The other kinds are
  // searched only until one living particle turns up.
  bool anyAlive = system->getGeneratorCount() > 0;
  const auto check = [&anyAlive](Particle* particle) { anyAlive = anyAlive || particle->isAlive(); };
  for (int32_t i = 0; i < system->getPixelCount() && !anyAlive; ++i) check(system->getPixel(i));
  for (int32_t i = 0; i < system->getSpriteCount() && !anyAlive; ++i) check(system->getSprite(i));
  for (int32_t i = 0; i < system->getFountainCount() && !anyAlive; ++i) check(system->getFountain(i));
  // False tells the caller that the explosion is over; otherwise integrate moves it and decides
  // the result.
  if (!anyAlive) return false;
  return integrate(dt);
}
