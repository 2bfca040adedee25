// ExtentTree: the collision and culling volume of an appearance. Always a
// bounding sphere, optionally a partition of space by planes (a BSP) whose
// leaves are solid or empty, read from the FORM COLL of an appearance file.
// Scene objects read the sphere through Object::getCenter and
// Object::getRadius; the collision code tests segments against the sphere
// (hitsSegment) and the partition (intersectSegment).
//
// Holders share a tree through its count (the first field): each takes one
// reference, and the last to let go deletes it (Appearance::setExtents).
//
// FORM COLL is untrusted: chunk lengths must match their records (SPHR 16
// bytes, DATA 24, VERT a multiple of 12), the sphere must be finite with a
// radius of 0 or more, planes finite, a region at most 255 vertices and its
// indices below its vertex count, the partition at most kMaxDepth levels
// deep (so neither loading nor a query can run the stack out), and every
// block the format requires present. A break is a fatal report
// "ExtentTree::load - (DB) ..." naming the place in the file; should the
// report return, what was read of the partition is dropped and the tree is
// its sphere alone.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"

class Iff;

// One node of the partition: a split by a plane, or a leaf.
class ExtentNode {
 public:
  static constexpr int32_t kSplit = 0;
  static constexpr int32_t kSolid = 1;  // any other kind is an empty leaf

  ExtentNode() = default;
  // Children first, then the outline.
  ~ExtentNode();
  ExtentNode(const ExtentNode&) = delete;
  ExtentNode& operator=(const ExtentNode&) = delete;

  int32_t kind = kSplit;
  // Signed distance of p: normal . p + distance; front where positive.
  Vector normal;
  float distance = 0.0f;
  int32_t leafValue = 0;  // reported when this solid leaf is hit
  // The outline polygon some split nodes carry; no query reads it.
  Vector* outline = nullptr;
  int32_t outlineCount = 0;
  ExtentNode* front = nullptr;
  ExtentNode* back = nullptr;
};

class ExtentTree {
 public:
  // Levels of the partition, the root being level 1.
  static constexpr int32_t kMaxDepth = 64;
  // A region's vertex count is kept in one byte.
  static constexpr int32_t kMaxRegionVertices = 255;

  // A sphere-only tree; count 0.
  ExtentTree(const Vector* sphereCenter, float sphereRadius)
      : center(sphereCenter != nullptr ? *sphereCenter : Vector::zero), radius(sphereRadius) {}
  // A zero sphere, to be loaded.
  ExtentTree() = default;
  ~ExtentTree();
  ExtentTree(const ExtentTree&) = delete;
  ExtentTree& operator=(const ExtentTree&) = delete;

  // Reads the contents of the FORM COLL the Iff stands in (entered by the
  // caller): SPHR, then FORM EXTN with FORM TREE and FORM REGN.
  void load(Iff& iff);
  // Multiplies everything in object space by the factor (an appearance
  // loaded at a scale): the sphere, the plane distances, outlines and
  // region vertices. 1.0 changes nothing.
  void scale(float factor);

  // The segment a to b, given relative to the sphere's centre, against the
  // sphere of radius + extraRadius. A start inside hits at a; otherwise the
  // hit point is where the segment enters the sphere.
  bool hitsSegment(const Vector* a, const Vector* b, float extraRadius, Vector* hitPoint) const;
  // The segment against the partition: the first solid leaf it reaches,
  // its entry point, the leaf's value and the normal of the last split
  // plane visited (zero when the root is itself a leaf). False for a
  // sphere-only tree.
  bool intersectSegment(const Vector* a, const Vector* b, Vector* hitPoint, int32_t* leafValue,
                        Vector* planeNormal) const;

  int32_t referenceCount = 0;
  Vector center;
  float radius = 0.0f;
  ExtentNode* root = nullptr;  // null: sphere only

  // The regions, kept for the users of the tree (no query reads them): per
  // region its vertices, their count, and one-byte indices into them.
  int32_t regionCount = 0;
  Vector** regionVertices = nullptr;
  uint8_t* regionVertexCounts = nullptr;
  uint8_t** regionIndices = nullptr;
  int32_t* regionIndexCounts = nullptr;  // the INDX lengths

 private:
  ExtentNode* readNode(Iff& iff, int32_t depth);
  bool readRegions(Iff& iff);
  void freeRegions();
  bool intersectNode(const ExtentNode* node, const Vector& a, const Vector& b, const ExtentNode*& lastSplit,
                     Vector& hit, const ExtentNode*& leaf) const;
};
