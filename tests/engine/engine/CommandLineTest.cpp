/*
 * Loads response-file text into the static CommandLine store and checks how it splits into
 * entries, how keys and occurrences are looked up, and how values turn into bool, int, float and
 * dash-switch text. The store is shared state that a load replaces, so the table tests load once
 * per row without clearing in between. SetUp installs the memory manager before anything is
 * stored, and TearDown empties the store first and removes the manager last. The last test takes
 * the other way out, letting the exit chain empty the store.
 */
#include "engine/engine/CommandLine.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"

namespace {

class CommandLineTest : public testing::Test {
 protected:
  void SetUp() override { MemoryManager::install(); }
  void TearDown() override {
    CommandLine::remove();
    MemoryManager::remove();
  }
  // Empty text stands for "missing" so the table can hold both.
  static std::string value(const char* key, int32_t occurrence = 0) {
    // The null default tells an absent key from one with no text: "key=" comes back as "[]", a key
    // that is not there as "missing".
    const char* text = CommandLine::getString(key, nullptr, occurrence);
    return text ? "[" + std::string(text) + "]" : "missing";
  }
};

struct SplitCase {
  const char* text;
  // What loadResponseFile must return: the number of entries kept, comments not counted.
  int32_t count;
  const char* key;
  const char* expected;  // "[value]" or "missing"
};

// Spaces at either end of an entry are dropped, but those beside "=" stay: "windowed = 1" has the
// key "windowed " and the value " 1". A "#" that starts a line takes the "&" parts with it, so "#
// note & x=1 & y=2\nz=3" counts 1. An entry without "=" still counts, as the lone "&" shows.
constexpr SplitCase kSplitCases[] = {
    {"a=1 & b=2", 2, "a", "[1]"},
    {"a=1 & b=2", 2, "b", "[2]"},
    {"a=1&b=2", 2, "b", "[2]"},
    {"# note & x=1 & y=2\nz=3", 1, "x", "missing"},
    {"# note & x=1 & y=2\nz=3", 1, "y", "missing"},
    {"# note & x=1 & y=2\nz=3", 1, "z", "[3]"},
    {"  #a=1\r\n#b=2", 0, "a", "missing"},
    // A second "&" starts the next entry.
    {"a=1&&b=2", 2, "&b", "[2]"},
    {"a=1&&b=2", 2, "b", "missing"},
    {"windowed = 1", 1, "windowed", "missing"},
    {"windowed = 1", 1, "windowed ", "[ 1]"},
    {"k= v", 1, "k", "[ v]"},
    {"\t key=v \t\r\n\v\fother=w\t", 2, "key", "[v]"},
    {"\t key=v \t\r\n\v\fother=w\t", 2, "other", "[w]"},
    {"key=\r\n", 1, "key", "[]"},
    {"a=1\r\nb=x y \r\n", 2, "b", "[x y]"},
    // A later entry whose first character is "#" after "&" is a comment to
    // the end of its line.
    {"a=1&#b=2&c=3\nd=4", 2, "c", "missing"},
    {"a=1&#b=2&c=3\nd=4", 2, "d", "[4]"},
    {"", 0, "a", "missing"},
    {" \r\n\t ", 0, "a", "missing"},
    {"&", 1, "a", "missing"},
};

TEST_F(CommandLineTest, SplitsEntries) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CommandLine::loadResponseFile(c.text), c.count);
    EXPECT_EQ(value(c.key), c.expected) << c.key;
  }
}

TEST_F(CommandLineTest, FirstOccurrenceWinsAndOccurrencesCountInFileOrder) {
  // "ab=9" stands between the first two "a" entries so that a lookup by prefix would give 9 for
  // occurrence 1 instead of 2.
  CommandLine::loadResponseFile("a=1\nab=9\na=2&a=3");
  EXPECT_EQ(value("a"), "[1]");
  EXPECT_EQ(value("a", 1), "[2]");
  EXPECT_EQ(value("a", 2), "[3]");
  EXPECT_EQ(value("a", 3), "missing");
  // The 7 is the default; getting it back would mean occurrence 1 was not found.
  EXPECT_EQ(CommandLine::getInt("a", 7, 1), 2);
}

TEST_F(CommandLineTest, KeyMatchesCaseSensitively) {
  CommandLine::loadResponseFile("Windowed=1");
  EXPECT_EQ(value("windowed"), "missing");
  EXPECT_EQ(value("Windowed"), "[1]");
}

TEST_F(CommandLineTest, LoadReplacesTheStoreAndRemoveEmptiesIt) {
  CommandLine::loadResponseFile("a=1");
  // The count is that of the new text alone, not a running total.
  EXPECT_EQ(CommandLine::loadResponseFile("b=2"), 1);
  EXPECT_EQ(value("a"), "missing");
  EXPECT_EQ(value("b"), "[2]");
  CommandLine::remove();
  EXPECT_EQ(value("b"), "missing");
  EXPECT_EQ(CommandLine::loadResponseFile(nullptr), 0);
}

TEST_F(CommandLineTest, StoreKeepsItsOwnCopy) {
  char text[] = "a=1";
  CommandLine::loadResponseFile(text);
  // Overwrites the caller's buffer after the load; a store that kept the pointer would now answer
  // 2.
  std::strcpy(text, "a=2");
  EXPECT_EQ(value("a"), "[1]");
}

