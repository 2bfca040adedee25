// The main menu on small menu files of the data builder: the selection by
// mouse, arrows and joystick with its sound, the items' actions, the scatter
// styles and the fly-in, the letters of a line, and the broken files that
// end in the fatal report.
#include "game/frontend/MenuMain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "databuild/AppearanceWriter.h"
#include "databuild/BitmapWriter.h"
#include "databuild/DemoMainMenu.h"
#include "databuild/IffWriter.h"
#include "databuild/IndexedCanvas.h"
#include "databuild/LanguageWriter.h"
#include "databuild/MeshGeometry.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Object.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "host/Platform.h"
#include "host/Time.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Wind.h"
#include "support/GraphicsFixture.h"

namespace {

using databuild::MenuMainLine;
using databuild::MenuMainSource;

// The texts of the lines: string i of "menutext"/"Menu".
const std::vector<std::string> kTexts = {"AB", "B A", "ABABABAB", "AB AB AB", "A", "B", "AA"};

class MenuMainTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    host::selectPlatform({"headless", 0, ""});
    GraphicsFixture::SetUp();
    Clock::install(32.0f, 4.0f);
    Wind::setActivityState(Wind::kRunning);
    Clock::update();
    LanguageManager::install();
    IoWinManager::install();
    GL::setScreenSizeForTests(640, 480, 2);
    databuild::LanguageSectionSource menu;
    menu.language = "English";
    menu.section = "Menu";
    for (const std::string& text : kTexts) menu.strings.push_back({text, 0, 0});
    write("language/menutext." + databuild::languageCode(LanguageManager::getLanguage()),
          databuild::languageFile({menu}));
    for (const char* code : {"41", "42"}) {
      const std::string name = std::string("font3d\\ovr1_") + code;
      write(std::string("mesh/font3d/ovr1_") + code + ".iff",
            databuild::appearanceFile(databuild::AppearanceSource::meshOf(
                databuild::boxMesh(name, {0.4f, 0.5f, 0.1f}, 0x7f808080))));
    }
    databuild::BitmapSource frame;
    frame.palette.colors = {{0, 0, 0}, {255, 255, 255}};
    databuild::IndexedCanvas canvas(100, 20, 1);
    frame.frames.push_back(canvas.toFrame(true));
    write("menu/frame.iff", databuild::bitmapFile(frame));

    MenuMain::resetModule();
    sounds.clear();
    recorded = &sounds;
    MenuMain::playSound = [](int32_t sample) { recorded->push_back(sample); };
    MenuMain::savedGameExists = [](const char* name) {
      ++savedGameTests;
      testedName = name;
      return false;
    };
    savedGameTests = 0;
  }
  void TearDown() override {
    delete menu;
    menu = nullptr;
    GL::setScreenSizeForTests(0, 0, 0);
    GraphicsFixture::TearDown();
  }

  static MenuMainLine line(int32_t text, std::vector<float> spacing, float y = 0.0f) {
    MenuMainLine line;
    line.textNumber = text;
    line.zoomMin = 0.5f;
    line.zoomMax = 2.0f;
    line.distanceMin = 10.0f;
    line.distanceMax = 20.0f;
    line.spinMin = 1.0f;
    line.spinMax = 3.0f;
    line.spacing = std::move(spacing);
    line.x = -3.0f;
    line.y = y;
    line.z = 20.0f;
    return line;
  }
  // n lines of text 0 ("AB").
  static MenuMainSource lines(int32_t n) {
    MenuMainSource source;
    for (int32_t i = 0; i < n; ++i) source.lines.push_back(line(0, {1.0f, 1.0f}, float(i)));
    return source;
  }
  // The menu on the window stack, as the game pushes it.
  MenuMain* open(const std::vector<uint8_t>& bytes) {
    menu = new MenuMain(readImage(bytes));
    IoWinManager::push(menu);
    return menu;
  }
  MenuMain* open(const MenuMainSource& source) { return open(databuild::menuMainFile(source)); }
  IoWinResult send(int32_t type, int32_t code = 0, float value = 0.0f, int32_t mouseY = 0) {
    IoWinEvent event;
    event.type = type;
    event.code = code;
    event.value = value;
    event.mouseY = mouseY;
    return menu->processEvent(&event);
  }
  IoWinResult keyUp(int32_t code) { return send(IWE_KEY_UP, code); }
  // One frame of a quarter second on the headless clock.
  IoWinResult frame() {
    host::sleepMs(250);
    Clock::update();
    return menu->update();
  }
  // Frames until the line is in the state (at most 40).
  void runUntil(const MenuMain3DText& text, int32_t state) {
    for (int32_t i = 0; i < 40 && text.getState() != state; ++i) frame();
    ASSERT_EQ(text.getState(), state);
  }

  MenuMain* menu = nullptr;
  std::vector<int32_t> sounds;
  static inline std::vector<int32_t>* recorded = nullptr;
  static inline int32_t savedGameTests = 0;
  static inline std::string testedName;
};

