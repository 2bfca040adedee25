/*
 * Checks an ExtentTree in two halves: its sphere through hitsSegment, and its partition of split
 * planes and leaves through intersectSegment. The partitions are described as a CollisionSource,
 * written to an in-memory IFF image by the databuild writer and read back by ExtentTree::load, so
 * writer and loader are tested against each other. The fixture does that round trip and keeps the
 * latest tree alive. The broken forms are written chunk by chunk instead, and load must end the
 * process with the message that belongs to each.
 */
#include "engine/graphics/ExtentTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "databuild/ExtentTreeWriter.h"
#include "engine/engine/Iff.h"
#include "support/GraphicsFixture.h"

namespace {

using databuild::CollisionSource;
using databuild::ExtentNodeSource;
using databuild::Vec3;

constexpr int32_t kSolid = ExtentNodeSource::kSolid;
constexpr int32_t kEmpty = ExtentNodeSource::kEmpty;

// One plane z = 0, front (z > 0) solid, back empty, as the examples have it.
std::unique_ptr<ExtentNodeSource> zPlane() {
  // The empty child goes in before the solid one, so split takes the back before the front. Leaf
  // number 7 is what SegmentsAgainstOneSplitPlane expects to get back.
  return ExtentNodeSource::split({0, 0, 1}, 0.0f, ExtentNodeSource::leaf(kEmpty), ExtentNodeSource::leaf(kSolid, 7));
}

class ExtentTreeTest : public GraphicsFixture {
 protected:
  // A tree loaded from the FORM COLL of the collision description.
  ExtentTree& load(const CollisionSource& collision) {
    databuild::IffForm root("TEST");
    databuild::addCollision(root, collision);
    Iff& image = readImage(root.bytes());
    image.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter);
    image.seek(iffTag("COLL"), Iff::kFormOnly | Iff::kEnter);
    // The new tree replaces the one from an earlier call, so a reference returned before dangles
    // from here on. A test that loads twice has to finish with its first tree before the second
    // load.
    tree = std::make_unique<ExtentTree>();
    tree->load(image);
    return *tree;
  }
  ExtentTree& loadRoot(std::unique_ptr<ExtentNodeSource> root) {
    CollisionSource collision;
    collision.center = Vec3{0, 0, 0};
    // A small dummy: the partition tests use points far outside radius 1 and still expect hits, so
    // intersectSegment must not cull against the sphere.
    collision.radius = 1.0f;
    collision.root = std::move(root);
    return load(collision);
  }

  std::unique_ptr<ExtentTree> tree;
};

TEST_F(ExtentTreeTest, SegmentsAgainstTheSphere) {
  const ExtentTree sphere(nullptr, 10.0f);
  struct Case {
    Vector a;
    Vector b;
    float extra;
    bool hits;
    Vector at;
  };
  // The expected point is where the segment first touches the ball, or its start when that is
  // already inside. With the extra radius, 10 + 2 gives 12 and the line passes 11 from the centre,
  // so it enters at z = -sqrt(144 - 121), about -4.8. Without the extra it misses, because 11 >
  // 10.
  const Case cases[] = {
      {{0, 0, -20}, {0, 0, 20}, 0.0f, true, {0, 0, -10}},    // enters at the near side
      {{0, 0, -20}, {0, 0, -15}, 0.0f, false, {}},           // stops short
      {{0, 0, 5}, {0, 0, 50}, 0.0f, true, {0, 0, 5}},        // starts inside
      {{0, 0, 20}, {0, 0, 40}, 0.0f, false, {}},             // moves away
      {{0, 11, -20}, {0, 11, 20}, 0.0f, false, {}},          // passes by
      {{0, 11, -20}, {0, 11, 20}, 2.0f, true, {0, 11, -std::sqrt(144.0f - 121.0f)}},  // the extra radius
      {{0, 0, -20}, {0, 0, -5}, 0.0f, true, {0, 0, -10}},    // ends inside
      {{3, 4, 0}, {3, 4, 0}, 0.0f, true, {3, 4, 0}},         // a point inside
      {{30, 0, 0}, {30, 0, 0}, 0.0f, false, {}},             // a point outside
  };
  for (const Case& c : cases) {
    // 99 matches no expected coordinate, so a hit that is reported but not written fails the
    // comparisons below.
    Vector hit(99, 99, 99);
    EXPECT_EQ(sphere.hitsSegment(&c.a, &c.b, c.extra, &hit), c.hits) << c.a.z << " " << c.b.z;
    EXPECT_EQ(sphere.hitsSegment(&c.a, &c.b, c.extra, nullptr), c.hits);
    if (!c.hits) continue;
    EXPECT_NEAR(hit.x, c.at.x, 1e-4f);
    EXPECT_NEAR(hit.y, c.at.y, 1e-4f);
    EXPECT_NEAR(hit.z, c.at.z, 1e-4f);
  }
}

