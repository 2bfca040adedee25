// Loading shared libraries at run time (the rasterizer plug-in). A library
// is opened by its full path only, never searched for, with every symbol
// bound at once and none of its symbols joining the global scope, so a
// library cannot take over the program's own functions nor the program its.
// Main thread only.
#pragma once

#include <memory>
#include <string>

namespace host {

class Library;  // an open library

// Null when the file cannot be loaded (libraryError then says why).
Library* libraryOpen(const char* path);
// The address of an exported symbol; null when the library has none.
void* librarySymbol(Library* library, const char* name);
// Unloads the library; null is ignored.
void libraryClose(Library* library);
// A library that unloads itself.
struct LibraryCloser {
  void operator()(Library* library) const { libraryClose(library); }
};
using UniqueLibrary = std::unique_ptr<Library, LibraryCloser>;
// What went wrong in the last open or lookup; empty when nothing did.
const std::string& libraryError();
// The directory the running program's file lies in, ending with '/'.
std::string programDirectory();

}  // namespace host
