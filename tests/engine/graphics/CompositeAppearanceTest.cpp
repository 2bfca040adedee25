// Composite appearances: the detail choice by distance, level and the far
// dot, steps, animation timing, the instance's options (clip plane,
// constant intensities, translucency, the optional-effect switch), and the
// composite files refused at load.
#include "engine/graphics/CompositeAppearance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "databuild/AppearanceWriter.h"
#include "databuild/IffWriter.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshAppear.h"
#include "engine/graphics/Object.h"
#include "game/Game.h"
#include "game/flight/HardpointList.h"
#include "host/DebugOutput.h"
#include "support/GraphicsFixture.h"

namespace {

using databuild::AppearanceSource;
using Kind = databuild::AppearanceSource::Kind;

// The low three bytes are red, green and blue, 0x80 each. The far dot's material id is built in
// the same way.
constexpr uint32_t kGrey = 0x7f808080u;

AppearanceSource cube(float half) {
  return AppearanceSource::meshOf(databuild::boxMesh("cube", {half, half, half}, kGrey));
}

AppearanceSource composite(Kind kind, int32_t children) {
  AppearanceSource source;
  source.kind = kind;
  // Child i has a half size of 1 + i, so no two children of a composite have the same shape.
  for (int32_t i = 0; i < children; ++i) source.children.push_back(cube(1.0f + float(i)));
  return source;
}

// The detail levels, the pixel format, GL::in3d and the effect switch are static, so TearDown
// restores them for the next test. Appearances made through load are held here and released once
// at the end.
class CompositeAppearanceTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // The hooks have to be in place before the first load, because loading by name relies on them
    // to make the composite kinds.
    Appearance::setCreateHook(Game::createAppearance);
    HardpointList::installHooks();
    host::startDebugCapture();
    camera.setViewport(0, 0, 639, 479);
  }
  void TearDown() override {
    for (Appearance* a : held) Appearance::release(a);
    DetailAppear::detailLevel = 0;
    DetailAppear::forcedLevel = -1;
    GL::setPixelFormat(RecordingGl::rgb565());
    GL::in3d = false;
    // The switch is a pointer, and a test may have aimed it at a local variable that is gone by
    // now.
    AppearanceInstance::setEffectSwitch(nullptr);
    GraphicsFixture::TearDown();
  }
  template <typename T>
  T* load(const std::string& name, const AppearanceSource& source) {
    // The file has to be written first, since the loader finds it by name under mesh. The cast
    // below is unchecked: T must be the class that belongs to the source's kind.
    write("mesh/" + name + ".iff", databuild::appearanceFile(source));
    auto* made = static_cast<T*>(Appearance::loadNamed(name.c_str(), 1.0f, true));
    held.push_back(made);
    return made;
  }
  // What the detail appearance shows for an object at that distance.
  Appearance* at(Appearance* appearance, float distance) {
    // The camera stands at the origin, so z alone is the distance. The result may be a child, the
    // appearance itself when it draws its own dot, or null for nothing.
    Object object(OBJECT_PLAIN, nullptr, nullptr, 0);
    object.move(0, 0, distance);
    return appearance->getVisible(&camera, &object);
  }

  Camera camera{1};
  std::vector<Appearance*> held;
};

AppearanceSource threeLevels() {
  AppearanceSource source = composite(Kind::kDetail, 3);
  // Ranges are given as plain distances and kept squared after loading: 100 becomes 10000 and 400
  // becomes 160000. Choosing a level then needs no square root.
  source.ranges = {0.0f, 100.0f, 400.0f};
  return source;
}

TEST_F(CompositeAppearanceTest, DetailLevelsFollowTheDistance) {
  auto* detail = load<DetailAppear>("detail", threeLevels());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->getRange(1), 10000.0f);
  EXPECT_EQ(detail->getRange(2), 160000.0f);
  struct Case {
    int32_t level;
    float distance;
    int32_t child;
  };
  // A range's start belongs to the farther child, so 100 gives child 1 and 399 still does. A
  // higher detail level rules out the finer children: at level 1 a distance of 50 gives child 1,
  // at level 2 it gives child 2.
  const Case cases[] = {{0, 50, 0}, {0, 100, 1}, {0, 399, 1}, {0, 500, 2}, {1, 50, 1}, {1, 500, 2}, {2, 50, 2}};
  for (const Case& c : cases) {
    DetailAppear::detailLevel = c.level;
    EXPECT_EQ(at(detail, c.distance), detail->getChild(c.child)) << c.level << " at " << c.distance;
  }
  // The loop leaves the level at 2, which would hide the effect of the forced level.
  DetailAppear::detailLevel = 0;
  DetailAppear::forcedLevel = 2;
  EXPECT_EQ(at(detail, 10), detail->getChild(2));
  // A forced level beyond the children shows nothing; it is not cut back to the last child.
  DetailAppear::forcedLevel = 7;
  EXPECT_EQ(at(detail, 10), nullptr);
}

