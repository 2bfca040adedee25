/*
 * Turns a tree of AppearanceSource values into nested IFF forms. addAppearance() picks the form by
 * kind and comes back to itself through addChildren() for kinds that hold other appearances, while
 * addMesh() derives the normals, planes and bounding sphere that a mesh source does not carry.
 * Each call adds exactly one form to its parent or throws, and appearanceFile() relies on this to
 * take that form out as the file.
 */
#include "databuild/AppearanceWriter.h"

#include <cmath>

#include "databuild/DataBuildError.h"

namespace databuild {

namespace {

// Texture coordinates for faces without their own: corner k takes entry k % 4 of both tables, so
// corner 2 gets (1, 1) and corner 5 gets (1, 0).
constexpr float kCornerU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
constexpr float kCornerV[4] = {0.0f, 0.0f, 1.0f, 1.0f};

void addMesh(IffForm& parent, const MeshSource& mesh, int32_t versionNumber) {
  if (versionNumber < 8 || versionNumber > 12) throw DataBuildError("a mesh is version 8 to 12");
  // Form names have four characters, so versions 8 and 9 need three zeros and 10 to 12 only two.
  IffForm& version = parent.form("MESH").form(versionNumber >= 10 ? "00" + std::to_string(versionNumber)
                                                                  : "000" + std::to_string(versionNumber));
  if (versionNumber == 8) return;
  version.chunk("NAME").str(mesh.name);
  IffChunk& vertices = version.chunk("VERT");
  for (const Vec3& v : mesh.vertices) vertices.f32(v.x).f32(v.y).f32(v.z);

  std::vector<Plane> planes;
  std::vector<Vec3> vertexNormals(mesh.vertices.size());
  for (const MeshFace& face : mesh.faces) {
    // One plane per face, in face order: the FACE loop below looks them up by the same index.
    planes.push_back(facePlane(mesh, face));
    // Adds the face's normal to the sum of each vertex it touches. The sums need no division by
    // the number of faces, since normalising them later removes the scale.
    for (int32_t corner : face.corners) vertexNormals.at(size_t(corner)) = vertexNormals[size_t(corner)] + planes.back().normal;
    // Either no coordinates at all or a pair for each corner: a triangle needs 6 values.
    if (!face.uv.empty() && face.uv.size() != 2 * face.corners.size())
      throw DataBuildError("mesh '" + mesh.name + "': a face needs u and v for each corner");
  }
  // "0012" has one normal array (face normals, then vertex normals); the
  // older versions a NORM chunk of face normals, and the vertex normals
  // apart (VTNM) or made by the reader ("0009").
  const bool oneArray = versionNumber == 12;
  IffChunk& faceNormals = version.chunk(oneArray ? "VTNM" : "NORM");
  for (const Plane& plane : planes) faceNormals.f32(plane.normal.x).f32(plane.normal.y).f32(plane.normal.z);
  if (versionNumber >= 10) {
    IffChunk& normals = oneArray ? faceNormals : version.chunk("VTNM");
    for (const Vec3& sum : vertexNormals) {
      // A vertex that no face uses, or whose face normals cancel out, has a zero sum with no
      // direction to normalise; it gets a zero normal and keeps its place in the array.
      const Vec3 n = dot(sum, sum) > 0.0f ? normalized(sum) : Vec3{};
      normals.f32(n.x).f32(n.y).f32(n.z);
    }
  }

  // FVRT and FACE are filled side by side in one loop, so the first reference has to stay valid
  // while the second chunk is added.
  IffChunk& corners = version.chunk("FVRT");
  IffChunk& faces = version.chunk("FACE");
  const bool secondMaterial = versionNumber >= 11;
  // Index in FVRT of the current face's first corner. For a triangle followed by a quad it is 0,
  // then 3, and ends at 7.
  int32_t first = 0;
  for (size_t f = 0; f < mesh.faces.size(); ++f) {
    const MeshFace& face = mesh.faces[f];
    for (size_t k = 0; k < face.corners.size(); ++k) {
      // In version 12 the vertex normals come after the face normals, so with 2 faces vertex 1 has
      // normal index 3; in versions 10 and 11 it is 1.
      const int32_t vertex = face.corners[k];
      // "0012" indexes the one array; "0011" and "0010" VTNM; "0009" has its
      // own rule and the index is not read.
      const int32_t normal = oneArray ? int32_t(planes.size()) + vertex : versionNumber >= 10 ? vertex : 0;
      const float u = face.uv.empty() ? kCornerU[k % 4] : face.uv[2 * k];
      const float v = face.uv.empty() ? kCornerV[k % 4] : face.uv[2 * k + 1];
      corners.i32(vertex).i32(normal).f32(u).f32(v);
    }
    faces.i32(int32_t(f))
        .f32(planes[f].distance)
        .i32(int32_t(face.material))
        .i32(first)
        .i32(int32_t(face.corners.size()))
        .i32(int32_t(face.flags));
    // From version 11 a face record grows from 24 to 28 bytes; the second material field repeats
    // the first.
    if (secondMaterial) faces.i32(int32_t(face.material));
    first += int32_t(face.corners.size());
  }
  Vec3 center;
  float radius = 0.0f;
  boundingSphere(mesh, center, radius);
  version.chunk("CNTR").f32(center.x).f32(center.y).f32(center.z);
  version.chunk("RADI").f32(radius);
}

void addChildren(IffForm& form, const std::vector<AppearanceSource>& children) {
  for (const AppearanceSource& child : children) addAppearance(form, child);
}

}  // namespace

HardpointSource HardpointSource::at(const std::string& name, Vec3 position) {
  HardpointSource point;
  point.name = name;
  // The transform is stored row by row, so the position goes into the last element of each row:
  // (1, 2, 3) fills elements 3, 7 and 11.
  point.transform[3] = position.x;
  point.transform[7] = position.y;
  point.transform[11] = position.z;
  return point;
}

// The version is not checked here; a value outside 8 to 12 throws only when the mesh is written.
AppearanceSource AppearanceSource::meshOf(MeshSource mesh, int32_t version) {
  AppearanceSource source;
  source.kind = Kind::kMesh;
  source.mesh = std::move(mesh);
  source.meshVersion = version;
  return source;
}

AppearanceSource AppearanceSource::nameOf(const std::string& target) {
  AppearanceSource source;
  source.kind = Kind::kName;
  source.target = target;
  return source;
}

void addHardpoints(IffForm& parent, const std::vector<HardpointSource>& hardpoints) {
  // An empty list still writes an empty HARD form; a detail appearance leaves the form out only
  // when its hardpoints are unset.
  IffForm& hard = parent.form("HARD");
  for (const HardpointSource& point : hardpoints) {
    IffChunk& chunk = hard.chunk("HPNT");
    for (float value : point.transform) chunk.f32(value);
    chunk.str(point.name);
  }
}

void addAppearance(IffForm& parent, const AppearanceSource& appearance) {
  using Kind = AppearanceSource::Kind;
  switch (appearance.kind) {
    case Kind::kMesh:
      addMesh(parent, appearance.mesh, appearance.meshVersion);
      break;
    case Kind::kDetail: {
      // Ranges and children are matched by position. The check comes before the DETA form is
      // added, so a mismatch leaves the parent unchanged.
      if (appearance.ranges.size() != appearance.children.size())
        throw DataBuildError("a detail appearance needs one range per child");
      IffForm& detail = parent.form("DETA");
      if (!appearance.superRanges.empty()) {
        IffChunk& super = detail.chunk("SUPR");
        for (float range : appearance.superRanges) super.f32(range);
      }
      IffChunk& ranges = detail.chunk("RANG");
      for (float range : appearance.ranges) ranges.f32(range);
      if (!appearance.levels.empty()) {
        IffChunk& levels = detail.chunk("LTAB");
        for (int32_t level : appearance.levels) levels.i32(level);
      }
      addChildren(detail.form("MESH"), appearance.children);
      if (appearance.hardpoints) addHardpoints(detail, *appearance.hardpoints);
      if (appearance.collisionMesh) addCollision(detail, collisionFromMesh(*appearance.collisionMesh));
      if (appearance.farDot) {
        const FarDotSource& dot = *appearance.farDot;
        // The signed size is written as its two's-complement byte, so -1 becomes 0xFF.
        detail.chunk("FAR ").u8(dot.red).u8(dot.green).u8(dot.blue).u8(uint8_t(dot.size)).f32(dot.threshold);
      }
      break;
    }
    case Kind::kStep:
      addChildren(parent.form("STEP"), appearance.children);
      break;
    case Kind::kAnim: {
      IffForm& anim = parent.form("ANIM");
      // A positive seconds value wins and framesPerSecond is then ignored; with the defaults, 0
      // and 10, "HZ  " is written with 10.
      if (appearance.secondsPerFrame > 0.0f)
        anim.chunk("SEC ").f32(appearance.secondsPerFrame);
      else
        anim.chunk("HZ  ").f32(appearance.framesPerSecond);
      addChildren(anim.form("ANIM"), appearance.children);
      break;
    }
    case Kind::kEmpty:
      parent.form("EMPT");
      break;
    case Kind::kName:
      parent.form("NAME").chunk("NAME").str(appearance.target);
      break;
    case Kind::kWrapper: {
      // The limit of 9 keeps the form name at four characters, as "000" plus 10 would make five.
      if (appearance.version < 0 || appearance.version > 9 || appearance.children.size() != 1)
        throw DataBuildError("a wrapper is \"0000\" to \"0009\" around one appearance");
      addAppearance(parent.form("000" + std::to_string(appearance.version)), appearance.children.front());
      break;
    }
  }
}

std::string appearancePath(const std::string& name) { return "mesh\\" + name + ".iff"; }

std::vector<uint8_t> appearanceFile(const AppearanceSource& appearance) {
  // The file is the appearance's form alone: build it inside a scratch form
  // and take its one child.
  IffForm scratch("TEMP");
  addAppearance(scratch, appearance);
  // Only the child's bytes are returned, so the "TEMP" name never reaches the file.
  return scratch.child(0).bytes();
}

}  // namespace databuild
