/*
 * Marks the player's target on the screen and shows its state on the gauge's quads. Each update
 * reads the current target, measures its distance, and for a ship writes armour, hull and shield
 * states into the quads' vertices; it also runs the missile lock tones. Then draw projects the
 * target and puts brackets and the lock display around it, or an arrow when it is out of view,
 * followed by the lead marker, the texts and the quads. The target is held through a watch
 * pointer, while its armour, shields and picture are borrowed. Marker bitmaps sit in a cache
 * shared by the gauges and counted by liveGauges.
 */
#include "game/frontend/CockpitTargetGauge.h"

#include <cmath>

#include "engine/engine/FileName.h"
#include "engine/engine/IffLoadError.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Vector.h"
#include "engine/graphics/Xform.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "game/flight/Armor.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/GunSystem.h"
#include "game/flight/Missile.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/ShieldSystem.h"
#include "game/flight/Ship.h"
#include "game/frontend/ArmorBar.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/GaugeForm.h"
#include "game/frontend/WorldCentre.h"
#include "platform/win95/Sound.h"

namespace {

constexpr uint32_t kSbar = iffTag("SBAR");
constexpr uint32_t kIcon = iffTag("ICON");
constexpr const char* kLoader = "CockpitTargetGauge::CockpitTargetGauge";
constexpr int32_t kBracketFrames = 4;
// The neutral side of the side rule.
constexpr int32_t kNeutralSide = 12;
constexpr const char* kMarkerNames[2] = {"targ_mar", "targ_mid"};
// The armour bars, front, rear, left and right, and how the file lays out
// each one's quad.
constexpr struct {
  int32_t quad;
  ArmorBar::Edge edge;
} kArmorBars[4] = {
    {CockpitTargetGauge::kFrontBarQuad, {0, 1, 3, &GLVertex::x, 1.0f}},
    {CockpitTargetGauge::kRearBarQuad, {3, 2, 0, &GLVertex::x, -1.0f}},
    {CockpitTargetGauge::kLeftBarQuad, {0, 3, 1, &GLVertex::y, -1.0f}},
    {CockpitTargetGauge::kRightBarQuad, {1, 2, 0, &GLVertex::y, 1.0f}},
};

// The marker cache shared by every gauge; the last gauge that goes frees it.
Bitmap* markerCache[CockpitTargetGauge::kMarkerCacheSize] = {};
// The flags are kept beside the pointers and mark which slots have been filled; freeMarkerCache
// resets both, so a gauge made later loads its markers anew.
uint8_t markerLoaded[CockpitTargetGauge::kMarkerCacheSize] = {};
int32_t liveGauges = 0;

void freeMarkerCache() {
  for (int32_t i = 0; i < CockpitTargetGauge::kMarkerCacheSize; ++i) {
    delete markerCache[i];
    markerCache[i] = nullptr;
    markerLoaded[i] = 0;
  }
}

// The side rule seen from the observer: 1 friendly, 2 hostile, 0 neither.
int32_t sideClass(int32_t observer, int32_t side) {
  if ((side < kNeutralSide && side == observer) || (side > kNeutralSide && observer > kNeutralSide)) return 1;
  if ((side < kNeutralSide && side != observer) || (side > kNeutralSide && observer < kNeutralSide)) return 2;
  return 0;
}

Vector positionOf(const Object* object) {
  Vector position;
  object->getWorld().getPosition(position);
  return position;
}

// What the arrow and the nav pointer share: a 32-pixel square turned by the
// angle, centred at (x, y).
void placeSquare(GLVertex* quad, float x, float y, float angle, float half) {
  static constexpr float kCorners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  for (int32_t i = 0; i < 4; ++i) {
    const float p = kCorners[i][0] * half;
    const float q = kCorners[i][1] * half;
    quad[i].x = x + p * c - q * s;
    quad[i].y = y + p * s + q * c;
  }
}

// Polygons in a 3D pass over the whole screen (depth kept).
void drawOverScreen(const GLPolygon* polygons, int32_t count, int32_t width, int32_t height) {
  GL* gl = GL::current();
  // The pass takes inclusive corners, so a width of 640 ends at 639. It lasts until the function
  // returns, and in3d is set just around the drawing inside it.
  GL::Pass3d pass(*gl, false, 0, 0, width - 1, height - 1);
  GL::in3d = true;
  gl->drawPolygons(polygons, count);
  GL::in3d = false;
}

}  // namespace