TEST_F(ExtentTreeTest, AGrazingSegmentNeverGivesANotANumberHitPoint) {
  // The closest approach lies inside, yet the rounded discriminant of the
  // entry point is below 0 (found by search): the square root must not see it.
  const ExtentTree sphere(nullptr, 1.0f);
  // The segment is about 5678 long and passes some 0.95 from the centre. The entry point hangs on
  // the small rest 1 - 0.9, which float arithmetic loses beside terms the size of the squared
  // length, about 32 million.
  const Vector a(-2602.60425f, 0.935811281f, -0.160575479f);
  const Vector b(3075.66284f, 0.932031929f, -0.1610277f);
  Vector hit;
  ASSERT_TRUE(sphere.hitsSegment(&a, &b, 0.0f, &hit));
  EXPECT_TRUE(std::isfinite(hit.x) && std::isfinite(hit.y) && std::isfinite(hit.z));
  // Finite alone would accept a point anywhere along the segment. An entry point has a squared
  // length near 1, and 1.5 leaves room for rounding.
  EXPECT_LT(hit.lengthSquared(), 1.5f);
}

TEST_F(ExtentTreeTest, SegmentsAgainstOneSplitPlane) {
  ExtentTree& plane = loadRoot(zPlane());
  ASSERT_NE(plane.root, nullptr);
  struct Case {
    Vector a;
    Vector b;
    bool hits;
    Vector at;
  };
  // A point on the plane counts as empty until the segment goes on into z > 0: lying in the plane
  // misses, while starting on it and rising hits at the start. A segment that begins in the solid
  // hits at its own start, whichever way it goes.
  const Case cases[] = {
      {{0, 0, -5}, {0, 0, 5}, true, {0, 0, 0}},     // crosses into the solid side
      {{0, 0, 5}, {0, 0, -5}, true, {0, 0, 5}},     // starts in it
      {{-5, 0, 0}, {5, 0, 0}, false, {}},           // lies in the plane
      {{0, 0, -5}, {0, 0, -1}, false, {}},          // stays in the empty side
      {{1, 2, 3}, {4, 5, 6}, true, {1, 2, 3}},      // wholly solid
      {{0, 0, 0}, {0, 0, 4}, true, {0, 0, 0}},      // leaves the plane into the solid
  };
  for (const Case& c : cases) {
    Vector hit(99, 99, 99);
    Vector normal;
    int32_t leaf = -1;
    EXPECT_EQ(plane.intersectSegment(&c.a, &c.b, &hit, &leaf, &normal), c.hits) << c.a.x << c.a.z;
    if (!c.hits) continue;
    EXPECT_NEAR(hit.x, c.at.x, 1e-5f);
    EXPECT_NEAR(hit.y, c.at.y, 1e-5f);
    EXPECT_NEAR(hit.z, c.at.z, 1e-5f);
    EXPECT_EQ(leaf, 7);
    // The normal is the plane's own, pointing to the front, even for a segment that starts in the
    // solid and goes down; it is not turned against the segment.
    EXPECT_EQ(normal.z, 1.0f);
  }
}

