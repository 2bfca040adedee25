// The plug-in's 3D pipeline as the game drives it (gl_00002 loaded by the
// binding, drawing on the software accelerator of the headless backend):
// a lit, textured cube against a reference image, the deferred
// translucency pass, depth between passes, fog at known distances, washes
// and sprites. Pixels are read from the frame the host was shown.
//
// The cube's reference is computed independently in this test: a ray is
// cast through each pixel centre, intersected with the cube in its own
// space, and the hit face's texel and light worked out by hand; none of the
// pipeline's transform, clipping, projection or rasterizer code is used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Palette.h"
#include "host/Platform.h"
#include "host/headless/HeadlessPlatform.h"
#include "platform/win95/gl_accel/GL_accel.h"

namespace {

struct Owner : TextureOwner {
  std::function<GLTexture*(Owner*)> make;
  GLTexture* handle = nullptr;
  GLTexture* getHandle() override {
    if (handle == nullptr) handle = make(this);
    return handle;
  }
  void releaseHandle() override {
    if (handle == nullptr) return;
    GL::current()->destroyTexture(handle);
    handle = nullptr;
  }
};

class GL_accel3dTest : public testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::install();
    PerThreadData::create();
    host::selectPlatform({"headless", 0, ""});
    platformOptions.rasterMajor = 2;
    GL::setup();
    ASSERT_NE(GL::current(), nullptr);
    camera = std::make_unique<Camera>(1);
    camera->setViewport(0, 0, 639, 479);
  }
  void TearDown() override {
    for (auto& owner : owners) owner->releaseHandle();
    camera.reset();
    Palette::release(palette);
    ExitChain::exit();
  }

  GL& gl() { return *GL::current(); }
  GL_accel& accel() { return *static_cast<GL_accel*>(GL::current()); }
  Owner& colour(int32_t r, int32_t g, int32_t b, int32_t translucency = 0) {
    owners.push_back(std::make_unique<Owner>());
    owners.back()->make = [=](Owner* self) { return GL::current()->createColorMaterial(self, r, g, b, translucency); };
    return *owners.back();
  }
  template <typename Draw>
  void frame(Draw draw) {
    ASSERT_TRUE(GL::lock());
    draw();
    GL::unlock();
  }
  uint16_t at(int32_t x, int32_t y) {
    const auto& shown = host::platform().headless()->display().lastFrame();
    return shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)];
  }
  static int redOf(uint16_t p) { return p >> 11; }
  static int greenOf(uint16_t p) { return (p >> 5) & 63; }
  static int blueOf(uint16_t p) { return p & 31; }

  // A screen-space square at depth z (1/z for the depth buffer).
  void square(TextureOwner& material, float x, float y, float side, float z, uint32_t flags = 0,
              int32_t translucency = 0) {
    GLVertex v[4];
    const float xs[4] = {x, x + side, x + side, x};
    const float ys[4] = {y, y, y + side, y + side};
    for (int32_t i = 0; i < 4; ++i) {
      v[i].x = xs[i];
      v[i].y = ys[i];
      v[i].z = z;
      v[i].oow = 1.0f / z;
      v[i].r = v[i].g = v[i].b = 1.0f;
    }
    GLPolygon polygon{&material, v, 4, flags, translucency};
    gl().drawPolygons(&polygon, 1);
  }

  std::unique_ptr<Camera> camera;
  Palette* palette = nullptr;
  std::vector<std::unique_ptr<Owner>> owners;
};

// ------------------------------------------------------------------ cube