// Gives the size that the arrow and the full-screen passes work with. Without a screen size and
// without a cockpit, the preset corners give 640 x 480.
void CockpitTargetGauge::screenSize(const Cockpit* cockpit, int32_t* width, int32_t* height) {
  // Before the first resize the screen has no size; the cameras then take
  // 640 x 480, and so do the gauges that draw over them.
  *width = GL::getScreenWidth();
  *height = GL::getScreenHeight();
  if (*width > 0 && *height > 0) return;
  int32_t x0 = 0, y0 = 0, x1 = 639, y1 = 479;
  // The viewport's far corner is inclusive, hence the added one: 639 gives a width of 640.
  if (cockpit != nullptr) cockpit->getViewport(&x0, &y0, &x1, &y1);
  *width = x1 + 1;
  *height = y1 + 1;
}

CockpitTargetGauge::CockpitTargetGauge(Cockpit* owner, Iff& iff) : Gauge(owner) {
  // Counted in here and out in the destructor; the two must stay paired, or the shared markers
  // would be freed too early or not at all.
  ++liveGauges;
  LanguageManager::loadSection(kCockpitFile, kCockpitSection, 0, false, true);
  LanguageManager::loadSection(kSpaceflightFile, kSpaceflightSection, 0, false, true);
  font = LanguageManager::getFont(kFontName, 96, 96, 255);
  if (font == nullptr) Fatal("CockpitTargetGauge::CockpitTargetGauge: cannot get font <%s>.\n", kFontName);
  static constexpr float kArrowUv[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int32_t i = 0; i < 4; ++i) {
    // Depth, colour and texture corners stay fixed for the arrow's life; drawArrow rewrites just x
    // and y.
    arrow[i].z = 1.0f;
    arrow[i].oow = 1.0f;
    arrow[i].r = arrow[i].g = arrow[i].b = 1.0f;
    arrow[i].u = kArrowUv[i][0];
    arrow[i].v = kArrowUv[i][1];
  }
  bracket = new (MM_HERE) Bitmap(FileName(FT_GAUGES, kBracketBitmap).get(), nullptr);
  // The lock display draws frames 0 to 3, so a bitmap with fewer is reported here.
  if (bracket->getFrameCount() < kBracketFrames)
    Fatal("CockpitTargetGauge::CockpitTargetGauge - bitmap %s has %d frames, needs %d\n", kBracketBitmap,
          int(bracket->getFrameCount()), int(kBracketFrames));
  missiles = MissileSystem::of(getShip());
  lockTone = new Sound(kLockSample, FT_SOUNDFX, false);
  // The locking tone loops until it is stopped, so lockTonePlaying has to follow it. The locked
  // tone is started once when the lock is reached.
  if (lockTone != nullptr) lockTone->looping = 1;
  lockedTone = new Sound(kLockedSample, FT_SOUNDFX, false);
  // The steps below depend on the quads the form brings: the picture's material and the right
  // bar's size are taken from them.
  readForm(iff);
  arrowMaterial = Material::find(kArrowMaterial);
  // Quad 0 shows the target's own picture later; the file's is not kept.
  if (quadCount > kPictureQuad) {
    Material::release(static_cast<Material*>(quads[kPictureQuad].material));
    quads[kPictureQuad].material = nullptr;
  }
  if (quadCount > kRightBarQuad) {
    // The bar's size is saved while the vertices are still as the file gave them, because
    // updateBars stretches them later. The right bar's height, on screen and in the texture,
    // serves as the full length for all four bars.
    const GLVertex* right = quads[kRightBarQuad].vertices;
    fullBarLength = right[1].y - right[0].y;
    fullBarTextureLength = right[1].v - right[0].v;
  }
}

