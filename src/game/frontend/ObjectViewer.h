// ObjectViewer: the ship viewer "objviewr" that a gameflow hotspot opens
// (GF_RunObjectViewer). It shows one entry of the list "VIEWER" at a time as
// a 3D model (CViewerObjectManager) in the menu's "objectWindow", lit by an
// ambient light and a spotlight whose colours the player sets with six
// sliders; buttons turn the model continuously about three axes, zoom
// between one and five radii and step through the entries; the entry's name
// and statistics texts come from the language section "ViewerStats" (file
// "oviewer").
//
// "VIEWER" (FT_GAMEFLOW):
//
//     FORM LIST {
//       FORM "OBJ " {
//         DATA { int32 viewer object number, int32 name text number }
//         STAT { int32 text numbers ... }
//         WEAP { int32 values ... }
//       } ...
//     }
//
// The file is untrusted: DATA must hold its two numbers, STAT and WEAP
// whole words, and every entry's object must be in VIEWOBJ (else the fatal
// "CViewerObjectManager::createViewerObject object %i not found\n"); an
// empty list shows nothing and steps nowhere. The menu must hold the
// elements "objectWindow" and "textWindow" (a text), the shared integers
// "rgbControl", "spotlightQuadrant", "spotlightPosition", "continuousYaw",
// "continuousPitch" and "continuousRoll", and the sliders "redAmbientSlider",
// "greenAmbientSlider", "blueAmbientSlider", "redSpotSlider",
// "greenSpotSlider" and "blueSpotSlider"; a missing one is a fatal report
// naming it.
//
// Made with new (MM_HERE); it pushes itself and belongs to the window stack.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/MenuElement.h"
#include "engine/ui/Rect.h"

class Camera;
class Iff;
class Light;
class MenuResourceInteger;
class MenuSliderBar;
class MenuText;
class Object;
class ObjectList;

class ObjectViewer : public MenuFileElement {
 public:
  static constexpr const char* kMenuName = "objviewr";
  static constexpr const char* kListName = "VIEWER";
  static constexpr float kAmbientLevel = 0.2f;
  static constexpr float kSpotLevel = 0.75f;
  static constexpr float kTurnSpeed = 0.05f;
  static constexpr float kZoomSpeedInRadii = 0.5f;
  static constexpr float kStartDistanceInRadii = 3.0f;
  static constexpr float kMaxDistanceInRadii = 5.0f;
  static constexpr float kStartYaw = 3.5342917f;
  static constexpr float kStartPitch = 0.3926991f;
  static constexpr int32_t kKeyEscape = 1;

  struct Entry {
    int32_t number = 0;
    int32_t nameText = 0;
    std::vector<int32_t> statTexts;
    std::vector<int32_t> weapons;
  };

  // Reads the entries of a VIEWER file; false after a fatal report that
  // returned, with the entries read before it.
  static bool readEntries(Iff& iff, std::vector<Entry>& entries);
  // An entry index after a step: past the last to 0, below 0 to the last;
  // 0 for an empty list.
  static int32_t wrapIndex(int32_t index, int32_t count);
  // The camera distance after a zoom step, kept within one and five radii.
  static float zoomedDistance(float distance, float speed, float radius);
  // The spotlight's yaw and pitch for a quadrant (0 to 3) and a position
  // (0 near, else far).
  static void spotlightAngles(int32_t quadrant, int32_t position, float* yawAngle, float* pitchAngle);

  ObjectViewer();
  ~ObjectViewer() override;

  // Gives CampaignHooks the opener (Game::install).
  static void install();
  static void open(int32_t argument);

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;
  void sendEvent(int32_t eventId, MenuElement* source) override;

  int32_t getCurrentEntry() const { return current; }
  int32_t getEntryCount() const { return int32_t(entries.size()); }
  const Entry* getEntry(int32_t index) const;
  Object* getShownObject() const { return shown; }
  float getCameraDistance() const { return distance; }
  float getYawSpeed() const { return yawSpeed; }
  float getPitchSpeed() const { return pitchSpeed; }
  float getRollSpeed() const { return rollSpeed; }
  float getZoomSpeed() const { return zoomSpeed; }
  bool statisticsShown() const { return showStatistics; }
  bool coloursLinked() const { return linkedColours; }
  void setColoursLinked(bool on) { linkedColours = on; }
  const float* getAmbientColor() const;
  const float* getSpotColor() const;
  Light* getSpotlight() const { return spotlight; }
  MenuSliderBar* getSlider(int32_t index) const { return sliders[index]; }
  Camera* getCamera() const { return camera; }

  static constexpr int32_t kSliderCount = 6;

 private:
  void bind();
  void showEntry();
  void sliderMoved(int32_t slider);
  float radius() const;

  bool done = false;
  bool showStatistics = false;
  bool linkedColours = false;
  Rect objectWindow{};
  MenuResourceInteger* rgbControl = nullptr;
  MenuResourceInteger* spotlightQuadrant = nullptr;
  MenuResourceInteger* spotlightPosition = nullptr;
  MenuResourceInteger* continuousYaw = nullptr;
  MenuResourceInteger* continuousPitch = nullptr;
  MenuResourceInteger* continuousRoll = nullptr;
  // Red, green and blue ambient, then red, green and blue spot.
  MenuSliderBar* sliders[kSliderCount] = {};
  MenuText* textWindow = nullptr;
  std::vector<Entry> entries;
  int32_t current = 0;
  ObjectList* list = nullptr;
  Object* shown = nullptr;
  Camera* camera = nullptr;
  Light* ambient = nullptr;
  Light* spotlight = nullptr;
  float yaw = kStartYaw;
  float pitch = kStartPitch;
  float roll = 0.0f;
  float yawSpeed = 0.0f;
  float pitchSpeed = 0.0f;
  float rollSpeed = 0.0f;
  float distance = 0.0f;
  float zoomSpeed = 0.0f;
};
