/*
 * Builds closed polygon meshes in code and derives planes and bounding spheres from them. Small
 * shapes list their vertices and faces by hand, while the larger ones add lathe and grid box
 * pieces to one MeshSource. Each piece numbers its corners from the vertex count at its start, so
 * pieces can follow one another in one mesh, overlapping without being joined. Corner order
 * carries the outward direction, which facePlane later reads back through a cross product, so
 * reordering corners turns a face inside out. Bad input throws DataBuildError.
 */
#include "databuild/MeshGeometry.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <cmath>

#include "databuild/DataBuildError.h"

namespace databuild {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed: x cross y gives z. The outward winding of the shapes below rests on this sign.
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vec3 normalized(Vec3 v) {
  const float length = std::sqrt(dot(v, v));
  // Written as a negated comparison so that a NaN length throws as well as a zero one.
  if (!(length > 0.0f)) throw DataBuildError("a degenerate face or vector");
  return v * (1.0f / length);
}

// Only the first three corners count, so they must not lie on one line, or normalized throws even
// if later corners would span a plane. Corner indices go through at(), which throws on one out of
// range; a negative index becomes a huge size_t and is caught too.
Plane facePlane(const MeshSource& mesh, const MeshFace& face) {
  if (face.corners.size() < 3) throw DataBuildError("mesh '" + mesh.name + "': a face of fewer than 3 corners");
  const Vec3& a = mesh.vertices.at(size_t(face.corners[0]));
  const Vec3& b = mesh.vertices.at(size_t(face.corners[1]));
  const Vec3& c = mesh.vertices.at(size_t(face.corners[2]));
  Plane plane;
  plane.normal = normalized(cross(b - a, c - a));
  // Makes normal . p + distance zero on the face. For the +x side of a box with h.x = 2 the normal
  // is (1, 0, 0) and the distance -2, so a point at x = 3 gives +1, outside.
  plane.distance = -dot(plane.normal, a);
  return plane;
}

// Takes two passes, as the radius needs the finished centre. The sphere holds every vertex but
// need not be the smallest one that does. A mesh without vertices gives a zero sphere at the
// origin.
void boundingSphere(const MeshSource& mesh, Vec3& center, float& radius) {
  if (mesh.vertices.empty()) {
    center = {};
    radius = 0.0f;
    return;
  }
  // Starting from a real vertex, not from zero, keeps the origin out of the box when the mesh lies
  // away from it.
  Vec3 low = mesh.vertices[0];
  Vec3 high = mesh.vertices[0];
  for (const Vec3& v : mesh.vertices) {
    low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
    high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
  }
  center = (low + high) * 0.5f;
  radius = 0.0f;
  for (const Vec3& v : mesh.vertices) radius = std::max(radius, std::sqrt(dot(v - center, v - center)));
}

// Half-extents should be positive: a single negative one mirrors the vertices and leaves the faces
// wound inwards.
MeshSource boxMesh(const std::string& name, Vec3 h, uint32_t material) {
  MeshSource mesh;
  mesh.name = name;
  // Vertex i has x = +h when bit 0 is set, y when bit 1, z when bit 2.
  for (int32_t i = 0; i < 8; ++i)
    mesh.vertices.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
  // The corners follow the bit numbering above. In {1, 3, 7, 5} the step from 1 to 3 is +y and
  // from 3 to 7 is +z, and y cross z is +x, pointing out.
  const std::vector<std::vector<int32_t>> faces = {
      {1, 3, 7, 5},  // +x
      {0, 4, 6, 2},  // -x
      {2, 6, 7, 3},  // +y
      {0, 1, 5, 4},  // -y
      {4, 5, 7, 6},  // +z
      {0, 2, 3, 1},  // -z
  };
  for (const auto& corners : faces) mesh.faces.push_back({corners, material, 0});
  return mesh;
}

MeshSource lPrismMesh(const std::string& name, float s, uint32_t material) {
  MeshSource mesh;
  mesh.name = name;
  // The L in the xy plane (counter-clockwise seen from +z), extruded from
  // z = -s / 2 to +s / 2.
  const std::vector<std::pair<float, float>> outline = {{0, 0}, {2 * s, 0}, {2 * s, s}, {s, s}, {s, 2 * s}, {0, 2 * s}};
  const int32_t n = int32_t(outline.size());
  // Back outline first, then front, so outline point i is vertex i at the back and i + n at the
  // front. Subtracting s centres the L's 2s square on the origin.
  for (const float z : {-s / 2, s / 2})
    for (const auto& [x, y] : outline) mesh.vertices.push_back({x - s, y - s, z});
  std::vector<int32_t> back;
  std::vector<int32_t> front;
  for (int32_t i = 0; i < n; ++i) {
    back.push_back(n - 1 - i);
    front.push_back(n + i);
  }
  // The caps are not convex: each is two convex pieces.
  mesh.faces.push_back({{0 + n, 1 + n, 2 + n, 3 + n}, material, 0});
  // Both pieces share the diagonal from point 0 to the inner corner 3. The back cap below uses the
  // same split in reverse order, so that it faces -z.
  mesh.faces.push_back({{0 + n, 3 + n, 4 + n, 5 + n}, material, 0});
  mesh.faces.push_back({{3, 2, 1, 0}, material, 0});
  mesh.faces.push_back({{5, 4, 3, 0}, material, 0});
  for (int32_t i = 0; i < n; ++i) {
    // Wraps the last wall to the first point: with n = 6, i = 5 joins points 5 and 0.
    const int32_t j = (i + 1) % n;
    mesh.faces.push_back({{i, j, j + n, i + n}, material, 0});
  }
  return mesh;
}

MeshSource pyramidMesh(const std::string& name, float base, float height, uint32_t material) {
  MeshSource mesh;
  mesh.name = name;
  const float b = base / 2;
  const float y = -height / 2;
  mesh.vertices = {{-b, y, -b}, {b, y, -b}, {b, y, b}, {-b, y, b}, {0, height / 2, 0}};
  // The base runs in the order that makes its normal -y; each side goes through the tip, vertex 4,
  // as its second corner to face outwards.
  mesh.faces.push_back({{0, 1, 2, 3}, material, 0});
  mesh.faces.push_back({{0, 4, 1}, material, 0});
  mesh.faces.push_back({{1, 4, 2}, material, 0});
  mesh.faces.push_back({{2, 4, 3}, material, 0});
  mesh.faces.push_back({{3, 4, 0}, material, 0});
  return mesh;
}

}  // namespace databuild

