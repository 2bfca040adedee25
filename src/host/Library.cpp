/*
 * Wraps the dynamic loader: a Library pointer is the loader's own handle under another type, so no
 * Library object is ever built. Opening and lookup clear one shared error text first and fill it
 * again when they fail, while closing leaves it alone.
 */
#include "host/Library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace host {

namespace {

std::string& lastError() {
  static std::string* text = new std::string;
  return *text;
}

void takeError() {
  const char* text = dlerror();
  lastError() = text ? text : "";
}

}  // namespace

Library* libraryOpen(const char* path) {
  lastError().clear();
  // Only a full path: a bare name would send the loader searching the
  // library path for whatever file carries that name.
  if (!path || path[0] != '/') {
    lastError() = "not a full path";
    return nullptr;
  }
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) takeError();
  return static_cast<Library*>(handle);
}

void* librarySymbol(Library* library, const char* name) {
  lastError().clear();
  if (!library) return nullptr;
  // Drops a message left by an earlier loader call, so that takeError reports this lookup only.
  dlerror();
  void* symbol = dlsym(library, name);
  if (!symbol) {
    takeError();
    if (lastError().empty()) lastError() = std::string("no symbol ") + name;
  }
  return symbol;
}

void libraryClose(Library* library) {
  if (library) dlclose(library);
}

const std::string& libraryError() {
  return lastError();
}

std::string programDirectory() {
  char path[PATH_MAX];
  // readlink writes no NUL, so the text is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "./";
  std::string text(path, static_cast<size_t>(length));
  const size_t slash = text.rfind('/');
  return slash == std::string::npos ? "./" : text.substr(0, slash + 1);
}

}  // namespace host
