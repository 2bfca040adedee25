/*
 * Holds the pointer to the service block given to set() and routes the plug-in's allocations,
 * releases and reports through it. Until a block is set, allocation answers null, while releases
 * and reports do nothing. The class-level new and delete end in glAlloc and glFree too, so an
 * object returns to the heap it came from.
 */
#include "platform/win95/gl_accel/GlServices.h"

#include <cstdarg>
#include <cstdio>


namespace {

// The plug-in's reports are whole lines formatted here, then handed over as
// "%s": a variable argument list cannot be passed on.
constexpr size_t kReportLength = 1024;

const GLServices* block = nullptr;

}  // namespace

void GlServices::set(const GLServices* services) {
  block = services;
}

const GLServices* GlServices::get() {
  return block;
}

void* glAlloc(size_t size, const char* file, int line) {
  return block ? block->allocate(size, file, line, 0) : nullptr;
}

void glFree(void* memory) {
  if (memory && block) block->free(memory, 0);
}

// A report is cut after 1023 characters, and dropped when there is no block or its entry is null.
#define GL_FORWARD_REPORT(entry)                      \
  char text[kReportLength];                           \
  va_list arguments;                                  \
  va_start(arguments, format);                        \
  std::vsnprintf(text, sizeof text, format, arguments); \
  va_end(arguments);                                  \
  if (block && block->entry) block->entry("%s", text);

void glFatal(const char* format, ...) {
  GL_FORWARD_REPORT(fatal)
}

void glWarning(const char* format, ...) {
  GL_FORWARD_REPORT(warning)
}

void glDebugMessage(const char* format, ...) {
  GL_FORWARD_REPORT(debugMessage)
}

void* GlAllocated::operator new(size_t size, const char* file, int line) noexcept {
  return glAlloc(size, file, line);
}

// Being noexcept, it may answer null: should glFatal return, the constructor is then not run.
void* GlAllocated::operator new(size_t size) noexcept {
  glFatal("operator new without positional info (%d bytes)", static_cast<int>(size));
  return nullptr;
}

void GlAllocated::operator delete(void* memory) {
  glFree(memory);
}

void GlAllocated::operator delete(void* memory, const char*, int) {
  glFree(memory);
}
