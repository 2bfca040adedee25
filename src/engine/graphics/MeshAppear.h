// MeshAppear (appearance type 4): the polygon model of every ship, asteroid
// and prop: shared vertex positions and normals, textured polygon faces and
// a bounding sphere. It is read from a FORM MESH in one of the versions
// "0012", "0011", "0010", "0009" (tried in that order; "0008" and unknown
// versions give an empty mesh), culled by its sphere, and drawn through the
// rasterizer's indexed interface: the vertices and normals go to
// GL::pushVertices once per draw, then each face that faces the camera (or
// is two-sided) goes to GL::drawFaces.
//
// Mesh files are untrusted. Before a mesh is kept: the required chunks are
// there (NAME, VERT, the normals of its version, FVRT, FACE, CNTR, RADI);
// at most kMaxVertices vertices (one batch of the rasterizer) and
// kMaxNormals normals; every face-vertex's vertex and normal index and every
// face's normal index inside its array; every face's corners inside the
// face-vertex array and at most kMaxCorners of them; a finite sphere. A break
// is a fatal report "MeshAppear::load - (DB) ..." naming the file and the
// place (a negative "0012" normal index keeps its own text); should the
// report return, the mesh is empty and draws nothing.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Appearance.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Vector.h"

class Material;

// One polygon corner.
struct MeshFaceVertex {
  int32_t vertex;
  int32_t normal;
  float u;
  float v;
};

// One polygon: its plane is normal[normal] . p + distance = 0, the front
// where the value is 0 or more.
struct MeshFace {
  int32_t normal;
  float distance;
  Material* material;
  MeshFaceVertex* corners;
  uint8_t count;
  uint8_t flags;  // 1 two-sided; the whole byte goes to the rasterizer
  Material* secondMaterial;
};

class MeshAppear : public Appearance {
 public:
  static constexpr int32_t kMaxCorners = 16;
  static constexpr int32_t kMaxNormals = 2048;
  static constexpr int32_t kMaxVertices = 3072;
  static constexpr uint8_t kTwoSided = 1;
  // The second material of the versions without one: white.
  static constexpr uint32_t kWhiteId = 0x7fffffffu;

  // Reads the first version form found in the FORM MESH the Iff stands in.
  MeshAppear(const char* name, Iff& iff, float scale);
  ~MeshAppear() override;

  void prepareTextures() override;
  // Null (counted as a rejected appearance) when the sphere lies outside
  // the frustum.
  Appearance* getVisible(Camera* camera, Object* object) override;
  void render(Camera* camera, const Xform* world) override;

  // The transform and the vertex batch; false when nothing of it can be
  // visible (then no batch was pushed).
  bool beginDraw(const Xform* world);
  void endDraw();
  // The dot products of the camera position (object space) with every
  // normal, in a table shared by all meshes.
  const float* dotTable(const Camera* camera, const Xform* world) const;
  // Copies a face's corners into the buffer as the rasterizer must see them
  // (reversed for a two-sided face seen from behind); false for a face that
  // is turned away (counted as culled).
  bool facing(const MeshFace& face, const float* dots, GLCorner* corners, int32_t* statistics) const;
  // The face loop of render.
  void drawFaces(int32_t* statistics, const float* dots, const MeshFace* faceArray, int32_t count);
  // A closed outline of every face.
  void drawWireframe(uint16_t color);

  int32_t getVertexCount() const { return vertexCount; }
  const Vector* getVertices() const { return vertices; }
  int32_t getNormalCount() const { return normalCount; }
  const Vector* getNormals() const { return normals; }
  int32_t getFaceVertexCount() const { return faceVertexCount; }
  const MeshFaceVertex* getFaceVertices() const { return faceVertices; }
  int32_t getFaceCount() const { return faceCount; }
  const MeshFace* getFaces() const { return faces; }
  const Vector& getCenter() const { return center; }
  float getRadius() const { return radius; }
  const char* getMeshName() const { return meshName; }

  // A version form and how it differs from the others.
  struct Version;

 private:
  void load(Iff& iff, const Version& version);
  // Reports the break (fatal) and marks the load failed.
  void fail(Iff& iff, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // The required chunk entered, or false (reported).
  bool enterRequired(Iff& iff, uint32_t tag);
  void readVectors(Iff& iff, Vector* out, int32_t count, float factor);
  void makeVertexNormals(int32_t faceNormalCount);
  void freeAll();

  int32_t vertexCount = 0;
  Vector* vertices = nullptr;
  int32_t normalCount = 0;
  Vector* normals = nullptr;
  int32_t faceVertexCount = 0;
  MeshFaceVertex* faceVertices = nullptr;
  int32_t faceCount = 0;
  MeshFace* faces = nullptr;
  Vector center;
  float radius = 0.0f;
  char* meshName = nullptr;
  bool failed = false;
};
