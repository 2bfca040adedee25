/*
 * Lets the player redistribute the power plant's output, and draws the result as three bars and a
 * marker. The constructor reads the layout once; each update then copies the plant's shares into
 * the gauge, applies the power axes while the modifier is held and writes the shares back, so the
 * plant stays the owner of the values. Drawing only uses the shares and marker place that update
 * left behind. The plant is looked up at construction, and without one update does nothing.
 */
#include "game/frontend/CockpitPowerGauge.h"

#include "engine/engine/Iff.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/GL.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/PowerPlant.h"
#include "game/flight/PoweredSystem.h"
#include "game/flight/Ship.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/GaugeForm.h"
#include "platform/win95/InputMap.h"

namespace {

constexpr const char* kLoader = "CockpitPowerGauge::CockpitPowerGauge";
constexpr uint32_t kData = iffTag("DATA");
constexpr int32_t kGunsQuad = 1;
constexpr int32_t kShieldsQuad = 2;
constexpr int32_t kEnginesQuad = 3;
constexpr double kSine = 0.866;
constexpr double kWidthFactor = 1.1547;

// A ship without the system counts as share 0. The plant is not checked here, so the caller must
// have ruled out null.
float shareOf(PowerPlant* plant, Ship* ship, SystemType type) {
  PoweredSystem* system = ship->getSystem(type);
  return system != nullptr ? plant->getShare(system) : 0.0f;
}

}  // namespace

CockpitPowerGauge::CockpitPowerGauge(Cockpit* owner, Iff& iff) : Gauge(owner) {
  if (owner != nullptr) messageQueue = owner->getMessageQueue();
  if (Ship* player = getShip()) plant = player->getPowerPlant();
  if (!GaugeForm::enter(iff, kLoader)) return;
  int32_t triangle[3] = {};
  // The && chain stops at the first part that fails, but the form is still exited below so that
  // the Iff stays in step. On failure ready remains 0 and draw shows nothing.
  const bool read = GaugeForm::readView(iff, kLoader, *this) && GaugeForm::readQuads(iff, kLoader, *this) &&
                    GaugeForm::requireRoles(iff, kLoader, *this, kEnginesQuad) &&
                    GaugeForm::readInts(iff, kLoader, kData, triangle, 3);
  iff.exitForm();
  if (!read) return;
  size = triangle[0];
  height = floatToInt(kHeightFactor * float(size));
  cornerAX = float(triangle[1]);
  cornerAY = float(triangle[2]);
  cornerBX = cornerAX + float(size);
  cornerBY = cornerAY;
  cornerCX = cornerAX + float(size / 2);
  cornerCY = cornerAY + kHeightFactor * float(size);
  // The full extents must be taken now, because draw overwrites the moving edges of these same
  // vertices. Each quad has four vertices: 0 and 3 are its top edge, 1 and 2 its bottom edge, 2
  // and 3 its left edge.
  const GLVertex* guns = vertices + 4 * kGunsQuad;
  gunsWidth = guns[0].x - guns[3].x;
  gunsUExtent = guns[0].u - guns[3].u;
  const GLVertex* shields = vertices + 4 * kShieldsQuad;
  shieldsHeight = shields[1].y - shields[0].y;
  shieldsVExtent = shields[1].v - shields[0].v;
  const GLVertex* engines = vertices + 4 * kEnginesQuad;
  enginesHeight = engines[1].y - engines[0].y;
  enginesVExtent = engines[1].v - engines[0].v;
  ready = 1;
}

void CockpitPowerGauge::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Gauge::setRect(left, top, right, bottom);
  markerX = left;
  markerY = top;
}

// Shields pull the marker right, guns left and engines down. kSine * kWidthFactor is about 1, so x
// moves by (shields - guns) * h. With size 100, h is 50: equal shares give an offset from corner A
// of about (50, 34), engines alone about (50, 87.5), shields alone about (100, 6.7).
void CockpitPowerGauge::placeMarker() {
  const int32_t h = size / 2;
  const double a = shieldsShare;
  const double b = enginesShare;
  const double c = gunsShare;
  markerX = floatToInt(double(x1) + cornerAX + h + kSine * kWidthFactor * (a - c) * h);
  markerY = floatToInt(double(y1) + cornerAY + h + kSine * h * (kSine * b - a - c));
}

void CockpitPowerGauge::readShares() {
  Ship* player = getShip();
  if (player == nullptr || plant == nullptr) return;
  shieldsShare = shareOf(plant, player, SYSTEM_SHIELDS);
  enginesShare = shareOf(plant, player, SYSTEM_ENGINES);
  gunsShare = shareOf(plant, player, SYSTEM_GUNS);
}

