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

// Puts the calling thread back to the default environment: every trap
// masked, round to nearest, no flush-to-zero, exception flags clear.
void resetFloatingPointEnvironment();

// Runs a scope with the default environment and restores the caller's
// environment (traps included) at its end. Calls into libraries that start
// threads of their own (SDL's init, audio open) use it, so those threads do
// not inherit the game's unmasked traps.
class DefaultFloatingPointScope {
 public:
  DefaultFloatingPointScope();
  ~DefaultFloatingPointScope();
  DefaultFloatingPointScope(const DefaultFloatingPointScope&) = delete;
  DefaultFloatingPointScope& operator=(const DefaultFloatingPointScope&) = delete;

 private:
  unsigned traps_;
  int rounding_;
};

}  // namespace host