CockpitTargetGauge::~CockpitTargetGauge() {
  // The picture is the target's and the marker the cache's: the base must
  // release neither.
  if (quadCount > kPictureQuad) quads[kPictureQuad].material = nullptr;
  if (markerFromCache != 0) bitmap = nullptr;
  // At zero no gauge is left that could point into the cache. This gauge's own pointer to a cached
  // marker was dropped just above.
  if (--liveGauges == 0) freeMarkerCache();
  Material::release(arrowMaterial);
  arrowMaterial = nullptr;
  delete bracket;
  bracket = nullptr;
  delete lockTone;
  lockTone = nullptr;
  delete lockedTone;
  lockedTone = nullptr;
  lastTarget.set(nullptr);
}

Gauge* CockpitTargetGauge::create(Cockpit* cockpit, Iff& iff) {
  return new (MM_HERE) CockpitTargetGauge(cockpit, iff);
}

void CockpitTargetGauge::readForm(Iff& iff) {
  if (!GaugeForm::enter(iff, kLoader)) return;
  GaugeForm::readView(iff, kLoader, *this);
  GaugeForm::readQuads(iff, kLoader, *this);
  const IffLoadError error(kLoader, nullptr);
  if (quadCount < kRequiredQuads) error.at(iff, "FORM QUAD holds fewer than the 9 quads of the display");
  // An entry is two opposite corners in four floats, 16 bytes, so the 48 bytes hold three entries,
  // one for each result of levelState. They are spread into four (u, v) corners here so that
  // updateBars can pick them by index.
  if (error.require(iff, kSbar, Iff::kChunkOnly | Iff::kEnter)) {
    if (iff.getChunkLength() != kSbarSize) error.at(iff, "CHUNK SBAR is not 48 bytes");
    for (int32_t i = 0; i < kSbarEntries; ++i) {
      float corners[4] = {};
      iff.readFloatArray(4, corners);
      // (x0, y0), (x1, y0), (x1, y1), (x0, y1).
      sbar[i][0][0] = corners[0];
      sbar[i][0][1] = corners[1];
      sbar[i][1][0] = corners[2];
      sbar[i][1][1] = corners[1];
      sbar[i][2][0] = corners[2];
      sbar[i][2][1] = corners[3];
      sbar[i][3][0] = corners[0];
      sbar[i][3][1] = corners[3];
    }
    iff.exitChunk();
  }
  if (error.require(iff, kIcon, Iff::kChunkOnly | Iff::kEnter)) {
    if (iff.getChunkLength() != kIconSize) error.at(iff, "CHUNK ICON is not 96 bytes");
    // An entry has eight floats, 32 bytes, and the 96 bytes hold three of them, again one for each
    // result of levelState.
    for (int32_t i = 0; i < kIconEntries; ++i) iff.readFloatArray(8, icon[i]);
    iff.exitChunk();
  }
  iff.exitForm();
}

void CockpitTargetGauge::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Gauge::setRect(left, top, right, bottom);
}

void CockpitTargetGauge::pause() {}

void CockpitTargetGauge::resume() {}

SpaceObject* CockpitTargetGauge::getLastTarget() const {
  // The cast goes back through Object because that is the type update and bindTarget hand to the
  // watch pointer.
  return static_cast<SpaceObject*>(static_cast<Object*>(lastTarget.get()));
}

// Turns a projected radius into half a bracket's side, kept between kMinBracket and kMaxBracket.
// The upper limit is tested before the conversion, so a value too large for an integer is not
// converted.
int32_t CockpitTargetGauge::bracketHalfSize(float projectedRadius) {
  // A NaN or huge size takes the largest bracket.
  if (!(projectedRadius < float(kMaxBracket))) return kMaxBracket;
  const int32_t half = floatToInt(projectedRadius);
  return half < kMinBracket ? kMinBracket : half;
}

int32_t CockpitTargetGauge::levelState(float level, float maximum) {
  if (!(level > 0.0f)) return 0;
  const float ratio = maximum > 0.0f ? level / maximum : 0.0f;
  // A level above its maximum (or a NaN) would index past the tables.
  if (!(ratio < 1.0f)) return 2;
  const int32_t state = floatToInt(0.5f + 2.0f * ratio);
  return state < 0 ? 0 : state > 2 ? 2 : state;
}

