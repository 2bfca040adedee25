// "options.ops" as the game reads it: the checker on the bytes, and what it
// passes written back and checked again to the same settings. A broken file
// must be refused (the game then takes the defaults) and never read past.
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "game/frontend/Options.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  startFuzzInput();
  const std::vector<uint8_t> copy(data, data + size);
  OptionSettings read{};
  if (Options::parse(copy.data(), copy.size(), read) != nullptr) return 0;
  const std::vector<uint8_t> written = Options::encode(read);
  OptionSettings again{};
  if (Options::parse(written.data(), written.size(), again) != nullptr) __builtin_trap();
  if (std::memcmp(&read, &again, sizeof read) != 0) __builtin_trap();
  return 0;
}
