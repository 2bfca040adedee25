// Building collision extents (FORM COLL of an appearance file):
//
//     FORM COLL
//       CHUNK SPHR {centre x, y, z, radius}          optional
//       FORM EXTN                                     optional: the partition
//         FORM TREE { node }
//         FORM REGN { FORM BLCK { CHUNK VERT {vertices}, CHUNK INDX {bytes} } ... }
//     node:  CHUNK DATA {int32 kind, normal x, y, z, distance, int32 leaf value}
//            kind 0 (split) then FORM BACK { node }, FORM FRNT { node }, CHUNK VERT {outline} (optional)
//            kind 1 solid leaf, any other an empty leaf
//
// Either from an explicit description (tests state the trees they check) or
// computed from a closed mesh (collisionFromMesh): the sphere of the mesh,
// a partition whose split planes are the mesh's faces (front outside, back
// inside; faces that straddle a plane are cut), solid leaves valued with the
// index of the face that bounds them, the faces as outlines, and one region
// holding the mesh's vertices and its faces as triangles.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "databuild/IffWriter.h"
#include "databuild/MeshGeometry.h"

namespace databuild {

struct ExtentNodeSource {
  static constexpr int32_t kSplit = 0;
  static constexpr int32_t kSolid = 1;
  static constexpr int32_t kEmpty = 2;

  int32_t kind = kEmpty;
  Vec3 normal;
  float distance = 0.0f;
  int32_t leafValue = 0;
  std::vector<Vec3> outline;  // split nodes: written as VERT when not empty
  std::unique_ptr<ExtentNodeSource> back;
  std::unique_ptr<ExtentNodeSource> front;

  static std::unique_ptr<ExtentNodeSource> leaf(int32_t kind, int32_t value = 0);
  static std::unique_ptr<ExtentNodeSource> split(Vec3 normal, float distance, std::unique_ptr<ExtentNodeSource> back,
                                                 std::unique_ptr<ExtentNodeSource> front);
};

struct ExtentRegionSource {
  std::vector<Vec3> vertices;
  std::vector<uint8_t> indices;
};

struct CollisionSource {
  std::optional<Vec3> center;  // with radius: SPHR
  float radius = 0.0f;
  std::unique_ptr<ExtentNodeSource> root;  // null: no EXTN
  std::vector<ExtentRegionSource> regions;
};

// Appends FORM COLL.
void addCollision(IffForm& parent, const CollisionSource& collision);
// The collision volume of a closed mesh (see above).
CollisionSource collisionFromMesh(const MeshSource& mesh);

}  // namespace databuild
