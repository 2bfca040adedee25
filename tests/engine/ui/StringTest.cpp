/*
 * Checks a string class that holds either 8-bit text or zero-terminated 32-bit units, told apart
 * by getCharacterSize. The tests build strings from null, byte and unit sources, then compare,
 * join, copy and destroy them, looking at the buffer and both lengths. Joining and comparing work
 * on byte strings; two unit strings make either operation end the process with code 1. The fixture
 * installs the memory manager before each test body, so no String is built ahead of it.
 */
#include "engine/ui/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "engine/engine/MemoryManager.h"

namespace {

class StringTest : public testing::Test {
 protected:
  void SetUp() override { MemoryManager::install(); }
};

// Meant for byte strings only: a unit string read this way would seem to stop at the first zero
// byte inside a unit. The pointer belongs to s and goes stale once s is destroyed.
const char* text(const String& s) { return static_cast<const char*>(s.getBuffer()); }

TEST_F(StringTest, NullTextIsAnEmptyStringWithoutData) {
  String empty(static_cast<const char*>(nullptr));
  EXPECT_EQ(empty.getCharacterSize(), String::kBytes);
  EXPECT_EQ(empty.getBuffer(), nullptr);
  EXPECT_EQ(empty.length(), 0);
  EXPECT_EQ(empty.byteLength(), 0);
  const String joined = empty + String("abc");
  EXPECT_STREQ(text(joined), "abc");
}

TEST_F(StringTest, EightBitTextIsCopied) {
  char original[] = "Hangar";
  String s(original);
  // Changing the source after construction shows that the string kept its own bytes and not the
  // pointer.
  original[0] = 'X';
  EXPECT_STREQ(text(s), "Hangar");
  EXPECT_EQ(s.length(), 6);
  EXPECT_EQ(s.byteLength(), 6);
}

TEST_F(StringTest, UnitsAreCopiedToTheirZero) {
  // The middle values do not fit in a byte, so a narrowing copy would show: 0xffffff21 would
  // shrink to 0x21. The 'x' lies past the terminator and must not count, which leaves a length of
  // 3.
  const uint32_t units[] = {'A', 0x20ac, 0xffffff21u, 0, 'x'};
  String s(units);
  EXPECT_EQ(s.getCharacterSize(), String::kUnits);
  EXPECT_EQ(s.length(), 3);
  // Bytes before the first zero byte: 'A' is followed by the zero bytes of its unit.
  EXPECT_EQ(s.byteLength(), 1);
  const auto* copy = static_cast<const uint32_t*>(s.getBuffer());
  EXPECT_EQ(copy[1], 0x20acu);
  EXPECT_EQ(copy[2], 0xffffff21u);
  EXPECT_EQ(copy[3], 0u);
}

TEST_F(StringTest, UnitsStartingWithZeroHoldJustTheZero) {
  // An empty unit string still owns a buffer with its terminator, unlike a string made from null
  // text, whose buffer is null.
  const uint32_t units[] = {0, 'a'};
  String s(units);
  ASSERT_NE(s.getBuffer(), nullptr);
  EXPECT_EQ(s.length(), 0);
  EXPECT_EQ(static_cast<const uint32_t*>(s.getBuffer())[0], 0u);
}

struct CompareCase {
  const char* a;
  const char* b;
  bool equal;
};

// StringTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StringCompareTest : public StringTest, public testing::WithParamInterface<CompareCase> {};

TEST_P(StringCompareTest, ComparesBytesCaseSensitively) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(String(c.a) == String(c.b), c.equal);
  EXPECT_EQ(String(c.a) != String(c.b), !c.equal);
}

INSTANTIATE_TEST_SUITE_P(Cases, StringCompareTest,
                         testing::Values(CompareCase{"abc", "abc", true}, CompareCase{"abc", "abd", false},
                                         CompareCase{"abc", "ABC", false}, CompareCase{"abc", "abcd", false},
                                         CompareCase{"", "", true}, CompareCase{"\xe9", "\xe9", true}),
                         [](const testing::TestParamInfo<CompareCase>& info) {
                           // Named by index, since test names allow only letters, digits and
                           // underscores, and texts such as "" or "\xe9" would not qualify.
                           return "Case" + std::to_string(info.index);
                         });

