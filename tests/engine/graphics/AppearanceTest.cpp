/*
 * Writes small appearance files, loads them through Appearance::loadNamed and checks the resulting
 * objects, their reference counts and the cache. A load looks for the name and scale in the cache,
 * and on a miss reads mesh/<name>.iff, whose form decides what is built: a mesh, a composite with
 * children, or another file's appearance through a NAME form. Each counted load is paired with a
 * release, and the last release takes the entry out of the cache. The closing tests cover input
 * that ends the process with a fatal message.
 */
#include "engine/graphics/Appearance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "databuild/AppearanceWriter.h"
#include "engine/graphics/ExtentTree.h"
#include "engine/graphics/CompositeAppearance.h"
#include "game/Game.h"
#include "game/flight/HardpointList.h"
#include "support/GraphicsFixture.h"

namespace {

using databuild::AppearanceSource;
using Kind = databuild::AppearanceSource::Kind;

// The argument is half the edge length, so the bounding sphere reaches to a corner: half 1 gives a
// radius of sqrt(3), about 1.73.
AppearanceSource cube(const std::string& name = "cube", float half = 1.0f) {
  return AppearanceSource::meshOf(databuild::boxMesh(name, {half, half, half}, 0x7f808080u));
}

// Puts one form inside a versioned outer form. Loading passes through it to the inner one,
// whatever version the tests give.
AppearanceSource wrapper(int32_t version, AppearanceSource inner) {
  AppearanceSource source;
  source.kind = Kind::kWrapper;
  source.version = version;
  source.children.push_back(std::move(inner));
  return source;
}

// A detail appearance of two cubes, with hardpoints and the collision tree
// of a 2 x 2 x 2 box when asked.
AppearanceSource detail(bool parts) {
  AppearanceSource source;
  source.kind = Kind::kDetail;
  // The two levels differ in size on purpose: their spheres have radii sqrt(3) and 3 * sqrt(3), so
  // a test can tell which one was taken.
  source.children = {cube("near", 1.0f), cube("far", 3.0f)};
  source.ranges = {0.0f, 100.0f};
  if (parts) {
    // The order matters: "gun" gets index 0 and "engine" index 1.
    source.hardpoints = std::vector<databuild::HardpointSource>{databuild::HardpointSource::at("gun", {1, 2, 3}),
                                                               databuild::HardpointSource::at("engine", {0, 0, -4})};
    source.collisionMesh = databuild::boxMesh("hull", {1, 1, 1}, 0);
  }
  return source;
}

// The cache from its head, stopping at a link that points back at its own
// entry (or after `limit` entries).
std::vector<Appearance*> cacheEntries(int limit = 16) {
  std::vector<Appearance*> entries;
  for (Appearance* a = Appearance::firstCached(); a != nullptr && int(entries.size()) < limit; a = a->nextCached()) {
    entries.push_back(a);
    // An entry linked to itself is recorded once and ends the walk, so a broken list fails a
    // comparison instead of looping.
    if (a->nextCached() == a) break;
  }
  return entries;
}

class AppearanceTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // As the game sets it up.
    Appearance::setCreateHook(Game::createAppearance);
    // Installed anew for each test, so the test that clears the hooks does not affect the next
    // one.
    HardpointList::installHooks();
  }
  // Places the file where loadNamed looks for the bare name.
  void writeAppearance(const std::string& name, const AppearanceSource& source) {
    write("mesh/" + name + ".iff", databuild::appearanceFile(source));
  }
};

// The cache key is name plus scale. Two loads at scale 1 return one object with count 2, while
// scale 2 makes a second object from the same file. Three loads therefore need three releases
// before the cache is empty.
TEST_F(AppearanceTest, OneNameAndScaleIsOneSharedAppearance) {
  writeAppearance("cube", cube());
  Appearance* first = Appearance::loadNamed("cube", 1.0f, true);
  Appearance* second = Appearance::loadNamed("cube", 1.0f, true);
  Appearance* doubled = Appearance::loadNamed("cube", 2.0f, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->getReferenceCount(), 2);
  EXPECT_EQ(first->getType(), APPEARANCE_MESH);
  EXPECT_STREQ(first->getName(), "cube");
  ASSERT_NE(doubled, nullptr);
  EXPECT_NE(doubled, first);
  EXPECT_EQ(doubled->getScale(), 2.0f);
  // A mesh's sphere scales with it.
  EXPECT_FLOAT_EQ(doubled->getExtents()->radius, 2.0f * first->getExtents()->radius);
  // New entries go in at the head, so the latest load comes first.
  EXPECT_EQ(cacheEntries(), (std::vector<Appearance*>{doubled, first}));
  Appearance::release(first);
  Appearance::release(second);
  Appearance::release(doubled);
  EXPECT_EQ(Appearance::firstCached(), nullptr);
}

