/*
 * Checks how materials are loaded, shared, turned into textures and released. A source struct goes
 * through the databuild writer into a file, Material::find loads it by id, and a RecordingGl notes
 * the calls that follow, numbering its textures in the order they are made; expected strings such
 * as texture#2 depend on that order. Cache, statistics and clock are static, so tests release what
 * they find and compare the counts afterwards. Broken files must end the process with a message,
 * and the last fixture carries materials across a GL that is replaced.
 */
#include "engine/graphics/Material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "databuild/MaterialWriter.h"
#include "engine/engine/Options.h"
#include "engine/graphics/Palette.h"
#include "engine/engine/FileName.h"
#include "support/GraphicsFixture.h"

namespace {

using databuild::AlphaMaterialSource;
using databuild::AnimatedMaterialSource;
using databuild::BitmapMaterialSource;
using Rate = databuild::AnimatedMaterialSource::Rate;

std::vector<databuild::Rgb> colors(int count) {
  std::vector<databuild::Rgb> table;
  // Red leaves the byte range from i = 26 on, so a table of distinct reds has at most 26 entries.
  for (int i = 0; i < count; ++i) table.push_back({uint8_t(10 * i), uint8_t(20 + i), uint8_t(255 - i)});
  return table;
}

// A square picture of that side whose texel i holds index i % 8.
BitmapMaterialSource picture(int32_t side) {
  BitmapMaterialSource source;
  source.width = source.height = side;
  for (int32_t i = 0; i < side * side; ++i) source.pixels.push_back(uint8_t(i % 8));
  source.palette.colors = colors(8);
  return source;
}

AlphaMaterialSource glow(int32_t side) {
  AlphaMaterialSource source;
  source.width = source.height = side;
  source.red = 250;
  source.green = 120;
  source.blue = 30;
  // For side 4 the alpha runs 0, 16 and so on up to 240; from the 17th texel on it wraps round to
  // 0.
  for (int32_t i = 0; i < side * side; ++i) source.alpha.push_back(uint8_t(i * 16));
  return source;
}

AnimatedMaterialSource animation(std::vector<int32_t> frames, Rate rate = Rate::kDefault, float value = 0.0f) {
  AnimatedMaterialSource source;
  source.frames = std::move(frames);
  source.rate = rate;
  source.value = value;
  return source;
}

class MaterialTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // The statistics are static and would carry over from the test before.
    Material::resetStatistics();
  }

  void writeMaterial(uint32_t id, const std::vector<uint8_t>& bytes) {
    std::string path = databuild::materialPath(id);
    // The writer's path has backslashes, while the test writes its file under a path with slashes.
    std::replace(path.begin(), path.end(), '\\', '/');
    write(path, bytes);
  }
  // Four 1 x 1 frames 101 to 104 and an animation of them.
  void writeFourFrames(uint32_t id, Rate rate = Rate::kDefault, float value = 0.0f) {
    // The four frames are the same picture, but separate ids make separate materials with textures
    // of their own, which the clock test needs to tell them apart.
    for (int32_t frame = 101; frame <= 104; ++frame) writeMaterial(uint32_t(frame), databuild::bitmapMaterialFile(picture(1)));
    writeMaterial(id, databuild::animatedMaterialFile(animation({101, 102, 103, 104}, rate, value)));
  }
  static const Material::SizeRow& row(int32_t index) { return Material::getStatistics().rows[index]; }
};

TEST_F(MaterialTest, AColourIdNeedsNoFileAndCountsAsAColour) {
  // The top byte 7f marks an id that is itself a colour, and the rest is red, green and blue:
  // 7f00ff00 gives 0, 255, 0. Its texture is made within find, not on first use.
  Material* green = Material::find(0x7f00ff00u);
  ASSERT_NE(green, nullptr);
  EXPECT_EQ(green->getKind(), Material::kColor);
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"createColorMaterial 0 255 0 0 -> texture#1"}));
  EXPECT_EQ(Material::getStatistics().materials, 1);
  EXPECT_EQ(row(1).width, 0);
  EXPECT_EQ(row(1).materials, 1);
  // The handle stays with the material; releasing it gives nothing up.
  green->releaseHandle();
  EXPECT_NE(green->getHandle(), nullptr);
  Material::release(green);
  EXPECT_EQ(gl.named("destroyTexture"), (std::vector<std::string>{"destroyTexture texture#1"}));
  EXPECT_EQ(Material::getStatistics().materials, 0);
}

