/*
 * Wraps a host registry key: open replaces key and path together, and queryValue answers false
 * while no key is held.
 */
#include "platform/win95/RegistryKey.h"

#include <cstring>
#include <utility>

#include "engine/engine/MemoryManager.h"

RegistryKey::~RegistryKey() { freePath(); }

bool RegistryKey::open(host::RegistryRoot root, const char* path, uint32_t) {
  // Held in a local until it is known to be open, so a failure leaves key_ and path_ untouched.
  host::UniqueRegistryKey key(host::registryOpen(root, path));
  if (!key) return false;
  key_ = std::move(key);

  freePath();
  const size_t length = std::strlen(path) + 1;
  path_ = new (MM_HERE) char[length];
  std::memcpy(path_, path, length);
  return true;
}

bool RegistryKey::queryValue(const char* name, uint32_t* type, void* buffer, uint32_t* size) {
  if (!key_) return false;
  return host::registryQuery(key_.get(), name, type, buffer, size);
}

void RegistryKey::freePath() {
  delete[] path_;
  path_ = nullptr;
}