TEST_F(CompositeAppearanceTest, TheSuperTableNeedsTheRasterizersFirstCapability) {
  AppearanceSource source = threeLevels();
  // At 200 the two tables disagree: the normal one (0, 100, 400) gives child 1, the super one (0,
  // 300, 900) gives child 0.
  source.superRanges = {0.0f, 300.0f, 900.0f};
  auto* detail = load<DetailAppear>("super", source);
  // With SUPR the default levels are 1, 2, 3.
  EXPECT_EQ(detail->getLevel(0), 1);
  EXPECT_EQ(at(detail, 200), detail->getChild(1));
  GLPixelFormat format = RecordingGl::rgb565();
  format.capabilities[0] = 1;
  // The format changes after the load and the next call already follows it, so the table is picked
  // when the appearance is asked and not when it is loaded.
  GL::setPixelFormat(format);
  EXPECT_EQ(at(detail, 200), detail->getChild(0));
  EXPECT_EQ(at(detail, 300), detail->getChild(1));
}

TEST_F(CompositeAppearanceTest, AnEmptyRangeTableIsRefilledByDoubling) {
  AppearanceSource source = threeLevels();
  source.ranges = {0.0f, 0.0f, 0.0f};
  auto* detail = load<DetailAppear>("empty", source);
  EXPECT_NE(host::debugCapture().find("DetailAppear:: empty range table for empty"), std::string::npos);
  // The refilled distances are 20, 40 and 80, kept squared as 400, 1600 and 6400. Even the first
  // entry is no longer 0.
  EXPECT_EQ(detail->getRange(0), 400.0f);
  EXPECT_EQ(detail->getRange(1), 1600.0f);
  EXPECT_EQ(detail->getRange(2), 6400.0f);
}

TEST_F(CompositeAppearanceTest, BeyondTheFarThresholdTheDetailDrawsADot) {
  AppearanceSource source = threeLevels();
  databuild::FarDotSource dot;
  dot.red = 10;
  dot.green = 20;
  dot.blue = 30;
  dot.size = 4;
  // The threshold is a squared distance, 500 * 500. Exactly 500 still shows child 2, and 501 makes
  // the detail return itself, so that its own render draws the dot.
  dot.threshold = 250000.0f;
  source.farDot = dot;
  auto* detail = load<DetailAppear>("far", source);
  ASSERT_NE(detail->getFarMaterial(), nullptr);
  // The low bytes are 0x0a, 0x14 and 0x1e, the 10, 20 and 30 given above.
  EXPECT_EQ(detail->getFarMaterial()->getId(), 0x7f0a141eu);
  EXPECT_EQ(at(detail, 500), detail->getChild(2));
  EXPECT_EQ(at(detail, 501), detail);
  Xform world;
  // Element 11 is the z of the position, so the dot lies 501 straight ahead and lands on the
  // screen centre, 319, 239.
  world.m[11] = 501.0f;
  gl.clear();
  detail->render(&camera, &world);
  ASSERT_EQ(gl.polygons.size(), 1u);
  const RecordingGl::Polygon& polygon = gl.polygons[0];
  EXPECT_EQ(polygon.polygon.flags, 0x0au);
  ASSERT_EQ(polygon.vertices.size(), 4u);
  // A dot of size 4 reaches 2 pixels to each side of the centre, and its size does not shrink with
  // distance.
  EXPECT_FLOAT_EQ(polygon.vertices[0].x, 319.0f - 2.0f);
  EXPECT_FLOAT_EQ(polygon.vertices[2].y, 239.0f + 2.0f);
  EXPECT_FLOAT_EQ(polygon.vertices[1].z, 501.0f);
  EXPECT_FLOAT_EQ(polygon.vertices[1].oow, 1.0f / 501.0f);
  // Off the screen: nothing.
  world.m[11] = -501.0f;
  detail->render(&camera, &world);
  // The count stays at 1 from the first render, so the dot behind the camera added no polygon.
  EXPECT_EQ(gl.polygons.size(), 1u);
}

