// The geometry the data builder writes appearances and collision trees
// from: a closed polygon mesh in object space, faces wound so that
// (b - a) x (c - a) of their first three corners points out of the shape.
//
//     databuild::MeshSource box = databuild::boxMesh("crate", {2, 1, 1}, 0x7f808080);
//
// Planes follow the game's convention: a point p is in front of (outside) a
// face when normal . p + distance >= 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace databuild {

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float k);
float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
Vec3 normalized(Vec3 v);

struct MeshFace {
  std::vector<int32_t> corners;  // vertex indices, at least 3
  uint32_t material = 0;         // a material id (0x7fRRGGBB for a flat colour)
  uint32_t flags = 0;            // 1 two-sided, passed on to the rasterizer
  // u, v of each corner in turn; empty: the corners go round the unit
  // square (0,0), (1,0), (1,1), (0,1) and round again.
  std::vector<float> uv;
};

struct MeshSource {
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<MeshFace> faces;
};

struct Plane {
  Vec3 normal;
  float distance = 0.0f;
};

// The unit normal and distance of a face's plane (from its first three
// corners).
Plane facePlane(const MeshSource& mesh, const MeshFace& face);
// The bounding sphere: the centre of the vertices' box, and the largest
// distance from it.
void boundingSphere(const MeshSource& mesh, Vec3& center, float& radius);

// Shapes for the demo and the tests: an axis-aligned box of the given
// half-extents around the origin, every face of one material; an L-shaped
// prism (not convex: its collision tree has to split faces); a four-sided
// pyramid standing on y = -height / 2, tip at +height / 2.
MeshSource boxMesh(const std::string& name, Vec3 halfExtents, uint32_t material);
MeshSource lPrismMesh(const std::string& name, float size, uint32_t material);
MeshSource pyramidMesh(const std::string& name, float base, float height, uint32_t material);

// Shapes of the demo scene, made at build time:
// - a ship hull along +z (nose forward): a fuselage turned on a lathe, two
//   wings and two engines, about `detail` x 500 / 1 faces (detail 1: about
//   500, 2: about 130, 3: about 40), the fuselage and wings in `material`,
//   the engines in `engineMaterial`;
// - an asteroid: a twice subdivided icosahedron (320 faces) with its
//   vertices pushed in and out by a fixed pattern of the seed;
// - a missile along +z: a lathe with a pointed nose and four fins.
// Texture coordinates wrap once round a lathe and run along it.
MeshSource hullMesh(const std::string& name, int32_t detail, uint32_t material, uint32_t engineMaterial);
MeshSource asteroidMesh(const std::string& name, float radius, uint32_t seed, uint32_t material);
MeshSource missileMesh(const std::string& name, float length, uint32_t material, uint32_t finMaterial);
// A sphere of rings and segments whose faces are all two-sided (the
// translucent bubble of the scene).
MeshSource bubbleMesh(const std::string& name, float radius, int32_t segments, int32_t rings, uint32_t material);

// Pieces the shapes are made of, added to a mesh.
struct LatheRing {
  float z = 0.0f;
  float radius = 0.0f;  // 0: a pole (one vertex)
};
// A surface turned about the z axis at (x, y), rings in rising z; ends
// that are not poles are closed by triangle fans.
void addLathe(MeshSource& mesh, const std::vector<LatheRing>& rings, int32_t segments, Vec3 offset, float squashY,
              uint32_t material);
// A box split into a grid of nx x ny x nz cells on its faces.
void addGridBox(MeshSource& mesh, Vec3 center, Vec3 halfExtents, int32_t nx, int32_t ny, int32_t nz,
                uint32_t material);

}  // namespace databuild
