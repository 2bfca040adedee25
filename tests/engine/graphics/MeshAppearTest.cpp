// Mesh appearances: every file version and its scaling, the "0009" vertex
// normals, culling by the sphere, the facing test and corner order, the
// draw through the recording rasterizer, and the checks on untrusted files.
#include "engine/graphics/MeshAppear.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "databuild/AppearanceWriter.h"
#include "databuild/IffWriter.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/ExtentTree.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Object.h"
#include "game/Game.h"
#include "game/flight/HardpointList.h"
#include "host/DebugOutput.h"
#include "support/GraphicsFixture.h"

namespace {

using databuild::AppearanceSource;

constexpr uint32_t kGrey = 0x7f808080u;

// Fixture for tests that load meshes by name. Meshes that go into held are released by the
// destructor. Googletest runs TearDown before the destructor, so the releases come after
// GraphicsFixture::TearDown, while the base part of the fixture object still exists.
class MeshAppearTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    Appearance::setCreateHook(Game::createAppearance);
    HardpointList::installHooks();
    host::startDebugCapture();
  }
  void TearDown() override {
    // The culling test sets this flag, which belongs to the whole process and not to the fixture.
    // Without the reset it would carry over into the next test.
    GL::in3d = false;
    GraphicsFixture::TearDown();
  }
  // Writes the source as a file under mesh/ and loads it back by its bare name. The cast is
  // unchecked, so the source has to describe a mesh. A test must not release the result itself,
  // because held does.
  MeshAppear* load(const std::string& name, const AppearanceSource& source, float scale = 1.0f) {
    write("mesh/" + name + ".iff", databuild::appearanceFile(source));
    auto* mesh = static_cast<MeshAppear*>(Appearance::loadNamed(name.c_str(), scale, true));
    held.push_back(mesh);
    return mesh;
  }
  void TearDownHeld() {}
  ~MeshAppearTest() override {
    for (Appearance* a : held) Appearance::release(a);
  }
  std::vector<Appearance*> held;
};

// The same box is loaded at scale 2 from versions 12 to 9. Its half sizes 1, 2, 3 put the farthest
// corner at sqrt(1 + 4 + 9), about 3.742. Versions 10 to 12 double that to about 7.483, while
// version 9 is expected to leave the scale out.
TEST_F(MeshAppearTest, EveryVersionReadsItsNormalsAndScales) {
  struct Case {
    int32_t version;
    float factor;  // what the scale 2 does to positions
    const char* warning;
  };
  const Case cases[] = {{12, 2.0f, nullptr},
                        {11, 2.0f, nullptr},
                        {10, 2.0f, "MeshAppear::load v10 version 0010"},
                        {9, 1.0f, "MeshAppear::load v9 version 0009"}};
  for (const Case& c : cases) {
    const std::string name = "v" + std::to_string(c.version);
    host::startDebugCapture();
    MeshAppear* mesh = load(name, AppearanceSource::meshOf(databuild::boxMesh("box", {1, 2, 3}, kGrey), c.version), 2.0f);
    ASSERT_NE(mesh, nullptr) << name;
    EXPECT_EQ(mesh->getType(), APPEARANCE_MESH);
    if (c.warning != nullptr) {
      EXPECT_NE(host::debugCapture().find(c.warning), std::string::npos) << name;
    }
    ASSERT_EQ(mesh->getVertexCount(), 8) << name;
    ASSERT_EQ(mesh->getFaceCount(), 6) << name;
    EXPECT_EQ(mesh->getNormalCount(), 14) << name;
    EXPECT_STREQ(mesh->getMeshName(), "box");
    // Vertex 7 is (1, 2, 3); face 0 is +x: plane distance -1.
    EXPECT_FLOAT_EQ(mesh->getVertices()[7].z, 3.0f * c.factor) << name;
    // The plane is n . p + distance = 0. With n = (1, 0, 0) and a point at x = 1 the distance is
    // -1. Doubling the positions makes it -2, so it has to be scaled together with the vertices.
    EXPECT_FLOAT_EQ(mesh->getFaces()[0].distance, -1.0f * c.factor) << name;
    EXPECT_FLOAT_EQ(mesh->getRadius(), std::sqrt(14.0f) * c.factor) << name;
    EXPECT_FLOAT_EQ(mesh->getExtents()->radius, mesh->getRadius());
    // Faces index the face normals; corners the vertex normals after them.
    const MeshFace& face = mesh->getFaces()[0];
    EXPECT_EQ(face.normal, 0) << name;
    EXPECT_FLOAT_EQ(mesh->getNormals()[face.normal].x, 1.0f) << name;
    const MeshFaceVertex& corner = face.corners[0];
    // The six face normals come first in the shared array, so vertex 7 has its normal at 6 + 7 =
    // 13. Without the offset the index would pick the normal of vertex 1.
    EXPECT_EQ(corner.normal, 6 + corner.vertex) << name;
    const Vector& n = mesh->getNormals()[corner.normal];
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f) << name;
    EXPECT_GT(n.x, 0.0f) << name;
    // The second material: the face's own, or white without one.
    EXPECT_EQ(face.secondMaterial->getId(), c.version >= 11 ? kGrey : MeshAppear::kWhiteId) << name;
  }
  // "0008" is accepted and empty.
  MeshAppear* empty = load("v8", AppearanceSource::meshOf(databuild::boxMesh("box", {1, 1, 1}, kGrey), 8));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getFaceCount(), 0);
  EXPECT_EQ(empty->getRadius(), 0.0f);
}

