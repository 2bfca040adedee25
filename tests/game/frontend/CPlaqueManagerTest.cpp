/*
 * Checks the queue of timed messages shown on the plaque, first as a list with lifetimes and then
 * as glyphs drawn on the screen. Tests add messages, move a virtual clock on and call the
 * manager's static update, then read the queue from its head or the recorded draw calls. The
 * manager is one shared instance, so each fixture installs it in SetUp and removes it before the
 * services under it. The open menu count reaches it through a pointer and sounds through a
 * callback, which lets the tests steer the one and count the other.
 */
#include "game/frontend/CPlaqueManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "databuild/DemoText.h"
#include "databuild/FontWriter.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/Font.h"
#include "engine/ui/String.h"
#include "host/Platform.h"
#include "host/Time.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Wind.h"
#include "support/Headless.h"
#include "support/LanguageFixture.h"
#include "support/RecordingGl.h"

namespace {

constinit int32_t openMenus = 0;
constinit int soundStarts = 0;

// Stands in for the sound player: checks the arguments of each start and counts it.
void countSound(int32_t sample, int32_t fileType) {
  EXPECT_EQ(sample, CPlaqueManager::kSoundSample);
  EXPECT_EQ(fileType, CPlaqueManager::kSoundFileType);
  ++soundStarts;
}

// Frames of 0.25 s on the headless backend's virtual clock.
class CPlaqueManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    startHeadlessClock();
    MemoryManager::install();
    CPlaqueManager::installForTest(640, 480);
    CPlaqueManager::setOpenMenuCount(&openMenus);
    CPlaqueManager::setSoundStarter(countSound);
  }
  void TearDown() override {
    CPlaqueManager::remove();
    MemoryManager::remove();
  }

  // The order matters: the sleep moves the virtual time, Clock::update reads it, and only then can
  // the manager see the new frame. A quarter second is exact in binary, so 12 frames make exactly
  // 3 s.
  static void frames(int count) {
    for (int i = 0; i < count; ++i) {
      host::sleepMs(250);
      Clock::update();
      CPlaqueManager::update();
    }
  }
  static void add(const char* text, float seconds) { CPlaqueManager::addMessage("Computer", String(text), seconds); }
  // Follows the next pointers from the head, so the result runs from the oldest message to the
  // newest.
  static std::vector<std::string> texts() {
    std::vector<std::string> result;
    for (const PlaqueMessage* m = CPlaqueManager::getHead(); m != nullptr; m = m->next) {
      result.emplace_back(static_cast<const char*>(m->text->getBuffer()));
    }
    return result;
  }
};
using CPlaqueManagerDeathTest = CPlaqueManagerTest;

TEST_F(CPlaqueManagerTest, ALineIsTheSpeakerInBracketsThenTheText) {
  add("Hello there", 3.0f);
  EXPECT_EQ(texts(), std::vector<std::string>{"[Computer] Hello there\n"});
  EXPECT_EQ(soundStarts, 1);
}

TEST_F(CPlaqueManagerTest, TheRectangleIsTheMiddleHalfFromThreeSixteenthsDown) {
  const struct {
    int32_t width, height;
    // The left edge is a quarter of the width, rounded down, and the right edge is the width less
    // that: 642 gives 160 and 642 - 160 = 482. The top is 481 x 3 / 16 = 90, rounded down, and the
    // bottom is the screen height.
    Rect expected;
  } cases[] = {{640, 480, {160, 90, 480, 480}}, {642, 481, {160, 90, 482, 481}}};
  for (const auto& c : cases) {
    CPlaqueManager::remove();
    CPlaqueManager::installForTest(c.width, c.height);
    const Rect r = CPlaqueManager::getRect();
    EXPECT_EQ(r.x0, c.expected.x0);
    EXPECT_EQ(r.y0, c.expected.y0);
    EXPECT_EQ(r.x1, c.expected.x1);
    EXPECT_EQ(r.y1, c.expected.y1);
  }
}

TEST_F(CPlaqueManagerTest, SixLinesAtOnceShowFiveAndLeaveTogether) {
  for (int i = 0; i < 6; ++i) add(std::to_string(i).c_str(), 3.0f);
  // 11 frames are 2.75 s, just short of the lifetime. The sixth line is queued but not drawn, yet
  // its time runs too, so frame 12 takes it off with the others.
  frames(11);
  EXPECT_EQ(CPlaqueManager::getCount(), 6);
  EXPECT_EQ(CPlaqueManager::getDrawnCount(), 5);
  frames(1);
  EXPECT_EQ(CPlaqueManager::getCount(), 0);
}

