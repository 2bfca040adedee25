#include "host/Kernel.h"

namespace host {

std::mutex& kernelMutex() {
  // Never destroyed: a worker may still wait on it while the process exits.
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

std::condition_variable& kernelChanged() {
  static std::condition_variable* changed = new std::condition_variable;
  return *changed;
}

}  // namespace host
