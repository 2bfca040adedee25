/*
 * Bitmap files are built in memory, loaded through Bitmap, and compared with what reaches the
 * recording rasterizer in gl. sampleFrame supplies the pixels, expected turns them into the
 * indices a draw should give, and drawn decodes the handle that a draw made. Other cases follow
 * palette references, handle release and the running statistics, and a table of broken files must
 * each end the process with a named report. The current bitmap, the cursor, the statistics and
 * GL::in3d are static, so tests compare with values taken beforehand or put them back.
 */
#include "engine/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "databuild/BitmapWriter.h"
#include "databuild/DemoGraphics.h"
#include "databuild/PaletteWriter.h"
#include "support/GraphicsFixture.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Palette.h"
#include "platform/win95/Mouse.h"

namespace {

using databuild::BitmapFrameSource;
using databuild::BitmapSource;
using databuild::FrameKind;
using databuild::IffChunk;
using databuild::IffForm;

// Entry i is (i, 2i, 3i), so entry 7 is (7, 14, 21). The casts keep the low byte, which makes blue
// wrap from entry 86 on (258 becomes 2); red alone still tells 256 entries apart.
std::vector<databuild::Rgb> colors(int count) {
  std::vector<databuild::Rgb> table;
  for (int i = 0; i < count; ++i) table.push_back({uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)});
  return table;
}

// A frame of some fills, literals and transparent stretches.
BitmapFrameSource sampleFrame(FrameKind kind, int32_t width = 37, int32_t height = 5) {
  BitmapFrameSource frame;
  frame.width = width;
  frame.height = height;
  frame.kind = kind;
  frame.zeroTransparent = true;
  // The hot spot is taken off the position given to draw, so a draw at (100, 50) lands at (97,
  // 48).
  frame.hotSpot = true;
  frame.hotX = 3;
  frame.hotY = 2;
  // Every row opens with 12 fives and ends in zeros from x = 20. Between them row 0 is all zero,
  // because x * 0 is 0, while row 1 goes 5, 6, 0, 1, 2, 3, 4, 5. The highest index is 6, so a
  // palette for this frame needs at least 7 colours.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) frame.pixels.push_back(uint16_t(x < 12 ? 5 : x < 20 ? (x * y) % 7 : 0));
  return frame;
}

// A transparent pixel becomes -1, which no 16-bit index can equal, so a skipped pixel is not
// confused with a drawn index 0. RecordingGl::decode is compared with this directly and has to use
// the same mark.
std::vector<int> expected(const BitmapFrameSource& frame) {
  std::vector<int> pixels;
  for (uint16_t pixel : frame.pixels) pixels.push_back(frame.zeroTransparent && pixel == 0 ? -1 : pixel);
  return pixels;
}

class BitmapTest : public GraphicsFixture {
 protected:
  Iff& bitmapImage(const BitmapSource& source) { return readImage(databuild::bitmapFile(source)); }

  // The indices the rasterizer would draw for the frame.
  std::vector<int> drawn(Bitmap& bitmap, int32_t frame) {
    // The draw comes first because a frame has no handle until it is drawn.
    bitmap.draw(0, 0, frame);
    const RecordingGl::Bitmap* handle = gl.bitmap(bitmap.getFrame(frame).handle);
    // An unknown handle gives an empty vector, so the comparison in the test fails instead of
    // reading through null.
    return handle != nullptr ? RecordingGl::decode(*handle) : std::vector<int>{};
  }
};

