/*
 * Runs a table of candidate names through the saved-game name rules, with one expected verdict for
 * a name from the player and one for a name from the game itself. A row's name is then turned into
 * a file name, which must succeed exactly when the game's verdict is kOk. A separate test covers
 * the null name, which a std::string row cannot hold, the verdict texts and a buffer that is too
 * small.
 */
#include "game/mission/SaveGameName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using SaveGameName::Source;
using SaveGameName::Verdict;

struct NameCase {
  const char* label;
  // A std::string, so that a row can build a name at the length limit, such as 63 times 'a'.
  std::string name;
  Verdict player;  // typed or picked by the player
  Verdict game;    // the game's own saves
};

class SaveGameNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(SaveGameNameTest, IsJudgedByItsRules) {
  EXPECT_EQ(SaveGameName::check(GetParam().name.c_str(), Source::kPlayer), GetParam().player);
  EXPECT_EQ(SaveGameName::check(GetParam().name.c_str(), Source::kGame), GetParam().game);
  char file[SaveGameName::kFileNameSize];
  // fileName follows the game's looser rules: 'autosave' is kGameFile for the player, yet it must
  // still give 'autosave.wsg'.
  EXPECT_EQ(SaveGameName::fileName(GetParam().name.c_str(), file, sizeof file), GetParam().game == Verdict::kOk);
  // The array starts uninitialised, so it is compared only for accepted names.
  if (GetParam().game == Verdict::kOk) EXPECT_EQ(std::string(file), GetParam().name + ".wsg");
}

// 63 characters pass and 64 are too long; 'AutoSave' is reserved in any case, 'autosave2' is not.
// The labels become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveGameNameTest,
    testing::Values(NameCase{"plain", "My game 2", Verdict::kOk, Verdict::kOk},
                    NameCase{"slot", "00000009", Verdict::kOk, Verdict::kOk},
                    NameCase{"windows1252", "J\xe9r\xf4me", Verdict::kOk, Verdict::kOk},
                    NameCase{"dots", "v1.2", Verdict::kOk, Verdict::kOk},
                    NameCase{"empty", "", Verdict::kEmpty, Verdict::kEmpty},
                    NameCase{"longest", std::string(63, 'a'), Verdict::kOk, Verdict::kOk},
                    NameCase{"tooLong", std::string(64, 'a'), Verdict::kTooLong, Verdict::kTooLong},
                    NameCase{"slash", "saves/one", Verdict::kSeparator, Verdict::kSeparator},
                    NameCase{"backslash", "saves\\one", Verdict::kSeparator, Verdict::kSeparator},
                    NameCase{"absolute", "/etc/passwd", Verdict::kSeparator, Verdict::kSeparator},
                    NameCase{"parent", "..", Verdict::kParent, Verdict::kParent},
                    NameCase{"parentInside", "a..b", Verdict::kParent, Verdict::kParent},
                    NameCase{"drive", "c:game", Verdict::kDrive, Verdict::kDrive},
                    NameCase{"tab", "a\tb", Verdict::kControl, Verdict::kControl},
                    NameCase{"newline", "a\nb", Verdict::kControl, Verdict::kControl},
                    NameCase{"delete", "a\x7f", Verdict::kControl, Verdict::kControl},
                    NameCase{"autosave", "autosave", Verdict::kGameFile, Verdict::kOk},
                    NameCase{"autosaveCase", "AutoSave", Verdict::kGameFile, Verdict::kOk},
                    NameCase{"replay", "REPLAY", Verdict::kGameFile, Verdict::kOk},
                    NameCase{"options", "Options.ops", Verdict::kGameFile, Verdict::kOk},
                    NameCase{"autosaveLonger", "autosave2", Verdict::kOk, Verdict::kOk}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SaveGameNameRules, NullIsEmptyAndEveryVerdictHasAText) {
  EXPECT_EQ(SaveGameName::check(nullptr, Source::kPlayer), Verdict::kEmpty);
  for (Verdict verdict : {Verdict::kOk, Verdict::kEmpty, Verdict::kTooLong, Verdict::kSeparator, Verdict::kParent,
                          Verdict::kDrive, Verdict::kControl, Verdict::kGameFile})
    EXPECT_GT(std::string(SaveGameName::describe(verdict)).size(), 5u);
  // 'abcdefgh.wsg' needs 13 bytes with its terminator, so a buffer of 8 must be refused.
  char small[8];
  EXPECT_FALSE(SaveGameName::fileName("abcdefgh", small, sizeof small));
}

}  // namespace