TEST_F(MaterialTest, FindSharesOneMaterialUntilItsLastRelease) {
  writeMaterial(7, databuild::bitmapMaterialFile(picture(4)));
  Material* first = Material::find(7);
  Material* second = Material::find(7);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // Both finds returned one object, so it needs two releases; it stays in the cache after the
  // first and leaves with the second.
  EXPECT_EQ(first->getReferenceCount(), 2);
  EXPECT_EQ(Material::firstCached(), first);
  Material::release(first);
  EXPECT_EQ(Material::firstCached(), first);
  Material::release(second);
  EXPECT_EQ(Material::firstCached(), nullptr);
  EXPECT_EQ(Material::getStatistics().materials, 0);
  Material::release(nullptr);
}

TEST_F(MaterialTest, EachKindOfPictureHandsTheRasterizerItsTexels) {
  struct Case {
    const char* name;
    bool color0Transparent;
    std::vector<uint8_t> alph;       // as written; empty writes none
    std::vector<uint8_t> expected;   // the alpha handed over; empty: none
    const char* call;  // without its handle
  };
  std::vector<uint8_t> ramp;
  for (int i = 0; i < 16; ++i) ramp.push_back(uint8_t(i * 17));
  // An ALPH of one byte stands for the whole picture, so 128 has to arrive as 16 equal bytes. The
  // last two numbers of a call are the flag for a transparent colour 0 and the flag for alpha.
  const Case cases[] = {
      {"opaque", false, {}, {}, "createTexture 4 4 palette#? 0 0"},
      {"colour 0 transparent", true, {}, {}, "createTexture 4 4 palette#? 1 0"},
      {"one alpha byte for all", false, {128}, std::vector<uint8_t>(16, 128), "createTexture 4 4 palette#? 0 1"},
      {"an alpha byte each", false, ramp, ramp, "createTexture 4 4 palette#? 0 1"},
  };
  uint32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapMaterialSource source = picture(4);
    source.color0Transparent = c.color0Transparent;
    // Without ALPH in the file the texture must come with a null alpha, not with an opaque map.
    source.hasAlpha = !c.alph.empty();
    source.alpha = c.alph;
    writeMaterial(id, databuild::bitmapMaterialFile(source));
    Material* material = Material::find(id++);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getKind(), Material::kBitmap);
    // find has made no texture yet, so after clearing the log getHandle's createTexture is the one
    // call in it.
    gl.clear();
    const RecordingGl::Texture* texture = gl.texture(material->getHandle());
    ASSERT_NE(texture, nullptr);
    // The recorder goes on numbering textures after clear. id has already moved on, so id - 1 is
    // both this material's id and the number of textures made so far.
    EXPECT_EQ(gl.calls, std::vector<std::string>{std::string(c.call) + " -> texture#" + std::to_string(id - 1)});
    EXPECT_EQ(texture->owner, material);
    EXPECT_EQ(std::vector<uint8_t>(texture->indices, texture->indices + 16), source.pixels);
    EXPECT_EQ(texture->palette->getCount(), 8);
    if (c.expected.empty()) {
      EXPECT_EQ(texture->alpha, nullptr);
    } else {
      ASSERT_NE(texture->alpha, nullptr);
      EXPECT_EQ(std::vector<uint8_t>(texture->alpha, texture->alpha + 16), c.expected);
    }
    Material::release(material);
  }
}

