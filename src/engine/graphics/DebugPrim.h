// Debug primitives: 2D marks (circles and rectangles) placed at 3D points,
// queued in the pool "DebugPrim MBM" and drawn once each by
// DebugPrimManager::render, outside a 3D pass. The flight world makes the
// pool when it starts (through its hook) and removes it when it ends.
//
// A full pool (10000 marks) is a fatal report through the pool; a mark
// queued before installPool is dropped. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"

class Camera;

struct DebugPrim {
  enum Shape : int32_t { kCircle = 0, kReserved1 = 1, kRectangle = 2, kReserved3 = 3 };
  static constexpr const char* kPoolName = "DebugPrim MBM";
  static constexpr int32_t kBlocksPerChunk = 100;
  static constexpr int32_t kMaxChunks = 100;

  int32_t shape = kCircle;
  int32_t colour = 0;
  int32_t width = 0;   // a circle's radius
  int32_t height = 0;
  Vector position;
  int32_t spare[3] = {};
  DebugPrim* next = nullptr;

  // Makes the pool; empties the queue.
  static void installPool();
  // Returns every queued mark, then frees the pool.
  static void removePool();
  static bool poolInstalled();
  static int32_t poolUsedCount();
  // Queues a mark for the next render (nothing without a pool).
  static void add(int32_t shape, int32_t colour, int32_t width, int32_t height, const Vector& position);
  static int32_t queuedCount();
};

namespace DebugPrimManager {

// Draws and returns every queued mark; a 2D call, so fatal inside a 3D pass.
void render(Camera* camera);

}  // namespace DebugPrimManager
