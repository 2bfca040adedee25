// CockpitTargetGauge (cockpit file tag TARO): the player's targeting display.
// Over the 3D view it brackets the current target in its side's colour,
// brackets a selected sub-target, points with an arrow to a target off the
// screen, shows the missile lock closing in (with the lock tones 71 and
// 72) and marks the gun lead point; in its own rectangle it shows the
// target's distance and name, the target ship's picture with its hull
// state, four armour bars and two shield indicators.
//
// It is the cockpit's targeting gauge: updated and drawn also while the
// gauge display is hidden; the cockpit then sets the HUD-mode byte and only
// the 3D-view part draws (no texts, no quads).
//
// FORM TARO (the Iff positioned at it; the gauge enters and leaves it):
// CHUNK VIEW (16 bytes), FORM QUAD, CHUNK SBAR (48 bytes), CHUNK ICON (96
// bytes). A missing chunk, a chunk of another size, quads that do not cover
// the roles 0 to 8, or a "trgBrckt" bitmap with fewer than four frames are
// fatal reports. Quad roles: 0 the target picture, 1 to 4 the front, rear,
// left and right armour bars, 5 and 6 the front shield, 7 and 8 the rear
// shield; the last quad is drawn alone for capital ships.
//
// Quad 0's material is the target's picture while it shows one: the gauge
// holds no reference of it and drops it when that target goes away. Each
// gauge owns its two tones; the marker bitmaps are one cache for all
// gauges, freed by the last gauge that goes. Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/Iff.h"
#include "engine/engine/WatchPointer.h"
#include "engine/graphics/GL.h"
#include "game/frontend/Gauge.h"

class Armor;
class Bitmap;
class Font;
class Material;
class MissileSystem;
class ShieldSystem;
class Sound;
class SpaceObject;
class Vector;

class CockpitTargetGauge : public Gauge {
 public:
  static constexpr uint32_t kTag = iffTag("TARO");
  static constexpr int32_t kSbarEntries = 3;
  static constexpr int32_t kSbarSize = kSbarEntries * 4 * 4;
  static constexpr int32_t kIconEntries = 3;
  static constexpr int32_t kIconSize = kIconEntries * 8 * 4;
  // The quad roles the gauge indexes.
  static constexpr int32_t kPictureQuad = 0;
  static constexpr int32_t kFrontBarQuad = 1;
  static constexpr int32_t kRearBarQuad = 2;
  static constexpr int32_t kLeftBarQuad = 3;
  static constexpr int32_t kRightBarQuad = 4;
  static constexpr int32_t kFrontShieldQuads[2] = {5, 6};
  static constexpr int32_t kRearShieldQuads[2] = {7, 8};
  static constexpr int32_t kRequiredQuads = 9;
  static constexpr int32_t kArrowMaterial = 5;
  static constexpr int32_t kLockSample = 71;
  static constexpr int32_t kLockedSample = 72;
  static constexpr int32_t kDistanceString = 54;
  static constexpr int32_t kMinBracket = 10;
  static constexpr int32_t kMaxBracket = 80;
  static constexpr int32_t kArrowHalf = 16;
  static constexpr int32_t kMarkerCacheSize = 19;
  // Ship types whose picture the target display shows.
  static constexpr int32_t kFirstPictureType = 14;
  static constexpr int32_t kLastPictureType = 27;
  static constexpr const char* kFontName = "ansi08";
  static constexpr const char* kBracketBitmap = "trgBrckt";
  static constexpr const char* kCockpitFile = "cockpit";
  static constexpr const char* kCockpitSection = "Cockpit";
  static constexpr const char* kSpaceflightFile = "spacefli";
  static constexpr const char* kSpaceflightSection = "Spaceflight";
  static constexpr const char* kSelfTargetText = "targetting on self in targGauge.\n";

  // Lock states (the missile's).
  static constexpr int32_t kLockNone = 1;
  static constexpr int32_t kLockLocking = 2;
  static constexpr int32_t kLockLocked = 3;