// Moving the mouse down the screen selects the items in order; the sound
// plays only when the selection changes.
TEST_F(MenuMainTest, TheMouseSweepSelectsTheItemsInOrder) {
  open(lines(7));
  const int32_t height = GL::getScreenHeight();
  ASSERT_GT(height, 0);
  std::vector<int32_t> seen;
  int32_t changes = 0;
  for (int32_t y = 0; y < height; y += 4) {
    const int32_t before = menu->getSelected();
    EXPECT_EQ(send(IWE_MOUSE_MOVED, 0, 0.0f, y), IWR_HANDLED);
    EXPECT_EQ(menu->getSelected(), 7 * y / height) << y;
    if (menu->getSelected() != before) ++changes;
    if (seen.empty() || seen.back() != menu->getSelected()) seen.push_back(menu->getSelected());
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(sounds, std::vector<int32_t>(size_t(changes), MenuMain::kSelectSound));
  EXPECT_EQ(changes, 6);
}

// The arrows and the joystick's y axis step and wrap at both ends.
TEST_F(MenuMainTest, ArrowsAndJoystickWrapAtBothEnds) {
  open(lines(7));
  struct Step {
    int32_t type;
    int32_t code;
    float value;
    int32_t from;
    int32_t to;
  };
  const Step steps[] = {
      {IWE_KEY_UP, MenuMain::kKeyDown, 0.0f, 6, 0},   {IWE_KEY_UP, MenuMain::kKeyUp, 0.0f, 0, 6},
      {IWE_KEY_UP, MenuMain::kKeyDown, 0.0f, 2, 3},   {IWE_KEY_UP, MenuMain::kKeyUp, 0.0f, 3, 2},
      {IWE_JOYSTICK_AXIS, 1, 0.5f, 6, 0},             {IWE_JOYSTICK_AXIS, 1, -0.5f, 0, 6},
      {IWE_JOYSTICK_AXIS, 1, 0.1f, 4, 4},             {IWE_JOYSTICK_AXIS, 0, 0.9f, 4, 4},
      {IWE_KEY_DOWN, MenuMain::kKeyDown, 0.0f, 1, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.type << " " << step.code << " " << step.value << " from " << step.from);
    menu->setSelected(step.from);
    sounds.clear();
    send(step.type, step.code, step.value);
    EXPECT_EQ(menu->getSelected(), step.to);
    EXPECT_EQ(sounds.size(), step.from == step.to ? 0u : 1u);
  }
}

// A menu without lines: the selection keys, the mouse and Enter do nothing.
TEST_F(MenuMainTest, WithoutItemsTheSelectionKeysDoNothing) {
  open(MenuMainSource{});
  EXPECT_EQ(menu->getItemCount(), 0);
  keyUp(MenuMain::kKeyDown);
  keyUp(MenuMain::kKeyUp);
  send(IWE_MOUSE_MOVED, 0, 0.0f, 300);
  send(IWE_JOYSTICK_AXIS, 1, 0.9f);
  EXPECT_EQ(menu->eventHack(), IWR_PASS);
  EXPECT_EQ(keyUp(MenuMain::kKeyEnter), IWR_HANDLED);
  EXPECT_EQ(menu->getSelected(), 0);
  EXPECT_TRUE(sounds.empty());
}

// Continue without the automatic save stays in the menu; the file it would
// load is the one looked for, once per menu.
TEST_F(MenuMainTest, ContinueWithoutTheSavedGameStaysAndTestsOnce) {
  open(lines(7));
  menu->setSelected(MenuMain::kContinue);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(menu->eventHack(), IWR_PASS);
    EXPECT_EQ(frame(), IWR_PASS);
  }
  EXPECT_EQ(savedGameTests, 1);
  EXPECT_EQ(testedName, "autosave.wsg");
  EXPECT_TRUE(menu->isContinueTested());
  EXPECT_EQ(sounds, std::vector<int32_t>(3, MenuMain::kActionSound));
}