TEST_F(MaterialTest, AnAlphaMaterialIsOneTintThroughItsMap) {
  writeMaterial(30, databuild::alphaMaterialFile(glow(4)));
  Material* material = Material::find(30);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->getKind(), Material::kAlpha);
  const RecordingGl::Texture* texture = gl.texture(material->getHandle());
  ASSERT_NE(texture, nullptr);
  // The map's texels carry no colour: one tint is handed over with the call, and the map arrives
  // unchanged as the alpha.
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"createAlphaTexture 4 4 250 120 30 -> texture#1"}));
  EXPECT_EQ(std::vector<uint8_t>(texture->alpha, texture->alpha + 16), glow(4).alpha);
  Material::release(material);
  EXPECT_EQ(gl.calls.back(), "destroyTexture texture#1");
}

TEST_F(MaterialTest, TexturesAreMadeOnFirstUseAndCountedBySize) {
  writeMaterial(40, databuild::bitmapMaterialFile(picture(4)));
  Material* material = Material::find(40);
  EXPECT_TRUE(gl.calls.empty());
  GLTexture* handle = material->getHandle();
  // A second call must return the kept handle and not make another texture.
  EXPECT_EQ(material->getHandle(), handle);
  EXPECT_EQ(gl.count("createTexture"), 1);
  // Row 4 holds the 4 x 4 materials (rows: other, colour, 1, 2, 4, ...).
  EXPECT_EQ(row(4).width, 4);
  EXPECT_EQ(row(4).materials, 1);
  EXPECT_EQ(row(4).liveTextures, 1);
  EXPECT_EQ(row(4).created, 1);
  // Evicted, it is simply made again on its next use.
  material->releaseHandle();
  EXPECT_EQ(gl.calls.back(), "destroyTexture texture#1");
  EXPECT_EQ(Material::getStatistics().liveTextures, 0);
  EXPECT_EQ(Material::getStatistics().destroyed, 1);
  EXPECT_NE(material->getHandle(), nullptr);
  EXPECT_EQ(gl.calls.back(), "createTexture 4 4 palette#? 0 0 -> texture#2");
  EXPECT_EQ(Material::getStatistics().created, 2);
  // Clears the count of textures made but keeps liveTextures, which describes textures that still
  // exist.
  Material::resetCounters();
  EXPECT_EQ(Material::getStatistics().created, 0);
  EXPECT_EQ(row(4).created, 0);
  EXPECT_EQ(row(4).liveTextures, 1);
  Material::release(material);
}

TEST_F(MaterialTest, TheStatisticsRowsAreTheSizes) {
  // From row 2 on, the side is 2 to the power of row - 2, up to 256 in row 10. Row 0 takes
  // materials without a size, shown as -1.
  const int32_t expected[Material::kStatisticsRows][2] = {{-1, -1}, {0, 0},   {1, 1},   {2, 2},     {4, 4},    {8, 8},
                                                          {16, 16}, {32, 32}, {64, 64}, {128, 128}, {256, 256}};
  for (int32_t i = 0; i < Material::kStatisticsRows; ++i) {
    EXPECT_EQ(row(i).width, expected[i][0]) << i;
    EXPECT_EQ(row(i).height, expected[i][1]) << i;
  }
  writeMaterial(1, databuild::bitmapMaterialFile(picture(1)));
  writeMaterial(256, databuild::bitmapMaterialFile(picture(256)));
  writeFourFrames(60);
  // The animation brings its four frames along, so 1 + 1 + (1 + 4) make the total of 7.
  std::vector<Material*> held = {Material::find(1), Material::find(256), Material::find(60)};
  EXPECT_EQ(row(2).materials, 5);   // 1 x 1: the picture and the animation's four frames
  EXPECT_EQ(row(10).materials, 1);  // 256 x 256
  EXPECT_EQ(row(0).materials, 1);   // the animation has no size of its own
  EXPECT_EQ(Material::getStatistics().materials, 7);
  // Releasing the animation has to release its frames too, or four materials would be left in the
  // count.
  for (Material* material : held) Material::release(material);
  EXPECT_EQ(Material::getStatistics().materials, 0);
}

