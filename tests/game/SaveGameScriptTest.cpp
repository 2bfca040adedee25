// The saved-game screens played by their headless script (the builder's
// "savegames.rsp" and "savegames.txt") in the demo campaign: from the
// bar's terminals a game saved under a typed name, loaded back from the
// load screen, and on the history screen the game's own "autosave" that
// cannot be deleted. Each shot shows its screen's colours and rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "databuild/DemoSaveMenus.h"
#include "databuild/FileBytes.h"
#include "support/DemoGameFixture.h"

namespace {

class SaveGameScriptTest : public DemoGameFixture {
 protected:
  SaveGameScriptTest() : DemoGameFixture("savegame-script") {}

  // The screens' ground (DemoSaveMenus.cpp), the frame of the name field.
  static bool ground(const std::vector<uint8_t>& shot) { return near(shotPixel(shot, 620, 200), {18, 30, 44}); }
  static bool nameField(const std::vector<uint8_t>& shot) { return near(shotPixel(shot, 104, 340), {200, 200, 220}); }
  static bool yellow(Rgb c) { return c.r >= 240 && c.g >= 240 && c.b < 60; }
  // The rows of the name column.
  static Box row(int32_t index) { return {44, 84 + 16 * index, 344, 100 + 16 * index}; }
};

TEST_F(SaveGameScriptTest, TheScriptSavesLoadsAndCannotDeleteTheAutosave) {
  writeTextFiles(databuild::demoSaveGameTextFiles());
  // A game of the game's own, older than anything the script saves.
  databuild::writeFileBytes((dir_ / "autosave.wsg").string(), {'F', 'O', 'R', 'M'});

  const std::string debug = runCapturing("savegames.rsp");

  EXPECT_TRUE(std::filesystem::exists(dir_ / (std::string(databuild::kDemoTypedSave) + ".wsg")));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "autosave.wsg"));
  EXPECT_EQ(debug.find("refused"), std::string::npos) << debug;
  // The load ended the mission in the rooms and started the saved one there.
  const std::string rooms = "demo.mis enters state 0";
  EXPECT_NE(debug.find("demo.mis enters state 5"), std::string::npos);
  EXPECT_NE(debug.find(rooms, debug.find("demo.mis enters state 5")), std::string::npos);
  EXPECT_NE(debug.find("cannot delete 'autosave'"), std::string::npos);

  {
    SCOPED_TRACE(databuild::kDemoSaveShot);
    const std::vector<uint8_t> shot = readShot(dir_ / databuild::kDemoSaveShot);
    ASSERT_EQ(shot.size(), kShotBytes);
    EXPECT_TRUE(ground(shot));
    EXPECT_TRUE(nameField(shot));
    // The new game on the first row; the "autosave" is not offered.
    EXPECT_GT(count(shot, row(0), white), 10);
    EXPECT_EQ(count(shot, row(1), white), 0);
  }
  {
    SCOPED_TRACE(databuild::kDemoLoadShot);
    const std::vector<uint8_t> shot = readShot(dir_ / databuild::kDemoLoadShot);
    ASSERT_EQ(shot.size(), kShotBytes);
    EXPECT_TRUE(ground(shot));
    EXPECT_FALSE(nameField(shot));
    // The saved game selected on the first row, the "autosave" under it.
    EXPECT_GT(count(shot, row(0), yellow), 10);
    EXPECT_GT(count(shot, row(1), white), 10);
  }
  {
    SCOPED_TRACE(databuild::kDemoHistoryShot);
    const std::vector<uint8_t> shot = readShot(dir_ / databuild::kDemoHistoryShot);
    ASSERT_EQ(shot.size(), kShotBytes);
    EXPECT_TRUE(ground(shot));
    EXPECT_FALSE(nameField(shot));
    // Both games still there, the "autosave" selected.
    EXPECT_GT(count(shot, row(0), white), 10);
    EXPECT_GT(count(shot, row(1), yellow), 10);
  }
}

}  // namespace
