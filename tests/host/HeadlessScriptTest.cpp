/*
 * Checks how script text becomes a list of actions. A line holds a frame number, an action word
 * and its arguments; parse turns each into a ScriptAction, sorts them by frame and reports the
 * first problem with file and line. The result is all or nothing: a script with an error carries
 * no actions. load does the same for a file and adds an error of its own when it can't be read.
 */
#include "host/headless/HeadlessScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "support/TempDir.h"

namespace {

using Kind = host::ScriptAction::Kind;

// One script line and the fields it must fill. Number columns that a kind doesn't use are 0, which
// shows that parsing leaves them alone.
struct GoodLine {
  const char* line;
  Kind kind;
  int32_t frame;
  int32_t number;
  int32_t value;
  int32_t x;
  int32_t y;
  const char* file;
};

class GoodLineTest : public testing::TestWithParam<GoodLine> {};

TEST_P(GoodLineTest, ParsesIntoOneAction) {
  const GoodLine& c = GetParam();
  const host::HeadlessScript script = host::HeadlessScript::parse(c.line, "s.txt");
  ASSERT_EQ(script.error, "");
  ASSERT_EQ(script.actions.size(), 1u);
  const host::ScriptAction& action = script.actions[0];
  EXPECT_EQ(action.kind, c.kind);
  EXPECT_EQ(action.frame, c.frame);
  EXPECT_EQ(action.number, c.number);
  EXPECT_EQ(action.value, c.value);
  EXPECT_EQ(action.x, c.x);
  EXPECT_EQ(action.y, c.y);
  EXPECT_EQ(action.file, c.file);
  EXPECT_EQ(action.line, 1);
}

// down and up become value 1 and 0, and numbers may be decimal or hex: 0x1c gives 28. A hat
// position goes into value, with -1 accepted as well as 9000. The last case shows that extra
// blanks and a trailing # comment are dropped.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, GoodLineTest,
    testing::Values(GoodLine{"5 key 0x1c down", Kind::Key, 5, 0x1C, 1, 0, 0, ""},
                    GoodLine{"5 key 1 up", Kind::Key, 5, 1, 0, 0, 0, ""},
                    GoodLine{"0 char 65", Kind::Char, 0, 65, 0, 0, 0, ""},
                    GoodLine{"7 mouse 320 -4", Kind::Mouse, 7, 0, 0, 320, -4, ""},
                    GoodLine{"7 button 1 down", Kind::Button, 7, 1, 1, 0, 0, ""},
                    GoodLine{"8 joy axis 2 -32768", Kind::JoyAxis, 8, 2, -32768, 0, 0, ""},
                    GoodLine{"8 joy button 31 up", Kind::JoyButton, 8, 31, 0, 0, 0, ""},
                    GoodLine{"8 joy hat 9000", Kind::JoyHat, 8, 0, 9000, 0, 0, ""},
                    GoodLine{"8 joy hat -1", Kind::JoyHat, 8, 0, -1, 0, 0, ""},
                    GoodLine{"9 focus 0", Kind::Focus, 9, 0, 0, 0, 0, ""},
                    GoodLine{"9 command 44000", Kind::Command, 9, 44000, 0, 0, 0, ""},
                    GoodLine{"9 command 0xF020", Kind::Command, 9, 0xF020, 0, 0, 0, ""},
                    GoodLine{"10 quit -7", Kind::Quit, 10, 0, -7, 0, 0, ""},
                    GoodLine{"  11   shot  frame.bmp   # a comment", Kind::Shot, 11, 0, 0, 0, 0, "frame.bmp"}));

class BadLineTest : public testing::TestWithParam<const char*> {};

TEST_P(BadLineTest, NamesTheFileAndLine) {
  const std::string text = std::string("# header\n\n1 focus 1\n") + GetParam() + "\n2 quit 0\n";
  const host::HeadlessScript script = host::HeadlessScript::parse(text, "run.txt");
  EXPECT_EQ(script.error, "headlessScript run.txt:4: bad action");
  // The valid actions before and after the bad line are dropped as well, so a broken script never
  // runs in part.
  EXPECT_TRUE(script.actions.empty());
}

// Several cases sit just past a limit: joy button 32 where 31 is accepted above, hat -2 where -1
// is. Others are words missing or left over, a number too large for 32 bits, digits followed by a
// letter, and a leading plus sign.
INSTANTIATE_TEST_SUITE_P(Malformed, BadLineTest,
                         testing::Values("frame key 1 down", "-1 quit 0", "3", "3 dance", "3 key 256 down",
                                         "3 key 1 sideways", "3 key 1", "3 char 300", "3 mouse 1", "3 mouse 1 y",
                                         "3 button 8 down", "3 joy axis 8 0", "3 joy button 32 down",
                                         "3 joy hat 36000", "3 joy hat -2", "3 joy wheel 1", "3 focus 2",
                                         "3 command", "3 quit 0 extra", "3 quit 99999999999", "3 quit 010x",
                                         "3 shot", "3 shot a b", "3 char +5"));

TEST(HeadlessScriptTest, ActionsAreOrderedByFrameKeepingFileOrder) {
  // The sort must be stable: frames 5, 2, 5, 0 become 0, 2, 5, 5, and the two actions of frame 5
  // keep their order, 1 before 3.
  const host::HeadlessScript script = host::HeadlessScript::parse("5 char 1\n2 char 2\n5 char 3\n0 char 4\n", "s");
  ASSERT_EQ(script.error, "");
  std::vector<int32_t> order;
  for (const host::ScriptAction& action : script.actions) order.push_back(action.number);
  EXPECT_EQ(order, (std::vector<int32_t>{4, 2, 1, 3}));
}

TEST(HeadlessScriptTest, MissingFileIsAnError) {
  const host::HeadlessScript script = host::HeadlessScript::load("/nonexistent/script.txt");
  EXPECT_EQ(script.error, "headlessScript /nonexistent/script.txt: cannot read");
}

TEST(HeadlessScriptTest, LoadsAFile) {
  const testsupport::TempDir directory("headless-script");
  const std::string file = (directory / "file").string();
  const char* path = file.c_str();
  // Ends in \r\n on purpose: the carriage return must not stick to the 4 and make it a bad number.
  std::ofstream(path) << "3 quit 4\r\n";
  const host::HeadlessScript script = host::HeadlessScript::load(path);
  ASSERT_EQ(script.error, "");
  ASSERT_EQ(script.actions.size(), 1u);
  EXPECT_EQ(script.actions[0].value, 4);
}

}  // namespace
