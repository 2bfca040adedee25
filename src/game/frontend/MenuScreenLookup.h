// The steps every menu screen of the game takes with its menu file: read
// the file's FORM ELEM into the screen's root, then find the widgets and
// shared integers the screen's code works with by their names.
//
// Menu files are untrusted: a file without its FORM ELEM, a widget or a
// shared integer the screen names, or a widget of another kind under that
// name, is a fatal report that names the screen, the menu file and the
// widget. Should the report return (the fuzzer), the lookup answers null
// and the screen leaves that widget alone.
//
// Main thread only.
#pragma once

#include <cstdint>

class MenuElement;
class MenuHorizontalSliderBar;
class MenuResourceInteger;

namespace menuscreen {

// Opens the menu file (file type FT_MENU, required: missing is fatal),
// finds its FORM ELEM and loads it into root.
void loadMenuFile(MenuElement* root, const char* menu, const char* screen);

// The shared integer of that name, reached from root.
MenuResourceInteger* requireSharedInt(MenuElement* root, const char* menu, const char* screen, const char* name);
// The horizontal slider of that name in root's tree.
MenuHorizontalSliderBar* requireHorizontalSlider(MenuElement* root, const char* menu, const char* screen,
                                                 const char* name);

}  // namespace menuscreen
