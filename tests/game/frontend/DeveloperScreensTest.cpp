// The developer screens: the free camera's object index (an empty list
// never wraps to -1; Page Up at 0 stays and looks at the first object
// again), the language viewer's key repeat and key tables, the bitmap
// viewer's frames and its fatal reports, and the mesh viewer's distance
// limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "TargetingFixture.h"
#include "databuild/BitmapWriter.h"
#include "databuild/DemoNavMap.h"
#include "databuild/DemoText.h"
#include "databuild/FontWriter.h"
#include "databuild/LanguageWriter.h"
#include "engine/engine/Options.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "game/flight/DustCamera.h"
#include "game/frontend/BitmapViewer.h"
#include "game/frontend/DeveloperScreens.h"
#include "game/frontend/FreeCameraWindow.h"
#include "game/frontend/LangShow.h"
#include "game/frontend/MeshViewer.h"
#include "support/GraphicsFixture.h"

namespace {

// Drives the developer windows without a message loop: send builds an event by hand, passes it
// straight to the window and returns the window's answer. ViewerTest serves the screens that need
// no flight, FlightScreensTest the free camera and the mesh viewer. Both save the option that
// names the file to view and put it back, because gameOptions outlives a test. The tests write a
// screen's data before constructing it, then mix key events with step or update calls and read the
// state back. Nothing acts on a delete result here, so each test deletes its own window.
IoWinResult send(IoWin* window, int32_t type, int32_t code) {
  IoWinEvent event;
  event.type = type;
  event.code = code;
  return window->processEvent(&event);
}

// ---------------------------------------------------------------------------
// Screens without a flight

class ViewerTest : public GraphicsFixture {
 protected:
  // The language manager goes in before the window manager, and TearDown takes them out in
  // reverse.
  void SetUp() override {
    GraphicsFixture::SetUp();
    LanguageManager::install();
    IoWinManager::install();
    for (databuild::FontSource source : databuild::demoFonts()) {
      if (source.name != "ansi08" && source.name != "eurose20") continue;
      write("font/" + source.name + ".iff", databuild::fontFile(databuild::rasterizeFont(source)));
      // The language viewer's font, in the small face.
      if (source.name == "ansi08") {
        // The loop variable is a copy, so it can be renamed for a second file once ansi08 itself
        // has been written.
        source.name = LangShow::kFont;
        write("font/mikity12.iff", databuild::fontFile(databuild::rasterizeFont(source)));
      }
    }
    // Only the pointer is kept, not a copy of the text.
    savedBitmap = gameOptions.viewBitmap;
  }
  void TearDown() override {
    gameOptions.viewBitmap = savedBitmap;
    IoWinManager::remove();
    LanguageManager::remove();
    GraphicsFixture::TearDown();
  }

  // Writes one section, "Words", holding "word 0" to "word count-1". The language code serves as
  // the file's extension.
  void writeStrings(int32_t count) {
    databuild::LanguageSectionSource source;
    source.language = "English";
    source.section = "Words";
    for (int32_t i = 0; i < count; ++i) source.strings.push_back({"word " + std::to_string(i), 0, 0});
    write("language/words." + databuild::languageCode("English"), databuild::languageFile({source}));
  }
  // Every frame is 4 by 3, its 12 pixels all palette index 1, red. A count of 0 gives a file with
  // a palette and no frames, which the fatal report test relies on.
  void writeBitmap(const char* name, int32_t frames) {
    databuild::BitmapSource bitmap;
    bitmap.palette.colors = {{0, 0, 0}, {255, 0, 0}};
    for (int32_t i = 0; i < frames; ++i) {
      databuild::BitmapFrameSource frame;
      frame.width = 4;
      frame.height = 3;
      frame.pixels.assign(12, 1);
      bitmap.frames.push_back(frame);
    }
    write(name, databuild::bitmapFile(bitmap));
  }

