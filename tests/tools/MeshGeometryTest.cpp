// The data builder's shapes: closed, with every face wound outward (a
// positive volume by the divergence theorem, each face plane with the shape's
// centre behind it for the convex ones).
#include "databuild/MeshGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "databuild/DataBuildError.h"

namespace {

using databuild::MeshSource;
using databuild::Vec3;

// Splits each face into a fan of triangles from its first corner and adds the signed volume of the
// tetrahedron each triangle forms with the origin. A face wound the wrong way subtracts its share,
// so one flipped face is enough to miss the expected figure.
float volume(const MeshSource& mesh) {
  float sum = 0.0f;
  for (const databuild::MeshFace& face : mesh.faces) {
    const Vec3 a = mesh.vertices[size_t(face.corners[0])];
    for (size_t k = 1; k + 1 < face.corners.size(); ++k) {
      const Vec3 b = mesh.vertices[size_t(face.corners[k])];
      const Vec3 c = mesh.vertices[size_t(face.corners[k + 1])];
      sum += databuild::dot(a, databuild::cross(b, c)) / 6.0f;
    }
  }
  return sum;
}

TEST(MeshGeometryTest, ShapesAreWoundOutward) {
  struct Case {
    MeshSource mesh;
    float volume;
    bool convex;
  };
  // The box is given by half extents: {1, 2, 3} encloses 2 x 4 x 6 = 48.
  const Case cases[] = {
      {databuild::boxMesh("box", {1, 2, 3}, 0), 48.0f, true},
      {databuild::pyramidMesh("pyramid", 2.0f, 3.0f, 0), 4.0f, true},
      {databuild::lPrismMesh("prism", 2.0f, 0), 24.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mesh.name);
    EXPECT_NEAR(volume(c.mesh), c.volume, 1e-4f);
    Vec3 center;
    float radius = 0.0f;
    databuild::boundingSphere(c.mesh, center, radius);
    for (const Vec3& v : c.mesh.vertices) EXPECT_LE(std::sqrt(databuild::dot(v - center, v - center)), radius + 1e-5f);
    // The centre of a shape that isn't convex can lie in front of one of its own faces, so the
    // plane test below would prove nothing there.
    if (!c.convex) continue;
    for (const databuild::MeshFace& face : c.mesh.faces) {
      const databuild::Plane plane = databuild::facePlane(c.mesh, face);
      // A negative signed distance puts the centre behind the plane, which means the normal points
      // outward.
      EXPECT_LT(databuild::dot(plane.normal, center) + plane.distance, 0.0f);
    }
  }
}

TEST(MeshGeometryTest, ADegenerateFaceIsABuilderError) {
  MeshSource flat;
  flat.name = "flat";
  // Three points on one line span no area, so no normal can be derived from them.
  flat.vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  flat.faces.push_back({{0, 1, 2}, 0, 0});
  EXPECT_THROW(databuild::facePlane(flat, flat.faces[0]), databuild::DataBuildError);
}

}  // namespace