// Items 2 to 5 answer 0 with the action sound (the event goes no further
// than the menu); options and credits open their screens; quit deletes the
// menu.
TEST_F(MenuMainTest, EachItemAnswersAsItShould) {
  static int32_t optionsOpened;
  static int32_t creditsOpened;
  optionsOpened = creditsOpened = 0;
  MenuMain::openOptions = [] { ++optionsOpened; };
  MenuMain::openCredits = [] { ++creditsOpened; };
  open(lines(7));
  const struct {
    int32_t item;
    IoWinResult answer;
    int32_t options;
    int32_t credits;
  } cases[] = {{2, IWR_HANDLED, 0, 0}, {3, IWR_HANDLED, 0, 0}, {4, IWR_HANDLED, 1, 0}, {5, IWR_HANDLED, 1, 1},
               {6, IWR_DELETE_PASS, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    menu->setSelected(c.item);
    sounds.clear();
    EXPECT_EQ(send(c.item % 2 ? IWE_BUTTON_UP : IWE_JOYSTICK_BUTTON_UP), c.answer);
    EXPECT_EQ(sounds, std::vector<int32_t>{MenuMain::kActionSound});
    EXPECT_EQ(optionsOpened, c.options);
    EXPECT_EQ(creditsOpened, c.credits);
  }
  MenuMain::openOptions = nullptr;
  MenuMain::openCredits = nullptr;
}

// Style 2 scatters each letter along its home direction; style 0 puts every
// letter at (0, 0, -1) and hides the background (no restart sound).
TEST_F(MenuMainTest, ScatterStylesTwoAndZero) {
  MenuMainSource source = lines(1);
  source.background = "frame";
  open(source);
  ASSERT_TRUE(menu->hasBackground());

  send(IWE_KEY_UP, MenuMain::kKeyOne + 1);
  EXPECT_EQ(MenuMain::getScatterStyle(), 2);
  const MenuMain3DText& text = menu->item(0);
  for (int32_t i = 0; i < text.getLetterCount(); ++i) {
    const MenuMain3DLetter& letter = text.letter(i);
    EXPECT_EQ(letter.direction.x, letter.home.x);
    EXPECT_EQ(letter.direction.y, letter.home.y);
    EXPECT_EQ(letter.direction.z, letter.home.z);
  }
  sounds.clear();
  menu->draw();
  EXPECT_EQ(sounds, std::vector<int32_t>{MenuMain::kRestartSound});

  EXPECT_EQ(keyUp(MenuMain::kKeyZero), IWR_PASS);
  EXPECT_EQ(MenuMain::getScatterStyle(), 0);
  menu->restartText();
  for (int32_t i = 0; i < text.getLetterCount(); ++i) {
    EXPECT_EQ(text.letter(i).direction.z, -1.0f);
    EXPECT_EQ(text.letter(i).distance, -1.0f);
  }
  sounds.clear();
  // Half way through the fly-in every letter stands behind the camera.
  runUntil(text, MenuMain3DText::kFlyingIn);
  menu->draw();
  for (int32_t i = 0; i < text.getLetterCount(); ++i) {
    Vector place;
    text.letter(i).object->getWorld().getPosition(place);
    EXPECT_EQ(place.z, -1.0f);
  }
  EXPECT_TRUE(sounds.empty());
}

// The restart sound plays with the first picture and again every 60 s.
TEST_F(MenuMainTest, TheRestartSoundComesBackEverySixtySeconds) {
  MenuMainSource source = lines(1);
  source.background = "frame";
  open(source);
  menu->draw();
  EXPECT_EQ(sounds, std::vector<int32_t>{MenuMain::kRestartSound});
  sounds.clear();
  for (int32_t i = 0; i < 239; ++i) frame();
  menu->draw();
  EXPECT_TRUE(sounds.empty());
  frame();
  menu->draw();
  EXPECT_EQ(sounds, std::vector<int32_t>{MenuMain::kRestartSound});
  // R restarts the letters and the sound with them.
  sounds.clear();
  EXPECT_EQ(keyUp(MenuMain::kKeyR), IWR_HANDLED);
  EXPECT_EQ(menu->getMenuClock(), 0.0f);
  EXPECT_EQ(menu->item(0).getState(), MenuMain3DText::kWaiting);
  menu->draw();
  EXPECT_EQ(sounds, std::vector<int32_t>{MenuMain::kRestartSound});
}

// A letter flies from home + direction * distance to home, and rests there
// unrotated once in place.
TEST_F(MenuMainTest, LettersComeToRestAtHome) {
  open(lines(1));
  const MenuMain3DText& text = menu->item(0);
  EXPECT_EQ(text.getState(), MenuMain3DText::kWaiting);
  runUntil(text, MenuMain3DText::kInPlace);
  menu->draw();
  float offset = 0.0f;
  for (int32_t i = 0; i < text.getLetterCount(); ++i) {
    Vector place;
    text.letter(i).object->getWorld().getPosition(place);
    EXPECT_FLOAT_EQ(place.x, -3.0f + offset);
    EXPECT_FLOAT_EQ(place.z, 20.0f);
    Vector forward;
    text.letter(i).object->getWorld().getForward(forward);
    EXPECT_NEAR(forward.z, 1.0f, 1e-5f);
    offset += 1.0f;
  }
}

// A line of eight characters with one blank has eight letters; the blank's
// has no mesh.
TEST_F(MenuMainTest, EightCharactersWithABlankMakeEightLetters) {
  MenuMainSource source;
  source.lines.push_back(line(3, std::vector<float>(8, 0.5f)));
  open(source);
  const MenuMain3DText& text = menu->item(0);
  ASSERT_EQ(text.getLetterCount(), 8);
  EXPECT_EQ(text.getRoot()->getChildCount(), 8);
  for (int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text.letter(i).instance->getWrapped() == nullptr, kTexts[3][size_t(i)] == ' ');
  }
}

