// OptionsGameScreen: the gameplay tab of the options dialog, the menu
// "optionsg" (OptionsScreen.h): the difficulty and the control type (numbers,
// copied unchanged) and five switches (throttle, rudder, persistent gauges,
// camera switching, invulnerability), each a shared integer of the
// setting's name.
#pragma once

#include "game/frontend/OptionsScreen.h"

class OptionsGameScreen : public OptionsScreen {
 public:
  static constexpr const char* kMenuName = "optionsg";

  // Reads "optionsg", shows the working copy and pushes itself.
  OptionsGameScreen();
};