int32_t CockpitTargetGauge::cachedMarkerCount() {
  int32_t count = 0;
  for (int32_t i = 0; i < kMarkerCacheSize; ++i) count += markerLoaded[i];
  return count;
}

// Remembers a new target and borrows its armour, shields and picture. The target must be a ship,
// as the result of asType is used unchecked; update tests the type before calling.
void CockpitTargetGauge::bindTarget(SpaceObject* target) {
  lastTarget.set(static_cast<Object*>(target));
  Ship* ship = static_cast<Ship*>(target->asType(OBJECT_SHIP));
  lastArmor = ship->getArmor();
  lastShields = ship->getShields();
  if (ship->typeIndex >= kFirstPictureType && ship->typeIndex <= kLastPictureType)
    quads[kPictureQuad].material = ship->getPicture();
}

void CockpitTargetGauge::update(float) {
  Ship* ship = getShip();
  if (ship == nullptr) return;
  missiles = MissileSystem::of(ship);
  Target& targeting = ship->getTarget();
  // With no target set, the targeting is asked to choose the next one. The target is read again
  // afterwards because there may still be none.
  if (targeting.getTarget() == nullptr) targeting.next();
  SpaceObject* target = targeting.getTarget();
  if (target == nullptr || target == ship) {
    enabled = 0;
    distance = 0;
    // The tones are updated on this path too, so a locking tone does not run on after the target
    // is lost.
    updateLockTones();
    return;
  }
  enabled = 1;
  Vector offset = positionOf(target);
  offset -= positionOf(ship);
  // The distance is kept in tenths as a whole number: a separation of 12.5 is stored as 125.
  distance = floatToInt(std::sqrt(offset.lengthSquared()) * 10.0f);
  if (target->getObjectType() == OBJECT_SHIP) {
    // Binding happens when the target changes. A destroyed target empties the watch pointer, so a
    // new ship at the same address still counts as a change.
    if (target != getLastTarget()) bindTarget(target);
    updateBars(target);
  } else if (target->getObjectType() == OBJECT_CAPITAL_SHIP) {
    lastTarget.set(static_cast<Object*>(target));
    // A capital ship has no bars here and updateBars is not called for it. Clearing the pointers
    // drops those of the ship bound before.
    lastArmor = nullptr;
    lastShields = nullptr;
  }
  updateLockTones();
}

