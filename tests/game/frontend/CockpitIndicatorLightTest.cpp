// The indicator lights: the eject light below 35 % hull (and with a hull of
// no maximum), the missile-lock light for homing missiles other than types
// 0 and 17 with its looping warning tone, the autopilot light, the quads
// drawn only while lit, and the one warning tone that three lights share and
// that only the last of them frees.
#include "game/frontend/CockpitIndicatorLight.h"

#include <gtest/gtest.h>

#include "ShipGaugeFixture.h"
#include "databuild/MissileWriter.h"
#include "game/flight/Missile.h"
#include "game/flight/SpaceControl.h"

namespace {

class CockpitIndicatorLightTest : public ShipGaugeFixture {
 protected:
  void TearDown() override {
    for (Gauge* gauge : gauges) delete gauge;
    gauges.clear();
    if (player != nullptr && player->getSpaceControl() != nullptr) {
      player->getSpaceControl()->getThreatList()->empty();
    }
    for (Missile* missile : missiles) delete missile;
    missiles.clear();
    if (missilesInstalled) Missile::remove();
    ShipGaugeFixture::TearDown();
  }

  CockpitIndicatorLight* light(int32_t kind) {
    const char* tags[] = {"", "AUTO", "LOCK", "", "EJCT"};
    return make<CockpitIndicatorLight>(ownForm(tags[kind], {10, 10, 29, 29}, {quad(0, 0, 20, 20)}), kind);
  }
  Missile* homing(int32_t type) {
    if (!missilesInstalled) {
      installMissiles();
      missilesInstalled = true;
    }
    auto* missile = new Missile(type);
    missiles.push_back(missile);
    player->getSpaceControl()->addThreat(missile);
    return missile;
  }

  std::vector<Missile*> missiles;
  bool missilesInstalled = false;
};

TEST_F(CockpitIndicatorLightTest, TheEjectLightTurnsOnBelowThirtyFivePercent) {
  fly();
  CockpitIndicatorLight* eject = light(CockpitIndicatorLight::kEject);
  struct Case {
    float hitPoints;
    float maximum;
    bool lit;
  };
  // A hull of no maximum counts as empty (the ratio is 0, never a NaN).
  const Case cases[] = {{100, 100, false}, {35, 100, false}, {34, 100, true}, {0, 100, true}, {5, 0, true},
                        {0.35f, 1, false}};
  for (const Case& c : cases) {
    player->hitPoints = c.hitPoints;
    player->maxHitPoints = c.maximum;
    eject->update(0.1f);
    EXPECT_EQ(eject->isLit(), c.lit) << c.hitPoints << " of " << c.maximum;
    EXPECT_EQ(eject->isEnabled(), c.lit) << c.hitPoints << " of " << c.maximum;
    gl.clear();
    eject->draw();
    EXPECT_EQ(gl.count("drawPolygons"), c.lit ? 1 : 0) << c.hitPoints << " of " << c.maximum;
  }
}

TEST_F(CockpitIndicatorLightTest, TheLockLightShowsMissilesThatWarnTheirTarget) {
  fly();
  CockpitIndicatorLight* lock = light(CockpitIndicatorLight::kMissileLock);
  Sound* tone = CockpitIndicatorLight::getWarningTone();
  ASSERT_NE(tone, nullptr);
  lock->update(0.1f);
  EXPECT_FALSE(lock->isLit());
  EXPECT_EQ(tone->looping, 0);
  // Types 0 and 17 home silently.
  homing(17);
  homing(0);
  lock->update(0.1f);
  EXPECT_FALSE(lock->isLit());
  homing(3);
  lock->update(0.1f);
  EXPECT_TRUE(lock->isLit());
  EXPECT_TRUE(lock->isEnabled());
  // The tone is set to loop (silent here: the sound layer has no device).
  EXPECT_EQ(tone->looping, 1);
  player->getSpaceControl()->getThreatList()->removeObject(missiles.back());
  lock->update(0.1f);
  EXPECT_FALSE(lock->isLit());
  // Without a player ship in the flight the light keeps its state.
  homing(5);
  CSpaceflight::setPlayerShip(nullptr);
  lock->update(0.1f);
  EXPECT_FALSE(lock->isLit());
  CSpaceflight::setPlayerShip(player);
  lock->update(0.1f);
  EXPECT_TRUE(lock->isLit());
}

TEST_F(CockpitIndicatorLightTest, TheAutopilotLightFollowsTheFlightScreensAnswer) {
  fly();
  CockpitIndicatorLight* autopilot = light(CockpitIndicatorLight::kAutopilot);
  autopilot->update(0.1f);
  EXPECT_EQ(autopilot->isLit(), CSpaceflight::autopilotAllowed());
  CSpaceflight::setAutopilotMode(2);
  autopilot->update(0.1f);
  EXPECT_FALSE(autopilot->isLit());
  CSpaceflight::setAutopilotMode(0);
}

TEST_F(CockpitIndicatorLightTest, ThreeLightsShareOneToneThatTheLastOneFrees) {
  fly();
  // A missile homes on the player (the missile table makes its own sounds).
  homing(4);
  const int32_t before = Sound::pooledCount();
  CockpitIndicatorLight* lights[] = {light(CockpitIndicatorLight::kAutopilot),
                                     light(CockpitIndicatorLight::kMissileLock),
                                     light(CockpitIndicatorLight::kEject)};
  Sound* tone = CockpitIndicatorLight::getWarningTone();
  ASSERT_NE(tone, nullptr);
  EXPECT_EQ(Sound::pooledCount(), before + 1);
  EXPECT_EQ(CockpitIndicatorLight::getWarningToneHolders(), 3);
  gauges.clear();
  // The first two go: the lock light still has its tone to play.
  delete lights[0];
  delete lights[2];
  EXPECT_EQ(CockpitIndicatorLight::getWarningTone(), tone);
  EXPECT_EQ(Sound::pooledCount(), before + 1);
  lights[1]->update(0.1f);
  EXPECT_TRUE(lights[1]->isLit());
  EXPECT_EQ(tone->looping, 1);
  lights[1]->pause();
  lights[1]->resume();
  delete lights[1];
  EXPECT_EQ(CockpitIndicatorLight::getWarningTone(), nullptr);
  EXPECT_EQ(Sound::pooledCount(), before);
  // A later cockpit's first light makes a new one.
  light(CockpitIndicatorLight::kEject);
  EXPECT_NE(CockpitIndicatorLight::getWarningTone(), nullptr);
  EXPECT_EQ(Sound::pooledCount(), before + 1);
}

}  // namespace
