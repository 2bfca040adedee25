// ExplodingObject (object type 8): a short-lived flight object that only
// shows an explosion, a particle system made from an ExplosionType, with the
// type's mass and optional start sample. It lives in world list 3 until no
// particle of its system is alive, does no damage, and wherever one of its
// generator particles dies it starts an explosion of the type's generator
// type there. Ships and capital ships that explode also get the shockwave
// effect (5).
//
// The types, the samples they play and the sprite materials their particles
// show come from the data file "explos" (FT_EXPLOSION), read once by install;
// uninstall forgets them. install fills FlightHooks::services().
// createExplosion, uninstall clears it.
//
// "explos" is untrusted: beyond the fatal texts of its format, install
// refuses (as a fatal report "ExplodingObject::install: (DB) ...") whatever
// could fail later in flight, so that no explosion started in flight ever
// meets a missing type, material or endless chain:
// - a "GEN " naming a type that is not loaded, and generator types that
//   start each other in a ring (list 3 would fill without end);
// - a sprite material of a type that no "MAT " range preloaded;
// - a "MAT " material that does not exist, a range whose ids + 8000 leave
//   int32, and more than kMaxPreloads materials in all.
// A repeated sample number is preloaded once (the sound pool is small).
//
// Starting an explosion that does not fit is refused quietly (null, nothing
// made): list 3 full, or more particles than the particle pool has left.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/SpaceObject.h"

class ExplosionType;
class Iff;
class ParticleSystem;
class Sound;

class ExplodingObject : public SpaceObject {
 public:
  static constexpr const char* kFileName = "explos";
  static constexpr int32_t kList = 3;
  static constexpr int32_t kShockwaveEffect = 5;
  static constexpr int32_t kMaxSample = 127;
  // Sprite materials are also looked for 8000 above their id.
  static constexpr int32_t kVariantOffset = 8000;
  // Materials all "MAT " ranges may preload together.
  static constexpr int32_t kMaxPreloads = 10000;

  // An explosion of the type at the position, not in the world; an unknown
  // type is fatal.
  ExplodingObject(int32_t typeId, const Vector& position);
  ~ExplodingObject() override;

  // This object for code 8, else SpaceObject's answer.
  Object* asType(int32_t code) override;
  // Starts the generator explosions of dead generator particles; false once
  // no particle is alive.
  bool alter(float dt) override;

  // Reads "explos" once; a second call does nothing.
  static void install();
  // Reads FORM EXPL at the Iff's position (tests, tools); false after a
  // fatal report that returned (nothing is installed then).
  static bool install(Iff& iff);
  static void uninstall();
  static bool isInstalled();

  // At the object's world extent centre, moving with it (null for type 0 or
  // no object, or when it does not fit).
  static ExplodingObject* createExplosion(int32_t typeId, Object* object);
  // At a point with a velocity; no shockwave.
  static ExplodingObject* createExplosion(int32_t typeId, const Vector& position, const Vector& velocity);
  // Constructed, not added to the world.
  static ExplodingObject* create(int32_t typeId, const Vector& position);
  // The preloaded sound of the sample number, or null (-1, or not preloaded
  // with a warning).
  static Sound* getSample(int32_t sample);

  // Where start samples play from: the object of the current flight view.
  // Without it explosions start silently.
  static void setListenerHook(Object* (*listener)());

  ExplosionType* getType() const { return type; }
  ParticleSystem* getParticleSystem() const;

 private:
  // Whether an explosion of the type fits list 3 and the particle pool.
  static bool fits(const ExplosionType* type);
  // Adds a made explosion to list 3, or destroys it.
  static ExplodingObject* addToWorld(ExplodingObject* explosion);

  ExplosionType* type = nullptr;
};