namespace databuild {

// Works in three steps: vertices ring by ring, bands between neighbouring rings, then caps on open
// ends. The winding assumes rising z; falling rings would turn the faces inwards. squashY scales
// only the y radius, giving an elliptical section.
void addLathe(MeshSource& mesh, const std::vector<LatheRing>& rings, int32_t segments, Vec3 offset, float squashY,
              uint32_t material) {
  if (rings.size() < 2 || segments < 3) throw DataBuildError("mesh '" + mesh.name + "': a lathe of too few rings");
  const float kTwoPi = 6.28318530718f;
  // Each ring's vertices: one for a pole, else `segments + 1` (the seam is
  // doubled so that u runs 0 to 1 round it).
  std::vector<int32_t> first;
  // first[i] is the index of ring i's first vertex in the whole mesh, including what was there
  // before this call.
  for (const LatheRing& ring : rings) {
    first.push_back(int32_t(mesh.vertices.size()));
    if (ring.radius == 0.0f) {
      mesh.vertices.push_back(Vec3{offset.x, offset.y, offset.z + ring.z});
      continue;
    }
    // A ring stores exactly `segments` vertices. The last column of faces returns to vertex 0 but
    // still gets u = 1, because texture coordinates belong to face corners, not to vertices.
    for (int32_t j = 0; j < segments; ++j) {
      const float angle = kTwoPi * float(j) / float(segments);
      mesh.vertices.push_back(Vec3{offset.x + ring.radius * std::cos(angle),
                                   offset.y + ring.radius * std::sin(angle) * squashY, offset.z + ring.z});
    }
  }
  const size_t n = rings.size();
  // Maps any j on a pole to its single vertex and wraps j elsewhere: with 8 segments, j = 8 is
  // vertex 0 again.
  auto at = [&](size_t i, int32_t j) { return rings[i].radius == 0.0f ? first[i] : first[i] + (j % segments); };
  for (size_t i = 0; i + 1 < n; ++i) {
    // v follows the ring number, not the distance along z: four rings get 0, 1/3, 2/3 and 1
    // however they are spaced.
    const float v0 = float(i) / float(n - 1), v1 = float(i + 1) / float(n - 1);
    for (int32_t j = 0; j < segments; ++j) {
      const float u0 = float(j) / float(segments), u1 = float(j + 1) / float(segments);
      const bool poleA = rings[i].radius == 0.0f, poleB = rings[i + 1].radius == 0.0f;
      // Two poles in a row have no surface between them. A band with one pole gets triangles,
      // since a quad there would repeat the pole vertex.
      if (poleA && poleB) continue;
      if (poleA)
        mesh.faces.push_back({{at(i, j), at(i + 1, j + 1), at(i + 1, j)}, material, 0, {u0, v0, u1, v1, u0, v1}});
      else if (poleB)
        mesh.faces.push_back({{at(i, j), at(i, j + 1), at(i + 1, j)}, material, 0, {u0, v0, u1, v0, u0, v1}});
      else
        mesh.faces.push_back({{at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)},
                              material,
                              0,
                              {u0, v0, u1, v0, u1, v1, u0, v1}});
    }
  }
  // Open ends: fans round a centre.
  for (const size_t end : {size_t(0), n - 1}) {
    // A pole already closes its end. The two caps below run in opposite directions, so the first
    // faces -z and the last +z.
    if (rings[end].radius == 0.0f) continue;
    const int32_t centre = int32_t(mesh.vertices.size());
    mesh.vertices.push_back(Vec3{offset.x, offset.y, offset.z + rings[end].z});
    for (int32_t j = 0; j < segments; ++j) {
      if (end == 0)
        mesh.faces.push_back({{centre, at(end, j + 1), at(end, j)}, material, 0, {0.5f, 0.5f, 1, 0, 0, 0}});
      else
        mesh.faces.push_back({{centre, at(end, j), at(end, j + 1)}, material, 0, {0.5f, 0.5f, 0, 0, 1, 0}});
    }
  }
}

