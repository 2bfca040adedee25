/*
 * Checks control of the floating-point exception traps: setting and reading them back, their state
 * on a new thread, and a scope that masks them and then restores them. Tests that stay in the
 * process put the environment back afterwards. Real divisions show the effect, giving infinity
 * while masked and, on x86, killing a death test's child when unmasked.
 */
#include "host/FloatingPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/wait.h>

#include "host/Thread.h"

namespace {

class FloatingPointTest : public testing::Test {
 protected:
  // Runs after a failed test too, so traps left set can't make a later test's arithmetic raise
  // SIGFPE.
  void TearDown() override { host::resetFloatingPointEnvironment(); }
};

class TrapSetTest : public FloatingPointTest, public testing::WithParamInterface<unsigned> {};

TEST_P(TrapSetTest, SetTrapsReadBack) {
  host::setFloatingPointTraps(GetParam());
  EXPECT_EQ(host::floatingPointTraps(), GetParam());
  host::setFloatingPointTraps(0);
  EXPECT_EQ(host::floatingPointTraps(), 0u);
}

#if defined(__x86_64__) || defined(__i386__)
// Each trap alone, then combinations; the last is the low six bits without FpInexact.
INSTANTIATE_TEST_SUITE_P(Sets, TrapSetTest,
                         testing::Values(host::FpInvalid, host::FpDenormal, host::FpDivideByZero, host::FpOverflow,
                                         host::FpUnderflow, host::FpInexact,
                                         host::FpInvalid | host::FpDivideByZero | host::FpOverflow,
                                         0x3Fu & ~unsigned{host::FpInexact}));
#else
// Elsewhere only the empty set is tried, so the test doesn't require trap support.
INSTANTIATE_TEST_SUITE_P(Sets, TrapSetTest, testing::Values(0u));
#endif

// Hands the new thread's trap set back as its exit code, where 0 means all masked.
int32_t reportTraps(void*) { return static_cast<int32_t>(host::floatingPointTraps()); }

TEST_F(FloatingPointTest, NewThreadStartsWithEveryTrapMasked) {
  host::setFloatingPointTraps(host::FpInvalid | host::FpDivideByZero | host::FpOverflow);
  host::Thread* thread = host::startThread(reportTraps, nullptr, "traps");
  host::waitThread(thread);
  // Read after the wait, when the code is final, and before joinThread, the last use of the
  // pointer.
  EXPECT_EQ(host::threadExitCode(thread), 0);
  host::joinThread(thread);
  // The starting thread must keep its own traps.
  EXPECT_EQ(host::floatingPointTraps(), unsigned{host::FpInvalid | host::FpDivideByZero | host::FpOverflow});
}

TEST_F(FloatingPointTest, DefaultScopeMasksAndRestores) {
  host::setFloatingPointTraps(host::FpDivideByZero);
  {
    host::DefaultFloatingPointScope defaults;
    EXPECT_EQ(host::floatingPointTraps(), 0u);
  }
  EXPECT_EQ(host::floatingPointTraps(), unsigned{host::FpDivideByZero});
}

// Volatile operands force the division to happen at run time; a result folded by the compiler
// would never trap.
double divide(double a, double b) {
  volatile double numerator = a;
  volatile double denominator = b;
  volatile double quotient = numerator / denominator;  // kept, so it is computed
  return quotient;
}

TEST_F(FloatingPointTest, MaskedDivisionByZeroGivesInfinity) {
  EXPECT_TRUE(std::isinf(divide(1.0, 0.0)));
}

#if defined(__x86_64__) || defined(__i386__)
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__. Both
// definitions are identical, so meeting both is legal.
#define HOST_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HOST_TEST_ASAN 1
#endif

// The trap raised SIGFPE. The address sanitizer takes that signal itself
// and reports it with exit status 1.
bool diedOfFloatingPointTrap(int status) {
#if HOST_TEST_ASAN
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1) return true;
#endif
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGFPE;
}

TEST(FloatingPointDeathTest, UnmaskedDivisionByZeroTraps) {
  EXPECT_EXIT(
      {
        host::setFloatingPointTraps(host::FpDivideByZero);
        divide(1.0, 0.0);
      },
      diedOfFloatingPointTrap, "");
}

// 1e-310 lies below the smallest normal double, about 2.2e-308, so loading it as an operand is
// enough to raise the denormal exception.
TEST(FloatingPointDeathTest, UnmaskedDenormalTrapsOnADenormalOperand) {
  EXPECT_EXIT(
      {
        host::setFloatingPointTraps(host::FpDenormal);
        divide(1e-310, 3.0);
      },
      diedOfFloatingPointTrap, "");
}
#endif

}  // namespace
