// The rasterizer plug-in gl_00002 as the game uses it: loaded from the
// program's directory by the binding, drawing into the software accelerator
// on the headless backend. Pixels are read from the frame the host was shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Palette.h"
#include "host/Platform.h"
#include "host/Library.h"
#include "host/headless/HeadlessPlatform.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// These are 16-bit pixels with five bits of red on top, six of green and five of blue, so full
// green is 63 << 5 = 0x07E0. Palette entries of 0 or 255 per channel map onto them exactly, which
// lets the tests compare pixels for equality.
constexpr uint16_t kBlack = 0x0000;
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kGreen = 0x07E0;
constexpr uint16_t kBlue = 0x001F;
constexpr uint16_t kWhite = 0xFFFF;

// Asks the operating system rather than the engine: the process's memory map names every mapped
// file, so this tells whether the library is still loaded even when GL::current() is already null.
// If the map can't be opened, the text is empty and the answer is false.
bool pluginMapped() {
  std::ifstream maps("/proc/self/maps");
  const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  return text.find("gl_00002.so") != std::string::npos;
}

// A missing file yields an empty vector, not an error, so callers assert the size before they
// index into the bytes.
std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Does no bounds check: at + 3 must lie inside the vector. Each byte is widened to 32 unsigned
// bits before its shift, because a top byte of 128 or more would otherwise be shifted into the
// sign bit of an int.
uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

class GL_accelTest : public testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::install();
    PerThreadData::create();
    host::selectPlatform({"headless", 0, ""});
    // Set before GL::setup(), as are the memory manager, the thread data and the platform, so that
    // all of it is in place when the binding brings up the rasterizer.
    platformOptions.rasterMajor = 2;
    GL::setup();
    // A fatal failure here skips the test body, but TearDown still runs; it copes because bitmap
    // is then still null.
    ASSERT_NE(GL::current(), nullptr);
    // Black, red, green, blue, white.
    const uint8_t rgb[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    // The tests refer to these entries by index: 1 red, 2 green, 3 blue, 4 white. Index 0 is black
    // here but counts as transparent in the bitmaps made below.
    palette = Palette::create(5, rgb);
  }
  void TearDown() override {
    // Deleted before the exit chain runs, since it was allocated through the engine's memory
    // manager. Tests that make no bitmap leave the pointer null, which delete accepts.
    delete bitmap;
    ExitChain::exit();
  }

  host::HeadlessPlatform& headless() { return *host::platform().headless(); }
  GL& gl() { return *GL::current(); }

  // One frame drawn by the function, as the host was shown it.
  template <typename Draw>
  const host::HeadlessDisplay::Frame& frame(Draw draw) {
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(GL::lock());
    draw();
    GL::unlock();
    return headless().display().lastFrame();
  }
  uint16_t at(int32_t x, int32_t y) const {
    // The cast is needed because headless() isn't const, while at() and row() are.
    const auto& shown = const_cast<GL_accelTest*>(this)->headless().display().lastFrame();
    // Rows follow one another without a gap: (639, 479) in a 640 wide frame is 479 * 640 + 639 =
    // 307199, the last pixel. Coordinates aren't checked, and a negative one would turn into a
    // huge index.
    return shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)];
  }
  // A row of the shown frame from x, count pixels.
  std::vector<uint16_t> row(int32_t x, int32_t y, int32_t count) const {
    std::vector<uint16_t> pixels;
    for (int32_t i = 0; i < count; ++i) pixels.push_back(at(x + i, y));
    return pixels;
  }
  // A one-frame bitmap of palette indices (0 transparent).
  Bitmap& makeBitmap(const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
    // The fixture owns a single bitmap and TearDown deletes it, so a test calls this once.
    bitmap = new (MM_HERE) Bitmap(1);
    bitmap->setFrame(0, pixels.data(), width, height, palette, true, 0, 0, false);
    return *bitmap;
  }

  Palette* palette = nullptr;
  Bitmap* bitmap = nullptr;
  testsupport::TempDir temp{"gl-accel"};
  // Has to stay below temp: members are initialised in the order they are declared, and this one
  // reads temp's path.
  fs::path directory = temp.path();
};