// Under a window above it (a game it started, a screen it opened) the menu
// takes no input; on top it keeps the keys it does not use from the scene.
TEST_F(MenuMainTest, OnlyTheMenuOnTopTakesInput) {
  open(lines(7));
  EXPECT_EQ(send(IWE_KEY_DOWN, 1), IWR_HANDLED);
  EXPECT_EQ(keyUp(1), IWR_HANDLED);
  auto* above = new IoWin("above");
  IoWinManager::push(above);
  sounds.clear();
  EXPECT_EQ(keyUp(MenuMain::kKeyDown), IWR_PASS);
  EXPECT_EQ(keyUp(MenuMain::kKeyEnter), IWR_PASS);
  EXPECT_EQ(send(IWE_KEY_DOWN, 1), IWR_PASS);
  EXPECT_EQ(menu->getSelected(), 0);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(send(IWE_SHUTDOWN), IWR_DELETE_PASS);
  delete above;
  EXPECT_EQ(keyUp(MenuMain::kKeyDown), IWR_HANDLED);
  EXPECT_EQ(menu->getSelected(), 1);
}

TEST_F(MenuMainTest, MeshNamesAreUpperCaseHex) {
  char name[32];
  ASSERT_TRUE(MenuMain3DText::meshName('a', name, int32_t(sizeof name)));
  EXPECT_STREQ(name, "font3d\\ovr1_41");
  ASSERT_TRUE(MenuMain3DText::meshName(0xe9, name, int32_t(sizeof name)));
  EXPECT_STREQ(name, "font3d\\ovr1_e9");
  EXPECT_EXIT(MenuMain3DText::meshName(256, name, int32_t(sizeof name)), testing::ExitedWithCode(1),
              "no support for >1-byte character sets");
}

