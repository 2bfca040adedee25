// The dialogs service: the popup menu and the message box, both modal.
// Main thread only.
#pragma once

#include "host/Menu.h"

namespace host {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows the menu and blocks until the user picks or dismisses it. Only
  // items marked as acting can be picked (a platform may show only those); a
  // pick is posted through the events service (commandMessage).
  virtual void trackPopupMenu(const Menu& menu) = 0;
  // A modal message box with one OK button.
  virtual void messageBox(const char* title, const char* text) = 0;
};

}  // namespace host
