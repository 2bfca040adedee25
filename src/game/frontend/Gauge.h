// Gauge: the base of every cockpit gauge, one rectangle of the cockpit
// screen that updates from the player ship's state and draws itself in 2D
// (textured parts in a short 3D pass over the whole screen).
//
// The cockpit makes the gauges from its file (GaugeFactory), keeps them in
// one chain (next) and owns them: it calls update with its accumulated clock
// and draw each frame while the gauges are shown. A gauge owns its element
// list, its bitmap and its quads (each quad holds one material reference).
//
// Gauges of the "own" kind read VIEW first (setRect) and then the QUAD form
// through load: the quad corners are relative to the rectangle. A broken
// QUAD form (no NUMR, an entry count other than NUMR, an entry of the wrong
// size, no HARD/SOFT/SHAR variant) is a fatal report. Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"

class Bitmap;
class Cockpit;
class ControlMessageQueue;
class Iff;
class PrimElemList;
class Ship;
struct GLPolygon;
struct GLVertex;

class Gauge {
 public:
  // The byte sizes of the two kinds of quad entry: a DATA chunk (id, x, y,
  // w, h, uMin, vMin, uMax, vMax) and any other tag (id, x, y, w, h and a
  // (u, v) pair per corner).
  static constexpr int32_t kDataEntrySize = 36;
  static constexpr int32_t kPairEntrySize = 52;
  // The polygon flags every quad carries.
  static constexpr uint32_t kQuadFlags = 0x40;

  explicit Gauge(Cockpit* cockpit);
  virtual ~Gauge();
  Gauge(const Gauge&) = delete;
  Gauge& operator=(const Gauge&) = delete;

  // Stores the rectangle (derived gauges also place their element list).
  virtual void setRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // dt: the seconds the cockpit accumulated since the last update.
  virtual void update(float dt);
  virtual void draw();
  virtual void pause();
  virtual void resume();

  // Reads the quads of the FORM QUAD the caller has entered (the rectangle
  // must be set first); leaves the variant form, not QUAD.
  void load(Iff& iff);
  // Loads the bitmap named by the element list's first BFIL element once;
  // the frame count, or 0 when this call loaded nothing.
  int32_t loadBitmap();
  // The quads in one 3D pass over the whole screen (nothing without quads
  // or a GL).
  void drawQuads();

  Gauge* getNext() const { return next; }
  void setNext(Gauge* gauge) { next = gauge; }
  PrimElemList* getElements() const { return elements; }
  // The cockpit gives a common gauge its list (owned from then on).
  void setElements(PrimElemList* list) { elements = list; }
  Cockpit* getCockpit() const { return cockpit; }
  Ship* getShip() const;
  bool isEnabled() const { return enabled != 0; }
  int32_t getX1() const { return x1; }
  int32_t getY1() const { return y1; }
  int32_t getX2() const { return x2; }
  int32_t getY2() const { return y2; }
  Bitmap* getBitmap() const { return bitmap; }
  int32_t getBitmapFrames() const { return bitmapFrames; }
  int32_t getQuadCount() const { return quadCount; }
  const GLPolygon* getQuads() const { return quads; }
  int32_t getVertexCount() const { return vertexCount; }
  const GLVertex* getVertices() const { return vertices; }

 protected:
  uint8_t enabled = 1;
  Bitmap* bitmap = nullptr;
  int32_t bitmapFrames = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  PrimElemList* elements = nullptr;
  ControlMessageQueue* messageQueue = nullptr;
  int32_t quadCount = 0;
  GLPolygon* quads = nullptr;
  int32_t vertexCount = 0;
  GLVertex* vertices = nullptr;
  Gauge* next = nullptr;
  Cockpit* cockpit = nullptr;
  WatchPointer ship;

 private:
  void freeQuads();
};