// The file builder is a plain function pointer, so the lambdas in the table cannot capture
// anything. The name becomes the test's name as it stands and may not contain spaces.
struct BrokenComposite {
  const char* name;
  std::vector<uint8_t> (*file)();
  const char* message;
};

// The two flags leave a table out altogether, while the counts can make it shorter than the number
// of children. These are separate faults with separate messages. A count is ignored when its flag
// is false.
std::vector<uint8_t> detailWithout(bool ranges, bool levels, int32_t children, int32_t rangeCount, int32_t levelCount) {
  databuild::IffForm root("DETA");
  if (ranges) {
    databuild::IffChunk& chunk = root.chunk("RANG");
    for (int32_t i = 0; i < rangeCount; ++i) chunk.f32(float(i) * 10.0f);
  }
  if (levels) {
    databuild::IffChunk& chunk = root.chunk("LTAB");
    for (int32_t i = 0; i < levelCount; ++i) chunk.i32(i);
  }
  databuild::IffForm& meshes = root.form("MESH");
  for (int32_t i = 0; i < children; ++i) databuild::addAppearance(meshes, cube(1.0f));
  return root.bytes();
}

class BrokenCompositeTest : public CompositeAppearanceTest, public testing::WithParamInterface<BrokenComposite> {};

TEST_P(BrokenCompositeTest, IsRefusedAtLoad) {
  write("mesh/broken.iff", GetParam().file());
  // The exit code must be 1, so a crash by signal does not pass for a refusal. The load runs in a
  // child process, which is why nothing is added to held.
  EXPECT_EXIT(Appearance::loadNamed("broken", 1.0f, true), testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Composites, BrokenCompositeTest,
    testing::Values(
        BrokenComposite{"DetailWithoutChildren", [] { return detailWithout(true, false, 0, 2, 0); },
                        "DetailAppear::load - \\(DB\\) broken: no levels"},
        BrokenComposite{"DetailWithoutRanges", [] { return detailWithout(false, false, 2, 0, 0); }, "no chunk RANG"},
        BrokenComposite{"ShortRangeTable", [] { return detailWithout(true, false, 3, 2, 0); },
                        "a table shorter than the levels"},
        BrokenComposite{"ShortLevelTable", [] { return detailWithout(true, true, 3, 3, 1); },
                        "a table shorter than the levels"},
        BrokenComposite{"AnimWithoutRate",
                        [] {
                          databuild::IffForm root("ANIM");
                          // The file has a child but gives neither a rate nor a period, so there
                          // is no frame time to work with.
                          databuild::addAppearance(root.form("ANIM"), cube(1.0f));
                          return root.bytes();
                        },
                        "AnimAppear::load - \\(DB\\) broken: neither"}),
    [](const testing::TestParamInfo<BrokenComposite>& info) { return std::string(info.param.name); });

TEST_F(CompositeAppearanceTest, AnimationsAdvanceByTheirRateAndWrap) {
  AppearanceSource source = composite(Kind::kAnim, 4);
  source.framesPerSecond = 10.0f;
  auto* anim = load<AnimAppear>("anim", source);
  ASSERT_NE(anim, nullptr);
  EXPECT_TRUE(anim->isAnimated());
  // At 10 frames a second the period is 0.1: 0.35 holds three whole frames and leaves 0.05 in the
  // fourth.
  anim->update(0.35f);
  EXPECT_EQ(anim->getFrame(), 3);
  EXPECT_NEAR(anim->getTime(), 0.05f, 1e-5f);
  EXPECT_EQ(at(anim, 20), anim->getChild(3));
  // 0.05 + 0.06 passes one more period, and frame 4 of 4 wraps to 0.
  anim->update(0.06f);
  EXPECT_EQ(anim->getFrame(), 0);
  // A very long step does not walk frame by frame for ever.
  anim->update(1.0e9f);
  // Floats near 1e9 lie 64 apart, so taking off 0.1 at a time would change nothing and a loop
  // doing that would not end. The exact frame is lost to rounding, so the test asks only that
  // frame and time stay within bounds.
  EXPECT_GE(anim->getFrame(), 0);
  EXPECT_LT(anim->getTime(), 0.1f + 1e-5f);
  anim->reset();
  EXPECT_EQ(anim->getFrame(), 0);
  EXPECT_EQ(anim->getTime(), 0.0f);

  // "SEC " is the period itself.
  AppearanceSource slow = composite(Kind::kAnim, 2);
  slow.secondsPerFrame = 0.5f;
  EXPECT_EQ(load<AnimAppear>("slow", slow)->getSecondsPerFrame(), 0.5f);
}

TEST_F(CompositeAppearanceTest, AnAnimationWithoutChildrenOrPeriodStandsStill) {
  AppearanceSource still = composite(Kind::kAnim, 2);
  // A rate of 0 has no period, since 1 / 0 is not a usable time, so update must leave the frame
  // where it is.
  still.framesPerSecond = 0.0f;
  auto* stopped = load<AnimAppear>("still", still);
  stopped->update(5.0f);
  EXPECT_EQ(stopped->getFrame(), 0);
  auto* empty = load<AnimAppear>("none", composite(Kind::kAnim, 0));
  // Without children there is no count to wrap by, and the update must not divide by it.
  empty->update(5.0f);
  EXPECT_EQ(empty->getFrame(), 0);
  EXPECT_EQ(at(empty, 20), nullptr);
}

TEST_F(CompositeAppearanceTest, StepsHandOutOneChildPerCallUntilRestarted) {
  auto* steps = load<StepAppear>("steps", composite(Kind::kStep, 3));
  // Here getVisible changes state: each call moves on to the next child, so asking twice for one
  // picture would use up two steps.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(at(steps, 20), steps->getChild(i));
  EXPECT_EQ(at(steps, 20), nullptr);
  EXPECT_EQ(at(steps, 20), nullptr);
  // After the last child the answer stays null until this call, which goes back to child 0.
  steps->restart();
  EXPECT_EQ(at(steps, 20), steps->getChild(0));
}

// A mesh of one face: a square (or the polygon given) in the plane z = 0,
// two-sided, full bright when asked.
AppearanceSource flat(std::vector<databuild::Vec3> corners, uint32_t flags) {
  databuild::MeshSource source;
  source.name = "flat";
  source.vertices = std::move(corners);
  databuild::MeshFace face;
  // The corners are counted from source.vertices because the parameter has already been moved
  // from.
  for (int32_t i = 0; i < int32_t(source.vertices.size()); ++i) face.corners.push_back(i);
  face.material = kGrey;
  face.flags = flags | 1u;
  source.faces.push_back(face);
  return AppearanceSource::meshOf(source);
}

class InstanceTest : public CompositeAppearanceTest {
 protected:
  // The instance drawn 10 in front of the camera; what reached drawFaces.
  std::vector<RecordingGl::Face> draw(AppearanceInstance& instance, float z = 10.0f) {
    Object object(OBJECT_PLAIN, nullptr, nullptr, 0);
    object.move(0, 0, z);
    gl.clear();
    // The instance is asked first, as a culled one must not be rendered; gl was cleared above, so
    // the result is then empty.
    if (instance.getVisible(&camera, &object) != nullptr) {
      // There is no Camera::render here to open a 3d pass, so the flag is set by hand around the
      // call.
      GL::in3d = true;
      instance.render(&camera, &object.getWorld());
      GL::in3d = false;
    }
    return gl.faces;
  }
};

TEST_F(InstanceTest, AClipPlaneKeepsTheSideInFrontOfIt) {
  write("mesh/square.iff", databuild::appearanceFile(flat({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, 0)));
  write("mesh/triangle.iff", databuild::appearanceFile(flat({{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}}, 0)));
  AppearanceInstance square("square", 1.0f);
  AppearanceInstance triangle("triangle", 1.0f);
  // Unclipped: the face as it is.
  ASSERT_EQ(draw(square).size(), 1u);
  // The plane x = 0 (world), keeping x >= 0: a quad of the right half.
  square.setClipPlane(Vector(1, 0, 0), 0.0f);
  std::vector<RecordingGl::Face> faces = draw(square);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].face.count, 4);
  EXPECT_EQ(faces[0].face.flags, 0x0au);
  EXPECT_EQ(faces[0].face.normal, -1);
  // One push is for the mesh's own 4 vertices and one for the 4 of the clipped face. Both have to
  // be popped again or the rasterizer's stack would grow with every draw.
  EXPECT_EQ(gl.named("pushVertices"), (std::vector<std::string>{"pushVertices 4", "pushVertices 4"}));
  EXPECT_EQ(gl.count("popVertices"), 2);
  // A triangle with one corner kept (x >= 0.5): a triangle.
  triangle.setClipPlane(Vector(1, 0, 0), -0.5f);
  faces = draw(triangle);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].face.count, 3);
  // No corner on the kept side: nothing.
  triangle.setClipPlane(Vector(1, 0, 0), -5.0f);
  EXPECT_TRUE(draw(triangle).empty());
  triangle.clearClipPlane();
  EXPECT_EQ(draw(triangle).size(), 1u);
}

