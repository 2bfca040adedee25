/*
 * Drives the screen that waits for a needed disc by writing a marker into a temporary disc
 * directory, sending the screen events or key releases, and then calling its update by hand. A
 * try-again request only sets a pending check; the next update does the check and, when the right
 * disc is there, mounts it and answers IWR_DELETE_PASS. The mounted disc number lives in TreeFile
 * and the options in a global, so SetUp puts both in a known state before a screen is made.
 */
#include "game/frontend/CChangeCD.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "databuild/DiscMarker.h"
#include "databuild/TreWriter.h"
#include "engine/engine/Options.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "platform/win95/TreeFile.h"
#include "platform/win95/Wind.h"
#include "support/DataFileFixture.h"
#include "support/Headless.h"

namespace {

// The disc directory "disc" in the fixture directory, disc 1 in use.
class CChangeCDTest : public DataFileFixture {
 protected:
  void SetUp() override {
    host::selectPlatform({"headless", 0, ""});
    DataFileFixture::SetUp();
    IoWinManager::install();
    gameOptions = GameOptions{};
    std::filesystem::create_directories(directory / "disc");
    discDirectory = (directory / "disc").string();
    TreeFile::setDiscDirectory(discDirectory.c_str());
    TreeFile::setMountedDisc(1);
  }
  void TearDown() override {
    TreeFile::releaseDiscs();
    DataFileFixture::TearDown();
  }
  // The option keeps a pointer into discDirectory, so that string must not change while a screen
  // may read it.
  void withDiscSetUp() { gameOptions.cdDirectory = discDirectory.c_str(); }
  void insert(int32_t disc) const { databuild::writeDiscMarker(discDirectory, disc); }
  static void release(CChangeCD* screen, int32_t code) {
    IoWinEvent event;
    event.type = IWE_KEY_UP;
    event.code = code;
    screen->processEvent(&event);
  }

  std::string discDirectory;
};

TEST_F(CChangeCDTest, TheRightDiscOnlyIsAccepted) {
  withDiscSetUp();
  insert(3);
  auto* screen = new (MM_HERE) CChangeCD(2);
  EXPECT_EQ(IoWinManager::stackTop(), screen);
  EXPECT_STREQ(screen->getName(), "change cd screen");
  EXPECT_FALSE(screen->isDone());
  EXPECT_EQ(screen->getNeededDisc(), 2);
  EXPECT_EQ(screen->update(), IWR_HANDLED);
  // Try again with disc 3 in the drive: still waiting, every time.
  screen->sendEvent(CChangeCD::kTryAgainEvent);
  // The event alone does not look at the drive: the check stays pending until update clears it.
  EXPECT_TRUE(screen->isCheckPending());
  EXPECT_EQ(screen->update(), IWR_HANDLED);
  EXPECT_FALSE(screen->isCheckPending());
  // Escape does not get round the disc: the screen still waits and disc 1 stays mounted.
  release(screen, CChangeCD::kEscapeKey);
  EXPECT_EQ(screen->update(), IWR_HANDLED);
  EXPECT_EQ(TreeFile::getMountedDisc(), 1);
  // Disc 2 goes in: the next try mounts it and the screen goes.
  insert(2);
  release(screen, CChangeCD::kTryAgainKey);
  EXPECT_EQ(screen->update(), IWR_DELETE_PASS);
  EXPECT_EQ(TreeFile::getMountedDisc(), 2);
  delete screen;
}

TEST_F(CChangeCDTest, ADiscAlreadyInTheDriveIsMountedOnTheFirstUpdate) {
  withDiscSetUp();
  insert(2);
  databuild::TreWriter disc2(false);
  disc2.add("game\\disc2.iff", {1, 2, 3});
  disc2.write(discDirectory + "/gf2.tre");
  auto* screen = new (MM_HERE) CChangeCD(2);
  EXPECT_TRUE(screen->isCheckPending());
  // The marker and the archive are both on the disc already, but the file can't be found until
  // update mounts disc 2.
  EXPECT_FALSE(TreeFile::exists("game\\disc2.iff"));
  EXPECT_EQ(screen->update(), IWR_DELETE_PASS);
  EXPECT_EQ(TreeFile::getMountedDisc(), 2);
  EXPECT_TRUE(TreeFile::exists("game\\disc2.iff"));
  delete screen;
}

TEST_F(CChangeCDTest, TheDiscInUseOrNoDiscSetUpEndsItAtOnce) {
  withDiscSetUp();
  // No marker is written here, so the screen can end only because disc 1 is already mounted.
  auto* inUse = new (MM_HERE) CChangeCD(1);
  EXPECT_TRUE(inUse->isDone());
  EXPECT_EQ(inUse->update(), IWR_DELETE_PASS);
  delete inUse;
  // Without "cdDirectory" and "installDirectory" any disc is there.
  gameOptions.cdDirectory = nullptr;
  auto* any = new (MM_HERE) CChangeCD(3);
  EXPECT_TRUE(any->isDone());
  // The constructor itself mounts disc 3; no update has run yet.
  EXPECT_EQ(TreeFile::getMountedDisc(), 3);
  delete any;
}

TEST_F(CChangeCDTest, QuitEndsTheGame) {
  withDiscSetUp();
  // The quit flag outlives a screen, so it is cleared first to prove that the event sets it.
  Wind::clearQuit();
  auto* screen = new (MM_HERE) CChangeCD(2);
  screen->sendEvent(CChangeCD::kQuitEvent);
  EXPECT_TRUE(screen->isDone());
  EXPECT_TRUE(Wind::quitFlag());
  EXPECT_EQ(screen->update(), IWR_DELETE_PASS);
  delete screen;
}

}  // namespace
