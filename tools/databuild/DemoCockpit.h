// The demo cockpit "fighter" (cockpits\fighter.iff, named by the demo
// player ship): the struts mesh "ckstruts" (a canopy frame of thin boxes
// around the pilot's seat), the 640 x 480 screen scale and the gauge FORMs,
// in file order (the draw order), with the gauge bitmaps and quad textures
// they use.
#pragma once

#include <string>

#include "databuild/AppearanceWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr const char* kDemoCockpitName = "fighter";
constexpr const char* kDemoStrutsName = "ckstruts";

AppearanceSource demoStrutsAppearance();
// The description text of the gauge blocks of the demo cockpit.
std::string demoCockpitGauges();
void addDemoCockpit(TreWriter& archive);

}  // namespace databuild
