// DustCamera: a star camera that also draws a cloud of space dust around
// itself (a plain object carrying a SpaceDust appearance in a one-object
// list of its own), so that the player sees the view move. The base of the
// flight cameras and of the cockpit view.
//
// The dust list is attached while the shown count is 1: hideDust and
// showDust switch it off and on (each only from the other state). A new
// viewport makes new dust, since the specks depend on the camera's
// projection.
//
// Module data: the flight camera debug page "DustCamera (and inherited)
// Debug Page" of 80 x 25 characters, made by install when the flight
// screen opens (only when none exists) and destroyed by remove.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/CStarCamera.h"

class DebugPage;

class DustCamera : public CStarCamera {
 public:
  static constexpr float kDefaultDensity = 1.0f;
  static constexpr int32_t kPageWidth = 80;
  static constexpr int32_t kPageHeight = 25;
  static constexpr const char* kPageTitle = "DustCamera (and inherited) Debug Page";

  DustCamera(int32_t listCapacity, float density);
  ~DustCamera() override;

  void setViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

  void hideDust();
  void showDust();
  int32_t getDustShownCount() const { return dustShown; }
  Object* getDustObject() const { return dust; }
  float getDustDensity() const { return density; }

  static void install();
  static void remove();
  static DebugPage* getDebugPage();

 private:
  Object* dust;
  ObjectList* dustList;
  float density;
  int32_t dustShown = 0;
};