  // The Iff stands at FORM TARO.
  CockpitTargetGauge(Cockpit* cockpit, Iff& iff);
  ~CockpitTargetGauge() override;

  // The factory's entry (own kind).
  static Gauge* create(Cockpit* cockpit, Iff& iff);

  void setRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void update(float dt) override;
  void draw() override;
  void pause() override;
  void resume() override;

  // The marker bitmap of the last target's ship type, loaded once into the
  // shared cache, becomes the gauge's bitmap.
  void loadMarkerBitmap();

  // Set by the cockpit while the gauge display is hidden.
  void setHudMode(bool on) { hudMode = on ? 1 : 0; }
  bool isHudMode() const { return hudMode != 0; }

  int32_t getDistance() const { return distance; }
  int32_t getHullState() const { return hullState; }
  int32_t getRearShieldState() const { return rearShieldState; }
  int32_t getFrontShieldState() const { return frontShieldState; }
  int32_t getLockState() const { return lockState; }
  SpaceObject* getLastTarget() const;
  const GLVertex* getArrow() const { return arrow; }
  Sound* getLockTone() const { return lockTone; }
  bool isLockTonePlaying() const { return lockTonePlaying != 0; }
  Sound* getLockedTone() const { return lockedTone; }
  float getFullBarLength() const { return fullBarLength; }

  // The bracket half-size of a projected radius: 10 to 80 pixels.
  static int32_t bracketHalfSize(float projectedRadius);
  // The off-screen arrow's centre and angle for an off-screen vector in
  // the ship's frame on a screen of that size.
  static void arrowPlace(const Vector& offScreen, int32_t screenWidth, int32_t screenHeight, int32_t* x,
                         int32_t* y, float* angle);
  // The state 0 to 2 of a level against its maximum (0 for a maximum or
  // level of 0 or less; clamped above).
  static int32_t levelState(float level, float maximum);
  // The screen the gauges draw over (the cockpit's view before the screen
  // has a size).
  static void screenSize(const Cockpit* cockpit, int32_t* width, int32_t* height);
  // Marker bitmaps in the shared cache (tests).
  static int32_t cachedMarkerCount();

 private:
  void readForm(Iff& iff);
  void bindTarget(SpaceObject* target);
  void updateBars(SpaceObject* target);
  void updateLockTones();
  // The targeting missile's lock state, or 0 without a missile whose type
  // locks.
  int32_t missileLockState(float* fraction) const;
  void drawBrackets(int32_t x, int32_t y, int32_t half, uint16_t color, bool corners);
  void drawLockDisplay(int32_t x, int32_t y, int32_t half);
  void drawArrow(const Vector& offScreen);
  void drawLeadMarker(SpaceObject* target);
  void drawTexts(SpaceObject* target);
  // Whether a point in the ship's frame projects; its screen place and the
  // projected size of the radius.
  bool project(const Vector& local, float radius, int32_t* x, int32_t* y, int32_t* half);

  int32_t distance = 0;
  int32_t hullState = 0;
  int32_t rearShieldState = 0;
  int32_t frontShieldState = 0;
  WatchPointer lastTarget;
  Armor* lastArmor = nullptr;
  ShieldSystem* lastShields = nullptr;
  Font* font = nullptr;
  GLVertex arrow[4] = {};
  Material* arrowMaterial = nullptr;
  Bitmap* bracket = nullptr;
  MissileSystem* missiles = nullptr;
  int32_t lockState = kLockNone;
  Sound* lockTone = nullptr;
  Sound* lockedTone = nullptr;
  float fullBarLength = 0.0f;
  float fullBarTextureLength = 0.0f;
  float sbar[kSbarEntries][4][2] = {};
  float icon[kIconEntries][8] = {};
  uint8_t hudMode = 0;
  uint8_t lockTonePlaying = 0;
  uint8_t markerFromCache = 0;
};
