// The gauge base: the quads of a FORM QUAD (the variant by the rasterizer's
// probe, DATA and four-pair entries, NUMR against the entries present, the
// entries' exact sizes), their 3D pass, and the bitmap named by the first
// BFIL element.
#include "game/frontend/Gauge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "CockpitFixture.h"
#include "databuild/IffDescription.h"
#include "databuild/MaterialWriter.h"
#include "engine/engine/FileName.h"
#include "engine/graphics/Bitmap.h"

namespace {

using databuild::QuadEntry;

// Turns text descriptions into real cockpit files and loads gauges from them, so the tests go
// through the same IFF reading as ordinary data. The fixture keeps the gauges it is given until
// TearDown().
class GaugeTest : public CockpitFixture {
 protected:
  // A gauge at (100, 50) that read the QUAD form of the description.
  Gauge* quadGauge(const std::string& quadText) {
    // The running number gives each description a file of its own, since one test may load
    // several.
    const std::string name = "quad" + std::to_string(files++);
    writeFile(databuild::cockpitPath(name), databuild::buildIffFromDescription(quadText, name));
    auto* gauge = new (MM_HERE) Gauge(nullptr);
    // The fixture takes the gauge before the checks and the load, so it is deleted however the
    // test ends.
    gauges.emplace_back(gauge);
    gauge->setRect(100, 50, 199, 99);
    Iff iff(FileName(FT_COCKPIT, name.c_str()).get(), 0);
    // load() expects the reader to be inside the FORM already, so the outer form is entered here.
    EXPECT_TRUE(iff.enterForm());
    gauge->load(iff);
    return gauge;
  }
  static QuadEntry entry(uint32_t texture, float x, float y, float w, float h) {
    QuadEntry made;
    made.texture = texture;
    made.x = x;
    made.y = y;
    made.w = w;
    made.h = h;
    return made;
  }
  void TearDown() override {
    // The gauges go before the base class takes down the surroundings they were built in.
    gauges.clear();
    CockpitFixture::TearDown();
  }

  struct Deleter {
    void operator()(Gauge* gauge) const { delete gauge; }
  };
  std::vector<std::unique_ptr<Gauge, Deleter>> gauges;
  int32_t files = 0;
};

const uint32_t kRed = databuild::colorMaterialId(255, 0, 0);
const uint32_t kGreen = databuild::colorMaterialId(0, 255, 0);

TEST_F(GaugeTest, TakesHardWithAnAcceleratorSoftWithoutAndSharedWithBoth) {
  // The lists have different lengths, so the number of quads tells which variant was read: 1 for
  // HARD, 2 for SOFT, 3 for SHAR.
  const std::vector<QuadEntry> one = {entry(kRed, 0, 0, 1, 1)};
  const std::vector<QuadEntry> two = {entry(kRed, 0, 0, 1, 1), entry(kGreen, 1, 1, 1, 1)};
  const std::vector<QuadEntry> three = {entry(kRed, 0, 0, 1, 1), entry(kRed, 0, 0, 2, 2), entry(kRed, 0, 0, 3, 3)};
  struct Case {
    std::string quad;
    bool accelerated;
    int32_t quads;
  };
  // The last two cases are the fallbacks. Without an accelerator HARD is passed over for SHAR,
  // while with one a lone SOFT form is still accepted.
  const Case cases[] = {
      {databuild::quadForm(one, two), true, 1},
      {databuild::quadForm(one, two), false, 2},
      {databuild::sharedQuadForm(three), true, 3},
      {databuild::sharedQuadForm(three), false, 3},
      {databuild::quadForm(databuild::quadVariant("HARD", one) + databuild::quadVariant("SHAR", three)), false, 3},
      {databuild::quadForm(databuild::quadVariant("SOFT", two)), true, 2},
  };
  for (const Case& c : cases) {
    // The probe's answer has to be set before quadGauge(), because the variant is chosen during
    // the load.
    gl.probeResult = c.accelerated;
    Gauge* gauge = quadGauge(c.quad);
    EXPECT_EQ(gauge->getQuadCount(), c.quads) << c.quad;
    // Each quad has four vertices of its own, with none shared: 3 quads give 12.
    EXPECT_EQ(gauge->getVertexCount(), 4 * c.quads);
  }
}

TEST_F(GaugeTest, DataAndFourPairEntriesGiveTheSameCorners) {
  QuadEntry data = entry(kRed, 2, 3, 10, 20);
  data.uMin = 0.125f;
  data.vMin = 0.25f;
  data.uMax = 0.875f;
  data.vMax = 0.75f;
  // Starts as a copy, so the place and size are the same and only the way the texture corners are
  // given differs: eight values, one u, v pair per corner, in place of a minimum and maximum.
  QuadEntry pairs = data;
  pairs.data = false;
  pairs.tag = "QENT";
  // Top-right, bottom-right, bottom-left, top-left.
  pairs.pairs = {0.875f, 0.25f, 0.875f, 0.75f, 0.125f, 0.75f, 0.125f, 0.25f};
  Gauge* gauge = quadGauge(databuild::sharedQuadForm({data, pairs}));
  ASSERT_EQ(gauge->getQuadCount(), 2);
  const GLVertex* v = gauge->getVertices();
  // Positions are relative to the gauge's top-left corner (100, 50). The right edge is 100 + 2 +
  // 10 = 112, the left 102, the top 50 + 3 = 53 and the bottom 53 + 20 = 73. The rows run
  // clockwise from the top right.
  const float expected[4][4] = {{112, 53, 0.875f, 0.25f}, {112, 73, 0.875f, 0.75f}, {102, 73, 0.125f, 0.75f},
                                {102, 53, 0.125f, 0.25f}};
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(v[k].x, expected[k][0]) << k;
    EXPECT_FLOAT_EQ(v[k].y, expected[k][1]) << k;
    EXPECT_FLOAT_EQ(v[k].u, expected[k][2]) << k;
    EXPECT_FLOAT_EQ(v[k].v, expected[k][3]) << k;
    EXPECT_FLOAT_EQ(v[k].z, 1.0f);
    EXPECT_FLOAT_EQ(v[k].oow, 1.0f);
    EXPECT_FLOAT_EQ(v[k].r, 1.0f);
    EXPECT_FLOAT_EQ(v[k].g, 1.0f);
    EXPECT_FLOAT_EQ(v[k].b, 1.0f);
    // The pair entry's corner is the same vertex.
    EXPECT_EQ(std::memcmp(&v[k], &v[4 + k], sizeof(GLVertex)), 0) << k;
  }
  const GLPolygon& quad = gauge->getQuads()[1];
  // The quads point into one common vertex array, so the second quad begins at vertex 4.
  EXPECT_EQ(quad.vertices, v + 4);
  EXPECT_EQ(quad.count, 4);
  EXPECT_EQ(quad.flags, Gauge::kQuadFlags);
  EXPECT_EQ(quad.translucency, 0);
  EXPECT_NE(quad.material, nullptr);
}

