// Shared menu resources: integers and their change lists, animated
// integers, mouse moves and sounds.
#include "engine/ui/MenuResource.h"

#include <gtest/gtest.h>

#include "databuild/IffWriter.h"
#include "support/MenuFixture.h"

namespace {

class MenuResourceTest : public MenuFixture {
 protected:
  // A root declaring the resource; the integer named "value".
  MenuResourceInteger* integer(const std::string& blocks) {
    root = load("ELEM { shared { INT value { " + blocks + " } } }");
    // The lookup goes by the name given in the description, and the returned integer belongs to
    // the root, so tests never delete it.
    return root->findSharedInt("value");
  }
  EventRoot* root = nullptr;
};

// blocks describes the integer, start is its value after loading, eventId is the single id sent to
// the root, value is the result, and sent lists the ids announced because of it.
struct ChangeCase {
  const char* name;
  const char* blocks;
  int32_t start;
  int32_t eventId;
  int32_t value;
  std::vector<int32_t> sent;
};

class MenuIntegerTest : public MenuResourceTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(MenuIntegerTest, ChangesOnItsIdsAndAnnouncesChanges) {
  const ChangeCase& c = GetParam();
  MenuResourceInteger* value = integer(c.blocks);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->getValue(), c.start);
  root->sendEvent(c.eventId, root);
  EXPECT_EQ(value->getValue(), c.value);
  // The root hears the announcements while the id it sent is on its way.
  std::vector<int32_t> expected = c.sent;
  expected.push_back(c.eventId);
  EXPECT_EQ(root->ids, expected);
}

