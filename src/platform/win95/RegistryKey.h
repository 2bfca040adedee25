// One open key of the registry with a copy of the path it was opened with.
// The game reads a single value through it ("Video Card Number", when the
// response file asks for it). Every failure answers false; the caller
// decides. Main thread only.
#pragma once

#include <cstdint>

#include "host/Registry.h"

class RegistryKey {
 public:
  RegistryKey() = default;
  // Closes the key and frees the kept path.
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens the existing key below the root; on success replaces the kept path
  // (and any key held before). The access rights are accepted and ignored:
  // the game only reads. On failure nothing changes.
  bool open(host::RegistryRoot root, const char* path, uint32_t accessRights);
  // Reads the value into the buffer; *size is the room on entry and the bytes
  // stored on return. *type receives the value's type.
  bool queryValue(const char* name, uint32_t* type, void* buffer, uint32_t* size);
  void freePath();

  bool isOpen() const { return key_ != nullptr; }
  // Null when no path is kept.
  const char* path() const { return path_; }

 private:
  host::UniqueRegistryKey key_;
  char* path_ = nullptr;
};
