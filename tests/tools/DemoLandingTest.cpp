// The demo data of the landing: the hangar seen from inside with its mouth
// open toward +z (where the landing ship comes from), and the autopilot's
// and the landing's sounds.
#include "databuild/DemoLanding.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(DemoLanding, TheHangarsWallsFaceItsInsideAndItsMouthIsOpen) {
  const databuild::MeshSource hangar = databuild::hangarMesh();
  EXPECT_EQ(hangar.name, databuild::kDemoHangarAppearance);
  ASSERT_EQ(hangar.faces.size(), 5u);
  const databuild::Vec3 centre{0.0f, 0.0f, 0.0f};
  for (const databuild::MeshFace& face : hangar.faces) {
    const databuild::Plane plane = databuild::facePlane(hangar, face);
    // The centre is in front of every wall, so a camera inside sees them.
    EXPECT_GT(databuild::dot(plane.normal, centre) + plane.distance, 0.0f);
    // No wall closes the +z end.
    bool atMouth = true;
    for (int32_t corner : face.corners)
      atMouth = atMouth && hangar.vertices[size_t(corner)].z == databuild::kDemoHangarHalf.z;
    EXPECT_FALSE(atMouth);
  }
}

TEST(DemoLanding, TheAutopilotAndLandingSoundsAreThere) {
  std::set<int32_t> numbers;
  for (const databuild::DemoLandingSound& sound : databuild::demoLandingSounds()) {
    EXPECT_FALSE(sound.spec.data.empty()) << sound.number;
    EXPECT_EQ(sound.spec.samplesPerSec, 22050u);
    numbers.insert(sound.number);
  }
  EXPECT_EQ(numbers, (std::set<int32_t>{databuild::kDemoAutopilotSample, databuild::kDemoLandingSample}));
}

}  // namespace
