// The plug-in's 3D stage on its own: batches and their limits, lighting by
// every kind of light, face building with outcodes, clipping and
// projection, and the statistics block it counts into. The camera looks
// along +z from the origin over a 640 x 480 viewport.
#include "platform/win95/gl_accel/Stage3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"

namespace {

constexpr float kWhite[4] = {1, 1, 1, 1};

class Stage3dTest : public testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::install();
    PerThreadData::create();
    camera = std::make_unique<Camera>(1);
    camera->setViewport(0, 0, 639, 479);
    stage = std::make_unique<Stage3d>();
    stage->setCamera(camera.get());
    stage->setTransform(&Xform::identity);
  }
  void TearDown() override {
    stage.reset();
    camera.reset();
  }

  // A batch of the points (kept by the fixture) with one normal per point.
  int32_t push(std::vector<Vector> batchPoints, Vector normal = Vector(0, 0, -1)) {
    batches.push_back(std::move(batchPoints));
    normals.emplace_back(batches.back().size(), normal);
    return stage->pushVertices(batches.back().data(), int32_t(batches.back().size()), normals.back().data(),
                               int32_t(normals.back().size()));
  }
  // A face over the vertices 0..n-1 of the top batch.
  GLFace face(int32_t n, uint32_t flags = 0) {
    corners.assign(size_t(n), GLCorner{});
    for (int32_t i = 0; i < n; ++i) corners[size_t(i)] = GLCorner{i, i, float(i), float(i) * 2.0f, 0};
    return GLFace{nullptr, corners.data(), n, 0, flags, 0, 0.0f};
  }
  // The colour of the first corner of the face (null when dropped).
  const GLVertex* build(const GLFace& f, int32_t* count = nullptr) {
    int32_t n = 0;
    const GLVertex* v = stage->buildFace(f, true, &n);
    if (count != nullptr) *count = n;
    return v;
  }
  void lights(std::vector<Light*> list) {
    lightList = std::move(list);
    stage->setLights(lightList.data(), int32_t(lightList.size()));
  }
  int32_t stat(int32_t word) const { return camera->getStatistic(word); }

  std::unique_ptr<Camera> camera;
  std::unique_ptr<Stage3d> stage;
  std::vector<std::vector<Vector>> batches;
  std::vector<std::vector<Vector>> normals;
  std::vector<GLCorner> corners;
  std::vector<Light*> lightList;
};

const std::vector<Vector> kTriangle = {{-1, 1, 10}, {1, 1, 10}, {1, -1, 10}};

TEST_F(Stage3dTest, ABatchWhollyOutOfViewIsNotPushed) {
  EXPECT_EQ(push({{0, 0, -5}, {1, 0, -6}, {0, 1, -7}}), 0);
  EXPECT_EQ(stage->openBatches(), 0);
  EXPECT_EQ(stage->usedVertices(), 0);
  EXPECT_EQ(push(kTriangle), 1);
  EXPECT_EQ(push(kTriangle), 1 | (1 << 8));
  EXPECT_EQ(stage->openBatches(), 2);
  EXPECT_EQ(stat(Camera::kStatVerticesTransformed), 9);
  EXPECT_EQ(stat(Camera::kStatTransformsCombined), 1);
  stage->popVertices();
  stage->popVertices();
  EXPECT_EQ(stage->usedVertices(), 0);
  // A pop without a batch does nothing.
  stage->popVertices();
  EXPECT_EQ(stage->openBatches(), 0);
}

TEST_F(Stage3dTest, BatchesBeyondTheSharedBuffersAreRefused) {
  std::vector<Vector> many(2000, Vector(0, 0, 10));
  EXPECT_EQ(push(many) & 0xff, 1);
  // 2000 + 1073 > 3072.
  EXPECT_EQ(push(std::vector<Vector>(1073, Vector(0, 0, 10))), 0);
  EXPECT_EQ(push(std::vector<Vector>(1072, Vector(0, 0, 10))) & 0xff, 1);
  EXPECT_EQ(stage->usedVertices(), Stage3d::kMaxVertices);
  stage->popVertices();
  stage->popVertices();
  for (int32_t i = 0; i < Stage3d::kMaxBatches; ++i) EXPECT_EQ(push(kTriangle) & 0xff, 1);
  EXPECT_EQ(push(kTriangle), 0);
  EXPECT_EQ(stage->openBatches(), Stage3d::kMaxBatches);
}

