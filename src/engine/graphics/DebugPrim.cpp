/*
 * Holds small drawing records in pool blocks, as a linked list, from the moment a mark is asked
 * for until it is drawn. add pushes at the head; drain, shared by render and removePool, turns the
 * list round and gives each block back after its visit. The pool pointer doubles as the installed
 * flag, so add and render do nothing while it is null.
 */
#include "engine/graphics/DebugPrim.h"

#include <new>

#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"

namespace {

constinit MemoryBlockManager* pool = nullptr;
constinit DebugPrim* queueHead = nullptr;

// Takes the queue's records in order, oldest first, handing each back.
template <typename Visit>
void drain(Visit visit) {
  // The queue is pushed at its head; drawing goes oldest first.
  DebugPrim* reversed = nullptr;
  // With A, B and C added in turn the queue runs C, B, A; moving each record to the front of
  // reversed gives A, B, C. The queue is already empty when the first visit runs.
  while (DebugPrim* prim = queueHead) {
    queueHead = prim->next;
    prim->next = reversed;
    reversed = prim;
  }
  while (DebugPrim* prim = reversed) {
    // The link is read first because the block goes back to the pool below.
    reversed = prim->next;
    visit(*prim);
    prim->~DebugPrim();
    pool->free(prim);
  }
}

}  // namespace

void DebugPrim::installPool() {
  if (pool == nullptr)
    pool = new (MM_HERE) MemoryBlockManager(kPoolName, int32_t(sizeof(DebugPrim)), kBlocksPerChunk, 1, kMaxChunks, 0);
  queueHead = nullptr;
}

void DebugPrim::removePool() {
  if (pool == nullptr) return;
  drain([](DebugPrim&) {});
  delete pool;
  pool = nullptr;
}

bool DebugPrim::poolInstalled() { return pool != nullptr; }

int32_t DebugPrim::poolUsedCount() { return pool != nullptr ? pool->getUsedCount() : 0; }

void DebugPrim::add(int32_t shape, int32_t colour, int32_t width, int32_t height, const Vector& position) {
  if (pool == nullptr) return;
  void* block = pool->alloc();
  if (block == nullptr) return;
  auto* prim = new (block) DebugPrim;
  prim->shape = shape;
  prim->colour = colour;
  prim->width = width;
  prim->height = height;
  prim->position = position;
  prim->next = queueHead;
  queueHead = prim;
}

int32_t DebugPrim::queuedCount() {
  int32_t count = 0;
  for (const DebugPrim* prim = queueHead; prim != nullptr; prim = prim->next) ++count;
  return count;
}

void DebugPrimManager::render(Camera* camera) {
  if (pool == nullptr || queueHead == nullptr) return;
  // Tested before drain, so a refused call leaves the marks queued.
  if (GL::in3d) {
    GL::failMode();
    return;
  }
  GL* gl = GL::current();
  drain([&](DebugPrim& prim) {
    int32_t x = 0, y = 0;
    // Leaves the lambda for this mark alone: drain still frees its block, so a mark that does not
    // project is not kept for a later frame.
    if (gl == nullptr || !camera->projectToScreen(prim.position, &x, &y, false, false)) return;
    const uint16_t pixel = uint16_t(prim.colour);
    switch (prim.shape) {
      case DebugPrim::kCircle:
        gl->drawCircle(x, y, prim.width, pixel, 0);
        break;
      case DebugPrim::kRectangle:
        // The halves are whole numbers: width 5 spans x - 2 to x + 2, the same as width 4.
        gl->drawRect(x - prim.width / 2, y - prim.height / 2, x + prim.width / 2, y + prim.height / 2, pixel, false);
        break;
      case DebugPrim::kReserved1:
      case DebugPrim::kReserved3:
        break;
      default:
        Fatal("Unknown shape type in DebugPrimManager::render().\n");
        break;
    }
  });
}