TEST_F(GL_accelTest, OnlyTheThreeEntriesAreVisible) {
  const std::string path = host::programDirectory() + "gl_00002.so";
  const host::UniqueLibrary library(host::libraryOpen(path.c_str()));
  ASSERT_NE(library, nullptr) << host::libraryError();
  // Symbols are looked up by exact name, so the C++ ones in the second list are spelled mangled;
  // _ZN8GL_accelC1Ev is GL_accel's constructor. If such a signature changes, its string has to
  // follow, or the lookup finds nothing whether or not the symbol is hidden.
  for (const char* name : {"CreateGl", "DestroyGl", "InitGl"})
    EXPECT_NE(host::librarySymbol(library.get(), name), nullptr);
  for (const char* name : {"Fatal", "_ZN8GL_accelC1Ev", "_ZN2GL7installEPK8GLCreateP13GLPixelFormat",
                           "_ZN18MemoryBlockManager5allocEb", "glAlloc"})
    EXPECT_EQ(host::librarySymbol(library.get(), name), nullptr) << name;
}

TEST_F(GL_accelTest, UnloadingLeavesNothingOfTheLibrary) {
  // Shows first that the check can see the library at all, which gives the later false its
  // meaning.
  EXPECT_TRUE(pluginMapped());
  testing::internal::CaptureStderr();
  GL::resize(0, 0, 0, false);
  const std::string notices = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(pluginMapped());
  // Both notices are searched as one string, so they must come in this order with nothing between
  // them.
  EXPECT_NE(notices.find("dllmain process detach\ndll last unload\n"), std::string::npos);
  EXPECT_EQ(GL::current(), nullptr);
  EXPECT_FALSE(headless().display().hasWindow());
}

TEST_F(GL_accelTest, ReloadingStartsFromACleanState) {
  // Leave state behind: a pixel, a frame-buffer alpha, a pending shot.
  GLWriteAlphaControl half{1, 128};
  GL::clearColor = kBlue;
  frame([&] {
    gl().control(GL_CONTROL_WRITE_ALPHA, &half);
    gl().putPixel(5, 5, kRed);
  });
  // Asked for outside a frame, and no frame follows before the unload, so the request is still
  // pending when the library goes.
  gl().screenShot((directory / "never.bmp").c_str());
  testing::internal::CaptureStderr();
  GL::resize(0, 0, 0, false);
  GL::resize(640, 480, 2, false);
  const std::string notices = testing::internal::GetCapturedStderr();
  EXPECT_NE(notices.find("dll last unload\n"), std::string::npos);
  EXPECT_NE(notices.find("dllmain process attach\ndll first load\n"), std::string::npos);
  EXPECT_TRUE(pluginMapped());
  EXPECT_TRUE(headless().display().hasWindow());

  makeBitmap({4}, 1, 1);
  frame([&] { bitmap->draw(7, 7, 0); });
  EXPECT_EQ(at(5, 5), kBlack);   // the clear colour went back to black
  EXPECT_EQ(at(7, 7), kWhite);  // written whole: no alpha left over
  EXPECT_FALSE(fs::exists(directory / "never.bmp"));
}

TEST_F(GL_accelTest, ADeactivatedDeviceIsMadeAgainAtTheNextLock) {
  gl().activate(false);
  // frame() itself expects the lock to succeed, so it checks the recovery before the pixel does.
  frame([&] { gl().putPixel(1, 1, kGreen); });
  EXPECT_EQ(at(1, 1), kGreen);
}

TEST_F(GL_accelTest, PixelsLinesAndRectangles) {
  frame([&] {
    gl().putPixel(3, 4, kRed);
    // Both ends are drawn: 10 to 14 gives five pixels. The check below reads seven from x = 9 to
    // catch a pixel too many on either side.
    gl().drawLine(10, 10, 14, 10, kGreen);
    gl().drawRect(20, 20, 23, 22, kBlue, false);
    // A filled rectangle includes its right and bottom edges: three columns, 30 to 32, and two
    // rows, 30 and 31.
    gl().drawRect(30, 30, 32, 31, kWhite, true);
  });
  EXPECT_EQ(at(3, 4), kRed);
  EXPECT_EQ(row(9, 10, 7), (std::vector<uint16_t>{kBlack, kGreen, kGreen, kGreen, kGreen, kGreen, kBlack}));
  EXPECT_EQ(row(20, 20, 4), (std::vector<uint16_t>(4, kBlue)));
  EXPECT_EQ(row(20, 21, 4), (std::vector<uint16_t>{kBlue, kBlack, kBlack, kBlue}));
  EXPECT_EQ(at(19, 19), kBlue);  // the outline's corner pixel
  EXPECT_EQ(row(29, 30, 5), (std::vector<uint16_t>{kBlack, kWhite, kWhite, kWhite, kBlack}));
  EXPECT_EQ(row(30, 31, 3), (std::vector<uint16_t>(3, kWhite)));
  EXPECT_EQ(at(30, 32), kBlack);
}

