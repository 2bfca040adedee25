// The damage view: FORM DAMV read with its exact records and five quad
// roles, the ship's own picture (905 + type), the hull state picking the
// icon entry, the four armour bars (empty over a zero maximum) and the one
// 3D pass that draws them.
#include "game/frontend/CockpitDamageView.h"

#include <gtest/gtest.h>

#include <limits>

#include "PrimElemFixture.h"
#include "databuild/CockpitWriter.h"
#include "databuild/DemoCockpit.h"
#include "databuild/MaterialWriter.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Material.h"
#include "game/flight/Armor.h"

namespace {

// Quad i of a test form takes texture kFrontBar + i, so the first bar asks for 0x7F00FF01 and each
// bar has an id of its own.
constexpr uint32_t kFrontBar = 0x7F00FF00u;

// The defaults describe a form the view accepts, and a broken case changes one field. The 24 icon
// floats are three hull states of four vertices with a u and a v each, 96 bytes in all.
struct DamvParts {
  std::string view = "CHUNK VIEW { i32 10 20 110 120 }";
  int32_t quads = 5;
  int32_t anims = 4;
  std::string rect = "f32 0 0 0 0";
  int32_t iconFloats = 24;
  bool withBars = true;
  bool withIcon = true;
};

// Quads: the picture (0, 0, 40 x 40), then four bars of 10 x 40 with the
// texture window 0..1.
std::string damvForm(const DamvParts& parts) {
  std::vector<databuild::QuadEntry> entries;
  for (int32_t i = 0; i < parts.quads; ++i) {
    databuild::QuadEntry entry;
    // The picture's id here is only a placeholder in the file: once loaded, quad 0 must carry the
    // ship type's picture instead, which ReadsItsForm checks.
    entry.texture = i == 0 ? 0x7F808080u : kFrontBar + uint32_t(i);
    // Bar i starts at 40 + 10i, so the left bar (i = 3) is at 70 in the gauge and, with the view's
    // left edge at 10, at 80 on the screen.
    entry.x = i == 0 ? 0.0f : 40.0f + 10.0f * float(i);
    entry.w = i == 0 ? 40.0f : 10.0f;
    entry.h = 40.0f;
    entries.push_back(entry);
  }
  std::string body = parts.view + "\n" + databuild::sharedQuadForm(entries) + "\n";
  if (parts.withBars) {
    body += "FORM SBAR {\n";
    // Each RECT is one u32 material id and four floats, 20 bytes. The ids count up from
    // 0x7F000010, which lets a test tell which ANIM went to which bar slot.
    for (int32_t i = 0; i < parts.anims; ++i)
      body += "FORM ANIM { CHUNK RECT { u32 " + std::to_string(0x7F000010u + uint32_t(i)) + " " + parts.rect + " } }\n";
    body += "}\n";
  }
  if (parts.withIcon) {
    body += "CHUNK ICON { f32";
    // Every float equals its own index, so a texture coordinate read back tells its place in the
    // chunk: entry e starts at 8e, and the last value of entry 2 is 23.
    for (int32_t i = 0; i < parts.iconFloats; ++i) body += " " + std::to_string(i);
    body += " }\n";
  }
  return databuild::gaugeForm("DAMV", body);
}

class CockpitDamageViewTest : public PrimElemFixture {
 protected:
  void SetUp() override {
    PrimElemFixture::SetUp();
    GL::setScreenSizeForTests(640, 480, 2);
  }
  // The fixture owns the gauge and deletes it before the base class tears down, since the gauge
  // was built on the cockpit that the base class provides. A test that never made one deletes a
  // null pointer, which does nothing.
  void TearDown() override {
    delete gauge;
    gauge = nullptr;
    PrimElemFixture::TearDown();
    GL::setScreenSizeForTests(0, 0, 0);
  }
  // Call this once per test, because a second call would overwrite the gauge pointer without
  // deleting the first view. The form's bytes are kept in a member so that the buffer handed to
  // iff outlives this call.
  CockpitDamageView* makeView(const DamvParts& parts = {}) {
    Cockpit* view = playerCockpit();
    bytes = databuild::buildIffFromDescription(damvForm(parts), "damv");
    iff.setBuffer(false, bytes.data(), int32_t(bytes.size()));
    gauge = new (MM_HERE) CockpitDamageView(view, iff);
    // The constructor has to consume the whole DAMV form, so that a reader going on after it does
    // not start inside leftover chunks.
    EXPECT_TRUE(iff.atEndOfForm());
    return gauge;
  }
  // Roles are 0 picture, 1 front, 2 rear, 3 left and 4 right. The vertices run top right, bottom
  // right, bottom left, top left, so 0 and 3 form the top edge and 2 and 3 the left one.
  const GLVertex* quad(int32_t role) const { return gauge->getQuads()[role].vertices; }