TEST_F(ExtentTreeTest, ASphereOnlyTreeHasNoPartitionToHit) {
  CollisionSource collision;
  collision.center = Vec3{1, 2, 3};
  collision.radius = 4.0f;
  ExtentTree& sphere = load(collision);
  EXPECT_EQ(sphere.root, nullptr);
  EXPECT_EQ(sphere.center.y, 2.0f);
  EXPECT_EQ(sphere.radius, 4.0f);
  const Vector a(0, 0, -10), b(0, 0, 10);
  // The three results are optional. Without a partition there is no solid to find, although the
  // same segment does hit the sphere: it passes sqrt(1 + 4), about 2.2, from the centre, within
  // the radius of 4.
  EXPECT_FALSE(sphere.intersectSegment(&a, &b, nullptr, nullptr, nullptr));
  EXPECT_TRUE(sphere.hitsSegment(&a, &b, 0.0f, nullptr));
  // Without SPHR the sphere is zero.
  ExtentTree& none = load(CollisionSource{});
  EXPECT_EQ(none.radius, 0.0f);
}

TEST_F(ExtentTreeTest, ARootThatIsALeafAnswersWithAZeroNormal) {
  ExtentTree& solid = loadRoot(ExtentNodeSource::leaf(kSolid, 3));
  const Vector a(1, 1, 1), b(2, 2, 2);
  Vector hit;
  // A nonzero start value proves that the normal is cleared: with no plane crossed there is none
  // to report.
  Vector normal(9, 9, 9);
  int32_t leaf = 0;
  ASSERT_TRUE(solid.intersectSegment(&a, &b, &hit, &leaf, &normal));
  EXPECT_EQ(hit.x, 1.0f);
  EXPECT_EQ(leaf, 3);
  EXPECT_EQ(normal.lengthSquared(), 0.0f);
  // A kind other than 0 and 1 is an empty leaf and reads no children.
  ExtentTree& empty = loadRoot(ExtentNodeSource::leaf(2));
  EXPECT_FALSE(empty.intersectSegment(&a, &b, &hit, &leaf, &normal));
}

TEST_F(ExtentTreeTest, ATreeFromAMeshTellsInsideFromOutside) {
  // The L prism is not convex: its partition cuts faces.
  const databuild::MeshSource prism = databuild::lPrismMesh("prism", 2.0f, 0);
  ExtentTree& tree = load(databuild::collisionFromMesh(prism));
  ASSERT_NE(tree.root, nullptr);
  ASSERT_EQ(tree.regionCount, 1);
  // The region holds the mesh as it was before the partition cut its faces: 6 corners at both ends
  // make 12 vertices.
  EXPECT_EQ(tree.regionVertexCounts[0], 12);
  // Two ends of 2 + 2 triangles and 6 sides of 2 make 20 triangles, so 60 indices.
  EXPECT_EQ(tree.regionIndexCounts[0], 3 * (2 + 2 + 2 + 2 + 6 * 2));
  // The L covers x, y in [-2, 2] x [-2, 0] and [-2, 0] x [0, 2], z in [-1, 1].
  struct Case {
    Vector point;
    bool inside;
  };
  const Case cases[] = {{{-1, -1, 0}, true}, {{1, -1, 0.5f}, true}, {{-1, 1, -0.5f}, true},
                        {{1, 1, 0}, false},  {{3, 0, 0}, false},     {{0, -1, 1.5f}, false}};
  const Vector outside(50, 50, 50);
  for (const Case& c : cases) {
    Vector hit;
    const bool reached = tree.intersectSegment(&c.point, &outside, &hit, nullptr, nullptr);
    // A segment from a solid point hits at its start; from an empty one it
    // reaches no solid on its way out (away from the shape).
    EXPECT_EQ(reached && hit.x == c.point.x && hit.y == c.point.y && hit.z == c.point.z, c.inside)
        << c.point.x << " " << c.point.y << " " << c.point.z;
  }
  const Vector from(-10, -1, 0), to(10, -1, 0);
  Vector hit;
  ASSERT_TRUE(tree.intersectSegment(&from, &to, &hit, nullptr, nullptr));
  EXPECT_NEAR(hit.x, -2.0f, 1e-5f);
}