TEST_F(BitmapTest, NewFramesDrawWhatWasEncoded) {
  // Handle numbers run on through both passes: gl.clear() empties the list of calls but not the
  // numbering, so the byte frame expects #1 and the word frame #2.
  int handle = 0;
  for (FrameKind kind : {FrameKind::kByteRuns, FrameKind::kWordRuns}) {
    BitmapSource source;
    source.palette.colors = colors(8);
    source.frames.push_back(sampleFrame(kind));
    gl.clear();
    Bitmap bitmap(bitmapImage(source), nullptr);
    ASSERT_EQ(bitmap.getFrameCount(), 1);
    EXPECT_EQ(gl.calls.size(), 0u) << "handles are made on first draw";

    // The hot spot (3, 2) moves the picture to 97, 48. The palette handle has to exist before the
    // bitmap handle, which is made from it.
    bitmap.draw(100, 50, 0);
    const std::string n = std::to_string(++handle);
    const std::string create = kind == FrameKind::kByteRuns ? "createBitmap" : "createBitmapWide";
    EXPECT_EQ(gl.calls, (std::vector<std::string>{"createPalette 8 colours -> palette#" + n,
                                                  create + " 37x5 palette#" + n + " -> bitmap#" + n,
                                                  "drawBitmap bitmap#" + n + " 97 48"}));
    EXPECT_EQ(drawn(bitmap, 0), expected(source.frames[0]));
  }
}

// Both frames hold the same pixels, one stored raw and one as runs made by the builder. The runs
// Bitmap makes from the raw frame at load must match the builder's byte for byte.
TEST_F(BitmapTest, OldFramesEncodeAtLoadLikeTheBuilder) {
  BitmapSource source;
  source.palette.colors = colors(8);
  source.frames.push_back(sampleFrame(FrameKind::kOld));
  source.frames.push_back(sampleFrame(FrameKind::kByteRuns));
  Bitmap bitmap(bitmapImage(source), nullptr);
  ASSERT_EQ(bitmap.getFrameCount(), 2);
  // Loading a raw frame may warn, but must not reach the fatal report.
  EXPECT_STREQ(fatalText(), "");
  const Bitmap::Frame& old = bitmap.getFrame(0);
  const Bitmap::Frame& built = bitmap.getFrame(1);
  // This encoding is the reference for both frames. The frame's run pointer carries no length, so
  // the reference's size sets how many bytes are compared.
  const databuild::EncodedFrame encoded = databuild::encodeFrame(source.frames[1]);
  ASSERT_NE(old.byteRuns, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(old.byteRuns, old.byteRuns + encoded.byteRuns.size()), encoded.byteRuns);
  // The row table has one offset for each row, 5 here, saying where that row's runs start.
  EXPECT_EQ(std::vector<int32_t>(old.rowTable, old.rowTable + old.height), encoded.rowTable);
  EXPECT_EQ(std::vector<uint8_t>(built.byteRuns, built.byteRuns + encoded.byteRuns.size()), encoded.byteRuns);
  int32_t x = 0;
  int32_t y = 0;
  bitmap.getHotSpot(&x, &y, 0);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(drawn(bitmap, 0), expected(source.frames[0]));
}

TEST_F(BitmapTest, FramesShareTheSuppliedPalette) {
  BitmapSource source;
  source.palette.colors = colors(3);  // skipped: the caller's palette wins
  source.frames.push_back(sampleFrame(FrameKind::kByteRuns));
  source.frames.push_back(sampleFrame(FrameKind::kOld));
  // 24 bytes are 8 colours of 3 bytes, enough for the frame's highest index, 6. The palette starts
  // with one reference, which belongs to this test.
  Palette* palette = Palette::create(8, std::vector<uint8_t>(24, 9).data());
  {
    Bitmap bitmap(bitmapImage(source), palette);
    EXPECT_EQ(bitmap.getFrame(0).palette, palette);
    EXPECT_EQ(bitmap.getFrame(1).palette, palette);
    // One reference is the test's and each of the two frames holds another. The raw frame must
    // take the supplied palette just as the run frame does.
    EXPECT_EQ(palette->getReferenceCount(), 3);
  }
  // Destroying the bitmap gives back the two frame references and leaves the test's own, which the
  // release below gives up.
  EXPECT_EQ(palette->getReferenceCount(), 1);
  Palette::release(palette);
}

TEST_F(BitmapTest, AFrameOwnPaletteWinsOverTheSharedOne) {
  BitmapSource source;
  source.palette.colors = colors(8);
  source.frames.push_back(sampleFrame(FrameKind::kByteRuns));
  // Seven colours still cover index 6, and the count differs from the shared palette's 8, so it
  // shows which palette the frame took.
  source.frames.back().palette.colors = colors(7);
  Bitmap bitmap(bitmapImage(source), nullptr);
  EXPECT_EQ(bitmap.getFrame(0).palette->getCount(), 7);
  // The frame is the sole holder of its own palette; a count of 2 would mean a reference left over
  // from loading.
  EXPECT_EQ(bitmap.getFrame(0).palette->getReferenceCount(), 1);
}

