// CockpitTarget (cockpit file tag TARG): the small 3D display (VDU) of the
// cockpit. One viewport shows the player's current target (seen from two of
// its radii away, lit by a white light of its own), the player's newest
// missile in flight (from the missile), or the view behind the ship.
// Control messages 104 and 105 of the cockpit queue toggle the missile and
// rear views; each toggle is announced on the message plaque. The whole
// display is hidden while the applied setting varCameraVDU is clear. In the
// target view a cargo target adds two lines: string 265 and its contents
// (dashes until it is identified, that is collected).
//
// FORM TARG (the Iff positioned at it; the gauge enters and leaves it):
// CHUNK VIEW (16 bytes), FORM QUAD, CHUNK VCAM (16 bytes: the viewport's
// offsets from the view's top-left corner). A missing chunk or one of
// another size is a fatal report; so are a missing font "ansi08" or
// language section "Spaceflight".
//
// The followed missile is MissileCameraSequence's cockpit missile handle (a
// watch pointer, emptied when the missile goes); the gauge's constructor
// clears it. The target camera's list never keeps a target that was
// destroyed: the display then stays empty until another target is chosen.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/Iff.h"
#include "engine/engine/WatchPointer.h"
#include "game/frontend/Gauge.h"

class Camera;
class DustCamera;
class Font;
class LanguageSection;
class Light;
class Object;
class ObjectList;

class CockpitTarget : public Gauge {
 public:
  static constexpr uint32_t kTag = iffTag("TARG");
  static constexpr int32_t kVcamValues = 4;
  static constexpr int32_t kMessageMissileView = 104;
  static constexpr int32_t kMessageRearView = 105;
  static constexpr int32_t kSpeakerString = 293;
  static constexpr int32_t kCargoString = 265;
  // A cargo target's two lines at the view's bottom left.
  static constexpr int32_t kCargoTitleX = 4;
  static constexpr int32_t kCargoTitleRise = 16;
  static constexpr int32_t kCargoContentsX = 20;
  static constexpr int32_t kCargoContentsRise = 8;
  static constexpr const char* kUnidentified = "--------";
  static constexpr float kNoticeSeconds = 3.0f;
  static constexpr int32_t kDustLists = 10;
  static constexpr float kDustDensity = 0.2f;
  static constexpr const char* kFontName = "ansi08";
  static constexpr const char* kSpaceflightFile = "spacefli";
  static constexpr const char* kSpaceflightSection = "Spaceflight";
  static constexpr const char* kMissileOn = "Missile camera vdu enabled";
  static constexpr const char* kMissileOff = "Missile camera vdu disabled";
  static constexpr const char* kRearOn = "Rear camera vdu enabled";
  static constexpr const char* kRearOff = "Rear camera vdu disabled";

  enum Mode : int32_t { kTargetMode = 0, kMissileMode = 1, kRearMode = 2 };

  // The Iff stands at FORM TARG.
  CockpitTarget(Cockpit* cockpit, Iff& iff);
  ~CockpitTarget() override;

  // The factory's entry (own kind).
  static Gauge* create(Cockpit* cockpit, Iff& iff);

  void update(float dt) override;
  void draw() override;

  bool isShown() const { return shown != 0; }
  bool isMissileViewOn() const { return missileView != 0; }
  bool isRearViewOn() const { return rearView != 0; }
  Camera* getActiveCamera() const { return activeCamera; }
  int32_t getMode() const { return mode; }
  Camera* getTargetCamera() const { return targetCamera; }
  DustCamera* getMissileCamera() const { return missileCamera; }
  DustCamera* getRearCamera() const { return rearCamera; }
  ObjectList* getTargetList() const { return targetList; }
  Object* getShownTarget() const { return static_cast<Object*>(shownTarget.get()); }
  int32_t getVcamX0() const { return vcamX0; }
  int32_t getVcamY0() const { return vcamY0; }
  int32_t getVcamX1() const { return vcamX1; }
  int32_t getVcamY1() const { return vcamY1; }

 private:
  void readForm(Iff& iff);
  void readMessages();
  // In the target view: what a cargo target is and, once identified, holds.
  void drawCargoLines();
  // Puts the target into the target camera's list (after the light); a
  // target that went away leaves the list with the light alone.
  void showTarget(Object* target);
  void placeTargetCamera(Object* ship, Object* target);

  Camera* targetCamera = nullptr;
  ObjectList* targetList = nullptr;
  DustCamera* missileCamera = nullptr;
  DustCamera* rearCamera = nullptr;
  Light* light = nullptr;
  WatchPointer shownTarget;
  uint8_t missileView = 0;
  uint8_t rearView = 0;
  uint8_t shown = 1;
  Camera* activeCamera = nullptr;
  int32_t mode = kTargetMode;
  Font* font = nullptr;
  LanguageSection* section = nullptr;
  int32_t vcamX0 = 0;
  int32_t vcamY0 = 0;
  int32_t vcamX1 = 0;
  int32_t vcamY1 = 0;
};
