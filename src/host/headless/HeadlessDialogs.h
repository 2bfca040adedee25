// The headless dialogs: every popup menu and message box is recorded.
// trackPopupMenu waits for the next scripted action as any blocking wait
// does: a `command` is the pick (posted as Command or SysCommand, whatever
// item it names: a script may pick what the player could not); anything else
// dismisses the menu and is delivered as usual; with no action left the run
// ends with status 3 (HeadlessEvents::takeNextAction). Message boxes are
// also written to standard error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Dialogs.h"

namespace host {

class HeadlessEvents;

class HeadlessDialogs final : public Dialogs {
 public:
  struct MessageBoxRecord {
    std::string title;
    std::string text;
  };
  // One line of a shown popup menu, submenus flattened below their item.
  struct PopupLine {
    int32_t depth = 0;
    std::string text;
    int32_t id = 0;
    bool separator = false;
    bool submenu = false;
    bool checked = false;
    bool acts = false;
  };

  explicit HeadlessDialogs(HeadlessEvents& events) : events_(events) {}

  void trackPopupMenu(const Menu& menu) override;
  void messageBox(const char* title, const char* text) override;

  const std::vector<MessageBoxRecord>& messageBoxes() const { return messageBoxes_; }
  const std::vector<std::vector<PopupLine>>& popups() const { return popups_; }

 private:
  HeadlessEvents& events_;
  std::vector<MessageBoxRecord> messageBoxes_;
  std::vector<std::vector<PopupLine>> popups_;
};

}  // namespace host