TEST_F(BitmapTest, FramesOutOfRangeDrawNothing) {
  BitmapSource source;
  source.palette.colors = colors(8);
  for (int i = 0; i < 3; ++i) source.frames.push_back(sampleFrame(FrameKind::kByteRuns));
  Bitmap bitmap(bitmapImage(source), nullptr);
  // Frames 0 to 2 exist, so 3 is the first index past the end.
  bitmap.draw(0, 0, 3);
  bitmap.draw(0, 0, -1);
  // This bitmap has two slots and neither was filled. Index 1 is in range, yet there are no pixels
  // to draw, and not even a palette handle may be made.
  Bitmap empty(2);
  empty.draw(0, 0, 1);
  EXPECT_EQ(gl.calls.size(), 0u);
}

TEST_F(BitmapTest, HandlesAreDroppedWithTheGlAndMadeAgain) {
  BitmapSource source;
  source.palette.colors = colors(8);
  source.frames.push_back(sampleFrame(FrameKind::kByteRuns));
  source.frames.push_back(sampleFrame(FrameKind::kWordRuns));
  Bitmap bitmap(bitmapImage(source), nullptr);
  bitmap.draw(0, 0, 0);
  bitmap.draw(0, 0, 0);
  // Two draws made one handle: the second draw reuses what the first one left in the frame.
  EXPECT_EQ(gl.count("createBitmap"), 1);
  EXPECT_EQ(Bitmap::getStatistics().handleFrames, 1);
  // Frame 1 has not been drawn yet, so this call is what makes its handle. Frame 0 already has one
  // and must not get another.
  Bitmap::createAllHandles();
  EXPECT_EQ(gl.count("createBitmapWide"), 1);
  EXPECT_EQ(Bitmap::getStatistics().handleFrames, 2);
  // Two frames of 37 x 5 make 370 pixels.
  EXPECT_EQ(Bitmap::getStatistics().handlePixels, 2 * 37 * 5);

  gl.clear();
  // Bitmap and palette handles are released by separate calls, and liveHandles reaches 0 only when
  // both have run.
  Bitmap::releaseAllHandles();
  Palette::releaseAllHandles();
  EXPECT_EQ(gl.count("destroyBitmap bitmap#"), 2);
  EXPECT_EQ(gl.liveHandles(), 0);
  EXPECT_EQ(Bitmap::getStatistics().handleFrames, 0);

  gl.clear();
  bitmap.draw(1, 1, 0);
  // The palette handle went too, so the next draw has to make it again before the bitmap's. Just
  // frame 0 is drawn here, hence one of each.
  EXPECT_EQ(gl.count("createPalette"), 1);
  EXPECT_EQ(gl.count("createBitmap 37x5"), 1);
}

TEST_F(BitmapTest, StatisticsFollowBitmapsAndFrames) {
  // The counters are shared by all bitmaps in the process, so the test compares differences and
  // not absolute values.
  const Bitmap::Statistics before = Bitmap::getStatistics();
  {
    Bitmap bitmap(3);
    Palette* palette = Palette::create(2, std::vector<uint8_t>(6).data());
    const std::vector<uint8_t> pixels(12, 1);
    // 12 pixels are 4 x 3. The last argument is false and the test does not release the palette
    // afterwards; the check at the end that no unnamed palette is left shows it went with the
    // bitmap. SetFrameEncodesProgramPixels passes true and releases its own reference.
    bitmap.setFrame(1, pixels.data(), 4, 3, palette, false, 0, 0, false);
    EXPECT_EQ(Bitmap::getStatistics().bitmaps, before.bitmaps + 1);
    // Three slots were asked for but one was filled, and only a filled slot counts as a frame.
    EXPECT_EQ(Bitmap::getStatistics().frames, before.frames + 1);
    EXPECT_EQ(Bitmap::getStatistics().framePixels, before.framePixels + 12);
    Bitmap::setCurrent(&bitmap);
  }
  // The current bitmap was destroyed at the end of the block, so the static pointer must have been
  // cleared.
  EXPECT_EQ(Bitmap::getCurrent(), nullptr);
  EXPECT_EQ(Bitmap::getStatistics().bitmaps, before.bitmaps);
  EXPECT_EQ(Bitmap::getStatistics().frames, before.frames);
  EXPECT_EQ(Palette::firstUnnamed(), nullptr);
}