// File lookup ignores case but the cache comparison does not. "Fighter" misses the entry for
// "fighter", finds the same file and becomes an object of its own.
TEST_F(AppearanceTest, NamesDifferingInCaseAreTwoEntriesOfOneFile) {
  writeAppearance("fighter", cube("fighter"));
  Appearance* lower = Appearance::loadNamed("fighter", 1.0f, true);
  Appearance* upper = Appearance::loadNamed("Fighter", 1.0f, true);
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(upper, nullptr);
  EXPECT_NE(lower, upper);
  EXPECT_EQ(cacheEntries().size(), 2u);
  Appearance::release(lower);
  Appearance::release(upper);
}

TEST_F(AppearanceTest, WrappersEmptyFormsAndUnknownForms) {
  writeAppearance("wrapped", wrapper(1, cube("inner")));
  writeAppearance("twice", wrapper(9, wrapper(0, cube("inner"))));
  writeAppearance("nothing", AppearanceSource{});
  databuild::IffForm unknown("WHAT");
  unknown.chunk("DATA").i32(1);
  write("mesh/unknown.iff", unknown.bytes());

  Appearance* wrapped = Appearance::loadNamed("wrapped", 1.0f, true);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->getType(), APPEARANCE_MESH);
  // The name is the one asked for, not that of the mesh inside.
  EXPECT_STREQ(wrapped->getName(), "wrapped");
  Appearance* twice = Appearance::loadNamed("twice", 1.0f, true);
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice->getType(), APPEARANCE_MESH);
  // No shape, nothing cached: the next load reads the file again.
  EXPECT_EQ(Appearance::loadNamed("nothing", 1.0f, true), nullptr);
  // An unknown form gives null just as an empty one does; neither is fatal, unlike a missing file.
  EXPECT_EQ(Appearance::loadNamed("unknown", 1.0f, true), nullptr);
  EXPECT_EQ(cacheEntries(), (std::vector<Appearance*>{twice, wrapped}));
  Appearance::release(wrapped);
  Appearance::release(twice);
}

// Loading without a reference leaves the count at 0 and the entry in the cache, where a second
// load finds it. Removal happens on a release: addRef raises the count to 1, and the release
// brings it back to 0 and drops the entry. Both addRef and release accept null.
TEST_F(AppearanceTest, WithoutAReferenceTheCacheHoldsItAtZero) {
  writeAppearance("cube", cube());
  Appearance* loaded = Appearance::loadNamed("cube", 1.0f, false);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->getReferenceCount(), 0);
  EXPECT_EQ(Appearance::loadNamed("cube", 1.0f, false), loaded);
  EXPECT_EQ(Appearance::addRef(loaded), loaded);
  EXPECT_EQ(Appearance::addRef(nullptr), nullptr);
  Appearance::release(loaded);
  EXPECT_EQ(Appearance::firstCached(), nullptr);
  Appearance::release(nullptr);
}

// Appearance::create builds the object without linking it, so the final release has to work for an
// entry that is not in the list. The reference is taken by hand because create is not asked for
// one.
TEST_F(AppearanceTest, AnAppearanceNeverCachedIsDestroyedByItsLastRelease) {
  Iff& image = readImage(databuild::appearanceFile(cube()));
  Appearance* made = Appearance::addRef(Appearance::create("made", image, 1.0f));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Appearance::firstCached(), nullptr);
  Appearance::release(made);
}

TEST_F(AppearanceTest, AnAliasAnswersItsTargetLinkedOnce) {
  writeAppearance("fighter", cube("fighter"));
  writeAppearance("alias", AppearanceSource::nameOf("fighter"));
  Appearance* viaAlias = Appearance::loadNamed("alias", 1.0f, true);
  ASSERT_NE(viaAlias, nullptr);
  // An alias yields the target object itself, under the target's name.
  EXPECT_STREQ(viaAlias->getName(), "fighter");
  // The target's own load cached it; the alias must not link it again.
  EXPECT_NE(viaAlias->nextCached(), viaAlias);
  EXPECT_EQ(cacheEntries(), std::vector<Appearance*>{viaAlias});
  Appearance* direct = Appearance::loadNamed("fighter", 1.0f, true);
  EXPECT_EQ(direct, viaAlias);
  // The count is shared between both names: one reference came through the alias and one directly.
  // The third load below adds another, hence three releases.
  EXPECT_EQ(direct->getReferenceCount(), 2);
  // Loading the alias again with the target cached.
  Appearance* again = Appearance::loadNamed("alias", 1.0f, true);
  EXPECT_EQ(again, direct);
  EXPECT_EQ(cacheEntries(), std::vector<Appearance*>{direct});
  Appearance::release(viaAlias);
  Appearance::release(direct);
  Appearance::release(again);
  EXPECT_EQ(Appearance::firstCached(), nullptr);
}