TEST_F(MeshAppearTest, Version0009MakesVertexNormalsFromItsFaces) {
  databuild::MeshSource source = databuild::boxMesh("box", {1, 1, 1}, kGrey);
  source.vertices.push_back({5, 5, 5});  // used by no face
  MeshAppear* mesh = load("old", AppearanceSource::meshOf(source, 9));
  ASSERT_EQ(mesh->getNormalCount(), 6 + 9);
  // Vertex 7 (1, 1, 1) is a corner of the +x, +y and +z faces.
  const Vector& corner = mesh->getNormals()[6 + 7];
  EXPECT_NEAR(corner.x, 0.57735f, 1e-5f);
  EXPECT_NEAR(corner.y, 0.57735f, 1e-5f);
  EXPECT_NEAR(corner.z, 0.57735f, 1e-5f);
  const Vector& unused = mesh->getNormals()[6 + 8];
  // No face contributes to this vertex, so its normal has no direction and stays zero. Dividing by
  // the zero length would fail here, since NaN compares unequal to 0.
  EXPECT_EQ(unused.x, 0.0f);
  EXPECT_EQ(unused.y, 0.0f);
  EXPECT_EQ(unused.z, 0.0f);
}

// A one-face mesh: a square in the plane z = 0 facing -z (toward a camera
// behind it at z < 0), two-sided when asked.
AppearanceSource square(bool twoSided) {
  databuild::MeshSource source;
  source.name = "square";
  source.vertices = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  source.faces.push_back({{0, 1, 2, 3}, kGrey, twoSided ? 1u : 0u, {}});
  return AppearanceSource::meshOf(source);
}

