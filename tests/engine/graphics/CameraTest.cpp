// Cameras, lights and the render pass, against the recording rasterizer:
// projection factors, frustum culling, the shared render and light lists
// with their limits, passes by sort key, the farthest-first order, the
// ignored object, and the settings that would divide by zero.
#include "engine/graphics/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Appearance.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/ObjectList.h"
#include "host/DebugOutput.h"
#include "support/GraphicsFixture.h"

namespace {

// An appearance that notes each render, culled when told so.
class NoteAppearance : public Appearance {
 public:
  // The log belongs to the test and is only pointed to, so it has to outlive the appearance.
  NoteAppearance(std::vector<std::string>* log, std::string label, bool culled = false)
      : Appearance(APPEARANCE_MESH, nullptr, 1.0f), log_(log), label_(std::move(label)), culled_(culled) {}
  // Null tells the camera that there is nothing to draw; returning this makes the camera call
  // render on the same object.
  Appearance* getVisible(Camera*, Object*) override { return culled_ ? nullptr : this; }
  void render(Camera*, const Xform*) override { log_->push_back(label_); }

 private:
  std::vector<std::string>* log_;
  std::string label_;
  bool culled_;
};

class CameraTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    host::startDebugCapture();
  }
  void TearDown() override {
    // The objects go while the lists they were inserted in still exist, and both go before the
    // fixture is taken down.
    objects.clear();
    lists.clear();
    GraphicsFixture::TearDown();
  }
  // An object with a noting appearance at (x, y, z), in the list.
  Object* object(ObjectList& list, const std::string& label, float x, float y, float z, bool culled = false) {
    // The object gets the appearance and the test does not delete it. Its label goes into drawn at
    // each render, so drawn shows the order of drawing.
    auto* appearance = new NoteAppearance(&drawn, label, culled);
    objects.push_back(std::make_unique<Object>(OBJECT_PLAIN, nullptr, nullptr, 0));
    // The vector owns the object through a unique_ptr, so this pointer stays good when the vector
    // grows. The references returned by list hold for the same reason.
    Object* made = objects.back().get();
    made->setAppearance(appearance);
    made->move(x, y, z);
    list.insert(made);
    return made;
  }
  // The default capacity of 1100 is above the camera's 1024 objects, so a crowded scene meets the
  // camera's limit and not the list's.
  ObjectList& list(int32_t sortKey, bool sorted, int32_t capacity = 1100) {
    lists.push_back(std::make_unique<ObjectList>(capacity, sortKey, sorted, true));
    return *lists.back();
  }

  std::vector<std::string> drawn;
  std::vector<std::unique_ptr<ObjectList>> lists;
  std::vector<std::unique_ptr<Object>> objects;
};

TEST_F(CameraTest, ProjectionFactorsAt640By480) {
  Camera camera(1);
  camera.setViewport(0, 0, 639, 479);
  const float* p = camera.getProjection();
  // 1.7320508 is 1 / tan(30 degrees), half of the default field of view, and 554.26 is that times
  // the half width of 320.
  EXPECT_NEAR(p[0], 1.7320508f, 1e-6f);
  EXPECT_NEAR(p[2], 554.26f, 0.01f);
  // b = a x 240 / 320 = 0.3926991 (22.5 degrees).
  EXPECT_NEAR(p[1], 1.0f / std::tan(0.3926991f), 1e-5f);
  // 1 / tan(22.5 degrees) is 2.41421, and times 240 that is 579.41. The sign is negative because
  // screen y grows downwards while the view's y grows upwards.
  EXPECT_NEAR(p[3], -579.41f, 0.01f);
  // The centre is (0 + 639) / 2 in whole numbers, 319, while half of the 640 pixels is 320. The
  // two differ by one and are not interchangeable.
  EXPECT_EQ(camera.getCenterX(), 319);
  EXPECT_EQ(camera.getCenterY(), 239);
  EXPECT_EQ(camera.getHalfWidth(), 320);
  EXPECT_EQ(camera.getHalfHeight(), 240);
  // The planes in their order.
  const Vector* n = camera.getPlaneNormals();
  const float* d = camera.getPlaneDistances();
  // Normals point out of the view, and normal times point plus distance is positive outside. For
  // the near plane that is 1 - z, positive when z is below 1; for the far plane it is z - 5000.
  EXPECT_EQ(n[Camera::kNear].z, -1.0f);
  EXPECT_EQ(d[Camera::kNear], 1.0f);
  EXPECT_EQ(n[Camera::kFar].z, 1.0f);
  EXPECT_EQ(d[Camera::kFar], -5000.0f);
  EXPECT_NEAR(n[Camera::kTop].y, std::cos(0.3926991f), 1e-6f);
  EXPECT_NEAR(n[Camera::kRight].x, std::cos(0.5235988f), 1e-6f);
  EXPECT_NEAR(n[Camera::kBottom].y, -std::cos(0.3926991f), 1e-6f);
  EXPECT_NEAR(n[Camera::kLeft].z, -std::sin(0.5235988f), 1e-6f);
}

