#include "platform/win95/gl_accel/GlEntry.h"

#include <cstdio>

#include "engine/engine/MemoryBlockManager.h"
#include "platform/win95/gl_accel/GL_accel.h"
#include "platform/win95/gl_accel/GlServices.h"

namespace {

int attachCount = 0;

// The process attach and detach notices of the library.
class LoadNotice {
 public:
  LoadNotice() {
    std::fputs("dllmain process attach\n", stderr);
    if (attachCount++ == 0) std::fputs("dll first load\n", stderr);
  }
  ~LoadNotice() {
    std::fputs("dllmain process detach\n", stderr);
    if (--attachCount == 0) std::fputs("dll last unload\n", stderr);
  }
  LoadNotice(const LoadNotice&) = delete;
  LoadNotice& operator=(const LoadNotice&) = delete;
};

LoadNotice loadNotice;

// The program's block lives as long as the plug-in is loaded; a copy keeps
// the plug-in independent of where the program built it.
GLServices services;

}  // namespace

void InitGl(const GLServices* block) {
  if (!block) return;
  services = *block;
  GlServices::set(&services);
  MemoryBlockManager::setChunkAllocator(services.allocate, services.free);
}

GL* CreateGl() {
  return new (GL_HERE) GL_accel;
}

void DestroyGl(GL* gl) {
  delete gl;
}