void CockpitTargetGauge::updateBars(SpaceObject* target) {
  // A maximum of zero gives an empty bar instead of a division by zero.
  const auto ratioOf = [](float current, float maximum) { return maximum != 0.0f ? current / maximum : 0.0f; };
  if (lastArmor != nullptr) {
    const float ratios[4] = {ratioOf(lastArmor->getFront(), lastArmor->getFrontMax()),
                             ratioOf(lastArmor->getRear(), lastArmor->getRearMax()),
                             ratioOf(lastArmor->getLeft(), lastArmor->getLeftMax()),
                             ratioOf(lastArmor->getRight(), lastArmor->getRightMax())};
    // Ratio i belongs to row i of kArmorBars, so both must keep the order front, rear, left,
    // right.
    for (int32_t i = 0; i < 4; ++i)
      ArmorBar::stretch(quads[kArmorBars[i].quad].vertices, kArmorBars[i].edge, ratios[i], fullBarLength,
                        fullBarTextureLength);
  }
  hullState = levelState(target->hitPoints, target->maxHitPoints);
  // The entry's v values are swapped within each pair of vertices: vertex 0 takes floats 0 and 3
  // and vertex 1 takes 2 and 1; vertices 2 and 3 do the same with the last four.
  const float* e = icon[hullState];
  GLVertex* picture = quads[kPictureQuad].vertices;
  picture[0].u = e[0];
  picture[0].v = e[3];
  picture[1].u = e[2];
  picture[1].v = e[1];
  picture[2].u = e[4];
  picture[2].v = e[7];
  picture[3].u = e[6];
  picture[3].v = e[5];
  if (lastShields != nullptr) {
    rearShieldState = levelState(lastShields->rearLevel, lastShields->rearCapacity);
    frontShieldState = levelState(lastShields->frontLevel, lastShields->frontCapacity);
  } else {
    // A ship without shields looks the same as one whose shields are empty.
    rearShieldState = 0;
    frontShieldState = 0;
  }
  // The four quads show one image mirrored four ways: (u, v) corner
  // indices into the SBAR entry's corners for vertices 0 to 3.
  static constexpr int32_t kMirror[4][4] = {
      {3, 0, 1, 2},  // quad 5: (x0, y1), (x0, y0), (x1, y0), (x1, y1)
      {0, 3, 2, 1},  // quad 6: (x0, y0), (x0, y1), (x1, y1), (x1, y0)
      {2, 1, 0, 3},  // quad 7: (x1, y1), (x1, y0), (x0, y0), (x0, y1)
      {1, 2, 3, 0},  // quad 8: (x1, y0), (x1, y1), (x0, y1), (x0, y0)
  };
  // The order must match the rows of kMirror and the test q < 2 below. For example, q = 1 and i =
  // 1 pick corner 3, (x0, y1), of the front state's entry.
  const int32_t quadsOf[4] = {kFrontShieldQuads[0], kFrontShieldQuads[1], kRearShieldQuads[0], kRearShieldQuads[1]};
  for (int32_t q = 0; q < 4; ++q) {
    const int32_t state = q < 2 ? frontShieldState : rearShieldState;
    GLVertex* vertices = quads[quadsOf[q]].vertices;
    for (int32_t i = 0; i < 4; ++i) {
      vertices[i].u = sbar[state][kMirror[q][i]][0];
      vertices[i].v = sbar[state][kMirror[q][i]][1];
    }
  }
}

int32_t CockpitTargetGauge::missileLockState(float* fraction) const {
  if (missiles == nullptr) return 0;
  Missile* missile = missiles->getTargetingMissile();
  if (missile == nullptr) return 0;
  const Missile::Type* type = Missile::getType(missiles->getCurrentType());
  if (type == nullptr || !(type->lockTime > 0.0f)) return 0;
  if (fraction != nullptr) *fraction = missile->getLockTimer() / type->lockTime;
  return missile->getLockState();
}

void CockpitTargetGauge::updateLockTones() {
  const int32_t state = missileLockState(nullptr);
  if (state == 0) {
    if (lockTonePlaying != 0 && lockTone != nullptr) lockTone->stop();
    lockTonePlaying = 0;
    return;
  }
  if (state == kLockLocking) {
    // Started only when not yet playing, since this runs on every update and would otherwise
    // restart the loop each time.
    if (lockTonePlaying == 0 && lockTone != nullptr) lockTone->start();
    lockTonePlaying = 1;
    lockState = kLockLocking;
  } else if (state == kLockLocked) {
    if (lockTonePlaying != 0 && lockTone != nullptr) lockTone->stop();
    lockTonePlaying = 0;
    // Compared with the state kept from earlier updates, so the tone sounds on reaching the lock
    // and is not repeated while the lock holds.
    if (lockState != kLockLocked && lockedTone != nullptr) lockedTone->start();
    lockState = kLockLocked;
  } else {
    if (lockTonePlaying != 0 && lockTone != nullptr) lockTone->stop();
    lockTonePlaying = 0;
    lockState = kLockNone;
  }
}

// Takes a point in the ship's space and gives its screen position and bracket size. The size
// shrinks with depth: radius 10, scale 500 and depth 100 give 50. A depth of zero or less takes
// the largest bracket, which avoids dividing by it. On failure half is left as the caller set it.
bool CockpitTargetGauge::project(const Vector& local, float radius, int32_t* x, int32_t* y, int32_t* half) {
  if (!cockpit->projectToScreen(local, x, y, true, true)) return false;
  const float* projection = cockpit->getProjection();
  *half = bracketHalfSize(local.z > 0.0f ? radius * projection[2] / local.z : float(kMaxBracket));
  return true;
}

