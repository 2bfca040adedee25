// EffectsPage: the test page "effects". It shows the effect appearances and
// particle systems in one scene through a drifting camera: a fire burst
// and a smoke plume (the particle types of "game\effects.iff"), the flash,
// puff, smoke, spark and marker quads of the effect factory, a growing
// shockwave ring, a missile's ribbon, space dust that streaks while the
// camera moves, a lens flare from a far light, a wire grid with its marker
// lines under it all, and debug marks around the burst and the flash.
// The burst starts again when it has burnt out.
//
// Keys: Space starts the burst again, D switches the dust's streaks,
// Escape closes. The window pushes itself; the window stack owns it.
// Needs the particle and quad pools (Game::install). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/ParticleSystem.h"
#include "engine/ui/IoWin.h"

class Camera;
class Material;
class Object;
class ObjectList;
class ShockwaveAppearance;

class EffectsPage : public IoWin {
 public:
  static constexpr const char* kWindowName = "effects page";
  static constexpr int32_t kTypeCount = 2;
  // The burst starts again after this long, or sooner when burnt out.
  static constexpr float kBurstSeconds = 2.5f;

  static void open();

  EffectsPage();
  ~EffectsPage() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  Camera* getCamera() const { return camera; }
  ParticleSystem* getBurst() const;

 private:
  Object* place(Appearance* appearance, float x, float y, float z);
  void loadTypes();
  void startBurst();

  ParticleSystemType types[kTypeCount];
  std::vector<Object*> objects;  // owned
  std::vector<Material*> flareMaterials;
  ObjectList* list = nullptr;
  Camera* camera = nullptr;
  Object* burst = nullptr;
  Object* flash = nullptr;
  Object* wave = nullptr;
  bool streaks = true;
  bool ownDebugPool = false;
  float clock = 0.0f;
  float burstAge = 0.0f;
};
