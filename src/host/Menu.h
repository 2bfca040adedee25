// A popup menu: items with command ids, separators and submenus. The backend
// shows it; the pick comes back to the window as a Command message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

// Command ids of the window's system commands.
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
    std::unique_ptr<Menu> submenu;
  };

  void appendItem(const char* text, int32_t id);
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
