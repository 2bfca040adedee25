/*
 * Moves settings between the menu widgets and Options::working for one tab of the dialog. open
 * looks up the linked integers and fills them through refresh; from then on each update stores
 * them back. sendEvent only records how the screen is to end, and the next processEvent stores,
 * commits or reverts, opens the following tab and answers that the screen be deleted.
 */
#include "game/frontend/OptionsScreen.h"

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/GL.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/MenuResource.h"
#include "game/frontend/MenuScreenLookup.h"
#include "game/frontend/OptionsAudioScreen.h"
#include "game/frontend/OptionsGameScreen.h"
#include "game/frontend/OptionsGraphicsScreen.h"

// linkCount is capped at kMaxLinks, so links beyond the 16 slots of linked are ignored instead of
// being written past the array.
OptionsScreen::OptionsScreen(const char* menu, const char* screen, int32_t tab, const SettingLink* settingLinks,
                             int32_t count)
    : MenuElement(nullptr, GL::getScreenWidth(), GL::getScreenHeight(), nullptr),
      screenName(screen),
      menuName(menu),
      ownTab(tab),
      links(settingLinks),
      linkCount(count < kMaxLinks ? count : kMaxLinks) {
  menuscreen::loadMenuFile(this, menu, screen);
  setName(menu);
}

OptionsScreen::~OptionsScreen() {
  // The integers belong to the tree, which the base destructor deletes.
  for (MenuResourceInteger*& integer : linked) integer = nullptr;
}

// Belongs in the derived constructor: refresh is virtual, and a call from the base constructor
// would reach only the base version.
void OptionsScreen::open() {
  for (int32_t i = 0; i < linkCount; ++i)
    linked[i] = menuscreen::requireSharedInt(this, menuName, screenName, links[i].name);
  refresh();
  IoWinManager::push(this);
}

void OptionsScreen::refresh() {
  for (int32_t i = 0; i < linkCount; ++i) {
    if (linked[i] == nullptr) continue;
    const SettingLink& link = links[i];
    linked[i]->setValue(link.number != nullptr ? Options::working.*link.number : Options::working.*link.flag);
  }
}

void OptionsScreen::store() {
  for (int32_t i = 0; i < linkCount; ++i) {
    if (linked[i] == nullptr) continue;
    const SettingLink& link = links[i];
    const int32_t value = linked[i]->getValue();
    if (link.number != nullptr) {
      Options::working.*link.number = value;
    } else {
      // The integer may hold more than 0 and 1: 3 is stored as 1, and -1 as 0.
      Options::working.*link.flag = value > 0 ? 1 : 0;
    }
  }
}

bool OptionsScreen::ownEvent(int32_t) { return false; }

bool OptionsScreen::endsScreen(int32_t eventId) const {
  switch (eventId) {
    case kAudioTab:
    case kGraphicsTab:
    case kGameTab:
      return eventId != ownTab;
    case kCancelEvent:
    case kOkEvent:
      return true;
    default:
      return false;
  }
}

void OptionsScreen::sendEvent(int32_t eventId, MenuElement* source) {
  MenuElement::sendEvent(eventId, source);
  // The screen's own events go first, so one that it handles can neither reset the settings nor
  // close the screen.
  if (ownEvent(eventId)) return;
  if (eventId == kDefaultsEvent) {
    Options::setDefaults();
    refresh();
    return;
  }
  if (!endsScreen(eventId)) return;
  nextAction = eventId;
  closing = 1;
  if (eventId == kOkEvent) commitFlag = 1;
}

void OptionsScreen::openTab(int32_t tabEvent) {
  switch (tabEvent) {
    case kAudioTab:
      new (MM_HERE) OptionsAudioScreen();
      break;
    case kGraphicsTab:
      new (MM_HERE) OptionsGraphicsScreen();
      break;
    case kGameTab:
      new (MM_HERE) OptionsGameScreen();
      break;
    default:
      break;
  }
}

IoWinResult OptionsScreen::processEvent(IoWinEvent* event) {
  // Shutting down neither commits nor opens another tab.
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (!closing) {
    MenuElement::processEvent(event);
    return IWR_HANDLED;
  }
  // What the widgets show is what OK or the next tab takes, even when they
  // changed in this very frame.
  if (nextAction != kCancelEvent) store();
  // Has to follow store, so that the commit takes the values just read from the widgets.
  if (commitFlag) Options::commit();
  if (nextAction == kCancelEvent) {
    Options::revert();
  } else {
    // After OK this opens nothing, as 10000 is no tab event. A new tab fills its widgets from the
    // working copy, which store has just brought up to date.
    openTab(nextAction);
  }
  return IWR_DELETE_STOP;
}

IoWinResult OptionsScreen::update() {
  MenuElement::update();
  store();
  return IWR_HANDLED;
}

void OptionsScreen::draw() { MenuElement::draw(); }
