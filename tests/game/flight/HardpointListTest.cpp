/*
 * Checks how a list of named transforms is read, searched, drawn and shared. Most tests build an
 * IFF image in memory, step into its FORM HARD and hand the reader to the list's constructor, so a
 * test controls the exact content parsed. Malformed images must end the process with code 1. The
 * final test instead writes an appearance file and reaches the list through two instances, to
 * follow its reference count.
 */
#include "game/flight/HardpointList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/AppearanceWriter.h"
#include "engine/engine/Iff.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/GL.h"
#include "support/GraphicsFixture.h"

namespace {

using databuild::HardpointSource;

class HardpointListTest : public GraphicsFixture {
 protected:
  // The Iff standing inside the FORM HARD of the hardpoints.
  Iff& hardImage(const std::vector<HardpointSource>& hardpoints) {
    databuild::IffForm root("TEST");
    databuild::addHardpoints(root, hardpoints);
    return enterHard(root);
  }
  // Enters the forms in order, outer TEST first, because the list's constructor is given a reader
  // that already stands inside HARD.
  Iff& enterHard(const databuild::IffForm& root) {
    Iff& image = readImage(root.bytes());
    image.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter);
    image.seek(iffTag("HARD"), Iff::kFormOnly | Iff::kEnter);
    return image;
  }
};

TEST_F(HardpointListTest, LookupsAreExactAndTheFirstOfEqualNamesWins) {
  HardpointSource turned = HardpointSource::at("gun", {1, 2, 3});
  // Marks the first gun's transform so that m[1] below proves the rotation part is read, not only
  // the position.
  turned.transform[0] = 0.0f;
  turned.transform[1] = -1.0f;
  HardpointList list(hardImage({turned, HardpointSource::at("engine", {0, 0, -5}), HardpointSource::at("gun", {9, 9, 9})}));
  ASSERT_EQ(list.getCount(), 3);
  struct Case {
    const char* name;
    bool found;
    int32_t index;
  };
  // A different case and a bare prefix must both miss. The index is reset to -1 for each case, so
  // these rows cannot tell whether a miss writes -1 or nothing.
  const Case cases[] = {{"gun", true, 0}, {"engine", true, 1}, {"Engine", false, -1}, {"gu", false, -1}, {"", false, -1}};
  for (const Case& c : cases) {
    int32_t index = -1;
    EXPECT_EQ(list.find(c.name, &index), c.found) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  EXPECT_FALSE(list.find(nullptr, nullptr));
  const Hardpoint& gun = list.get(0);
  EXPECT_STREQ(gun.name, "gun");
  EXPECT_EQ(gun.transform.m[1], -1.0f);
  // The position is the fourth column of a row-major 3x4 matrix: (1, 2, 3) lands in m[3], m[7] and
  // m[11].
  EXPECT_EQ(gun.transform.m[3], 1.0f);
  EXPECT_EQ(gun.transform.m[7], 2.0f);
  EXPECT_EQ(gun.transform.m[11], 3.0f);
  EXPECT_EQ(list.referenceCount, 0);
}

TEST_F(HardpointListTest, AnEmptyFormFindsNothing) {
  HardpointList list(hardImage({}));
  EXPECT_EQ(list.getCount(), 0);
  // Starting at 7 instead of -1 shows that a miss leaves the caller's index unwritten.
  int32_t index = 7;
  EXPECT_FALSE(list.find("gun", &index));
  EXPECT_EQ(index, 7);
}

TEST_F(HardpointListTest, DrawDebugDrawsTheThreeAxesInThreeD) {
  HardpointList list(hardImage({HardpointSource::at("a", {1, 0, 0}), HardpointSource::at("b", {0, 1, 0})}));
  GL::colorRed = 0xF800;
  GL::colorGreen = 0x07E0;
  GL::colorBlue = 0x001F;
  GL::in3d = true;
  list.drawDebug();
  GL::in3d = false;
  // Each hardpoint gives three lines in red, green, blue order, and the log holds colours in
  // decimal: 0xF800 is 63488, 0x07E0 is 2016, 0x001F is 31.
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"drawLine3d 63488", "drawLine3d 2016", "drawLine3d 31",
                                                "drawLine3d 63488", "drawLine3d 2016", "drawLine3d 31"}));
  EXPECT_DEATH(list.drawDebug(), "GL::failMode attempted 3d routine in 2d mode");
}

TEST_F(HardpointListTest, ABrokenHardpointIsFatal) {
  databuild::IffForm shortChunk("TEST");
  // Two floats are 8 bytes, well short of the 48 that the twelve transform floats take before the
  // name.
  shortChunk.form("HARD").chunk("HPNT").f32(1).f32(2);
  EXPECT_EXIT(HardpointList{enterHard(shortChunk)}, testing::ExitedWithCode(1),
              "HardpointList::HardpointList - \\(DB\\) hardpoint 0: shorter than a transform and a name");

  databuild::IffForm nested("TEST");
  databuild::IffForm& hard = nested.form("HARD");
  hard.form("HPNT");
  EXPECT_EXIT(HardpointList{enterHard(nested)}, testing::ExitedWithCode(1), "hardpoint 0: a FORM where its chunk belongs");

  databuild::IffForm unterminated("TEST");
  databuild::IffChunk& chunk = unterminated.form("HARD").chunk("HPNT");
  // Twelve floats complete the transform, so the failure comes from reading a name with no
  // terminating zero.
  for (int i = 0; i < 12; ++i) chunk.f32(0.0f);
  chunk.u8('g').u8('u');
  EXPECT_EXIT(HardpointList{enterHard(unterminated)}, testing::ExitedWithCode(1), "Iff::readString");
}

TEST_F(HardpointListTest, AnAppearanceFileSharesItsListWithEveryInstance) {
  HardpointList::installHooks();
  databuild::AppearanceSource ship;
  ship.kind = databuild::AppearanceSource::Kind::kDetail;
  ship.children = {databuild::AppearanceSource::meshOf(databuild::boxMesh("box", {1, 1, 1}, 0x7f808080))};
  ship.ranges = {1000.0f};
  ship.hardpoints = std::vector<HardpointSource>{HardpointSource::at("pod", {2, 0, -1})};
  write("mesh/carrier.iff", databuild::appearanceFile(ship));
  {
    AppearanceInstance first("carrier", 1.0f);
    HardpointList* list = first.getHardpoints();
    ASSERT_NE(list, nullptr);
    // Read instead of assumed, since only the increase caused by the second instance matters here.
    const int32_t held = list->referenceCount;
    AppearanceInstance second("carrier", 1.0f);
    EXPECT_EQ(second.getHardpoints(), list);
    // One list for both, one reference more for the second instance.
    EXPECT_EQ(list->referenceCount, held + 1);
    int32_t index = -1;
    EXPECT_TRUE(list->find("pod", &index));
    EXPECT_EQ(list->get(index).transform.m[3], 2.0f);
  }
  // The last release freed the list with its appearance (the sanitizer
  // build sees a leak or a double free otherwise).
  EXPECT_EQ(Appearance::firstCached(), nullptr);
}

}  // namespace
