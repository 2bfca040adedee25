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

#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/engine/Reporters.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"

// From LLVMFuzzerInitialize: the reporters and the main thread's data.
inline void installFuzzReporters() {
  initReporters();
  PerThreadData::create();
}

// From LLVMFuzzerInitialize, once what every input needs is installed: a
// fatal report runs the exit chain, and what the process set up must outlive
// every input, so the chain's records are kept aside (still reachable).
inline void keepExitChainAside() {
  static ExitChainRecord* kept = PerThreadData::get()->exitChainHead;
  (void)kept;
  PerThreadData::get()->exitChainHead = nullptr;
}

// From LLVMFuzzerInitialize: the heap and the file layer over the target's
// directory of data files, kept for the whole process.
inline void installFuzzFileLayer(const char* searchDirectory) {
  MemoryManager::install();
  FileStreamer::install();
  TreeFile::install();
  FileName::registerTypes(fileTypeTable, kFileTypeCount);
  TreeFile::addSearchDirectory(searchDirectory, 0);
  keepExitChainAside();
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

// From LLVMFuzzerInitialize of a target that reads nothing but its input:
// the reporters, the main thread's data and the heap; no file layer.
inline void installInputOnlyFuzzing() {
  installFuzzReporters();
  MemoryManager::install();
}

// The largest input a target of one IFF image reads; larger ones add
// nothing but time.
constexpr size_t kFuzzIffLimit = 65536;

// LLVMFuzzerTestOneInput of a target of one IFF image: an input within the
// limit is started (startFuzzInput) and handed to read as an open image over
// its own copy.
template <class Read>
int fuzzIffImage(const uint8_t* data, size_t size, Read read) {
  if (size > kFuzzIffLimit) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  read(input.iff);
  return 0;
}
