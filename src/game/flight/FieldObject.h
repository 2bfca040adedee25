// FieldObject (object type 13): a rock or a piece of wreckage flying on its
// own. A timed field object (the debris of a destroyed object) ends after
// its lifetime of 5 to 24 whole seconds; an untimed one ends once it has
// come to rest, unless its hit points are exactly 0. A managed one belongs
// to the asteroid field and is handed back to it when it ends (the field's
// release hook; without one it simply ends). Every world step it turns by
// its spin rates, once per step whatever the step's length, and then flies
// as a space object.
//
// Blocks come from the pool "FieldObject MBM" (256 per chunk, at most 4
// chunks, never shrunk). A field object may not fail to be made: a full or
// missing pool is a fatal report; makers of optional objects (debris) ask
// hasRoom first. installPool and removePool are idempotent; remove the pool
// only once no field object is left.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/flight/SpaceObject.h"

class FieldObject : public SpaceObject {
 public:
  static constexpr const char* kPoolName = "FieldObject MBM";
  static constexpr int32_t kBlocksPerChunk = 256;
  static constexpr int32_t kInitialChunks = 1;
  static constexpr int32_t kMaxChunks = 4;
  // Timed objects live kMinLifetime + (random mod kLifetimeSpread) seconds.
  static constexpr int32_t kMinLifetime = 5;
  static constexpr int32_t kLifetimeSpread = 20;

  FieldObject(bool managed, bool timed);
  ~FieldObject() override;

  // This object for code 13, else SpaceObject's answer.
  Object* asType(int32_t code) override;
  bool alter(float dt) override;

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);
  static void installPool();
  static void removePool();
  static bool poolInstalled();
  static int32_t poolUsedCount();
  // Whether one more field object can be made.
  static bool hasRoom();
  // What a managed object that ends is handed to (the field manager).
  static void setReleaseHook(void (*release)(FieldObject* object));

  bool isManaged() const { return managed != 0; }
  bool isTimed() const { return timed != 0; }
  const Timer& getLifeTimer() const { return lifeTimer; }
  void setSpin(float yawRate, float pitchRate, float rollRate) {
    spinYaw = yawRate;
    spinPitch = pitchRate;
    spinRoll = rollRate;
  }
  float getSpinYaw() const { return spinYaw; }
  float getSpinPitch() const { return spinPitch; }
  float getSpinRoll() const { return spinRoll; }

 private:
  uint8_t managed = 0;
  uint8_t timed = 0;
  Timer lifeTimer;
  float spinYaw = 0.0f;
  float spinPitch = 0.0f;
  float spinRoll = 0.0f;
};