TEST_F(MaterialTest, PreloadingMakesTexturesAtLoad) {
  writeMaterial(41, databuild::bitmapMaterialFile(picture(2)));
  writeMaterial(42, databuild::alphaMaterialFile(glow(2)));
  preloadMaterials = true;
  Material* bitmap = Material::find(41);
  Material* alpha = Material::find(42);
  // The flag is global, so it is switched off again before the checks; left on, later finds would
  // make textures as well.
  preloadMaterials = false;
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"createTexture 2 2 palette#? 0 0 -> texture#1",
                                                "createAlphaTexture 2 2 250 120 30 -> texture#2"}));
  Material::release(bitmap);
  Material::release(alpha);
}

TEST_F(MaterialTest, AnimatedMaterialsFollowTheMaterialClock) {
  writeFourFrames(60);
  Material* animated = Material::find(60);
  ASSERT_NE(animated, nullptr);
  ASSERT_EQ(animated->getKind(), Material::kAnimated);
  auto* animation = static_cast<AnimatedMaterial*>(animated);
  EXPECT_EQ(animation->getRate(), Material::kDefaultRate);
  // Tells the frame on show by comparing handles, since an animation hands out the handle of its
  // current frame. Asking the frames also makes the textures that did not exist yet. -1 means no
  // frame matched.
  auto shown = [&](AnimatedMaterial* a) {
    GLTexture* handle = a->getHandle();
    for (int32_t i = 0; i < a->getFrameCount(); ++i)
      if (a->getFrame(i)->getHandle() == handle) return i;
    return -1;
  };
  EXPECT_EQ(shown(animation), 0);
  // 0.07 s at 16 frames a second is 1.12, so frame 1. At 0.25 s the product is 4, which wraps to
  // frame 0 of 4.
  Material::advanceClock(0.07f);
  EXPECT_EQ(shown(animation), 1);
  Material::advanceClock(0.18f);  // 0.25 s after its start
  EXPECT_EQ(shown(animation), 0);

  // A second find answers a copy of its own that starts now.
  Material* again = Material::find(60);
  // Unlike pictures, animated materials are not shared, because the start time belongs to the
  // single user; with a common one a later user would join in the middle. The frames are shared,
  // so the copy holds the same pointers.
  ASSERT_NE(again, animated);
  auto* copy = static_cast<AnimatedMaterial*>(again);
  EXPECT_FLOAT_EQ(copy->getStartTime(), Material::getClock());
  EXPECT_EQ(copy->getFrame(2), animation->getFrame(2));
  Material::advanceClock(0.07f);
  // The copy started at 0.25 s and is 0.07 s old, so it counts to frame 1 by itself.
  EXPECT_EQ(shown(copy), 1);
  EXPECT_EQ(shown(animation), 1);  // 0.32 s: frame 5, wrapped to 1
  Material::release(again);
  Material::release(animated);
  // The frames were held by both animations and leave the cache with the second release.
  EXPECT_EQ(Material::firstCached(), nullptr);
}

TEST_F(MaterialTest, TheRateChunks) {
  struct Case {
    Rate rate;
    float value;
    float expected;  // frames per second
  };
  // "HZ  " holds seconds per frame, "SEC " frames per second.
  const Case cases[] = {{Rate::kDefault, 0.0f, 16.0f}, {Rate::kSecondsPerFrame, 0.5f, 2.0f}, {Rate::kFramesPerSecond, 8.0f, 8.0f}};
  uint32_t id = 70;
  for (const Case& c : cases) {
    writeFourFrames(id, c.rate, c.value);
    Material* material = Material::find(id++);
    ASSERT_NE(material, nullptr);
    // Half a second per frame becomes 1 / 0.5 = 2 frames a second. A rate in frames per second is
    // kept as it is, and without a chunk it is 16.
    EXPECT_FLOAT_EQ(static_cast<AnimatedMaterial*>(material)->getRate(), c.expected);
    Material::release(material);
  }
}