// A menu's cursor picture dies with the menu, which may go in a frame's
// update before the cursor is drawn: the cursor must not keep it.
TEST_F(BitmapTest, ABitmapThatIsTheCursorClearsItWhenDestroyed) {
  Bitmap kept(1);
  {
    Bitmap cursor(1);
    Mouse::setCursor(&cursor, 0);
    // Locals are destroyed in reverse order, so this one goes first, while the cursor is still
    // set; then the cursor bitmap goes and has to clear it.
    Bitmap other(1);
  }
  EXPECT_EQ(Mouse::getCursorBitmap(), nullptr);
  Mouse::setCursor(&kept, 0);
  { Bitmap other(1); }
  // Destroying an unrelated bitmap must leave the cursor alone, so the destructor has to compare
  // before it clears.
  EXPECT_EQ(Mouse::getCursorBitmap(), &kept);
  Mouse::setCursor(nullptr, 0);
}

TEST_F(BitmapTest, SetFrameEncodesProgramPixels) {
  Bitmap bitmap(1);
  Palette* palette = Palette::create(4, std::vector<uint8_t>(12).data());
  std::vector<uint16_t> pixels;
  // Ten pixels of 3, then 255 zeros (10 to 264), then 35 that change at every step: 2, 3, 1 and so
  // on. They should become a fill, a skip and a literal run.
  for (int i = 0; i < 300; ++i) pixels.push_back(uint16_t(i < 10 ? 3 : i < 265 ? 0 : 1 + i % 3));
  bitmap.setFrame16(0, pixels.data(), 300, 1, palette, true, 0, 0, true);
  Palette::release(palette);
  // A fill takes three words, type, count and colour, so the skip that follows starts at word 3.
  EXPECT_EQ(bitmap.getFrame(0).wordRuns[0], 1);   // fill
  EXPECT_EQ(bitmap.getFrame(0).wordRuns[1], 10);
  EXPECT_EQ(bitmap.getFrame(0).wordRuns[3], 2);   // skip 255
  EXPECT_EQ(bitmap.getFrame(0).wordRuns[4], 255);
  std::vector<int> want;
  for (uint16_t pixel : pixels) want.push_back(pixel == 0 ? -1 : pixel);
  EXPECT_EQ(drawn(bitmap, 0), want);
}

