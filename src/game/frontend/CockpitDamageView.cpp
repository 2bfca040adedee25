/*
 * Shows the player ship's picture, its texture corners chosen by hull state, with four armour bars
 * stretched by what is left on each side. load reads the form once, swaps in the ship's own
 * picture material and measures a full bar. From then on update rewrites the quads' vertices from
 * the ship's present values, and draw only submits them.
 */
#include "game/frontend/CockpitDamageView.h"

#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Material.h"
#include "game/flight/Armor.h"
#include "game/flight/Ship.h"
#include "game/frontend/ArmorBar.h"

namespace {

constexpr uint32_t kView = iffTag("VIEW");
constexpr uint32_t kQuad = iffTag("QUAD");
constexpr uint32_t kBars = iffTag("SBAR");
constexpr uint32_t kAnim = iffTag("ANIM");
constexpr uint32_t kRect = iffTag("RECT");
constexpr uint32_t kIcon = iffTag("ICON");
constexpr uint32_t kDamageView = iffTag("DAMV");

// The armour bars, front, rear, left and right, and how the file lays out
// each one's quad.
constexpr struct {
  // The entries stand in the order of the ratios array in update, which pairs the two by index.
  int32_t role;
  ArmorBar::Edge edge;
} kArmorBars[4] = {
    {CockpitDamageView::kFront, {0, 3, 1, &GLVertex::y, -1.0f}},
    {CockpitDamageView::kRear, {1, 2, 0, &GLVertex::y, 1.0f}},
    {CockpitDamageView::kLeft, {2, 3, 1, &GLVertex::x, -1.0f}},
    {CockpitDamageView::kRight, {0, 1, 3, &GLVertex::x, 1.0f}},
};

// The callers still leave their step after this report, so none of them relies on Fatal not
// returning.
void failLoad(Iff& iff, const char* what) {
  char where[256];
  Fatal("CockpitDamageView::load - %s (at %s)\n", what, iff.describeLocation(where, int32_t(sizeof where)));
}

// Enters the chunk of that tag and checks its exact size; false (after the
// fatal report) when it is missing or of another size.
bool enterExact(Iff& iff, uint32_t tag, int32_t size, const char* missing, const char* wrongSize) {
  if (!iff.seek(tag, Iff::kChunkOnly | Iff::kEnter)) {
    failLoad(iff, missing);
    return false;
  }
  // A chunk of the wrong size is left again here, so after false the caller has nothing to exit;
  // after true it must call exitChunk itself.
  if (iff.getChunkLength() != size) {
    failLoad(iff, wrongSize);
    iff.exitChunk();
    return false;
  }
  return true;
}

}  // namespace

CockpitDamageView::CockpitDamageView(Cockpit* owner) : Gauge(owner) {}

CockpitDamageView::CockpitDamageView(Cockpit* owner, Iff& iff) : Gauge(owner) { load(iff); }

CockpitDamageView::~CockpitDamageView() {
  for (Material*& material : barMaterials) {
    // Slots that load could not fill are still null and are skipped.
    if (material != nullptr) Material::release(material);
    material = nullptr;
  }
}

