/*
 * Reads a bounding sphere and, where present, a tree of splitting planes with a list of vertex
 * regions, and tests line segments against them. load takes the sphere by itself, then has
 * readNode build the tree recursively and readRegions fill four parallel arrays; a failure in
 * either discards both and keeps the sphere. scale resizes everything in place. hitsSegment tests
 * only the sphere, while intersectSegment walks only the tree and finds nothing when there is
 * none.
 */
#include "engine/graphics/ExtentTree.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"

namespace {

constexpr uint32_t kSphereChunk = iffTag("SPHR");
constexpr uint32_t kExtentForm = iffTag("EXTN");
constexpr uint32_t kTreeForm = iffTag("TREE");
constexpr uint32_t kRegionsForm = iffTag("REGN");
constexpr uint32_t kBackForm = iffTag("BACK");
constexpr uint32_t kFrontForm = iffTag("FRNT");
constexpr uint32_t kDataChunk = iffTag("DATA");
constexpr uint32_t kVerticesChunk = iffTag("VERT");
constexpr uint32_t kIndicesChunk = iffTag("INDX");

constexpr int32_t kSphereBytes = 16;  // centre and radius
constexpr int32_t kNodeBytes = 24;    // kind, normal, distance, leaf value
constexpr int32_t kLocationRoom = 256;

void failAt(const Iff& iff, const char* what) {
  char location[kLocationRoom];
  Fatal("ExtentTree::load - (DB) %s (%s)", what, iff.describeLocation(location, kLocationRoom));
}

bool finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The rest of the entered chunk as 12-byte vectors; false (after the report)
// when its length is not a whole number of them.
bool readVectors(Iff& iff, const char* what, Vector*& vectors, int32_t& count) {
  // An empty chunk succeeds with a null array and count 0; 24 bytes give 2 vectors and 30 are
  // refused.
  const int32_t length = iff.getChunkLength();
  if (length % Iff::kVectorSize != 0) {
    failAt(iff, what);
    return false;
  }
  count = length / Iff::kVectorSize;
  vectors = count > 0 ? iff.readVectorArray(count, nullptr) : nullptr;
  if (count > 0 && vectors == nullptr) {
    // Keeps the count in step with the null array, so loops over it do nothing.
    count = 0;
    return false;
  }
  return true;
}

}  // namespace

// Deleting a node takes its whole subtree with it, which lets readNode drop a partly read branch
// with one delete.
ExtentNode::~ExtentNode() {
  delete front;
  delete back;
  MemoryManager::free(outline);
}

ExtentTree::~ExtentTree() {
  freeRegions();
  delete root;
}

void ExtentTree::freeRegions() {
  for (int32_t i = 0; i < regionCount; ++i) {
    MemoryManager::free(regionVertices[i]);
    MemoryManager::free(regionIndices[i]);
  }
  MemoryManager::free(regionVertices);
  MemoryManager::free(regionVertexCounts);
  MemoryManager::free(regionIndices);
  MemoryManager::free(regionIndexCounts);
  // Cleared because load can call this after a failure and the destructor calls it again; the
  // second pass then finds no regions.
  regionVertices = nullptr;
  regionVertexCounts = nullptr;
  regionIndices = nullptr;
  regionIndexCounts = nullptr;
  regionCount = 0;
}

void ExtentTree::load(Iff& iff) {
  // The sphere is optional: without the chunk, or with a refused one, centre and radius keep their
  // earlier values.
  if (iff.seek(kSphereChunk, Iff::kChunkOnly | Iff::kEnter)) {
    if (iff.getChunkLength() != kSphereBytes) {
      failAt(iff, "SPHR is not 16 bytes");
    } else {
      Vector c;
      c.x = iff.readFloat();
      c.y = iff.readFloat();
      c.z = iff.readFloat();
      const float r = iff.readFloat();
      // A NaN or negative radius would make every sphere test meaningless.
      if (!finite(c) || !std::isfinite(r) || r < 0.0f) {
        failAt(iff, "the sphere is not finite or its radius is negative");
      } else {
        center = c;
        radius = r;
      }
    }
    iff.exitChunk();
  }

  // A form without EXTN is valid and is not reported; the object then has its sphere alone.
  if (!iff.seek(kExtentForm, Iff::kFormOnly | Iff::kEnter)) return;
  if (!iff.seek(kTreeForm, Iff::kFormOnly | Iff::kEnter)) {
    failAt(iff, "EXTN without its FORM TREE");
    iff.exitForm();
    return;
  }
  root = readNode(iff, 1);
  iff.exitForm();
  // A null root was already reported by readNode, so the regions are skipped without a second
  // report.
  bool whole = root != nullptr;
  if (whole && !iff.seek(kRegionsForm, Iff::kFormOnly | Iff::kEnter)) {
    failAt(iff, "EXTN without its FORM REGN");
    whole = false;
  } else if (whole) {
    whole = readRegions(iff);
    iff.exitForm();
  }
  iff.exitForm();
  if (!whole) {
    // What was read stays out of use: the tree is its sphere.
    delete root;
    root = nullptr;
    freeRegions();
  }
}

