/*
 * Loads the name of a shared bitmap and an event id, turns mouse events into a position from 0 to
 * 1 and draws a knob frame over a bar frame. One flag picks the axis for sizes, hot spot, mouse
 * coordinate and drawing offset, so both directions share this code. A left press inside takes the
 * capture, later events inside pass through setPosition and placeKnob before the id goes out, and
 * the release returns the capture through endDrag.
 */
#include "engine/ui/MenuSliderBar.h"

#include <cmath>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/MenuLoad.h"

namespace {

constexpr uint32_t kBitmapChunk = iffTag("BITS");
constexpr int32_t kLeftButton = 0;
constexpr int32_t kBarFrame = 0;
constexpr int32_t kKnobFrame = 1;
constexpr int32_t kMinFrames = 2;

}  // namespace

MenuSliderBar::MenuSliderBar(MenuElement* parent, int32_t width, int32_t height, Iff* iff, bool vertical,
                             const char* method, uint32_t eventTag)
    : MenuElement(parent, width, height, iff), vertical(vertical) {
  if (iff == nullptr) return;
  if (!menuload::require(*iff, kBitmapChunk, method, reportName())) return;
  char* wanted = menuload::wholeString(*iff, method, reportName());
  if (wanted == nullptr) return;
  Bitmap* found = findSharedBitmap(wanted);
  if (found == nullptr) {
    Fatal("%s !findSharedBitmap '%s' (element %s)", method, wanted, reportName());
    MemoryManager::free(wanted);
    return;
  }
  if (found->getFrameCount() < kMinFrames) {
    Fatal("%s shared bitmap '%s' only contains %d frames (need >= 2)", method, wanted,
          static_cast<int>(found->getFrameCount()));
    MemoryManager::free(wanted);
    return;
  }
  MemoryManager::free(wanted);
  if (!menuload::requireRecord(*iff, eventTag, 4, method, reportName())) return;
  eventId = iff->readInt32();
  iff->exitChunk();
  // Stored only once the event id has been read, so a load that returned early leaves no bitmap
  // and drawAt stops after the base drawing.
  bitmap = found;
  const Bitmap::Frame& knob = bitmap->getFrame(kKnobFrame);
  const Bitmap::Frame& bar = bitmap->getFrame(kBarFrame);
  knobSize = vertical ? knob.height : knob.width;
  barHot = vertical ? bar.hotY : bar.hotX;
  placeKnob();
}

MenuSliderBar::~MenuSliderBar() {
  // Deleted mid-drag: the capture goes back where it came from.
  if (dragging) endDrag();
}

// With x0 10, x1 110 and a knob 20 wide the travel is 80; it is zero or negative when the knob
// fills the bar.
int32_t MenuSliderBar::getTravel() const {
  return vertical ? (getY1() - getY0()) - knobSize : (getX1() - getX0()) - knobSize;
}

void MenuSliderBar::placeKnob() {
  const int32_t travel = getTravel();
  if (travel <= 0) {
    // Nothing to slide along.
    position = 0.0f;
    knobOffset = barHot;
    return;
  }
  // Position 0.5 with travel 80 and barHot 4 gives offset 44; the fraction of a pixel is cut off.
  int32_t offset = static_cast<int32_t>(position * static_cast<float>(travel)) + barHot;
  if (offset < barHot) offset = barHot;
  if (offset > travel + barHot + 1) offset = travel + barHot + 1;
  knobOffset = offset;
}

void MenuSliderBar::setPosition(float newPosition) {
  // Written as a negated test so that a NaN also becomes 0.
  if (!(newPosition >= 0.0f)) newPosition = 0.0f;
  if (newPosition > 1.0f) newPosition = 1.0f;
  position = newPosition;
  placeKnob();
}

void MenuSliderBar::endDrag() {
  dragging = 0;
  IoWinManager::releaseCapture(this, static_cast<IoWin*>(previousCapture.get()));
  previousCapture.set(nullptr);
}

IoWinResult MenuSliderBar::processEvent(IoWinEvent* event) {
  // While dragging the slider holds the capture and sees screen coordinates.
  Rect rect = getRect();
  if (dragging) getScreenRect(&rect);
  const int32_t mouse = vertical ? event->mouseY : event->mouseX;
  const int32_t start = vertical ? rect.y0 : rect.x0;
  const bool inside =
      rect.x0 <= event->mouseX && event->mouseX <= rect.x1 && rect.y0 <= event->mouseY && event->mouseY <= rect.y1;
  const bool left = event->code == kLeftButton;

  if (inside) {
    if (event->type == IWE_BUTTON_DOWN && left) {
      if (!dragging) {
        dragging = 1;
        previousCapture.set(static_cast<IoWin*>(IoWinManager::setCapture(this)));
      }
      return IWR_HANDLED;
    }
    if (event->type == IWE_BUTTON_UP && left) {
      if (dragging) endDrag();
      return IWR_HANDLED;
    }
    // The press itself does not move the knob; the next event inside does, whatever its type.
    // Mouse 154, start 100, barHot 4 and travel 80 give 50 / 80 = 0.625, which placeKnob turns
    // back into offset 54.
    if (dragging) {
      const int32_t travel = getTravel();
      float value = 0.0f;
      if (travel > 0) value = static_cast<float>(mouse - start - barHot) / static_cast<float>(travel);
      setPosition(value);
      // Sent after setPosition, so a receiver that calls getPosition reads the new value.
      sendEvent(eventId, this);
      return IWR_HANDLED;
    }
  } else if (event->type == IWE_BUTTON_UP && left && dragging) {
    // A release outside ends the drag and keeps the last position.
    endDrag();
    return IWR_HANDLED;
  }
  // Outside the rectangle a drag swallows events without moving the knob, so the base never sees
  // them.
  if (dragging) return IWR_HANDLED;
  return MenuElement::processEvent(event);
}

void MenuSliderBar::drawAt(int32_t x, int32_t y) {
  MenuElement::drawAt(x, y);
  if (bitmap == nullptr) return;
  const int32_t left = x + getX0();
  const int32_t top = y + getY0();
  bitmap->draw(left, top, kBarFrame);
  if (vertical) {
    bitmap->draw(left, top + knobOffset, kKnobFrame);
  } else {
    bitmap->draw(left + knobOffset, top, kKnobFrame);
  }
}

MenuHorizontalSliderBar::MenuHorizontalSliderBar(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuSliderBar(parent, width, height, iff, false, "MenuHorizontalSliderBar::load", iffTag("HSBE")) {}

MenuVerticalSliderBar::MenuVerticalSliderBar(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuSliderBar(parent, width, height, iff, true, "MenuVerticalSliderBar::load", iffTag("VSBE")) {}