  const char* savedBitmap = nullptr;
};

// Down held: one string at once, then after 0.25 s one every 0.1 s, and it
// stops at the last string.
TEST_F(ViewerTest, LangShowRepeatsAHeldKeyAfterItsDelay) {
  writeStrings(6);
  auto* show = new (MM_HERE) LangShow("words", "Words", nullptr);
  EXPECT_EQ(show->getCount(), 6);
  constexpr int32_t kDown = 208;
  send(show, IWE_KEY_DOWN, kDown);
  // The index is what getIndex must return after a step of that length.
  struct Step {
    float seconds;
    int32_t index;
  };
  // Frames of 0.05 s: at once 1; the delay runs out at 0.25 s (frame 5);
  // from then a step every 0.1 s.
  const Step steps[] = {{0.05f, 1}, {0.05f, 1}, {0.05f, 1}, {0.05f, 1}, {0.05f, 1}, {0.05f, 1},
                        {0.05f, 2}, {0.05f, 2}, {0.05f, 3}, {0.05f, 3}, {0.05f, 4}, {0.05f, 4},
                        {0.05f, 5}, {0.05f, 5}, {0.05f, 5}, {0.05f, 5}, {0.05f, 5}};
  int32_t frame = 0;
  // Counting frames from 0, the index reaches 2 at frame 6, 3 at 8, 4 at 10 and 5 at 12. The key
  // stays down to frame 16, so the repeats due at 14 and 16 show that the last string holds.
  for (const Step& step : steps) {
    show->step(step.seconds);
    EXPECT_EQ(show->getIndex(), step.index) << "frame " << frame;
    ++frame;
  }
  // Released: nothing moves; Up once, Home, End.
  send(show, IWE_KEY_UP, kDown);
  show->step(1.0f);
  EXPECT_EQ(show->getIndex(), 5);
  // Scan code 200 is Up, 199 Home and 207 End. Each is released before the next goes down, and
  // 0.01 s is far below the repeat delay, so a press moves the index once.
  send(show, IWE_KEY_DOWN, 200);
  show->step(0.01f);
  EXPECT_EQ(show->getIndex(), 4);
  send(show, IWE_KEY_UP, 200);
  send(show, IWE_KEY_DOWN, 199);
  show->step(0.01f);
  EXPECT_EQ(show->getIndex(), 0);
  send(show, IWE_KEY_UP, 199);
  // Up at the first string stays at 0 and does not wrap to the last one.
  send(show, IWE_KEY_DOWN, 200);
  show->step(0.01f);
  EXPECT_EQ(show->getIndex(), 0);
  send(show, IWE_KEY_UP, 200);
  send(show, IWE_KEY_DOWN, 207);
  show->step(0.01f);
  EXPECT_EQ(show->getIndex(), 5);
  send(show, IWE_KEY_UP, 207);
  EXPECT_EQ(send(show, IWE_KEY_UP, 1), IWR_DELETE_PASS);
  delete show;
}

// The tables hold scan codes 0 to 255: others are ignored.
TEST_F(ViewerTest, LangShowIgnoresScanCodesOutsideItsTables) {
  writeStrings(3);
  auto* show = new (MM_HERE) LangShow("words", "Words", nullptr);
  // 256 is the first code past the tables, -1 lies just below them and 0x7fffffff is the largest
  // int32_t.
  for (int32_t code : {256, 1000, -1, 0x7fffffff}) {
    EXPECT_EQ(send(show, IWE_KEY_DOWN, code), IWR_HANDLED) << code;
    // Half a second outlasts the 0.25 s delay, so a code taken for a held key would have time to
    // repeat.
    show->step(0.5f);
    EXPECT_EQ(send(show, IWE_KEY_UP, code), IWR_HANDLED) << code;
  }
  EXPECT_EQ(show->getIndex(), 0);
  delete show;
}

// The file exists and only the section is missing, so the report has to name both. EXPECT_DEATH
// runs the constructor in a child process, which leaves this one untouched.
TEST_F(ViewerTest, LangShowWithoutItsSectionIsFatal) {
  writeStrings(3);
  EXPECT_DEATH(new (MM_HERE) LangShow("words", "Missing", nullptr),
               "cannot load language section 'Missing' from file 'words'");
}

TEST_F(ViewerTest, BitmapViewerKeepsItsFrameWithinTheBitmap) {
  struct Case {
    int32_t frames;
    std::vector<int32_t> keys;  // 209 Page Down, 201 Page Up
    int32_t frame;
  };
  // Each case gives the frame count, the keys and the frame expected at the end. With 3 frames,
  // four Page Downs go 1, 2, 2, 2, and one Page Down with two Page Ups goes 1, 0, 0.
  const Case cases[] = {
      // A single frame: both keys keep frame 0.
      {1, {209}, 0},           {1, {201}, 0}, {1, {209, 209, 201}, 0}, {3, {209}, 1}, {3, {209, 209, 209, 209}, 2},
      {3, {209, 201, 201}, 0},
  };
  for (const Case& c : cases) {
    writeBitmap("view.iff", c.frames);
    gameOptions.viewBitmap = "view.iff";
    auto* viewer = new (MM_HERE) BitmapViewer();
    // Each round reuses the file name, so this also shows that the viewer read this round's bitmap
    // and not the one before.
    EXPECT_EQ(viewer->getBitmap()->getFrameCount(), c.frames);
    for (int32_t key : c.keys) send(viewer, IWE_KEY_DOWN, key);
    EXPECT_EQ(viewer->getFrame(), c.frame) << c.frames << " frames, " << c.keys.size() << " keys";
    viewer->draw();
    delete viewer;
  }
}

TEST_F(ViewerTest, BitmapViewerKeysSetTheClearColourAndOutline) {
  writeBitmap("view.iff", 1);
  gameOptions.viewBitmap = "view.iff";
  auto* viewer = new (MM_HERE) BitmapViewer();
  // The keys write this shared colour directly. The EXPECT checks do not leave the test when they
  // fail, so the restore at the end still runs.
  const uint16_t saved = GL::clearColor;
  // Keys 3 and 2 (scan codes 4 and 3): red, white.
  send(viewer, IWE_KEY_DOWN, 4);
  EXPECT_EQ(GL::clearColor, GL::packRGB(255, 0, 0));
  send(viewer, IWE_KEY_DOWN, 3);
  EXPECT_EQ(GL::clearColor, GL::packRGB(255, 255, 255));
  send(viewer, IWE_KEY_DOWN, 57);
  EXPECT_FALSE(viewer->getOutline());
  // This viewer answers the press of key 1; the other screens are asked on its release.
  EXPECT_EQ(send(viewer, IWE_KEY_DOWN, 1), IWR_DELETE_PASS);
  GL::clearColor = saved;
  delete viewer;
}

TEST_F(ViewerTest, BitmapViewerWithoutItsOptionOrFramesIsFatal) {
  gameOptions.viewBitmap = nullptr;
  EXPECT_DEATH(new (MM_HERE) BitmapViewer(), "no bitmap to view");
  gameOptions.viewBitmap = "";
  EXPECT_DEATH(new (MM_HERE) BitmapViewer(), "no bitmap to view");
  writeBitmap("empty.iff", 0);
  gameOptions.viewBitmap = "empty.iff";
  // The pattern is a regular expression searched for in the child's error output, so a report
  // containing "frame" is enough.
  EXPECT_DEATH(new (MM_HERE) BitmapViewer(), "holds no frames|no frames|frame");
}

// The debug menu's items: the flight screens need a flight; the viewers
// open anywhere; other numbers do nothing.
TEST_F(ViewerTest, TheDebugMenuOpensItsScreens) {
  writeBitmap("view.iff", 2);
  gameOptions.viewBitmap = "view.iff";
  // The casts give the list a single element type, which the range loop needs to deduce it.
  for (int32_t screen : {int32_t(DeveloperScreens::kNavMap), int32_t(DeveloperScreens::kFreeCamera), -1, 99}) {
    DeveloperScreens::open(screen);
    // The window stack starts empty, so a null top means that nothing was opened.
    EXPECT_EQ(IoWinManager::stackTop(), nullptr) << screen;
  }
  DeveloperScreens::open(DeveloperScreens::kBitmap);
  IoWin* top = IoWinManager::stackTop();
  ASSERT_NE(top, nullptr);
  EXPECT_STREQ(top->getName(), BitmapViewer::kWindowName);
  // The window goes before TearDown removes the manager.
  delete top;
}

TEST(FreeCameraIndexTest, StaysWithinTheListAndNeverWrapsBelowZero) {
  struct Case {
    int32_t index, count, held;
  };
  // With 5 objects, -1 is held at 0 and 5 at 4. With none, count - 1 would be -1, so the lower
  // limit of 0 has to win.
  const Case cases[] = {{0, 5, 0}, {-1, 5, 0}, {5, 5, 4}, {3, 5, 3}, {0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(FreeCameraWindow::clampIndex(c.index, c.count), c.held) << c.index << " of " << c.count;
}

// ---------------------------------------------------------------------------
// Screens over a flight, and the mesh viewer

class FlightScreensTest : public TargetingFixture {
 protected:
  void SetUp() override {
    TargetingFixture::SetUp();
    IoWinManager::install();
    std::string path = databuild::appearancePath(databuild::kNavMarkerMesh);
    // The appearance path may use backslashes; the file is written with forward slashes.
    std::replace(path.begin(), path.end(), '\\', '/');
    writeFile(path, databuild::appearanceFile(databuild::navMarkerAppearance()));
    savedMesh = gameOptions.viewMesh;
  }
  void TearDown() override {
    gameOptions.viewMesh = savedMesh;
    IoWinManager::remove();
    TargetingFixture::TearDown();
  }
  const char* savedMesh = nullptr;
};

TEST_F(FlightScreensTest, FreeCameraPageUpAtTheFirstObjectLooksAtItAgain) {
  Ship* self = player(3);
  fighter("other", {0.0f, 0.0f, 500.0f});
  auto* window = new (MM_HERE) FreeCameraWindow();
  // The first update puts the camera at the first object, and that position is the reference for
  // the checks below.
  window->update();
  Vector first;
  window->getCamera()->getWorld().getPosition(first);
  // Away from it, then Page Up: still index 0, and the camera is back.
  send(window, IWE_KEY_DOWN, 30);
  // Key 30 is held across this update, which moves the camera.
  window->update();
  send(window, IWE_KEY_UP, 30);
  Vector moved;
  window->getCamera()->getWorld().getPosition(moved);
  EXPECT_GT(std::fabs(moved.z - first.z) + std::fabs(moved.x - first.x) + std::fabs(moved.y - first.y), 1.0f);
  send(window, IWE_KEY_DOWN, 201);
  send(window, IWE_KEY_UP, 201);
  EXPECT_EQ(window->getIndex(), 0);
  // The index was 0 before Page Up and still is, so a camera that looked again only when the index
  // changed would stay where it had moved to.
  window->update();
  Vector again;
  window->getCamera()->getWorld().getPosition(again);
  EXPECT_NEAR(again.x, first.x, 1e-3f);
  EXPECT_NEAR(again.y, first.y, 1e-3f);
  EXPECT_NEAR(again.z, first.z, 1e-3f);
  // Page Down past the end stays on the last object.
  for (int32_t i = 0; i < 5; ++i) {
    send(window, IWE_KEY_DOWN, 209);
    send(window, IWE_KEY_UP, 209);
  }
  // Two ships make 1 the last index; the first Page Down reaches it and the other four stay there.
  EXPECT_EQ(window->getIndex(), 1);
  // Space lets the flight run one frame.
  send(window, IWE_KEY_UP, 57);
  // Releasing Space counts for a single update: the first passes control on to the flight, the
  // next holds it again.
  EXPECT_EQ(window->update(), IWR_PASS);
  EXPECT_EQ(window->update(), IWR_HANDLED);
  EXPECT_EQ(send(window, IWE_KEY_UP, 1), IWR_DELETE_STOP);
  (void)self;
  delete window;
}

TEST_F(FlightScreensTest, MeshViewerDistanceStaysWithinOneToFiveRadii) {
  gameOptions.viewMesh = databuild::kNavMarkerMesh;
  auto* viewer = new (MM_HERE) MeshViewer();
  const float radius = viewer->getRadius();
  // Stops the test here, since with a radius of 0 the distance checks below would compare 0 with
  // 0.
  ASSERT_GT(radius, 1.0f);
  EXPECT_FLOAT_EQ(viewer->getDistance(), 3.0f * radius);
  struct Case {
    int32_t key;  // 73 keypad 9 closer, 71 keypad 7 farther
    int32_t frames;
    float radii;
  };
  // Each case goes on from the distance the last one left. From 3.0 radii, 5 frames at 0.1 radius
  // each give 2.5, and 100 more are held at 1.0. Then 10 frames outward give 2.0, 100 are held at
  // 5.0 and one inward gives 4.9.
  const Case cases[] = {{73, 5, 2.5f}, {73, 100, 1.0f}, {71, 10, 2.0f}, {71, 100, 5.0f}, {73, 1, 4.9f}};
  for (const Case& c : cases) {
    send(viewer, IWE_KEY_DOWN, c.key);
    for (int32_t i = 0; i < c.frames; ++i) viewer->step();
    send(viewer, IWE_KEY_UP, c.key);
    // The tolerance grows with the mesh and leaves room for rounding over many small steps.
    EXPECT_NEAR(viewer->getDistance(), c.radii * radius, 1e-3f * radius) << c.key << " x" << c.frames;
  }
  // The colours stay within 0 to 1.
  send(viewer, IWE_KEY_DOWN, 16);
  for (int32_t i = 0; i < 40; ++i) viewer->step();
  EXPECT_FLOAT_EQ(viewer->getAmbient()[0], 1.0f);
  send(viewer, IWE_KEY_UP, 16);
  send(viewer, IWE_KEY_DOWN, 33);
  for (int32_t i = 0; i < 40; ++i) viewer->step();
  // This is the lower end of the range; the ambient colour above was taken to the upper one.
  EXPECT_FLOAT_EQ(viewer->getDirectional()[0], 0.0f);
  viewer->draw();
  EXPECT_EQ(send(viewer, IWE_KEY_UP, 1), IWR_DELETE_STOP);
  delete viewer;
}

TEST_F(FlightScreensTest, MeshViewerWithoutItsOptionIsFatal) {
  gameOptions.viewMesh = nullptr;
  EXPECT_DEATH(new (MM_HERE) MeshViewer(), "invoked with the viewMesh=mesh_name parameter");
}

}  // namespace