TEST_F(Stage3dTest, LightsOfEveryKind) {
  Light ambient(Light::kAmbient);
  const float grey[4] = {0.2f, 0.2f, 0.2f, 0.2f};
  ambient.setColor(grey);
  // A directional light shining along +z onto faces whose normal is -z.
  Light direct(Light::kDirectional, kWhite, 0.0f);
  // Along the surface: t = 0.
  Light grazing(Light::kDirectional, kWhite, 0.0f);
  grazing.yaw(1.5707964f);

  struct Case {
    const char* name;
    std::vector<Light*> lights;
    Vector normal;
    float expected;
  };
  const Vector tilted(0, std::sqrt(1 - 0.81f), -0.9f);
  const std::vector<Case> cases = {
      {"ambient", {&ambient}, Vector(0, 0, -1), 0.2f},
      {"direct", {&direct}, Vector(0, 0, -1), 1.0f},
      {"direct at t = 0.9", {&direct}, tilted, 0.9f},
      {"ambient and direct clamp at 1", {&ambient, &direct}, tilted, 1.0f},
      {"along the surface", {&grazing}, Vector(0, 0, -1), 0.0f},
      {"from behind", {&direct}, Vector(0, 0, 1), 0.0f},
  };
  for (const Case& c : cases) {
    batches.clear();
    normals.clear();
    ASSERT_EQ(push(kTriangle, c.normal) & 0xff, 1);
    lights(c.lights);
    const GLVertex* v = build(face(3));
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_NEAR(v[0].r, c.expected, 1e-5f) << c.name;
    EXPECT_NEAR(v[2].b, c.expected, 1e-5f) << c.name;
    stage->popVertices();
  }
}

TEST_F(Stage3dTest, APointLightLightsWithinItsRangeOnly) {
  Light lamp(Light::kPointPerVertex, kWhite, 100.0f);
  lamp.setAttenuation(0.5f, 0.01f, 0.0001f);
  lamp.move(0, 0, -89);
  // Vertices at distance 99 and 101 from the lamp, normals toward it.
  ASSERT_EQ(push({{0, 0, 10}, {0, 0, 12}, {0.5f, 0.5f, 11}}), 1);
  lights({&lamp});
  GLFace f = face(3);
  const GLVertex* v = build(f);
  ASSERT_NE(v, nullptr);
  const float expected = 1.0f / (99.0f * 99.0f * 0.0001f + 99.0f * 0.01f + 0.5f);
  EXPECT_NEAR(v[0].g, expected, 1e-5f);
  EXPECT_EQ(v[1].g, 0.0f);
  EXPECT_EQ(stage->usedLightSlots(), 1);
  stage->popVertices();

  // Lit as a whole: the direction and attenuation of the object's centre.
  Light whole(Light::kPointPerObject, kWhite, 100.0f);
  whole.move(0, 0, -50);
  ASSERT_EQ(push(kTriangle) & 0xff, 1);
  lights({&whole});
  v = build(face(3));
  EXPECT_NEAR(v[0].r, 1.0f, 1e-5f);
  whole.setRange(49.0f);
  stage->setTransform(&Xform::identity);
  v = build(face(3));
  EXPECT_EQ(v[0].r, 0.0f);
  EXPECT_EQ(stage->usedLightSlots(), 0);
}

TEST_F(Stage3dTest, LightValuesThatAreNotNumbersOrDivideByZeroLightNothing) {
  Light noDenominator(Light::kPointPerObject, kWhite, 100.0f);
  noDenominator.setAttenuation(0.0f, 0.0f, 0.0f);
  noDenominator.move(0, 0, -10);
  Light negative(Light::kPointPerVertex, kWhite, 100.0f);
  negative.setAttenuation(-1.0f, 0.0f, 0.0f);
  negative.move(0, 0, -10);
  const float broken[4] = {std::nanf(""), 1, 1, 1};
  Light notANumber(Light::kAmbient, broken, 0.0f);
  Light infinite(Light::kDirectional, kWhite, 0.0f);
  infinite.localTransform().m[2] = INFINITY;
  infinite.updateWorldTransform();
  for (Light* light : {&noDenominator, &negative, &notANumber, &infinite}) {
    batches.clear();
    normals.clear();
    ASSERT_EQ(push(kTriangle) & 0xff, 1);
    lights({light});
    const GLVertex* v = build(face(3));
    ASSERT_NE(v, nullptr);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(v[i].r, 0.0f);
      EXPECT_EQ(v[i].g, 0.0f);
    }
    EXPECT_EQ(stage->usedLightSlots(), 0);
    stage->popVertices();
  }
}

