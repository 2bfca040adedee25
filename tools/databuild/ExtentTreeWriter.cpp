/*
 * Turns a mesh into a solid-leaf partition and writes such trees as nested IFF forms.
 * collisionFromMesh makes one polygon per face, each with its plane and face index, and hands them
 * to build, which recurses and calls cut for polygons that cross the current plane. The
 * CollisionSource owns its nodes through unique_ptr, so addCollision only reads them while
 * writeNode walks down from the root. Trees put together by hand with leaf and split take the same
 * writing path.
 */
#include "databuild/ExtentTreeWriter.h"

#include <cmath>

#include "databuild/DataBuildError.h"

namespace databuild {

namespace {

// Points closer to a plane than this lie on it.
constexpr float kOnPlane = 1.0e-4f;
// Region indices are written as single bytes; with at most 255 vertices the highest index is 254,
// so the cast to uint8_t loses nothing.
constexpr size_t kMaxRegionVertices = 255;

// A mesh face, or a fragment of one, on its way through the partition; points run in order around
// the edge.
struct Polygon {
  std::vector<Vec3> points;
  Plane plane;
  int32_t face = 0;  // the mesh face it was cut from
};

// Signed distance for a unit normal, positive on the side the normal points to: normal (0, 0, 1)
// and distance -5 give +2 for a point at z = 7.
float side(const Plane& plane, Vec3 p) { return dot(plane.normal, p) + plane.distance; }

// Depth first, back before front. Leaves end after DATA; a split must own both children, or the
// build stops with an exception.
void writeNode(IffForm& form, const ExtentNodeSource& node) {
  form.chunk("DATA").i32(node.kind).f32(node.normal.x).f32(node.normal.y).f32(node.normal.z).f32(node.distance).i32(
      node.leafValue);
  if (node.kind != ExtentNodeSource::kSplit) return;
  if (!node.back || !node.front) throw DataBuildError("an extent split node without both children");
  writeNode(form.form("BACK"), *node.back);
  writeNode(form.form("FRNT"), *node.front);
  if (!node.outline.empty()) {
    IffChunk& outline = form.chunk("VERT");
    for (const Vec3& v : node.outline) outline.f32(v.x).f32(v.y).f32(v.z);
  }
}

// Cuts a polygon by a plane into its parts in front and behind.
void cut(const Polygon& polygon, const Plane& plane, Polygon& front, Polygon& back) {
  // Both parts keep the source's plane and face index, so a fragment can still become a splitter
  // and value a leaf with the right face.
  front = back = Polygon{{}, polygon.plane, polygon.face};
  const size_t n = polygon.points.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec3 a = polygon.points[i];
    const Vec3 b = polygon.points[(i + 1) % n];
    const float da = side(plane, a);
    const float db = side(plane, b);
    // The two tests overlap within the tolerance, so a point on the plane goes to both parts.
    if (da >= -kOnPlane) front.points.push_back(a);
    if (da <= kOnPlane) back.points.push_back(a);
    // A new point is needed only when the edge's ends lie clearly on opposite sides; an end on the
    // plane is already in both parts. With da = 3 and db = -1 the factor is 3 / 4, three quarters
    // of the way from a to b.
    if ((da > kOnPlane && db < -kOnPlane) || (da < -kOnPlane && db > kOnPlane)) {
      const Vec3 m = a + (b - a) * (da / (da - db));
      front.points.push_back(m);
      back.points.push_back(m);
    }
  }
}

// A solid-leaf partition: the first polygon's plane splits the rest; what
// lies in front is partitioned further (nothing left there is outside, an
// empty leaf), what lies behind likewise (nothing left is inside, solid).
std::unique_ptr<ExtentNodeSource> build(std::vector<Polygon> polygons) {
  if (polygons.empty()) return nullptr;
  // Each call uses up its first polygon, so both lists passed down are shorter than the one
  // received and the recursion ends.
  const Polygon splitter = polygons.front();
  std::vector<Polygon> front;
  std::vector<Polygon> back;
  for (size_t i = 1; i < polygons.size(); ++i) {
    const Polygon& polygon = polygons[i];
    bool anyFront = false;
    bool anyBack = false;
    for (const Vec3& p : polygon.points) {
      const float d = side(splitter.plane, p);
      // Points within the tolerance count for neither side, so a polygon that merely touches the
      // plane is not cut.
      anyFront = anyFront || d > kOnPlane;
      anyBack = anyBack || d < -kOnPlane;
    }
    if (anyFront && anyBack) {
      Polygon f;
      Polygon b;
      cut(polygon, splitter.plane, f, b);
      // Fewer than three points enclose no area and are dropped.
      if (f.points.size() >= 3) front.push_back(f);
      if (b.points.size() >= 3) back.push_back(b);
    } else if (anyFront) {
      front.push_back(polygon);
    } else if (anyBack) {
      back.push_back(polygon);
    } else if (dot(polygon.plane.normal, splitter.plane.normal) < 0.0f) {
      // On the plane, facing the other way: it bounds the space in front.
      front.push_back(polygon);
    }
    // On the plane and facing the same way: the splitter stands for it.
  }
  auto frontNode = build(std::move(front));
  auto backNode = build(std::move(back));
  // split takes the back child first. A null child means no polygon was left on that side, and a
  // leaf takes its place; the solid one carries the splitter's face index.
  auto node = ExtentNodeSource::split(splitter.plane.normal, splitter.plane.distance,
                                      backNode ? std::move(backNode)
                                               : ExtentNodeSource::leaf(ExtentNodeSource::kSolid, splitter.face),
                                      frontNode ? std::move(frontNode) : ExtentNodeSource::leaf(ExtentNodeSource::kEmpty));
  node->outline = splitter.points;
  return node;
}

}  // namespace

