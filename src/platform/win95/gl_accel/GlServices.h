// GlServices: the plug-in's only ways to allocate, free and report: the
// service block the program hands to InitGl. Everything of the plug-in that
// is allocated goes through glAlloc (which passes its source position) and
// glFree; the plug-in replaces no global operator new, so its own classes
// derive from GlAllocated, whose class-level new is the positional one.
//
// Set once by InitGl, before anything else runs; main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/GL.h"

namespace GlServices {

void set(const GLServices* services);
const GLServices* get();

}  // namespace GlServices

#define GL_HERE __FILE__, __LINE__

// Null when the program's heap is exhausted.
void* glAlloc(size_t size, const char* file, int line);
// Null is ignored.
void glFree(void* memory);
void glFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void glWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void glDebugMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The base of every class the plug-in allocates: new (GL_HERE) T(...) takes
// the memory from the service block and answers null (constructing nothing)
// when there is none; a plain new T is the fatal "operator new without
// positional info".
class GlAllocated {
 public:
  static void* operator new(size_t size, const char* file, int line) noexcept;
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* memory);
  // Used only when a constructor throws.
  static void operator delete(void* memory, const char* file, int line);

 protected:
  GlAllocated() = default;
  ~GlAllocated() = default;
};
