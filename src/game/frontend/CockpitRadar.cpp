/*
 * Projects the objects around the player ship onto a flat disc and draws a coloured mark for each.
 * The constructor reads the circle from the form and builds a table of row half-widths from it;
 * draw then walks the cockpit's object lists, moves each position into the ship's frame, and asks
 * markPlace for the pixel and colourOf for the colour. The table, the radius and the centre belong
 * together and are set only during construction.
 */
#include "game/frontend/CockpitRadar.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/engine/IffLoadError.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Vector.h"
#include "engine/graphics/Xform.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceObject.h"
#include "game/frontend/Cockpit.h"

namespace {

constexpr uint32_t kView = iffTag("VIEW");
constexpr uint32_t kQuad = iffTag("QUAD");
constexpr uint32_t kCirc = iffTag("CIRC");
constexpr const char* kLoader = "CockpitRadar::CockpitRadar";
constexpr int32_t kNeutralSide = 12;
constexpr float kPi = std::numbers::pi_v<float>;

}  // namespace

CockpitRadar::CockpitRadar(Cockpit* owner, Iff& iff) : Gauge(owner) {
  // Must come first: the radius it reads sizes the table. If no circle was read the radius is 0
  // and the table has one entry, 0.
  readForm(iff);
  spans = new int32_t[size_t(radius) + 1];
  // Half-width of the row i pixels from the centre, rounded down. Radius 5 gives 5, 4, 4, 4, 3, 0.
  for (int32_t i = 0; i <= radius; ++i)
    spans[i] = int32_t(std::sqrt(double(int64_t(radius) * radius - int64_t(i) * i)));
  colours[kHostile] = GL::packRGB(255, 0, 0);
  colours[kFriendly] = GL::packRGB(0, 0, 255);
  colours[kMissile] = GL::packRGB(255, 255, 0);
  colours[kCapitalFriendly] = GL::packRGB(128, 128, 255);
  colours[kCapitalHostile] = GL::packRGB(255, 128, 0);
  colours[kNeutral] = GL::packRGB(128, 128, 128);
  colours[kNeutral + 1] = GL::packRGB(128, 128, 128);
}

CockpitRadar::~CockpitRadar() {
  delete[] spans;
  spans = nullptr;
}

Gauge* CockpitRadar::create(Cockpit* cockpit, Iff& iff) { return new (MM_HERE) CockpitRadar(cockpit, iff); }

void CockpitRadar::readForm(Iff& iff) {
  const IffLoadError error(kLoader, nullptr);
  if (!iff.enterForm()) {
    error.at(iff, "no FORM RADA");
    return;
  }
  if (error.require(iff, kView, Iff::kChunkOnly | Iff::kEnter)) {
    if (iff.getChunkLength() != kViewSize) error.at(iff, "CHUNK VIEW is not 16 bytes");
    int32_t view[4] = {};
    iff.readInt32Array(4, view);
    // VIEW has to be read before CIRC, because the circle's centre is offset by the x1 and y1 set
    // here.
    Gauge::setRect(view[0], view[1], view[2], view[3]);
    iff.exitChunk();
  }
  if (error.require(iff, kQuad, Iff::kFormOnly | Iff::kEnter)) {
    load(iff);
    iff.exitForm();
  }
  if (error.require(iff, kCirc, Iff::kChunkOnly | Iff::kEnter)) {
    if (iff.getChunkLength() != kCircSize) error.at(iff, "CHUNK CIRC is not 16 bytes");
    int32_t box[4] = {};
    iff.readInt32Array(4, box);
    iff.exitChunk();
    // 64-bit: a hostile box must not wrap into a small circle.
    const int64_t r = (int64_t(box[3]) - box[1] + 1) / 2;
    if (r < 0 || r > kMaxRadius) {
      error.at(iff, "CHUNK CIRC holds a circle of negative or unusable size");
    } else {
      radius = int32_t(r);
      centreX = int32_t((int64_t(box[2]) - box[0] + 1) / 2 + box[0] + x1);
      centreY = int32_t(box[1] + r + y1);
    }
  }
  iff.exitForm();
}

void CockpitRadar::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Gauge::setRect(left, top, right, bottom);
}

// Pitch picks the row and heading the place along it, scaled to that row's half-width so that
// marks follow the round outline. With radius 50, a pitch of pi/4 gives dy -25 and a half-width of
// 43; a heading of pi/2 then lands about 21.5 to the side. The sign of dy is turned twice, so a
// positive pitch gives a larger y.
void CockpitRadar::markPlace(const Vector& local, int32_t* x, int32_t* y) const {
  float heading = local.heading();
  float pitch = local.pitch();
  // The ship's own place has no direction; a value that is not finite has
  // none either: both mark the centre.
  if (!std::isfinite(heading)) heading = 0.0f;
  if (!std::isfinite(pitch)) pitch = 0.0f;
  int32_t dy = floatToInt(-pitch / (kPi / 2.0f) * float(radius));
  // Keeps row within 0 to radius, the valid indices of spans.
  if (dy > radius) dy = radius;
  if (dy < -radius) dy = -radius;
  const int32_t row = dy < 0 ? -dy : dy;
  const int32_t dx = floatToInt(float(spans[row]) * heading / kPi);
  *x = centreX + dx;
  *y = centreY - dy;
}

// Sides below 12 are friends only of their own number, while all sides above 12 are friends of
// each other. Side 3 seen from 3 is friendly, from 5 hostile; 14 seen from 20 is friendly, from 3
// hostile. Missiles are decided first, so their side does not matter, and a neutral capital ship
// gets the plain neutral colour.
uint16_t CockpitRadar::colourOf(int32_t objectType, int32_t side, int32_t shipSide) const {
  if (objectType == OBJECT_MISSILE) return colours[kMissile];
  const bool friendly =
      (side < kNeutralSide && side == shipSide) || (side > kNeutralSide && shipSide > kNeutralSide);
  const bool hostile =
      (side < kNeutralSide && side != shipSide) || (side > kNeutralSide && shipSide < kNeutralSide);
  if (!friendly && !hostile) return colours[kNeutral];
  if (objectType == OBJECT_CAPITAL_SHIP) return colours[friendly ? kCapitalFriendly : kCapitalHostile];
  return colours[friendly ? kFriendly : kHostile];
}

void CockpitRadar::draw() {
  Ship* ship = getShip();
  GL* gl = GL::current();
  if (ship == nullptr || gl == nullptr || cockpit == nullptr) return;
  drawQuads();
  // Only compared while walking the lists, so a target that is in none of them gets no mark.
  Object* target = ship->getTarget().getTarget();
  for (int32_t l = 0; l < cockpit->getObjectListCount(); ++l) {
    const ObjectList* list = cockpit->getObjectList(l);
    if (list == nullptr) continue;
    for (int32_t i = 0; i < list->getCount(); ++i) {
      Object* object = list->get(i);
      if (object == nullptr || object == ship) continue;
      Vector position;
      object->getWorld().getPosition(position);
      Vector local;
      ship->getWorld().inverseTransformPoint(position, local);
      int32_t x = 0, y = 0;
      markPlace(local, &x, &y);
      const SpaceObject* space = SpaceObject::from(object);
      const uint16_t colour =
          colourOf(object->getObjectType(), space != nullptr ? space->getSide() : kNeutralSide, ship->getSide());
      if (object == target) {
        gl->drawRect(x - 2, y, x + 3, y + 1, colour, false);
        gl->drawRect(x, y - 2, x + 1, y + 3, colour, false);
      } else {
        gl->drawRect(x, y, x + 1, y + 1, colour, false);
      }
    }
  }
}
