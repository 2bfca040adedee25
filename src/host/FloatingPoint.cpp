// The trap bits of FloatingPointTrap follow the processor's own order
// (invalid, denormal, divide by zero, overflow, underflow, inexact), so on
// x86-64 a set maps straight onto the x87 control word (bits 0-5) and the
// SSE control register (bits 7-12). Those registers are written directly
// because feenableexcept cannot unmask the denormal trap.
#include "host/FloatingPoint.h"

#include <cfenv>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define HOST_FP_X86 1
#endif

namespace host {

namespace {

constexpr unsigned kAllTraps = FpInvalid | FpDenormal | FpDivideByZero | FpOverflow | FpUnderflow | FpInexact;

#if HOST_FP_X86
constexpr unsigned kSseMaskShift = 7;
constexpr unsigned kSseFlags = 0x3F;
constexpr unsigned kSseDefault = 0x1F80;  // all masked, round to nearest, no FTZ/DAZ
constexpr unsigned short kX87Default = 0x037F;

unsigned short readX87Control() {
  unsigned short word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void writeX87Control(unsigned short word) {
  // A pending x87 exception would fire at the next instruction once its
  // trap is unmasked: clear the flags first.
  asm volatile("fnclex");
  asm volatile("fldcw %0" : : "m"(word));
}
#else
int toFenv(unsigned traps) {
  int flags = 0;
  if (traps & FpInvalid) flags |= FE_INVALID;
  if (traps & FpDivideByZero) flags |= FE_DIVBYZERO;
  if (traps & FpOverflow) flags |= FE_OVERFLOW;
  if (traps & FpUnderflow) flags |= FE_UNDERFLOW;
  if (traps & FpInexact) flags |= FE_INEXACT;
  return flags;
}
#endif

}  // namespace

void setFloatingPointTraps(unsigned traps) {
  traps &= kAllTraps;
#if HOST_FP_X86
  const unsigned masks = ~traps & kAllTraps;
  writeX87Control(static_cast<unsigned short>((readX87Control() & ~kAllTraps) | masks));
  unsigned csr = _mm_getcsr();
  csr &= ~kSseFlags;
  csr = (csr & ~(kAllTraps << kSseMaskShift)) | (masks << kSseMaskShift);
  _mm_setcsr(csr);
#else
  // No denormal trap here; the processor may refuse the others too.
  feclearexcept(FE_ALL_EXCEPT);
  fedisableexcept(FE_ALL_EXCEPT);
  if (traps != 0) feenableexcept(toFenv(traps));
#endif
}

unsigned floatingPointTraps() {
#if HOST_FP_X86
  // SSE does the game's arithmetic on x86-64; its masks are the ones that count.
  return ~(_mm_getcsr() >> kSseMaskShift) & kAllTraps;
#else
  const int enabled = fegetexcept();
  unsigned traps = 0;
  if (enabled & FE_INVALID) traps |= FpInvalid;
  if (enabled & FE_DIVBYZERO) traps |= FpDivideByZero;
  if (enabled & FE_OVERFLOW) traps |= FpOverflow;
  if (enabled & FE_UNDERFLOW) traps |= FpUnderflow;
  if (enabled & FE_INEXACT) traps |= FpInexact;
  return traps;
#endif
}

void resetFloatingPointEnvironment() {
#if HOST_FP_X86
  writeX87Control(kX87Default);
  _mm_setcsr(kSseDefault);
#endif
  fesetenv(FE_DFL_ENV);
}

DefaultFloatingPointScope::DefaultFloatingPointScope()
    : traps_(floatingPointTraps()), rounding_(fegetround()) {
  resetFloatingPointEnvironment();
}

DefaultFloatingPointScope::~DefaultFloatingPointScope() {
  fesetround(rounding_);
  setFloatingPointTraps(traps_);
}

}  // namespace host