// Broken menu files end in the fatal report with their message.
TEST_F(MenuMainTest, BrokenFilesAreFatal) {
  const auto withLine = [](MenuMainLine l) {
    MenuMainSource source;
    source.lines.push_back(std::move(l));
    return databuild::menuMainFile(source);
  };
  databuild::IffForm noInfo("MENU");
  noInfo.form("3DT ");
  databuild::IffForm spacingFirst("MENU");
  spacingFirst.chunk("INFO").i32(1);
  spacingFirst.form("3DT ").chunk("SPAC").f32(1.0f);
  MenuMainLine negative = line(0, {1.0f, 1.0f});
  negative.zoomMin = -0.5f;
  MenuMainLine nowhere = line(0, {1.0f, 1.0f});
  nowhere.x = std::nanf("");
  MenuMainLine endless = line(0, {1.0f, std::numeric_limits<float>::infinity()});
  MenuMainSource loud = lines(1);
  loud.sample = 128;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"no INFO", noInfo.bytes(), "cannot find required CHUNK INFO"},
      {"SPAC first", spacingFirst.bytes(), "SPACing must follow CHUNK for TEXT"},
      {"zoom below 0", withLine(negative), "zoom-in-time < 0"},
      {"fewer advances", withLine(line(2, {1.0f, 1.0f})), "advances for 8 characters"},
      {"no advances", withLine(line(0, {})), "advances for 2 characters"},
      {"text missing", withLine(line(40, {1.0f})), "text number 40"},
      {"place not a number", withLine(nowhere), "CHUNK XYZC holds a value that is no number"},
      {"endless advance", withLine(endless), "CHUNK SPAC holds a value that is no number"},
      {"sample 128", databuild::menuMainFile(loud), "sample id out of range"},
      {"33 lines", databuild::menuMainFile(lines(33)), "more than 32 lines"},
      {"not a menu", databuild::IffForm("ELEM").bytes(), "cannot find FORM MENU"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(open(c.bytes), testing::ExitedWithCode(1), c.message);
  }
}

TEST_F(MenuMainTest, OneMenuAtATime) {
  open(lines(1));
  EXPECT_EQ(MenuMain::instance(), menu);
  std::vector<uint8_t> bytes = databuild::menuMainFile(lines(1));
  EXPECT_EXIT(
      {
        Iff second;
        second.setBuffer(false, bytes.data(), int32_t(bytes.size()));
        MenuMain another(second);
      },
      testing::ExitedWithCode(1), "onlyMenuMainAllowed != NULL");
}

// The 32 lines the file may hold, and the sample -1 for none.
TEST_F(MenuMainTest, ThirtyTwoLinesAndNoSample) {
  MenuMainSource source = lines(32);
  source.sample = -1;
  open(source);
  EXPECT_EQ(menu->getItemCount(), 32);
  EXPECT_EQ(menu->getSampleNumber(), -1);
}

}  // namespace