TEST_F(CPlaqueManagerTest, LinesOneSecondApartLeaveThreeSecondsAfterTheyCame) {
  int most = 0;
  for (int second = 0; second < 6; ++second) {
    add(std::to_string(second).c_str(), 3.0f);
    for (int i = 0; i < 4; ++i) {
      frames(1);
      most = std::max(most, CPlaqueManager::getCount());
    }
  }
  EXPECT_EQ(most, 3);
  frames(7);
  EXPECT_EQ(texts(), std::vector<std::string>{"[Computer] 5\n"});
  frames(1);
  EXPECT_EQ(CPlaqueManager::getCount(), 0);
}

TEST_F(CPlaqueManagerTest, AShortLineTakesTheOldestOffAndStartsAgain) {
  add("long", 5.0f);
  add("short", 3.0f);
  // At 3 s the time of "short" runs out, but lines leave from the head, so "long" goes in its
  // place. "short" then gets its full 3 s again and leaves at frame 24, not at 12.
  frames(12);
  EXPECT_EQ(texts(), std::vector<std::string>{"[Computer] short\n"});
  frames(11);
  EXPECT_EQ(CPlaqueManager::getCount(), 1);
  frames(1);
  EXPECT_EQ(CPlaqueManager::getCount(), 0);
}

TEST_F(CPlaqueManagerTest, AnOpenMenuFreezesThePlaque) {
  add("before", 1.0f);
  openMenus = 1;
  add("dropped", 1.0f);
  // Two seconds pass with the menu open, twice the lifetime of "before", and none of it counts:
  // the line still needs a full second after the menu closes. The line added meanwhile is lost,
  // not held back, and starts no sound.
  frames(8);
  EXPECT_EQ(texts(), std::vector<std::string>{"[Computer] before\n"});
  EXPECT_EQ(soundStarts, 1);
  openMenus = 0;
  frames(4);
  EXPECT_EQ(CPlaqueManager::getCount(), 0);
}

TEST_F(CPlaqueManagerTest, ClearEmptiesTheQueueAndAddsWorkAfterIt) {
  frames(1);  // an empty queue: nothing to do
  add("a", 3.0f);
  add("b", 3.0f);
  CPlaqueManager::clear();
  EXPECT_EQ(CPlaqueManager::getHead(), nullptr);
  add("c", 3.0f);
  EXPECT_EQ(texts(), std::vector<std::string>{"[Computer] c\n"});
  // With one line queued, pop removes it and returns null, so the result is not the line taken
  // off.
  EXPECT_EQ(CPlaqueManager::pop(), nullptr);
  EXPECT_EQ(CPlaqueManager::getCount(), 0);
}

TEST_F(CPlaqueManagerDeathTest, MoreThan1024LinesIsThePoolsFatalReport) {
  for (int i = 0; i < 1024; ++i) add("x", 3.0f);
  // The death check runs the failing add in a child process, so the parent still has its 1024
  // lines to release in TearDown.
  EXPECT_DEATH(add("x", 3.0f), "MemoryBlockManager::alloc full 4/4");
}

// The plaque drawn in a font: the fixed-width demo font "terminal" under the
// plaque's font name (8 pixels a character, a space too), on a 640 x 480
// screen, where the plaque spans x 160 to 480: 321 pixels, 40 characters.
class CPlaqueManagerDrawTest : public LanguageFixture {
 protected:
  static constexpr int32_t kAdvance = 8;

  void SetUp() override {
    startHeadlessClock();
    LanguageFixture::SetUp();
    // Each source is a copy, so renaming it leaves the demo list as it is.
    for (databuild::FontSource source : databuild::demoFonts()) {
      if (source.name != "terminal") continue;
      source.name = "ansi08";
      write("font/ansi08.iff", databuild::fontFile(databuild::rasterizeFont(source)));
    }
    font = LanguageManager::getFont("ansi08", 0, 255, 0);
    ASSERT_TRUE(font->isLoaded());
    CPlaqueManager::installForTest(640, 480, font);
  }
  void TearDown() override {
    // The manager was given the font, so it goes before the language fixture is torn down.
    CPlaqueManager::remove();
    LanguageFixture::TearDown();
  }

