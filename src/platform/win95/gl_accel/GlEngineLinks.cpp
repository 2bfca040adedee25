// What the engine sources compiled into the plug-in (the GL base bodies,
// the block pools) call of the program, answered through the service block.
// Apart from GlServices.cpp so that the plug-in's own modules can be tested
// beside the engine they stand in for.
#include <cstdarg>
#include <cstdio>

#include "engine/engine/ExitChain.h"
#include "engine/engine/Reporters.h"
#include "platform/win95/gl_accel/GlServices.h"

namespace {

constexpr size_t kReportLength = 1024;

}  // namespace

void* glBaseAllocate(size_t size, const char* file, int line) {
  return glAlloc(size, file, line);
}

void glBaseFree(void* memory) {
  glFree(memory);
}

void Fatal(const char* format, ...) {
  char text[kReportLength];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  glFatal("%s", text);
}

// The plug-in frees its pools on every exit: while the program's exit chain
// runs, even a fatal one, the heap they came from is still there.
bool ExitChain::isFatal() {
  return false;
}