TEST_F(GL_accelTest, DrawingAtTheEdgesStaysInsideTheFrameBuffer) {
  GL::pushFullScreenClip();  // a clip record that is off
  frame([&] {
    gl().putPixel(-1, 0, kRed);
    // One step past the end: in a 640 by 480 buffer this would be index 307200, where the last is
    // 307199. Neither off-screen pixel has a place to check.
    gl().putPixel(640, 479, kRed);
    gl().drawLine(-100, 5, 700, 5, kGreen);
    gl().drawRect(0, 0, 3, 3, kBlue, false);  // its corner pixel would be at -1, -1
    gl().drawRect(630, 470, 700, 500, kWhite, true);
    // Three quarters of this circle lie off the screen; its leftmost and lowest points, (636, 0)
    // and (639, 3), are still on it.
    gl().drawCircle(639, 0, 3, kRed, 0);
  });
  EXPECT_EQ(at(0, 5), kGreen);
  EXPECT_EQ(at(639, 5), kGreen);
  EXPECT_EQ(at(0, 0), kBlue);
  EXPECT_EQ(at(639, 479), kWhite);
  EXPECT_EQ(at(636, 0), kRed);
  EXPECT_EQ(at(639, 3), kRed);
}

TEST_F(GL_accelTest, ABitmapBlitsItsRunsAndSkipsLeaveTheFrame) {
  GL::clearColor = kBlue;
  frame([] {});  // the new clear colour is handed over at the end of a frame
  // A fill of 12, a literal of 4, then two transparent pixels.
  std::vector<uint8_t> pixels(12, 1);
  for (uint8_t index : {2, 4, 2, 4, 0, 0}) pixels.push_back(index);
  makeBitmap(pixels, 18, 1);
  frame([&] { bitmap->draw(101, 50, 0); });
  std::vector<uint16_t> expected(12, kRed);
  for (uint16_t pixel : {kGreen, kWhite, kGreen, kWhite, kBlue, kBlue}) expected.push_back(pixel);
  EXPECT_EQ(row(101, 50, 18), expected);
  EXPECT_EQ(at(100, 50), kBlue);
}

TEST_F(GL_accelTest, ALeftCutStartsInsideARun) {
  std::vector<uint8_t> pixels(12, 1);
  for (uint8_t index : {2, 4, 2, 4}) pixels.push_back(index);
  makeBitmap(pixels, 16, 1);
  frame([&] {
    // Three of the twelve red pixels are lost, so nine remain at 0 to 8 and the literal follows at
    // 9 to 12.
    bitmap->draw(-3, 0, 0);  // cut by the screen's left edge inside the fill
    GL::pushClip(13, 0, 639, 479);
    // Column 13 of the bitmap is the literal's second pixel, so the row starts with white at x =
    // 13 and x = 12 stays black.
    bitmap->draw(0, 1, 0);  // cut by the clip inside the literal
    GL::popClip();
  });
  std::vector<uint16_t> expected(9, kRed);
  for (uint16_t pixel : {kGreen, kWhite, kGreen, kWhite, kBlack}) expected.push_back(pixel);
  EXPECT_EQ(row(0, 0, 14), expected);
  EXPECT_EQ(row(12, 1, 4), (std::vector<uint16_t>{kBlack, kWhite, kGreen, kWhite}));
}

TEST_F(GL_accelTest, ABottomCutDrawsTheRowsAbove) {
  makeBitmap(std::vector<uint8_t>(4 * 5, 3), 4, 5);
  frame([&] {
    // The clip's bottom row is inclusive: of the rows 10 to 14, those up to 12 are drawn.
    GL::pushClip(0, 0, 639, 12);
    bitmap->draw(0, 10, 0);
    GL::popClip();
  });
  EXPECT_EQ(at(0, 12), kBlue);
  EXPECT_EQ(at(0, 13), kBlack);
}