// A child without a shape keeps its slot as a null pointer, so later children keep their index,
// and code that walks the children must test for null. The parent holds one reference to a child,
// which is why child 2 has a count of 1.
TEST_F(AppearanceTest, CompositesHoldTheirChildren) {
  AppearanceSource step;
  step.kind = Kind::kStep;
  step.children = {cube("one"), AppearanceSource{}, wrapper(2, cube("three"))};
  writeAppearance("beacon", step);
  AppearanceSource anim;
  anim.kind = Kind::kAnim;
  anim.children = {cube("a"), cube("b")};
  writeAppearance("spinner", anim);

  // The cast relies on a STEP form producing a CompositeAppearance; the type is checked before the
  // children are read.
  auto* beacon = static_cast<CompositeAppearance*>(Appearance::loadNamed("beacon", 1.0f, true));
  ASSERT_NE(beacon, nullptr);
  EXPECT_EQ(beacon->getType(), APPEARANCE_STEP);
  ASSERT_EQ(beacon->getChildCount(), 3);
  EXPECT_EQ(beacon->getChild(0)->getType(), APPEARANCE_MESH);
  EXPECT_EQ(beacon->getChild(1), nullptr);
  EXPECT_EQ(beacon->getChild(2)->getReferenceCount(), 1);
  auto* spinner = static_cast<CompositeAppearance*>(Appearance::loadNamed("spinner", 1.0f, true));
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->getType(), APPEARANCE_ANIM);
  EXPECT_EQ(spinner->getChildCount(), 2);
  Appearance::release(beacon);
  Appearance::release(spinner);
}

TEST_F(AppearanceTest, ADetailReadsItsHardpointsAndExtentsAtItsScale) {
  writeAppearance("fighter", detail(true));
  Appearance* normal = Appearance::loadNamed("fighter", 1.0f, true);
  Appearance* large = Appearance::loadNamed("fighter", 3.0f, true);
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(normal->getType(), APPEARANCE_DETAIL);

  const HardpointList* hardpoints = normal->getHardpoints();
  ASSERT_NE(hardpoints, nullptr);
  EXPECT_EQ(hardpoints->getCount(), 2);
  // Starts at a value that is no valid index, so the check below proves that find wrote the
  // result.
  int32_t index = -1;
  EXPECT_TRUE(hardpoints->find("engine", &index));
  EXPECT_EQ(index, 1);
  // The detail appearance hands its list to both levels: one list, three
  // holders.
  EXPECT_EQ(hardpoints->referenceCount, 3);
  auto* levels = static_cast<CompositeAppearance*>(normal);
  EXPECT_EQ(levels->getChild(0)->getHardpoints(), hardpoints);
  EXPECT_EQ(levels->getChild(1)->getHardpoints(), hardpoints);

  // The collision volume scales like the mesh it bounds.
  const ExtentTree* small = normal->getExtents();
  const ExtentTree* big = large->getExtents();
  ASSERT_NE(small, nullptr);
  ASSERT_NE(small->root, nullptr);
  // The hull reaches 1 along each axis, so its corner lies at sqrt(3). At scale 3 the radius
  // becomes about 5.2, and plane distances and region vertices grow by the same factor.
  EXPECT_FLOAT_EQ(small->radius, std::sqrt(3.0f));
  EXPECT_FLOAT_EQ(big->radius, 3.0f * small->radius);
  EXPECT_FLOAT_EQ(big->root->distance, 3.0f * small->root->distance);
  EXPECT_FLOAT_EQ(big->regionVertices[0][0].x, 3.0f * small->regionVertices[0][0].x);
  // A point just inside the scaled box is solid, one just outside is not.
  const Vector outside(3.2f, 0.0f, 0.0f);
  const Vector in(2.9f, 0.0f, 0.0f);
  const Vector far(10.0f, 0.0f, 0.0f);
  // The scaled box has its face at x = 3, so 2.9 is inside and 3.2 outside. Both lie within the
  // sphere of radius 5.2, so the answers depend on the scaled planes and not on the sphere alone.
  // With an unscaled tree the face would be at 1 and the first segment would miss.
  EXPECT_TRUE(big->intersectSegment(&far, &in, nullptr, nullptr, nullptr));
  EXPECT_FALSE(big->intersectSegment(&far, &outside, nullptr, nullptr, nullptr));
  Appearance::release(normal);
  Appearance::release(large);
}

