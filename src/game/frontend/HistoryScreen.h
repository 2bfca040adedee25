// HistoryScreen: the history screen, the menu file "history": the load
// screen's list, load and delete (LoadGameMenu.h) without the delete
// button's integer, and nothing selected after a deletion.
#pragma once

#include "game/frontend/LoadGameMenu.h"

class HistoryScreen : public LoadGameMenu {
 public:
  static constexpr const char* kMenuFile = "history";

  HistoryScreen();
};