// The cube of half size 1: its corners and its faces as the data builder
// lays out a box (each face's corners carry u, v (0,0), (1,0), (1,1), (0,1)).
const Vector kCorners[8] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                            {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
const int32_t kFaces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
const Vector kFaceNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
constexpr int32_t kSide = 64;
constexpr int32_t kCell = 16;
const uint8_t kRgb[] = {0, 0, 0, 220, 90, 40, 40, 170, 230};

int32_t texelIndex(int32_t s, int32_t t) { return ((s / kCell) + (t / kCell)) % 2 + 1; }

struct Expected {
  bool hit = false;
  float rgb[3] = {};
};

// The reference: the ray through the pixel centre against the cube in its
// own space (slabs), then the texel under the hit and the face's light.
Expected castRay(int32_t px, int32_t py, const Xform& world, const Vector& lightDirection, float ambient) {
  Expected result;
  const float sx = float(px) + 0.5f, sy = float(py) + 0.5f;
  const Vector dirCamera((sx - 319.0f) / (320.0f * 1.7320508f), (sy - 239.0f) / -(240.0f * 2.4142136f), 1.0f);
  // Into the cube's space: the camera sits at the world origin.
  Vector origin, direction;
  world.inverseTransformPoint(Vector(0, 0, 0), origin);
  world.inverseRotateVector(dirCamera, direction);
  float tNear = -1e30f, tFar = 1e30f;
  int32_t face = -1;
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  for (int32_t axis = 0; axis < 3; ++axis) {
    const float t1 = (-1.0f - o[axis]) / d[axis];
    const float t2 = (1.0f - o[axis]) / d[axis];
    const float lo = std::min(t1, t2), hi = std::max(t1, t2);
    if (lo > tNear) {
      tNear = lo;
      // The face of this axis the ray enters: + when it comes from above.
      face = axis * 2 + (t1 < t2 ? 1 : 0);
    }
    tFar = std::min(tFar, hi);
  }
  if (!(tNear <= tFar) || tNear < 0.0f) return result;
  result.hit = true;
  const Vector p = origin + direction * tNear;
  const Vector& c0 = kCorners[kFaces[face][0]];
  const Vector& c1 = kCorners[kFaces[face][1]];
  const Vector& c3 = kCorners[kFaces[face][3]];
  const float u = (p - c0).dot(c1 - c0) / 4.0f;
  const float v = (p - c0).dot(c3 - c0) / 4.0f;
  const int32_t index = texelIndex(std::clamp(int32_t(u * kSide), 0, kSide - 1), std::clamp(int32_t(v * kSide), 0, kSide - 1));
  Vector normalWorld;
  world.rotateVector(kFaceNormals[face], normalWorld);
  const float t = std::max(0.0f, normalWorld.dot(lightDirection));
  const float light = std::min(1.0f, ambient + t);
  for (int32_t c = 0; c < 3; ++c) result.rgb[c] = float(kRgb[index * 3 + c]) * light;
  return result;
}

TEST_F(GL_accel3dTest, ALitTexturedCubeMatchesItsRayCastReference) {
  palette = Palette::create(3, kRgb);
  std::vector<uint8_t> texels(size_t(kSide * kSide));
  for (int32_t t = 0; t < kSide; ++t)
    for (int32_t s = 0; s < kSide; ++s) texels[size_t(t * kSide + s)] = uint8_t(texelIndex(s, t));
  owners.push_back(std::make_unique<Owner>());
  Owner& checker = *owners.back();
  checker.make = [&](Owner* self) {
    return GL::current()->createTexture(self, texels.data(), kSide, kSide, palette, false, nullptr);
  };

  // The cube turned and 6 in front of the camera.
  Object placed(OBJECT_PLAIN, nullptr, nullptr, 0);
  placed.setOrientation(0.6f, 0.45f, 0.2f);
  placed.localTransform().m[3] = 0.3f;
  placed.localTransform().m[7] = -0.2f;
  placed.localTransform().m[11] = 6.0f;
  placed.updateWorldTransform();
  const Xform& world = placed.getWorld();
  // Light from the upper left, shining along +forward of the light.
  const float white[4] = {1, 1, 1, 1};
  const float dim[4] = {0.25f, 0.25f, 0.25f, 0.25f};
  Light sun(Light::kDirectional, white, 0.0f);
  Vector along(0.5f, -0.6f, 0.62f);
  along.normalize();
  const Vector up(0, 1, 0);
  sun.lookAt(nullptr, &up, &along);
  Light ambient(Light::kAmbient, dim, 0.0f);
  Light* lights[2] = {&sun, &ambient};
  Vector towardLight;
  sun.getWorld().getForward(towardLight);
  towardLight.negate();

  Vector points[8];
  for (int32_t i = 0; i < 8; ++i) points[i] = kCorners[i];
  Vector normals[6];
  for (int32_t i = 0; i < 6; ++i) normals[i] = kFaceNormals[i];
  frame([&] {
    gl().setCamera(camera.get());
    gl().setLights(lights, 2);
    GL::Pass3d pass(gl(), true, 0, 0, 639, 479);
    gl().setTransform(&world);
    ASSERT_EQ(gl().pushVertices(points, 8, normals, 6) & 0xff, 1);
    for (int32_t f = 0; f < 6; ++f) {
      const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
      GLCorner corners[4];
      for (int32_t k = 0; k < 4; ++k) corners[k] = GLCorner{kFaces[f][k], f, us[k], vs[k], 0};
      // Drawn from behind the card culls it (it runs counter-clockwise).
      GLFace face{&checker, corners, 4, f, kGLFaceOneNormal, 0, 0.0f};
      gl().drawFaces(&face, 1);
    }
    gl().popVertices();
  });

  int32_t covered = 0, coverageMismatch = 0, colourMismatch = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      const Expected expected = castRay(x, y, world, towardLight, 0.25f);
      const uint16_t pixel = at(x, y);
      const bool drawn = pixel != 0;
      if (expected.hit) ++covered;
      if (drawn != expected.hit) {
        ++coverageMismatch;
        continue;
      }
      if (!drawn) continue;
      const int diff[3] = {std::abs(redOf(pixel) - int(expected.rgb[0]) / 8), std::abs(greenOf(pixel) - int(expected.rgb[1]) / 4),
                           std::abs(blueOf(pixel) - int(expected.rgb[2]) / 8)};
      if (diff[0] > 1 || diff[1] > 2 || diff[2] > 1) ++colourMismatch;
    }
  int32_t drawnCount = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) drawnCount += at(x, y) != 0;
  ASSERT_GT(covered, 20000) << drawnCount;
  // Only pixels on the outline and on the texture's cell borders (where the
  // card filters bilinearly) may differ.
  EXPECT_LT(coverageMismatch, covered / 50) << coverageMismatch << " of " << covered;
  EXPECT_LT(colourMismatch, covered / 12) << colourMismatch << " of " << covered;
  EXPECT_GT(camera->getStatistic(Camera::kStatFacesDrawn), 0);
}

