// The gun sight: centred on the screen, frame 1 for a gun of another bullet
// type than 0, frame 2 while the guns fire in salvo or linked.
#include "game/frontend/CockpitReticle.h"

#include <gtest/gtest.h>

#include "ShipGaugeFixture.h"

namespace {

class CockpitReticleTest : public ShipGaugeFixture {};

TEST_F(CockpitReticleTest, SitsAtTheScreenCentreInTheFrameOfTheGuns) {
  writeGaugeBitmap("reticle", 3);
  auto* reticle = dynamic_cast<CockpitReticle*>(
      flyWith(databuild::commonGauge("RTCL", {0, 0, 639, 479}, bitmapElement("reticle"))));
  ASSERT_NE(reticle, nullptr);
  ASSERT_NE(reticle->getBitmap(), nullptr);
  EXPECT_EQ(reticle->getBitmapFrames(), 3);
  struct Case {
    const char* name;
    int32_t gun;
    bool linked;
    int32_t frame;
  };
  const Case cases[] = {{"type 0", 0, false, 0}, {"type 3", 1, false, 1}, {"linked", 0, true, 2}};
  for (const Case& c : cases) {
    guns->selectMode(c.linked ? GunSystem::kModeLinked : GunSystem::kModeSingle);
    if (!c.linked) guns->selectGunType(guns->getGun(c.gun).bulletType);
    reticle->update(0.1f);
    EXPECT_EQ(reticle->getFrame(), c.frame) << c.name;
    EXPECT_EQ(reticle->getX(), 315) << c.name;
    EXPECT_EQ(reticle->getY(), 235) << c.name;
  }
  gl.clear();
  reticle->draw();
  EXPECT_EQ(gl.count("drawBitmap"), 1);
  const std::string line = gl.named("drawBitmap").front();
  EXPECT_EQ(line.substr(line.size() - 8), " 315 235") << line;
}

}  // namespace
