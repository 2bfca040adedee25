// InputMapEditor: the placeholder screen of the input-map editor. It pushes
// itself onto the window stack when made, shows two lines of text, takes
// every event, and closes on the release of Escape. Nothing in the game
// opens it yet.
#pragma once

#include "engine/ui/IoWin.h"

class InputMapEditor : public IoWin {
 public:
  static constexpr const char* kName = "inputmap editor";
  static constexpr const char* kTitle = "INPUTMAP EDITOR PLACEHOLDER";
  static constexpr const char* kHint = "Press [ESC] to exit";

  InputMapEditor();

  void draw() override;
  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
};
