// The demo cockpit's weapon, system and light gauges as the demo flight
// loads them: every one of them is made from the demo file (no fatal
// report), and a frame updates and draws them.
#include <gtest/gtest.h>

#include "ShipGaugeFixture.h"
#include "databuild/DemoCockpit.h"
#include "databuild/DemoGraphics.h"
#include "databuild/DemoMaterials.h"
#include "databuild/DemoText.h"
#include "databuild/TreWriter.h"
#include "game/frontend/CCockpitMissionTimer.h"
#include "game/frontend/CockpitAfterburnerGauge.h"
#include "game/frontend/CockpitBackground.h"
#include "game/frontend/CockpitGenericGauge.h"
#include "game/frontend/CockpitGunPower.h"
#include "game/frontend/CockpitGunSelect.h"
#include "game/frontend/CockpitIndicatorLight.h"
#include "game/frontend/CockpitMissileSelect.h"
#include "game/frontend/CockpitPowerGauge.h"
#include "game/frontend/CockpitReticle.h"
#include "game/frontend/CockpitShieldConfigGauge.h"
#include "game/frontend/CockpitSpeedGauge.h"
#include "platform/win95/TreeFile.h"

namespace {

// Writes an archive of demo data into the fixture's temporary directory, registers it and flies
// with the cockpit it holds. The gauges form a linked list, which the test walks three times: to
// count them by type, to update them and to draw them. The archive has to be written and
// registered before fly is given the cockpit's name.
class DemoCockpitGaugesTest : public ShipGaugeFixture {};

TEST_F(DemoCockpitGaugesTest, TheDemoCockpitMakesEveryGaugeOfItsFile) {
  databuild::TreWriter archive(false);
  databuild::addDemoText(archive);
  databuild::addDemoGraphics(archive);
  databuild::addDemoMaterials(archive);
  databuild::addDemoCockpit(archive);
  archive.write((temp.path() / "cockpit.tre").string());
  TreeFile::addArchive((temp.path() / "cockpit.tre").string().c_str(), 1);
  fly(databuild::kDemoCockpitName);
  // Slot i here pairs with expected[i] below. The casts are not exclusive: a gauge whose class
  // derives from another listed one would raise both slots, and a gauge of no listed type is not
  // counted.
  int32_t counts[12] = {};
  for (Gauge* gauge = cockpit->getFirstGauge(); gauge != nullptr; gauge = gauge->getNext()) {
    counts[0] += dynamic_cast<CockpitBackground*>(gauge) != nullptr;
    counts[1] += dynamic_cast<CockpitGunPower*>(gauge) != nullptr;
    counts[2] += dynamic_cast<CockpitGunSelect*>(gauge) != nullptr;
    counts[3] += dynamic_cast<CockpitMissileSelect*>(gauge) != nullptr;
    counts[4] += dynamic_cast<CockpitPowerGauge*>(gauge) != nullptr;
    counts[5] += dynamic_cast<CockpitShieldConfigGauge*>(gauge) != nullptr;
    counts[6] += dynamic_cast<CockpitSpeedGauge*>(gauge) != nullptr;
    counts[7] += dynamic_cast<CockpitAfterburnerGauge*>(gauge) != nullptr;
    counts[8] += dynamic_cast<CockpitIndicatorLight*>(gauge) != nullptr;
    counts[9] += dynamic_cast<CockpitGenericGauge*>(gauge) != nullptr;
    counts[10] += dynamic_cast<CCockpitMissionTimer*>(gauge) != nullptr;
    if (auto* reticle = dynamic_cast<CockpitReticle*>(gauge)) {
      counts[11] += 1;
      EXPECT_EQ(reticle->getBitmapFrames(), 3);
    }
  }
  // In the order of the slots above: two speed gauges (slot 6), three indicator lights (slot 8)
  // and one of each other type.
  const int32_t expected[12] = {1, 1, 1, 1, 1, 1, 2, 1, 3, 1, 1, 1};
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(counts[i], expected[i]) << i;
  // A frame's worth of updates and draws, with every gauge shown.
  cockpit->setDisplayMode(2);
  for (Gauge* gauge = cockpit->getFirstGauge(); gauge != nullptr; gauge = gauge->getNext()) gauge->update(0.1f);
  // Drops the calls recorded so far, so that the count below covers the draw loop alone.
  gl.clear();
  for (Gauge* gauge = cockpit->getFirstGauge(); gauge != nullptr; gauge = gauge->getNext()) gauge->draw();
  EXPECT_GT(gl.count("drawPolygons"), 5);
}

}  // namespace
