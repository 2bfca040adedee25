// CHotspot: one clickable area of a front-end room: a polygon in screen
// pixels, an optional animated bitmap, a label (a string of the language
// section "Gameflow") and four small front-end scripts: evaluate (run every
// frame, may disable the hotspot), click, hover and fidget.
//
// The scripts are the mission system's CGFProgram; the engine sees them
// through HotspotProgram, and makes them through the factory hook that the
// mission system installs (setProgramFactory). Without a factory a hotspot
// has no programs and runs nothing. The room loader fills them with code.
//
// Animation: an idle and a hover record {first, last, mode} and a fidget
// that takes the idle record's place now and then; modes 0 loop, 1 back and
// forth, 2 run to the last frame and hold. At most one frame step per
// update, one per frame period (1 / frame rate). A frame outside the range
// in use (after a switch of range) goes back to the range's first frame at
// the next step, so it never wanders past the bitmap.
//
// Fatal: more vertices than the capacity, a negative capacity, a program
// that does not run to its end, hit tests and drawing of a polygon without
// enough vertices. Coordinates are screen pixels; hit tests compute in
// 64 bits. Main thread only.
#pragma once

#include <cstdint>

#include "platform/win95/Clock.h"

class Bitmap;
class CHotspot;

// What the hotspot needs of a front-end script (CGFProgram).
class HotspotProgram {
 public:
  virtual ~HotspotProgram() = default;
  // The program was given code (a program without code is never run).
  virtual bool holdsCode() const = 0;
  // CProgram::reset: back to the start of the main block.
  virtual void reset() = 0;
  // CProgram::run: true when the program ran to its end (run answered 0),
  // false when it stopped on a command it cannot finish.
  virtual bool run() = 0;
};

class CHotspot {
 public:
  enum Program : int32_t { kEvaluate = 0, kClick = 1, kFidget = 2, kHover = 3 };
  static constexpr int32_t kProgramCount = 4;
  // The sample played before a click program, from the sound effects.
  static constexpr int32_t kClickSample = 65;
  static constexpr int32_t kClickFileType = 10;

  static constexpr int32_t kModeLoop = 0;
  static constexpr int32_t kModeBounce = 1;
  static constexpr int32_t kModeHold = 2;

  struct Point {
    int32_t x;
    int32_t y;
  };
  struct Animation {
    int32_t first;
    int32_t last;
    int32_t mode;
    uint8_t reversed;  // first > last
  };
  struct Fidget {
    uint8_t enabled;  // first != last
    int32_t first;
    int32_t last;
    uint8_t reversed;
    int32_t mode;
    int32_t state;  // 0 waiting, 1 taking over, 2 to the last frame, 3 to the first, 4 giving back
    Timer delayTimer;
    float delay;
  };

  // Makes the hotspot's four programs (evaluate, click, fidget, hover);
  // null: the hotspot gets none. The mission system installs CGFProgram's.
  using ProgramFactory = HotspotProgram* (*)(CHotspot* hotspot, Program which);
  // Answers the factory that was installed before.
  static ProgramFactory setProgramFactory(ProgramFactory factory);

  CHotspot(int32_t id, int32_t maxVertices);
  ~CHotspot();
  CHotspot(const CHotspot&) = delete;
  CHotspot& operator=(const CHotspot&) = delete;

  // Appends the point and recomputes the box (fatal when full).
  void addVertex(int32_t x, int32_t y);
  // The bounding box and its centre.
  void update();
  // Inside the polygon (a point on its top or left edges counts).
  bool withinBoundaries(int32_t x, int32_t y) const;

  void setIdleAnimation(int32_t first, int32_t last, int32_t mode);
  void setHoverAnimation(int32_t first, int32_t last, int32_t mode);
  void setFidgetAnimation(int32_t first, int32_t last, int32_t mode, float delay);

  void runEvaluateProgram();
  void runClickProgram();
  void runHoverProgram();
  void runFidgetProgram();

  // One animation step when the frame period has passed.
  void animate(bool hovered);
  void draw();

  int32_t getId() const { return id; }
  int32_t getVertexCount() const { return vertexCount; }
  int32_t getVertexCapacity() const { return vertexCapacity; }
  const Point* getVertices() const { return vertices; }
  int32_t getMinX() const { return minX; }
  int32_t getMinY() const { return minY; }
  int32_t getMaxX() const { return maxX; }
  int32_t getMaxY() const { return maxY; }
  int32_t getCenterX() const { return centerX; }
  int32_t getCenterY() const { return centerY; }
  HotspotProgram* getProgram(Program which) const { return programs[which]; }
  int32_t getTextId() const { return textId; }
  void setTextId(int32_t id) { textId = id; }
  bool isEnabled() const { return enabled != 0; }
  void setEnabled(bool on) { enabled = on ? 1 : 0; }
  bool isClickable() const { return clickable != 0; }
  // The loader's frame rate and clickable flag (frames per second; the
  // frame period becomes 1 / rate unless the rate is 0).
  void setFrameRate(int32_t rate, bool isClickable);
  void setClickable(bool on) { clickable = on ? 1 : 0; }
  int32_t getFrameRate() const { return frameRate; }
  float getFramePeriod() const { return framePeriod; }
  // The hotspot takes the bitmap (and deletes one it had).
  void setBitmap(Bitmap* newBitmap);
  Bitmap* getBitmap() const { return bitmap; }
  void setBitmapPosition(int32_t x, int32_t y) {
    bitmapX = x;
    bitmapY = y;
  }
  int32_t getBitmapX() const { return bitmapX; }
  int32_t getBitmapY() const { return bitmapY; }
  const Animation& getIdleAnimation() const { return idle; }
  const Animation& getHoverAnimation() const { return hover; }
  const Fidget& getFidget() const { return fidget; }
  int32_t getFrame() const { return frame; }
  void setFrame(int32_t newFrame) { frame = newFrame; }

 private:
  // Runs one program when it holds code; the text names it in the report.
  void runProgram(Program which, const char* failure);
  // One step of the frame through the record.
  void step(const Animation& animation);

  int32_t id;
  int32_t vertexCapacity;
  int32_t vertexCount = 0;
  Point* vertices = nullptr;
  int32_t minX = 0;
  int32_t minY = 0;
  int32_t maxX = 0;
  int32_t maxY = 0;
  int32_t centerX = 0;
  int32_t centerY = 0;
  HotspotProgram* programs[kProgramCount] = {};
  int32_t textId = 0;
  uint8_t enabled = 1;
  Bitmap* bitmap = nullptr;
  uint8_t clickable = 1;
  int32_t frameRate = 0;
  int32_t bitmapX = 0;
  int32_t bitmapY = 0;
  Animation idle{0, 0, kModeLoop, 0};
  Animation hover{0, 0, kModeLoop, 0};
  Animation savedIdle{0, 0, kModeLoop, 0};
  Fidget fidget{0, 0, 0, 0, kModeLoop, 0, Timer{}, 0.0f};
  uint8_t bounceDown = 0;
  int32_t frame = 0;
  Timer frameTimer;
  float framePeriod = 0.0f;
};
