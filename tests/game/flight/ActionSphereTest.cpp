#include "game/flight/CActionSphere.h"

#include <gtest/gtest.h>

#include "engine/graphics/ObjectList.h"
#include "game/flight/FlightFixture.h"

namespace {

using ActionSphereTest = FlightFixture;

// A new sphere: a space object of kind 28 in the spheres' list, not set up
// by a mission yet.
TEST_F(ActionSphereTest, ANewSphereIsEmptyShownAndNotInstalled) {
  CActionSphere sphere;
  EXPECT_EQ(sphere.getObjectType(), OBJECT_ACTION_SPHERE);
  EXPECT_EQ(sphere.asType(OBJECT_ACTION_SPHERE), &sphere);
  EXPECT_EQ(sphere.asType(OBJECT_SPACE), &sphere);
  EXPECT_EQ(sphere.getListIndex(), SpaceflightWorld::kSpheres);
  EXPECT_EQ(sphere.installed, 0);
  EXPECT_EQ(sphere.radius, 0.0f);
  EXPECT_EQ(sphere.arrivalDistance, 0.0f);
  EXPECT_EQ(sphere.hidden, 0);
  EXPECT_EQ(sphere.interceptPlayer, 0);
  EXPECT_EQ(sphere.nameString, CActionSphere::kDefaultNameString);
  EXPECT_EQ(sphere.getObjects().getCount(), 0);
  EXPECT_EQ(sphere.getObjects().getCapacity(), CActionSphere::kObjectCapacity);
}

// Inside means strictly inside: the surface itself is outside (the
// autopilot's interception and the nav tests rely on it).
TEST_F(ActionSphereTest, APointOnTheSurfaceIsOutside) {
  CActionSphere* sphere = SpaceflightWorld::getSphere(1);
  sphere->radius = 100.0f;
  sphere->localTransform().m[3] = 50.0f;
  sphere->updateWorldTransform();
  struct Case {
    Vector point;
    bool inside;
  };
  const Case cases[] = {
      {{50.0f, 0.0f, 0.0f}, true},    {{149.9f, 0.0f, 0.0f}, true},  {{150.0f, 0.0f, 0.0f}, false},
      {{50.0f, 0.0f, -100.0f}, false}, {{-50.0f, 0.0f, 0.0f}, false}, {{50.0f, 60.0f, 79.0f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point.x + c.point.y + c.point.z);
    EXPECT_EQ(sphere->contains(c.point), c.inside);
  }
  // A sphere of no radius holds nothing, not even its centre.
  sphere->radius = 0.0f;
  EXPECT_FALSE(sphere->contains(Vector(50.0f, 0.0f, 0.0f)));
}

// The list holds the sphere's objects without owning them; a full list
// refuses more with a warning and keeps what it has.
TEST_F(ActionSphereTest, ObjectsAreListedNotOwned) {
  CActionSphere sphere;
  SpaceObject* a = makeObject("a");
  SpaceObject* b = makeObject("b");
  EXPECT_TRUE(sphere.addObject(a));
  EXPECT_TRUE(sphere.addObject(b));
  EXPECT_FALSE(sphere.addObject(nullptr));
  EXPECT_EQ(sphere.getObjects().getCount(), 2);
  sphere.clearObjects();
  EXPECT_EQ(sphere.getObjects().getCount(), 0);
  std::vector<SpaceObject*> filler;
  for (int32_t i = 0; i < CActionSphere::kObjectCapacity; ++i) {
    filler.push_back(makeObject("filler"));
    ASSERT_TRUE(sphere.addObject(filler.back()));
  }
  EXPECT_FALSE(sphere.addObject(a));
  EXPECT_EQ(sphere.getObjects().getCount(), CActionSphere::kObjectCapacity);
  sphere.clearObjects();
  // Still ours to delete.
  for (SpaceObject* object : filler) delete object;
  delete a;
  delete b;
}

}  // namespace