void CockpitTargetGauge::drawBrackets(int32_t x, int32_t y, int32_t half, uint16_t color, bool corners) {
  GL* gl = GL::current();
  const int32_t l = x - half;
  const int32_t r = x + half;
  const int32_t t = y - half;
  const int32_t b = y + half;
  if (!corners) {
    gl->drawLine(l, t, r, t, color);
    gl->drawLine(r, t, r, b, color);
    gl->drawLine(r, b, l, b, color);
    gl->drawLine(l, b, l, t, color);
    return;
  }
  // The corner strokes are half of half long. With half at 20 a side measures 40, and two strokes
  // of 10 leave a gap of 20 in its middle.
  const int32_t n = half / 2;
  gl->drawLine(l, t, l + n, t, color);
  gl->drawLine(l, t, l, t + n, color);
  gl->drawLine(r, t, r - n, t, color);
  gl->drawLine(r, t, r, t + n, color);
  gl->drawLine(l, b, l + n, b, color);
  gl->drawLine(l, b, l, b - n, color);
  gl->drawLine(r, b, r - n, b, color);
  gl->drawLine(r, b, r, b - n, color);
}

void CockpitTargetGauge::drawLockDisplay(int32_t x, int32_t y, int32_t half) {
  float fraction = 0.0f;
  const int32_t state = missileLockState(&fraction);
  int32_t d = 0;
  if (state == kLockLocking) {
    // The gap d is the remaining fraction in whole pixels: 0.25 gives 75 percent and d = 25. As
    // the fraction falls to zero the four pieces close in, and once locked they stand at the
    // bracket's edge.
    const int32_t percent = 100 - floatToInt(fraction * 100.0f);
    d = floatToInt((1.0f - float(percent) * 0.01f) * 100.0f);
  } else if (state != kLockLocked) {
    return;
  }
  const int32_t L = x - half - d;
  const int32_t R = x + half + d;
  const int32_t T = y - half - d;
  const int32_t B = y + half + d;
  const Bitmap::Frame& f0 = bracket->getFrame(0);
  const Bitmap::Frame& f2 = bracket->getFrame(2);
  // Frames 0 to 3 are the left, right, top and bottom pieces, placed just outside the square.
  // Frame 1 is centred by the height of frame 0 and frame 3 by the width of frame 2, so the two of
  // a pair need equal sizes.
  bracket->draw(L - f0.width, (T + B) / 2 - f0.height / 2, 0);
  bracket->draw(R, (T + B) / 2 - f0.height / 2, 1);
  bracket->draw((L + R) / 2 - f2.width / 2, T - f2.height, 2);
  bracket->draw((L + R) / 2 - f2.width / 2, B, 3);
}

void CockpitTargetGauge::arrowPlace(const Vector& offScreen, int32_t screenWidth, int32_t screenHeight, int32_t* x,
                                    int32_t* y, float* angle) {
  float dirX = offScreen.x;
  // The sign of y is flipped because screen rows count downwards.
  float dirY = -offScreen.y;
  const float length = std::sqrt(dirX * dirX + dirY * dirY);
  if (length > 0.0f && std::isfinite(length)) {
    dirX /= length;
    dirY /= length;
  } else {
    // A point straight ahead or behind has no sideways direction, so the arrow goes to the middle
    // of the screen with angle 0.
    dirX = 0.0f;
    dirY = 0.0f;
  }
  // The arrow ends up three quarters of this radius from the centre. On 640 x 480 the radius is
  // 96; for a target straight to the right dx is 96, so x is (96 + 48 + 640) / 2 = 392 and y is
  // 240.
  const int32_t r = screenHeight / 5;
  const int32_t dx = floatToInt(dirX * float(r));
  const int32_t dy = floatToInt(dirY * float(r));
  *x = (dx + (dx >> 1) + screenWidth) >> 1;
  *y = (dy + (dy >> 1) + screenHeight) >> 1;
  *angle = std::atan2(float(dy), float(dx));
}