// Without a collision form there is a sphere but no tree, so root is null and callers must allow
// for that. The sphere is that of the near cube: sqrt(3) times the scale 2, about 3.46. The far
// cube would have given three times as much.
TEST_F(AppearanceTest, ADetailWithoutCollisionTakesItsFirstChildsSphere) {
  writeAppearance("plain", detail(false));
  Appearance* plain = Appearance::loadNamed("plain", 2.0f, true);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getHardpoints(), nullptr);
  ASSERT_NE(plain->getExtents(), nullptr);
  EXPECT_EQ(plain->getExtents()->root, nullptr);
  EXPECT_FLOAT_EQ(plain->getExtents()->radius, 2.0f * std::sqrt(3.0f));
  Appearance::release(plain);
}

// With no hooks set, the hardpoint form is skipped and the reading goes on, so the extents still
// load.
TEST_F(AppearanceTest, WithoutTheFlightsHooksHardpointsArePassedOver) {
  Appearance::setHardpointHooks(nullptr);
  writeAppearance("fighter", detail(true));
  Appearance* fighter = Appearance::loadNamed("fighter", 1.0f, true);
  ASSERT_NE(fighter, nullptr);
  EXPECT_EQ(fighter->getHardpoints(), nullptr);
  EXPECT_NE(fighter->getExtents(), nullptr);
  Appearance::release(fighter);
}

TEST_F(AppearanceTest, ANameFormNamingItselfIsFatal) {
  writeAppearance("self", AppearanceSource::nameOf("self"));
  // EXPECT_EXIT runs the load in a child process, so the fatal exit does not end the test program.
  // The pattern is a regular expression, hence the escaped parentheses.
  EXPECT_EXIT(Appearance::loadNamed("self", 1.0f, true), testing::ExitedWithCode(1),
              "Appearance::loadNamed - \\(DB\\) the NAME forms of \"self\" lead back to it");
}

// The cycle runs over two files and through a wrapper, so comparing a file with its direct target
// would not find it. The message names ring1, where the chain closes.
TEST_F(AppearanceTest, NameFormsInACycleAreFatal) {
  writeAppearance("ring1", AppearanceSource::nameOf("ring2"));
  writeAppearance("ring2", wrapper(0, AppearanceSource::nameOf("ring1")));
  EXPECT_EXIT(Appearance::loadNamed("ring1", 1.0f, true), testing::ExitedWithCode(1),
              "the NAME forms of \"ring1\" lead back to it");
}

// The inner chunk is called TEXT, so the form has no name to follow. The dot in "mesh.broken.iff"
// matches whichever path separator is used.
TEST_F(AppearanceTest, ANameFormWithoutItsChunkIsFatalNamingTheFile) {
  databuild::IffForm broken("NAME");
  broken.chunk("TEXT").str("fighter");
  write("mesh/broken.iff", broken.bytes());
  EXPECT_EXIT(Appearance::loadNamed("broken", 1.0f, true), testing::ExitedWithCode(1),
              "Appearance::create - \\(DB\\) NAME form without its NAME chunk \\(mesh.broken.iff/NAME");
}

TEST_F(AppearanceTest, FormsNestedTooDeepAreFatalNotAStackOverflow) {
  AppearanceSource nested = cube();
  // Forty wrappers exceed the limit of 32 within a single file; the remainder keeps the version in
  // the range 0 to 9.
  for (int i = 0; i < 40; ++i) nested = wrapper(i % 10, nested);
  writeAppearance("deep", nested);
  EXPECT_EXIT(Appearance::loadNamed("deep", 1.0f, true), testing::ExitedWithCode(1),
              "Appearance::create - \\(DB\\) forms nested deeper than 32 \\(mesh.deep.iff");
  // A chain of NAME forms through more files than that.
  for (int i = 0; i < 40; ++i) writeAppearance("link" + std::to_string(i), AppearanceSource::nameOf("link" + std::to_string(i + 1)));
  writeAppearance("link40", cube());
  // No name repeats here, so it is the length of the chain that stops the load, not the cycle
  // check. link0 to link31 make 32 files, and link32 is the first beyond the limit. link40 holds a
  // real mesh, so the chain would otherwise end normally.
  EXPECT_EXIT(Appearance::loadNamed("link0", 1.0f, true), testing::ExitedWithCode(1),
              "\"link32\": NAME forms lead through more than 32 files");
}

TEST_F(AppearanceTest, AMissingFileIsFatal) {
  EXPECT_EXIT(Appearance::loadNamed("absent", 1.0f, true), testing::ExitedWithCode(1),
              "Iff::Iff open file 'mesh.absent.iff' not found and not optional");
  // A null name is no error: it gives null, where a name without a file is fatal.
  EXPECT_EQ(Appearance::loadNamed(nullptr, 1.0f, true), nullptr);
}

}  // namespace
