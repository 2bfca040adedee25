/*
 * Builds small input map files with the data builder, loads them through `InputMap`, feeds in
 * window events and compares the messages that come out. Each loading test follows one path: a
 * source is written to disk, the map reads it on construction, `send` delivers events, `postAxes`
 * stands for one step, and `posted` drains the queue. The third field of a message is 0 for a
 * fresh event and 1 for a repeat. The last tests check that malformed or missing files end the
 * process with a telling message.
 */
#include "platform/win95/InputMap.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "support/DataFileFixture.h"
#include "databuild/IffWriter.h"
#include "databuild/InputMapWriter.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/engine/FileName.h"

namespace {

using databuild::InputMapSource;
using Message = std::tuple<int32_t, float, intptr_t>;

constexpr int32_t kShift = 42;
constexpr int32_t kControl = 29;
constexpr int32_t kSpace = 57;
constexpr int32_t kA = 30;

class InputMapTest : public DataFileFixture {
 protected:
  void SetUp() override {
    DataFileFixture::SetUp();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    // The map is constructed without a path, so the file written by `writeMap` has to be reachable
    // through this search directory.
    TreeFile::addSearchDirectory(directory.string().c_str(), 1);
  }
  void TearDown() override {
    // The map goes before the base fixture is torn down. It is still null in tests that construct
    // it only inside a death test, and deleting null does nothing.
    delete map;
    DataFileFixture::TearDown();
  }

  void writeMap(const InputMapSource& source) { write("win95/inputmap.iff", databuild::inputMapFile(source)); }
  // Call this once per test: `TearDown` deletes only the map stored last.
  InputMap& load(const InputMapSource& source) {
    writeMap(source);
    map = new (MM_HERE) InputMap;
    return *map;
  }

  // Shift (bit 1) and Control (bit 2); key A posts 100 + the page number on
  // every page, with an up message 200 + the page number.
  static InputMapSource modifierMap() {
    InputMapSource source;
    // A modifier is a key and its mask bit, and the OR of the held bits is the page number: Shift
    // and Control give 1 | 2 = 3, so page 3. The loop below fills pages 0 to 3 so that A is bound
    // under every combination.
    source.modifiers = {{kShift, 1}, {kControl, 2}};
    for (int32_t page = 0; page < 4; ++page) {
      source.pages.push_back({page, {{kA, 100 + page, 1.0f, 200 + page, 0.5f}}, {}, {}, {}});
    }
    return source;
  }

  // Returns the map's own answer, which the tests read as whether the event was used. Keys and
  // buttons leave `value` at 0; axes and hats pass their position in it.
  bool send(int32_t type, int32_t code, float value = 0.0f) {
    IoWinEvent event;
    event.type = type;
    event.code = code;
    event.value = value;
    return map->handleEvent(&event);
  }

  // What the map posted since the last call (the control's step: mark,
  // read, consume).
  std::vector<Message> posted() {
    ControlMessageQueue* queue = map->getQueue();
    queue->mark();
    std::vector<Message> messages;
    for (queue->rewind(); !queue->atEnd(); queue->next()) {
      int32_t id = 0;
      float value = 0.0f;
      intptr_t data = 0;
      queue->get(&id, &value, &data);
      messages.emplace_back(id, value, data);
    }
    // Without this the next call would return the same messages again, and tests that call
    // `posted` after each step would fail.
    queue->consume();
    return messages;
  }

