// The program's side of the rasterizer binding, with the recording stand-in
// as the plug-in: choosing the number, loading, re-creating, locking, the
// clip stack and the base drawing bodies.
#include "engine/graphics/GL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/PaletteWriter.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Palette.h"
#include "support/RecordingGl.h"
#include "host/DebugOutput.h"
#include "host/Registry.h"

namespace {

using Log = std::vector<std::string>;

// What the stand-in plug-in saw, across the GLs it made.
struct Plugin {
  // Filled from a RecordingGl when destroyGl runs, so a GL's calls appear between its CreateGl and
  // DestroyGl entries.
  Log log;
  int inits = 0;
  int made = 0;
  // lockFrame answers of the GLs in the order they are made.
  std::vector<bool> lockResults;
  RecordingGl* live = nullptr;
};
Plugin plugin;

void initGl(const GLServices* services) {
  ++plugin.inits;
  EXPECT_NE(services->allocate, nullptr);
  EXPECT_NE(services->fatal, nullptr);
}

GL* createGl() {
  auto* gl = new RecordingGl;
  // lockResults is read here, while the GL is made, so a test has to fill it before GL::setup. A
  // GL past the end of the list keeps RecordingGl's own answer.
  const size_t index = size_t(plugin.made++);
  if (index < plugin.lockResults.size()) gl->lockResult = plugin.lockResults[index];
  plugin.log.push_back("CreateGl " + std::to_string(plugin.made));
  plugin.live = gl;
  return gl;
}

void destroyGl(GL* gl) {
  auto* recording = static_cast<RecordingGl*>(gl);
  // The calls are copied before the delete that would take them along.
  for (const std::string& call : recording->calls) plugin.log.push_back(call);
  plugin.log.push_back("DestroyGl");
  if (plugin.live == recording) plugin.live = nullptr;
  delete recording;
}

const GL::PluginEntries kEntries = {initGl, createGl, destroyGl};

class GLTest : public testing::Test {
 protected:
  // Starts with a fresh plugin record, which is a global shared by the tests. It stops short of
  // GL::setup, so that a test can still change the options, the lock answers or the entries.
  void SetUp() override {
    plugin = Plugin{};
    MemoryManager::install();
    PerThreadData::create();
    host::registryUseMemory(true);
    platformOptions.rasterMajor = 2;
    platformOptions.rasterMinor = 0;
    GL::setTestPlugin(&kEntries);
  }
  void TearDown() override { ExitChain::exit(); }

