// The saved-game list: its order (the file time, newest first, equal times
// by name), its date and time texts in UTC, and the names it
// refuses to list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/SaveGameList.h"

namespace {

std::vector<std::string> namesOf(SaveGameList& list) {
  std::vector<std::string> names;
  for (SaveGameList::Entry* entry = list.first(); entry != nullptr; entry = list.next()) names.push_back(entry->name);
  return names;
}

struct TimeCase {
  int64_t time;
  const char* date;
  const char* clock;
};

class SaveGameListTimeTest : public testing::TestWithParam<TimeCase> {};

TEST_P(SaveGameListTimeTest, TheTextsAreTheDosFieldsOfTheUtcTime) {
  char date[SaveGameList::kTextRoom];
  char clock[SaveGameList::kTextRoom];
  SaveGameList::formatTime(GetParam().time, date, clock);
  EXPECT_STREQ(date, GetParam().date);
  EXPECT_STREQ(clock, GetParam().clock);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveGameListTimeTest,
                         testing::Values(TimeCase{875581200, "9/30/97", "1:00:00"},  // 1997-09-30 01:00:00
                                         TimeCase{881020800 + 13 * 3600 + 5 * 60 + 7, "12/2/97",
                                                  "13:05:06"},                        // odd seconds drop to even
                                         TimeCase{1767225600, "1/1/126", "0:00:00"},  // 2026-01-01
                                         TimeCase{951782400, "2/29/100", "0:00:00"},  // 2000-02-29, a leap day
                                         TimeCase{0, "1/1/80", "0:00:00"},            // before 1980: the first DOS date
                                         TimeCase{-5, "1/1/80", "0:00:00"},
                                         TimeCase{9000000000, "12/31/207", "23:59:58"}));  // after 2107: the last

TEST(SaveGameListTest, NewestFirstByTimeNotByText) {
  SaveGameList list;
  // 9/30/97 is older than 12/1/97 though its text sorts higher; 9:15 is
  // older than 10:00 on the same day.
  const int64_t sep30 = 875577600;
  const int64_t dec1 = 880934400;
  ASSERT_TRUE(list.add("september.wsg", sep30));
  ASSERT_TRUE(list.add("december.wsg", dec1));
  ASSERT_TRUE(list.add("nine.wsg", dec1 + 9 * 3600 + 15 * 60));
  // Equal times go by name, whatever order they come in.
  ASSERT_TRUE(list.add("twin.wsg", dec1 + 10 * 3600));
  ASSERT_TRUE(list.add("ten.wsg", dec1 + 10 * 3600));
  ASSERT_TRUE(list.add("Twin.wsg", dec1 + 10 * 3600));
  EXPECT_EQ(namesOf(list), (std::vector<std::string>{"Twin", "ten", "twin", "nine", "december", "september"}));
  EXPECT_EQ(list.count(), 6);
  EXPECT_TRUE(list.contains("nine"));
  EXPECT_FALSE(list.contains("Nine"));
  list.clear();
  EXPECT_EQ(list.first(), nullptr);
}

TEST(SaveGameListTest, TheNameIsUpToTheLastDotAndMustBeOneThatStaysInTheWorkingDirectory) {
  SaveGameList list;
  EXPECT_TRUE(list.add("my.game.wsg", 1));
  EXPECT_TRUE(list.add("autosave.WSG", 2));
  for (const char* refused : {".wsg", "a:b.wsg", "tab\there.wsg"}) EXPECT_FALSE(list.add(refused, 3)) << refused;
  EXPECT_FALSE(list.add(nullptr, 3));
  EXPECT_FALSE(list.add((std::string(70, 'x') + ".wsg").c_str(), 3));
  EXPECT_EQ(namesOf(list), (std::vector<std::string>{"autosave", "my.game"}));
}

}  // namespace