TEST_F(ExtentTreeTest, ScalingScalesEverythingInObjectSpace) {
  CollisionSource collision = databuild::collisionFromMesh(databuild::boxMesh("box", {1, 2, 3}, 0));
  ExtentTree& box = load(collision);
  const float radius = box.radius;
  const float distance = box.root->distance;
  const Vector vertex = box.regionVertices[0][5];
  box.scale(2.0f);
  EXPECT_FLOAT_EQ(box.radius, 2.0f * radius);
  EXPECT_FLOAT_EQ(box.root->distance, 2.0f * distance);
  EXPECT_FLOAT_EQ(box.root->outline[0].x, 2.0f);
  EXPECT_FLOAT_EQ(box.regionVertices[0][5].z, 2.0f * vertex.z);
  const Vector a(-10, 0, 0), b(10, 0, 0);
  Vector hit;
  ASSERT_TRUE(box.intersectSegment(&a, &b, &hit, nullptr, nullptr));
  // The sizes {1, 2, 3} are measured from the centre, so the face lay at x = -1 and moves to -2.
  EXPECT_FLOAT_EQ(hit.x, -2.0f);
}

// ------------------------------------------------------------ broken forms

struct BrokenCase {
  const char* name;
  void (*fill)(databuild::IffForm& coll);
  // Becomes the tail of a regular expression, so characters special to one would need escaping.
  const char* message;
};
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

// A node's DATA is a kind, three floats for the plane normal, its distance and one more integer: 6
// values of 4 bytes, hence the 24. Kind 0 is a split that needs FRNT and BACK, kind 1 a leaf.
// Where a case is about the regions, the tree before them is one valid leaf, so the reader gets as
// far as the fault.
const BrokenCase kBrokenCases[] = {
    {"ShortSphere", [](databuild::IffForm& coll) { coll.chunk("SPHR").f32(1).f32(2).f32(3); }, "SPHR is not 16 bytes"},
    {"NegativeRadius",
     [](databuild::IffForm& coll) { coll.chunk("SPHR").f32(0).f32(0).f32(0).f32(-1); },
     "the sphere is not finite or its radius is negative"},
    {"NotANumberCentre",
     [](databuild::IffForm& coll) {
       coll.chunk("SPHR").f32(std::numeric_limits<float>::quiet_NaN()).f32(0).f32(0).f32(1);
     },
     "the sphere is not finite"},
    {"InfiniteRadius",
     [](databuild::IffForm& coll) {
       coll.chunk("SPHR").f32(0).f32(0).f32(0).f32(std::numeric_limits<float>::infinity());
     },
     "the sphere is not finite"},
    {"NoTree", [](databuild::IffForm& coll) { coll.form("EXTN").form("REGN"); }, "EXTN without its FORM TREE"},
    {"NoRegions",
     [](databuild::IffForm& coll) {
       coll.form("EXTN").form("TREE").chunk("DATA").i32(1).f32(0).f32(0).f32(0).f32(0).i32(0);
     },
     "EXTN without its FORM REGN"},
    {"ShortData",
     [](databuild::IffForm& coll) { coll.form("EXTN").form("TREE").chunk("DATA").i32(1).f32(0); },
     "DATA is not 24 bytes"},
    {"SplitWithoutBack",
     [](databuild::IffForm& coll) {
       databuild::IffForm& tree = coll.form("EXTN").form("TREE");
       tree.chunk("DATA").i32(0).f32(0).f32(0).f32(1).f32(0).i32(0);
       tree.form("FRNT").chunk("DATA").i32(1).f32(0).f32(0).f32(0).f32(0).i32(0);
     },
     "a split node without its FORM BACK"},
    {"NotANumberPlane",
     [](databuild::IffForm& coll) {
       databuild::IffForm& tree = coll.form("EXTN").form("TREE");
       tree.chunk("DATA").i32(0).f32(std::numeric_limits<float>::quiet_NaN()).f32(0).f32(1).f32(0).i32(0);
     },
     "a split plane is not finite"},
    {"TooManyRegionVertices",
     [](databuild::IffForm& coll) {
       databuild::IffForm& extn = coll.form("EXTN");
       extn.form("TREE").chunk("DATA").i32(1).f32(0).f32(0).f32(0).f32(0).i32(0);
       databuild::IffChunk& vertices = extn.form("REGN").form("BLCK").chunk("VERT");
       // 768 floats are 256 vertices, one more than the limit.
       for (int i = 0; i < 256 * 3; ++i) vertices.f32(float(i));
     },
     "a region of more than 255 vertices"},
    {"IndexPastItsRegion",
     [](databuild::IffForm& coll) {
       databuild::IffForm& extn = coll.form("EXTN");
       extn.form("TREE").chunk("DATA").i32(1).f32(0).f32(0).f32(0).f32(0).i32(0);
       databuild::IffForm& block = extn.form("REGN").form("BLCK");
       block.chunk("VERT").f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(0).f32(1).f32(0);
       // Three vertices allow the indices 0 to 2, so 3 is the first one past the end.
       block.chunk("INDX").u8(0).u8(1).u8(3);
     },
     "an INDX entry past its region's vertices"},
    {"RegionWithoutIndices",
     [](databuild::IffForm& coll) {
       databuild::IffForm& extn = coll.form("EXTN");
       extn.form("TREE").chunk("DATA").i32(1).f32(0).f32(0).f32(0).f32(0).i32(0);
       extn.form("REGN").form("BLCK").chunk("VERT").f32(0).f32(0).f32(0);
     },
     "a region without its INDX"},
    {"BrokenVertices",
     [](databuild::IffForm& coll) {
       databuild::IffForm& extn = coll.form("EXTN");
       extn.form("TREE").chunk("DATA").i32(1).f32(0).f32(0).f32(0).f32(0).i32(0);
       // Two floats are 8 bytes, and a vertex takes 12.
       extn.form("REGN").form("BLCK").chunk("VERT").f32(0).f32(0);
     },
     "a region's VERT is not a whole number of vertices"},
};

