// IffLoadError: the fatal report of a loader that reads an untrusted data
// file, "<loader> <file> - (DB) <what> (<location>)", where the location is
// the place the file's cursor stands (Iff::describeLocation). Loaders that
// share it keep one shape of message, and a missing block reads the same in
// all of them. Should the fatal report return, the loader goes on with what
// it has, as after any fatal report.
#pragma once

#include <cstdint>

class Iff;

class IffLoadError {
 public:
  // Neither text is copied: both must outlive the reporter. A null file
  // name reads "(no file)".
  IffLoadError(const char* loader, const char* fileName) : loader(loader), fileName(fileName) {}

  void at(const Iff& iff, const char* what) const;
  // Seeks the block (Iff::seek with the flags); when it is not there,
  // reports "no FORM ABCD" or "no chunk ABCD" and answers false.
  bool require(Iff& iff, uint32_t tag, uint32_t flags) const;

 private:
  const char* loader;
  const char* fileName;
};