// ------------------------------------------------------------------ translucency

TEST_F(GL_accel3dTest, TranslucentPolygonsOfADepthPassAreDrawnLastFarthestFirst) {
  Owner& red = colour(255, 0, 0);
  Owner& blue = colour(0, 0, 255);
  Owner& green = colour(0, 255, 0);
  frame([&] {
    GL::Pass3d pass(gl(), true, 0, 0, 639, 479);
    square(red, 10, 10, 40, 10, kGLTranslucent, 128);
    square(green, 100, 10, 20, 15);  // opaque: drawn at once
    square(blue, 10, 10, 40, 20, kGLTranslucent, 128);
    EXPECT_EQ(accel().deferredCount(), 2);
    EXPECT_EQ(accel().deferredKey(0), 20.0f);
    EXPECT_EQ(accel().deferredKey(1), 10.0f);
    EXPECT_EQ(accel().sharedTranslucentVertices(), 8);
  });
  EXPECT_EQ(accel().deferredCount(), 0);
  // Blue first, then red over it: red dominates.
  const uint16_t mixed = at(30, 30);
  EXPECT_NEAR(redOf(mixed), 15, 1);
  EXPECT_NEAR(blueOf(mixed), 8, 1);
  EXPECT_EQ(at(110, 20), 0x07E0);

  // Outside a depth pass they are drawn at once, in call order.
  frame([&] {
    GL::Pass3d pass(gl(), false, 0, 0, 639, 479);
    square(red, 10, 10, 40, 10, kGLTranslucent, 128);
    EXPECT_EQ(accel().deferredCount(), 0);
    square(blue, 10, 10, 40, 20, kGLTranslucent, 128);
  });
  const uint16_t other = at(30, 30);
  EXPECT_NEAR(blueOf(other), 15, 1);
  EXPECT_NEAR(redOf(other), 8, 1);
}