TEST_F(GaugeTest, DrawsItsQuadsInOneScreenPass) {
  Gauge* gauge = quadGauge(databuild::sharedQuadForm({entry(kRed, 0, 0, 4, 4), entry(kGreen, 4, 0, 4, 4)}));
  // Loading may log calls of its own; only those of drawQuads() should be compared.
  gl.clear();
  gauge->drawQuads();
  // The pass covers the whole 640 x 480 screen and not the gauge's rectangle, and both quads go
  // out in one call although their materials differ.
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"begin3d 0 0 0 639 479", "drawPolygons 2", "end3d"}));
  EXPECT_FALSE(GL::in3d);
  // A form with no entries is valid. Drawing it must not even open a 3D pass.
  Gauge* empty = quadGauge(databuild::sharedQuadForm({}));
  gl.clear();
  empty->drawQuads();
  EXPECT_TRUE(gl.calls.empty());
}

// The parameter is an index into the case table inside the test, so each broken file becomes a
// test with its own result.
class GaugeBrokenQuadTest : public GaugeTest, public testing::WithParamInterface<int> {};

TEST_P(GaugeBrokenQuadTest, IsFatal) {
  const QuadEntry quad = entry(kRed, 0, 0, 1, 1);
  struct Case {
    std::string text;
    const char* message;
  };
  // Each file breaks one rule. The last argument of quadVariant() sets NUMR apart from the entries
  // really written. The size cases miss narrowly: eight 4-byte values make 32 bytes where DATA
  // needs 36, and nine make 36, right for DATA but not for a four-pair entry, which needs 52
  // (texture, place and size in 20, the pairs in 32).
  const Case cases[] = {
      {databuild::quadForm(databuild::quadVariant("SHAR", {quad}, 2)), "NUMR gives 2 quads, the form holds 1"},
      {databuild::quadForm(databuild::quadVariant("SHAR", {quad, quad}, 1)), "NUMR gives 1 quads, the form holds 2"},
      {"FORM QUAD { FORM SHAR { CHUNK NUMR { i32 -7 } } }", "NUMR gives -7 quads"},
      {"FORM QUAD { FORM SHAR { CHUNK DATA { i32 0 } } }", "missing CHUNK NUMR"},
      {"FORM QUAD { FORM SHAR { CHUNK NUMR { i32 1 0 } } }", "CHUNK NUMR is not 4 bytes"},
      {"FORM QUAD { FORM SHAR { CHUNK NUMR { i32 1 } CHUNK DATA { i32 0 0 0 0 0 0 0 0 } } }",
       "CHUNK DATA is not 36 bytes"},
      {"FORM QUAD { FORM SHAR { CHUNK NUMR { i32 1 } CHUNK QENT { i32 0 0 0 0 0 0 0 0 0 } } }",
       "a quad entry is not 52 bytes"},
      {"FORM QUAD { FORM SHAR { CHUNK NUMR { i32 1 } FORM QENT { } } }", "a quad entry is not a chunk"},
      {"FORM QUAD { FORM LIST { CHUNK NUMR { i32 0 } } }", "holds no FORM HARD, SOFT or SHAR"},
      {databuild::quadForm(databuild::quadVariant("HARD", {quad})), "holds no FORM HARD, SOFT or SHAR"},
      {"FORM QUAD { CHUNK SHAR { i32 0 } }", "holds no FORM HARD, SOFT or SHAR"},
  };
  const Case& c = cases[GetParam()];
  // The load runs in a child process, so its fatal exit doesn't end the test program.
  EXPECT_EXIT(quadGauge(c.text), testing::ExitedWithCode(1), c.message) << c.text;
}

