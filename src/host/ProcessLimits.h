// Limits of the running process, for the tests of the game's out-of-memory
// paths: the system call behind them exists only here.
#pragma once

#include <cstdint>

namespace host {

// Lets the process map only `extraBytes` more address space than it holds
// now; false when the limit cannot be set.
bool limitAddressSpace(uint64_t extraBytes);

}  // namespace host
