// CockpitDamageView (DAMV): the player ship's own picture with its hull
// state and four armour bars.
//
// FORM DAMV (read by the gauge itself; chunks found by seek, a missing one
// is fatal): CHUNK VIEW (four int32, unscaled), FORM QUAD (the gauge's
// quads), FORM SBAR { four FORM ANIM { CHUNK RECT: int32 material id, four
// floats skipped } }, CHUNK ICON (three entries of eight floats: the
// picture's texture corners per hull state). VIEW, RECT and ICON must have
// their exact sizes and the quads must cover the five roles the gauge
// indexes: 0 the picture (material 905 + the ship's type index), 1 to 4 the
// front, rear, left and right armour bars.
//
// The armour is read from the ship at each update (the ship may replace
// it); a ratio over a maximum of 0 or less is 0, and the hull state comes
// from a checked conversion, never from a NaN. Main thread only.
#pragma once

#include <cstdint>

#include "game/frontend/Gauge.h"

class Material;

class CockpitDamageView : public Gauge {
 public:
  enum QuadRole : int32_t { kPicture = 0, kFront = 1, kRear = 2, kLeft = 3, kRight = 4, kRoleCount = 5 };
  static constexpr int32_t kBarSlots = 4;
  static constexpr int32_t kIconEntries = 3;
  static constexpr int32_t kIconFloats = 8;
  static constexpr int32_t kViewSize = 16;
  static constexpr int32_t kRectSize = 20;
  static constexpr int32_t kIconSize = kIconEntries * kIconFloats * 4;
  static constexpr uint32_t kPictureBase = 905;

  // Reads FORM DAMV at the Iff's position (enters and leaves it).
  CockpitDamageView(Cockpit* cockpit, Iff& iff);
  // Reads nothing (no quads: update and draw do nothing).
  explicit CockpitDamageView(Cockpit* cockpit);
  ~CockpitDamageView() override;

  void update(float dt) override;
  void draw() override;

  // trunc(0.5 + 2 x hit points / maximum) within 0..2 (ratio 0 for a
  // maximum of 0 or less).
  static int32_t hullState(float hitPoints, float maxHitPoints);
  // current / maximum, 0 for a maximum of 0 or less.
  static float armorRatio(float current, float maximum);

  Material* getBarMaterial(int32_t slot) const { return slot >= 0 && slot < kBarSlots ? barMaterials[slot] : nullptr; }
  const float* getIcon(int32_t entry) const { return icons[entry]; }
  float getBarLength() const { return barLength; }
  float getTextureLength() const { return textureLength; }
  int32_t getHullState() const { return hullStateShown; }

 private:
  void load(Iff& iff);
  GLVertex* quadVertices(int32_t role) const;

  Material* barMaterials[kBarSlots] = {};
  float icons[kIconEntries][kIconFloats] = {};
  float barLength = 0.0f;
  float textureLength = 0.0f;
  int32_t hullStateShown = 0;
};