TEST_F(CameraTest, SettingsThatWouldDivideByZeroKeepTheOldValues) {
  struct Case {
    const char* name;
    void (*apply)(Camera&);
  };
  // NaN has its own case because every ordered comparison with it is false: a check written as
  // "near <= 0" would let it through.
  const Case cases[] = {
      {"a viewport 1 pixel wide", [](Camera& c) { c.setViewport(10, 0, 10, 479); }},
      {"a viewport 1 pixel high", [](Camera& c) { c.setViewport(0, 7, 639, 7); }},
      {"an upside-down viewport", [](Camera& c) { c.setViewport(639, 479, 0, 0); }},
      {"near 0", [](Camera& c) { c.setNear(0.0f); }},
      {"near below 0", [](Camera& c) { c.setNear(-2.0f); }},
      {"near NaN", [](Camera& c) { c.setNear(std::nanf("")); }},
      {"field of view 0", [](Camera& c) { c.setFieldOfView(0.0f); }},
      {"field of view pi", [](Camera& c) { c.setFieldOfView(3.1415927f); }},
      {"field of view below 0", [](Camera& c) { c.setFieldOfView(-1.0f); }},
  };
  for (const Case& c : cases) {
    Camera camera(1);
    camera.setViewport(0, 0, 639, 479);
    // Counted after the valid viewport is set, so an unchanged count means the setter refused the
    // value before recomputing anything.
    const int32_t recomputes = camera.getStatistic(Camera::kStatRecomputes);
    // The capture starts afresh for each case, so a warning from an earlier one cannot satisfy the
    // check.
    host::startDebugCapture();
    c.apply(camera);
    EXPECT_NE(host::debugCapture().find("Warning: Camera::"), std::string::npos) << c.name;
    EXPECT_EQ(camera.getStatistic(Camera::kStatRecomputes), recomputes) << c.name;
    EXPECT_NEAR(camera.getProjection()[2], 554.26f, 0.01f) << c.name;
    EXPECT_EQ(camera.getNear(), 1.0f) << c.name;
    // The vertical factor depends on the field of view and on both viewport sizes, so a bad value
    // that slipped in would show here as infinity or NaN.
    EXPECT_TRUE(std::isfinite(camera.getProjection()[3])) << c.name;
  }
}

TEST_F(CameraTest, ListsGoInSortKeyOrderUpToTheCapacity) {
  Camera camera(3);
  ObjectList& five = list(5, false);
  ObjectList& zero = list(0, false);
  ObjectList& zeroAgain = list(0, false);
  // The order grows as {five}, then {zero, five}, then {zeroAgain, zero, five}. Among equal keys
  // the list added last comes first.
  camera.addObjectList(&five);
  camera.addObjectList(&zero);
  camera.addObjectList(&zeroAgain);
  ASSERT_EQ(camera.getListCount(), 3);
  // Before the first list whose key is at least its own.
  EXPECT_EQ(camera.getList(0), &zeroAgain);
  EXPECT_EQ(camera.getList(1), &zero);
  EXPECT_EQ(camera.getList(2), &five);
  camera.removeObjectList(&zero);
  EXPECT_EQ(camera.getListCount(), 2);
  EXPECT_EQ(camera.getList(1), &five);
  camera.addObjectList(&zero);
  // Adding zero again brought the camera back to its limit of three, so this fourth list ends the
  // process with code 1. It happens in a child process.
  EXPECT_EXIT(camera.addObjectList(&five), testing::ExitedWithCode(1), "PB: Camera::addObjectList - more than 3 lists");
}

