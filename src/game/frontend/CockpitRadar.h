// CockpitRadar (cockpit file tag RADA): a circular radar that shows every
// object of the lists registered with the cockpit as a small mark, placed by
// the object's heading and pitch seen from the player ship and coloured by
// kind and side; the current target is a plus sign.
//
// FORM RADA (the Iff positioned at it; the gauge enters and leaves it):
// CHUNK VIEW (16 bytes), FORM QUAD, CHUNK CIRC (16 bytes: the circle's box
// relative to the view's top-left corner). A missing chunk, a chunk of
// another size, or a circle of negative (or absurd) size is a fatal report.
// The half-width of each row is a table made at construction, so a mark
// takes no square root; a position that gives no angle (the ship's own
// place, a value that is not finite) draws at the centre. Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/Iff.h"
#include "game/frontend/Gauge.h"

class Vector;

class CockpitRadar : public Gauge {
 public:
  static constexpr uint32_t kTag = iffTag("RADA");
  static constexpr int32_t kViewSize = 16;
  static constexpr int32_t kCircSize = 16;
  // No cockpit screen is near this tall; the bound keeps a hostile box from
  // sizing the span table.
  static constexpr int32_t kMaxRadius = 4096;

  // The colours, by index.
  enum Colour : int32_t {
    kHostile = 0,
    kFriendly = 1,
    kMissile = 2,
    kCapitalFriendly = 3,
    kCapitalHostile = 4,
    kNeutral = 5,
    // The table has room for seven; no mark uses the last.
    kColourCount = 7,
  };

  // The Iff stands at FORM RADA.
  CockpitRadar(Cockpit* cockpit, Iff& iff);
  ~CockpitRadar() override;

  // The factory's entry (own kind).
  static Gauge* create(Cockpit* cockpit, Iff& iff);

  // The rectangle only: the circle keeps its place.
  void setRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void draw() override;

  // The mark of a point in the ship's frame.
  void markPlace(const Vector& local, int32_t* x, int32_t* y) const;
  // The colour of an object's mark seen from a ship of that side.
  uint16_t colourOf(int32_t objectType, int32_t objectSide, int32_t shipSide) const;

  int32_t getCentreX() const { return centreX; }
  int32_t getCentreY() const { return centreY; }
  int32_t getRadius() const { return radius; }
  int32_t getSpan(int32_t row) const { return spans[row]; }

 private:
  void readForm(Iff& iff);

  int32_t centreX = 0;
  int32_t centreY = 0;
  int32_t radius = 0;
  int32_t* spans = nullptr;
  uint16_t colours[kColourCount] = {};
};