TEST_F(Stage3dTest, OnlyTheFirstSixteenLightsAreUsed) {
  const float dim[4] = {0.05f, 0.05f, 0.05f, 0.05f};
  std::vector<std::unique_ptr<Light>> many;
  std::vector<Light*> pointers;
  for (int32_t i = 0; i < 20; ++i) {
    many.push_back(std::make_unique<Light>(Light::kAmbient, dim, 0.0f));
    pointers.push_back(many.back().get());
  }
  ASSERT_EQ(push(kTriangle) & 0xff, 1);
  lights(pointers);
  const GLVertex* v = build(face(3));
  EXPECT_EQ(stage->usedLightSlots(), Stage3d::kMaxLights);
  EXPECT_NEAR(v[0].r, 0.8f, 1e-5f);
}

TEST_F(Stage3dTest, FullBrightAndConstantIntensityFacesIgnoreTheLights) {
  Light direct(Light::kDirectional, kWhite, 0.0f);
  ASSERT_EQ(push(kTriangle, Vector(0, 0, 1)) & 0xff, 1);
  lights({&direct});
  const GLVertex* v = build(face(3, kGLFaceFullBright));
  EXPECT_EQ(v[0].r, 1.0f);
  GLFace constant = face(3, kGLFaceConstantIntensity);
  constant.intensity = 0.3f;
  v = build(constant);
  EXPECT_FLOAT_EQ(v[1].g, 0.3f);
  constant.intensity = std::nanf("");
  v = build(constant);
  EXPECT_EQ(v[1].g, 0.0f);
}

TEST_F(Stage3dTest, AOneNormalFaceUnderAPerVertexLightTakesItsFirstCornersEntry) {
  Light lamp(Light::kPointPerVertex, kWhite, 12.0f);
  lamp.move(0, 0, -1);
  // Vertex 0 lies within the range, vertices 1 and 2 beyond it.
  ASSERT_EQ(push({{0, 0, 10}, {0, 0, 20}, {1, 1, 20}}) & 0xff, 1);
  lights({&lamp});
  GLFace lit = face(3, kGLFaceOneNormal);
  const GLVertex* v = build(lit);
  EXPECT_GT(v[2].r, 0.0f);
  // The same face starting at an unlit corner is dark.
  std::swap(corners[0], corners[1]);
  v = build(lit);
  EXPECT_EQ(v[0].r, 0.0f);
}

TEST_F(Stage3dTest, APerVertexLightOverAnOversizedBatchIsNotUsed) {
  Light ambient(Light::kAmbient, kWhite, 0.0f);
  Light lamp(Light::kPointPerVertex, kWhite, 1000.0f);
  lamp.move(0, 0, -1);
  std::vector<Vector> large(Stage3d::kMaxLitVertices + 1, Vector(0, 0, 10));
  ASSERT_EQ(push(large) & 0xff, 1);
  lights({&lamp, &ambient});
  const GLVertex* v = build(face(3));
  EXPECT_EQ(stage->usedLightSlots(), 1);
  EXPECT_EQ(v[0].r, 1.0f);
}

TEST_F(Stage3dTest, FacesAreRejectedClippedOrDrawnWhole) {
  // Beyond the far plane: rejected without clipping.
  ASSERT_EQ(push({{-1, 1, 6000}, {1, 1, 6000}, {1, -1, 6000}, {0, 0, 10}}) & 0xff, 1);
  EXPECT_EQ(build(face(3, kGLFaceFullBright)), nullptr);
  EXPECT_EQ(stat(Camera::kStatFacesRejected), 1);
  EXPECT_EQ(stat(Camera::kStatFacesClipped), 0);
  stage->popVertices();

  // Crossing the near plane at z = 1: clipped, the cuts interpolated.
  ASSERT_EQ(push({{-1, 0, 0}, {1, 0, 2}, {1, 0.5f, 2}}) & 0xff, 1);
  int32_t n = 0;
  GLFace crossing = face(3, kGLFaceFullBright);
  const GLVertex* v = build(crossing, &n);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(stat(Camera::kStatFacesClipped), 1);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(stat(Camera::kStatClipIntersections), 2);
  // Every vertex lies at z >= 1, and the cut on the edge 0-1 is half way:
  // u 0.5, v 1.0.
  bool halfway = false;
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_GE(v[i].z, 1.0f - 1e-6f);
    EXPECT_NEAR(v[i].oow, 1.0f / v[i].z, 1e-6f);
    if (std::fabs(v[i].u - 0.5f) < 1e-6f && std::fabs(v[i].v - 1.0f) < 1e-6f) halfway = true;
  }
  EXPECT_TRUE(halfway);
  stage->popVertices();

  // Whole: projected with the camera's factors.
  ASSERT_EQ(push(kTriangle) & 0xff, 1);
  const int32_t areaBefore = stat(Camera::kStatScreenArea);
  v = build(face(3, kGLFaceFullBright), &n);
  EXPECT_EQ(stat(Camera::kStatFacesUnclipped), 1);
  EXPECT_NEAR(v[0].x, 319.0f - 55.42563f, 1e-3f);
  EXPECT_NEAR(v[0].y, 239.0f - 57.94112f, 1e-3f);
  EXPECT_EQ(stat(Camera::kStatFacesDrawn), 2);
  // Its signed screen area, a right triangle of 110.85 x 115.88 pixels, rounded.
  EXPECT_EQ(std::abs(stat(Camera::kStatScreenArea) - areaBefore), 6423);
}

