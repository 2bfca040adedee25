// VertexRecordingGl: the recording rasterizer that also keeps the geometry
// it was handed: every vertex batch, point, line, transform and sprite, so
// a test of an effect can check where things were drawn, not only that they
// were.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/Vector.h"
#include "engine/graphics/Xform.h"
#include "support/RecordingGl.h"

class VertexRecordingGl : public RecordingGl {
 public:
  struct Line {
    Vector from;
    Vector to;
    uint16_t pixel;
  };
  struct Point {
    Vector at;
    uint16_t pixel;
  };
  std::vector<std::vector<Vector>> batches;
  std::vector<Point> points;
  std::vector<Line> lines;
  std::vector<Xform> transforms;
  std::vector<GLSpriteControl> sprites;

  void forget() {
    clear();
    batches.clear();
    points.clear();
    lines.clear();
    transforms.clear();
    sprites.clear();
  }

  int32_t pushVertices(Vector* vertices, int32_t count, Vector* normals, int32_t word) override {
    batches.emplace_back(vertices, vertices + count);
    return RecordingGl::pushVertices(vertices, count, normals, word);
  }
  bool drawPoint3d(const Vector* point, uint16_t pixel) override {
    points.push_back({*point, pixel});
    return RecordingGl::drawPoint3d(point, pixel);
  }
  bool drawLine3d(const Vector* from, const Vector* to, uint16_t pixel) override {
    lines.push_back({*from, *to, pixel});
    return RecordingGl::drawLine3d(from, to, pixel);
  }
  void setTransform(const Xform* transform) override {
    transforms.push_back(*transform);
    RecordingGl::setTransform(transform);
  }
  bool control(GLControlCode code, void* data) override {
    if (code == GL_CONTROL_SPRITE) sprites.push_back(*static_cast<const GLSpriteControl*>(data));
    return RecordingGl::control(code, data);
  }
};
