/*
 * Checks an engine exhaust cone whose shape and materials change with every render, using cones
 * written to memory and read back as Iff images. Each render moves the morph one step, toward rest
 * or full stretch depending on the afterburner byte the cone was given a pointer to, and then
 * draws the sides that face the camera with the next material. The fixture places the cone in
 * front of the camera and keeps that byte, so a test can switch the afterburner between renders.
 * The last test feeds in damaged files and expects the constructor to end the process.
 */
#include "engine/graphics/EngineConeAppearance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "databuild/MaterialWriter.h"
#include "databuild/ShipWriter.h"
#include "engine/graphics/Camera.h"
#include "support/GraphicsFixture.h"

namespace {

constexpr uint32_t kOrange = databuild::colorMaterialId(255, 150, 30);
constexpr uint32_t kYellow = databuild::colorMaterialId(255, 230, 90);

class EngineConeAppearanceTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    camera = std::make_unique<Camera>(1);
    camera->setViewport(0, 0, 639, 479);
    // The cone 10 units ahead of the camera, its tail toward the camera.
    world.setIdentity();
    // Element 11 is the z part of the position. The axes stay those of the identity, so the tail,
    // which lies toward negative z, points at the camera.
    world.m[11] = 10.0f;
  }
  Iff& coneImage(const databuild::ConeFileSource& cone) { return readImage(databuild::coneFile(cone)); }
  // The number of calls matters and not the time: every render advances the morph and the material
  // by one step.
  void draw(EngineConeAppearance& cone, int32_t times) {
    for (int32_t i = 0; i < times; ++i) cone.render(camera.get(), &world);
  }

  std::unique_ptr<Camera> camera;
  Xform world;
  uint8_t afterburner = 0;
};
using EngineConeAppearanceDeathTest = EngineConeAppearanceTest;

TEST_F(EngineConeAppearanceTest, TheMorphBreathesAtRestAndStretchesWithTheAfterburner) {
  // Six sides of three corners each make the 18 vertices checked below.
  EngineConeAppearance cone(&afterburner, coneImage(databuild::exhaustCone(1.0f, 1.0f, 5.0f, 6, {kOrange})));
  EXPECT_EQ(cone.getType(), APPEARANCE_ENGINE_CONE);
  EXPECT_EQ(cone.getVertexCount(), 18);
  std::vector<float> seen;
  for (int32_t i = 0; i < 4; ++i) {
    draw(cone, 1);
    seen.push_back(cone.getMorph());
  }
  // The step is 1/16. At rest the morph swings between 0 and one step, and this run ends on 0.
  // Sixteenths are exact in a float, so exact comparison works here.
  EXPECT_EQ(seen, (std::vector<float>{0.0625f, 0.0f, 0.0625f, 0.0f}));
  afterburner = 1;
  // Sixteen steps of 1/16 lead from 0 to exactly 1. After that the morph swings between 1 and
  // 15/16.
  draw(cone, 16);
  EXPECT_EQ(cone.getMorph(), 1.0f);
  seen.clear();
  for (int32_t i = 0; i < 4; ++i) {
    draw(cone, 1);
    seen.push_back(cone.getMorph());
  }
  EXPECT_EQ(seen, (std::vector<float>{0.9375f, 1.0f, 0.9375f, 1.0f}));
  // At full stretch the tip lies at the afterburner length.
  float deepest = 0.0f;
  // The loop above ended on a morph of 1, so the vertices are those of the full stretch. The tail
  // points along negative z, hence the search for the smallest z.
  for (int32_t i = 0; i < cone.getVertexCount(); ++i) deepest = std::min(deepest, cone.getVertices()[i].z);
  EXPECT_FLOAT_EQ(deepest, -5.0f);
}