void CockpitDamageView::load(Iff& iff) {
  if (iff.getCurrentTag() != kDamageView || !iff.enterForm()) {
    failLoad(iff, "no FORM DAMV");
    return;
  }
  if (enterExact(iff, kView, kViewSize, "no CHUNK VIEW", "CHUNK VIEW is not 16 bytes")) {
    // Read into locals one at a time, because C++ does not fix the order in which function
    // arguments are evaluated and these reads must follow the file.
    const int32_t left = iff.readInt32();
    const int32_t top = iff.readInt32();
    const int32_t right = iff.readInt32();
    const int32_t bottom = iff.readInt32();
    iff.exitChunk();
    setRect(left, top, right, bottom);
  }
  if (!iff.seek(kQuad, Iff::kFormOnly | Iff::kEnter)) {
    failLoad(iff, "no FORM QUAD");
  } else {
    // The qualified name picks the base class's quad reader; a plain load(iff) would call this
    // method again.
    Gauge::load(iff);
    iff.exitForm();
  }
  // Every role the update writes must be there.
  if (quadCount < kRoleCount) {
    failLoad(iff, "FORM QUAD holds fewer than the 5 quads of the picture and the armour bars");
    return;
  }
  if (!iff.seek(kBars, Iff::kFormOnly | Iff::kEnter)) {
    failLoad(iff, "no FORM SBAR");
  } else {
    for (Material*& material : barMaterials) {
      if (!iff.seek(kAnim, Iff::kFormOnly | Iff::kEnter)) {
        failLoad(iff, "FORM SBAR holds fewer than 4 FORM ANIM");
        break;
      }
      if (enterExact(iff, kRect, kRectSize, "no CHUNK RECT", "CHUNK RECT is not 20 bytes")) {
        // Only the first 4 of the 20 bytes are read; leaving the chunk passes over the rest.
        material = Material::find(iff.readUint32());
        iff.exitChunk();
      }
      iff.exitForm();
    }
    iff.exitForm();
  }
  if (enterExact(iff, kIcon, kIconSize, "no CHUNK ICON", "CHUNK ICON is not 96 bytes")) {
    for (auto& entry : icons) iff.readFloatArray(kIconFloats, entry);
    iff.exitChunk();
  }
  iff.exitForm();

  // The picture is the ship's own.
  if (Ship* player = getShip()) {
    // The material that came with the quad is released before its pointer is overwritten. A type
    // index of 3 gives material 908.
    Material::release(static_cast<Material*>(quads[kPicture].material));
    quads[kPicture].material = Material::find(kPictureBase + uint32_t(player->typeIndex));
  }
  // Measured now, while the quad still has its full size from the file; after an update it may be
  // shortened. This one pair of lengths serves all four bars, also the left and right ones that
  // run along x.
  const GLVertex* rear = quadVertices(kRear);
  barLength = rear[1].y - rear[0].y;
  textureLength = rear[1].v - rear[0].v;
}

GLVertex* CockpitDamageView::quadVertices(int32_t role) const { return quads[role].vertices; }

int32_t CockpitDamageView::hullState(float hitPoints, float maxHitPoints) {
  // The steps lie at one quarter and three quarters: a ratio of 1 gives 2.5 and so state 2, 0.5
  // gives 1.5 and so 1, 0.2 gives 0.9 and so 0.
  const float ratio = maxHitPoints > 0.0f ? hitPoints / maxHitPoints : 0.0f;
  // A NaN converts to the indefinite integer, which the clamp takes to 0.
  const int32_t state = floatToInt(0.5f + 2.0f * ratio);
  if (state < 0) return 0;
  if (state > kIconEntries - 1) return kIconEntries - 1;
  return state;
}

float CockpitDamageView::armorRatio(float current, float maximum) {
  return maximum > 0.0f ? current / maximum : 0.0f;
}

void CockpitDamageView::update(float) {
  Ship* player = getShip();
  // The quad count is tested again because the constructor without an Iff, or a load that stopped
  // early, leaves fewer quads than the roles indexed below.
  if (player == nullptr || quadCount < kRoleCount) return;
  hullStateShown = hullState(player->hitPoints, player->maxHitPoints);
  const float* icon = icons[hullStateShown];
  GLVertex* picture = quadVertices(kPicture);
  for (int32_t k = 0; k < 4; ++k) {
    // An icon entry holds u and v in pairs, so corner 3 takes floats 6 and 7.
    picture[k].u = icon[2 * k];
    picture[k].v = icon[2 * k + 1];
  }

  const Armor* armor = player->getArmor();
  // Without armour every bar shows empty.
  const float ratios[4] = {armor != nullptr ? armorRatio(armor->getFront(), armor->getFrontMax()) : 0.0f,
                           armor != nullptr ? armorRatio(armor->getRear(), armor->getRearMax()) : 0.0f,
                           armor != nullptr ? armorRatio(armor->getLeft(), armor->getLeftMax()) : 0.0f,
                           armor != nullptr ? armorRatio(armor->getRight(), armor->getRightMax()) : 0.0f};
  // The lengths passed are the full ones from load, not the quad's present size, so shortening
  // does not build up from one update to the next.
  for (int32_t i = 0; i < 4; ++i)
    ArmorBar::stretch(quadVertices(kArmorBars[i].role), kArmorBars[i].edge, ratios[i], barLength, textureLength);
}

void CockpitDamageView::draw() {
  if (enabled == 0) return;
  drawQuads();
}
