#include "game/frontend/CPlaqueManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine/MemoryManager.h"
#include "engine/ui/String.h"
#include "host/Platform.h"
#include "host/Time.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Wind.h"
#include "support/Headless.h"

namespace {

constinit int32_t openMenus = 0;
constinit int soundStarts = 0;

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

  static void frames(int count) {
    for (int i = 0; i < count; ++i) {
      host::sleepMs(250);
      Clock::update();
      CPlaqueManager::update();
    }
  }
  static void add(const char* text, float seconds) { CPlaqueManager::addMessage("Computer", String(text), seconds); }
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
  EXPECT_EQ(CPlaqueManager::pop(), nullptr);
  EXPECT_EQ(CPlaqueManager::getCount(), 0);
}

TEST_F(CPlaqueManagerDeathTest, MoreThan1024LinesIsThePoolsFatalReport) {
  for (int i = 0; i < 1024; ++i) add("x", 3.0f);
  EXPECT_DEATH(add("x", 3.0f), "MemoryBlockManager::alloc full 4/4");
}

}  // namespace