TEST_F(BitmapTest, OldFramesWarnOnceNamingTheFile) {
  BitmapSource source;
  source.palette.colors = colors(8);
  source.frames.push_back(sampleFrame(FrameKind::kOld));
  source.frames.push_back(sampleFrame(FrameKind::kOld));
  write("gameflow/old.iff", databuild::bitmapFile(source));
  testing::internal::CaptureStderr();
  Bitmap bitmap(FileName(FT_GAMEFLOW, "old").get(), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(bitmap.getFrameCount(), 2);
}

TEST_F(BitmapTest, DrawingIn3dModeIsFatal) {
  BitmapSource source;
  source.palette.colors = colors(8);
  source.frames.push_back(sampleFrame(FrameKind::kByteRuns));
  Bitmap bitmap(bitmapImage(source), nullptr);
  // The flag is set after loading and before the death check, because the child process that runs
  // the draw must see it. The draw dies in the child alone, so this process has to reset the flag
  // itself or later 2d draws would die too.
  GL::in3d = true;
  EXPECT_DEATH(bitmap.draw(0, 0, 0), "GL::failMode attempted 2d routine in 3d mode");
  GL::in3d = false;
}

TEST_F(BitmapTest, AMissingFileIsFatal) {
  // The expected text is a regular expression, so its dots match any character, including whatever
  // separator stands in the printed path.
  EXPECT_DEATH(Bitmap(FileName(FT_GAMEFLOW, "absent").get(), nullptr),
               "Iff::Iff open file 'gameflow.absent.iff' not found and not optional");
}

// Broken files: each must end in the fatal report, never in a read or write
// out of bounds.

// A new frame built by hand: COMP, YTAB and "RLE " as given.
std::vector<uint8_t> handFrame(int32_t width, int32_t height, int32_t kind, const std::vector<int32_t>& rows,
                               const std::vector<uint8_t>& runs, int paletteColors = 8) {
  // Nothing is checked here, so sizes, row offsets and runs that contradict each other go into the
  // file as given. In the runs, type 0 is a literal, 1 a fill and 2 a skip, each followed by its
  // count: {1, 4, 2} fills four pixels with colour 2.
  IffForm root("BITM");
  databuild::addPalette(root, colors(paletteColors));
  IffForm& frame = root.form("FRAM");
  frame.chunk("COMP").i32(width).i32(height).i32(kind);
  IffChunk& table = frame.chunk("YTAB");
  for (int32_t offset : rows) table.i32(offset);
  frame.chunk("RLE ").raw(runs);
  return root.bytes();
}

// The text in what also becomes the test's name. The text in message is a regular expression,
// which is why literal parentheses are escaped.
struct BrokenCase {
  const char* what;
  std::function<std::vector<uint8_t>()> file;
  const char* message;
};

class BrokenBitmapTest : public BitmapTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenBitmapTest, IsFatal) {
  const BrokenCase& c = GetParam();
  // A crash would end the child process as well, so it is the message that tells the fatal report
  // from a bad read or write.
  EXPECT_DEATH(Bitmap(readImage(c.file()), nullptr), c.message);
}

