// FieldItem: one rock of an asteroid field kept as a light record in the
// field manager's grid instead of as a flight object. It holds what a field
// object needs to come back: appearance (not referenced: the field
// manager's kinds hold the references and outlive every record), mass, the
// hit points as a share of the maximum (1 is whole), the transform, the
// spin per world step and whether it collides.
//
// Blocks come from the pool "FieldItem MBM" (2000 per chunk, at most 4
// chunks: 8000 records, never shrunk). A record may not fail to be made: a
// full or missing pool is a fatal report; makers that can do without one
// ask hasRoom first. installPool and removePool are idempotent.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/Xform.h"

class Appearance;

class FieldItem {
 public:
  static constexpr const char* kPoolName = "FieldItem MBM";
  static constexpr int32_t kBlocksPerChunk = 2000;
  static constexpr int32_t kInitialChunks = 1;
  static constexpr int32_t kMaxChunks = 4;
  static constexpr int32_t kCapacity = kBlocksPerChunk * kMaxChunks;

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);
  static void installPool();
  static void removePool();
  static bool poolInstalled();
  static int32_t poolUsedCount();
  static bool hasRoom();

  // The radius of the appearance's extents (0 without any).
  float getRadius() const;

  Appearance* appearance = nullptr;
  float mass = 0.0f;
  // Share of the maximum hit points of the object it becomes.
  float hitPoints = 1.0f;
  Xform transform;
  float spinYaw = 0.0f;
  float spinPitch = 0.0f;
  float spinRoll = 0.0f;
  uint8_t collides = 0;
  FieldItem* next = nullptr;
};