void CockpitPowerGauge::applyInput() {
  // Starts from the plant's present shares, so each call adds one step to what the plant really
  // holds.
  readShares();
  const float x = GaugeForm::sumMessages(messageQueue, kMessageHorizontal);
  const float y = GaugeForm::sumMessages(messageQueue, kMessageVertical);
  if (x >= kEqualRequest) {
    shieldsShare = kEqualShare;
    enginesShare = kEqualShare;
    gunsShare = kEqualShare;
  } else {
    const bool right = x > kDeadZone;
    const bool left = x < -kDeadZone;
    const bool up = y > kDeadZone;
    const bool down = y < -kDeadZone;
    // One gains a step where the other two lose half a step each (or one
    // loses what the other gains).
    const auto shift = [this](float guns, float engines, float shields) {
      gunsShare += guns;
      enginesShare += engines;
      shieldsShare += shields;
    };
    // Diagonals come first, since a plain right or left test would also match them. Every shift
    // sums to zero: right and down turns three shares of 0.333 into guns 0.433, engines 0.283 and
    // shields 0.283.
    if (right && down) {
      shift(kStep, -kHalfStep, -kHalfStep);
    } else if (right && up) {
      shift(-kHalfStep, -kHalfStep, kStep);
    } else if (left && down) {
      shift(kHalfStep, kHalfStep, -kStep);
    } else if (left && up) {
      shift(-kStep, kHalfStep, kHalfStep);
    } else if (right) {
      shift(kHalfStep, -kStep, kHalfStep);
    } else if (left) {
      shift(-kHalfStep, kStep, -kHalfStep);
    } else if (up) {
      shift(-kStep, 0.0f, kStep);
    } else if (down) {
      shift(kStep, 0.0f, -kStep);
    }
  }
  // A share of 0.05 that loses a full step would be -0.05; it stops at 0.
  if (shieldsShare < 0.0f) shieldsShare = 0.0f;
  if (enginesShare < 0.0f) enginesShare = 0.0f;
  if (gunsShare < 0.0f) gunsShare = 0.0f;
  Ship* player = getShip();
  if (player == nullptr || plant == nullptr) return;
  if (PoweredSystem* engines = player->getSystem(SYSTEM_ENGINES)) plant->setShare(engines, enginesShare);
  if (PoweredSystem* guns = player->getSystem(SYSTEM_GUNS)) plant->setShare(guns, gunsShare);
  if (PoweredSystem* shields = player->getSystem(SYSTEM_SHIELDS)) plant->setShare(shields, shieldsShare);
}

void CockpitPowerGauge::update(float dt) {
  if (getShip() == nullptr || plant == nullptr) return;
  // The first update only takes over the plant's shares and places the marker; input counts from
  // the second one on.
  if (bound == 0) {
    readShares();
    placeMarker();
    bound = 1;
  } else {
    // The flight screen's map unless one was given.
    InputMap* map = inputMap != nullptr ? inputMap : CSpaceflight::getInputMap();
    powerMode = map != nullptr && (map->getCurrentMask() & kPowerModifier) != 0 ? 1 : 0;
    if (powerMode != 0) {
      applyInput();
      // Restarts on each update with the modifier held, even if no axis moved.
      timer = 0.0f;
      if (cockpit != nullptr) cockpit->setDisplayMode(kDisplayMode);
      placeMarker();
    }
  }
  timer += dt;
  // Tested as a bit, so another gauge taking over the area hides this one at once, whatever time
  // is left.
  const bool areaOwned = cockpit != nullptr && (cockpit->getDisplayMode() & kDisplayMode) != 0;
  enabled = areaOwned && timer < kShowSeconds ? 1 : 0;
}

void CockpitPowerGauge::draw() {
  if (enabled == 0 || ready == 0 || quadCount <= kEnginesQuad) return;
  // Guns: the left edge follows the share.
  GLVertex* guns = vertices + 4 * kGunsQuad;
  // Position and texture coordinate shrink by the same share, so the bar is cropped, not squeezed.
  // The opposite edge is never written here, which lets every frame start again from the same
  // anchor.
  guns[2].x = guns[3].x = guns[0].x - gunsWidth * gunsShare;
  guns[2].u = guns[3].u = guns[0].u - gunsUExtent * gunsShare;
  // Shields: the top edge.
  GLVertex* shields = vertices + 4 * kShieldsQuad;
  shields[0].y = shields[3].y = shields[1].y - shieldsHeight * shieldsShare;
  shields[0].v = shields[3].v = shields[1].v - shieldsVExtent * shieldsShare;
  // Engines: the bottom edge.
  GLVertex* engines = vertices + 4 * kEnginesQuad;
  engines[1].y = engines[2].y = engines[0].y + enginesHeight * enginesShare;
  engines[1].v = engines[2].v = engines[0].v + enginesVExtent * enginesShare;
  drawQuads();
  GL* gl = GL::current();
  if (gl == nullptr) return;
  for (int32_t dy = -1; dy <= 1; ++dy) {
    gl->drawLine(markerX - 1, markerY + dy, markerX + 1, markerY + dy, GL::colorGreen);
  }
}
