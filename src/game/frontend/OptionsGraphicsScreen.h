// OptionsGraphicsScreen: the graphics tab of the options dialog, the menu
// "optionsf" (OptionsScreen.h): twelve effect switches, each a shared
// integer of the setting's name. The menu also has "varAcceleratorCard",
// which the screen requires but never stores: it can be toggled on screen
// and means nothing.
#pragma once

#include "game/frontend/OptionsScreen.h"

class OptionsGraphicsScreen : public OptionsScreen {
 public:
  static constexpr const char* kMenuName = "optionsf";
  static constexpr const char* kAcceleratorCard = "varAcceleratorCard";

  // Reads "optionsf", shows the working copy and pushes itself.
  OptionsGraphicsScreen();
};