TEST_F(MeshAppearTest, FacesTurnedAwayAreCulledAndTwoSidedOnesReversed) {
  MeshAppear* single = load("single", square(false));
  MeshAppear* both = load("both", square(true));
  ASSERT_EQ(single->getFaceCount(), 1);
  Camera camera(1);
  Xform world;
  // In mesh space the camera is now at z = -10, on the side to which the normal (0, 0, -1) points.
  // The plane value is (-1)(-10) = 10, so the face is seen.
  world.m[11] = 10.0f;  // the square 10 in front of the camera
  GL::in3d = true;
  gl.clear();
  single->render(&camera, &world);
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"setTransform", "pushVertices 4", "drawFaces 1", "popVertices"}));
  ASSERT_EQ(gl.faces.size(), 1u);
  EXPECT_EQ(gl.faces[0].corners[0].vertex, 0);
  EXPECT_EQ(gl.faces[0].corners[3].vertex, 3);
  EXPECT_EQ(gl.faces[0].face.normal, 0);
  // Seen from behind.
  gl.clear();
  world.m[11] = -10.0f;
  single->render(&camera, &world);
  EXPECT_EQ(gl.count("drawFaces"), 0);
  EXPECT_EQ(camera.getStatistic(Camera::kStatFacesCulled), 1);
  both->render(&camera, &world);
  ASSERT_EQ(gl.faces.size(), 1u);
  // From behind, the corners go out as 3, 2, 1, 0, which keeps the winding on screen that of a
  // front face. The texture coordinates checked below are those sent with vertex 3.
  EXPECT_EQ(gl.faces[0].corners[0].vertex, 3);
  EXPECT_EQ(gl.faces[0].corners[1].vertex, 2);
  EXPECT_EQ(gl.faces[0].corners[3].vertex, 0);
  EXPECT_EQ(gl.faces[0].corners[0].u, 0.0f);
  EXPECT_EQ(gl.faces[0].corners[0].v, 1.0f);
  // In its plane the camera sees the front.
  gl.clear();
  world.m[11] = 0.0f;
  // With z at 0 the plane value is exactly 0, which counts as the front. The shift along x moves
  // the square sideways but keeps the camera in its plane.
  world.m[3] = 5.0f;
  single->render(&camera, &world);
  EXPECT_EQ(gl.faces.size(), 1u);
  // No batch, no faces.
  gl.clear();
  // The recorder now answers 0 to pushVertices. The placement is the one that drew a face just
  // above, so the absence of drawFaces is due to the push. popVertices has to stay out too,
  // because no batch was opened.
  gl.pushResult = 0;
  single->render(&camera, &world);
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"setTransform", "pushVertices 4"}));
}

TEST_F(MeshAppearTest, ASphereOutsideTheFrustumIsRejectedAndCounted) {
  MeshAppear* mesh = load("cube", AppearanceSource::meshOf(databuild::boxMesh("cube", {1, 1, 1}, kGrey)));
  Camera camera(1);
  Object object(OBJECT_PLAIN, nullptr, nullptr, 0);
  object.move(0, 0, 20);
  EXPECT_EQ(mesh->getVisible(&camera, &object), mesh);
  object.move(0, 0, -40);
  EXPECT_EQ(mesh->getVisible(&camera, &object), nullptr);
  EXPECT_EQ(camera.getStatistic(Camera::kStatAppearancesRejected), 1);
}

TEST_F(MeshAppearTest, AWireframeOutlinesEveryFace) {
  MeshAppear* mesh = load("single", square(false));
  gl.clear();
  mesh->drawWireframe(7);
  // Edges run from the previous corner to the current one, so the outline starts with the closing
  // edge, 3 to 0. The last number is the argument of drawWireframe.
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"drawLineIndexed 3 0 7", "drawLineIndexed 0 1 7",
                                                 "drawLineIndexed 1 2 7", "drawLineIndexed 2 3 7"}));
}

// A "0012" mesh written chunk by chunk, so that a test can break one part.
struct RawMesh {
  int32_t vertices = 4;
  int32_t normals = 2;
  std::vector<std::array<int32_t, 2>> corners = {{0, 1}, {1, 1}, {2, 1}, {3, 1}};
  std::vector<std::array<int32_t, 3>> faces = {{0, 0, 4}};  // normal, first, count
  bool faceChunk = true;

  std::vector<uint8_t> file() const {
    databuild::IffForm root("MESH");
    databuild::IffForm& version = root.form("0012");
    version.chunk("NAME").str("raw");
    databuild::IffChunk& vert = version.chunk("VERT");
    for (int32_t i = 0; i < vertices; ++i) vert.f32(float(i % 2)).f32(float(i / 2 % 2)).f32(1);
    databuild::IffChunk& normal = version.chunk("VTNM");
    for (int32_t i = 0; i < normals; ++i) normal.f32(0).f32(0).f32(-1);
    databuild::IffChunk& fvrt = version.chunk("FVRT");
    for (const auto& c : corners) fvrt.i32(c[0]).i32(c[1]).f32(0).f32(0);
    if (faceChunk) {
      databuild::IffChunk& face = version.chunk("FACE");
      for (const auto& f : faces) face.i32(f[0]).f32(0).i32(int32_t(kGrey)).i32(f[1]).i32(f[2]).i32(0).i32(int32_t(kGrey));
    }
    version.chunk("CNTR").f32(0).f32(0).f32(0);
    version.chunk("RADI").f32(2);
    return root.bytes();
  }
};

