// BitmapViewer ("bitmap viewer"): a developer's viewer of the one bitmap
// file the start-up option "viewBitmap" names (the name as given). Keys 1
// to 5 set the screen's clear colour (black, white, red, green, blue),
// Space the outline, Page Down and Page Up the frame (kept within the
// bitmap's frames); Escape closes it.
//
// Without the option, or with a file whose bitmap has no frames, it is a
// fatal report (broken input); should the report return, the window shows
// its titles only. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class Bitmap;

class BitmapViewer : public IoWin {
 public:
  static constexpr const char* kWindowName = "bitmap viewer";
  static constexpr const char* kFont = "eurose20";

  BitmapViewer();
  ~BitmapViewer() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  int32_t getFrame() const { return frame; }
  bool getOutline() const { return outline; }
  Bitmap* getBitmap() const { return bitmap; }

 private:
  Bitmap* bitmap = nullptr;
  bool hasFrames = false;
  int32_t frame = 0;
  bool outline = true;
};
