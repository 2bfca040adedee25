// The single-instance lock: a lock file under the runtime directory
// ($XDG_RUNTIME_DIR, else the temporary directory). A second process that
// asks for the same name learns that the first one runs.
#pragma once

namespace host {

enum class InstanceResult { Acquired, AlreadyRunning, Failed };

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  InstanceResult acquire(const char* name);
  void release();

 private:
  int fd_ = -1;
};

}  // namespace host