TEST_F(EngineConeAppearanceTest, FacesTurnedAwayAreCulledAndMaterialsCycle) {
  EngineConeAppearance cone(&afterburner, coneImage(databuild::exhaustCone(1.0f, 1.0f, 5.0f, 6, {kOrange, kYellow})));
  ASSERT_EQ(cone.getMaterialCount(), 2);
  draw(cone, 1);
  std::vector<std::string> calls;
  for (const std::string& call : gl.calls) {
    // Creating the materials is recorded too. Those calls are left out so that the order of the
    // drawing calls can be checked from the first one.
    if (call.rfind("createColorMaterial", 0) != 0) calls.push_back(call);
  }
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "setTransform");
  EXPECT_EQ(calls[1], "pushVertices 18");
  EXPECT_EQ(calls.back(), "popVertices");
  // The camera looks at the cone's base from behind its tip: seen from
  // outside, every side faces it.
  EXPECT_EQ(camera->getStatistic(Camera::kStatFacesConsidered), 6);
  // Each side is either drawn or counted as culled, so the two add up to the six considered.
  EXPECT_EQ(int32_t(gl.faces.size()) + camera->getStatistic(Camera::kStatFacesCulled), 6);
  ASSERT_FALSE(gl.faces.empty());
  for (const RecordingGl::Face& face : gl.faces) {
    EXPECT_EQ(face.face.flags, EngineConeAppearance::kConeFlags);
    EXPECT_EQ(face.face.normal, -1);
    EXPECT_EQ(face.corners.size(), 3u);
  }
  const TextureOwner* first = gl.faces.front().face.material;
  // The index moves once per render and not per face, and wraps after the last of the two
  // materials: 0, 1, 0.
  EXPECT_EQ(cone.getMaterialIndex(), 1);
  gl.faces.clear();
  draw(cone, 1);
  ASSERT_FALSE(gl.faces.empty());
  EXPECT_NE(gl.faces.front().face.material, first);
  EXPECT_EQ(cone.getMaterialIndex(), 0);
  // Turned around, the camera sees the inside: the faces are culled.
  gl.faces.clear();
  // The counters add up over renders, so they are cleared before the six culled faces are counted.
  camera->resetStatistics();
  // Negating both the x and the z axis is a half turn about y. Negating only one would mirror the
  // cone and reverse the winding of its faces.
  world.m[0] = -1.0f;
  world.m[10] = -1.0f;
  draw(cone, 1);
  EXPECT_TRUE(gl.faces.empty());
  EXPECT_EQ(camera->getStatistic(Camera::kStatFacesCulled), 6);
}

TEST_F(EngineConeAppearanceTest, AFailedPushDrawsNothing) {
  EngineConeAppearance cone(&afterburner, coneImage(databuild::exhaustCone(1.0f, 1.0f, 5.0f, 4, {kOrange})));
  gl.pushResult = 0;
  draw(cone, 1);
  EXPECT_TRUE(gl.faces.empty());
  // A render that drew nothing does not use up a material.
  EXPECT_EQ(cone.getMaterialIndex(), 0);
}

TEST_F(EngineConeAppearanceDeathTest, BrokenConeFilesAreFatal) {
  struct Case {
    const char* name;
    databuild::ConeFileSource cone;
    const char* message;
  };
  databuild::ConeFileSource noMorph = databuild::exhaustCone(1, 1, 5, 3, {kOrange});
  noMorph.withMorph = false;
  databuild::ConeFileSource noMaterials = databuild::exhaustCone(1, 1, 5, 3, {kOrange});
  noMaterials.withMaterials = false;
  databuild::ConeFileSource emptyMaterials = databuild::exhaustCone(1, 1, 5, 3, {});
  databuild::ConeFileSource loose = databuild::exhaustCone(1, 1, 5, 3, {kOrange});
  // One element fewer leaves a count that three does not divide.
  loose.elements.pop_back();
  // Each of these indexed past the cone's arrays as the reader was written.
  const Case cases[] = {{"no MRPH", noMorph, "no chunk MRPH"},
                        {"no MAT", noMaterials, "no chunk \"MAT \""},
                        {"empty MAT", emptyMaterials, "names no material"},
                        {"not triangles", loose, "not whole triangles"}};
  for (const Case& c : cases) {
    // The expected text is a regular expression, so the parentheses are escaped. Each constructor
    // runs in a child process, which lets the loop go on after a fatal exit.
    EXPECT_EXIT(EngineConeAppearance(&afterburner, coneImage(c.cone)), testing::ExitedWithCode(1),
                "EngineConeAppearance::EngineConeAppearance - \\(DB\\)")
        << c.name;
  }
}

}  // namespace
