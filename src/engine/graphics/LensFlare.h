// LensFlare (type 12): eleven sprites strung along the screen line from a
// bright light through the screen centre, drawn by the rasterizer's sprite
// control (GL_CONTROL_SPRITE) from the four materials of the record the
// flare owns (its owner fills them).
//
// A flare draws only with control code 1, while the player's lens-flare
// switch (enabled, set through the settings) is on and nobody has it
// suppressed: the cockpit view, its target display and the landing and
// takeoff sequences set suppressed while they draw or run, each only when it
// was clear, and clear it again only when they set it.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Appearance.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Vector.h"

class LensFlare : public Appearance {
 public:
  static constexpr int32_t kSpriteCount = 11;
  struct Sprite {
    int32_t choice;
    float k;
    int32_t half;
  };
  // In drawing order: k = 1 would be the light, 0 the screen centre.
  static const Sprite kSprites[kSpriteCount];

  // The flare owns the record (made with new (MM_HERE)).
  LensFlare(int32_t controlCode, GLSpriteControl* record);
  ~LensFlare() override;

  Appearance* getVisible(Camera* camera, Object* object) override;
  void render(Camera* camera, const Xform* world) override;
  // One sprite at k times the light's camera-space x and y, 10 units out.
  virtual void drawSprite(int32_t choice, const Vector& light, float kx, float ky, Camera* camera,
                          GLSpriteControl* sprite, int32_t half);

  GLSpriteControl* getRecord() const { return record; }
  int32_t getControlCode() const { return controlCode; }

  static bool suppressed;
  static bool enabled;
  // The settings' hook (Options::setLensFlareHook).
  static void setEnabled(bool on) { enabled = on; }

 private:
  int32_t controlCode;
  GLSpriteControl* record;
};
