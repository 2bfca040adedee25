// The bitmap widgets of the menus: each shows one frame of a bitmap at its
// position (the frame's hot spot at the element's x0, y0).
//
//   SBIT  MenuSharedBitmap             a chosen frame, or the mouse cursor
//                                      while the mouse is over it (MOUS)
//   ABIT  MenuAnimatingBitmap          a frame range run in one of seven
//                                      styles, started and stopped by events
//   ABT2  MenuAnimatingBitmapSelector  the frame of a shared IANS resource
//   ABT3  MenuAnimatingBitmapInt       one frame list per value of a shared
//                                      integer
//
// After the base blocks an SBIT reads: CHUNK MOUS (optional); the bitmap,
// one of FORM BITM (its own), CHUNK SBIT (a shared BITM resource's name) or
// CHUNK BITN (none, which draws nothing); CHUNK FRAM (optional, negative
// counts from the end). The other kinds read their own blocks after these.
// Frames a file names (FRAM, RNGE, BEGF, SIAE, AB3E) must lie in the bitmap
// that shows them, and ABIT styles in 0 to 6: anything else is refused at
// load with a fatal report. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/MenuElement.h"
#include "platform/win95/Clock.h"

class Bitmap;
class MenuResourceInteger;
class MenuResourceIntegerAnimation;

class MenuSharedBitmap : public MenuElement {
 public:
  MenuSharedBitmap(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
  ~MenuSharedBitmap() override;

  // Over an end-of-frame event inside it, a cursor area makes its frame the
  // mouse cursor and answers 1.
  IoWinResult processEvent(IoWinEvent* event) override;
  // The frame at (x + x0, y + y0) unless it is a cursor area, then the
  // children.
  void drawAt(int32_t x, int32_t y) override;

  virtual Bitmap* getBitmap() const { return bitmap; }
  virtual void setFrame(int32_t newFrame) { frame = newFrame; }
  virtual int32_t getFrame() const { return frame; }

  bool isCursorArea() const { return cursor != 0; }
  // Frames of the bitmap (0 without one).
  int32_t getFrameCount() const;

 protected:
  int32_t frame = 0;

 private:
  Bitmap* bitmap = nullptr;
  uint8_t ownsBitmap = 1;
  uint8_t cursor = 0;
};

class MenuAnimatingBitmap : public MenuSharedBitmap {
 public:
  static constexpr int32_t kStyleStill = 0;
  static constexpr int32_t kStyleOnce = 1;
  static constexpr int32_t kStyleBackwardOnce = 2;
  static constexpr int32_t kStyleLoop = 3;
  static constexpr int32_t kStyleBackwardLoop = 4;
  static constexpr int32_t kStyleBounce = 5;
  static constexpr int32_t kStyleBounceOnce = 6;

  MenuAnimatingBitmap(MenuElement* parent, int32_t width, int32_t height, Iff* iff);

  // Steps by the frame time while running, then the base update.
  IoWinResult update() override;
  // The begin id restarts it, the end id puts it back and stops it; then the
  // base behaviour.
  void sendEvent(int32_t eventId, MenuElement* source) override;

  int32_t getStyle() const { return style; }
  int32_t getMode() const { return mode; }
  int32_t getDirection() const { return direction; }
  int32_t getRangeFirst() const { return rangeFirst; }
  int32_t getRangeLast() const { return rangeLast; }
  int32_t getStartFrame() const { return startFrame; }
  const Timer& getTimer() const { return timer; }

 private:
  void loadAnimation(Iff& iff);
  // One step of the direction and the style's rule when it leaves the range.
  void step();
  void stop();

  Timer timer;
  int32_t startFrame = 0;
  int32_t style = kStyleLoop;
  int32_t mode = kStyleLoop;
  int32_t beginEvent = 0;
  int32_t endEvent = 0;
  int32_t rangeFirst = 0;
  int32_t rangeLast = 0;
  int32_t direction = 1;
};

class MenuAnimatingBitmapSelector : public MenuSharedBitmap {
 public:
  MenuAnimatingBitmapSelector(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
  // The IANS resource's frame (the own frame without one).
  int32_t getFrame() const override;
  MenuResourceIntegerAnimation* getAnimation() const { return animation; }

 private:
  MenuResourceIntegerAnimation* animation = nullptr;
};

class MenuAnimatingBitmapInt : public MenuSharedBitmap {
 public:
  // AB3E lists a file must give.
  static constexpr int32_t kMinLists = 2;

  MenuAnimatingBitmapInt(MenuElement* parent, int32_t width, int32_t height, Iff* iff);
  ~MenuAnimatingBitmapInt() override;

  // Steps the list of the integer's value by the frame time.
  IoWinResult update() override;

  MenuResourceInteger* getInteger() const { return integer; }
  int32_t getListCount() const { return listCount; }
  int32_t getListInUse() const { return listInUse; }
  int32_t getPosition() const { return position; }

 private:
  void loadLists(Iff& iff);

  MenuResourceInteger* integer = nullptr;
  int32_t** lists = nullptr;
  int32_t* listLengths = nullptr;
  int32_t listCount = 0;
  int32_t listInUse = 0;
  int32_t position = 0;
  Timer timer;
};
