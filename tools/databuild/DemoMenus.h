// The demo's menu and room data, shown by the test page "menus"
// (game/frontend/MenuTestPage.h):
//
//   menu\testmenu.iff       a menu using every widget kind and every shared
//                           resource kind (demoMenuDescription)
//   gameflow\testroom.iff   the room's 640 x 480 background
//   gameflow\testspot.iff   the hotspots' animation: 8 frames of 64 x 64
//
// The pictures the menu names (button faces, slider bar and knob, lamps, a
// spinner, a cross-hair cursor) are drawn here at build time. The texts are
// in the language file "menutext" (sections "Menu" and "Gameflow",
// tools/text/english.txt).
//
// Beside the archives the demo set holds "menus.rsp", which opens the test
// page on the headless backend and drives it with the script "menus.txt",
// taking a screen shot ("menus-NN-<state>.bmp") of each state.
#pragma once

#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/MenuDescription.h"
#include "databuild/TreWriter.h"

namespace databuild {

// What the test page sends itself and the room's numbers.
constexpr int32_t kDemoMenuCloseEvent = 999;
constexpr int32_t kDemoMenuRoomEvent = 400;

// The pictures the demo menu's description names, and the menus' cursor.
MenuPictures demoMenuPictures();

// A menu file shows the mouse cursor only while the mouse is over one of its
// cursor areas (an SBIT with MOUS, engine/ui/MenuSharedBitmap.h), so every
// demo menu a player clicks in holds this one as the first of its root's
// children: it covers the whole root and shows the rooms' arrow. It answers
// only the end of the frame and draws nothing itself, so the widgets after
// it keep every click, key and hover.
// The area's lines for the root's "children" block; they name the picture
// demoMenuCursorPicture() gives.
std::string demoMenuCursorArea();
// The arrow (demoArrowCursor) under the name the area gives it, for a
// picture table of the menu's own.
MenuPictures::value_type demoMenuCursorPicture();
// The readable description of "testmenu".
std::string demoMenuDescription();
// menu\testmenu.iff.
std::vector<uint8_t> demoMenuFile();
BitmapSource demoRoomBackground();
BitmapSource demoRoomSpot();
// Adds the menu and the room's bitmaps to the archive.
void addDemoMenus(TreWriter& archive);
// "menus.rsp" and its headless script "menus.txt".
std::vector<DemoTextFile> demoMenuTextFiles();

}  // namespace databuild
