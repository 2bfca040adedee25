// Sound3D: a Sound placed in the world through the device's 3D buffers,
// attached to a scene object (it follows the object) or fixed at a
// position; and the one special Sound3D without a buffer that is the
// player's 3D listener, moved with its object.
//
// The sound manager updates every live 3D sound and then the listener once
// a frame (slot 0); the sounds send their settings deferred, and the
// listener's update commits them all at once. Velocities are sent in units
// a second (the movement since the last update over the frame time). An
// attached sound and the listener hold their object through a watch
// pointer: once the object is destroyed they stay where it last was.
//
// 3D sounds exist only while sound is on and "useDirectSound3D" is on;
// otherwise a Sound3D is silent and never starts. At most 4 play at once
// (the manager evicts by priority), from the pool "Sound3d MBM" (128).
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Vector.h"
#include "platform/win95/Sound.h"

class Sound3D : public Sound {
 public:
  static constexpr int32_t kLimit = 4;
  static constexpr float kMinDistance = 25.0f;
  static constexpr float kMaxDistance = 100.0f;

  static void install();
  static void remove();
  static void adjustLimit(int32_t delta);
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  // Attached to an object.
  Sound3D(int32_t sampleNumber, Object* object, FileType fileType, bool deleteWhenDone);
  // Fixed at a position.
  Sound3D(int32_t sampleNumber, const Vector& position, FileType fileType, bool deleteWhenDone);
  // The listener-capable form: no sample and no buffer (see listen).
  explicit Sound3D(Object* object);

  static Sound3D* create(int32_t sampleNumber, Object* object, FileType fileType, bool deleteWhenDone);
  static Sound3D* createAt(int32_t sampleNumber, const Vector& position, FileType fileType, bool deleteWhenDone);
  static Sound3D* createListenerSound(Object* object);
  // Fire and forget at a position.
  static bool playAt(int32_t sampleNumber, const Vector& position, FileType fileType, int32_t priority);
  // The player's listener, or null.
  static Sound3D* listener();

  // Slot 0: the volume re-application, then the position update.
  void applyVolume() override;
  bool canStart() override;
  void addActive() override;
  void removeActive() override;
  ~Sound3D() override;
  // True when made live, and when it still plays (it is not restarted).
  bool start() override;
  int32_t getLimit() override;
  int32_t getActive() override;
  // Slot 9: makes this listener-capable sound the player's listener.
  virtual bool listen();

  void setDistances(float minimum, float maximum);
  const Vector& getPosition() const { return position; }
  Object* getObject() const { return static_cast<Object*>(object.get()); }
  bool getIsListener() const { return isListener != 0; }

  // The sound's buffer was made anew (after a loss): its 3D settings go to
  // the new one.
  void bufferReplaced();

 private:
  // Sample and buffer for a 3D sound (with sound and 3D on).
  void takeSample(int32_t sampleNumber, FileType fileType);
  // The first settings of a sound with a buffer.
  void sendInitialSettings();
  void updatePosition();

  WatchPointer object;
  Vector position;
  bool interface3d = false;
  uint8_t isListener = 0;
  float minDistance = kMinDistance;
  float maxDistance = kMaxDistance;
  // The listener's last orientation, kept for when its object is gone.
  Vector front = Vector::unitZ;
  Vector top = Vector::unitY;
};