std::unique_ptr<ExtentNodeSource> ExtentNodeSource::leaf(int32_t kind, int32_t value) {
  auto node = std::make_unique<ExtentNodeSource>();
  node->kind = kind;
  node->leafValue = value;
  return node;
}

std::unique_ptr<ExtentNodeSource> ExtentNodeSource::split(Vec3 normal, float distance,
                                                          std::unique_ptr<ExtentNodeSource> back,
                                                          std::unique_ptr<ExtentNodeSource> front) {
  auto node = std::make_unique<ExtentNodeSource>();
  node->kind = kSplit;
  node->normal = normal;
  node->distance = distance;
  node->back = std::move(back);
  node->front = std::move(front);
  return node;
}

// Without a root the regions are left out too, and COLL holds at most the sphere.
void addCollision(IffForm& parent, const CollisionSource& collision) {
  IffForm& coll = parent.form("COLL");
  if (collision.center) {
    coll.chunk("SPHR").f32(collision.center->x).f32(collision.center->y).f32(collision.center->z).f32(
        collision.radius);
  }
  if (!collision.root) return;
  IffForm& extents = coll.form("EXTN");
  writeNode(extents.form("TREE"), *collision.root);
  IffForm& regions = extents.form("REGN");
  for (const ExtentRegionSource& region : collision.regions) {
    IffForm& block = regions.form("BLCK");
    IffChunk& vertices = block.chunk("VERT");
    for (const Vec3& v : region.vertices) vertices.f32(v.x).f32(v.y).f32(v.z);
    block.chunk("INDX").raw(region.indices);
  }
}

CollisionSource collisionFromMesh(const MeshSource& mesh) {
  CollisionSource collision;
  Vec3 center;
  boundingSphere(mesh, center, collision.radius);
  collision.center = center;

  std::vector<Polygon> polygons;
  for (size_t i = 0; i < mesh.faces.size(); ++i) {
    Polygon polygon;
    polygon.plane = facePlane(mesh, mesh.faces[i]);
    polygon.face = int32_t(i);
    for (int32_t corner : mesh.faces[i].corners) polygon.points.push_back(mesh.vertices.at(size_t(corner)));
    polygons.push_back(polygon);
  }
  // build returns null only for an empty list, that is, for a mesh without faces.
  collision.root = build(std::move(polygons));
  if (!collision.root) throw DataBuildError("mesh '" + mesh.name + "' has no faces for a collision tree");

  if (mesh.vertices.size() > kMaxRegionVertices)
    throw DataBuildError("mesh '" + mesh.name + "' has more than 255 vertices for one collision region");
  ExtentRegionSource region;
  region.vertices = mesh.vertices;
  // Each face becomes a fan around its first corner: corners 0, 1, 2, 3 give the triangles 0, 1, 2
  // and 0, 2, 3. A face with fewer than three corners adds nothing.
  for (const MeshFace& face : mesh.faces)
    for (size_t k = 1; k + 1 < face.corners.size(); ++k)
      for (int32_t corner : {face.corners[0], face.corners[k], face.corners[k + 1]})
        region.indices.push_back(uint8_t(corner));
  collision.regions.push_back(std::move(region));
  return collision;
}

}  // namespace databuild