// Returns a node the caller owns, or null after a report. The depth limit bounds the recursion,
// which would otherwise be as deep as the file asks.
ExtentNode* ExtentTree::readNode(Iff& iff, int32_t depth) {
  if (depth > kMaxDepth) {
    char what[64];
    std::snprintf(what, sizeof what, "the tree is deeper than %d levels", kMaxDepth);
    failAt(iff, what);
    return nullptr;
  }
  if (!iff.seek(kDataChunk, Iff::kChunkOnly | Iff::kEnter)) {
    failAt(iff, "a node without its DATA");
    return nullptr;
  }
  if (iff.getChunkLength() != kNodeBytes) {
    failAt(iff, "DATA is not 24 bytes");
    iff.exitChunk();
    return nullptr;
  }
  auto* node = new (MM_HERE) ExtentNode;
  node->kind = iff.readInt32();
  node->normal.x = iff.readFloat();
  node->normal.y = iff.readFloat();
  node->normal.z = iff.readFloat();
  node->distance = iff.readFloat();
  node->leafValue = iff.readInt32();
  iff.exitChunk();
  // Leaves return before the plane check because their normal and distance are not used by scale
  // or intersectNode. Kinds other than split and solid are accepted here and count as empty space
  // in intersectNode.
  if (node->kind != ExtentNode::kSplit) return node;

  if (!finite(node->normal) || !std::isfinite(node->distance)) {
    failAt(iff, "a split plane is not finite");
    delete node;
    return nullptr;
  }
  // Both children are required, back first.
  for (const uint32_t side : {kBackForm, kFrontForm}) {
    if (!iff.seek(side, Iff::kFormOnly | Iff::kEnter)) {
      failAt(iff, side == kBackForm ? "a split node without its FORM BACK" : "a split node without its FORM FRNT");
      delete node;
      return nullptr;
    }
    ExtentNode* child = readNode(iff, depth + 1);
    // The side's form is left before the child is tested, so each level closes what it entered
    // even while a failure unwinds.
    iff.exitForm();
    if (child == nullptr) {
      delete node;
      return nullptr;
    }
    (side == kBackForm ? node->back : node->front) = child;
  }
  // The outline is optional and read for split nodes only.
  if (iff.seek(kVerticesChunk, Iff::kChunkOnly | Iff::kEnter)) {
    const bool read = readVectors(iff, "an outline VERT is not a whole number of vertices", node->outline,
                                  node->outlineCount);
    iff.exitChunk();
    if (!read) {
      delete node;
      return nullptr;
    }
  }
  return node;
}