  // The calls of the GL in use; those of a destroyed one are in plugin.log.
  static Log calls() { return plugin.live ? plugin.live->calls : Log{}; }
};

TEST_F(GLTest, SetupLoadsTheOptionsNumberAndMakesTheDefaultMode) {
  platformOptions.rasterMajor = 3;
  host::startDebugCapture();
  GL::setup();
  EXPECT_EQ(GL::pluginNumber(), 3);
  EXPECT_NE(host::debugCapture().find("loading raster dll gl_00003.so\n"), std::string::npos);
  EXPECT_EQ(plugin.inits, 1);
  EXPECT_EQ(GL::getScreenWidth(), 640);
  EXPECT_EQ(GL::getScreenHeight(), 480);
  EXPECT_EQ(calls(), (Log{"query", "install 640x480", "setClearColor 0"}));
  // Colours have 16 bits: white sets them all, red the top five.
  EXPECT_EQ(GL::colorWhite, 0xFFFF);
  EXPECT_EQ(GL::colorRed, 0xF800);
  // The first clip record covers the mode with inclusive edges, so 640 x 480 ends at 639 and 479.
  const ClipRect* clip = GL::clipRect();
  EXPECT_EQ((std::vector<int>{clip->x0, clip->y0, clip->x1, clip->y1, clip->enabled}),
            (std::vector<int>{0, 0, 639, 479, 1}));
}

TEST_F(GLTest, RasterMajorZeroTakesTheNumberFromTheRegistry) {
  platformOptions.rasterMajor = 0;
  {
    const host::UniqueRegistryKey key(
        host::registryCreate(host::RegistryRoot::LocalMachine, "SOFTWARE\\Halvard Systems\\Velmorin Keldrane"));
    const uint32_t number = 7;
    host::registrySet(key.get(), "Video Card Number", host::RegDword, &number, sizeof number);
  }
  GL::setup();
  EXPECT_EQ(GL::pluginNumber(), 7);
}

TEST_F(GLTest, RasterMajorZeroWithoutTheRegistryValueIsFatal) {
  platformOptions.rasterMajor = 0;
  EXPECT_EXIT(GL::setup(), testing::ExitedWithCode(1), "Could not determine what GL DLL to load");
}

TEST_F(GLTest, NumbersBeyondFiveDigitsNeverBecomeFileNames) {
  // The file name has room for five digits: 99999 below is the largest number that loads, while
  // 100000 and the negative -1 are refused.
  for (int32_t number : {-1, 100000, INT32_MAX})
    EXPECT_EXIT(GL::loadDLL(number), testing::ExitedWithCode(1),
                "GL::loadDLL load failed " + std::to_string(number));
  host::startDebugCapture();
  GL::loadDLL(99999);
  EXPECT_NE(host::debugCapture().find("gl_99999.so"), std::string::npos);
  EXPECT_EQ(GL::pluginNumber(), 99999);
}

TEST_F(GLTest, AMissingExportIsFatal) {
  static const GL::PluginEntries noCreate = {initGl, nullptr, destroyGl};
  static const GL::PluginEntries noInit = {nullptr, createGl, destroyGl};
  GL::setTestPlugin(&noCreate);
  EXPECT_EXIT(GL::loadDLL(2), testing::ExitedWithCode(1), "lacks the export CreateGl");
  GL::setTestPlugin(&noInit);
  EXPECT_EXIT(GL::loadDLL(2), testing::ExitedWithCode(1), "lacks the export InitGl");
}

TEST_F(GLTest, ResizeDropsEveryHandleBeforeTheGlThatMadeThem) {
  GL::setup();
  Palette* palette = Palette::create(2, std::vector<uint8_t>{0, 0, 0, 255, 255, 255}.data());
  Bitmap bitmap(1);
  const uint8_t pixels[4] = {0, 1, 1, 0};
  bitmap.setFrame(0, pixels, 2, 2, palette, false, 0, 0, false);
  // Drawing makes the palette and bitmap handles and the next line the texture palette, so three
  // handles depend on the first GL.
  bitmap.draw(0, 0, 0);
  palette->getTextureHandle();
  // Drops the entry CreateGl 1. The calls of the first GL are still held by that GL and reach the
  // log when it is destroyed, which is why the expected log begins with its query.
  plugin.log.clear();

  GL::resize(800, 600, 2, false);
  // The three destroy calls have to come before DestroyGl, since a handle must be destroyed by the
  // GL that made it. CreateGl 2 follows after that.
  EXPECT_EQ(plugin.log, (Log{"query", "install 640x480", "setClearColor 0", "createPalette 2 colours -> palette#1", "createBitmap 2x2 palette#1 -> bitmap#1",
                             "drawBitmap bitmap#1 0 0", "createTexturePalette 2 colours -> texturePalette#1",
                             "destroyBitmap bitmap#1", "destroyPalette palette#1",
                             "destroyTexturePalette texturePalette#1", "DestroyGl", "CreateGl 2"}));
  EXPECT_EQ(calls(), (Log{"query", "install 800x600", "setClearColor 0"}));
}

TEST_F(GLTest, TheSameModeUnforcedChangesNothing) {
  GL::setup();
  GL::resize(640, 480, 2, false);
  EXPECT_EQ(plugin.made, 1);
  // The last argument forces a new GL even for the mode in use.
  GL::resize(640, 480, 2, true);
  EXPECT_EQ(plugin.made, 2);
}

TEST_F(GLTest, AFailedLockRecreatesTheGlAndDrawsTheFrame) {
  plugin.lockResults = {false, true};
  GL::setup();
  EXPECT_TRUE(GL::lock());
  EXPECT_EQ(plugin.made, 2);
  // The first GL answered false, so lock replaced it. The second one was installed with the same
  // mode before it was asked for its lockFrame.
  EXPECT_EQ(calls(), (Log{"query", "install 640x480", "setClearColor 0", "lockFrame"}));
}

TEST_F(GLTest, ASecondFailedLockIsFatal) {
  plugin.lockResults = {false, false};
  GL::setup();
  EXPECT_EXIT(GL::lock(), testing::ExitedWithCode(1), "GL::lock 2nd fail");
}

TEST_F(GLTest, UnlockHandsOverAChangedClearColourOnce) {
  GL::setup();
  // The changed colour goes out at the next unlock, ahead of unlockFrame; 31 is blue, the low five
  // bits. The second unlock finds nothing changed and sends no colour.
  GL::clearColor = GL::colorBlue;
  GL::unlock();
  GL::unlock();
  EXPECT_EQ(calls(), (Log{"query", "install 640x480", "setClearColor 0", "setClearColor 31", "unlockFrame 1",
                          "unlockFrame 1"}));
}

TEST_F(GLTest, ShutdownDestroysTheGlAndUnloads) {
  GL::setup();
  ExitChain::exit();
  EXPECT_EQ(GL::current(), nullptr);
  EXPECT_EQ(GL::pluginNumber(), -1);
  EXPECT_EQ(plugin.log.back(), "DestroyGl");
}

TEST_F(GLTest, PushedClipsApplyUntilPopped) {
  GL::setup();
  GL::pushClip(10, 20, 30, 40);
  EXPECT_EQ(GL::clipRect()->x0, 10);
  EXPECT_EQ(GL::clipRect()->enabled, 1);
  // Returns the pushed record, which has the screen's edges but enabled 0, unlike a record from
  // pushClip.
  ClipRect* full = GL::pushFullScreenClip();
  EXPECT_EQ((std::vector<int>{full->x0, full->y0, full->x1, full->y1, full->enabled}),
            (std::vector<int>{0, 0, 639, 479, 0}));
  GL::popClip();
  EXPECT_EQ(GL::clipRect()->x1, 30);
  GL::popClip();
  EXPECT_EQ(GL::clipRect()->x1, 639);
}

TEST_F(GLTest, ScopedClipsPopWhatTheyPushed) {
  GL::setup();
  {
    GL::ClipScope outer(10, 20, 30, 40);
    {
      GL::ClipScope inner(1, 2, 3, 4);
      EXPECT_EQ(GL::clipRect()->x0, 1);
      EXPECT_EQ(GL::clipRect()->enabled, 1);
    }
    EXPECT_EQ(GL::clipRect()->x0, 10);
  }
  EXPECT_EQ(GL::clipRect()->x1, 639);
}

TEST(GLScopeTest, FrameLockAndPass3dEndWhatTheyBegan) {
  // FrameLock is given no GL, yet its calls land in this one, so a RecordingGl is the current GL
  // while it lives, even without a plug-in.
  RecordingGl gl;
  {
    GL::FrameLock frame;
    EXPECT_TRUE(frame.locked());
    // Declared after the lock, so it is destroyed first and end3d comes before unlockFrame.
    GL::Pass3d pass(gl, true, 0, 0, 9, 9);
  }
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"lockFrame", "begin3d 1 0 0 9 9", "end3d", "unlockFrame 1"}));
}

