/*
 * Builds a tree of items in the order of the append calls; marking and lookup walk it depth first.
 * An item that carries a submenu is never matched by id itself, only searched through.
 */
#include "host/Menu.h"

#include <utility>

namespace host {

void Menu::appendItem(const char* text, int32_t id, bool acts) {
  Item item;
  item.text = text ? text : "";
  item.id = id;
  item.acts = acts;
  items_.push_back(std::move(item));
}

void Menu::appendSubmenu(const char* text, std::unique_ptr<Menu> submenu) {
  Item item;
  item.text = text ? text : "";
  item.submenu = std::move(submenu);
  items_.push_back(std::move(item));
}

void Menu::appendSeparator() {
  Item item;
  item.separator = true;
  items_.push_back(std::move(item));
}

void Menu::setChecked(int32_t id, bool checked) {
  // The walk goes on after a match, so each item sharing the id is marked, whereas find stops at
  // the first.
  for (Item& item : items_) {
    if (item.submenu) {
      item.submenu->setChecked(id, checked);
    } else if (!item.separator && item.id == id) {
      item.checked = checked;
    }
  }
}

const Menu::Item* Menu::find(int32_t id) const {
  for (const Item& item : items_) {
    if (item.submenu) {
      if (const Item* found = item.submenu->find(id)) return found;
    } else if (!item.separator && item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace host