TEST_F(MaterialTest, FramesStayInRangeFarFromTheStart) {
  // Three frames: far from the start the product leaves the int32 range,
  // and a negative remainder would index before the frames.
  for (int32_t frame = 101; frame <= 103; ++frame) writeMaterial(uint32_t(frame), databuild::bitmapMaterialFile(picture(1)));
  // The number three matters: INT32_MIN leaves the remainder -2 by 3 but 0 by 4, so four frames
  // would not show a negative frame number.
  writeMaterial(61, databuild::animatedMaterialFile(animation({101, 102, 103})));
  Material* material = Material::find(61);
  auto* animation = static_cast<AnimatedMaterial*>(material);
  // At 16 frames a second, 3e9 s comes to frame 48 billion, far past int32. The second step then
  // makes the clock itself infinite.
  for (const float step : {3.0e9f, std::numeric_limits<float>::infinity()}) {
    Material::advanceClock(step);
    const int32_t frame = animation->currentFrame();
    EXPECT_GE(frame, 0);
    EXPECT_LT(frame, 3);
    EXPECT_NE(animation->getHandle(), nullptr);
  }
  Material::release(material);
}

TEST_F(MaterialTest, ReleasingAllHandlesDropsTexturesAndTheDefault) {
  writeMaterial(9, databuild::bitmapMaterialFile(picture(2)));
  writeMaterial(12, databuild::bitmapMaterialFile(picture(2)));
  // Picks the material that getDefault loads and keeps, here the picture with id 9.
  engineOptions.debugTexture = 9;
  Material* fallback = Material::getDefault();
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->getId(), 9u);
  EXPECT_EQ(Material::getDefault(), fallback);
  Material* other = Material::find(12);
  Material* colour = Material::find(0x7f102030u);
  // The colour's texture was made in find as texture#1, so these two calls make #2 and #3.
  fallback->getHandle();
  other->getHandle();
  gl.clear();
  Material::releaseAllHandles();
  // New materials go to the front of the cache, so it runs colour, other, fallback. The pictures
  // therefore give up #3 before #2, and the colour keeps its #1.
  EXPECT_EQ(gl.named("destroyTexture "), (std::vector<std::string>{"destroyTexture texture#3", "destroyTexture texture#2"}));
  // The default's only reference was the kept one.
  EXPECT_EQ(Material::firstCached(), colour);
  EXPECT_EQ(colour->nextCached(), other);
  EXPECT_EQ(other->nextCached(), nullptr);
  Material::release(other);
  Material::release(colour);
}

// ------------------------------------------------------------ broken files

struct BrokenCase {
  const char* name;
  std::vector<uint8_t> (*file)();
  const char* message;
};
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

