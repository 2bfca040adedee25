// Appearances that choose among child appearances read from nested forms:
// - DetailAppear (type 5, FORM DETA): levels of detail chosen by distance,
//   with a coloured dot beyond a far distance;
// - StepAppear (type 7, FORM STEP): one child per call, in turn, then
//   nothing until restart;
// - AnimAppear (type 6, FORM ANIM): a looping flip-book at a fixed rate.
// Each answers its chosen child's own choice from getVisible, so the camera
// draws the child; only the detail appearance's far dot draws itself.
//
// A composite holds one reference on each child (a child is null when its
// form held no shape). Steps and animations keep their position in the
// shared appearance: every object showing it shows the same frame.
//
// Files are untrusted: a DETA needs its RANG chunk and FORM MESH, at least
// one child, and tables (RANG, LTAB, SUPR) of at least one entry per child;
// its "FAR " chunk 8 bytes. An ANIM needs "SEC " or "HZ  " and its inner
// FORM ANIM. A break is a fatal report "DetailAppear::load - (DB) ..." (or
// AnimAppear's) naming the file; should the report return, the appearance
// draws nothing. An animation with no children, or a period that is not
// above 0, stands still.
//
// Process-wide settings read by DetailAppear: detailLevel (screens showing
// small pictures raise it while they draw), forcedLevel (>= 0 shows the
// child of that level everywhere), and the rasterizer's first capability
// byte, which selects the super range table. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Appearance.h"

class Material;

class CompositeAppearance : public Appearance {
 public:
  ~CompositeAppearance() override;
  void update(float seconds) override;
  void setHardpoints(HardpointList* hardpoints) override;
  void setExtents(ExtentTree* extents) override;
  void prepareTextures() override;

  int32_t getChildCount() const { return childCount; }
  // Null for a child whose form held no shape.
  Appearance* getChild(int32_t index) const { return children[index]; }

 protected:
  CompositeAppearance(int32_t typeCode, const char* name, float scale);
  // Every block left in the current form becomes a child.
  void loadChildren(Iff& iff);
  // Drops every child (a load that failed).
  void releaseChildren();

  int32_t childCount = 0;
  Appearance** children = nullptr;
};

class DetailAppear final : public CompositeAppearance {
 public:
  // Distances of the refill of an empty range table: 20, 40, 80, ...
  static constexpr float kFirstRefill = 20.0f;

  static int32_t detailLevel;
  static int32_t forcedLevel;

  DetailAppear(const char* name, Iff& iff, float scale);
  ~DetailAppear() override;
  Appearance* getVisible(Camera* camera, Object* object) override;
  // The far dot.
  void render(Camera* camera, const Xform* world) override;

  int32_t getLevel(int32_t child) const { return levels[child]; }
  // Squared, one per child; the super table may be null.
  float getRange(int32_t child) const { return ranges[child]; }
  const float* getSuperRanges() const { return superRanges; }
  Material* getFarMaterial() const { return farMaterial; }
  float getFarHalfSize() const { return farHalfSize; }
  float getFarThreshold() const { return farThreshold; }

 private:
  void load(Iff& iff);
  // The table's entries for the children, squared; refilled first when its
  // last entry is 0.
  void finishTable(float* table, const char* warning);

  int32_t* levels = nullptr;
  float* ranges = nullptr;
  float* superRanges = nullptr;
  Material* farMaterial = nullptr;
  float farHalfSize = 0.0f;
  float farThreshold = 0.0f;
};

class StepAppear final : public CompositeAppearance {
 public:
  StepAppear(const char* name, Iff& iff, float scale);
  // The current step's child (then the next step), or null past the last.
  Appearance* getVisible(Camera* camera, Object* object) override;
  void restart() { step = 0; }
  int32_t getStep() const { return step; }

 private:
  int32_t step = 0;
};

class AnimAppear final : public CompositeAppearance {
 public:
  AnimAppear(const char* name, Iff& iff, float scale);
  // Advances the frames by the time (looping), then the animated children.
  void update(float seconds) override;
  Appearance* getVisible(Camera* camera, Object* object) override;
  void reset();

  float getSecondsPerFrame() const { return secondsPerFrame; }
  float getTime() const { return time; }
  int32_t getFrame() const { return frame; }

 private:
  float secondsPerFrame = 0.0f;
  float time = 0.0f;
  int32_t frame = 0;
};