TEST_F(CameraTest, SpheresAreTestedAgainstThePlanesOfTheMask) {
  Camera camera(1);
  camera.setViewport(0, 0, 639, 479);
  struct Case {
    Vector center;
    float radius;
    uint32_t mask;
    bool inside;
  };
  // At z = -5 the near plane gives 5 + 1 = 6: a radius of 1 does not reach back through it, but
  // 6.5 does. At z = 6000 the far plane gives 1000, far more than the radius of 10. With mask 0 no
  // plane is asked, so the sphere passes wherever it is.
  const Case cases[] = {
      {{0, 0, 100}, 1, Camera::kAllPlanes, true},
      {{0, 0, -5}, 1, Camera::kAllPlanes, false},     // behind the near plane
      {{0, 0, -5}, 6.5f, Camera::kAllPlanes, true},    // reaching through it
      {{0, 0, -5}, 1, 1u << Camera::kFar, true},       // only the far plane asked
      {{0, 0, 6000}, 10, Camera::kAllPlanes, false},   // beyond far
      {{500, 0, 100}, 10, Camera::kAllPlanes, false},  // right of the view
      {{500, 0, 100}, 10, 0, true},
      {{0, -200, 100}, 10, Camera::kAllPlanes, false},  // below
  };
  int32_t rejected = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(camera.sphereInFrustum(c.center, c.radius, c.mask), c.inside) << c.center.x << " " << c.center.z;
    if (!c.inside) ++rejected;
  }
  // Four cases are rejected and four pass. A call counts once, however many planes it was tested
  // against.
  EXPECT_EQ(camera.getStatistic(Camera::kStatSpheresRejected), rejected);
  EXPECT_EQ(camera.getStatistic(Camera::kStatSpheresPassed), int32_t(std::size(cases)) - rejected);
}

TEST_F(CameraTest, PointsProjectOrAnswerTheMiddleOfTheScreen) {
  Camera camera(1);
  camera.setViewport(0, 0, 639, 479);
  float x = 0, y = 0;
  EXPECT_TRUE(camera.projectPoint(Vector(10, 5, 100), &x, &y, false, false));
  // 10 / 100 is 0.1, and 319 + 55.43 gives 374.43. For y, 5 / 100 is 0.05, and 239 - 28.97 gives
  // 210.03. The whole-number version below answers 374 and 210.
  EXPECT_NEAR(x, 319.0f + 554.2563f * 0.1f, 1e-3f);
  EXPECT_NEAR(y, 239.0f - 579.4112f * 0.05f, 1e-3f);
  int32_t ix = 0, iy = 0;
  EXPECT_TRUE(camera.projectToScreen(Vector(10, 5, 100), &ix, &iy, false, false));
  EXPECT_EQ(ix, 374);
  EXPECT_EQ(iy, 210);
  // Behind the near plane, beyond far (unless no clip test), off the side.
  EXPECT_FALSE(camera.projectPoint(Vector(0, 0, 0.5f), &x, &y, false, false));
  // A refused point still fills in both outputs, here with 320 and 240, one more than the centre
  // used for projecting. Callers must look at the result and not at the coordinates.
  EXPECT_EQ(x, 320.0f);
  EXPECT_EQ(y, 240.0f);
  EXPECT_FALSE(camera.projectPoint(Vector(0, 0, 6000), &x, &y, true, false));
  // The last argument lifts the far limit, but not the check against the sides: the point (100, 0,
  // 10) below would land more than 5000 pixels to the right.
  EXPECT_TRUE(camera.projectPoint(Vector(0, 0, 6000), &x, &y, true, true));
  EXPECT_FALSE(camera.projectPoint(Vector(100, 0, 10), &x, &y, true, true));
  // A moved camera projects from where it stands.
  camera.move(0, 0, -100);
  // With the camera at z = -100 the origin lies 100 ahead on its axis, so it lands on the centre
  // column.
  EXPECT_TRUE(camera.projectPoint(Vector(0, 0, 0), &x, &y, false, false));
  EXPECT_EQ(x, 319.0f);
  // All seven calls count, the refused ones too, and projectToScreen counts once like
  // projectPoint.
  EXPECT_EQ(camera.getStatistic(Camera::kStatPointsProjected), 7);
}