// Sides do not share vertices, even along the box's edges. Cell counts must be at least 1, as each
// is a divisor below.
void addGridBox(MeshSource& mesh, Vec3 c, Vec3 h, int32_t nx, int32_t ny, int32_t nz, uint32_t material) {
  // Each face: a corner, two edges whose cross product points out, and the
  // cells along them.
  struct Side {
    Vec3 origin, du, dv;
    int32_t nu, nv;
  };
  const Vec3 X{2 * h.x, 0, 0}, Y{0, 2 * h.y, 0}, Z{0, 0, 2 * h.z};
  const Vec3 lo = c - h;
  const Vec3 hi = c + h;
  const Side sides[6] = {
      {Vec3{hi.x, lo.y, lo.z}, Y, Z, ny, nz},        // +x
      {Vec3{lo.x, lo.y, lo.z}, Z, Y, nz, ny},        // -x
      {Vec3{lo.x, hi.y, lo.z}, Z, X, nz, nx},        // +y
      {Vec3{lo.x, lo.y, lo.z}, X, Z, nx, nz},        // -y
      {Vec3{lo.x, lo.y, hi.z}, X, Y, nx, ny},        // +z
      {Vec3{lo.x, lo.y, lo.z}, Y, X, ny, nx},        // -z
  };
  for (const Side& side : sides) {
    const int32_t base = int32_t(mesh.vertices.size());
    for (int32_t b = 0; b <= side.nv; ++b)
      for (int32_t a = 0; a <= side.nu; ++a)
        mesh.vertices.push_back(side.origin + side.du * (float(a) / float(side.nu)) +
                                side.dv * (float(b) / float(side.nv)));
    // Vertices lie row by row along du. With nu = 6 a row has 7, so cell a = 2, b = 1 starts at
    // base + 9 and has corners 9, 10, 17 and 16 from base.
    const int32_t row = side.nu + 1;
    for (int32_t b = 0; b < side.nv; ++b)
      for (int32_t a = 0; a < side.nu; ++a) {
        const float u0 = float(a) / float(side.nu), u1 = float(a + 1) / float(side.nu);
        const float v0 = float(b) / float(side.nv), v1 = float(b + 1) / float(side.nv);
        const int32_t p = base + b * row + a;
        mesh.faces.push_back({{p, p + 1, p + 1 + row, p + row}, material, 0, {u0, v0, u1, v0, u1, v1, u0, v1}});
      }
  }
}

