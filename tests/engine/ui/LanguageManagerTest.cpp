/*
 * Checks the choice of language and its three-letter code, number formatting, and the fatal errors
 * for bad arguments. The fixture provides only memory and per-thread data, so the tests that need
 * the manager's exit records or its default language install it themselves. Fatal cases run as
 * death tests: the call ends a child process with code 1 and the message is matched there, while
 * the test itself goes on.
 */
#include "engine/ui/LanguageManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"

namespace {

class LanguageManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::install();
    PerThreadData::create();
  }
};

TEST_F(LanguageManagerTest, InstallTakesTheLanguageOptionAndInstallsFontman) {
  // The option is read during install, so it has to be set before. It is a global, which is why
  // each test that depends on it sets its own value.
  engineOptions.language = "Deutsch";
  LanguageManager::install();
  EXPECT_STREQ(LanguageManager::getLanguage(), "Deutsch");
  EXPECT_STREQ(LanguageManager::getLanguageCode(), "Deu");

  // Fontman registers inside the language manager's install, so it shuts
  // down first; both also run on a fatal exit.
  const ExitChainRecord* fontman = ExitChain::first();
  ASSERT_NE(fontman, nullptr);
  EXPECT_STREQ(fontman->name, "Fontman");
  EXPECT_EQ(fontman->runOnFatal, 1);
  const ExitChainRecord* manager = fontman->next;
  ASSERT_NE(manager, nullptr);
  EXPECT_STREQ(manager->name, "LanguageManager");
  EXPECT_EQ(manager->runOnFatal, 1);
}

TEST_F(LanguageManagerTest, WithoutTheOptionTheLanguageIsEnglish) {
  engineOptions.language = nullptr;
  LanguageManager::install();
  EXPECT_STREQ(LanguageManager::getLanguage(), "English");
  EXPECT_STREQ(LanguageManager::getLanguageCode(), "Eng");
}

struct LanguageCase {
  const char* name;
  const char* language;
  const char* code;
};

// Works without installing the manager, as setLanguage is enough to set both name and code.
class LanguageCodeTest : public LanguageManagerTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageCodeTest, SetLanguageGivesTheCode) {
  const LanguageCase& c = GetParam();
  LanguageManager::setLanguage(c.name);
  EXPECT_STREQ(LanguageManager::getLanguage(), c.language);
  EXPECT_STREQ(LanguageManager::getLanguageCode(), c.code);
}

// The code is the first three letters of the name as written, so "Japan" gives "Jap" and "De"
// stays "De". Japanese is the exception: in either spelling of case it gives "jpn", while the name
// itself keeps its case. A null name selects English.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageCodeTest,
                         testing::Values(LanguageCase{nullptr, "English", "Eng"},
                                         LanguageCase{"French", "French", "Fre"},
                                         LanguageCase{"JAPANESE", "JAPANESE", "jpn"},
                                         LanguageCase{"japanese", "japanese", "jpn"},
                                         LanguageCase{"Japan", "Japan", "Jap"},
                                         LanguageCase{"De", "De", "De"}),
                         [](const testing::TestParamInfo<LanguageCase>& info) {
                           // The index serves as the name because the first case has a null name.
                           return "Case" + std::to_string(info.index);
                         });

struct ItosCase {
  int32_t value;
  int32_t base;
  int32_t maxLength;
  const char* text;
};

class ItosTest : public LanguageManagerTest, public testing::WithParamInterface<ItosCase> {};

TEST_P(ItosTest, WritesTheDigits) {
  const ItosCase& c = GetParam();
  char buffer[64];
  // Leaves no zero in the buffer, so the text ends only where itos writes its terminator.
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_EQ(LanguageManager::itos(c.value, buffer, c.maxLength, c.base), buffer);
  EXPECT_STREQ(buffer, c.text);
}

// INT_MIN is included because its magnitude does not fit an int32_t, so simply negating it would
// overflow. Digits above 9 are capital letters, up to Z for 35 in base 36.
INSTANTIATE_TEST_SUITE_P(Cases, ItosTest,
                         testing::Values(ItosCase{-255, 16, 63, "-FF"}, ItosCase{0, 10, 63, "0"},
                                         ItosCase{255, 2, 63, "11111111"}, ItosCase{35, 36, 63, "Z"},
                                         ItosCase{INT_MIN, 10, 63, "-2147483648"},
                                         ItosCase{INT_MAX, 16, 63, "7FFFFFFF"},
                                         // At most maxLength - 2 characters.
                                         ItosCase{123, 10, 5, "123"}, ItosCase{-12, 10, 5, "-12"}),
                         [](const testing::TestParamInfo<ItosCase>& info) { return "Case" + std::to_string(info.index); });

// 1 and 37 lie just outside the accepted range; 2 and 36 are covered by the cases above.
TEST_F(LanguageManagerTest, ItosRejectsBasesOutsideTwoTo36) {
  char buffer[64];
  EXPECT_EXIT(LanguageManager::itos(5, buffer, 63, 1), testing::ExitedWithCode(1),
              "LanguageManager::itos: unsupported base, '1'\\.");
  EXPECT_EXIT(LanguageManager::itos(5, buffer, 63, 37), testing::ExitedWithCode(1),
              "LanguageManager::itos: unsupported base, '37'\\.");
}

// With a maxLength of 5, three characters are the most that fit. Both 1234 and -123 need four, as
// the sign counts, and are refused although the buffer has room for them.
TEST_F(LanguageManagerTest, ItosRejectsATextOfMaxLengthLessOne) {
  char buffer[8];
  EXPECT_EXIT(LanguageManager::itos(1234, buffer, 5, 10), testing::ExitedWithCode(1),
              "LanguageManager::itos: exceeded max_length\\.");
  EXPECT_EXIT(LanguageManager::itos(-123, buffer, 5, 10), testing::ExitedWithCode(1),
              "LanguageManager::itos: exceeded max_length\\.");
}

TEST_F(LanguageManagerTest, ItosStringIsEightBitText) {
  const String text = LanguageManager::itosString(-4096, 10);
  EXPECT_EQ(text.getCharacterSize(), String::kBytes);
  EXPECT_STREQ(static_cast<const char*>(text.getBuffer()), "-4096");
}

// Null and empty names are told apart by their messages.
TEST_F(LanguageManagerTest, AFontNeedsAName) {
  EXPECT_EXIT(LanguageManager::getFont(nullptr, 0, 0, 0), testing::ExitedWithCode(1),
              "LanguageManager::getFont: font name is NULL");
  EXPECT_EXIT(LanguageManager::getFont("", 0, 0, 0), testing::ExitedWithCode(1),
              "LanguageManager::getFont: font name is empty");
}

}  // namespace