  InputMap* map = nullptr;
};

TEST_F(InputMapTest, WithoutModifiersPageZeroOnly) {
  InputMapSource source;
  source.pages.push_back({0, {{kSpace, 10, 1.0f, 12, 0.0f}}, {}, {}, {}});
  load(source);
  EXPECT_EQ(0, map->getModifierCount());
  EXPECT_TRUE(send(IWE_KEY_DOWN, kSpace));
  EXPECT_FALSE(send(IWE_KEY_DOWN, kShift));  // unbound
  EXPECT_TRUE(send(IWE_KEY_UP, kSpace));
  EXPECT_FALSE(send(IWE_CHARACTER, 'a'));
  EXPECT_EQ((std::vector<Message>{{10, 1.0f, 0}, {12, 0.0f, 0}}), posted());
}

// A is pressed under mask 3 and posts 103. Shift is then released, leaving mask 2, yet A's release
// still posts 203 from page 3; only the next press uses page 2 and posts 102.
TEST_F(InputMapTest, ModifiersSelectPages) {
  load(modifierMap());
  EXPECT_TRUE(send(IWE_KEY_DOWN, kShift));
  EXPECT_EQ(1u, map->getCurrentMask());
  EXPECT_TRUE(send(IWE_KEY_DOWN, kControl));
  EXPECT_EQ(3u, map->getCurrentMask());
  send(IWE_KEY_DOWN, kA);
  EXPECT_TRUE(send(IWE_KEY_UP, kShift));
  EXPECT_EQ(2u, map->getCurrentMask());
  send(IWE_KEY_UP, kA);  // the page in force when A went down
  send(IWE_KEY_DOWN, kA);
  // Modifier keys post nothing themselves.
  EXPECT_EQ((std::vector<Message>{{103, 1.0f, 0}, {203, 0.5f, 0}, {102, 1.0f, 0}}), posted());
}

TEST_F(InputMapTest, ModifierKeysActTheSameOnEveryPage) {
  InputMapSource source = modifierMap();
  // A page that binds Shift itself: the modifier overlay wins.
  source.pages[2].keys.push_back({kShift, 55, 1.0f, 0, 0.0f});
  load(source);
  send(IWE_KEY_DOWN, kControl);
  send(IWE_KEY_DOWN, kShift);
  EXPECT_EQ(3u, map->getCurrentMask());
  EXPECT_TRUE(posted().empty());
}

// The step right after a press posts nothing, since the press has already sent its message. From
// the second step on, each one posts a single repeat until the key is released.
TEST_F(InputMapTest, HeldKeyRepeatsFromTheSecondStep) {
  load(modifierMap());
  send(IWE_KEY_DOWN, kA);
  EXPECT_EQ((std::vector<Message>{{100, 1.0f, 0}}), posted());
  map->postAxes();
  EXPECT_TRUE(posted().empty());
  map->postAxes();
  EXPECT_EQ((std::vector<Message>{{100, 1.0f, 1}}), posted());
  map->postAxes();
  EXPECT_EQ((std::vector<Message>{{100, 1.0f, 1}}), posted());
  send(IWE_KEY_DOWN, kA);  // already held: nothing
  send(IWE_KEY_UP, kA);
  map->postAxes();
  EXPECT_EQ((std::vector<Message>{{200, 0.5f, 0}}), posted());
}

// Shift is held as long as A, but only A repeats. The restart event returns false and still clears
// both the mask and the held keys, so A's later release posts no 201.
TEST_F(InputMapTest, HeldModifierPostsNothingAndRestartDropsIt) {
  load(modifierMap());
  send(IWE_KEY_DOWN, kShift);
  send(IWE_KEY_DOWN, kA);
  map->postAxes();
  map->postAxes();
  EXPECT_EQ((std::vector<Message>{{101, 1.0f, 0}, {101, 1.0f, 1}}), posted());
  EXPECT_FALSE(send(IWE_INPUT_RESTARTED, 0));
  EXPECT_EQ(0u, map->getCurrentMask());
  map->postAxes();
  send(IWE_KEY_UP, kA);  // no longer held
  EXPECT_TRUE(posted().empty());
}

TEST_F(InputMapTest, AxesPostChangesOnEventsAndValuesEveryStep) {
  InputMapSource source;
  // An axis record is the axis, the message posted every step and the message posted on a change,
  // with 0 for none. Axis 0 therefore posts only from `postAxes`, and axis 1 only from events.
  source.pages.push_back({0, {}, {{0, 2, 0}, {1, 0, 7}}, {}, {}});
  load(source);
  map->postAxes();
  EXPECT_EQ((std::vector<Message>{{2, 0.0f, 0}}), posted());
  EXPECT_FALSE(send(IWE_JOYSTICK_AXIS, 0, 0.5f));  // no change message
  EXPECT_TRUE(send(IWE_JOYSTICK_AXIS, 1, 0.25f));
  EXPECT_FALSE(send(IWE_JOYSTICK_AXIS, 1, 0.25f));  // unchanged
  EXPECT_TRUE(send(IWE_JOYSTICK_AXIS, 1, -0.25f));
  map->postAxes();
  // Change messages carry the difference, not the position: 0.25 - 0 = 0.25, then -0.25 - 0.25 =
  // -0.5.
  EXPECT_EQ((std::vector<Message>{{7, 0.25f, 0}, {7, -0.5f, 0}, {2, 0.5f, 0}}), posted());
  map->setAxisInvert(1, true);
  send(IWE_JOYSTICK_AXIS, 1, -0.25f);  // inverted: 0.25
  // Returns the stored axis to 0, so the next change is 0.75 - 0 = 0.75. If 0.25 were kept it
  // would be 0.5.
  map->releaseAll();
  send(IWE_JOYSTICK_AXIS, 1, -0.75f);
  EXPECT_EQ((std::vector<Message>{{7, 0.5f, 0}, {7, 0.75f, 0}}), posted());
}

// A hat event only stores the position and returns false; the message comes from `postAxes`. The
// flag is 0 on the first step after a change and 1 afterwards, and sending the same position again
// does not reset it.
TEST_F(InputMapTest, HatsPostEveryStepWithARepeatFlag) {
  InputMapSource source;
  source.pages.push_back({0, {}, {}, {}, {{0, 30}}});
  load(source);
  EXPECT_FALSE(send(IWE_JOYSTICK_HAT, 0, 1.5f));
  map->postAxes();
  map->postAxes();
  EXPECT_FALSE(send(IWE_JOYSTICK_HAT, 0, 1.5f));  // unchanged
  map->postAxes();
  send(IWE_JOYSTICK_HAT, 0, -1.0f);
  map->postAxes();
  EXPECT_EQ((std::vector<Message>{{30, 1.5f, 0}, {30, 1.5f, 1}, {30, 1.5f, 1}, {30, -1.0f, 0}}), posted());
}

TEST_F(InputMapTest, JoystickButtonsActLikeKeys) {
  InputMapSource source;
  source.modifiers = {{kShift, 4}};
  // In button 1's record, down message -2 means "hold a modifier", and the value beside it is an
  // index into `modifiers`: 0 is the Shift entry with bit 4. That selects page 4, where button 15
  // posts 11 instead of 10.
  source.pages.push_back({0, {}, {}, {{15, 10, 1.0f, 12, 0.0f}, {1, -2, 0.0f, -1, 0.0f}}, {}});
  source.pages.push_back({4, {}, {}, {{15, 11, 1.0f, 0, 0.0f}}, {}});
  load(source);
  send(IWE_JOYSTICK_BUTTON_DOWN, 15);
  map->postAxes();
  map->postAxes();
  // A button that holds a modifier.
  send(IWE_JOYSTICK_BUTTON_DOWN, 1);
  EXPECT_EQ(4u, map->getCurrentMask());
  send(IWE_JOYSTICK_BUTTON_UP, 15);
  send(IWE_JOYSTICK_BUTTON_DOWN, 15);
  // Button 1 never gets an up event here, so the mask can only be cleared by this call. Hats go to
  // -1, their value when not pressed.
  map->releaseAll();
  EXPECT_EQ(0u, map->getCurrentMask());
  EXPECT_EQ(-1.0f, map->getHatValue(0));
  EXPECT_EQ((std::vector<Message>{{10, 1.0f, 0}, {10, 1.0f, 1}, {12, 0.0f, 0}, {11, 1.0f, 0}}), posted());
}

// For a key bound twice on a page the later record wins, so A posts 2. A second entry for page 0
// adds to the first instead of replacing it, so A and Space both work.
TEST_F(InputMapTest, LaterRecordsAndPagesMerge) {
  InputMapSource source;
  source.pages.push_back({0, {{kA, 1, 1.0f, 0, 0.0f}, {kA, 2, 1.0f, 0, 0.0f}}, {}, {}, {}});
  source.pages.push_back({0, {{kSpace, 3, 1.0f, 0, 0.0f}}, {}, {}, {}});
  load(source);
  send(IWE_KEY_DOWN, kA);
  send(IWE_KEY_DOWN, kSpace);
  EXPECT_EQ((std::vector<Message>{{2, 1.0f, 0}, {3, 1.0f, 0}}), posted());
}

// Shift is down when the file is replaced by one without modifiers. The reload must drop the old
// table and the held bit, which leaves Shift's release unbound.
TEST_F(InputMapTest, ResetReadsTheFileAgain) {
  load(modifierMap());
  send(IWE_KEY_DOWN, kShift);
  InputMapSource fewer;
  fewer.pages.push_back({0, {}, {}, {}, {}});
  writeMap(fewer);
  map->reset();
  EXPECT_EQ(0, map->getModifierCount());
  EXPECT_EQ(0u, map->getCurrentMask());
  EXPECT_FALSE(send(IWE_KEY_UP, kShift));
}

TEST_F(InputMapTest, DemoMapLoads) {
  load(databuild::demoInputMap());
  EXPECT_EQ(3, map->getModifierCount());
  send(IWE_KEY_DOWN, kSpace);
  EXPECT_EQ((std::vector<Message>{{10, 1.0f, 0}}), posted());
}

TEST_F(InputMapTest, TheDemoPowerKeyTurnsTheArrowsToThePowerGauge) {
  // P held sets the mask bit the power gauge reads; Right and Up then move
  // the power marker (messages 52 and 53), not the ship.
  constexpr int32_t kP = 25;
  constexpr int32_t kRight = 205;
  constexpr int32_t kUp = 200;
  load(databuild::demoInputMap());
  send(IWE_KEY_DOWN, kP);
  EXPECT_EQ(8u, map->getCurrentMask());
  // Discards whatever came before, so the check below sees the arrow messages alone.
  posted();
  send(IWE_KEY_DOWN, kRight);
  send(IWE_KEY_DOWN, kUp);
  EXPECT_EQ((std::vector<Message>{{52, 1.0f, 0}, {53, -1.0f, 0}}), posted());
  send(IWE_KEY_UP, kP);
  EXPECT_EQ(0u, map->getCurrentMask());
}

// `name` becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. `message` is matched as a regular expression against the dying process's error
// output.
struct BadCase {
  const char* name;
  InputMapSource source;
  const char* message;
};

class InputMapBadDataTest : public InputMapTest, public testing::WithParamInterface<BadCase> {};

TEST_P(InputMapBadDataTest, IsFatal) {
  writeMap(GetParam().source);
  // The assignment happens in the child process, so `map` stays null in this one.
  EXPECT_DEATH(map = new (MM_HERE) InputMap, GetParam().message);
}

InputMapSource page(databuild::InputPageSource page, std::vector<databuild::InputModifierSource> modifiers = {}) {
  InputMapSource source;
  source.modifiers = std::move(modifiers);
  source.pages.push_back(std::move(page));
  return source;
}

// Bits 1, 2, 4 and 8 combine to at most 15, so page 16 and bit 0x10 are the first values refused.
// The modifierIndex case names index 1 in a table of one entry, where only 0 exists.
INSTANTIATE_TEST_SUITE_P(
    Files, InputMapBadDataTest,
    testing::Values(
        BadCase{"keyCode", page({0, {{256, 1, 0.0f, 0, 0.0f}}, {}, {}, {}}), "key code 256 out of range"},
        BadCase{"pageNumber", page({16, {}, {}, {}, {}}), "page 16 out of range"},
        BadCase{"negativePage", page({-1, {}, {}, {}, {}}), "page -1 out of range"},
        BadCase{"modifierBit", page({0, {}, {}, {}, {}}, {{kShift, 16}}), "bit 0x10 out of range"},
        BadCase{"modifierKey", page({0, {}, {}, {}, {}}, {{300, 1}}), "key code 300 out of range"},
        BadCase{"modifierIndex", page({0, {{kA, -2, 1.0f, -1, 1.0f}}, {}, {}, {}}, {{kShift, 1}}),
                "modifier index 1 out of range"},
        BadCase{"message", page({0, {{kA, 1, 0.0f, -3, 0.0f}}, {}, {}, {}}), "message -3 out of range"},
        BadCase{"axis", page({0, {}, {{6, 1, 0}}, {}, {}}), "axis 6 out of range"},
        BadCase{"axisMessage", page({0, {}, {{0, 0, -2}}, {}, {}}), "axis 0 message out of range"},
        BadCase{"button", page({0, {}, {}, {{16, 1, 0.0f, 0, 0.0f}}, {}}), "button 16 out of range"},
        BadCase{"hat", page({0, {}, {}, {}, {{4, 1}}}), "hat 4 out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputMapTest, PageWithoutInfoIsFatal) {
  databuild::IffForm root("IMAP");
  // Written chunk by chunk to leave INFO out. The key record itself is well formed, so the absent
  // chunk is the only reason to fail.
  root.form("PAGE").chunk("KBD ").i32(kA).i32(1).f32(0.0f).i32(0).f32(0.0f);
  write("win95/inputmap.iff", root.bytes());
  EXPECT_DEATH(map = new (MM_HERE) InputMap, "InputMap::load - \\(DB\\) page without INFO");
}

TEST_F(InputMapTest, MissingFileIsFatal) {
  EXPECT_DEATH(map = new (MM_HERE) InputMap, "inputmap");
}

}  // namespace
