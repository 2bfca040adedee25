// ExplosionType: one kind of explosion of the data file "explos" (one FORM
// TYPE): its mass, scale, the share of the exploding object's velocity its
// particles drift back by, the sample it starts with, the particle system it
// shows and the type it starts wherever one of its generator particles dies.
//
// The installed types form one list, newest first; find answers the first
// match from the head, so a later TYPE of the same id hides an earlier one.
// ExplodingObject::install fills the list and ExplodingObject::uninstall
// empties it.
//
// A TYPE form is untrusted data: a generator outside 0..26 or equal to its
// own id, a mass that is not above 0, a sample neither -1 nor 0..127, a SCAL
// that is not finite and a broken particle form are fatal reports; should
// the report return, load answers false and the caller drops the type.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/ParticleSystem.h"

class Iff;

class ExplosionType {
 public:
  // Generator ids lie in 0 .. kGeneratorLimit - 1 (0: none).
  static constexpr int32_t kGeneratorLimit = 27;
  static constexpr int32_t kNoSample = -1;
  static constexpr int32_t kMaxSample = 127;

  ExplosionType() = default;
  ExplosionType(const ExplosionType&) = delete;
  ExplosionType& operator=(const ExplosionType&) = delete;

  // Enters the TYPE form at the Iff's position, reads it, leaves it.
  bool load(Iff& iff);

  // The first installed type of the id, or null.
  static ExplosionType* find(int32_t id);
  // The list head (newest first).
  static ExplosionType* first();
  // Puts a type at the head of the list (it belongs to the list).
  static void push(ExplosionType* type);
  // Destroys every type of the list.
  static void clearAll();

  float mass = 1.0f;
  float scale[3] = {};
  // The particles drift by the exploding object's velocity x (- factor).
  float velocityFactor = 0.0f;
  int32_t id = 0;
  int32_t generator = 0;
  ParticleSystemType particleSystem;
  int32_t sample = kNoSample;
  ExplosionType* next = nullptr;
};
