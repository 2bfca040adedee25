// The plug-in's 3D stage lights the corners that share a normal once for
// it: whatever changes the lights, the transform or the batch must show in
// the next face all the same, and a light that depends on the vertex is
// worked out per vertex. The camera looks along +z from the origin.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "platform/win95/gl_accel/Stage3d.h"

namespace {

constexpr float kWhite[4] = {1, 1, 1, 1};

class Stage3dLitNormalTest : public testing::Test {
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

  // A batch of three points whose normal 0 is `normal`.
  int32_t push(std::vector<Vector> batchPoints, Vector normal) {
    points.push_back(std::move(batchPoints));
    normals.push_back({normal});
    return stage->pushVertices(points.back().data(), 3, normals.back().data(), 1);
  }
  // The triangle of the top batch, every corner with normal 0.
  const GLVertex* build() {
    for (int32_t i = 0; i < 3; ++i) corners[i] = GLCorner{i, 0, 0.0f, 0.0f, 0};
    const GLFace face{nullptr, corners, 3, 0, 0, 0, 0.0f};
    int32_t count = 0;
    return stage->buildFace(face, true, &count);
  }
  void lights(std::vector<Light*> list) {
    lightList = std::move(list);
    stage->setLights(lightList.data(), int32_t(lightList.size()));
  }

  std::unique_ptr<Camera> camera;
  std::unique_ptr<Stage3d> stage;
  std::vector<std::vector<Vector>> points;
  std::vector<std::vector<Vector>> normals;
  GLCorner corners[3];
  std::vector<Light*> lightList;
};

const std::vector<Vector> kTriangle = {{-1, 1, 10}, {1, 1, 10}, {1, -1, 10}};

TEST_F(Stage3dLitNormalTest, ASharedNormalsColourFollowsTheLightsTransformAndBatch) {
  Light dim(Light::kAmbient);
  const float grey[4] = {0.25f, 0.25f, 0.25f, 0.25f};
  dim.setColor(grey);
  Light direct(Light::kDirectional, kWhite, 0.0f);  // along +z onto normals of -z
  ASSERT_EQ(push(kTriangle, Vector(0, 0, -1)) & 0xff, 1);
  lights({&direct});
  EXPECT_NEAR(build()[2].g, 1.0f, 1e-5f);
  lights({&dim});
  EXPECT_NEAR(build()[2].g, 0.25f, 1e-5f);
  // Turned half round, the normal faces away from the light.
  lights({&direct});
  Xform turned = Xform::identity;
  turned.rotateY(3.1415927f);
  stage->setTransform(&turned);
  EXPECT_NEAR(build()[1].g, 0.0f, 1e-5f);
  stage->setTransform(&Xform::identity);
  EXPECT_NEAR(build()[1].g, 1.0f, 1e-5f);
  // A batch above with its own normal 0, then the one below again.
  ASSERT_EQ(push(kTriangle, Vector(0, 0, 1)) & 0xff, 1);
  EXPECT_NEAR(build()[0].g, 0.0f, 1e-5f);
  stage->popVertices();
  EXPECT_NEAR(build()[0].g, 1.0f, 1e-5f);
}

TEST_F(Stage3dLitNormalTest, UnderAPerVertexLightOneNormalLightsEachVertexOnItsOwn) {
  Light lamp(Light::kPointPerVertex, kWhite, 12.0f);
  lamp.move(0, 0, -1);
  // Vertex 0 lies within the range, vertices 1 and 2 beyond it.
  ASSERT_EQ(push({{0, 0, 10}, {0, 0, 20}, {1, 1, 20}}, Vector(0, 0, -1)) & 0xff, 1);
  lights({&lamp});
  const GLVertex* v = build();
  EXPECT_GT(v[0].r, 0.0f);
  EXPECT_EQ(v[1].r, 0.0f);
  EXPECT_EQ(v[2].r, 0.0f);
}

}  // namespace