std::vector<uint8_t> notSquare() {
  BitmapMaterialSource source = picture(4);
  source.height = 8;
  // 32 pixels fit 4 x 8, so the shape is the one fault.
  source.pixels.resize(32);
  return databuild::bitmapMaterialFile(source);
}
std::vector<uint8_t> tooLarge() {
  BitmapMaterialSource source = picture(4);
  // The pixels still number 16, so the size has to be checked before the pixel count to give the
  // expected message.
  source.width = source.height = 512;
  return databuild::bitmapMaterialFile(source);
}
std::vector<uint8_t> notAPowerOfTwo() {
  BitmapMaterialSource source = picture(4);
  source.width = source.height = 12;
  return databuild::bitmapMaterialFile(source);
}
std::vector<uint8_t> shortPixels() {
  BitmapMaterialSource source = picture(4);
  source.pixels.pop_back();
  return databuild::bitmapMaterialFile(source);
}
std::vector<uint8_t> oddAlpha() {
  BitmapMaterialSource source = picture(4);
  source.hasAlpha = true;
  // A picture's ALPH has one byte in total or one per texel; for 16 texels 3 is neither.
  source.alpha = {1, 2, 3};
  return databuild::bitmapMaterialFile(source);
}
std::vector<uint8_t> noPalette() {
  BitmapMaterialSource source = picture(4);
  source.palette.colors.clear();
  return databuild::bitmapMaterialFile(source);
}
std::vector<uint8_t> shortAlphaMap() {
  AlphaMaterialSource source = glow(4);
  // One byte for all texels is allowed in a picture but not in an alpha material, which needs its
  // full map.
  source.alpha = {0};
  return databuild::alphaMaterialFile(source);
}
std::vector<uint8_t> unknownForm() {
  databuild::IffForm root("XXXX");
  root.chunk("INFO").i32(1);
  return root.bytes();
}
std::vector<uint8_t> noFrames() { return databuild::animatedMaterialFile(animation({})); }
// Seconds per frame are turned into a rate as 1 / 0, which is why the report speaks of inf.
std::vector<uint8_t> zeroSecondsPerFrame() { return databuild::animatedMaterialFile(animation({101}, Rate::kSecondsPerFrame, 0.0f)); }
std::vector<uint8_t> negativeRate() { return databuild::animatedMaterialFile(animation({101}, Rate::kFramesPerSecond, -4.0f)); }
std::vector<uint8_t> zeroRate() { return databuild::animatedMaterialFile(animation({101}, Rate::kFramesPerSecond, 0.0f)); }
std::vector<uint8_t> notANumberRate() {
  // NaN fails ordered comparisons, so a check for rate <= 0 alone would let it pass.
  return databuild::animatedMaterialFile(animation({101}, Rate::kFramesPerSecond, std::numeric_limits<float>::quiet_NaN()));
}
// 42 is the id under which BrokenMaterialTest writes the file. Frame 101 before it exists, so the
// second frame is the fault.
std::vector<uint8_t> itself() { return databuild::animatedMaterialFile(animation({101, 42})); }

// The messages are regular expressions: the parentheses are escaped, and an unescaped dot matches
// any character, such as a path separator.
const BrokenCase kBrokenCases[] = {
    {"NotSquare", notSquare, "Material::load - \\(DB\\) a picture of 4 x 8: it must be square"},
    {"TooLarge", tooLarge, "a picture of 512 x 512: it must be square, a power of two from 1 to 256"},
    {"NotAPowerOfTwo", notAPowerOfTwo, "a picture of 12 x 12"},
    {"ShortPixels", shortPixels, "PXLS of 15 bytes for 16 texels"},
    {"OddAlpha", oddAlpha, "ALPH of 3 bytes for 16 texels"},
    {"NoPalette", noPalette, "a picture without its palette"},
    {"ShortAlphaMap", shortAlphaMap, "ALPH of 1 bytes for 16 texels"},
    {"UnknownForm", unknownForm, "material 00000042: its first form is none of ANIM, BITM and SALF \\(mat.00000042.mat"},
    {"NoFrames", noFrames, "FRAM of 0 bytes: an animation needs whole ids and at least one"},
    {"ZeroSecondsPerFrame", zeroSecondsPerFrame, "a frame rate of inf"},
    {"NegativeRate", negativeRate, "a frame rate of -4"},
    {"ZeroRate", zeroRate, "a frame rate of 0"},
    {"NotANumberRate", notANumberRate, "a frame rate of nan"},
    {"FramesLeadBackToItself", itself, "the frames of animated material 00000042 lead back to it"},
};