// Returns false after a report and leaves the cleanup to load, which calls freeRegions. A form
// with no regions is valid.
bool ExtentTree::readRegions(Iff& iff) {
  const int32_t count = iff.getCount(0, 0);
  if (count == 0) return true;
  regionVertices = static_cast<Vector**>(MemoryManager::alloc(sizeof(Vector*) * size_t(count), MM_HERE));
  regionVertexCounts = static_cast<uint8_t*>(MemoryManager::alloc(size_t(count), MM_HERE));
  regionIndices = static_cast<uint8_t**>(MemoryManager::alloc(sizeof(uint8_t*) * size_t(count), MM_HERE));
  regionIndexCounts = static_cast<int32_t*>(MemoryManager::alloc(sizeof(int32_t) * size_t(count), MM_HERE));
  if (!regionVertices || !regionVertexCounts || !regionIndices || !regionIndexCounts) {
    Fatal("ExtentTree::load - no memory for %d regions", count);
    return false;
  }
  // Entries are nulled before regionCount is set because freeRegions walks them all: if region 1
  // of 5 fails, entries 2 to 4 were never read and must not hold stray pointers.
  for (int32_t i = 0; i < count; ++i) {
    regionVertices[i] = nullptr;
    regionVertexCounts[i] = 0;
    regionIndices[i] = nullptr;
    regionIndexCounts[i] = 0;
  }
  // Every region read so far is freed with the rest on a failure.
  regionCount = count;
  for (int32_t i = 0; i < count; ++i) {
    if (!iff.enterForm()) {
      failAt(iff, "a region is not a FORM");
      return false;
    }
    bool read = iff.seek(kVerticesChunk, Iff::kChunkOnly | Iff::kEnter);
    if (!read) {
      failAt(iff, "a region without its VERT");
    } else {
      int32_t vertexCount = 0;
      read = readVectors(iff, "a region's VERT is not a whole number of vertices", regionVertices[i], vertexCount);
      // The count is stored in a uint8_t, where 256 would wrap to 0.
      if (read && vertexCount > kMaxRegionVertices) {
        failAt(iff, "a region of more than 255 vertices");
        read = false;
      }
      regionVertexCounts[i] = uint8_t(read ? vertexCount : 0);
      iff.exitChunk();
    }
    if (read && !iff.seek(kIndicesChunk, Iff::kChunkOnly | Iff::kEnter)) {
      failAt(iff, "a region without its INDX");
      read = false;
    } else if (read) {
      const int32_t indexCount = iff.getChunkLength();
      uint8_t* indices = indexCount > 0 ? iff.readUint8Array(indexCount, nullptr) : nullptr;
      regionIndices[i] = indices;
      regionIndexCounts[i] = indices != nullptr ? indexCount : 0;
      for (int32_t k = 0; k < regionIndexCounts[i]; ++k) {
        // Checked once here so that each index kept is inside its region's vertex array: with 4
        // vertices, 0 to 3 pass and 4 is refused.
        if (indices[k] >= regionVertexCounts[i]) {
          failAt(iff, "an INDX entry past its region's vertices");
          read = false;
          break;
        }
      }
      iff.exitChunk();
    }
    iff.exitForm();
    if (!read) return false;
  }
  return true;
}

void ExtentTree::scale(float factor) {
  if (factor == 1.0f) return;
  center *= factor;
  // The absolute value keeps the radius from going negative, as load also demands.
  radius *= std::fabs(factor);
  // Distances of planes through scaled points scale the same way; normals
  // keep their direction. The tree is at most kMaxDepth deep, so a stack of
  // that size holds every pending node.
  const ExtentNode* pending[2 * kMaxDepth + 2];
  // An explicit stack replaces recursion. Each split takes one entry off and puts two on, so the
  // stack grows by at most one per level.
  int32_t top = 0;
  if (root != nullptr) pending[top++] = root;
  while (top > 0) {
    auto* node = const_cast<ExtentNode*>(pending[--top]);
    if (node->kind != ExtentNode::kSplit) continue;
    // A plane is the set of points where normal · p + distance is 0. With normal (0,0,1) and
    // distance -2 it lies at z = 2; a factor of 3 makes the distance -6 and moves it to z = 6.
    node->distance *= factor;
    for (int32_t i = 0; i < node->outlineCount; ++i) node->outline[i] *= factor;
    pending[top++] = node->front;
    pending[top++] = node->back;
  }
  for (int32_t r = 0; r < regionCount; ++r)
    for (int32_t i = 0; i < regionVertexCounts[r]; ++i) regionVertices[r][i] *= factor;
}