TEST_F(InstanceTest, AClipThatWouldMakeSeventeenCornersDropsTheFace) {
  std::vector<databuild::Vec3> ring;
  for (int32_t i = 0; i < 16; ++i) {
    const float angle = 6.2831853f * float(i) / 16.0f;
    ring.push_back({std::cos(angle), std::sin(angle), 0});
  }
  write("mesh/ring.iff", databuild::appearanceFile(flat(ring, 0)));
  AppearanceInstance instance("ring", 1.0f);
  // Cutting off corner 0 alone leaves 15 and adds 2.
  instance.setClipPlane(Vector(-1, 0, 0), 0.95f);
  EXPECT_TRUE(draw(instance).empty());
  // With x <= 2 nothing is cut, and all 16 corners pass unchanged.
  instance.setClipPlane(Vector(-1, 0, 0), 2.0f);
  ASSERT_EQ(draw(instance).size(), 1u);
  EXPECT_EQ(gl.faces[0].face.count, 16);
}

TEST_F(InstanceTest, ConstantIntensitiesReplaceFullBrightAndTranslucencyIsClamped) {
  write("mesh/bright.iff",
        databuild::appearanceFile(flat({{-1, -1, 1}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, kGLFaceFullBright)));
  AppearanceInstance instance("bright", 1.0f);
  instance.constantIntensity = 1;
  instance.intensity[0] = 0.25f;
  instance.intensity[1] = 0.75f;
  std::vector<RecordingGl::Face> faces = draw(instance);
  ASSERT_EQ(faces.size(), 1u);
  // The rasterizer tests full bright first: the flag must go.
  EXPECT_EQ(faces[0].face.flags & kGLFaceFullBright, 0u);
  EXPECT_NE(faces[0].face.flags & kGLFaceConstantIntensity, 0u);
  // The face's first corner lies at z = 1: the first intensity.
  EXPECT_EQ(faces[0].face.intensity, 0.25f);
  instance.translucent = 1;
  // 300 is above the byte range and comes out as 255; the -4 below comes out as 0.
  instance.translucency = 300;
  faces = draw(instance);
  EXPECT_NE(faces[0].face.flags & kGLTranslucent, 0u);
  EXPECT_EQ(faces[0].face.translucency, 255);
  instance.translucency = -4;
  EXPECT_EQ(draw(instance)[0].face.translucency, 0);
}

TEST_F(InstanceTest, AnOptionalEffectFollowsThePlayersSwitch) {
  write("mesh/square.iff", databuild::appearanceFile(flat({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, 0)));
  AppearanceInstance instance("square", 1.0f);
  instance.optionalEffect = 1;
  uint8_t on = 0;
  AppearanceInstance::setEffectSwitch(&on);
  EXPECT_TRUE(draw(instance).empty());
  // The variable changes without another call to setEffectSwitch, so the instance has to read
  // through the pointer at each draw.
  on = 1;
  EXPECT_EQ(draw(instance).size(), 1u);
  // A wireframe outlines the face instead.
  instance.wireframe = 1;
  instance.wireframeColor = 9;
  draw(instance);
  // Four corners give four edges, and the filled face must not be drawn as well.
  EXPECT_EQ(gl.count("drawLineIndexed"), 4);
  EXPECT_EQ(gl.count("drawFaces"), 0);
}

TEST_F(InstanceTest, TheWrappedAppearancesPartsAreTheInstances) {
  AppearanceSource detail = composite(Kind::kDetail, 2);
  detail.ranges = {0, 50};
  detail.hardpoints = std::vector<databuild::HardpointSource>{databuild::HardpointSource::at("gun", {1, 2, 3})};
  write("mesh/ship.iff", databuild::appearanceFile(detail));
  AppearanceInstance instance("ship", 1.0f);
  ASSERT_NE(instance.getWrapped(), nullptr);
  EXPECT_EQ(instance.getHardpoints(), instance.getWrapped()->getHardpoints());
  EXPECT_EQ(instance.getExtents(), instance.getWrapped()->getExtents());
  instance.setExtents(nullptr);
  // Setting null does not leave the instance without extents.
  EXPECT_NE(instance.getExtents(), nullptr);
  // The nearer cube, seen straight on: one face.
  EXPECT_EQ(draw(instance).size(), 1u);
}

}  // namespace