class BrokenExtentTreeTest : public ExtentTreeTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenExtentTreeTest, IsAFatalReport) {
  databuild::IffForm root("TEST");
  GetParam().fill(root.form("COLL"));
  Iff& image = readImage(root.bytes());
  image.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter);
  image.seek(iffTag("COLL"), Iff::kFormOnly | Iff::kEnter);
  ExtentTree loaded;
  // load runs in the child process that EXPECT_EXIT starts, so its exit does not end the test
  // program. The parentheses of (DB) are escaped because the text is a regular expression.
  EXPECT_EXIT(loaded.load(image), testing::ExitedWithCode(1),
              std::string("ExtentTree::load - \\(DB\\) ") + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Forms, BrokenExtentTreeTest, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

TEST_F(ExtentTreeTest, ATreeDeeperThanTheLimitIsRefusedNotAStackOverflow) {
  // A chain of split nodes, each with an empty back: deeper than allowed.
  std::unique_ptr<ExtentNodeSource> node = ExtentNodeSource::leaf(kSolid);
  // Each turn puts a split above the chain so far, with the chain as its front. 64 splits and the
  // leaf make 65 levels.
  for (int i = 0; i < ExtentTree::kMaxDepth; ++i)
    node = ExtentNodeSource::split({0, 0, 1}, float(i), ExtentNodeSource::leaf(kEmpty), std::move(node));
  EXPECT_EXIT(loadRoot(std::move(node)), testing::ExitedWithCode(1), "the tree is deeper than 64 levels");
  // One level less is fine.
  node = ExtentNodeSource::leaf(kSolid);
  // 63 splits and the leaf make 64 levels, the deepest tree allowed.
  for (int i = 0; i < ExtentTree::kMaxDepth - 1; ++i)
    node = ExtentNodeSource::split({0, 0, 1}, float(i), ExtentNodeSource::leaf(kEmpty), std::move(node));
  ExtentTree& deep = loadRoot(std::move(node));
  // The planes lie at z = 0 to 62 with the solid in front of them all, so the segment has to pass
  // the whole chain to reach it.
  const Vector a(0, 0, -100), b(0, 0, 100);
  EXPECT_TRUE(deep.intersectSegment(&a, &b, nullptr, nullptr, nullptr));
}

}  // namespace