TEST_F(CommandLineTest, MissingKeyGivesEveryDefault) {
  EXPECT_STREQ(CommandLine::getString("a", "dflt"), "dflt");
  EXPECT_EQ(CommandLine::getInt("a", -5), -5);
  EXPECT_EQ(CommandLine::getFloat("a", 2.5f), 2.5f);
  EXPECT_TRUE(CommandLine::getBool("a", true));
  EXPECT_EQ(CommandLine::getSwitch('l'), nullptr);
}

struct BoolCase {
  const char* value;
  bool expected;
};

// The first character alone decides: "10" and "1abc" are true, " 1" is false because leading
// blanks are not skipped here, unlike in the int and float tables.
constexpr BoolCase kBoolCases[] = {
    {"1", true}, {"10", true}, {"1abc", true}, {"0", false}, {"true", false},
    {"yes", false}, {"", false}, {" 1", false}, {"2", false},
};

TEST_F(CommandLineTest, BoolIsTrueOnlyForALeadingOne) {
  for (const BoolCase& c : kBoolCases) {
    const std::string text = std::string("flag=") + c.value;
    CommandLine::loadResponseFile(text.c_str());
    // The default is the opposite of the expected answer, so falling back to it fails the row. A
    // key that is present but has no text is false, not the default.
    EXPECT_EQ(CommandLine::getBool("flag", !c.expected), c.expected) << text;
  }
}

struct IntCase {
  const char* value;
  int32_t expected;
};

// Digits are read up to the first other character, so "0x10" stops at the x and gives 0.
// Out-of-range values clamp and do not wrap: -4294967297 cut to 32 bits would be -1, but INT32_MIN
// is expected.
constexpr IntCase kIntCases[] = {
    {"42", 42},
    {"  -17", -17},
    {"+8", 8},
    {"12abc", 12},
    {"abc", 0},
    {"", 0},
    {"0x10", 0},
    {"2147483647", INT32_MAX},
    {"2147483648", INT32_MAX},
    {"99999999999999999999", INT32_MAX},
    {"-2147483648", INT32_MIN},
    {"-4294967297", INT32_MIN},
};

TEST_F(CommandLineTest, IntIsDecimalAndClampsToInt32) {
  for (const IntCase& c : kIntCases) {
    const std::string text = std::string("n=") + c.value;
    CommandLine::loadResponseFile(text.c_str());
    EXPECT_EQ(CommandLine::getInt("n", 77), c.expected) << text;
  }
}

struct FloatCase {
  const char* value;
  float expected;
};

// An exponent without digits is ignored ("1e+" is 1), and hex, inf and nan give 0; a hex reader
// would make 8 of "0x1p3". 1e60 fits a double but not a float, -1e400 fits neither, and both clamp
// to the largest float of their sign.
constexpr FloatCase kFloatCases[] = {
    {"1.5", 1.5f},
    {"  -0.25", -0.25f},
    {"+2", 2.0f},
    {".5", 0.5f},
    {"3.", 3.0f},
    {"1e2", 100.0f},
    {"2.5E-1", 0.25f},
    {"1e", 1.0f},
    {"1e+", 1.0f},
    {"7x", 7.0f},
    {"abc", 0.0f},
    {"", 0.0f},
    {".", 0.0f},
    {"-", 0.0f},
    {"0x10", 0.0f},
    {"0x1p3", 0.0f},
    {"inf", 0.0f},
    {"-infinity", 0.0f},
    {"nan", 0.0f},
    {"1,5", 1.0f},
    {"1e60", FLT_MAX},
    {"-1e400", -FLT_MAX},
    {"1e-400", 0.0f},
    {"0.0000000000000000000000000000000000000000000000000000000000001e-400", 0.0f},
    {"0e999999999999", 0.0f},
};

TEST_F(CommandLineTest, FloatIsDecimalOnly) {
  for (const FloatCase& c : kFloatCases) {
    const std::string text = std::string("f=") + c.value;
    CommandLine::loadResponseFile(text.c_str());
    // Exact comparison works because the expected values have exact binary forms. The 77 must not
    // appear even for "abc": a present key without a number gives 0.
    EXPECT_EQ(CommandLine::getFloat("f", 77.0f), c.expected) << text;
  }
}

TEST_F(CommandLineTest, SwitchGivesTheTextAfterDashAndLetter) {
  // "l=4" has no dash, so it is no third occurrence of switch l. The lone "-" is there for the NUL
  // lookup below: its character after the dash is the terminator, which must not match.
  CommandLine::loadResponseFile("-lbox 1 2 3\n-x\n-l ship\nl=4\n-");
  EXPECT_STREQ(CommandLine::getSwitch('l'), "box 1 2 3");
  EXPECT_STREQ(CommandLine::getSwitch('l', 1), " ship");
  EXPECT_EQ(CommandLine::getSwitch('l', 2), nullptr);
  EXPECT_STREQ(CommandLine::getSwitch('x'), "");
  EXPECT_EQ(CommandLine::getSwitch('\0'), nullptr);
}

TEST_F(CommandLineTest, InstallAddsTheCommandlineRecord) {
  PerThreadData::create();
  CommandLine::install();
  const ExitChainRecord* record = ExitChain::first();
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->name, "commandline");
  EXPECT_EQ(record->runOnFatal, 0);
  CommandLine::loadResponseFile("a=1");
  // Running the chain calls the record's function, which empties the store; the remove in TearDown
  // then finds nothing left to drop.
  ExitChain::exit();
  EXPECT_EQ(value("a"), "missing");
}

}  // namespace