struct BrokenMesh {
  const char* name;
  RawMesh mesh;
  // A regular expression matched against the error output, hence the escaped parentheses and
  // brackets.
  const char* message;
};

RawMesh broken(void (*change)(RawMesh&)) {
  RawMesh mesh;
  change(mesh);
  return mesh;
}

class BrokenMeshTest : public MeshAppearTest, public testing::WithParamInterface<BrokenMesh> {};

TEST_P(BrokenMeshTest, IsRefusedAtLoad) {
  write("mesh/raw.iff", GetParam().mesh.file());
  // The load runs in a child process that must exit with code 1, so a crash by a signal fails the
  // test. The parent loads nothing and has nothing to release.
  EXPECT_EXIT(Appearance::loadNamed("raw", 1.0f, true), testing::ExitedWithCode(1), GetParam().message);
}

// Several cases sit one step past a limit: vertex 4 of 4, 2049 normals, 3073 vertices. The face
// {0, 1, 4} asks for corners 1 to 4 where 0 to 3 exist. The case names become part of the test
// names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Meshes, BrokenMeshTest,
    testing::Values(
        BrokenMesh{"VertexIndexPastTheVertices", broken([](RawMesh& m) { m.corners[2][0] = 4; }),
                   "MeshAppear::load - \\(DB\\) raw: face vertex 2: vertex 4 of 4"},
        BrokenMesh{"NegativeVertexIndex", broken([](RawMesh& m) { m.corners[1][0] = -1; }), "vertex -1 of 4"},
        BrokenMesh{"NormalIndexPastTheNormals", broken([](RawMesh& m) { m.corners[0][1] = 2; }),
                   "face vertex 0: normal 2 of 2"},
        BrokenMesh{"NegativeCornerNormal", broken([](RawMesh& m) { m.corners[3][1] = -5; }),
                   "MeshAppear::load_0012: faceVertex\\[3\\].normalIndex < 0."},
        BrokenMesh{"NegativeFaceNormal", broken([](RawMesh& m) { m.faces[0][0] = -1; }),
                   "MeshAppear::load_0012: face\\[0\\].normalIndex < 0."},
        BrokenMesh{"FaceNormalPastTheNormals", broken([](RawMesh& m) { m.faces[0][0] = 9; }), "face 0: normal 9 of 2"},
        BrokenMesh{"CornersPastTheFaceVertices", broken([](RawMesh& m) { m.faces[0] = {0, 1, 4}; }),
                   "face 0: corners 1 to 4 of 4"},
        BrokenMesh{"SeventeenCorners",
                   broken([](RawMesh& m) {
                     // The 17 corners exist and have valid indices, so neither the range check nor
                     // the index checks apply and the limit of 16 has to refuse the face.
                     m.corners.assign(17, {0, 0});
                     m.faces[0] = {0, 0, 17};
                   }),
                   "face 0: 17 corners \\(at most 16\\)"},
        BrokenMesh{"MoreThan2048Normals", broken([](RawMesh& m) { m.normals = 2049; }), "2049 normals, more than 2048"},
        BrokenMesh{"MoreThan3072Vertices", broken([](RawMesh& m) { m.vertices = 3073; }),
                   "3073 vertices, more than 3072"},
        BrokenMesh{"NoFaceChunk", broken([](RawMesh& m) { m.faceChunk = false; }), "no chunk FACE"}),
    [](const testing::TestParamInfo<BrokenMesh>& info) { return std::string(info.param.name); });

TEST_F(MeshAppearTest, AnIntactRawMeshLoads) {
  write("mesh/raw.iff", RawMesh{}.file());
  auto* mesh = static_cast<MeshAppear*>(Appearance::loadNamed("raw", 1.0f, true));
  held.push_back(mesh);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->getFaceCount(), 1);
  EXPECT_EQ(mesh->getFaces()[0].count, 4);
}

}  // namespace