void CockpitTargetGauge::drawArrow(const Vector& offScreen) {
  int32_t w = 0, h = 0;
  screenSize(cockpit, &w, &h);
  int32_t x = 0, y = 0;
  float angle = 0.0f;
  arrowPlace(offScreen, w, h, &x, &y, &angle);
  placeSquare(arrow, float(x), float(y), angle, float(kArrowHalf));
  GLPolygon polygon;
  polygon.material = arrowMaterial;
  polygon.vertices = arrow;
  polygon.count = 4;
  polygon.flags = kQuadFlags;
  drawOverScreen(&polygon, 1, w, h);
  if (lockTonePlaying != 0 && lockTone != nullptr) lockTone->stop();
  // The flag is cleared together with the stop, so updateLockTones can start the tone again if the
  // missile is still locking.
  lockTonePlaying = 0;
}

void CockpitTargetGauge::drawLeadMarker(SpaceObject* target) {
  Ship* ship = getShip();
  auto* guns = static_cast<GunSystem*>(ship->getSystem(SYSTEM_GUNS));
  if (guns == nullptr) return;
  const float speed = guns->getProjectileSpeed();
  const float range = guns->getRange();
  Vector position = positionOf(target);
  position -= positionOf(ship);
  Vector velocity = target->getVelocity();
  velocity -= ship->getVelocity();
  Vector aim;
  // Position and velocity are relative to the ship, so the aim is an offset from the ship; its
  // world position is added back below before projecting.
  ship->getTarget().interceptTime(speed, 0.0f, position, velocity, aim, Target::kIterations, Target::kTolerance,
                                  1.0f);
  // Squares are compared to avoid a root, and the negated test also drops an aim that is NaN. An
  // aim of (300, 400, 0) gives 250000, which passes for a range of 600.
  if (!(aim.lengthSquared() < range * range)) return;
  Vector world = positionOf(ship);
  world += aim;
  Vector local;
  ship->getWorld().inverseTransformPoint(world, local);
  int32_t x = 0, y = 0;
  if (!cockpit->projectToScreen(local, &x, &y, true, true)) return;
  GL* gl = GL::current();
  const uint16_t dark = GL::packRGB(0, 64, 0);
  // Three nested outlines, dark, bright and dark, make a frame three pixels thick.
  gl->drawRect(x - 7, y - 7, x + 7, y + 7, dark, false);
  gl->drawRect(x - 6, y - 6, x + 6, y + 6, GL::packRGB(0, 192, 0), false);
  gl->drawRect(x - 5, y - 5, x + 5, y + 5, dark, false);
}

void CockpitTargetGauge::drawTexts(SpaceObject* target) {
  font->setPosition(x1 + 2, y1 - 20);
  // The left margin is set to the starting column so that the line after newLine begins under the
  // first.
  font->setMargins(x1 + 2, font->getRightMargin());
  if (LanguageSection* section = LanguageManager::getSection(kCockpitSection))
    section->putStr(kDistanceString, font);
  LanguageManager::putNumber(distance, font, 10);
  font->newLine();
  target->displayPrimaryVDUId(font);
  const int32_t type = target->getObjectType();
  if (type == OBJECT_SHIP || type == OBJECT_CAPITAL_SHIP) {
    font->PutStr(": ");
    target->displaySecondaryVDUId(font);
  }
}

