// The sdl dialogs: SDL's message boxes. SDL has no popup menus: the popup
// menu is a message box whose buttons are the items marked as acting.
#pragma once

#include "host/Dialogs.h"

namespace host {

class SdlDisplay;
class SdlEvents;

class SdlDialogs final : public Dialogs {
 public:
  SdlDialogs(SdlDisplay& display, SdlEvents& events) : display_(display), events_(events) {}

  void trackPopupMenu(const Menu& menu) override;
  void messageBox(const char* title, const char* text) override;

 private:
  SdlDisplay& display_;
  SdlEvents& events_;
};

}  // namespace host
