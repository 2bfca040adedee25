// The registry: keys and typed values, kept in a small INI file under the
// user's configuration directory ($XDG_CONFIG_HOME, else ~/.config, then
// "keldrane/registry.ini"), or in memory for tests. A section per key path
// ("HKEY_LOCAL_MACHINE\SOFTWARE\..."), a line per value: name=dword:00000002,
// name=sz:text or name=binary:hex. Lines that do not parse are skipped.
// A RegSz value is stored up to its first NUL and read back with one NUL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

enum class RegistryRoot : uint32_t { ClassesRoot, CurrentUser, LocalMachine, Users };
enum RegistryType : uint32_t { RegNone = 0, RegSz = 1, RegBinary = 3, RegDword = 4 };

class RegistryHandle;  // an open key

// Opens an existing key; null when it does not exist.
RegistryHandle* registryOpen(RegistryRoot root, const char* path);
// Opens or creates a key.
RegistryHandle* registryCreate(RegistryRoot root, const char* path);
void registryClose(RegistryHandle* key);
// An open key that closes itself.
struct RegistryCloser {
  void operator()(RegistryHandle* key) const { registryClose(key); }
};
using UniqueRegistryKey = std::unique_ptr<RegistryHandle, RegistryCloser>;
// Reads a value: type receives its type, size is in (room) and out (bytes
// stored). False when missing or when the room is too small.
bool registryQuery(RegistryHandle* key, const char* name, uint32_t* type, void* buffer, uint32_t* size);
bool registrySet(RegistryHandle* key, const char* name, uint32_t type, const void* data, uint32_t size);

// Tests: keep the registry in memory, empty (true), or back to the file (false;
// it is read afresh, from the directory the environment names then).
void registryUseMemory(bool inMemory);

}  // namespace host
