/*
 * Builds the data of three menu screens, the object and viewer tables and the simulator's
 * missions. Each menu is written as description text: a raw string holds the shared values and
 * fixed parts, the button helpers append to it, and a last line closes the braces left open.
 * addDemoViewers() compiles the three texts and puts everything into one archive. Numbers tie the
 * parts together: some button ids are named again by CNGS lines in the same menu, and the viewer
 * entries use numbers from the object table.
 */
#include "databuild/DemoViewers.h"

#include "databuild/CampaignWriter.h"
#include "databuild/DemoCampaign.h"
#include "databuild/DemoMenus.h"
#include "databuild/MenuDescription.h"

namespace databuild {

namespace {

// A flat button: a filled face, its edge and its label; each event is
// {action, id} with action 0 press, 1 release, 2 click.
std::string button(const std::string& name, int x, int y, int width, const std::string& label,
                   const std::vector<std::pair<int, int>>& events) {
  // ptwh gives position, width and height, so the button is 22 pixels high. The children's rects
  // count from the button's own corner, which makes 21 their last row.
  std::string text = "    BUTT " + name + " {\n      ptwh " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(width) + " 22\n";
  for (const auto& [action, id] : events)
    text += "      BTEV 0 " + std::to_string(action) + " " + std::to_string(id) + "\n";
  // Rect corners are inclusive: a button of width 100 has its right edge at 99, and its label ends
  // at 97, two pixels inside.
  const std::string right = std::to_string(width - 1);
  // The label is placed between double quotes as it is, so it must not contain one.
  text += "      children {\n        RECT { rect 0 0 " + right + " 21 COLR 44 52 96 FILL }\n        RECT { rect 0 0 " +
          right + " 21 COLR 150 160 220 }\n        TEXT { rect 2 4 " + std::to_string(width - 3) +
          " 18 FNTS label TEXT \"" + label + "\" JSTY 3 }\n      }\n    }\n";
  return text;
}

std::string click(const std::string& name, int x, int y, int width, const std::string& label, int id) {
  return button(name, x, y, width, label, {{2, id}});
}

// Held down, the button sends its first id; let go, its second.
std::string hold(const std::string& name, int x, int y, int width, const std::string& label, int pressed,
                 int released) {
  return button(name, x, y, width, label, {{0, pressed}, {1, released}});
}

}  // namespace

// Several numbers share one hull and one child list: 16, 15, 14 and 1 are all fighter1 with two
// pods. The four loops have no number in common.
std::vector<ViewerObjectSource> demoViewerObjects() {
  const std::vector<ViewerChildSource> pods = {{"enginepod", "pod_left"}, {"enginepod", "pod_right"}};
  const std::vector<ViewerChildSource> booster = {{"boosterpack", "booster"}};
  // The lancer starts from a copy of the two pods and gains four arms, six children in all. The
  // pods list itself stays as it is for fighter1.
  std::vector<ViewerChildSource> arms = pods;
  for (const char* arm : {"arm1", "arm2", "arm3", "arm4"}) arms.push_back({"lancerarm", arm});
  const std::vector<ViewerChildSource> dish = {{"radardish", "dish"}};
  std::vector<ViewerObjectSource> objects;
  for (int number : {16, 15, 14, 1}) objects.push_back({number, "fighter1", pods});
  for (int number : {18, 17, 26, 2}) objects.push_back({number, "raider", booster});
  for (int number : {20, 19, 27, 3}) objects.push_back({number, "lancer", arms});
  for (int number : {6, 7}) objects.push_back({number, "picket", dish});
  return objects;
}

// The first value of an entry is an object number, so 16, 18, 20 and 6, one for each hull, must
// stay in demoViewerObjects(). The numbers after it run in blocks of four: the second entry has 4,
// then 5, 6 and 7.
std::vector<ViewerEntrySource> demoViewerEntries() {
  return {{16, 0, {1, 2, 3}, {1, 1}}, {18, 4, {5, 6, 7}, {2, 2}}, {20, 8, {9, 10, 11}, {1, 1}},
          {6, 12, {13, 14, 15}, {3, 3}}};
}

// The three list boxes share the same top and bottom, 82 and 374, so that a pilot's name, status
// and kills line up. Both ISLT blocks list a blank RECT first and the real content second, to fit
// an INT that runs from 0 to 1: at 0 the blank takes the content's place. The order of those
// children therefore matters.
std::string demoKillBoardMenuDescription() {
  std::string text = R"(# The kill board: names, status and kills of the mission's pilots.
ELEM killbord {
  shared {
    FONT title { FONT 255 220 96 "eurose20" }
    FONT label { FONT 224 224 255 "ansi08" }
    FONT fontAllSquadrons { FONT 255 255 255 "terminal" }
    FONT fontIronhorns { FONT 120 200 255 "terminal" }
    FONT fontGreyLances { FONT 200 200 200 "terminal" }
    FONT fontNightjars { FONT 255 170 80 "terminal" }
    INT currentPage { MINS 0 MAXS 1 CURS 0 }
    INT greyLancesAvailable { MINS 0 MAXS 1 CURS 1 }
  }
  children {
)" + demoMenuCursorArea() + R"(    RECT background { rect 0 0 639 479 COLR 18 22 44 FILL }
    TEXT heading { rect 20 12 619 40 FNTS title TEXT "Kill board" JSTY 3 }
    RECT board { rect 40 56 599 384 COLR 32 40 78 FILL }
    RECT boardedge { rect 40 56 599 384 COLR 120 140 200 }
    TEXT { rect 60 62 300 76 FNTS label TEXT "Pilot" }
    TEXT { rect 320 62 440 76 FNTS label TEXT "Status" }
    TEXT { rect 460 62 580 76 FNTS label TEXT "Kills" }
    LBOX listboxNames { rect 60 82 300 374 NEXT 0 LBFS fontAllSquadrons }
    LBOX listboxStatus { rect 320 82 440 374 NEXT 0 LBFS fontAllSquadrons }
    LBOX listboxKills { rect 460 82 580 374 NEXT 0 LBFS fontAllSquadrons }
    ISLT morepages {
      rect 40 388 599 402
      INT currentPage
      children {
        RECT { rect 0 0 0 0 COLR 18 22 44 }
        TEXT { rect 0 0 559 14 FNTS label TEXT "More pilots: Up and Down turn the pages" JSTY 3 }
      }
    }
)";
  // The raw string ends inside the children block, so the buttons join it as further children.
  // They are 100 wide and start 110 apart, at 40, 150 and 260; the ISLT at 370 continues the row.
  text += click("pageall", 40, 410, 100, "All", 100);
  text += click("pageironhorns", 150, 410, 100, "Ironhorns", 1000);
  text += click("pagenightjars", 260, 410, 100, "Nightjars", 1001);
  text += "    ISLT lances {\n      rect 370 410 469 431\n      INT greyLancesAvailable\n      children {\n"
          "        RECT { rect 0 0 0 0 COLR 18 22 44 }\n";
  // Placed at 0 0 because it counts from the ISLT's corner at 370 410. The ISLT's inclusive rect,
  // up to 469 431, is exactly this button's 100 by 22 pixels.
  text += click("pagegreylances", 0, 0, 100, "Grey Lances", 1002);
  text += "      }\n    }\n";
  text += click("pageup", 500, 410, 46, "Up", 550);
  text += click("pagedown", 553, 410, 46, "Down", 500);
  text += click("close", 270, 446, 100, "Close", 9999);
  // Closes the children block and the ELEM, both opened in the raw string.
  text += "  }\n}\n";
  return text;
}

// The TXVE entries count from 0 while selectedMission starts at 1, so the first mission entry is a
// filler that repeats text 5: value 1 takes the second entry (text 5) and value 2 the third (text
// 6). varSelectedShip starts at 0 and needs no filler: value 3 takes text 10. A higher MAXS needs
// another TXVE entry.
std::string demoSimulatorMenuDescription() {
  std::string text = R"(# The training simulator: a mission, a ship and the ship turning in its window.
ELEM simulatr {
  shared {
    FONT title { FONT 255 220 96 "eurose20" }
    FONT label { FONT 224 224 255 "ansi08" }
    INT selectedMission { MINS 1 MAXS 2 CURS 1 CNGS 801 1 0 CNGS 802 -1 0 }
    INT varSelectedShip { MINS 0 MAXS 6 CURS 0 CNGS 811 1 0 CNGS 812 -1 0 }
  }
  children {
)" + demoMenuCursorArea() + R"(    RECT background { rect 0 0 639 479 COLR 14 30 36 FILL }
    TEXT heading { rect 20 12 619 40 FNTS title LANG simulatr Simulator TXID 0 JSTY 3 }
    RECT window { rect 250 69 397 192 COLR 120 200 200 }
    TEXT { rect 60 230 200 246 FNTS label LANG simulatr Simulator TXID 1 }
    TXVR missionname {
      rect 250 230 520 246
      FNTS label
      LANG simulatr Simulator
      TXID 5
      TXSI selectedMission
      FORM TXVE { TXVA simulatr Simulator 5 }
      FORM TXVE { TXVA simulatr Simulator 5 }
      FORM TXVE { TXVA simulatr Simulator 6 }
    }
    TEXT { rect 60 290 200 306 FNTS label LANG simulatr Simulator TXID 2 }
    TXVR shipname {
      rect 250 290 520 306
      FNTS label
      LANG simulatr Simulator
      TXID 7
      TXSI varSelectedShip
      FORM TXVE { TXVA simulatr Simulator 7 }
      FORM TXVE { TXVA simulatr Simulator 8 }
      FORM TXVE { TXVA simulatr Simulator 9 }
      FORM TXVE { TXVA simulatr Simulator 10 }
      FORM TXVE { TXVA simulatr Simulator 11 }
      FORM TXVE { TXVA simulatr Simulator 12 }
      FORM TXVE { TXVA simulatr Simulator 13 }
    }
)";
  // These four ids must match the CNGS lines above: 801 and 802 change selectedMission by 1 and
  // -1, and 811 and 812 do the same for varSelectedShip.
  text += click("previousmission", 530, 226, 40, "<", 802);
  text += click("nextmission", 576, 226, 40, ">", 801);
  text += click("previousship", 530, 286, 40, "<", 812);
  text += click("nextship", 576, 286, 40, ">", 811);
  text += click("start", 180, 400, 120, "Start", 10000);
  text += click("close", 340, 400, 120, "Close", 9999);
  text += "  }\n}\n";
  return text;
}

// The four filled RECTs leave a hole from 20 48 to 439 351, and objectWindow draws its outline
// inside it, from 20 50 to 439 349. A change to the window must move the fills too, or they would
// cover part of the model.
std::string demoObjectViewerMenuDescription() {
  // The model's window is left unfilled: the model is drawn before the menu.
  std::string text = R"(# The object viewer: the model, its texts, turn and zoom, and the lights.
ELEM objviewr {
  shared {
    BITM slider { picture slider }
    FONT title { FONT 255 220 96 "eurose20" }
    FONT label { FONT 224 224 255 "ansi08" }
    INT rgbControl { MINS 0 MAXS 1 CURS 0 }
    INT spotlightQuadrant { MINS 0 MAXS 3 CURS 0 CNGS 650 1 0 }
    INT spotlightPosition { MINS 0 MAXS 1 CURS 0 CNGS 651 1 0 }
    INT continuousYaw { MINS 0 MAXS 1 CURS 0 CNGS 640 1 0 }
    INT continuousPitch { MINS 0 MAXS 1 CURS 0 CNGS 640 1 0 }
    INT continuousRoll { MINS 0 MAXS 1 CURS 0 CNGS 640 1 0 }
  }
  children {
)" + demoMenuCursorArea() + R"(    RECT { rect 0 0 639 47 COLR 30 26 48 FILL }
    RECT { rect 0 352 639 479 COLR 30 26 48 FILL }
    RECT { rect 0 48 19 351 COLR 30 26 48 FILL }
    RECT { rect 440 48 639 351 COLR 30 26 48 FILL }
    TEXT heading { rect 20 10 619 40 FNTS title TEXT "Object viewer" JSTY 3 }
    RECT objectWindow { rect 20 50 439 349 COLR 150 140 210 }
    TEXT textWindow { rect 20 356 439 376 FNTS title TEXT " " JSTY 3 }
    TEXT { rect 20 384 232 398 FNTS label TEXT "Ambient light" }
    HSB redAmbientSlider { ptwh 20 400 212 16 BITS slider HSBE 700 }
    HSB greenAmbientSlider { ptwh 20 420 212 16 BITS slider HSBE 705 }
    HSB blueAmbientSlider { ptwh 20 440 212 16 BITS slider HSBE 710 }
    TEXT { rect 260 384 472 398 FNTS label TEXT "Spotlight" }
    HSB redSpotSlider { ptwh 260 400 212 16 BITS slider HSBE 715 }
    HSB greenSpotSlider { ptwh 260 420 212 16 BITS slider HSBE 720 }
    HSB blueSpotSlider { ptwh 260 440 212 16 BITS slider HSBE 725 }
)";
  text += click("previous", 456, 52, 80, "Previous", 2);
  text += click("next", 544, 52, 80, "Next", 1);
  text += click("statson", 456, 80, 80, "Statistics", 3);
  text += click("statsoff", 544, 80, 80, "Hide", 4);
  text += hold("yawleft", 456, 116, 80, "Yaw <", 601, 220);
  text += hold("yawright", 544, 116, 80, "Yaw >", 602, 230);
  text += hold("pitchup", 456, 142, 80, "Pitch up", 611, 250);
  text += hold("pitchdown", 544, 142, 80, "Pitch down", 612, 260);
  text += hold("rollleft", 456, 168, 80, "Roll <", 621, 280);
  text += hold("rollright", 544, 168, 80, "Roll >", 622, 290);
  // Calls button() directly because click() carries a single id, and this click has to send three:
  // one each for yaw, pitch and roll.
  text += button("stop", 456, 194, 80, "Stop", {{2, 600}, {2, 610}, {2, 620}});
  // All three continuous values name 640 in their CNGS lines and start at 0, so one click changes
  // yaw, pitch and roll together.
  text += click("continuous", 544, 194, 80, "Keep turning", 640);
  // Both zoom buttons send the same id, 632, when let go; only the pressed id tells the direction.
  text += hold("zoomin", 456, 230, 80, "Zoom in", 630, 632);
  text += hold("zoomout", 544, 230, 80, "Zoom out", 631, 632);
  text += click("spotquadrant", 456, 266, 80, "Spot corner", 650);
  text += click("spotposition", 544, 266, 80, "Spot depth", 651);
  text += click("close", 500, 440, 100, "Close", 9999);
  text += "  }\n}\n";
  return text;
}

void addDemoViewers(TreWriter& archive) {
  const MenuPictures pictures = demoMenuPictures();
  // The name passed here is the same as the ELEM name inside the text and the file's name in the
  // archive.
  archive.add("menu\\killbord.iff", buildMenuFromDescription(demoKillBoardMenuDescription(), "killbord", pictures));
  archive.add("menu\\simulatr.iff", buildMenuFromDescription(demoSimulatorMenuDescription(), "simulatr", pictures));
  archive.add("menu\\objviewr.iff", buildMenuFromDescription(demoObjectViewerMenuDescription(), "objviewr", pictures));
  archive.add("game\\viewobj.iff", viewObjectsFile(demoViewerObjects()));
  archive.add("gameflow\\viewer.iff", viewerFile(demoViewerEntries()));
  // Both missions come from the same text and differ only in the name, s0.mis or s1.mis. The
  // simulator menu states its own limit (MAXS 2) as a literal, so a change to
  // kDemoSimulatorMissions must be carried over there by hand.
  for (int32_t mission = 0; mission < kDemoSimulatorMissions; ++mission) {
    const std::string name = "s" + std::to_string(mission) + ".mis";
    // The demo mission's file: its sector's objects call its functions; a
    // simulator mission runs as a scene, without the mission's program.
    const MissionSource source = parseMissionText(kDemoMissionText, name);
    archive.add("mission\\" + name, missionFile(source, name));
  }
}

}  // namespace databuild