TEST_F(GL_accelTest, BlitsOutsideTheClipOrTheScreenDrawNothing) {
  makeBitmap(std::vector<uint8_t>(8 * 8, 1), 8, 8);
  frame([&] {
    GL::pushClip(100, 100, 200, 200);
    bitmap->draw(10, 10, 0);
    GL::popClip();
    GL::pushFullScreenClip();
    // Only the top-left 4 by 4 pixels fit on the screen, from (636, 476) to (639, 479).
    bitmap->draw(636, 476, 0);  // partly off the screen with the clip off
    bitmap->draw(-20, 5, 0);
    GL::popClip();
  });
  EXPECT_EQ(at(10, 10), kBlack);
  EXPECT_EQ(at(639, 479), kRed);
  EXPECT_EQ(at(635, 479), kBlack);
  EXPECT_EQ(at(0, 5), kBlack);
}

TEST_F(GL_accelTest, APixelWhileTheFrameBufferIsLockedIgnoresTheClip) {
  makeBitmap({1}, 1, 1);
  frame([&] {
    GL::pushClip(0, 0, 10, 10);
    // Has to come before the pixels, as it is what leaves the frame buffer locked. The green pixel
    // at (300, 300) then appears although the clip ends at 10.
    bitmap->draw(0, 0, 0);  // takes the frame-buffer lock
    gl().putPixel(300, 300, kGreen);
    gl().putPixel(640, 300, kGreen);
    GL::popClip();
  });
  EXPECT_EQ(at(300, 300), kGreen);
}

TEST_F(GL_accelTest, ImagesCentreAndKeepOddColumns) {
  std::vector<uint16_t> big(320 * 240, kGreen);
  big.front() = kRed;
  big.back() = kWhite;
  GLImage centred;
  centred.width = 320;
  centred.height = 240;
  centred.pixels = big.data();
  // Centring gives (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120, so the last pixel lands on
  // (479, 359).
  centred.flags = kGLImageCenterX | kGLImageCenterY;
  const uint16_t small[] = {kRed, kGreen, kBlue, kWhite};
  GLImage odd;
  odd.width = 3;
  odd.height = 1;
  odd.pixels = small;
  odd.flags = kGLImageUseX | kGLImageUseY;
  odd.x = 7;
  odd.y = 3;
  GLImage edge = odd;
  edge.width = 4;
  // Four columns from 637 reach 640, so the white one falls off the right edge.
  edge.x = 637;
  frame([&] {
    gl().drawImage(&centred);
    gl().drawImage(&odd);
    gl().drawImage(&edge);
  });
  EXPECT_EQ(at(160, 120), kRed);
  EXPECT_EQ(at(159, 120), kBlack);
  EXPECT_EQ(at(479, 359), kWhite);
  EXPECT_EQ(at(480, 359), kBlack);
  EXPECT_EQ(row(6, 3, 5), (std::vector<uint16_t>{kBlack, kRed, kGreen, kBlue, kBlack}));
  EXPECT_EQ(row(637, 3, 3), (std::vector<uint16_t>{kRed, kGreen, kBlue}));
}

TEST_F(GL_accelTest, ImagesOnTwoLinesOrEveryOtherLine) {
  const uint16_t pixels[] = {kRed, kRed, kGreen, kGreen};
  GLImage image;
  image.width = 1;  // one pair per row
  image.height = 2;
  image.pixels = pixels;
  image.flags = kGLImageUseX | kGLImageUseY | kGLImagePixelPairs | kGLImageDoubleRows;
  image.x = 10;
  image.y = 10;
  frame([&] { gl().drawImage(&image); });
  // Each source row fills two lines: red on 10 and 11, green on 12 and 13.
  for (int32_t y = 10; y < 14; ++y) EXPECT_EQ(row(10, y, 2), (std::vector<uint16_t>(2, y < 12 ? kRed : kGreen)));
  image.flags = kGLImageUseX | kGLImageUseY | kGLImagePixelPairs | kGLImageSkipLines;
  frame([&] { gl().drawImage(&image); });
  EXPECT_EQ((std::vector<uint16_t>{at(10, 10), at(10, 11), at(10, 12)}), (std::vector<uint16_t>{kRed, kBlack, kGreen}));
}