// detail is clamped to 1 to 3, and 1 is the finest. At 1 the fuselage has 14 bands of 16 faces and
// a 16-face tail cap, the wings 54 faces each and the engines 60 each, 468 in all.
MeshSource hullMesh(const std::string& name, int32_t detail, uint32_t material, uint32_t engineMaterial) {
  MeshSource mesh;
  mesh.name = name;
  const int32_t level = std::clamp(detail, 1, 3);
  const int32_t segments = level == 1 ? 16 : level == 2 ? 8 : 4;
  std::vector<LatheRing> body;
  if (level == 1) {
    const float zs[] = {-10, -9, -7, -5, -3, -1, 1, 3, 5, 7, 8.5f, 10, 11, 11.8f, 12.5f};
    const float rs[] = {1.6f, 2.0f, 2.3f, 2.5f, 2.6f, 2.6f, 2.55f, 2.4f, 2.2f, 1.9f, 1.6f, 1.2f, 0.8f, 0.4f, 0};
    // The count comes from zs alone, so rs must keep the same number of entries.
    for (size_t i = 0; i < sizeof zs / sizeof zs[0]; ++i) body.push_back({zs[i], rs[i]});
  } else if (level == 2) {
    body = {{-10, 1.6f}, {-6, 2.4f}, {-1, 2.6f}, {4, 2.3f}, {8.5f, 1.6f}, {11, 0.8f}, {12.5f, 0}};
  } else {
    body = {{-10, 1.8f}, {0, 2.6f}, {12.5f, 0}};
  }
  // Each profile starts with an open ring, which addLathe caps as the tail, and ends in a pole,
  // the nose. The 0.8 flattens the fuselage in y.
  addLathe(mesh, body, segments, Vec3{0, 0, 0}, 0.8f, material);
  const int32_t cells = level == 1 ? 3 : 1;
  for (const float side : {-1.0f, 1.0f}) {
    addGridBox(mesh, Vec3{side * 7.5f, -0.3f, -2.0f}, Vec3{5.0f, 0.3f, 3.0f}, level == 1 ? 6 : 1, 1, cells,
               material);
    const std::vector<LatheRing> engine = {{-11, 0.9f}, {-10, 1.1f}, {-4, 1.1f}, {-3, 0.7f}};
    addLathe(mesh, level == 3 ? std::vector<LatheRing>{{-11, 1.0f}, {-3, 1.0f}} : engine, level == 1 ? 12 : 6,
             Vec3{side * 4.0f, -0.6f, 0.0f}, 1.0f, engineMaterial);
  }
  return mesh;
}