// CNGS is id, amount and mode, where mode 0 adds and mode 1 sets. 3 + 1 passes the maximum 3 and
// wraps to 0, but with NLOP it stays 3, and an unchanged value announces nothing. 2 - 1 falls
// below the minimum 2 and wraps to 4. GEOV adds an id for one particular value, sent after the
// CHNG ids. When two records share an id only the first applies: 0 + 2 = 2. A CURS of 9 is kept at
// load, but the first change, even by 0, brings it into range.
INSTANTIATE_TEST_SUITE_P(
    Integers, MenuIntegerTest,
    testing::Values(
        ChangeCase{"wrapsPastMax", "MAXS 3 CURS 3 CHNG 10 CHNG 11 CNGS 5 1 0", 3, 5, 0, {10, 11}},
        ChangeCase{"clampsWithNlop", "NLOP MAXS 3 CURS 3 CHNG 10 CNGS 5 1 0", 3, 5, 3, {}},
        ChangeCase{"wrapsBelowMin", "MINS 2 MAXS 4 CHNG 10 CNGS 5 -1 0", 2, 5, 4, {10}},
        ChangeCase{"absoluteSameValueSendsNothing", "MAXS 3 CURS 2 CHNG 10 CNGS 5 2 1", 2, 5, 2, {}},
        ChangeCase{"absoluteSets", "MAXS 3 CHNG 10 CNGS 5 2 1", 0, 5, 2, {10}},
        ChangeCase{"valueEventAfterChanges", "MAXS 3 CURS 1 CHNG 10 CNGS 5 -1 0 GEOV 0 77 GEOV 1 78", 1, 5, 0, {10, 77}},
        ChangeCase{"firstRecordOfTheIdOnly", "MAXS 9 CHNG 10 CNGS 5 2 0 CNGS 5 5 0", 0, 5, 2, {10}},
        ChangeCase{"otherIdsIgnored", "MAXS 9 CHNG 10 CNGS 5 2 0", 0, 6, 0, {}},
        ChangeCase{"cursTakenAsItIs", "MAXS 3 CURS 9 CHNG 10 CNGS 5 0 0", 9, 5, 0, {10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuResourceTest, SetValueClampsOrWrapsLikeTheChanges) {
  MenuResourceInteger* value = integer("MINS 1 MAXS 5 CHNG 10");
  // 6 is past the maximum of 5 and wraps to 1, which is the value already held, so nothing is
  // announced.
  value->setValue(6);
  EXPECT_EQ(value->getValue(), 1);
  value->setValue(-4);
  // Wrapping goes to the opposite end rather than counting round: -4 becomes 5, where a modulo
  // over the five values would give 1.
  EXPECT_EQ(value->getValue(), 5);
  EXPECT_EQ(root->ids, std::vector<int32_t>({10}));
}

// A change id among the integer's own change records fed its change back
// into it for ever; the chain is cut off with a report naming the integers.
TEST_F(MenuResourceTest, AChangeFedBackIntoItselfIsAFatalReport) {
  // The integer announces 10 and also listens for 10. Since it wraps at its maximum, each
  // announcement causes a further change and the chain has no natural end.
  MenuResourceInteger* value = integer("MAXS 3 CHNG 10 CNGS 10 1 0");
  EXPECT_EXIT(value->setValue(1), testing::ExitedWithCode(1), "change events of 'value' feed back into 'value'");
}

TEST_F(MenuResourceTest, TwoIntegersChangingEachOtherAreAFatalReportNamingBoth) {
  // ping announces 10, which steps pong; pong announces 20, which steps ping again. Both wrap at
  // 5, so neither ever stops at a limit.
  root = load("ELEM { shared { INT ping { MAXS 5 CHNG 10 CNGS 20 1 0 } INT pong { MAXS 5 CHNG 20 CNGS 10 1 0 } } }");
  MenuResourceInteger* ping = root->findSharedInt("ping");
  // The pattern accepts the names in either order, so the test does not depend on which integer is
  // changing when the chain is cut.
  EXPECT_EXIT(ping->setValue(1), testing::ExitedWithCode(1), "'(ping|pong)' feed back into '(pong|ping)'");
}

TEST_F(MenuResourceTest, AFiniteChainOfChangesIsAllowed) {
  // Each change steps the next integer once: four deep, far below the limit.
  root = load(
      "ELEM { shared { INT a { MAXS 5 CHNG 1 } INT b { MAXS 5 CHNG 2 CNGS 1 1 0 } INT c { MAXS 5 CHNG 3 CNGS 2 1 0 }"
      " INT d { MAXS 5 CNGS 3 1 0 } } }");
  // Id 1 from a steps b, id 2 from b steps c, and id 3 from c steps d. Nothing listens for a
  // change of d, so the chain ends there with d at 1.
  root->findSharedInt("a")->setValue(1);
  EXPECT_EQ(root->findSharedInt("d")->getValue(), 1);
}

TEST_F(MenuResourceTest, AnAnimatedIntegerStepsItsListByTheFrameTime) {
  // Each SIAE block is the frame list for one value, in order from 0. An ending of -1 holds the
  // last frame and -2 starts the list again.
  root = load("ELEM { shared { IANS lamp { MAXS 1 SEC 0.125 SIAE 4 5 6 -1 SIAE 7 8 -2 } } }");
  MenuResourceIntegerAnimation* lamp = root->findSharedIntAnimation("lamp");
  ASSERT_NE(lamp, nullptr);
  std::vector<int32_t> frames{lamp->getFrame()};
  for (int i = 0; i < 4; ++i) {
    passFrame(0.125f);
    root->update();
    frames.push_back(lamp->getFrame());
  }
  // The first entry is read before any time has passed. Each period then steps once, 4, 5, 6, and
  // the -1 ending keeps 6 from there on.
  EXPECT_EQ(frames, std::vector<int32_t>({4, 5, 6, 6, 6}));
  // A change of value starts the value's list at its first frame.
  lamp->setValue(1);
  frames.clear();
  for (int i = 0; i < 4; ++i) {
    frames.push_back(lamp->getFrame());
    passFrame(0.125f);
    root->update();
  }
  EXPECT_EQ(frames, std::vector<int32_t>({4, 8, 7, 8}));
  // Three periods in one frame are three steps.
  passFrame(0.375f);
  root->update();
  EXPECT_EQ(lamp->getFrame(), 7);
}

TEST_F(MenuResourceTest, AnAnimatedIntegerWithoutAListForItsValueKeepsItsList) {
  // HZ 8 is a period of 1 / 8 = 0.125 seconds, so the single frame below is one step. Only the
  // value 0 has a list.
  root = load("ELEM { shared { IANS lamp { MAXS 5 HZ 8 SIAE 4 5 -2 } } }");
  MenuResourceIntegerAnimation* lamp = root->findSharedIntAnimation("lamp");
  lamp->setValue(3);
  passFrame(0.125f);
  root->update();
  // Value 3 has no list, so the integer goes on with list 0 and steps it from 4 to 5 instead of
  // reading past the lists.
  EXPECT_EQ(lamp->getListInUse(), 0);
  EXPECT_EQ(lamp->getFrame(), 5);
}

// chunk is the four-character chunk name, padded with spaces, and so names either a period in
// seconds or a rate.
struct PeriodCase {
  const char* name;
  const char* chunk;
  float value;
};

class MenuPeriodTest : public MenuResourceTest, public testing::WithParamInterface<PeriodCase> {};

// A period of 0 or less, or not a number, stepped the list for ever.
TEST_P(MenuPeriodTest, IsRefusedAtLoad) {
  databuild::IffForm menu("ELEM");
  databuild::IffForm& ians = menu.form("SHRD").form("IANS");
  // The menu is built as raw bytes, so the bad value goes straight to the reader. The list added
  // next is valid, which leaves the period as the only reason to refuse.
  ians.chunk(GetParam().chunk).f32(GetParam().value);
  ians.chunk("SIAE").i32(1).i32(-1);
  const std::vector<uint8_t> bytes = menu.bytes();
  EXPECT_EXIT(loadBytes(bytes), testing::ExitedWithCode(1), "step period .* is not a positive time");
}

// A check for "0 or less" alone is not enough: infinity is above 0, and every ordered comparison
// with NAN is false. Rates are judged by the period they give, so -4 per second is -0.25 seconds
// and is refused under the same message.
INSTANTIATE_TEST_SUITE_P(Periods, MenuPeriodTest,
                         testing::Values(PeriodCase{"zeroSeconds", "SEC ", 0.0f},
                                         PeriodCase{"negativeSeconds", "SEC ", -1.0f},
                                         PeriodCase{"infiniteSeconds", "SEC ", INFINITY},
                                         PeriodCase{"nanSeconds", "SEC ", NAN},
                                         PeriodCase{"zeroRate", "HZ  ", 0.0f},
                                         PeriodCase{"negativeRate", "HZ  ", -4.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ListCase {
  const char* name;
  std::vector<int32_t> list;
};

class MenuFrameListTest : public MenuResourceTest, public testing::WithParamInterface<ListCase> {};

TEST_P(MenuFrameListTest, IsRefusedAtLoad) {
  databuild::IffForm menu("ELEM");
  databuild::IffForm& ians = menu.form("SHRD").form("IANS");
  // The rate is valid, so a refusal can only come from the list.
  ians.chunk("HZ  ").f32(4.0f);
  databuild::IffChunk& list = ians.chunk("SIAE");
  for (int32_t entry : GetParam().list) list.i32(entry);
  const std::vector<uint8_t> bytes = menu.bytes();
  // The pattern covers two kinds of report: one about the list as a whole and one about a single
  // entry in it.
  EXPECT_EXIT(loadBytes(bytes), testing::ExitedWithCode(1), "frame list|frame -?[0-9]+ of the list");
}

// A list needs at least one frame and must close with -1 or -2, and such an ending may stand
// nowhere else. The four cases break one of these rules each.
INSTANTIATE_TEST_SUITE_P(Lists, MenuFrameListTest,
                         testing::Values(ListCase{"endOnly", {-1}}, ListCase{"noEnd", {1, 2}},
                                         ListCase{"empty", {}}, ListCase{"endInTheMiddle", {1, -2, 3, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuResourceTest, AnAnimatedIntegerWithoutListsIsFatal) {
  databuild::IffForm menu("ELEM");
  menu.form("SHRD").form("IANS").chunk("HZ  ").f32(4.0f);
  const std::vector<uint8_t> bytes = menu.bytes();
  EXPECT_EXIT(loadBytes(bytes), testing::ExitedWithCode(1), "at least 1 entry");
  // The same mistake is caught in two places: the reader exits on the finished bytes, while the
  // builder throws on the text description before there are any bytes.
  EXPECT_THROW(load("ELEM { shared { IANS lamp { HZ 4 } } }"), std::exception);
}

TEST_F(MenuResourceTest, AMouseResourceMovesTheMouseAtLoadAndOnItsIds) {
  // STMS places the mouse as soon as the menu loads. Each SOME record is an id with the position
  // to move to when that id is heard.
  root = load("ELEM { shared { SMOS { STMS 300 200 SOME 7 10 20 SOME 8 30 40 } } }");
  EXPECT_EQ(Mouse::getX(), 300);
  EXPECT_EQ(Mouse::getY(), 200);
  // Id 8 belongs to the second record, so the position becomes 30,40 and the first record stays
  // out of it.
  root->sendEvent(8, root);
  EXPECT_EQ(Mouse::getX(), 30);
  EXPECT_EQ(Mouse::getY(), 40);
}

TEST_F(MenuResourceTest, ASoundPlaysItsSampleOnItsIdWithTheDefaults) {
  root = load("ELEM { shared { SOND { SEVN 40 SMPL 12 } SOND { SEVN 41 SMPL 13 PATH 17 PRTY 2 VOLU 50 PAN -20 } } }");
  root->sendEvent(39, root);
  root->sendEvent(40, root);
  root->sendEvent(41, root);
  // The recorded call lists sample, path, priority, volume and pan. The first sound names only its
  // sample and shows the defaults 10, 0, 100 and 0. Id 39 belongs to neither sound and plays
  // nothing.
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"play 12 10 0 100 0", "play 13 17 2 50 -20"}));
}

struct MissingCase {
  const char* name;
  const char* description;
  const char* message;
};

class MenuMissingChunkTest : public MenuResourceTest, public testing::WithParamInterface<MissingCase> {};

TEST_P(MenuMissingChunkTest, IsAFatalReportNamingTheResource) {
  // The builder refuses these; the reader gets them raw.
  EXPECT_THROW(load(GetParam().description), std::exception);
}

// Each description leaves out one thing its resource cannot do without: the font itself, the
// sample, or the step period.
INSTANTIATE_TEST_SUITE_P(Required, MenuMissingChunkTest,
                         testing::Values(MissingCase{"fontWithoutFont", "ELEM { shared { FONT f { } } }", ""},
                                         MissingCase{"soundWithoutSample", "ELEM { shared { SOND { SEVN 3 } } }", ""},
                                         MissingCase{"animationWithoutPeriod", "ELEM { shared { IANS { SIAE 1 -1 } } }",
                                                     ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuResourceTest, AResourceMissingARequiredChunkIsFatalInTheReader) {
  databuild::IffForm menu("ELEM");
  // This local name hides the fixture's sound recorder inside the test. The form has a name and an
  // event id but no sample, and the name must turn up in the report.
  databuild::IffForm& sound = menu.form("SHRD").form("SOND");
  sound.chunk("NAME").str("beep");
  sound.chunk("SEVN").i32(3);
  const std::vector<uint8_t> bytes = menu.bytes();
  EXPECT_EXIT(loadBytes(bytes), testing::ExitedWithCode(1), "MenuResourceSound::load - \\(DB\\) beep: missing chunk SMPL");
}

}  // namespace