TEST_F(CameraTest, RunsOfEqualSortKeyAreOnePassAndAnEmptyRunIsNone) {
  Camera camera(4);
  camera.setViewport(0, 0, 639, 479);
  ObjectList& first = list(0, false);
  ObjectList& second = list(0, false);
  ObjectList& third = list(5, true);
  ObjectList& culled = list(7, false);
  object(first, "a", 0, 0, 50);
  object(second, "b", 0, 0, 60);
  object(third, "c", 0, 0, 70);
  object(culled, "hidden", 0, 0, 80, true);
  // The keys are 0, 0, 5 and 7, so there are three runs. The last holds just a culled object and
  // must not open a pass.
  for (ObjectList* l : {&first, &second, &third, &culled}) camera.addObjectList(l);
  gl.clear();
  EXPECT_TRUE(camera.render(true));
  // A pass with something to draw shows as setLights, begin3d, end3d, setLights. Two such groups
  // follow a single setCamera; the run of key 7 adds no call.
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"setCamera", "setLights 0", "begin3d 0 0 0 639 479", "end3d",
                                                 "setLights 0", "setLights 0", "begin3d 1 0 0 639 479", "end3d",
                                                 "setLights 0"}));
  // The second list of key 0 went in before the first.
  EXPECT_EQ(drawn, (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(camera.getStatistic(Camera::kStatFrames), 1);
  EXPECT_FALSE(GL::in3d);
  // Without the flag the camera is not handed over again.
  gl.clear();
  camera.render(false);
  EXPECT_EQ(gl.count("setCamera"), 0);
}

TEST_F(CameraTest, ASortedPassDrawsFarthestFirstAndTheLaterOfEqualsFirst) {
  Camera camera(1);
  ObjectList& sorted = list(0, true);
  object(sorted, "near", 0, 0, 10);
  object(sorted, "far", 0, 0, 300);
  // Offsets of 40 and -40 give the same squared distance, 40 * 40 + 100 * 100 = 11600, so this
  // pair tests how ties are ordered.
  object(sorted, "middle, first", 0, 40, 100);
  object(sorted, "middle, second", 0, -40, 100);
  camera.addObjectList(&sorted);
  camera.render(true);
  EXPECT_EQ(drawn, (std::vector<std::string>{"far", "middle, second", "middle, first", "near"}));
  // An unsorted pass keeps the order of addition.
  drawn.clear();
  Camera plain(1);
  ObjectList& unsorted = list(0, false);
  object(unsorted, "1", 0, 0, 10);
  object(unsorted, "2", 0, 0, 300);
  plain.addObjectList(&unsorted);
  plain.render(true);
  EXPECT_EQ(drawn, (std::vector<std::string>{"1", "2"}));
}

TEST_F(CameraTest, TheRenderListHolds1024AndTheLightList32) {
  Camera camera(1);
  ObjectList& crowd = list(0, false);
  // One object and one light more than the camera takes. All 1058 fit into the list of 1100, so
  // the camera does the refusing.
  for (int32_t i = 0; i < 1025; ++i) object(crowd, "o", 0, 0, 10);
  std::vector<std::unique_ptr<Light>> lamps;
  for (int32_t i = 0; i < 33; ++i) {
    lamps.push_back(std::make_unique<Light>(Light::kAmbient));
    crowd.insert(lamps.back().get());
  }
  camera.addObjectList(&crowd);
  host::startDebugCapture();
  camera.render(true);
  // The render and light lists are static and shared by all cameras; after a render they still
  // hold what that render collected.
  EXPECT_EQ(Camera::renderCount(), 1024);
  EXPECT_EQ(camera.getStatistic(Camera::kStatObjectsAdded), 1024);
  // The one refusal is the 1025th object. The 33rd light is dropped too, but is not counted here.
  EXPECT_EQ(camera.getStatistic(Camera::kStatObjectsRefused), 1);
  EXPECT_NE(host::debugCapture().find("Warning: Camera::addObject list full\n"), std::string::npos);
  EXPECT_EQ(Camera::lightCount(), 32);
  EXPECT_EQ(camera.getStatistic(Camera::kStatLightsAdded), 32);
  EXPECT_EQ(gl.named("setLights").front(), "setLights 32");
  EXPECT_EQ(int(drawn.size()), 1024);
}

TEST_F(CameraTest, TheIgnoredObjectIsSkippedWithItsChildren) {
  Camera camera(1);
  ObjectList& scene = list(0, false);
  Object* ship = object(scene, "ship", 0, 0, 20);
  object(scene, "other", 0, 0, 30);
  // The turret is not put into the list. It is reached through its parent, which is why it is
  // drawn right after the ship and disappears along with it.
  auto* turret = new Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  turret->setAppearance(new NoteAppearance(&drawn, "turret"));
  ship->addChild(turret, true);
  camera.addObjectList(&scene);
  camera.render(true);
  EXPECT_EQ(drawn, (std::vector<std::string>{"ship", "turret", "other"}));
  drawn.clear();
  camera.setIgnoredObject(ship);
  camera.render(true);
  EXPECT_EQ(drawn, (std::vector<std::string>{"other"}));
  // Handed over directly it is refused and counted.
  const int32_t refused = camera.getStatistic(Camera::kStatObjectsRefused);
  camera.addObject(ship, ship->getAppearance());
  // A null object is refused in the same way as the ignored one, so the two calls add 2 to the
  // count.
  camera.addObject(nullptr, ship->getAppearance());
  EXPECT_EQ(camera.getStatistic(Camera::kStatObjectsRefused), refused + 2);
}

TEST_F(CameraTest, LightsJoinByKindAndPointLightsByTheirRange) {
  Camera camera(1);
  camera.setViewport(0, 0, 639, 479);
  ObjectList& scene = list(0, false);
  object(scene, "something", 0, 0, 50);
  const float white[4] = {1, 1, 1, 1};
  Light sideways(Light::kDirectional, white, 0.0f);
  sideways.move(0, 0, -1000);  // outside the frustum: still added
  Light behind(Light::kPointPerObject, white, 10.0f);
  behind.move(0, 0, -50);  // its sphere lies behind the camera: culled
  Light reaching(Light::kPointPerVertex, white, 60.0f);
  reaching.move(0, 0, -50);
  Light unknown(4, white, 10.0f);
  Light off(Light::kAmbient, white, 0.0f);
  off.deactivate();
  // The order of insertion decides the light's index, so sideways comes out as light 0 and
  // reaching as light 1.
  for (Light* light : {&sideways, &behind, &reaching, &unknown, &off}) scene.insert(light);
  camera.addObjectList(&scene);
  camera.render(true);
  // At z = -50 the near plane gives 50 + 1 = 51. A range of 10 does not reach through it and a
  // range of 60 does. The light of unknown kind and the inactive one are left out before the
  // culling test, so the culled count is 1.
  ASSERT_EQ(Camera::lightCount(), 2);
  EXPECT_EQ(Camera::light(0), &sideways);
  EXPECT_EQ(Camera::light(1), &reaching);
  EXPECT_EQ(camera.getStatistic(Camera::kStatLightsCulled), 1);
  // A negative range becomes 0.
  Light shrunk(Light::kPointPerObject, white, -4.0f);
  EXPECT_EQ(shrunk.getRange(), 0.0f);
  // Starting from the clamped 0, adding 3 gives a range of 3 and a square of 9. From -4 it would
  // have been -1.
  shrunk.addRange(3.0f);
  EXPECT_EQ(shrunk.getRangeSquared(), 9.0f);
}

TEST_F(CameraTest, ACameraThatGoesTakesItsStatisticsFromTheRasterizer) {
  auto camera = std::make_unique<Camera>(1);
  camera->makeCurrent();
  EXPECT_EQ(Camera::current(), camera.get());
  EXPECT_EQ(gl.cameras.back(), camera.get());
  // The rasterizer was handed a pointer to this camera, so the destructor has to replace it with
  // null before the memory goes.
  camera.reset();
  EXPECT_EQ(gl.calls.back(), "setCamera null");
  EXPECT_EQ(Camera::current(), nullptr);
  // A camera that was never current leaves the rasterizer alone.
  gl.clear();
  { Camera other(1); }
  // Neither making nor destroying a camera that is not current may touch the rasterizer, or it
  // would take away another camera's place.
  EXPECT_TRUE(gl.calls.empty());
}

}  // namespace