  // The characters drawn, a string per line (spaces draw nothing), and
  // whether every glyph lay inside the plaque.
  std::pair<std::vector<std::string>, bool> drawnLines() const {
    // A recorded draw call names only a bitmap handle, so this map turns the handle's number back
    // into the character whose frame it is.
    std::map<int, char> characters;  // bitmap handle number -> character
    const Bitmap* glyphs = font->getBitmap();
    for (int32_t c = 0; c < glyphs->getFrameCount(); ++c) {
      if (const auto* handle = gl.bitmap(glyphs->getFrame(c).handle)) characters[handle->id] = char(c);
    }
    const Rect plaque = CPlaqueManager::getRect();
    std::vector<std::string> lines;
    bool inside = true;
    int lastY = -1;
    for (const std::string& call : gl.named("drawBitmap ")) {
      int id = 0;
      int x = 0;
      int y = 0;
      std::sscanf(call.c_str(), "drawBitmap bitmap#%d %d %d", &id, &x, &y);
      // Both edges are inclusive: a glyph at x covers x to x + 7.
      inside = inside && x >= plaque.x0 && x + kAdvance - 1 <= plaque.x1;
      // A change of y starts a new string, so the glyphs of a line must be drawn one after
      // another.
      if (lines.empty() || y != lastY) lines.emplace_back();
      lastY = y;
      lines.back() += characters[id];
    }
    return {lines, inside};
  }

  RecordingGl gl;
  Font* font = nullptr;
};

struct LongWordCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> messages;  // speaker, text
  std::vector<std::string> lines;  // the characters drawn on each line
};

class PlaqueLongWordTest : public CPlaqueManagerDrawTest, public testing::WithParamInterface<LongWordCase> {};

// A word wider than the plaque is broken across lines, never fatal; the
// message itself stays as it was given.
TEST_P(PlaqueLongWordTest, BreaksTheWordAcrossLines) {
  std::vector<std::string> queued;
  for (const auto& [speaker, text] : GetParam().messages) {
    CPlaqueManager::addMessage(speaker.c_str(), String(text.c_str()), 3.0f);
    queued.push_back("[" + speaker + "] " + text + "\n");
  }
  Clock::update();
  CPlaqueManager::update();
  const auto [lines, inside] = drawnLines();
  EXPECT_EQ(lines, GetParam().lines);
  EXPECT_TRUE(inside);
  std::vector<std::string> texts;
  for (const PlaqueMessage* m = CPlaqueManager::getHead(); m != nullptr; m = m->next)
    texts.emplace_back(static_cast<const char*>(m->text->getBuffer()));
  EXPECT_EQ(texts, queued);
}

std::string xs(size_t count) { return std::string(count, 'x'); }

// 40 characters take 320 of the 321 pixels and fit; 41 would take 328, so the last one moves down.
// A long word starts on a fresh line after the speaker. A long name breaks the same way: "[" and
// 39 of the 45 letters fill the first line, and the other 6, the bracket and the text follow.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaqueLongWordTest,
    testing::Values(
        LongWordCase{"LongText", {{"Computer", xs(100)}}, {"[Computer]", xs(40), xs(40), xs(20)}},
        LongWordCase{"LongName", {{std::string(45, 'N'), "hello"}}, {"[" + std::string(39, 'N'), "NNNNNN]hello"}},
        LongWordCase{"WordExactlyAsWide", {{"Computer", xs(40)}}, {"[Computer]", xs(40)}},
        LongWordCase{"WordOneLonger", {{"Computer", xs(41)}}, {"[Computer]", xs(40), "x"}},
        LongWordCase{"WordsAfterItFlowOn", {{"Computer", xs(50) + " ok"}},
                     {"[Computer]", xs(40), "xxxxxxxxxxok"}},
        LongWordCase{"TheNextMessageFollowsBelow",
                     {{"Computer", xs(45)}, {"Computer", "next"}},
                     {"[Computer]", xs(40), "xxxxx", "[Computer]next"}}),
    [](const testing::TestParamInfo<LongWordCase>& info) { return std::string(info.param.name); });

}  // namespace
