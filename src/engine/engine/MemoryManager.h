// The private heap: one fixed range of 32 MB, reserved for the whole
// process, under one lock, usable from any thread of the program and of the
// rasterizer plug-in. When it is full it compacts once and retries.
//
// The system's own objects and buffers come from here through the
// positional form of new, which every allocation uses:
//     auto* record = new (MM_HERE) ExitChainRecord;
// The plain operator new stays the C++ runtime's (the standard library and
// the test framework use it). Every global operator delete tells the two
// kinds apart by address, so deleting either always works, also before
// install and after remove (the positional form then uses the C heap).
//
// With GAME_HEAP_PASSTHROUGH (the sanitizer build) every block comes from
// the C heap, so the sanitizer sees each allocation.
#pragma once

#include <cstddef>
#include <cstdint>

#define MM_HERE __FILE__, __LINE__

// Positional forms. Failure after the compact-and-retry is a fatal report
// naming the size, never a null handed to a constructor.
void* operator new(std::size_t size, const char* file, int line);
void* operator new[](std::size_t size, const char* file, int line);
// Matching forms, used only when a constructor throws.
void operator delete(void* pointer, const char* file, int line) noexcept;
void operator delete[](void* pointer, const char* file, int line) noexcept;

class MemoryManager {
 public:
  static constexpr size_t kHeapSize = 33554432;

  static void install();
  static void remove();

  // Null when the heap is exhausted even after compaction; no report.
  static void* alloc(size_t size, const char* file, int line);
  static void free(void* pointer);
  // Slots 0 and 1 of the plug-in's service block.
  static void* pluginAlloc(size_t size, const char* file, int line, uint32_t flags);
  static void pluginFree(void* pointer, uint32_t unused);

  // True when the pointer lies in the private heap's range.
  static bool owns(const void* pointer);
  static bool installed();
};