// The upper end is excluded: 0 to 10 cover the eleven cases. It must follow the table, as a
// smaller value skips cases and a larger one reads past the array.
INSTANTIATE_TEST_SUITE_P(Cases, GaugeBrokenQuadTest, testing::Range(0, 11));

TEST_F(GaugeTest, LoadsTheBitmapOfTheFirstBfilOnce) {
  writeFile(databuild::gaugeBitmapPath("gbar"), databuild::bitmapFile(databuild::gaugeBitmap(8, 4, 3, {0, 200, 0}, {255, 255, 255})));
  // Wraps the given chunks in a FORM ELEM and returns the loaded list, ready for setElements().
  const auto elementsOf = [&](const std::string& chunks) {
    const std::string name = "elements" + std::to_string(files++);
    writeFile(databuild::cockpitPath(name), databuild::buildIffFromDescription("FORM ELEM {\n" + chunks + "}\n", name));
    auto* list = new (MM_HERE) PrimElemList(nullptr);
    Iff iff(FileName(FT_COCKPIT, name.c_str()).get(), 0);
    EXPECT_TRUE(iff.enterForm());
    list->load(iff);
    return list;
  };
  auto* withBitmap = new (MM_HERE) Gauge(nullptr);
  gauges.emplace_back(withBitmap);
  // Only gbar has a file. The second BFIL names one that was never written, so the test would
  // notice if it were used instead of the first. Both chunks are padded to 16 bytes after the
  // name's closing zero: 5 + 11 and 6 + 10.
  withBitmap->setElements(elementsOf("CHUNK BFIL { str \"gbar\" u8 0 0 0 0 0 0 0 0 0 0 0 }\n"
                                     "CHUNK BFIL { str \"other\" u8 0 0 0 0 0 0 0 0 0 0 }\n"));
  EXPECT_EQ(withBitmap->loadBitmap(), 3);
  ASSERT_NE(withBitmap->getBitmap(), nullptr);
  EXPECT_EQ(withBitmap->getBitmapFrames(), 3);
  // The first call returned the number of frames; once the bitmap is there, another call loads
  // nothing and returns 0.
  EXPECT_EQ(withBitmap->loadBitmap(), 0);
  // No BFIL: no bitmap, one frame, and later calls do nothing.
  auto* without = new (MM_HERE) Gauge(nullptr);
  gauges.emplace_back(without);
  without->setElements(elementsOf("CHUNK TEXT { i32 0 }\n"));
  EXPECT_EQ(without->loadBitmap(), 0);
  EXPECT_EQ(without->getBitmap(), nullptr);
  // The frame count stays 1 without a bitmap, although loadBitmap() returned 0.
  EXPECT_EQ(without->getBitmapFrames(), 1);
  EXPECT_EQ(without->loadBitmap(), 0);
  // A name that fills its 16 bytes is read without running past them.
  auto* full = new (MM_HERE) Gauge(nullptr);
  gauges.emplace_back(full);
  // Four tags of four characters fill the 16 bytes and leave no room for a closing zero.
  full->setElements(elementsOf("CHUNK BFIL { tag gbar tag XXXX tag XXXX tag XXXX }\n"));
  // No file has this name, so the load ends in the fatal report, and the report shows how much was
  // read: all 16 characters and nothing after them. A name cut off after gbar would have found the
  // file written above. Either letter case is accepted.
  EXPECT_EXIT(full->loadBitmap(), testing::ExitedWithCode(1), "gbarxxxxxxxxxxxx|gbarXXXXXXXXXXXX");
}

}  // namespace
