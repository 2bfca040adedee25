// Slider bars: a knob dragged along a bar reports a position from 0 to 1.
// "HSB " (MenuHorizontalSliderBar) slides along x, "VSB "
// (MenuVerticalSliderBar) along y; screens use them as volume controls and
// as scroll bars of list boxes, reading getPosition after the slider's id.
//
// Blocks after the base blocks: CHUNK BITS (required), the name of a shared
// BITM resource of at least 2 frames (frame 0 the bar, frame 1 the knob);
// CHUNK HSBE or VSBE (required), the id sent while the knob is dragged.
//
// While dragging, the slider holds the window stack's capture and sees
// events with screen coordinates first; it gives the capture back to the
// window that held it before (unless that window is gone) when the button
// goes up, and when the slider is deleted mid-drag. A slider without travel
// (bar no longer than the knob) stays at 0. Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/ui/MenuElement.h"

class Bitmap;

class MenuSliderBar : public MenuElement {
 public:
  ~MenuSliderBar() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  // The children, then the bar and the knob.
  void drawAt(int32_t x, int32_t y) override;

  // Clamps to 0..1 and moves the knob; no id is sent.
  void setPosition(float position);
  float getPosition() const { return position; }
  int32_t getKnobOffset() const { return knobOffset; }
  bool isDragging() const { return dragging != 0; }
  // Pixels the knob can move: the bar's extent less the knob's.
  int32_t getTravel() const;
  Bitmap* getBitmap() const { return bitmap; }

 protected:
  // vertical: y for x, heights for widths; the method names go into reports.
  MenuSliderBar(MenuElement* parent, int32_t width, int32_t height, Iff* iff, bool vertical, const char* method,
                uint32_t eventTag);

 private:
  void endDrag();
  // The knob offset for the position.
  void placeKnob();

  bool vertical;
  float position = 0.0f;
  int32_t knobOffset = 0;
  int32_t eventId = 0;
  int32_t knobSize = 0;
  int32_t barHot = 0;
  Bitmap* bitmap = nullptr;
  uint8_t dragging = 0;
  // The capture holder the drag replaced; cleared when that window dies.
  WatchPointer previousCapture;
};

class MenuHorizontalSliderBar : public MenuSliderBar {
 public:
  MenuHorizontalSliderBar(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
};

class MenuVerticalSliderBar : public MenuSliderBar {
 public:
  MenuVerticalSliderBar(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
};