class BrokenMaterialTest : public MaterialTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenMaterialTest, IsAFatalReport) {
  // The animated cases name 101 as a frame. It has to exist, or they could fail for a missing file
  // instead.
  writeMaterial(101, databuild::bitmapMaterialFile(picture(1)));
  writeMaterial(42, GetParam().file());
  EXPECT_EXIT(Material::find(42), testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenMaterialTest, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

TEST_F(MaterialTest, FramesThatLeadBackThroughAnotherAreFatal) {
  writeMaterial(51, databuild::animatedMaterialFile(animation({52})));
  // 52 lists the good frame 53 as well as 51, so the ring closes one level down, while 51 is still
  // being loaded. The report names 51, the material met twice.
  writeMaterial(52, databuild::animatedMaterialFile(animation({53, 51})));
  writeMaterial(53, databuild::bitmapMaterialFile(picture(1)));
  EXPECT_EXIT(Material::find(51), testing::ExitedWithCode(1),
              "the frames of animated material 00000051 lead back to it");
}

TEST_F(MaterialTest, AMissingFileIsFatal) {
  EXPECT_EXIT(Material::find(77), testing::ExitedWithCode(1), "Iff::Iff open file 'mat.00000077.mat' not found");
}

// ------------------------------------------------- across a re-created GL

// The binding with recording stand-ins as the plug-in: each GL's calls are
// kept when it is destroyed.
struct Plugin {
  std::vector<std::vector<std::string>> destroyed;
  RecordingGl* live = nullptr;
};
Plugin plugin;

void initGl(const GLServices*) {}
GL* createGl() {
  plugin.live = new RecordingGl;
  return plugin.live;
}
void destroyGl(GL* gl) {
  auto* recording = static_cast<RecordingGl*>(gl);
  // The log has to be saved here, since it goes with the GL.
  plugin.destroyed.push_back(recording->calls);
  if (plugin.live == recording) plugin.live = nullptr;
  delete recording;
}
const GL::PluginEntries kEntries = {initGl, createGl, destroyGl};

// GL::setup and GL::resize make the GLs here through the plug-in entries, so a material can
// outlive the GL that made its texture.
class MaterialResizeTest : public DataFileFixture {
 protected:
  void SetUp() override {
    DataFileFixture::SetUp();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    TreeFile::addSearchDirectory(directory.string().c_str(), 0);
    Material::resetStatistics();
    plugin = Plugin{};
    platformOptions.rasterMajor = 2;
    // setup makes a GL at once through these entries, so they have to be in place first.
    GL::setTestPlugin(&kEntries);
    GL::setup();
    ASSERT_NE(plugin.live, nullptr);
  }
  void TearDown() override {
    // The base goes first, so the entries are still there while it tears down.
    DataFileFixture::TearDown();
    GL::setTestPlugin(nullptr);
  }
};

TEST_F(MaterialResizeTest, TexturesAreMadeAgainWithTheNextGl) {
  write("mat/00000005.mat", databuild::bitmapMaterialFile(picture(2)));
  Material* bitmap = Material::find(5);
  // Makes texture#1 at once; the picture, though found earlier, gets texture#2 from the getHandle
  // below.
  Material* colour = Material::find(0x7f00ff00u);
  ASSERT_NE(bitmap->getHandle(), nullptr);
  // The mode is unchanged, so without the forcing true no new GL would be made.
  GL::resize(GL::getScreenWidth(), GL::getScreenHeight(), GL::getScreenDepth(), true);

  // Both went before the GL that made them: the picture's texture like every
  // handle, the colour's because its code leaves with the plug-in.
  ASSERT_EQ(plugin.destroyed.size(), 1u);
  const std::vector<std::string>& first = plugin.destroyed[0];
  const auto destroyedFirst = [&](const std::string& call) {
    return std::find(first.begin(), first.end(), call) != first.end();
  };
  EXPECT_TRUE(destroyedFirst("destroyTexture texture#2"));
  EXPECT_TRUE(destroyedFirst("destroyTexture texture#1"));

  // The colour is made again at once, the picture on its next use.
  ASSERT_NE(plugin.live, nullptr);
  // The new recorder counts from 1 again. The picture has no texture on it yet, so this is the one
  // create call.
  EXPECT_EQ(plugin.live->named("create"), (std::vector<std::string>{"createColorMaterial 0 255 0 0 -> texture#1"}));
  EXPECT_NE(bitmap->getHandle(), nullptr);
  EXPECT_EQ(plugin.live->calls.back(), "createTexture 2 2 palette#? 0 0 -> texture#2");
  // Releasing them destroys handles of the GL that made them (the stand-in
  // fails the test on any other).
  Material::release(colour);
  Material::release(bitmap);
  // Both handles made on the new GL are gone with their materials.
  EXPECT_EQ(plugin.live->liveHandles(), 0);
}

}  // namespace
