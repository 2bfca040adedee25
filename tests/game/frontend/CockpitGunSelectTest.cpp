// The gun selection gauge: quad 0 takes the icon of the selected gun kind
// (23 for linked fire, which a negative kind in the file names), the gauge
// shows for 10 seconds after a selection, and the file's kinds, icon
// indices and icon counts are checked at load and the selected kind in
// flight.
#include "game/frontend/CockpitGunSelect.h"

#include <gtest/gtest.h>

#include "ShipGaugeFixture.h"

namespace {

class CockpitGunSelectTest : public ShipGaugeFixture {
 protected:
  // Two icons in the two accepted layouts: DATA gives a rectangle of two corners, PAIR gives u and
  // v for each of the four vertices. The PAIR here spells out the rectangle (0.5, 0.5) to (1, 1)
  // in the same vertex order a DATA icon expands to.
  static constexpr const char* kIcons =
      "FORM ICON { CHUNK NUMR { i32 2 } CHUNK DATA { f32 0 0 0.5 0.5 } "
      "CHUNK PAIR { f32 1 0.5 1 1 0.5 1 0.5 0.5 } }";
  // The NUMR of GUNS says 0 while kMap holds three entries, and the look-ups still find all three,
  // so that count does not limit the map.
  static std::string form(const std::string& icons, const std::string& map,
                          const std::string& text = "CHUNK TEXT { i32 2 2 2 12 }") {
    return ownForm("GNSI", {10, 400, 89, 439}, {quad(0, 0, 20, 20)}, icons + " FORM GUNS { CHUNK NUMR { i32 0 } " + map +
                                                                       " } " + text);
  }
  // Each entry is a gun kind and an icon index. Kinds 0 and 3 take icons 0 and 1, and -1 stands
  // for linked fire, which shares icon 1.
  static constexpr const char* kMap = "CHUNK DATA { i32 0 0 } CHUNK DATA { i32 3 1 } CHUNK DATA { i32 -1 1 }";
};

TEST_F(CockpitGunSelectTest, QuadZeroShowsTheIconOfTheSelectedKind) {
  fly();
  CockpitGunSelect* gauge = make<CockpitGunSelect>(form(kIcons, kMap));
  EXPECT_EQ(gauge->getIconFor(0), 0);
  EXPECT_EQ(gauge->getIconFor(3), 1);
  EXPECT_EQ(gauge->getIconFor(CockpitGunSelect::kLinkedKind), 1);
  // Kind 1 has no entry in the map, and the look-up alone reports that as -1 without a fatal
  // error.
  EXPECT_EQ(gauge->getIconFor(1), -1);
  struct Case {
    const char* name;
    int32_t bulletType;  // -1: linked
    int32_t kind;
    float u0;
    float v0;
    float u2;
    float v2;
  };
  // A DATA icon {x0, y0, x1, y1} gives (x1, y0), (x1, y1), (x0, y1), (x0, y0).
  const Case cases[] = {{"type 0", 0, 0, 0.5f, 0.0f, 0.0f, 0.5f},
                        {"type 3", 3, 3, 1.0f, 0.5f, 0.5f, 1.0f},
                        {"linked", -1, CockpitGunSelect::kLinkedKind, 1.0f, 0.5f, 0.5f, 1.0f}};
  for (const Case& c : cases) {
    // A gun type can only show its own icon in single mode, so the mode is set before the type;
    // linked fire needs no type at all.
    if (c.bulletType < 0) {
      guns->selectMode(GunSystem::kModeLinked);
    } else {
      guns->selectMode(GunSystem::kModeSingle);
      guns->selectGunType(c.bulletType);
    }
    gauge->update(0.1f);
    EXPECT_EQ(gauge->getSelectedKind(), c.kind) << c.name;
    gl.clear();
    gauge->draw();
    // Quad 0 alone.
    ASSERT_EQ(gl.polygons.size(), 1u) << c.name;
    // Vertices 0 and 2 are opposite corners, enough to fix the rectangle: icon 0 gives (0.5, 0)
    // and (0, 0.5).
    const std::vector<GLVertex>& icon = gl.polygons[0].vertices;
    EXPECT_FLOAT_EQ(icon[0].u, c.u0) << c.name;
    EXPECT_FLOAT_EQ(icon[0].v, c.v0) << c.name;
    EXPECT_FLOAT_EQ(icon[2].u, c.u2) << c.name;
    EXPECT_FLOAT_EQ(icon[2].v, c.v2) << c.name;
  }
}

TEST_F(CockpitGunSelectTest, ASelectionShowsTheGaugeForTenSeconds) {
  fly();
  CockpitGunSelect* gauge = make<CockpitGunSelect>(form(kIcons, kMap));
  // A new gauge starts out shown with its time running: 9.9 seconds is still within the 10, and
  // 0.2 more makes 10.1 and hides it.
  gauge->update(9.9f);
  EXPECT_TRUE(gauge->isEnabled());
  gauge->update(0.2f);
  EXPECT_FALSE(gauge->isEnabled());
  gl.clear();
  gauge->draw();
  EXPECT_TRUE(gl.calls.empty());
  post(CockpitGunSelect::kMessageSelect, 1.0f);
  gauge->update(0.1f);
  EXPECT_TRUE(gauge->isEnabled());
  // The message restarts the timer before the frame's time is added, so it reads 0.1 and not 0.
  EXPECT_FLOAT_EQ(gauge->getTimer(), 0.1f);
  // The message must be gone before the next update, or it would count as a new selection and
  // restart the timer. Without it, 0.1 + 9.95 passes 10 seconds.
  clearMessages();
  gauge->update(9.95f);
  EXPECT_FALSE(gauge->isEnabled());
}

TEST_F(CockpitGunSelectTest, AKindWithoutAnIconIsFatalWhenSelected) {
  fly();
  // The gun is real but kMap has no entry for kind 5, so loading succeeds and only the update
  // after its selection is fatal.
  guns->addGun(5, 10, 2.0f, 0.0f, 0.0f);
  CockpitGunSelect* gauge = make<CockpitGunSelect>(form(kIcons, kMap));
  guns->selectMode(GunSystem::kModeSingle);
  // Asserting the selection first makes sure that the exit comes from the missing icon and not
  // from a gun that was never selected.
  ASSERT_TRUE(guns->selectGunType(5));
  EXPECT_EXIT(gauge->update(0.1f), testing::ExitedWithCode(1), "CockpitGunSelect::update icon for gun type 5 not loaded");
}

TEST_F(CockpitGunSelectTest, BrokenIconFormsAreFatalAtLoad) {
  fly();
  struct Case {
    const char* name;
    std::string icons;
    std::string map;
    const char* message;
  };
  // Kind 24 is one past the linked kind 23, and with two icons index 2 is one past the last. A
  // negative kind means linked fire, but a negative icon is refused. The icon count must match
  // exactly, so both too many and too few are fatal. Brackets in a message are escaped because it
  // is matched as a regular expression.
  const Case cases[] = {
      {"kind 24", kIcons, "CHUNK DATA { i32 24 0 }", "gun kind 24 with icon 0"},
      {"icon past the count", kIcons, "CHUNK DATA { i32 2 2 }", "gun kind 2 with icon 2 \\(2 icons\\)"},
      {"negative icon", kIcons, "CHUNK DATA { i32 2 -1 }", "gun kind 2 with icon -1"},
      {"more icons than NUMR", "FORM ICON { CHUNK NUMR { i32 1 } CHUNK DATA { f32 0 0 1 1 } CHUNK DATA { f32 0 0 1 1 } }",
       kMap, "NUMR gives 1 icons, the form holds 2"},
      {"fewer icons than NUMR", "FORM ICON { CHUNK NUMR { i32 3 } CHUNK DATA { f32 0 0 1 1 } }", kMap,
       "NUMR gives 3 icons, the form holds 1"},
      {"short icon", "FORM ICON { CHUNK NUMR { i32 1 } CHUNK DATA { f32 0 0 1 } }", kMap, "icon DATA is 12 bytes, not 16"},
      {"short map entry", kIcons, "CHUNK DATA { i32 2 }", "icon map DATA is 4 bytes, not 8"},
      {"no icons", "", kMap, "no FORM ICON"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(make<CockpitGunSelect>(form(c.icons, c.map)), testing::ExitedWithCode(1), c.message) << c.name;
  }
}

}  // namespace
