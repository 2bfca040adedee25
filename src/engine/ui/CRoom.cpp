/*
 * Runs a room of hotspots: each update evaluates the scripts, matches the pointer against the
 * polygons and chooses between click, hover and fidget programs. draw then paints the background,
 * the enabled hotspots and the label of the hotspot that update recorded as hovered. Pointer and
 * click state live in one file-level record, not in the room, and constructing a room resets it.
 * Input reaches the room through setPointer and setClickPending, and takes effect at the next
 * update.
 */
#include "engine/ui/CRoom.h"

#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GL.h"
#include "engine/ui/CHotspot.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/MenuSound.h"
#include "engine/ui/String.h"
#include "platform/win95/Mouse.h"

namespace {

// Shared with the gameflow screen.
struct RoomState {
  int32_t pointerX;
  int32_t pointerY;
  uint8_t clickPending;
  uint8_t pointerOverHotspot;
  // A room step ran since the button went down; the button came up before
  // one had.
  uint8_t clickSeen;
  uint8_t clickReleased;
};
constinit RoomState state{0, 0, 0, 0, 0, 0};

}  // namespace

CRoom::CRoom() {
  state.pointerX = GL::getScreenWidth() / 2;
  state.pointerY = GL::getScreenHeight() / 2;
  state.clickPending = 0;
  state.pointerOverHotspot = 0;
  state.clickSeen = 0;
  state.clickReleased = 0;
  // The mouse is moved as well, so that it agrees with the stored pointer.
  Mouse::postMove(state.pointerX, state.pointerY);
}

CRoom::~CRoom() {
  for (int32_t i = 0; i < hotspotCount; ++i) {
    delete hotspots[i];
    hotspots[i] = nullptr;
  }
  delete background;
  delete sound;
}

// The room owns the hotspot from this call on, even when it is full: the rejected one is deleted
// here.
void CRoom::addHotspot(CHotspot* hotspot) {
  if (hotspotCount >= kMaxHotspots) {
    Fatal("CRoom::addHotspot - too many hotspots!");
    delete hotspot;
    return;
  }
  hotspots[hotspotCount++] = hotspot;
}

void CRoom::setBackground(Bitmap* bitmap) {
  if (bitmap != background) delete background;
  background = bitmap;
}

void CRoom::setSound(int32_t sample) {
  delete sound;
  sound = MenuSound::makeLoop(sample, kSoundFileType, 0);
  // The new loop is not started here; the next update does that.
  soundStartedFlag = 0;
}

CHotspot* CRoom::getHotspot(int32_t index) const {
  return index >= 0 && index < hotspotCount ? hotspots[index] : nullptr;
}

void CRoom::update() {
  if (sound != nullptr && !soundStartedFlag) {
    sound->start();
    soundStartedFlag = 1;
  }
  // All evaluate programs run before any hit test. Each hotspot is enabled again first, so one
  // that should stay disabled has to be disabled on every update.
  for (int32_t i = 0; i < hotspotCount; ++i) {
    hotspots[i]->setEnabled(true);
    hotspots[i]->runEvaluateProgram();
  }
  hoveredIndex = -1;
  bool anyHovered = false;
  for (int32_t i = 0; i < hotspotCount; ++i) {
    CHotspot* hotspot = hotspots[i];
    if (!hotspot->isEnabled()) continue;
    bool hovered = false;
    if (hotspot->withinBoundaries(state.pointerX, state.pointerY)) {
      if (!hotspot->isClickable()) {
        hotspot->runFidgetProgram();
      } else if (state.clickPending) {
        hotspot->runClickProgram();
        // Cleared after the first hit, so of several overlapping hotspots only the one with the
        // lowest index gets the click; later ones see a hover.
        state.clickPending = 0;
        hovered = true;
      } else {
        // Where hotspots overlap, the last one hovered supplies the label. A clicked hotspot does
        // not set the index.
        hoveredIndex = i;
        hotspot->runHoverProgram();
        hovered = true;
      }
    } else {
      hotspot->runFidgetProgram();
    }
    hotspot->animate(hovered);
    if (hovered) anyHovered = true;
  }
  state.pointerOverHotspot = anyHovered ? 1 : 0;
  state.clickSeen = 1;
  // The button came up before this update, so the click has now had its one chance and ends,
  // whether or not it hit anything.
  if (state.clickReleased) {
    state.clickPending = 0;
    state.clickReleased = 0;
  }
}

void CRoom::draw() {
  if (background == nullptr) {
    Fatal("CRoom::draw - no background\n");
    return;
  }
  background->draw(0, 0, 0);
  for (int32_t i = 0; i < hotspotCount; ++i)
    if (hotspots[i]->isEnabled()) hotspots[i]->draw();
  if (hoveredIndex < 0 || hoveredIndex >= hotspotCount) return;
  Font* font = LanguageManager::getFont(kLabelFont, kLabelGrey, kLabelGrey, kLabelGrey);
  LanguageSection* section = LanguageManager::getSection(kLabelSection);
  if (font == nullptr || section == nullptr) return;
  const int32_t textId = hotspots[hoveredIndex]->getTextId();
  const String* label = section->getStr(textId);
  if (label == nullptr) return;
  const int32_t width = font->pixelWidth(*label);
  // Centred at seven eighths of the height: on a 640 by 480 screen, a label 100 wide starts at 320
  // - 50 = 270, at height 420.
  section->putStrAt(textId, GL::getScreenWidth() / 2 - width / 2, GL::getScreenHeight() * 7 / 8, font);
}

void CRoom::selectNextHotspot(int32_t direction) {
  if (hotspotCount <= 0) return;
  if (selectedIndex < 0 || selectedIndex >= hotspotCount) selectedIndex = 0;
  int32_t index = selectedIndex;
  for (int32_t tried = 0; tried < hotspotCount; ++tried) {
    // Adding hotspotCount keeps the backward step from going negative: from 0 of 5 it gives (0 + 5
    // - 1) % 5 = 4. Any direction other than 1 goes backward. The current hotspot is tried last,
    // and if none qualifies the pointer stays put.
    index = direction == 1 ? (index + 1) % hotspotCount : (index + hotspotCount - 1) % hotspotCount;
    const CHotspot* hotspot = hotspots[index];
    if (hotspot->isEnabled() && hotspot->isClickable()) {
      selectedIndex = index;
      state.pointerX = hotspot->getCenterX();
      state.pointerY = hotspot->getCenterY();
      Mouse::postMove(state.pointerX, state.pointerY);
      return;
    }
  }
}

void CRoom::setPointer(int32_t x, int32_t y) {
  state.pointerX = x;
  state.pointerY = y;
}

int32_t CRoom::getPointerX() {
  return state.pointerX;
}

int32_t CRoom::getPointerY() {
  return state.pointerY;
}

// A press and release that both fall between two updates must still count as a click. The release
// then only sets clickReleased, and update clears the click after using it. Once an update has
// seen the press, a release ends it at once.
void CRoom::setClickPending(bool pending) {
  if (pending) {
    state.clickPending = 1;
    state.clickSeen = 0;
    state.clickReleased = 0;
  } else if (state.clickSeen) {
    state.clickPending = 0;
  } else {
    state.clickReleased = 1;
  }
}

bool CRoom::isClickPending() {
  return state.clickPending != 0;
}

bool CRoom::isPointerOverHotspot() {
  return state.pointerOverHotspot != 0;
}