TEST_F(GL_accel3dTest, ManyDeferredPolygonsAreDrawnFarthestFirstTheNewerFirstAmongEqualKeys) {
  Owner& red = colour(255, 0, 0);
  Owner& green = colour(0, 255, 0);
  Owner& blue = colour(0, 0, 255);
  // Few enough to be sorted as an array, and more than that (sorted as the
  // list): the same order. Nearly opaque, so the last drawn shows.
  for (int32_t count : {3, GL_accel::kSortEntries + 10}) {
    frame([&] {
      GL::Pass3d pass(gl(), true, 0, 0, 639, 479);
      // The nearest two have equal keys: the older is drawn last.
      square(red, 10, 10, 8, 10, kGLTranslucent, 1);
      for (int32_t i = 0; i < count; ++i) square(blue, 10, 10, 8, 20.0f + float(i % 7), kGLTranslucent, 1);
      square(green, 10, 10, 8, 10, kGLTranslucent, 1);
      EXPECT_EQ(accel().deferredCount(), count + 2);
    });
    const uint16_t pixel = at(12, 12);
    EXPECT_GE(redOf(pixel), 30) << count;
    EXPECT_LE(greenOf(pixel), 2) << count;
    EXPECT_LE(blueOf(pixel), 1) << count;
  }
}

TEST_F(GL_accel3dTest, ALargeDeferredPolygonHasVerticesOfItsOwn) {
  Owner& red = colour(255, 0, 0, 100);
  std::vector<GLVertex> ring(800);
  for (int32_t i = 0; i < 800; ++i) {
    const float angle = 6.2831853f * float(i) / 800.0f;
    ring[size_t(i)].x = 320.0f + 50.0f * std::cos(angle);
    ring[size_t(i)].y = 240.0f + 50.0f * std::sin(angle);
    ring[size_t(i)].z = 30.0f;
    ring[size_t(i)].oow = 1.0f / 30.0f;
    ring[size_t(i)].r = ring[size_t(i)].g = ring[size_t(i)].b = 1.0f;
  }
  frame([&] {
    GL::Pass3d pass(gl(), true, 0, 0, 639, 479);
    GLPolygon polygon{&red, ring.data(), 800, 0, 0};
    gl().drawPolygons(&polygon, 1);
    EXPECT_EQ(accel().deferredCount(), 1);
    EXPECT_EQ(accel().sharedTranslucentVertices(), 0);
  });
  EXPECT_NE(at(320, 240), 0);
  EXPECT_EQ(at(320, 180), 0);
}

TEST_F(GL_accel3dTest, ADepthPassClearsOnlyWhereTheLastOneDrew) {
  Owner& near = colour(255, 0, 0);
  Owner& far = colour(0, 0, 255);
  frame([&] {
    {
      GL::Pass3d first(gl(), true, 0, 0, 99, 99);
      square(near, 10, 10, 40, 5);
      // Outside its pass rectangle the card still keeps its depth.
      square(near, 150, 10, 40, 5);
    }
    EXPECT_TRUE(accel().hasDirtyDepthRect());
    GL::Pass3d second(gl(), true, 0, 0, 639, 479);
    square(far, 0, 0, 300, 50);
  });
  EXPECT_EQ(at(30, 30), 0x001F);   // cleared: the far square shows
  EXPECT_EQ(at(170, 30), 0xF800);  // not cleared: the near square stays in front
}

// ------------------------------------------------------------------ fog

TEST_F(GL_accel3dTest, FogAtKnownDistancesAndNotOnLines) {
  Owner& white = colour(255, 255, 255);
  GLFogControl fog;
  fog.on = 1;
  fog.density = 0.001f;
  ASSERT_TRUE(gl().control(GL_CONTROL_FOG, &fog));
  const float distances[] = {10.0f, 300.0f, 1000.0f, 2500.0f};
  frame([&] {
    GL::Pass3d pass(gl(), true, 0, 0, 639, 479);
    for (int32_t i = 0; i < 4; ++i) square(white, float(i) * 50, 100, 40, distances[i]);
  });
  for (int32_t i = 0; i < 4; ++i) {
    // What is left of white: e^(-density x w).
    const double left = std::exp(-0.001 * distances[i]);
    EXPECT_NEAR(redOf(at(i * 50 + 20, 120)), 31.0 * left, 1.5) << distances[i];
    EXPECT_NEAR(greenOf(at(i * 50 + 20, 120)), 63.0 * left, 3.0) << distances[i];
  }
  // A line between fogged polygons is not fogged; the next polygon is again.
  frame([&] {
    gl().drawLine(0, 300, 100, 300, 0xFFFF);
    GL::Pass3d pass(gl(), true, 0, 0, 639, 479);
    square(white, 200, 280, 40, 1000.0f);
  });
  EXPECT_EQ(at(50, 300), 0xFFFF);
  EXPECT_NEAR(redOf(at(220, 300)), 31.0 * std::exp(-1.0), 1.5);
  fog.on = 0;
  gl().control(GL_CONTROL_FOG, &fog);
}