TEST_F(Stage3dTest, AFaceThatWouldClipToSeventeenCornersIsDropped) {
  // A 16-gon with one corner behind the near plane: cutting it off leaves
  // 15 corners and adds 2.
  std::vector<Vector> ring;
  for (int32_t i = 0; i < 16; ++i) {
    const float angle = 6.2831853f * float(i) / 16.0f;
    ring.push_back(Vector(std::cos(angle), std::sin(angle), 1.5f + std::cos(angle) * -1.0f + 0.4f));
  }
  // Only corner 8 (cos = -1) lies at z = 2.9; make corner 0 the one behind.
  for (Vector& p : ring) p.z = 1.08f + (1.0f - p.x) * 0.5f;
  ring[0].z = 0.5f;
  ASSERT_EQ(push(ring) & 0xff, 1);
  EXPECT_EQ(build(face(16, kGLFaceFullBright)), nullptr);
  // Seventeen corners are refused before clipping.
  corners.assign(17, GLCorner{});
  const GLFace tooMany{nullptr, corners.data(), 17, 0, kGLFaceFullBright, 0, 0.0f};
  EXPECT_EQ(build(tooMany), nullptr);
  // A corner outside the batch drops the face.
  GLFace outside = face(3, kGLFaceFullBright);
  corners[2].vertex = 16;
  EXPECT_EQ(build(outside), nullptr);
}

TEST_F(Stage3dTest, StatisticsGoToTheCameraUntilItGoes) {
  EXPECT_EQ(stage->statistics(), camera->statisticsBlock());
  EXPECT_FALSE(stage->countsIntoOwnBlock());
  stage->setCamera(nullptr);
  EXPECT_TRUE(stage->countsIntoOwnBlock());
  ASSERT_EQ(push(kTriangle) & 0xff, 1);
  EXPECT_EQ(stat(Camera::kStatVerticesTransformed), 0);
}

TEST_F(Stage3dTest, PointsAndLinesAreProjectedAndClipped) {
  GLVertex point;
  EXPECT_TRUE(stage->point3d(Vector(0, 0, 10), point));
  EXPECT_EQ(point.x, 319.0f);
  EXPECT_FALSE(stage->point3d(Vector(0, 0, 0.5f), point));
  EXPECT_FALSE(stage->point3d(Vector(20, 0, 10), point));
  GLVertex ends[2];
  // From behind the camera to in front: the near end moves to z = 1.
  ASSERT_TRUE(stage->line3d(Vector(0, 0, -5), Vector(0, 0, 10), ends));
  EXPECT_NEAR(ends[0].z, 1.0f, 1e-5f);
  EXPECT_FALSE(stage->line3d(Vector(0, 0, -5), Vector(0, 0, -1), ends));
  ASSERT_EQ(push({{0, 0, 10}, {0, 0, 0.5f}, {1, 0, 10}}) & 0xff, 1);
  EXPECT_TRUE(stage->pointIndexed(0, point));
  EXPECT_FALSE(stage->pointIndexed(1, point));
  EXPECT_FALSE(stage->pointIndexed(7, point));
  EXPECT_TRUE(stage->lineIndexed(0, 2, ends));
  EXPECT_NEAR(ends[1].x, 319.0f + 55.42563f, 1e-3f);
  EXPECT_FALSE(stage->lineIndexed(0, 9, ends));
}

}  // namespace
