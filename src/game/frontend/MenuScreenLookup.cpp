/*
 * Loads a menu file's element form into a screen's root element, then finds shared integers and
 * sliders in it by name. The lookups search from that root, so the load must come first.
 */
#include "game/frontend/MenuScreenLookup.h"

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/ui/MenuElement.h"
#include "engine/ui/MenuLoad.h"
#include "engine/ui/MenuSliderBar.h"

namespace menuscreen {

namespace {

constexpr uint32_t kElementForm = iffTag("ELEM");

}  // namespace

void loadMenuFile(MenuElement* root, const char* menu, const char* screen) {
  Iff iff(FileName(FT_MENU, menu).get(), 0);
  if (iff.seekForm(kElementForm, 0)) {
    root->load(&iff);
  } else {
    menuload::fail(iff, screen, menu, "no FORM ELEM");
  }
}

MenuResourceInteger* requireSharedInt(MenuElement* root, const char* menu, const char* screen, const char* name) {
  MenuResourceInteger* found = root->findSharedInt(name);
  if (found == nullptr) Fatal("%s - (DB) menu \"%s\" has no shared integer \"%s\"\n", screen, menu, name);
  return found;
}

MenuHorizontalSliderBar* requireHorizontalSlider(MenuElement* root, const char* menu, const char* screen,
                                                 const char* name) {
  MenuElement* element = root->findByName(name);
  // Without the early return a missing widget would run on into the cast, which turns null into
  // null, and be reported again as the wrong kind.
  if (element == nullptr) {
    Fatal("%s - (DB) menu \"%s\" has no widget \"%s\"\n", screen, menu, name);
    return nullptr;
  }
  // The cast yields null for any other widget class, so a wrong kind is reported here.
  auto* slider = dynamic_cast<MenuHorizontalSliderBar*>(element);
  if (slider == nullptr) Fatal("%s - (DB) menu \"%s\": widget \"%s\" is no horizontal slider\n", screen, menu, name);
  return slider;
}

}  // namespace menuscreen