// Both points must be relative to the sphere's centre, since center is not read here and the
// sphere is tested about the origin. Touching the surface exactly is not a hit.
bool ExtentTree::hitsSegment(const Vector* a, const Vector* b, float extraRadius, Vector* hitPoint) const {
  const float r = radius + extraRadius;
  const float rr = r * r;
  const float aa = a->dot(*a);
  // A segment that starts inside hits at its own start.
  if (aa < rr) {
    if (hitPoint != nullptr) *hitPoint = *a;
    return true;
  }
  const Vector d = *b - *a;
  const float dd = d.dot(d);
  // Written as a negated test so that a NaN length is refused along with a zero one.
  if (!(dd > 0.0f)) return false;
  const float ad = a->dot(d);
  // The fraction along the segment where it comes closest to the centre. Below 0 the segment leads
  // away from a start already known to be outside; from 1 on, the end is the closest point and
  // decides alone.
  const float t0 = -ad / dd;
  if (t0 < 0.0f) return false;
  if (t0 >= 1.0f) {
    if (b->dot(*b) >= rr) return false;
  } else {
    const Vector closest = *a + d * t0;
    if (closest.dot(closest) >= rr) return false;
  }
  if (hitPoint != nullptr) {
    // Rounding can push the discriminant of a grazing segment just below 0.
    const float discriminant = std::fmax(ad * ad - (aa - rr) * dd, 0.0f);
    // The smaller root is the point of entry. From (-5,0,0) to (5,0,0) with r = 3: dd is 100, ad
    // is -50, the discriminant is 2500 - 16 * 100 = 900, so t = (-30 + 50) / 100 = 0.2 and the hit
    // is (-3,0,0).
    const float t = (-std::sqrt(discriminant) - ad) / dd;
    *hitPoint = *a + d * t;
  }
  return true;
}

// The points must be in the tree's own space. The outputs, each of which may be null, are written
// only on a hit.
bool ExtentTree::intersectSegment(const Vector* a, const Vector* b, Vector* hitPoint, int32_t* leafValue,
                                  Vector* planeNormal) const {
  if (root == nullptr) return false;
  const ExtentNode* lastSplit = nullptr;
  const ExtentNode* leaf = nullptr;
  Vector hit;
  if (!intersectNode(root, *a, *b, lastSplit, hit, leaf)) return false;
  if (hitPoint != nullptr) *hitPoint = hit;
  if (leafValue != nullptr) *leafValue = leaf->leafValue;
  // No split was passed when the root itself is solid, so the normal is then zero.
  if (planeNormal != nullptr) *planeNormal = lastSplit != nullptr ? lastSplit->normal : Vector::zero;
  return true;
}

// Cuts the segment at each plane it crosses and searches the part nearer to a first, so the first
// solid leaf found is the first one met on the way from a to b.
bool ExtentTree::intersectNode(const ExtentNode* node, const Vector& a, const Vector& b,
                               const ExtentNode*& lastSplit, Vector& hit, const ExtentNode*& leaf) const {
  if (node->kind == ExtentNode::kSolid) {
    // Here a is the start of the clipped piece, which is the point where the segment enters the
    // solid, or the original start if that was already inside.
    hit = a;
    leaf = node;
    return true;
  }
  if (node->kind != ExtentNode::kSplit) return false;
  lastSplit = node;
  const float da = node->normal.dot(a) + node->distance;
  const float db = node->normal.dot(b) + node->distance;
  if (da * db < 0.0f) {
    // With da = 2 and db = -6 the cut lies at 2 / (6 + 2) = 0.25 of the way. The divisor is not 0,
    // as both distances are nonzero when their product is negative.
    const Vector m = a + (b - a) * (std::fabs(da) / (std::fabs(db) + std::fabs(da)));
    // The near half goes first and || skips the far half after a hit; searching them the other way
    // round would report a farther solid.
    if (da >= 0.0f)
      return intersectNode(node->front, a, m, lastSplit, hit, leaf) ||
             intersectNode(node->back, m, b, lastSplit, hit, leaf);
    return intersectNode(node->back, a, m, lastSplit, hit, leaf) ||
           intersectNode(node->front, m, b, lastSplit, hit, leaf);
  }
  if (da >= 0.0f && db >= 0.0f) {
    // A segment lying in the plane ends the search of this branch without a hit.
    if (da == 0.0f && db == 0.0f) return false;
    return intersectNode(node->front, a, b, lastSplit, hit, leaf);
  }
  // Reached with both ends behind the plane, or one behind and one on it; an end on the plane
  // follows the other end's side.
  return intersectNode(node->back, a, b, lastSplit, hit, leaf);
}
