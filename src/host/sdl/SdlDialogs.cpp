/*
 * Shows a menu or an error text through SDL's message boxes. For a menu, the tree is flattened to
 * its acting items, each becomes a button numbered by its place in that list, and the picked
 * number leads back to the item, whose command is posted to the event queue. Text is turned from
 * Windows-1252 into UTF-8 on the way to SDL.
 */
#include "host/sdl/SdlDialogs.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "host/Windows1252.h"
#include "host/sdl/SdlDisplay.h"
#include "host/sdl/SdlEvents.h"

namespace host {

namespace {

// The menu text without its mnemonic marks ("&&" is a plain "&").
std::string menuLabel(const std::string& text) {
  std::string label;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // "A && B" gives "A & B" and "Mo&vie" gives "Movie"; a lone "&" at the very end is dropped
      // too.
      if (i + 1 < text.size() && text[i + 1] == '&') {
        label += '&';
        ++i;
      }
      continue;
    }
    label += text[i];
  }
  return windows1252ToUtf8(label);
}

// Walks depth first, so buttons keep menu order; a submenu adds its items but not itself. The
// pointers refer into the menu, which must stay unchanged while they are used.
void collectActing(const Menu& menu, std::vector<const Menu::Item*>& acting) {
  for (const Menu::Item& item : menu.items()) {
    if (item.submenu) {
      collectActing(*item.submenu, acting);
    } else if (!item.separator && item.acts) {
      acting.push_back(&item);
    }
  }
}

}  // namespace

void SdlDialogs::trackPopupMenu(const Menu& menu) {
  std::vector<const Menu::Item*> acting;
  collectActing(menu, acting);
  if (acting.empty()) return;
  std::vector<std::string> labels;
  std::vector<SDL_MessageBoxButtonData> buttons;
  // The buttons keep c_str() pointers into these strings, so the vector must not reallocate while
  // it is filled.
  labels.reserve(acting.size());
  for (size_t index = 0; index < acting.size(); ++index) {
    labels.push_back(menuLabel(acting[index]->text));
    buttons.push_back({0, static_cast<int>(index), labels.back().c_str()});
  }
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = display_.window();
  box.title = "Menu";
  box.message = "";
  box.numbuttons = static_cast<int>(buttons.size());
  box.buttons = buttons.data();
  int picked = -1;
  if (SDL_ShowMessageBox(&box, &picked) != 0) return;
  // The number stays negative when the box is closed without a button, and then nothing is posted.
  if (picked >= 0 && static_cast<size_t>(picked) < acting.size()) {
    events_.postMessage(commandMessage(acting[static_cast<size_t>(picked)]->id));
  }
}

void SdlDialogs::messageBox(const char* title, const char* text) {
  const std::string utf8Title = windows1252ToUtf8(title ? title : "");
  const std::string utf8Text = windows1252ToUtf8(text ? text : "");
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, utf8Title.c_str(), utf8Text.c_str(), display_.window());
}

}  // namespace host
