// MenuSound: the one way the menus and the front-end rooms make sound. A
// menu's sound resources play their samples on events, a hotspot plays its
// click sample before its click program runs, and a room keeps one looping
// sound. None of them knows the sound layer: it installs an implementation
// of this interface when it comes up and removes it when it goes down.
// Without one every call is silence, so menus and rooms work the same with
// sound off ("useDirectSound" 0) or before the sound layer exists.
//
// Volumes are 0 to 100 and pans -100 to 100, as everywhere in the game.
// Main thread only.
#pragma once

#include <cstdint>

// A looping sound that its maker owns: deleting it stops it.
class MenuLoop {
 public:
  virtual ~MenuLoop() = default;
  // Starts playing (over and over until deleted).
  virtual void start() = 0;
};

class MenuSound {
 public:
  // The sound-effects file type, where samples are looked for by default.
  static constexpr int32_t kSoundEffects = 10;
  static constexpr float kFullVolume = 100.0f;
  static constexpr float kCentre = 0.0f;

  virtual ~MenuSound() = default;

  // Plays the sample once, fire and forget (Sound::play).
  virtual void play(int32_t sample, int32_t fileType, int32_t priority, float volume, float pan) = 0;
  // A looping sound of the sample, not yet started (a Sound with its loop
  // flag set); null when it cannot be made.
  virtual MenuLoop* createLoop(int32_t sample, int32_t fileType, int32_t priority) = 0;

  // The implementation in use; null: silence. Not owned.
  static void install(MenuSound* sound);
  static MenuSound* current();

  // What the menus call: the installed implementation's operations, or
  // nothing (null) without one.
  static void playSample(int32_t sample, int32_t fileType, int32_t priority, float volume, float pan);
  static MenuLoop* makeLoop(int32_t sample, int32_t fileType, int32_t priority);
};
