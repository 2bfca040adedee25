/*
 * Finds a test page by name and calls the function that makes its window. The search runs from the
 * top of the table to the entry with the null name, so a new page must be added above that entry.
 */
#include "game/frontend/TestPages.h"

#include <cstring>

#include "engine/engine/Reporters.h"
#include "game/frontend/TexturePage.h"
#include "game/frontend/MenuTestPage.h"
#include "game/frontend/CarrierPage.h"
#include "game/frontend/CombatPage.h"
#include "game/frontend/Credits.h"
#include "game/frontend/DogfightPage.h"
#include "game/frontend/EffectsPage.h"
#include "game/frontend/ScenePage.h"
#include "game/frontend/MoviePage.h"
#include "game/frontend/SoundTestPage.h"

namespace TestPages {

namespace {

// Ends with an empty entry.
constexpr Page kPages[] = {
    {"textures", TexturePage::open},
    {"menus", MenuTestPage::open},
    {"sound", SoundTestPage::open},
    {"scene", ScenePage::open},
    {"effects", EffectsPage::open},
    {"movie", MoviePage::open},
    {"combat", CombatPage::open},
    {"dogfight", DogfightPage::open},
    {"carrier", CarrierPage::open},
    {"credits", LosingEndgameCredits::open},
    {nullptr, nullptr},
};

}  // namespace

// The name must not be null, since strcmp reads it. The comparison is case-sensitive: "Textures"
// matches nothing and ends in the warning.
bool open(const char* name) {
  for (const Page* page = kPages; page->name != nullptr; ++page) {
    if (std::strcmp(page->name, name) == 0) {
      page->open();
      return true;
    }
  }
  Warning("TestPages::open - no test page \"%s\"\n", name);
  return false;
}

}  // namespace TestPages
