/*
 * Keeps a linked list of loaded fonts, which getFont searches by name and colour before it builds
 * and loads a new one. install registers remove, which empties the list at exit.
 */
#include "engine/ui/Fontman.h"

#include <algorithm>
#include <cstring>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/StrDup.h"
#include "engine/ui/Font.h"

namespace {

constexpr int32_t kMaxComponent = 255;

struct Entry {
  char* name;
  int32_t r;
  int32_t g;
  int32_t b;
  int32_t useCount;  // only grows: fonts are deleted at shutdown only
  Font* font;
  Entry* next;
};

constinit Entry* entries = nullptr;  // newest first

int32_t clampComponent(int32_t value) { return std::clamp(value, 0, kMaxComponent); }

}  // namespace

void Fontman::install() { ExitChain::add("Fontman", &Fontman::remove, true); }

void Fontman::remove() {
  while (Entry* entry = entries) {
    // The entry is unlinked before it is freed, so the list head never points at freed memory.
    entries = entry->next;
    delete entry->font;
    MemoryManager::free(entry->name);
    delete entry;
  }
}

Font* Fontman::getFont(const char* name, int32_t r, int32_t g, int32_t b) {
  // Clamping comes before the search, so a request for red 300 matches an entry stored with 255
  // instead of adding a second one.
  r = clampComponent(r);
  g = clampComponent(g);
  b = clampComponent(b);
  for (Entry* entry = entries; entry; entry = entry->next) {
    if (std::strcmp(entry->name, name) == 0 && entry->r == r && entry->g == g && entry->b == b) {
      ++entry->useCount;
      return entry->font;
    }
  }
  auto* font = new (MM_HERE) Font(name);
  font->load(r, g, b);
  entries = new (MM_HERE) Entry{strDup(name), r, g, b, 1, font, entries};
  return font;
}