// ------------------------------------------------------------------ washes and sprites

TEST_F(GL_accel3dTest, WashesCoverTheScreenOrARectangleAndKeepTheDepthTest) {
  Owner& blue = colour(0, 0, 255);
  frame([&] {
    GLWashControl wash{255, 0, 0, 0};
    EXPECT_TRUE(gl().control(GL_CONTROL_WASH, &wash));
  });
  EXPECT_EQ(at(0, 0), 0xF800);
  EXPECT_EQ(at(639, 479), 0xF800);
  frame([&] {
    GL::Pass3d pass(gl(), false, 0, 0, 639, 479);
    square(blue, 0, 0, 640, 1);
    GLWashControl wash{255, 0, 0, 128};
    gl().control(GL_CONTROL_WASH, &wash);
  });
  // Alpha 127 of red over blue.
  EXPECT_NEAR(redOf(at(5, 5)), 15, 1);
  EXPECT_NEAR(blueOf(at(5, 5)), 16, 1);
  frame([&] {
    GL::Pass3d pass(gl(), true, 0, 0, 639, 479);
    EXPECT_EQ(accel().getDepthFunction(), host::DepthFunction::LessOrEqual);
    GLRectWashControl rect{10, 20, 19, 29, 0, 255, 0, 0};
    EXPECT_TRUE(gl().control(GL_CONTROL_RECT_WASH, &rect));
    // The wash leaves the depth test as it found it.
    EXPECT_EQ(accel().getDepthFunction(), host::DepthFunction::LessOrEqual);
  });
  EXPECT_EQ(at(10, 20), 0x07E0);
  EXPECT_EQ(at(19, 29), 0x07E0);
  EXPECT_EQ(at(20, 29), 0);
  EXPECT_EQ(at(10, 30), 0);
  EXPECT_EQ(accel().getDepthFunction(), host::DepthFunction::Always);
}

TEST_F(GL_accel3dTest, ASpriteIsASquareOfTheChosenMaterial) {
  Owner& green = colour(0, 255, 0);
  frame([&] {
    GLSpriteControl sprite;
    sprite.x = 100;
    sprite.y = 100;
    sprite.half = 10;
    sprite.choice = 1;
    sprite.materials[1] = &green;
    EXPECT_TRUE(gl().control(GL_CONTROL_SPRITE, &sprite));
    sprite.x = 300;
    sprite.choice = 2;  // null: nothing
    EXPECT_TRUE(gl().control(GL_CONTROL_SPRITE, &sprite));
    sprite.choice = 9;
    EXPECT_TRUE(gl().control(GL_CONTROL_SPRITE, &sprite));
  });
  EXPECT_EQ(at(90, 90), 0x07E0);
  EXPECT_EQ(at(109, 109), 0x07E0);
  EXPECT_EQ(at(110, 100), 0);
  EXPECT_EQ(at(89, 100), 0);
  EXPECT_EQ(at(300, 100), 0);
  EXPECT_TRUE(gl().control(GL_CONTROL_PROBE, nullptr));
  EXPECT_FALSE(gl().control(GLControlCode(8), nullptr));
}

// ------------------------------------------------------------------ points, lines, statistics

TEST_F(GL_accel3dTest, PointsAndLinesIn3dAndTheCamerasStatistics) {
  frame([&] {
    gl().setCamera(camera.get());
    gl().setTransform(&Xform::identity);
    const Vector a(0, 0, 10), b(1, 0, 10), behind(0, 0, -3);
    EXPECT_TRUE(gl().drawPoint3d(&a, 0xFFFF));
    EXPECT_FALSE(gl().drawPoint3d(&behind, 0xFFFF));
    EXPECT_TRUE(gl().drawLine3d(&a, &b, 0xF800));
  });
  EXPECT_EQ(at(330, 239), 0xF800);
  EXPECT_EQ(at(319, 239), 0xF800);
  // A camera that goes leaves the plug-in counting into its own block.
  EXPECT_FALSE(accel().getStage().countsIntoOwnBlock());
  camera->makeCurrent();
  camera.reset();
  EXPECT_TRUE(accel().getStage().countsIntoOwnBlock());
}

}  // namespace
