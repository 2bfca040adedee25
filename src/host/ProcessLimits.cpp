/*
 * Caps the address space at what is mapped now plus extraBytes; the first number in
 * /proc/self/statm is the mapped size in pages, hence the multiplication by the page size.
 */
#include "host/ProcessLimits.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace host {

bool limitAddressSpace(uint64_t extraBytes) {
  long pages = 0;
  if (std::FILE* status = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(status, "%ld", &pages) != 1) pages = 0;
    std::fclose(status);
  }
  const long pageSize = sysconf(_SC_PAGESIZE);
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(pageSize > 0 ? pageSize : 4096) + extraBytes;
  // The hard limit drops too, so an unprivileged process cannot raise it again.
  const rlimit tight{limit, limit};
  return setrlimit(RLIMIT_AS, &tight) == 0;
}

}  // namespace host