  std::vector<uint8_t> bytes;
  Iff iff;
  CockpitDamageView* gauge = nullptr;
};

TEST_F(CockpitDamageViewTest, ReadsItsForm) {
  makeView();
  EXPECT_EQ((std::vector<int32_t>{gauge->getX1(), gauge->getY1(), gauge->getX2(), gauge->getY2()}),
            (std::vector<int32_t>{10, 20, 110, 120}));
  ASSERT_EQ(gauge->getQuadCount(), 5);
  for (int32_t slot = 0; slot < CockpitDamageView::kBarSlots; ++slot)
    EXPECT_EQ(gauge->getBarMaterial(slot)->getId(), 0x7F000010u + uint32_t(slot));
  EXPECT_EQ(gauge->getIcon(2)[7], 23.0f);
  // The rear bar's length and texture length.
  EXPECT_EQ(gauge->getBarLength(), 40.0f);
  EXPECT_EQ(gauge->getTextureLength(), 1.0f);
  // Quad 0 shows the ship's own picture.
  EXPECT_EQ(static_cast<Material*>(gauge->getQuads()[0].material)->getId(), CockpitDamageView::kPictureBase);
  EXPECT_EQ(static_cast<Material*>(gauge->getQuads()[1].material)->getId(), kFrontBar + 1);
}

TEST_F(CockpitDamageViewTest, ThePictureFollowsTheShipType) {
  // Picture 905 + 17 = 922 is written before the view is made, and the type is set before that
  // too, because the id is checked straight after construction with no update between.
  writePicture(CockpitDamageView::kPictureBase + 17);
  playerCockpit();
  player->typeIndex = 17;
  makeView();
  EXPECT_EQ(static_cast<Material*>(gauge->getQuads()[0].material)->getId(), 922u);
}

TEST_F(CockpitDamageViewTest, HullStatesPickTheIcon) {
  struct Case {
    float hitPoints;
    float maximum;
    int32_t state;
  };
  // Both limits belong to the higher state: 75 of 100 is still 2 and 25 of 100 still 1. Values
  // outside 0 to the maximum land in the end states, and a zero maximum or a NaN gives 0.
  const Case cases[] = {
      {80.0f, 100.0f, 2}, {75.0f, 100.0f, 2}, {74.0f, 100.0f, 1},  {25.0f, 100.0f, 1},
      {24.0f, 100.0f, 0}, {0.0f, 100.0f, 0},  {150.0f, 100.0f, 2}, {-50.0f, 100.0f, 0},
      {50.0f, 0.0f, 0},   {std::numeric_limits<float>::quiet_NaN(), 100.0f, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CockpitDamageView::hullState(c.hitPoints, c.maximum), c.state) << c.hitPoints << " / " << c.maximum;

  makeView();
  player->maxHitPoints = 100.0f;
  player->hitPoints = 80.0f;
  gauge->update(0.0f);
  EXPECT_EQ(gauge->getHullState(), 2);
  // Icon entry 2 holds 16 to 23: vertex k takes (16 + 2k, 17 + 2k).
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(quad(0)[k].u, float(16 + 2 * k));
    EXPECT_EQ(quad(0)[k].v, float(17 + 2 * k));
  }
  // 30 of 100 is state 1, whose entry starts at float 8. The second update shows that the
  // coordinates are chosen anew and not only at load.
  player->hitPoints = 30.0f;
  gauge->update(0.0f);
  EXPECT_EQ(quad(0)[0].u, 8.0f);
}

// Every bar uses the one length of 40 taken from the rear bar, even the side bars, whose quads are
// only 10 wide. Front 50 of 100 puts the top at 60 - 20 = 40, and rear 10 of 40 puts the bottom at
// 20 + 10 = 30. The full left bar reaches from 90 to 50, and its moving edge has v = 1 + 1 = 2.
TEST_F(CockpitDamageViewTest, ArmourBarsFollowTheSides) {
  makeView();
  auto* armor = new (MM_HERE) Armor;
  armor->setFrontMax(100.0f);
  armor->setFront(50.0f);
  armor->setRearMax(40.0f);
  armor->setRear(10.0f);
  armor->setLeftMax(10.0f);
  armor->setLeft(10.0f);
  // The right side has no armour (maximum 0).
  armor->setRight(5.0f);
  player->setArmor(armor);
  gauge->update(0.0f);
  // Front (y 20..60 on the screen): the top rises from the bottom by half of 40.
  EXPECT_EQ(quad(1)[0].y, 40.0f);
  EXPECT_EQ(quad(1)[3].y, 40.0f);
  EXPECT_EQ(quad(1)[0].v, 1.5f);
  EXPECT_EQ(quad(1)[3].v, 1.5f);
  // Rear: the bottom falls from the top by a quarter.
  EXPECT_EQ(quad(2)[1].y, 30.0f);
  EXPECT_EQ(quad(2)[2].y, 30.0f);
  EXPECT_EQ(quad(2)[1].v, 0.25f);
  // Left (x 80..90 on the screen): the left edge moves from the right one
  // by all of 40.
  EXPECT_EQ(quad(3)[2].x, 50.0f);
  EXPECT_EQ(quad(3)[3].x, 50.0f);
  EXPECT_EQ(quad(3)[2].v, 2.0f);
  // Right (x 90..100): empty, the right edge on the left one.
  EXPECT_EQ(quad(4)[0].x, quad(4)[3].x);
  EXPECT_EQ(quad(4)[1].x, quad(4)[3].x);
  EXPECT_EQ(quad(4)[0].v, quad(4)[3].v);
}

TEST_F(CockpitDamageViewTest, AShipWithoutArmourShowsEmptyBars) {
  makeView();
  player->setArmor(new (MM_HERE) Armor);
  gauge->update(0.0f);
  EXPECT_EQ(quad(1)[0].y, quad(1)[1].y);
  EXPECT_EQ(quad(2)[1].y, quad(2)[0].y);
  EXPECT_EQ(quad(3)[2].x, quad(3)[1].x);
  EXPECT_EQ(quad(4)[0].x, quad(4)[3].x);
  // A maximum of zero or below gives ratio 0 before any division could yield an infinite or
  // negative bar length.
  EXPECT_EQ(CockpitDamageView::armorRatio(5.0f, 0.0f), 0.0f);
  EXPECT_EQ(CockpitDamageView::armorRatio(5.0f, -2.0f), 0.0f);
}

TEST_F(CockpitDamageViewTest, DrawsItsQuadsInOnePass) {
  makeView();
  gauge->update(0.0f);
  // Clearing after the update leaves only the calls of draw in the record. The 3D pass spans the
  // full 640 x 480 screen, not the view's own rectangle.
  gl.clear();
  gauge->draw();
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"begin3d 0 0 0 639 479", "drawPolygons 5", "end3d"}));
  EXPECT_FALSE(GL::in3d);
}

