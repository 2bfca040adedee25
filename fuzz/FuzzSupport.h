// What the fuzz targets that reach the fatal report share. The reporters
// are made once per process; each input then starts with no fatal text and
// with a fatal report that returns (the exception-exit mode) instead of
// ending the process, so one broken input ends only itself. An IFF input is
// read from a copy of exactly its size, so the sanitizer sees any read past
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/engine/Iff.h"
#include "engine/engine/PerThreadData.h"
#include "engine/engine/Reporters.h"

// From LLVMFuzzerInitialize: the reporters and the main thread's data.
inline void installFuzzReporters() {
  initReporters();
  PerThreadData::create();
}

// At the start of an input (or of a part of it that must not see an earlier
// part's report): no fatal text, and a fatal report returns.
inline void startFuzzInput() {
  resetReportersForTest();
  setExceptionExit();
}

// The input as an open IFF image over its own copy.
struct FuzzIff {
  FuzzIff(const uint8_t* data, size_t size) : image(data, data + size) {
    iff.setBuffer(false, image.data(), int32_t(size));
  }

  std::vector<uint8_t> image;
  Iff iff;
};