TEST_F(GLTest, AFourthPushIsFatalNotAnOverrun) {
  GL::setup();
  // setup has taken the first slot, so size - 1 pushes fill the stack and the next one is fatal.
  // Both kinds of push report under the name pushClip.
  for (int i = 0; i < GL::kClipStackSize - 1; ++i) GL::pushClip(0, 0, 1, 1);
  EXPECT_EXIT(GL::pushClip(0, 0, 1, 1), testing::ExitedWithCode(1), "GL::pushClip - Stack is full");
  EXPECT_EXIT(GL::pushFullScreenClip(), testing::ExitedWithCode(1), "GL::pushClip - Stack is full");
}

TEST_F(GLTest, FailModeNamesBothModes) {
  GL::in3d = true;
  EXPECT_EXIT(GL::failMode(), testing::ExitedWithCode(1), "GL::failMode attempted 2d routine in 3d mode");
  GL::in3d = false;
  EXPECT_EXIT(GL::failMode(), testing::ExitedWithCode(1), "GL::failMode attempted 3d routine in 2d mode");
}

// The base drawing bodies, read from the pixels they put.
class GLBaseDrawingTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    GL::setup();
    gl = plugin.live;
    // Forgets the calls made by setup, so a test sees just what it draws.
    gl->clear();
  }
  Log pixels() const { return gl->named("putPixel"); }

  RecordingGl* gl = nullptr;
};

