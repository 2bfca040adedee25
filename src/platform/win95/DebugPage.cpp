/*
 * Keeps text grids in a linked list and prints formatted text into them cell by cell. install must
 * run first, since it empties the list and hooks removeAll into the exit chain; create then puts
 * pages on the list and destroy takes them off. These calls share two file-level pointers, the
 * list head and the current page, and update them together so that the current page is one still
 * on the list.
 */
#include "platform/win95/DebugPage.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"

namespace {

// One formatted text writes at most this many characters.
constexpr size_t kPrintfBufferSize = 256;

constinit DebugPage* pages = nullptr;
constinit DebugPage* currentPage = nullptr;

}  // namespace

void DebugPage::install() {
  pages = nullptr;
  currentPage = nullptr;
  ExitChain::add("debug page", removeAll, false);
}

void DebugPage::removeAll() {
  while (pages) destroy(pages);
}

DebugPage* DebugPage::create(int32_t id, int32_t width, int32_t height) {
  auto* page = new (MM_HERE) DebugPage;
  page->id_ = id;
  page->width_ = width;
  page->height_ = height;
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The extra byte holds the NUL that lets characters() be read as one string; clear leaves it
  // alone.
  page->characters_ = new (MM_HERE) char[size + 1];
  page->characters_[size] = 0;
  clear(page);

  page->next_ = pages;
  pages = page;
  if (!currentPage) currentPage = page;

  printf(page, "page %d %d %d\nsecond test\n", id, width, height);
  return page;
}

void DebugPage::destroy(DebugPage* page) {
  if (!page) return;
  // Walking the links instead of the pages lets the same assignment unlink the head or a later
  // page.
  for (DebugPage** link = &pages; *link; link = &(*link)->next_) {
    if (*link == page) {
      *link = page->next_;
      break;
    }
  }
  // Runs after the unlinking, so the search cannot pick the page about to be freed; an emptied
  // list leaves null.
  if (page == currentPage) {
    currentPage = pages;
    while (currentPage && currentPage->next_) currentPage = currentPage->next_;
  }
  delete[] page->characters_;
  delete page;
}

void DebugPage::clear(DebugPage* page) {
  std::memset(page->characters_, ' ', static_cast<size_t>(page->width_) * static_cast<size_t>(page->height_));
  page->cursorX_ = 0;
  page->cursorY_ = 0;
}

void DebugPage::newLine() {
  cursorX_ = 0;
  if (cursorY_ + 1 < height_) ++cursorY_;
}

void DebugPage::printf(DebugPage* page, const char* format, ...) {
  char text[kPrintfBufferSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);

  for (const char* c = text; *c; ++c) {
    if (*c == '\n') {
      page->newLine();
      continue;
    }
    page->characters_[page->cursorY_ * page->width_ + page->cursorX_] = *c;
    // On a page 10 wide, writing column 9 raises the cursor to 10, so newLine puts it back to
    // column 0.
    if (++page->cursorX_ >= page->width_) page->newLine();
  }
}

int32_t DebugPage::freeId() {
  for (int32_t id = 0;; ++id) {
    bool used = false;
    for (const DebugPage* page = pages; page && !used; page = page->next_) used = page->id_ == id;
    if (!used) return id;
  }
}

DebugPage* DebugPage::current() {
  return currentPage;
}

DebugPage* DebugPage::first() {
  return pages;
}
