#include "engine/engine/StrDup.h"

#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"

char* strDup(const char* text) {
  if (!text) return nullptr;
  const size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(MemoryManager::alloc(size, MM_HERE));
  if (!copy) {
    // Copying into null would crash; an exhausted heap is a fatal state.
    Fatal("strDup - out of memory (%d bytes)", static_cast<int>(size));
    return nullptr;
  }
  std::memcpy(copy, text, size);
  return copy;
}
