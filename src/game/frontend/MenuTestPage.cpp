/*
 * Runs a window with two modes, a menu loaded from a file and a room of hotspots built in code;
 * the inRoom flag decides which one gets events, updates and drawing. Menu widgets report through
 * sendEvent and hotspot scripts through noteHotspot, and both end in record, whose list drawHeard
 * prints over either mode. The room is made at the first room event and kept until the page is
 * deleted. Closing sets a flag that the next update turns into a delete result for the window
 * stack.
 */
#include "game/frontend/MenuTestPage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/CHotspot.h"
#include "engine/ui/CRoom.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/MenuListBox.h"
#include "engine/ui/MenuResource.h"
#include "engine/ui/MenuSelect.h"
#include "engine/ui/MenuSliderBar.h"
#include "engine/ui/MenuText.h"
#include "host/Input.h"
#include "platform/win95/Mouse.h"

namespace {

// The menu's event ids (tools/databuild/DemoMenus.cpp).
constexpr int32_t kVolumeSlider = 300;
constexpr int32_t kVolumeChanged = 310;
constexpr int32_t kListClicked = 410;
constexpr int32_t kListScrolled = 420;
constexpr int32_t kNextPage = 430;
constexpr int32_t kVolumeSteps = 10;
// The demo's room loop (a hum).
constexpr int32_t kRoomSound = 58;

constexpr int32_t kTabKey = 15;
constexpr int32_t kEscapeKey = 1;
constexpr uint8_t kLeftShift = 42;
constexpr uint8_t kRightShift = 54;

constexpr const char* kHeardFont = "ansi08";
constexpr int32_t kHeardMenuX = 24;
constexpr int32_t kHeardMenuY = 288;
constexpr int32_t kHeardMenuLines = 12;
constexpr int32_t kHeardRoomX = 16;
constexpr int32_t kHeardRoomY = 16;
constexpr int32_t kHeardRoomLines = 8;

constexpr const char* kListWords[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"};

// A front-end script of the page's own, standing where the mission's
// CGFProgram will stand.
class PageProgram : public HotspotProgram {
 public:
  PageProgram(MenuTestPage* page, CHotspot* hotspot, CHotspot::Program which)
      : page(page), hotspot(hotspot), which(which) {}
  // Fidget is the one program kind reported as empty, which matches run, where it has no case and
  // falls through to the default.
  bool holdsCode() const override { return which != CHotspot::kFidget; }
  void reset() override {}
  bool run() override {
    switch (which) {
      // Evaluation switches hotspot 3 off for as long as hotspot 0 has not been clicked. The
      // script never switches it on; once unlocked it just leaves the hotspot alone.
      case CHotspot::kEvaluate:
        // The launch pad waits for the door.
        if (hotspot->getId() == 3 && !page->isUnlocked()) hotspot->setEnabled(false);
        break;
      case CHotspot::kClick:
        page->noteHotspot(hotspot->getId(), true);
        break;
      case CHotspot::kHover:
        page->noteHotspot(hotspot->getId(), false);
        break;
      default:
        break;
    }
    return true;
  }

 private:
  MenuTestPage* page;
  CHotspot* hotspot;
  CHotspot::Program which;
};

// The page whose hotspots are being made (the factory takes no context).
constinit MenuTestPage* building = nullptr;

// The program copies the page pointer out of building, so building has to be set while hotspots
// are being made and is not needed when their programs run later.
HotspotProgram* makeProgram(CHotspot* hotspot, CHotspot::Program which) {
  return new (MM_HERE) PageProgram(building, hotspot, which);
}

struct SpotPlan {
  int32_t id;
  int32_t textId;
  // Vertices as x, y pairs, six at most. pointCount counts pairs, not numbers: with 4 only the
  // first eight entries are read and the rest stay zero.
  int32_t points[12];
  int32_t pointCount;
  bool clickable;
  int32_t bitmapX;
  int32_t bitmapY;
};

// Over the background's door, console, viewport and launch pad.
constexpr SpotPlan kSpots[] = {
    {0, 0, {60, 150, 180, 150, 180, 380, 60, 380}, 4, true, 88, 233},
    {1, 1, {250, 240, 290, 240, 290, 300, 420, 300, 420, 340, 250, 340}, 6, true, 300, 288},
    {2, 2, {470, 110, 590, 110, 590, 200, 470, 200}, 4, false, 498, 123},
    {3, 3, {480, 370, 530, 350, 580, 370, 580, 430, 530, 450, 480, 430}, 6, true, 498, 368},
};

bool shiftHeld() {
  const host::Input& input = host::input();
  return input.keyIsDown(kLeftShift) || input.keyIsDown(kRightShift);
}

Bitmap* gameflowBitmap(const char* name) {
  return new (MM_HERE) Bitmap(FileName(FT_GAMEFLOW, name).get(), nullptr);
}

}  // namespace

void MenuTestPage::open() {
  new (MM_HERE) MenuTestPage();
}

MenuTestPage::MenuTestPage() : MenuFileElement(kMenuFile) {
  arrowCursor = gameflowBitmap("mouse_f");
  handCursor = gameflowBitmap("mouse_h");
  // The room's labels.
  LanguageManager::loadSection("menutext", "Gameflow", 0, false, true);

  if (auto* list = static_cast<MenuListBox*>(findByName("list"))) {
    char line[32];
    for (int32_t i = 0; i < kListLines; ++i) {
      std::snprintf(line, sizeof line, "Line %d: %s", static_cast<int>(i + 1),
                    kListWords[i % (sizeof kListWords / sizeof kListWords[0])]);
      list->addString(line, nullptr);
    }
    list->setScrollPosition(0.0f);
  }
  // Starts the slider at the stored volume, scaled from steps to a fraction: a volume of 7 puts it
  // at 0.7.
  if (auto* slider = static_cast<MenuSliderBar*>(findByName("volumebar"))) {
    if (MenuResourceInteger* volume = findSharedInt("volume"))
      slider->setPosition(static_cast<float>(volume->getValue()) / kVolumeSteps);
  }
}

MenuTestPage::~MenuTestPage() {
  // The mouse draws its cursor after the window stack's update, in the very
  // frame that deletes this page: it must not keep a picture that goes now.
  const Bitmap* shown = Mouse::getCursorBitmap();
  if (shown != nullptr && (shown == arrowCursor || shown == handCursor)) Mouse::setCursor(nullptr, 0);
  // Null when the room was never shown, which delete accepts.
  delete room;
  delete arrowCursor;
  delete handCursor;
}

// Made when it is first shown: a new room warps the mouse to the centre.
void MenuTestPage::buildRoom() {
  building = this;
  // The factory is shared by all hotspots, so the previous one is put back once the room is
  // complete. Left in place, it would give hotspots made elsewhere this page's programs with a
  // null page.
  const CHotspot::ProgramFactory previous = CHotspot::setProgramFactory(makeProgram);
  room = new (MM_HERE) CRoom();
  room->setBackground(gameflowBitmap("testroom"));
  room->setSound(kRoomSound);
  for (const SpotPlan& plan : kSpots) {
    auto* hotspot = new (MM_HERE) CHotspot(plan.id, plan.pointCount);
    for (int32_t i = 0; i < plan.pointCount; ++i) hotspot->addVertex(plan.points[2 * i], plan.points[2 * i + 1]);
    hotspot->setTextId(plan.textId);
    hotspot->setBitmap(gameflowBitmap("testspot"));
    hotspot->setIdleAnimation(0, 3, CHotspot::kModeLoop);
    hotspot->setHoverAnimation(4, 7, CHotspot::kModeBounce);
    if (plan.id == 1) hotspot->setFidgetAnimation(0, 7, CHotspot::kModeBounce, 2.0f);
    hotspot->setFrameRate(8, plan.clickable);
    hotspot->setBitmapPosition(plan.bitmapX, plan.bitmapY);
    room->addHotspot(hotspot);
  }
  CHotspot::setProgramFactory(previous);
  building = nullptr;
}

// Clicks are recorded each time, hovers only when the hotspot differs from the last one. A hover
// program that runs again while the pointer rests on hotspot 2 therefore records 2002 once.
void MenuTestPage::noteHotspot(int32_t id, bool click) {
  if (click) {
    record(kClickBase + id);
    if (id == 0) unlocked = 1;
  } else if (id != lastHovered) {
    lastHovered = id;
    record(kHoverBase + id);
  }
}

void MenuTestPage::record(int32_t id) {
  // Only a repeat of the newest entry is counted up. The sequence 300, 300, 310, 300 leaves three
  // entries: 300 once, 310 once, 300 twice.
  if (heardCount > 0 && heard[0].id == id) {
    ++heard[0].count;
    return;
  }
  // Entries to shift down by one, leaving room at the front. When all 32 are in use only 31 move,
  // so the oldest drops out and the count stays at 32.
  const int32_t keep = heardCount < kHeardCapacity ? heardCount : kHeardCapacity - 1;
  std::memmove(heard + 1, heard, sizeof(Heard) * size_t(keep));
  heard[0] = Heard{id, 1};
  heardCount = keep + 1;
}

void MenuTestPage::sendEvent(int32_t eventId, MenuElement* source) {
  // The base class handles the event before the page does. Recording comes ahead of the switch, so
  // ids the page does not act on are listed too.
  MenuFileElement::sendEvent(eventId, source);
  record(eventId);
  switch (eventId) {
    case kCloseEvent:
      // The page is not deleted here, since the sender may be one of its own widgets still at
      // work; update asks for the deletion.
      closing = 1;
      break;
    case kRoomEvent:
      // Later visits reuse the same room. Clearing lastHovered lets the first hover after coming
      // back be recorded, even on the hotspot hovered last time.
      if (room == nullptr) buildRoom();
      inRoom = 1;
      lastHovered = -1;
      break;
    // Rounds the slider's fraction to the nearest whole step: 0.37 becomes 3.7 and is stored as 4.
    case kVolumeSlider:
      if (auto* slider = static_cast<MenuSliderBar*>(source)) {
        if (MenuResourceInteger* volume = findSharedInt("volume"))
          volume->setValue(static_cast<int32_t>(std::lround(slider->getPosition() * kVolumeSteps)));
      }
      break;
    case kVolumeChanged:
      // Moves the slider to the stored step, such as 0.4 for a volume of 4. During a drag this is
      // skipped, because it would pull the slider away from the mouse to the nearest tenth.
      if (auto* slider = static_cast<MenuSliderBar*>(findByName("volumebar"))) {
        if (MenuResourceInteger* volume = findSharedInt("volume"))
          if (!slider->isDragging()) slider->setPosition(static_cast<float>(volume->getValue()) / kVolumeSteps);
      }
      break;
    case kListClicked:
      if (auto* list = static_cast<MenuListBox*>(findByName("list"))) {
        if (auto* shown = static_cast<MenuText*>(findByName("selected"))) {
          char text[64];
          const char* line = list->getSelectedText();
          // A list without a selected line shows "none", and text longer than 63 characters is cut
          // to fit the buffer.
          std::snprintf(text, sizeof text, "Selected: %s", line != nullptr ? line : "none");
          shown->setText(text);
        }
      }
      break;
    case kListScrolled:
      if (auto* list = static_cast<MenuListBox*>(findByName("list")))
        list->setScrollPosition(static_cast<MenuSliderBar*>(source)->getPosition());
      break;
    case kNextPage:
      // Flips between selections 0 and 1, so it suits a selector with exactly two pages.
      if (auto* pages = static_cast<MenuSelect*>(findByName("pages"))) pages->setSelection(1 - pages->getSelection());
      break;
    default:
      break;
  }
}

// Takes each event while the room is shown and reports it handled, so the menu underneath sees
// none of them. Button code 0 sets and clears the pending click that CRoom keeps; button code 1
// steps to the next hotspot.
IoWinResult MenuTestPage::roomEvent(IoWinEvent* event) {
  switch (event->type) {
    case IWE_MOUSE_MOVED:
      CRoom::setPointer(event->mouseX, event->mouseY);
      break;
    case IWE_BUTTON_DOWN:
      if (event->code == 0) CRoom::setClickPending(true);
      if (event->code == 1) room->selectNextHotspot(1);
      break;
    case IWE_BUTTON_UP:
      if (event->code == 0) CRoom::setClickPending(false);
      break;
    case IWE_KEY_DOWN:
      if (event->code == kTabKey) room->selectNextHotspot(shiftHeld() ? 0 : 1);
      // Only hides the room: its hotspots and the unlocked state are still there on the next
      // visit.
      if (event->code == kEscapeKey) inRoom = 0;
      break;
    case IWE_END_OF_FRAME:
      Mouse::setCursor(CRoom::isPointerOverHotspot() ? handCursor : arrowCursor, 0);
      break;
    default:
      break;
  }
  return IWR_HANDLED;
}

IoWinResult MenuTestPage::processEvent(IoWinEvent* event) {
  // Tested before the mode, because roomEvent would swallow the shutdown as handled.
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (inRoom) return roomEvent(event);
  // The menu's own cursor areas may change it while they see the event.
  if (event->type == IWE_END_OF_FRAME) Mouse::setCursor(arrowCursor, 0);
  return MenuFileElement::processEvent(event);
}

IoWinResult MenuTestPage::update() {
  // Comes before the room branch so that a close request takes effect in either mode.
  if (closing) return IWR_DELETE_STOP;
  if (inRoom) {
    room->update();
    // Once the pointer has left the hotspots, entering the same one again counts as a new hover.
    if (room->getHoveredIndex() < 0) lastHovered = -1;
    return IWR_HANDLED;
  }
  return MenuFileElement::update();
}

// Prints from the newest entry down, one font line each, and stops at the given limit or at the
// end of the list. An id heard three times in a row reads "300  (x3)", a single one just "300".
void MenuTestPage::drawHeard(int32_t x, int32_t y, int32_t lines) {
  Font* font = LanguageManager::getFont(kHeardFont, 200, 255, 200);
  char line[32];
  for (int32_t i = 0; i < heardCount && i < lines; ++i) {
    if (heard[i].count > 1) {
      std::snprintf(line, sizeof line, "%d  (x%d)", static_cast<int>(heard[i].id), static_cast<int>(heard[i].count));
    } else {
      std::snprintf(line, sizeof line, "%d", static_cast<int>(heard[i].id));
    }
    font->putStrAt(line, x, y + i * font->getLineHeight());
  }
}

void MenuTestPage::draw() {
  if (inRoom) {
    room->draw();
    drawHeard(kHeardRoomX, kHeardRoomY, kHeardRoomLines);
    return;
  }
  MenuFileElement::draw();
  drawHeard(kHeardMenuX, kHeardMenuY, kHeardMenuLines);
}
