// Planetoids, rotating parts and the shield-hit flash.
#include "game/flight/Planetoid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/GL.h"
#include "game/flight/RotatingObject.h"
#include "game/flight/ShieldEffect.h"
#include "game/flight/ShipFixture.h"
#include "support/RecordingGl.h"

namespace {

class PlanetoidTest : public ShipFixture {
 protected:
  RecordingGl gl;
};

TEST_F(PlanetoidTest, APlanetoidIsHeavyDampedAndStill) {
  Planetoid planetoid;
  EXPECT_EQ(planetoid.getObjectType(), OBJECT_SPACE);
  EXPECT_TRUE(planetoid.isDamped());
  EXPECT_EQ(planetoid.getMass(), 1e11f);
  // The velocity must not move a planetoid at all: damping alone would still leave 4.95 and shift
  // m[3].
  planetoid.setVelocity(Vector(5, 0, 0));
  EXPECT_TRUE(planetoid.alter(kStep));
  EXPECT_EQ(planetoid.getWorld().m[3], 0.0f);
}

TEST_F(PlanetoidTest, ThePlayerNearAPlanetoidTintsTheClearColour) {
  Planetoid planetoid;
  giveSphere(&planetoid, 100.0f);
  SpaceObject* player = makeObject("player");
  log.player = player;
  struct Case {
    float radii;
    int32_t r, g, b;
    bool changes;
  };
  // The tint depends on the distance in radii: full up to 1.25, none from 1.5, and fading between.
  // 1.375 is halfway, and half of 31, 63 and 127 cut to whole numbers gives 15, 31 and 63.
  const Case cases[] = {{1.0f, 31, 63, 127, true},   {1.25f, 31, 63, 127, true}, {1.375f, 15, 31, 63, true},
                        {1.5f, 0, 0, 0, false},      {3.0f, 0, 0, 0, false},     {0.0f, 31, 63, 127, true}};
  for (const Case& c : cases) {
    // The marker tells a colour left alone from one overwritten with black, which is what the
    // zeros in the table could suggest.
    const uint16_t marker = 0x1234;
    GL::clearColor = marker;
    place(player, "player", 12, Vector(0, 0, 100.0f * c.radii));
    EXPECT_TRUE(planetoid.alter(kStep));
    EXPECT_EQ(GL::clearColor, c.changes ? GL::packRGB(c.r, c.g, c.b) : marker) << c.radii;
  }
  // Without a player nothing changes.
  log.player = nullptr;
  GL::clearColor = 7;
  planetoid.alter(kStep);
  EXPECT_EQ(GL::clearColor, 7);
  delete player;
}

TEST_F(PlanetoidTest, ARotatingObjectTurnsAboutItsOwnAxes) {
  RotatingObject part;
  EXPECT_EQ(part.getObjectType(), OBJECT_PLAIN);
  part.rollRate = 1.0f;
  // 32 steps of 1/32 s at a rate of 1 make the one radian.
  for (int32_t i = 0; i < 32; ++i) EXPECT_TRUE(part.alter(kStep));
  // One radian about z: x turned toward y.
  const Xform& local = part.getLocal();
  EXPECT_NEAR(std::fabs(local.m[4]), std::sin(1.0f), 1e-4f);
  EXPECT_NEAR(local.m[0], std::cos(1.0f), 1e-4f);
  EXPECT_NEAR(local.m[10], 1.0f, 1e-6f);
}

TEST_F(PlanetoidTest, TheShieldFlashShowsForItsTimeAndRestartsOnAHit) {
  writeAppearance("flash", databuild::AppearanceSource::meshOf(databuild::boxMesh("flash", {1, 1, 1}, kGrey)));
  SpaceObject* ship = makeObject("ship");
  giveSphere(ship, 3.0f);
  {
    ShieldEffect effect("flash", 5.0f, ship);
    EXPECT_EQ(effect.getObjectType(), OBJECT_SHIELD_EFFECT);
    EXPECT_EQ(effect.getTimer().period, 1.8f);
    effect.show(Vector(1, 0, 0));
    EXPECT_TRUE(effect.isAttached());
    EXPECT_EQ(effect.getParent(), ship);
    EXPECT_EQ(ship->getChildCount(), 1);
    // Facing the hit: its z axis along +x of the ship.
    EXPECT_NEAR(effect.getLocal().m[2], 1.0f, 1e-5f);
    // Only the ship is stepped; it steps its attached children, so the flash's timer runs through
    // the parent.
    for (int32_t i = 0; i < 40; ++i) ship->alter(kStep);
    // A second hit 1.25 s in: the time starts again, no second child.
    effect.show(Vector(0, 0, -1));
    EXPECT_EQ(ship->getChildCount(), 1);
    EXPECT_EQ(effect.getTimer().elapsed, 0.0f);
    EXPECT_NEAR(effect.getLocal().m[10], -1.0f, 1e-5f);
    // 1.8 s is 57.6 steps: after 57 the flash still shows, and the 58th takes it past the period
    // and off the ship. Without the restart the earlier 40 steps would have ended it on the 18th.
    for (int32_t i = 0; i < 57; ++i) ship->alter(kStep);
    EXPECT_TRUE(effect.isAttached());
    ship->alter(kStep);
    EXPECT_FALSE(effect.isAttached());
    EXPECT_EQ(effect.getParent(), nullptr);
    EXPECT_EQ(ship->getChildCount(), 0);
    // Shown again after it went.
    effect.show(Vector(0, 1, 0));
    EXPECT_TRUE(effect.isAttached());
  }
  // The effect was still attached when its scope ended, so its destructor has to detach it;
  // otherwise the ship would keep a pointer to a dead child.
  EXPECT_EQ(ship->getChildCount(), 0);
  delete ship;
}

}  // namespace