void CockpitTargetGauge::draw() {
  Ship* ship = getShip();
  GL* gl = GL::current();
  if (enabled == 0 || ship == nullptr || gl == nullptr) return;
  Target& targeting = ship->getTarget();
  // The target is asked for again instead of using the one update saw, since it may have gone or
  // changed in between.
  SpaceObject* target = targeting.getTarget();
  Object* subTarget = targeting.getSubTarget();
  if (target == ship) {
    Fatal("%s", kSelfTargetText);
    return;
  }
  if (target == nullptr) return;
  // A target that went away since the picture was bound takes it along.
  if (getLastTarget() == nullptr && quadCount > kPictureQuad) quads[kPictureQuad].material = nullptr;
  // Doubles as a flag: while it stays zero no arrow is drawn. It is filled with the target's or
  // the sub-target's position when that one is out of view.
  Vector offScreen;
  int32_t w = 0, h = 0;
  screenSize(cockpit, &w, &h);
  Vector local;
  ship->getWorld().inverseTransformPoint(worldCentre(target), local);
  int32_t x = 0, y = 0, half = kMinBracket;
  if (project(local, target->getRadius(), &x, &y, &half)) {
    uint16_t color;
    if (ship->getObjectType() == OBJECT_MISSILE) {
      color = GL::packRGB(255, 255, 0);
    } else {
      const int32_t kind = sideClass(ship->getSide(), target->getSide());
      color = kind == 1 ? GL::packRGB(0, 0, 255) : kind == 2 ? GL::packRGB(255, 0, 0) : GL::packRGB(128, 128, 128);
    }
    // The whole bracket must lie outside before the arrow takes over. With x at -30 and half at 20
    // the right edge is at -10, so it is off; at x = -10 part of it still shows.
    const bool offTheScreen = x + half < 0 || x - half >= w || y + half < 0 || y - half >= h;
    if (offTheScreen) {
      offScreen = local;
    } else {
      drawBrackets(x, y, half, color, !targeting.isAnyInWorld());
      // The lock display goes around one thing: the sub-target when there is one, otherwise the
      // target.
      if (subTarget == nullptr) drawLockDisplay(x, y, half);
    }
    // The comm sender's marks come with the comm gauges.
  } else if (subTarget == nullptr) {
    // With a sub-target chosen, a target that cannot be projected gets no arrow; the arrow is left
    // to the sub-target below.
    offScreen = local;
  }
  if (subTarget != nullptr) {
    Vector subLocal;
    ship->getWorld().inverseTransformPoint(worldCentre(subTarget), subLocal);
    int32_t sx = 0, sy = 0, subHalf = kMinBracket;
    if (project(subLocal, subTarget->getRadius(), &sx, &sy, &subHalf)) {
      drawBrackets(sx, sy, subHalf, GL::packRGB(255, 255, 128), true);
      drawLockDisplay(sx, sy, subHalf);
    } else {
      offScreen = subLocal;
    }
  }
  if (offScreen.x != 0.0f || offScreen.y != 0.0f || offScreen.z != 0.0f) drawArrow(offScreen);
  drawLeadMarker(target);
  // A set hudMode leaves out the texts and quads, while the marks over the view above are still
  // drawn.
  if (hudMode != 0) return;
  drawTexts(target);
  if (quadCount == 0) return;
  // The last quad is kept for capital ships, and other targets get the ones before it. With 10
  // quads, a capital ship draws quad 9 alone and the others draw 0 to 8.
  if (target->getObjectType() == OBJECT_CAPITAL_SHIP)
    drawOverScreen(&quads[quadCount - 1], 1, w, h);
  else
    drawOverScreen(quads, quadCount - 1, w, h);
}

void CockpitTargetGauge::loadMarkerBitmap() {
  SpaceObject* target = getLastTarget();
  // Slot 9 serves a target that is missing or not a ship, and types outside the cache. Type 1
  // loads the first marker name and other types the second, so several slots may hold the same
  // picture.
  int32_t type = 9;
  if (target != nullptr && target->getObjectType() == OBJECT_SHIP)
    type = static_cast<Ship*>(target->asType(OBJECT_SHIP))->typeIndex;
  const int32_t slot = type >= 0 && type < kMarkerCacheSize ? type : 9;
  if (markerLoaded[slot] == 0) {
    markerCache[slot] = new (MM_HERE) Bitmap(FileName(FT_GAUGES, kMarkerNames[type == 1 ? 0 : 1]).get(), nullptr);
    markerLoaded[slot] = 1;
  }
  // A bitmap of the gauge's own is deleted before being replaced, but one from the cache is left
  // alone because other gauges may be showing it.
  if (markerFromCache == 0) delete bitmap;
  bitmap = markerCache[slot];
  bitmapFrames = bitmap->getFrameCount();
  markerFromCache = 1;
}