// Subdivides on the unit sphere first, then scales each vertex by the bumps. The same seed repeats
// the same shape. A zero radius makes normalized throw when the texture coordinates are worked
// out.
MeshSource asteroidMesh(const std::string& name, float radius, uint32_t seed, uint32_t material) {
  MeshSource mesh;
  mesh.name = name;
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<Vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                         {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  std::vector<std::array<int32_t, 3>> tris = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (Vec3& p : v) p = normalized(p);
  // Each round cuts a triangle into four with the same winding: 20 faces become 80, then 320, and
  // 12 vertices become 42, then 162.
  for (int32_t round = 0; round < 2; ++round) {
    std::vector<std::array<int32_t, 3>> finer;
    std::map<std::pair<int32_t, int32_t>, int32_t> middles;
    auto middle = [&](int32_t a, int32_t b) {
      // The key ignores direction, because the two triangles at an edge walk it in opposite ways.
      // Both then get the same middle vertex, which keeps the surface closed once the bumps move
      // it.
      const auto key = std::minmax(a, b);
      auto it = middles.find(key);
      if (it != middles.end()) return it->second;
      v.push_back(normalized((v[size_t(a)] + v[size_t(b)]) * 0.5f));
      middles[key] = int32_t(v.size()) - 1;
      return int32_t(v.size()) - 1;
    };
    for (const auto& tri : tris) {
      const int32_t ab = middle(tri[0], tri[1]), bc = middle(tri[1], tri[2]), ca = middle(tri[2], tri[0]);
      finer.push_back({tri[0], ab, ca});
      finer.push_back({tri[1], bc, ab});
      finer.push_back({tri[2], ca, bc});
      finer.push_back({ab, bc, ca});
    }
    tris = finer;
  }
  // Bumps: a few broad swellings and dents from the seed.
  uint32_t state = seed * 2654435761u + 1u;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
    return float(state >> 8) / float(1u << 24);
  };
  std::vector<std::pair<Vec3, float>> bumps;
  for (int32_t i = 0; i < 7; ++i) {
    // Braces evaluate their items left to right, so x, y and z take the draws in a fixed order.
    // Moving these calls into function arguments would lose that.
    Vec3 direction{next() * 2 - 1, next() * 2 - 1, next() * 2 - 1};
    // Replaces a direction too short to normalize reliably; one of zero length would throw.
    if (dot(direction, direction) < 0.01f) direction = {1, 0, 0};
    bumps.push_back({normalized(direction), (next() - 0.5f) * 0.5f});
  }
  // The points are still unit vectors here, so the dot product is a cosine. An amount of 0.2
  // swells the surface by 20% at the bump's centre, by 2.5% at 60 degrees and not at all from 90
  // degrees on.
  for (Vec3& p : v) {
    float scale = 1.0f;
    for (const auto& [direction, amount] : bumps) {
      const float closeness = std::max(0.0f, dot(p, direction));
      scale += amount * closeness * closeness * closeness;
    }
    p = p * (radius * scale);
  }
  mesh.vertices = v;
  for (const auto& tri : tris) {
    // Texture coordinates from the direction: longitude and latitude.
    std::vector<float> uv;
    for (int32_t k : tri) {
      const Vec3 d = normalized(v[size_t(k)]);
      uv.push_back(0.5f + std::atan2(d.x, d.z) / 6.2831853f);
      // Rounding can leave d.y slightly beyond 1, where asin would give NaN, hence the clamp.
      // Straight up (+y) gives v = 0, the equator 0.5.
      uv.push_back(0.5f - std::asin(std::clamp(d.y, -1.0f, 1.0f)) / 3.14159265f);
    }
    mesh.faces.push_back({{tri[0], tri[1], tri[2]}, material, 0, uv});
  }
  return mesh;
}

// All sizes are fractions of the length, so the shape scales as a whole, centred on z = 0 with the
// tip at +length / 2.
MeshSource missileMesh(const std::string& name, float length, uint32_t material, uint32_t finMaterial) {
  MeshSource mesh;
  mesh.name = name;
  const float l = length;
  addLathe(mesh, {{-l / 2, 0.06f * l}, {-l / 2 + 0.05f * l, 0.08f * l}, {l / 4, 0.08f * l}, {l / 2, 0}}, 8,
           Vec3{0, 0, 0}, 1.0f, material);
  for (int32_t k = 0; k < 4; ++k) {
    const float x = k == 0 ? 1.0f : k == 1 ? -1.0f : 0.0f;
    const float y = k == 2 ? 1.0f : k == 3 ? -1.0f : 0.0f;
    // Long along the fin's own axis and along z, thin across. For length 10 the +x fin spans x
    // from 0.6 to 2.2, so its root sits inside the body of radius 0.8.
    const Vec3 half = {x != 0 ? 0.08f * l : 0.01f * l, y != 0 ? 0.08f * l : 0.01f * l, 0.08f * l};
    addGridBox(mesh, Vec3{x * 0.14f * l, y * 0.14f * l, -0.38f * l}, half, 1, 1, 1, finMaterial);
  }
  return mesh;
}

MeshSource bubbleMesh(const std::string& name, float radius, int32_t segments, int32_t rings, uint32_t material) {
  MeshSource mesh;
  mesh.name = name;
  std::vector<LatheRing> profile;
  for (int32_t i = 0; i <= rings; ++i) {
    const float angle = 3.14159265f * float(i) / float(rings);
    // Sets the ends to exactly 0, since sin of a rounded pi is not quite zero and addLathe
    // recognises a pole only by radius == 0.
    const float r = i == 0 || i == rings ? 0.0f : radius * std::sin(angle);
    profile.push_back({-radius * std::cos(angle), r});
  }
  addLathe(mesh, profile, segments, Vec3{}, 1.0f, material);
  // Marks the faces afterwards, because addLathe writes flags of 0.
  for (MeshFace& face : mesh.faces) face.flags |= 1;
  return mesh;
}

}  // namespace databuild