TEST_F(CockpitDamageViewTest, TheDemoCockpitHasOne) {
  Cockpit* view = playerCockpit();
  bytes = databuild::buildIffFromDescription("FORM COCK { " + databuild::demoCockpitGauges() + " }", "demo");
  iff.setBuffer(false, bytes.data(), int32_t(bytes.size()));
  // In a cockpit file the view is one gauge among others, so the reader enters COCK and seeks the
  // DAMV form. The constructor expects to start at that form, not inside it.
  ASSERT_TRUE(iff.enterForm());
  ASSERT_TRUE(iff.seek(iffTag("DAMV"), Iff::kFormOnly));
  gauge = new (MM_HERE) CockpitDamageView(view, iff);
  EXPECT_EQ(gauge->getQuadCount(), 5);
  EXPECT_GT(gauge->getBarLength(), 0.0f);
  player->maxHitPoints = 100.0f;
  player->hitPoints = 100.0f;
  gauge->update(0.0f);
  EXPECT_EQ(gauge->getHullState(), 2);
}

using CockpitDamageViewDeathTest = CockpitDamageViewTest;

TEST_F(CockpitDamageViewDeathTest, BrokenFormsAreFatal) {
  struct Case {
    const char* what;
    DamvParts parts;
    const char* message;
  };
  // Starts from the valid defaults and applies one change, so each case can fail only for the
  // reason its message names.
  auto parts = [](auto change) {
    DamvParts p;
    change(p);
    return p;
  };
  // The sizes follow from the counts: three VIEW integers are 12 bytes, a RECT with three or five
  // floats is 16 or 24, and 23 icon floats are 92. EXPECT_EXIT builds each view in a child
  // process, so the fixture's own gauge pointer stays null throughout.
  const Case cases[] = {
      {"no VIEW", parts([](DamvParts& p) { p.view = ""; }), "no CHUNK VIEW"},
      {"short VIEW", parts([](DamvParts& p) { p.view = "CHUNK VIEW { i32 1 2 3 }"; }), "CHUNK VIEW is not 16 bytes"},
      {"four quads", parts([](DamvParts& p) { p.quads = 4; }), "fewer than the 5 quads"},
      {"no SBAR", parts([](DamvParts& p) { p.withBars = false; }), "no FORM SBAR"},
      {"three bars", parts([](DamvParts& p) { p.anims = 3; }), "fewer than 4 FORM ANIM"},
      {"short RECT", parts([](DamvParts& p) { p.rect = "f32 0 0 0"; }), "CHUNK RECT is not 20 bytes"},
      {"long RECT", parts([](DamvParts& p) { p.rect = "f32 0 0 0 0 0"; }), "CHUNK RECT is not 20 bytes"},
      {"no ICON", parts([](DamvParts& p) { p.withIcon = false; }), "no CHUNK ICON"},
      {"short ICON", parts([](DamvParts& p) { p.iconFloats = 23; }), "CHUNK ICON is not 96 bytes"},
  };
  for (const Case& c : cases)
    EXPECT_EXIT(makeView(c.parts), testing::ExitedWithCode(1), c.message) << c.what;
}

}  // namespace
