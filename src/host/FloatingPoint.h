// The processor's floating-point traps. New threads start with all traps
// masked (the host's thread trampoline sees to it).
#pragma once

namespace host {

enum FloatingPointTrap : unsigned {
  FpInvalid = 1u << 0,
  FpDenormal = 1u << 1,
  FpDivideByZero = 1u << 2,
  FpOverflow = 1u << 3,
  FpUnderflow = 1u << 4,
  FpInexact = 1u << 5,
};

// Unmasks exactly the traps in the set on the calling thread (0 masks all).
void setFloatingPointTraps(unsigned traps);
// The traps now unmasked on the calling thread.
unsigned floatingPointTraps();

}  // namespace host
