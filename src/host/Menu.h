// A popup menu: items with command ids, separators and submenus. The
// dialogs service shows it; the pick comes back to the window as a Command
// message (SysCommand for the system commands). The caller marks the items
// that act: only those can be picked, and a platform whose menus are poor
// (the sdl one shows a row of buttons) shows only those.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

// Command ids of the window's system commands; ids from the first up are
// system commands.
constexpr int32_t kFirstSystemCommand = 0xF000;
constexpr int32_t kSysCommandMove = 0xF010;
constexpr int32_t kSysCommandMinimize = 0xF020;
constexpr int32_t kSysCommandClose = 0xF060;
constexpr int32_t kSysCommandScreenSave = 0xF140;
constexpr int32_t kSysCommandMonitorPower = 0xF170;

class Menu {
 public:
  struct Item {
    std::string text;  // with the "&" mnemonic marks as given
    int32_t id = 0;
    bool separator = false;
    bool checked = false;
    bool acts = false;  // a pick does something
    std::unique_ptr<Menu> submenu;
  };

  void appendItem(const char* text, int32_t id, bool acts = false);
  // The menu takes ownership of the submenu.
  void appendSubmenu(const char* text, std::unique_ptr<Menu> submenu);
  void appendSeparator();
  // Sets the check mark of the item with the id, in this menu or below.
  void setChecked(int32_t id, bool checked);
  const Item* find(int32_t id) const;

  const std::vector<Item>& items() const { return items_; }

 private:
  std::vector<Item> items_;
};

}  // namespace host