TEST_F(StringTest, DifferentSizesAreNotEqualWithoutAReport) {
  const uint32_t units[] = {'a', 0};
  // Mixed sizes answer unequal before the size 4 operand can trigger the fatal report that two
  // unit strings get.
  EXPECT_FALSE(String("a") == String(units));
  EXPECT_TRUE(String("a") != String(units));
}

TEST_F(StringTest, ComparingUnitStringsIsFatal) {
  const uint32_t units[] = {'a', 0};
  // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test run. The
  // pattern is matched against the child's stderr, and != is expected to report under the name of
  // operator == too.
  EXPECT_EXIT((void)(String(units) == String(units)), testing::ExitedWithCode(1),
              "String operator ==: unsupported characterSize \\(4\\)\\.");
  EXPECT_EXIT((void)(String(units) != String(units)), testing::ExitedWithCode(1),
              "String operator ==: unsupported characterSize \\(4\\)\\.");
}

TEST_F(StringTest, ConcatenationMakesAFreshBuffer) {
  const String a("Mission ");
  const String b("computer");
  const String joined = a + b;
  EXPECT_STREQ(text(joined), "Mission computer");
  EXPECT_EQ(joined.getCharacterSize(), String::kBytes);
  EXPECT_NE(joined.getBuffer(), a.getBuffer());
  EXPECT_STREQ(text(a), "Mission ");
}

TEST_F(StringTest, AppendReplacesTheBuffer) {
  String s("Bay ");
  s += String("three");
  EXPECT_STREQ(text(s), "Bay three");
  // A null string adds nothing on the right, and below it also works as the left operand.
  s += String(static_cast<const char*>(nullptr));
  EXPECT_STREQ(text(s), "Bay three");
  String fromNull(static_cast<const char*>(nullptr));
  fromNull += String("x");
  EXPECT_STREQ(text(fromNull), "x");
}

TEST_F(StringTest, ConcatenatingDifferentSizesIsFatal) {
  const uint32_t units[] = {'a', 0};
  EXPECT_EXIT(String("a") + String(units), testing::ExitedWithCode(1), "String operator \\+: character sizes differ");
  // The block keeps the string local to the child process. The expected message names operator +
  // although += is called.
  EXPECT_EXIT(
      {
        String s("a");
        s += String(units);
      },
      testing::ExitedWithCode(1), "String operator \\+: character sizes differ");
}

TEST_F(StringTest, ConcatenatingUnitStringsIsFatal) {
  const uint32_t units[] = {'a', 0};
  // Equal sizes get past the mismatch report, so this reaches the separate one for unsupported
  // units.
  EXPECT_EXIT(String(units) + String(units), testing::ExitedWithCode(1),
              "String operator \\+: unsupported characterSize \\(4\\)\\.");
}

TEST_F(StringTest, CopiesAreDeep) {
  const uint32_t units[] = {'a', 'b', 0};
  const String original(units);
  String copy(original);
  EXPECT_NE(copy.getBuffer(), original.getBuffer());
  EXPECT_EQ(copy.getCharacterSize(), String::kUnits);
  EXPECT_EQ(copy.length(), 2);
  // Assignment also switches the copy from units to bytes, while the original keeps its two units.
  copy = String("other");
  EXPECT_STREQ(text(copy), "other");
  EXPECT_EQ(original.length(), 2);
}

TEST_F(StringTest, LengthOfADestroyedStringIsFatal) {
  // Raw storage lets the test call the destructor by hand; an ordinary local would be destroyed a
  // second time at the end of the scope.
  alignas(String) unsigned char storage[sizeof(String)];
  String* s = new (storage) String("gone");
  s->~String();
  EXPECT_EQ(s->getBuffer(), nullptr);
  EXPECT_EQ(s->getCharacterSize(), 0);
  EXPECT_EXIT(s->length(), testing::ExitedWithCode(1), "String::length: characterSize == 0\\.");
}

}  // namespace
