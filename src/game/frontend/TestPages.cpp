#include "game/frontend/TestPages.h"

#include <cstring>

#include "engine/engine/Reporters.h"

namespace TestPages {

namespace {

// Ends with an empty entry.
constexpr Page kPages[] = {
    {nullptr, nullptr},
};

}  // namespace

bool open(const char* name) {
  for (const Page* page = kPages; page->name != nullptr; ++page) {
    if (std::strcmp(page->name, name) == 0) {
      page->open();
      return true;
    }
  }
  Warning("TestPages::open - no test page \"%s\"\n", name);
  return false;
}

}  // namespace TestPages
