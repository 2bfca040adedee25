// The demo's briefing data (shown by BriefingSystem when the demo mission
// runs its briefing):
//
//   briefing\briefing.iff    FORM BREF: bitmap slot 0 "arrow", shapes 9
//                            "fighter" and 10 "cube"
//   briefing\arrow.iff       the bitmap animation: 6 frames of 48 x 48, a
//                            ring closing on its centre
//   menu\briefing.iff        the screen's buttons: "Replay" (event 1) and
//                            "Done" (event 9999)
//   audio\speech\04010001.iff the voice-over of series 1, number 1: its
//                            subtitle spoken by espeak-ng (Speech.h), its
//                            subtitle text 1 of section "Series01Briefings"
//                            in "brief01" (tools/text/briefing.txt)
//   audio\soundfx            the loop (sample 60) comes with DemoSounds
//
// The two actors and their scripts belong to the demo mission's file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/BrefWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr int32_t kDemoBriefingSeries = 1;
constexpr int32_t kDemoBriefingVoice = 1;
constexpr const char* kDemoBriefingBitmap = "arrow";
constexpr int32_t kDemoBriefingArrowFrames = 6;

BrefSource demoBriefing();
std::string demoBriefingMenuDescription();
void addDemoBriefing(TreWriter& archive);

}  // namespace databuild