TEST_F(GL_accelTest, AScreenShotIsA24BitBmpOfTheFrameOnScreen) {
  const fs::path shot = directory / "shot.bmp";
  frame([&] {
    gl().putPixel(0, 0, kWhite);
    gl().putPixel(639, 479, kRed);
  });
  // Asked for while the next frame is drawn, it shows the one on screen.
  frame([&] {
    gl().screenShot(shot.c_str());
    gl().putPixel(0, 0, kGreen);
  });
  const std::vector<uint8_t> bytes = readFile(shot);
  // 54 bytes of headers plus 640 * 480 * 3 = 921600 bytes of pixels.
  ASSERT_EQ(bytes.size(), 921654u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  const std::vector<uint32_t> header = {le32(bytes, 2),  le32(bytes, 6),  le32(bytes, 10), le32(bytes, 14),
                                        le32(bytes, 18), le32(bytes, 22), le32(bytes, 26), le32(bytes, 30),
                                        le32(bytes, 34), le32(bytes, 38), le32(bytes, 42), le32(bytes, 46),
                                        le32(bytes, 50)};
  // In order: file size, reserved, start of the pixels, size of the info header, width, height,
  // then planes and bit depth sharing one word (1 low, 24 high), and the remaining info fields.
  // The positive height is what marks the rows as bottom-up.
  EXPECT_EQ(header, (std::vector<uint32_t>{921654, 0, 54, 40, 640, 480, 1 | 24 << 16, 0, 0, 1, 1, 0, 0}));
  // Rows bottom-up, blue green red: the top-left pixel starts the last row.
  const size_t topRow = 54 + 479 * 1920;
  // White comes out as 248, 252, 248 because the 16-bit channels are only shifted up: 31 << 3 and
  // 63 << 2. Green here would mean the shot had caught the frame still being drawn.
  EXPECT_EQ((std::vector<uint8_t>{bytes[topRow], bytes[topRow + 1], bytes[topRow + 2]}),
            (std::vector<uint8_t>{248, 252, 248}));
  // The first stored row is the bottom one, and its last pixel starts at 639 * 3 = 1917.
  EXPECT_EQ((std::vector<uint8_t>{bytes[54 + 1917], bytes[54 + 1918], bytes[54 + 1919]}),
            (std::vector<uint8_t>{0, 0, 248}));
  EXPECT_EQ(bytes[57], 0);
}

TEST_F(GL_accelTest, AnUnwritableShotLeavesNoFileAndTheGameRunsOn) {
  // The folder "missing" is never created, so the file can't be opened.
  const fs::path shot = directory / "missing" / "shot.bmp";
  frame([&] { gl().screenShot(shot.c_str()); });
  EXPECT_FALSE(fs::exists(shot));
  frame([&] { gl().putPixel(2, 2, kRed); });
  EXPECT_EQ(at(2, 2), kRed);
}

TEST_F(GL_accelTest, ARowPadsToFourBytes) {
  GL::resize(3, 2, 2, false);
  const fs::path shot = directory / "small.bmp";
  frame([&] { gl().screenShot(shot.c_str()); });
  frame([] {});
  const std::vector<uint8_t> bytes = readFile(shot);
  // Three pixels take 9 bytes, padded to 12; two such rows and the 54 header bytes make 78.
  ASSERT_EQ(bytes.size(), 54u + 12u * 2u);
  EXPECT_EQ((std::vector<uint32_t>{le32(bytes, 2), le32(bytes, 18), le32(bytes, 22)}),
            (std::vector<uint32_t>{78, 3, 2}));
}

TEST_F(GL_accelTest, ScriptedShotsAreTakenAtTheFlip) {
  const fs::path shot = directory / "scripted.bmp";
  // The request comes from the script alone, with no call to screenShot(). The script is loaded
  // before the pump begins, and the file is looked for once the frame has ended.
  ASSERT_TRUE(headless().events().loadScript("1 shot " + shot.string() + "\n", "script"));
  headless().events().beginPump();
  frame([] {});
  EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
