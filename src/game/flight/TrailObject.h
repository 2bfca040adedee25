// TrailObject: a short-lived flight object that only shows an effect:
// smoke and engine puffs, sparks, the ribbon behind a missile, the
// shockwave of an explosion. Its appearance is a CQuadAppear, a
// TrailAppearance or a ShockwaveAppearance; it moves with a fixed velocity,
// may roll a fixed amount each step and fade by raising its appearance's
// translucency, and leaves the world after its lifetime or, untimed, when
// its animated material has shown its last frame.
//
// createEffect builds the seven kinds of effect from a source object and
// adds them to world list 3 (the flight core reaches it through
// FlightHooks::createEffect):
//   0 a flash (material 5000, 3 r) with sample 99; 1 a missile's ribbon
//   (4500; missiles only, with the player's trail switch on); 2 an engine
//   puff (4000, behind the source, trail switch on); 3 a spark (7100)
//   thrown backwards; 4 a smoke puff (4400) that stands upright, fades and
//   rolls with a missile's spin; 5 a shockwave (500 to 502) that grows by r
//   each step and fades; 6 a marker (6000).
// r is the source's radius. Any other kind, a refused condition, a full
// pool or a full list makes nothing and answers null.
//
// Pool "TrailObject MBM": at most 400 at once; a trail that finds no room
// is not made (no report). An untimed trail whose material is not animated
// has no last frame to wait for: it lives kStillLifetime seconds instead.
// The source's missile values and the listener of the sound come from
// modules above the flight core, through setSourceHooks.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/flight/SpaceObject.h"

class TrailObject : public SpaceObject {
 public:
  static constexpr const char* kPoolName = "TrailObject MBM";
  static constexpr int32_t kBlocksPerChunk = 100;
  static constexpr int32_t kMaxChunks = 4;
  static constexpr int32_t kEffectList = 3;
  static constexpr int32_t kKindCount = 7;
  static constexpr float kStillLifetime = 1.0f;

  // Effect materials, the flash's sample and the shockwave's three materials.
  static constexpr int32_t kFlashMaterial = 5000;
  static constexpr int32_t kRibbonMaterial = 4500;
  static constexpr int32_t kPuffMaterial = 4000;
  static constexpr int32_t kSparkMaterial = 7100;
  static constexpr int32_t kSmokeMaterial = 4400;
  static constexpr int32_t kShockwaveMaterial = 500;
  static constexpr int32_t kShockwaveMaterials = 3;
  static constexpr int32_t kMarkerMaterial = 6000;
  static constexpr int32_t kFlashSample = 99;

  // A quad of the material and side length.
  TrailObject(int32_t materialId, const Xform* frame, float size);
  // A ribbon of the material, width and length, timed.
  TrailObject(int32_t materialId, const Xform* frame, float width, float length, float lifetime);
  // No appearance.
  TrailObject();
  ~TrailObject() override;

  bool alter(float dt) override;

  static TrailObject* createEffect(int32_t kind, SpaceObject* source);

  static void installPool();
  static void removePool();
  static int32_t poolUsedCount();
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  // What the modules above the flight core answer for a source.
  struct SourceHooks {
    float (*missileSpin)(SpaceObject* missile) = nullptr;     // 0 without
    float (*stepDistance)(SpaceObject* source) = nullptr;     // speed x step without
    Object* (*listener)() = nullptr;                          // no sound without
  };
  static void setSourceHooks(const SourceHooks& hooks);
  // The flight core's effect and debug-mark hooks (FlightHooks).
  static void installHooks();

  uint8_t timed = 0;
  Timer lifetime;
  uint8_t fading = 0;
  float fade = 0.0f;
  float fadeRate = 0.0f;
  Vector velocity;
  float spin = 0.0f;

 private:
  // The untimed end: the animated material's last frame, or, for a
  // material that is not animated, a lifetime of its own.
  bool reachedEnd();
};
