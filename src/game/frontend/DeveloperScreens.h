// How the developer screens are reached: the popup debug menu's "Developer
// Screens" (with the start-up option "allowMenu", left Alt opens it) opens
// the nav map, the free camera, the language viewer (section "Spaceflight"
// of "spacefli", English only), the bitmap viewer and the mesh viewer; the
// start-up options "viewBitmap" and "viewMesh" open their viewers at start,
// over the start windows. The nav map and the free camera need a flight:
// without one the item only leaves a debug message. Main thread only.
#pragma once

#include <cstdint>

namespace DeveloperScreens {

// kMainTerminal: the saved-game slots (MainTerminal.h), which nothing else opens.
enum Screen : int32_t { kNavMap = 0, kFreeCamera, kLanguage, kBitmap, kMesh, kMainTerminal, kScreenCount };

// Installs the debug menu's opener and opens the viewers the options name.
void install();
// Opens one screen (the debug menu's item); other numbers do nothing.
void open(int32_t screen);

}  // namespace DeveloperScreens
