/*
 * Returns three start files as plain text: one opens the combat page in a window, another runs it
 * headless with the third as its script. The 330 frames must outlast the last shot, at frame 316.
 */
#include "databuild/DemoCombat.h"

namespace databuild {

std::vector<DemoTextFile> demoCombatTextFiles() {
  return {
      {"combat.rsp", "# The combat test page; Space starts a new duel, Escape closes it.\ntestPage=combat\n"},
      {"combat-shots.rsp",
       "# The combat test page headless, with screen shots combat-*.bmp.\n"
       "hostBackend=headless\ntestPage=combat\nheadlessScript=combat.txt\nheadlessFrames=330\n"},
      {"combat.txt",
       "# Screen shots of the combat test page: a rocket and its trail, chaff, the guns\n"
       "# firing, then the explosions.\n"
       "38 shot combat-1-missile.bmp\n"
       "60 shot combat-2-chaff.bmp\n"
       "120 shot combat-3-guns.bmp\n"
       "316 shot combat-4-explosion.bmp\n"},
  };
}

}  // namespace databuild
