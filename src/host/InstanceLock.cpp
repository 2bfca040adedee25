// flock locks belong to the open file description: a second open of the same
// file, in this process or another, is refused while the first holds it, and
// the lock goes away by itself when the holder's process ends.
#include "host/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace host {

namespace {

std::string runtimeDirectory() {
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "/tmp";
}

// The name becomes one safe file name: anything but letters, digits, '.',
// '-' and '_' turns into '_' (so no separator or ".." can leave the folder).
std::string lockFileName(const char* name) {
  std::string file;
  for (const char* c = name; *c; ++c) {
    const char ch = *c;
    const bool safe = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                      ch == '-' || ch == '_' || ch == '.';
    file += safe ? ch : '_';
  }
  if (file.empty() || file[0] == '.') file.insert(0, "_");
  return file + ".lock";
}

}  // namespace

InstanceLock::~InstanceLock() { release(); }

InstanceResult InstanceLock::acquire(const char* name) {
  release();
  if (!name) return InstanceResult::Failed;
  const std::string path = runtimeDirectory() + "/" + lockFileName(name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return InstanceResult::Failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? InstanceResult::AlreadyRunning : InstanceResult::Failed;
  }
  fd_ = fd;
  return InstanceResult::Acquired;
}

void InstanceLock::release() {
  if (fd_ < 0) return;
  // The file stays: removing it would race with a starting second copy.
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace host
