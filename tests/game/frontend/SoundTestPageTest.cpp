/*
 * Runs the sound test page through simulated frames and checks its step count, drone and hum at
 * chosen page times. A frame moves the clock first, then the sound manager and the window stack,
 * so the page sees the new time. Closing the page must also leave no listener.
 */
#include "game/frontend/SoundTestPage.h"

#include <gtest/gtest.h>

#include "databuild/DemoSounds.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "platform/win95/Sound3D.h"
#include "platform/win95/Sound3PartThread.h"
#include "platform/win95/Sound3pt.h"
#include "support/SoundFixture.h"

namespace {

constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeySpace = 57;

class SoundTestPageTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    IoWinManager::install();
    startSound();
    for (const databuild::DemoSound& sound : databuild::demoSounds()) writeSample(sound.number, sound.spec);
  }

  // One frame of kFrameTime: the clock, the sound manager, the window stack.
  static void frame() {
    host::sleepMs(static_cast<uint32_t>(kFrameTime * 1000.0f));
    Clock::update();
    SoundManager::update();
    IoWinManager::dispatchEvents();
    IoWinManager::update();
  }

  static void key(int32_t code) {
    // The code is written into the event already queued, so it must be set before the dispatch.
    IoWinManager::postEvent(IWE_KEY_DOWN)->code = code;
    IoWinManager::dispatchEvents();
  }
};

TEST_F(SoundTestPageTest, PlaysItsStepsAndClosesWithEscape) {
  SoundTestPage::open();
  auto* page = static_cast<SoundTestPage*>(IoWinManager::stackTop());
  ASSERT_STREQ(SoundTestPage::kWindowName, page->getName());
  frame();
  EXPECT_EQ(1, page->getStepsTaken());  // the first beep
  EXPECT_EQ(1, SoundManager::liveCount());
  while (page->getTime() < 3.25f) frame();
  EXPECT_EQ(7, page->getStepsTaken());
  ASSERT_NE(nullptr, page->getDrone());
  EXPECT_TRUE(page->getDrone()->isLive());
  ASSERT_NE(nullptr, page->getHum());
  EXPECT_NE(nullptr, page->getHum()->getThread());
  EXPECT_NE(nullptr, Sound3D::listener());
  // The drone is a quarter round after a second.
  const Vector before = page->getDrone()->getPosition();
  for (int i = 0; i < 10; ++i) frame();
  const Vector after = page->getDrone()->getPosition();
  // The dot product in x and z is near 0 at a right angle: (5, 0) and (0, 5) give 0, where a drone
  // standing still would give 25.
  EXPECT_NEAR(0.0f, before.x * after.x + before.z * after.z, 1.0f);
  while (page->getTime() < 9.25f) frame();
  EXPECT_EQ(8, page->getStepsTaken());
  key(kKeySpace);
  // key() dispatches without updating the window, so the first step has not been taken again yet.
  EXPECT_EQ(0, page->getStepsTaken());
  EXPECT_EQ(nullptr, page->getHum());
  key(kKeyEscape);
  EXPECT_EQ(nullptr, IoWinManager::stackTop());
  EXPECT_EQ(nullptr, Sound3D::listener());
}

}  // namespace