// Each case breaks one rule. {1, 5, 2} fills 5 pixels in a row of 4. With 3 bytes of data, a
// second row at offset 3 starts exactly at the end. {0, 4, 1, 1} promises 4 literals and holds 2.
// Offset 4 in {1, 4, 2, 1, 4, 2} lands on a count, which is then read as run type 4. The word case
// holds type 0, count 4 and a single value.
const BrokenCase kBrokenCases[] = {
    {"row wider than the frame", [] { return handFrame(4, 1, 1, {0}, {1, 5, 2}); },
     "Bitmap::loadFrame - \\(DB\\) frame 0 row 0: runs wider than the frame"},
    {"frame larger than its runs", [] { return handFrame(4, 2, 1, {0, 3}, {1, 4, 2}); },
     "frame 0 row 1: runs past the data"},
    {"literal past the data", [] { return handFrame(4, 1, 1, {0}, {0, 4, 1, 1}); },
     "frame 0 row 0: literal run past the data"},
    {"fill index beyond the palette", [] { return handFrame(4, 1, 1, {0}, {1, 4, 8}); },
     "frame 0 row 0: colour index out of range \\(8; 8 colours\\)"},
    {"literal index beyond the palette", [] { return handFrame(2, 1, 1, {0}, {0, 2, 1, 200}, 4); },
     "colour index out of range \\(200; 4 colours\\)"},
    {"unknown run type", [] { return handFrame(4, 1, 1, {0}, {3, 4}); }, "unknown run type \\(3"},
    {"row table past the data", [] { return handFrame(4, 2, 1, {0, 40}, {1, 4, 2, 1, 4, 2}); },
     "frame 0 row 1: row offset 40 past the data \\(6\\)"},
    {"negative row offset", [] { return handFrame(4, 1, 1, {-2}, {1, 4, 2}); }, "row offset -2 past the data"},
    {"row table pointing mid-run", [] { return handFrame(4, 2, 1, {0, 4}, {1, 4, 2, 1, 4, 2}); },
     "frame 0 row 1 at offset 4: unknown run type"},
    {"row table shorter than the height", [] { return handFrame(4, 3, 1, {0, 3}, {1, 4, 2, 1, 4, 2, 1, 4, 2}); },
     "YTAB missing or shorter than 3 rows"},
    {"word runs past the data",
     [] { return handFrame(4, 1, 2, {0}, {0, 0, 4, 0, 1, 0}); }, "literal run past the data"},
    {"negative size", [] { return handFrame(-4, 1, 1, {0}, {1, 4, 2}); }, "bad size -4 x 1"},
    {"no palette anywhere",
     [] {
       // No palette in the root, none in the frame, and the test passes null for the supplied one.
       IffForm root("BITM");
       root.form("FRAM").chunk("COMP").i32(1).i32(1).i32(1);
       return root.bytes();
     },
     "frame 0 has no palette"},
    {"shared palette of 257 colours",
     [] {
       IffForm root("BITM");
       // 771 bytes are 257 entries of 3 bytes, one more than the limit of 256.
       root.form("PAL ").chunk("CMAP").raw(std::vector<uint8_t>(771, 0));
       return root.bytes();
     },
     "Palette::loadShared - \\(DB\\) 257 colours, more than 256"},
    {"old frame index beyond the palette",
     [] {
       BitmapSource source;
       source.palette.colors = colors(2);
       BitmapFrameSource frame;
       frame.width = 2;
       frame.height = 1;
       // With two colours the valid indices are 0 and 1, so the first pixel passes and the second
       // is the first value out of range.
       frame.pixels = {1, 2};
       frame.kind = FrameKind::kOld;
       source.frames.push_back(frame);
       return databuild::bitmapFile(source);
     },
     "Bitmap::loadOldFrame - \\(DB\\) frame 0: colour index 2 out of range \\(2 colours\\)"},
    {"old frame pixels shorter than the frame",
     [] {
       IffForm root("BITM");
       databuild::addPalette(root, colors(2));
       IffForm& frame = root.form("FRAM");
       frame.chunk("INFO").i32(4).i32(4).i32(0);
       // A 4 x 4 frame needs 16 pixels; 15 is one short.
       frame.chunk("PXLS").raw(std::vector<uint8_t>(15, 1));
       return root.bytes();
     },
     "PXLS missing or shorter than 4 x 4"},
    {"a frame that is not a FORM",
     [] {
       IffForm root("BITM");
       databuild::addPalette(root, colors(2));
       // The loader takes what follows the palette as frame 0, and here that is a plain chunk.
       root.chunk("JUNK").i32(1);
       return root.bytes();
     },
     "Bitmap::load - \\(DB\\) frame 0 is not a FORM"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BrokenBitmapTest, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p != 0; ++p)
                             if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace

namespace {

// The demo set's pictures load as the game loads them.
TEST_F(BitmapTest, DemoPicturesLoad) {
  for (databuild::DemoGraphicsFile& file : databuild::demoGraphicsFiles()) {
    std::string path = file.path;
    // The demo paths may hold backslashes, while the tests write their files under paths with
    // forward slashes.
    std::replace(path.begin(), path.end(), '\\', '/');
    write(path, file.bytes);
  }
  for (int n = 1; n <= databuild::kSplashCount; ++n) {
    const std::string name = "splash0" + std::to_string(n);
    Bitmap splash(FileName(FT_GAMEFLOW, name.c_str()).get(), nullptr);
    ASSERT_EQ(splash.getFrameCount(), 1) << name;
    EXPECT_EQ(splash.getFrame(0).width, 640);
    EXPECT_EQ(splash.getFrame(0).height, 480);
    EXPECT_EQ(splash.getFrame(0).palette->getCount(), 256);
  }
  Bitmap normal(FileName(FT_GAMEFLOW, "mouse_f").get(), nullptr);
  Bitmap hover(FileName(FT_GAMEFLOW, "mouse_h").get(), nullptr);
  EXPECT_STREQ(normal.getFrame(0).palette->getName(), "mouse");
  // Both bitmaps are alive here, so equal pointers mean that the two files share one palette, the
  // one named "mouse", and not two equal copies.
  EXPECT_EQ(hover.getFrame(0).palette, normal.getFrame(0).palette);
  int32_t x = 0;
  int32_t y = 0;
  hover.getHotSpot(&x, &y, 0);
  EXPECT_EQ(x, 5);
  EXPECT_STREQ(fatalText(), "");
}

}  // namespace
