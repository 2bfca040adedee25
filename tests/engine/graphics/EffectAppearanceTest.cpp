// The effect appearances made in code, against the recording rasterizer:
// space dust (bands, mirroring, streaks), quads (their three orientations,
// translucency, the pool), shockwaves, trail ribbons and lens flares.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "databuild/MaterialWriter.h"
#include "engine/engine/Options.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/LensFlare.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/QuadAppear.h"
#include "engine/graphics/SpaceDust.h"
#include "support/GraphicsFixture.h"
#include "support/VertexRecordingGl.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr uint32_t kWhite = databuild::colorMaterialId(255, 255, 255);

// Compares one component at a time with a tolerance of 1e-4, because the vectors have been through
// float transforms. The text passed as what is printed with a failure, so that it tells which of
// several checks broke.
void expectNear(const Vector& actual, const Vector& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class EffectAppearanceTest : public GraphicsFixture {
 protected:
  // The quad pool has to be installed before a test creates its first CQuadAppear. The viewport
  // corners are inclusive, so 639 and 479 describe a screen of 640 by 480.
  void SetUp() override {
    GraphicsFixture::SetUp();
    CQuadAppear::installPool();
    camera.setViewport(0, 0, 639, 479);
  }
  // The objects go first, while the pool still exists, since the appearances they show may be
  // quads taken from it. drawStreaks is static and would carry over into the next test, which may
  // expect points.
  void TearDown() override {
    objects.clear();
    CQuadAppear::removePool();
    SpaceDust::drawStreaks = false;
    GraphicsFixture::TearDown();
  }
  // An object at (x, y, z) drawn with the appearance.
  Object& place(Appearance* appearance, float x, float y, float z) {
    // Each object is allocated on its own, so a reference returned by place() stays valid when a
    // later call makes the vector grow.
    objects.push_back(std::make_unique<Object>(OBJECT_PLAIN, nullptr, nullptr, 0));
    Object& object = *objects.back();
    object.setAppearance(appearance);
    object.move(x, y, z);
    return object;
  }
  // Takes the same two steps as a frame: getVisible() picks what to draw, or returns null when the
  // object is culled, and the result is rendered. Earlier recordings are dropped first, so a test
  // sees one draw alone. The assertion leaves only this helper, and the calling test goes on.
  void draw(Object& object) {
    vgl.forget();
    Appearance* shown = object.getAppearance()->getVisible(&camera, &object);
    ASSERT_NE(shown, nullptr);
    shown->render(&camera, &object.getWorld());
  }

  VertexRecordingGl vgl;
  Camera camera{1};
  std::vector<std::unique_ptr<Object>> objects;
};

// ------------------------------------------------------------ space dust

TEST_F(EffectAppearanceTest, DustIsGreyerFartherFromTheCamera) {
  // The grey falls by 12 for each band, from 255: band 2 gives 255 - 24 = 231 and band 15 gives
  // 255 - 180 = 75. The pair 7.4 and 7.5 pins the edge between the first two bands.
  struct Case {
    float distance;
    int32_t band;
    int32_t grey;
  };
  // Band i from 7.5 i: at 10 units band 1, grey 243; at 119 band 15, grey 75.
  const Case cases[] = {{0.0f, 0, 255}, {7.4f, 0, 255}, {7.5f, 1, 243}, {10.0f, 1, 243},
                        {15.0f, 2, 231}, {60.0f, 8, 159}, {119.0f, 15, 75}};
  // The second argument sets the number of specks: 0.001 makes one here, and 0.5 makes 500 in the
  // next test. A single speck lets each case be checked against exactly one recorded point.
  auto* dust = new SpaceDust(&camera, 0.001f);
  Object& object = place(dust, 0.0f, 0.0f, 0.0f);
  ASSERT_EQ(dust->getCount(), 1);
  for (const Case& c : cases) {
    // bandOf() takes the squared distance, hence the product.
    EXPECT_EQ(SpaceDust::bandOf(c.distance * c.distance), c.band) << c.distance;
    // The speck is overwritten with a known place. The camera is still at the origin, so its world
    // position and its position relative to the camera are the same.
    dust->getSpecks()[0] = Vector(0.0f, c.distance, 0.0f);
    vgl.forget();
    dust->render(&camera, &object.getWorld());
    ASSERT_EQ(vgl.points.size(), 1u);
    EXPECT_EQ(vgl.points[0].pixel, GL::packRGB(c.grey, c.grey, c.grey)) << c.distance;
    expectNear(vgl.points[0].at, Vector(0.0f, c.distance, 0.0f), "relative to the camera");
  }
}

TEST_F(EffectAppearanceTest, DustStaysWithinReachOfTheCamera) {
  auto* dust = new SpaceDust(&camera, 0.5f);
  ASSERT_EQ(dust->getCount(), 500);
  // The reach is 120 units, compared as squares, with 0.01 of slack for rounding.
  for (int32_t i = 0; i < dust->getCount(); ++i)
    EXPECT_LE(dust->getSpecks()[i].lengthSquared(), 120.0f * 120.0f + 1e-2f);
  Object& object = place(dust, 0.0f, 0.0f, 0.0f);
  // A speck 130 units behind a camera that moved 20 forward comes back 110
  // ahead of it.
  camera.move(0.0f, 0.0f, 20.0f);
  // Seen from the camera at z 20 this speck is at -110 - 20 = -130, outside the reach of 120.
  dust->getSpecks()[0] = Vector(0.0f, 0.0f, -110.0f);
  vgl.forget();
  dust->render(&camera, &object.getWorld());
  // All 500 are still drawn: a speck out of reach is moved, not dropped.
  ASSERT_EQ(vgl.points.size(), 500u);
  expectNear(vgl.points[0].at, Vector(0.0f, 0.0f, 110.0f), "the mirrored speck");
  // The new place is written back to the speck in world coordinates, 20 + 110 = 130, so the next
  // frame starts from it.
  expectNear(dust->getSpecks()[0], Vector(0.0f, 0.0f, 130.0f), "its world position");
  // Drawn from the camera's position.
  EXPECT_FLOAT_EQ(vgl.transforms[0].m[11], 20.0f);
  expectNear(dust->getPreviousCamera(), Vector(0.0f, 0.0f, 20.0f), "the camera is remembered");
}

TEST_F(EffectAppearanceTest, StreaksAreHalfAUnitToFiveUnitsLong) {
  struct Case {
    float moved;
    float length;
  };
  // The streak is as long as the camera's movement since the last render, held between 0.5 and 5:
  // a move of 0.1 is raised to 0.5, 3 stays 3, and 8 is cut to 5.
  const Case cases[] = {{0.1f, 0.5f}, {3.0f, 3.0f}, {8.0f, 5.0f}};
  for (const Case& c : cases) {
    // Every case gets a new camera and new dust, both starting at the origin, so that the move
    // below is the whole movement the render sees.
    Camera eye(1);
    eye.setViewport(0, 0, 639, 479);
    auto* dust = new SpaceDust(&eye, 0.001f);
    Object& object = place(dust, 0.0f, 0.0f, 0.0f);
    dust->getSpecks()[0] = Vector(0.0f, 0.0f, 10.0f);
    eye.move(0.0f, 0.0f, c.moved);
    SpaceDust::drawStreaks = true;
    vgl.forget();
    dust->render(&eye, &object.getWorld());
    ASSERT_EQ(vgl.lines.size(), 1u) << c.moved;
    const VertexRecordingGl::Line& line = vgl.lines[0];
    // Positions are relative to the camera: after a move of 8 the speck at z 10 is 2 units ahead.
    expectNear(line.to, Vector(0.0f, 0.0f, 10.0f - c.moved), "ends where the speck is");
    // Vector::distance() yields the squared distance, so the root is needed to get a length.
    EXPECT_NEAR(std::sqrt(Vector::distance(line.from, line.to)), c.length, 1e-4f) << c.moved;
    // A camera that did not move draws a point.
    vgl.forget();
    // The first render stored the camera's position, so this one finds no movement even though
    // streaks are still switched on.
    dust->render(&eye, &object.getWorld());
    EXPECT_EQ(vgl.points.size(), 1u);
    EXPECT_TRUE(vgl.lines.empty());
  }
}

// ------------------------------------------------------------ quads

TEST_F(EffectAppearanceTest, AScreenAlignedQuadIsASquareInCameraSpace) {
  auto* quad = new CQuadAppear(int32_t(kWhite), 2.0f);
  quad->orientation = CQuadAppear::kScreenAligned;
  Object& object = place(quad, 3.0f, 4.0f, 50.0f);
  draw(object);
  ASSERT_EQ(vgl.batches.size(), 1u);
  // The size is the full side of the square: size 2 around (3, 4) spans 2 to 4 in x and 3 to 5 in
  // y. The corners already include the object's position.
  const std::vector<Vector> expected = {{2, 3, 50}, {2, 5, 50}, {4, 5, 50}, {4, 3, 50}};
  for (size_t i = 0; i < 4; ++i) expectNear(vgl.batches[0][i], expected[i], "corner");
  ASSERT_EQ(vgl.faces.size(), 1u);
  EXPECT_EQ(vgl.faces[0].face.flags, 0x0au);
  EXPECT_EQ(vgl.faces[0].face.material, quad->getMaterial());
  EXPECT_EQ(vgl.faces[0].face.normal, -1);
  EXPECT_EQ(vgl.faces[0].corners[1].u, 1.0f);
  EXPECT_EQ(vgl.faces[0].corners[1].v, 0.0f);
  EXPECT_EQ(vgl.faces[0].corners[3].v, 1.0f);
  // Pushed vertices have to be popped again once the face is drawn, and nothing may follow the
  // pop.
  EXPECT_EQ(vgl.calls.back(), "popVertices");
}

TEST_F(EffectAppearanceTest, ARolledQuadKeepsItsOwnYAxisOrStandsUpright) {
  struct Case {
    int32_t orientation;
    Vector yAxis;
  };
  // Rolled 90 degrees its own y axis is -x.
  const Case cases[] = {{CQuadAppear::kOwnYAxis, {-1, 0, 0}}, {CQuadAppear::kUpright, {0, 1, 0}}};
  for (const Case& c : cases) {
    auto* quad = new CQuadAppear(int32_t(kWhite), 4.0f);
    quad->orientation = c.orientation;
    Object& object = place(quad, 0.0f, 0.0f, 50.0f);
    object.roll(kHalfPi);
    draw(object);
    ASSERT_EQ(vgl.transforms.size(), 1u);
    // The matrix holds three rows of four, with the axes in columns: the y axis is at 1, 5 and 9,
    // the z axis at 2, 6 and 10, and the position at 3, 7 and 11.
    const Xform& used = vgl.transforms[0];
    expectNear(Vector(used.m[1], used.m[5], used.m[9]), c.yAxis, "y axis");
    // It faces the camera.
    expectNear(Vector(used.m[2], used.m[6], used.m[10]), Vector(0, 0, -1), "z axis");
    // These corners are in the quad's own space, half of size 4 from its middle, and the transform
    // does the turning. A screen-aligned quad records corners in camera space instead.
    expectNear(vgl.batches[0][2], Vector(2, 2, 0), "corner 2");
  }
}

TEST_F(EffectAppearanceTest, ATranslucentQuadSaysHowTranslucent) {
  auto* quad = new CQuadAppear(int32_t(kWhite), 2.0f);
  quad->translucent = 1;
  quad->translucency = 210;
  Object& object = place(quad, 0.0f, 0.0f, 30.0f);
  draw(object);
  ASSERT_EQ(vgl.faces.size(), 1u);
  // Translucency adds 0x20 to the 0x0a of an opaque quad, and the amount is handed on unchanged
  // with the face.
  EXPECT_EQ(vgl.faces[0].face.flags, 0x2au);
  EXPECT_EQ(vgl.faces[0].face.translucency, 210);
}

TEST_F(EffectAppearanceTest, AQuadOutOfViewIsCulledAndOneOutOfSightDrawsNothing) {
  auto* quad = new CQuadAppear(int32_t(kWhite), 2.0f);
  Object& behind = place(quad, 0.0f, 0.0f, -30.0f);
  EXPECT_EQ(quad->getVisible(&camera, &behind), nullptr);
  // A push result of 0 stands for vertices that are all out of sight. The quad ahead passes the
  // culling in draw(), so it is render() that must stop here, and it must not pop what was never
  // pushed.
  vgl.pushResult = 0;
  Object& ahead = place(new CQuadAppear(int32_t(kWhite), 2.0f), 0.0f, 0.0f, 30.0f);
  draw(ahead);
  EXPECT_EQ(vgl.count("drawFaces"), 0);
  EXPECT_EQ(vgl.count("popVertices"), 0);
}

TEST_F(EffectAppearanceTest, TheThousandAndFirstQuadIsFatal) {
  std::vector<CQuadAppear*> quads;
  for (int32_t i = 0; i < CQuadAppear::kPoolSize; ++i) quads.push_back(new CQuadAppear(int32_t(kWhite), 1.0f));
  EXPECT_EQ(CQuadAppear::poolUsedCount(), 1000);
  // EXPECT_EXIT runs the allocation in a child process, so the exit does not end the test and the
  // pool here still holds its 1000 quads.
  EXPECT_EXIT(new CQuadAppear(int32_t(kWhite), 1.0f), testing::ExitedWithCode(1), "MemoryBlockManager::alloc full");
  // No object ever held these quads. Taking one reference and releasing it drops the count to
  // zero, which destroys the quad and gives its place back to the pool.
  for (CQuadAppear* quad : quads) Appearance::release(Appearance::addRef(quad));
  EXPECT_EQ(CQuadAppear::poolUsedCount(), 0);
}

// ------------------------------------------------------------ shockwaves

TEST_F(EffectAppearanceTest, AShockwaveGrowsByItsSizeEachUpdateWhateverTheTime) {
  auto* wave = new ShockwaveAppearance(int32_t(kWhite), 10.0f);
  EXPECT_TRUE(wave->isAnimated());
  Object& object = place(wave, 0.0f, 0.0f, 100.0f);
  // The first entry is not used, since the wave is drawn once before any update. The other two
  // differ by a factor of 500 and yet both add 10.
  const float steps[] = {0.0f, 0.5f, 0.001f};
  const float sizes[] = {10.0f, 20.0f, 30.0f};
  for (int32_t i = 0; i < 3; ++i) {
    if (i > 0) object.alter(steps[i]);
    EXPECT_FLOAT_EQ(wave->getSize(), sizes[i]);
    draw(object);
    ASSERT_EQ(vgl.batches.size(), 1u);
    const float s = sizes[i];
    // The wave lies flat in the xz plane and its size is the distance from the middle to an edge,
    // so size 10 spans 20 units. For a quad the size is the whole side.
    expectNear(vgl.batches[0][0], Vector(-s, 0, s), "corner 0");
    expectNear(vgl.batches[0][2], Vector(s, 0, -s), "corner 2");
  }
  EXPECT_EQ(vgl.faces[0].face.flags, 0x0bu);
  wave->translucent = 1;
  wave->translucency = 128;
  draw(object);
  EXPECT_EQ(vgl.faces[0].face.flags, 0x2bu);
  EXPECT_EQ(vgl.faces[0].face.translucency, 128);
}

// ------------------------------------------------------------ trails

TEST_F(EffectAppearanceTest, ATrailIsARibbonForwardAlongTheObject) {
  auto* ribbon = new TrailAppearance(int32_t(kWhite), 2.0f, 30.0f);
  Object& object = place(ribbon, 0.0f, 0.0f, 40.0f);
  draw(object);
  ASSERT_EQ(vgl.batches.size(), 1u);
  // The width of 2 goes to each side of the object's axis, from y -2 to 2, and the length of 30
  // runs along its z axis.
  const std::vector<Vector> expected = {{0, 2, 0}, {0, 2, 30}, {0, -2, 30}, {0, -2, 0}};
  for (size_t i = 0; i < 4; ++i) expectNear(vgl.batches[0][i], expected[i], "point");
  ASSERT_EQ(vgl.faces.size(), 1u);
  const std::vector<GLCorner>& corners = vgl.faces[0].corners;
  // The face starts at vertex 1 and comes round to vertex 0 last, so a corner's index is not its
  // vertex's index.
  EXPECT_EQ(corners[0].vertex, 1);
  EXPECT_EQ(corners[1].vertex, 2);
  EXPECT_EQ(corners[2].vertex, 3);
  EXPECT_EQ(corners[3].vertex, 0);
  EXPECT_EQ(corners[2].u, 1.0f);
  EXPECT_EQ(corners[2].v, 1.0f);
  EXPECT_EQ(vgl.faces[0].face.flags, 0x0au);
  // Its sphere is centred half way along: behind the camera by more than
  // its length it is culled, just behind it is not.
  Object& near = place(new TrailAppearance(int32_t(kWhite), 2.0f, 30.0f), 0.0f, 0.0f, -20.0f);
  // From z -20 the ribbon runs to 10, past the camera, with its centre at -5. From -70 it ends at
  // -40, wholly behind.
  EXPECT_NE(near.getAppearance()->getVisible(&camera, &near), nullptr);
  Object& far = place(new TrailAppearance(int32_t(kWhite), 2.0f, 30.0f), 0.0f, 0.0f, -70.0f);
  EXPECT_EQ(far.getAppearance()->getVisible(&camera, &far), nullptr);
}

// ------------------------------------------------------------ lens flares

// The binding with a geometry-keeping stand-in as the plug-in, so that the
// screen has its size.
VertexRecordingGl* liveGl = nullptr;
void initGl(const GLServices*) {}
GL* createGl() { return liveGl = new VertexRecordingGl; }
// liveGl is cleared before the object goes, so that it never points at a deleted one. The cast
// gives back the type that createGl() allocated.
void destroyGl(GL* gl) {
  if (gl == liveGl) liveGl = nullptr;
  delete static_cast<VertexRecordingGl*>(gl);
}
const GL::PluginEntries kEntries = {initGl, createGl, destroyGl};

class LensFlareTest : public DataFileFixture {
 protected:
  // The order matters: the test plug-in must be in place before GL::setup(), which creates the
  // rasterizer through it, and the screen size for the viewport can be read only after that. The
  // two LensFlare switches are static, so each test sets them afresh.
  void SetUp() override {
    DataFileFixture::SetUp();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    platformOptions.rasterMajor = 2;
    GL::setTestPlugin(&kEntries);
    GL::setup();
    ASSERT_NE(liveGl, nullptr);
    camera.setViewport(0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
    LensFlare::suppressed = false;
    LensFlare::enabled = true;
  }
  void TearDown() override {
    DataFileFixture::TearDown();
    GL::setTestPlugin(nullptr);
  }
  // A light whose projection lands at screen x (y at the centre), 100 ahead.
  Vector lightAt(float screenX) {
    const float depth = 100.0f;
    // The projection solved for x: screen x is the centre plus x times the projection factor over
    // the depth. A light at the centre gets x 0, and one a full factor to the right gets x 100,
    // equal to its depth.
    return Vector(depth * (screenX - float(camera.getCenterX())) / camera.getProjection()[2], 0.0f, depth);
  }

  Camera camera{1};
};

TEST_F(LensFlareTest, ElevenSpritesLieOnTheLineThroughTheScreenCentre) {
  LensFlare flare(GL_CONTROL_SPRITE, new (MM_HERE) GLSpriteControl);
  Object light(OBJECT_PLAIN, nullptr, nullptr, 0);
  light.move(0.0f, 0.0f, 100.0f);
  ASSERT_EQ(flare.getVisible(&camera, &light), &flare);
  liveGl->forget();
  flare.render(&camera, &light.getWorld());
  // A light at the centre puts every sprite there.
  ASSERT_EQ(liveGl->sprites.size(), 11u);
  // With the light at the centre the line shrinks to a point, so this test pins the order, choice,
  // half size and colour of the sprites but not their spacing.
  const int32_t choices[] = {2, 0, 3, 0, 1, 0, 2, 3, 0, 2, 1};
  const int32_t halves[] = {40, 20, 20, 60, 40, 60, 20, 20, 80, 20, 40};
  for (size_t i = 0; i < 11; ++i) {
    EXPECT_EQ(liveGl->sprites[i].choice, choices[i]) << i;
    EXPECT_EQ(liveGl->sprites[i].half, halves[i]) << i;
    EXPECT_EQ(liveGl->sprites[i].x, camera.getCenterX()) << i;
    EXPECT_EQ(liveGl->sprites[i].color, GL::packRGB(255, 255, 255));
  }
}

TEST_F(LensFlareTest, ALightAQuarterScreenOffTheLeftDrawsNothing) {
  const int32_t quarter = GL::getScreenWidth() / 4;
  struct Case {
    float screenX;  // truncated toward zero
    bool drawn;
  };
  // On a screen 640 wide the quarter is 160: -160.5 truncates to -160 and is already too far out,
  // while -158.5 truncates to -158 and is still drawn. The half pixels keep float rounding from
  // tipping a case over.
  const Case cases[] = {{float(-quarter) - 0.5f, false}, {float(-quarter) + 1.5f, true}};
  for (const Case& c : cases) {
    LensFlare flare(GL_CONTROL_SPRITE, new (MM_HERE) GLSpriteControl);
    Object light(OBJECT_PLAIN, nullptr, nullptr, 0);
    const Vector at = lightAt(c.screenX);
    light.move(at.x, at.y, at.z);
    liveGl->forget();
    // render() is called without getVisible(), so the limit has to be enforced by render() itself.
    flare.render(&camera, &light.getWorld());
    if (!c.drawn) {
      EXPECT_TRUE(liveGl->sprites.empty()) << c.screenX;
      continue;
    }
    // The sprites on the light's side fall on screen, those across the
    // centre beyond its right edge do not.
    EXPECT_GT(liveGl->sprites.size(), 0u) << c.screenX;
    EXPECT_LT(liveGl->sprites.size(), 11u) << c.screenX;
    for (const GLSpriteControl& sprite : liveGl->sprites) {
      EXPECT_GE(sprite.x, 0);
      EXPECT_LT(sprite.x, GL::getScreenWidth());
    }
  }
}

TEST_F(LensFlareTest, ASuppressedOrSwitchedOffFlareIsNotShown) {
  LensFlare flare(GL_CONTROL_SPRITE, new (MM_HERE) GLSpriteControl);
  LensFlare other(GL_CONTROL_FOG, new (MM_HERE) GLSpriteControl);
  Object light(OBJECT_PLAIN, nullptr, nullptr, 0);
  light.move(0.0f, 0.0f, 100.0f);
  // Suppression hides only the flare with the sprite code. The one with the fog code stays
  // visible, which is why two flares are needed.
  LensFlare::suppressed = true;
  EXPECT_EQ(flare.getVisible(&camera, &light), nullptr);
  EXPECT_EQ(other.getVisible(&camera, &light), &other);
  LensFlare::suppressed = false;
  LensFlare::setEnabled(false);
  EXPECT_EQ(flare.getVisible(&camera, &light), nullptr);
  LensFlare::setEnabled(true);
  EXPECT_EQ(flare.getVisible(&camera, &light), &flare);
  // Only the sprite code draws.
  liveGl->forget();
  other.render(&camera, &light.getWorld());
  EXPECT_TRUE(liveGl->sprites.empty());
  EXPECT_EQ(liveGl->count("control"), 0);
}

}  // namespace