TEST_F(GLBaseDrawingTest, APointOutsideTheClipDrawsNothing) {
  GL::pushClip(10, 10, 20, 20);
  // The GL:: qualifier runs the base body and not RecordingGl's override, while the pixels it puts
  // still go through the virtual putPixel and are recorded. A rectangle with equal corners is one
  // pixel.
  gl->GL::drawRect(5, 5, 5, 5, 1, false);
  gl->GL::drawRect(15, 15, 15, 15, 1, false);
  EXPECT_EQ(pixels(), (Log{"putPixel 15 15 1"}));
}

TEST_F(GLBaseDrawingTest, AClipRecordThatIsOffStillKeepsToTheScreen) {
  GL::pushFullScreenClip();
  // Of x = -5 to 2, the columns 0, 1 and 2 are on the screen. The diagonal after it leaves the
  // screen behind its first pixel, as the next one would be at y = 480.
  gl->GL::drawLine(-5, 2, 2, 2, 7);
  gl->GL::drawLine(637, 479, 645, 487, 7);
  gl->GL::drawCircle(0, 0, 1, 7, 0);
  EXPECT_EQ(pixels(), (Log{"putPixel 0 2 7", "putPixel 1 2 7", "putPixel 2 2 7", "putPixel 637 479 7",
                           "putPixel 1 0 7", "putPixel 0 1 7"}));
}

TEST_F(GLBaseDrawingTest, BresenhamStepsAlongTheLongerAxis) {
  // The line is 4 wide and 2 high, so x moves in each step and y in half of them.
  gl->GL::drawLine(0, 0, 4, 2, 3);
  EXPECT_EQ(pixels(), (Log{"putPixel 0 0 3", "putPixel 1 0 3", "putPixel 2 1 3", "putPixel 3 1 3",
                           "putPixel 4 2 3"}));
}

TEST_F(GLBaseDrawingTest, AFilledRectangleIsOneLinePerRow) {
  // The corners come in reverse order and are sorted. The rows y = 1 and y = 2 are one drawLine
  // each, which lands in the override and is recorded there.
  gl->GL::drawRect(3, 2, 1, 1, 9, true);
  EXPECT_EQ(gl->named("drawLine"), (Log{"drawLine 1 1 3 1 9", "drawLine 1 2 3 2 9"}));
}

// The second step lands on the first step's points with the axes swapped.
TEST_F(GLBaseDrawingTest, ACircleOfRadiusTwo) {
  gl->GL::drawCircle(10, 10, 2, 1, 0);
  const Log first = {"putPixel 11 12 1", "putPixel 9 12 1", "putPixel 11 8 1", "putPixel 9 8 1",
                     "putPixel 12 11 1", "putPixel 8 11 1", "putPixel 12 9 1", "putPixel 8 9 1"};
  // Four points on the axes come first, then the eight of the step at (1, 2), then those of the
  // step at (2, 1). That last step puts its two groups of four in the other order, so these eight
  // pixels are put twice.
  Log expected = {"putPixel 12 10 1", "putPixel 8 10 1", "putPixel 10 12 1", "putPixel 10 8 1"};
  expected.insert(expected.end(), first.begin(), first.end());
  expected.insert(expected.end(), first.begin() + 4, first.end());
  expected.insert(expected.end(), first.begin(), first.begin() + 4);
  EXPECT_EQ(pixels(), expected);
}

}  // namespace
