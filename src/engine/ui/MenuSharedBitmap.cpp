/*
 * Shows one frame of a bitmap that is either owned or borrowed from a shared resource, and lets
 * derived classes change that frame over time. The base constructor settles the bitmap and the
 * first frame before a derived constructor checks its own chunks against the frame count. One
 * derived class steps the frame by a style and a direction, one asks a shared animation for it,
 * and one plays its own lists, chosen by a shared integer. Drawing and the mouse cursor both take
 * their frame from getFrame.
 */
#include "engine/ui/MenuSharedBitmap.h"

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/MenuLoad.h"
#include "engine/ui/MenuResource.h"
#include "platform/win95/Mouse.h"

namespace {

constexpr uint32_t kBitmapForm = iffTag("BITM");
constexpr uint32_t kMouseChunk = iffTag("MOUS");
constexpr uint32_t kSharedChunk = iffTag("SBIT");
constexpr uint32_t kNoBitmapChunk = iffTag("BITN");
constexpr uint32_t kFrameChunk = iffTag("FRAM");
constexpr uint32_t kStyleChunk = iffTag("STYL");
constexpr uint32_t kBeginChunk = iffTag("BEGE");
constexpr uint32_t kEndChunk = iffTag("ENDE");
constexpr uint32_t kRangeChunk = iffTag("RNGE");
constexpr uint32_t kBeginFrameChunk = iffTag("BEGF");
constexpr uint32_t kAnimationChunk = iffTag("ABIA");
constexpr uint32_t kIntegerChunk = iffTag("B3IS");
constexpr uint32_t kListChunk = iffTag("AB3E");

}  // namespace

// --- MenuSharedBitmap ---

MenuSharedBitmap::MenuSharedBitmap(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuElement(parent, width, height, iff) {
  static constexpr const char* kMethod = "MenuSharedBitmap::load";
  if (iff == nullptr) return;
  if (menuload::enter(*iff, kMouseChunk)) {
    cursor = 1;
    iff->exitChunk();
  }
  if (iff->seek(kBitmapForm, Iff::kFormOnly)) {
    bitmap = new (MM_HERE) Bitmap(*iff, nullptr);
    iff->exitForm();
    ownsBitmap = 1;
  } else if (menuload::enter(*iff, kSharedChunk)) {
    ownsBitmap = 0;
    char* shared = menuload::wholeString(*iff, kMethod, reportName());
    if (shared == nullptr) return;
    bitmap = findSharedBitmap(shared);
    if (bitmap == nullptr) {
      menuload::fail(*iff, kMethod, reportName(), "no shared bitmap '%s'", shared);
      // The report above prints the name, so it is freed only afterwards.
      MemoryManager::free(shared);
      return;
    }
    MemoryManager::free(shared);
  } else if (menuload::enter(*iff, kNoBitmapChunk)) {
    // BITN states that the element has no bitmap, which is no error: the pointer stays null and
    // drawing goes straight to the children.
    ownsBitmap = 0;
    iff->exitChunk();
  } else {
    menuload::fail(*iff, kMethod, reportName(), "missing FORM BITM, chunk SBIT or chunk BITN");
    ownsBitmap = 0;
    return;
  }
  if (menuload::record(*iff, kFrameChunk, 4, kMethod, reportName())) {
    int32_t value = iff->readInt32();
    iff->exitChunk();
    const int32_t frames = getFrameCount();
    // A negative number counts from the end. With 8 frames, -1 becomes 7 and -8 becomes 0, while
    // -9 becomes -1 and is refused below. The sum is formed unsigned because signed overflow is
    // undefined.
    if (value < 0) value = int32_t(uint32_t(value) + uint32_t(frames));
    // Without a bitmap there is no range to test against, so the number is kept as read.
    if (bitmap != nullptr && (value < 0 || value >= frames)) {
      menuload::fail(*iff, kMethod, reportName(), "frame %d outside the bitmap's frames 0 to %d",
                     static_cast<int>(value), static_cast<int>(frames - 1));
      return;
    }
    frame = value;
  }
}

MenuSharedBitmap::~MenuSharedBitmap() {
  // A bitmap read from FORM BITM was created by this element. One found through SBIT belongs to
  // its resource, and deleting it here would free it twice.
  if (ownsBitmap) delete bitmap;
  bitmap = nullptr;
}

int32_t MenuSharedBitmap::getFrameCount() const {
  return bitmap != nullptr ? bitmap->getFrameCount() : 0;
}

IoWinResult MenuSharedBitmap::processEvent(IoWinEvent* event) {
  // Under the mouse, the bitmap becomes the cursor at the end of a frame, and the event goes no
  // further. Other events, and those outside the element, take the base class's path.
  if (cursor && event->type == IWE_END_OF_FRAME && contains(event->mouseX, event->mouseY)) {
    Mouse::setCursor(getBitmap(), getFrame());
    return IWR_HANDLED;
  }
  return MenuElement::processEvent(event);
}

void MenuSharedBitmap::drawAt(int32_t x, int32_t y) {
  Bitmap* shown = getBitmap();
  // A bitmap used as cursor is not drawn in the element's place as well; the children are drawn in
  // either case.
  if (!cursor && shown != nullptr) shown->draw(x + getX0(), y + getY0(), getFrame());
  MenuElement::drawAt(x, y);
}

// --- MenuAnimatingBitmap ---

MenuAnimatingBitmap::MenuAnimatingBitmap(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuSharedBitmap(parent, width, height, iff) {
  // Keeps the frame chosen by FRAM before a style or BEGF can move it. The end event returns to
  // this one.
  startFrame = frame;
  rangeLast = getFrameCount() - 1;
  if (iff != nullptr) loadAnimation(*iff);
}

void MenuAnimatingBitmap::loadAnimation(Iff& iff) {
  static constexpr const char* kMethod = "MenuAnimatingBitmap::load";
  // Until the blocks are read it stands still.
  mode = kStyleStill;
  if (!menuload::readPeriod(iff, &timer.period, kMethod, reportName())) return;
  // The mode is what plays now, and the style is what the begin event starts. They differ while
  // the animation waits or has stopped.
  mode = style;
  const int32_t frames = getFrameCount();
  if (menuload::record(iff, kStyleChunk, 4, kMethod, reportName())) {
    const int32_t value = iff.readInt32();
    iff.exitChunk();
    if (value < kStyleStill || value > kStyleBounceOnce) {
      menuload::fail(iff, kMethod, reportName(), "style %d is not one of 0 to 6", static_cast<int>(value));
      mode = kStyleStill;
      direction = 0;
      return;
    }
    style = mode = value;
    switch (style) {
      case kStyleStill:
        direction = 0;
        break;
      case kStyleBackwardOnce:
      case kStyleBackwardLoop:
        frame = frames - 1;
        direction = -1;
        break;
      default:
        direction = 1;
        break;
    }
  }
  if (menuload::record(iff, kBeginChunk, 4, kMethod, reportName())) {
    beginEvent = iff.readInt32();
    iff.exitChunk();
    // With a begin event the animation waits. The style keeps the way to play until sendEvent
    // copies it into the mode.
    mode = kStyleStill;
  }
  if (menuload::record(iff, kEndChunk, 4, kMethod, reportName())) {
    endEvent = iff.readInt32();
    iff.exitChunk();
  }
  if (menuload::record(iff, kRangeChunk, 8, kMethod, reportName())) {
    const int32_t first = iff.readInt32();
    const int32_t last = iff.readInt32();
    iff.exitChunk();
    // A range whose first frame lies past its last would start past the
    // bitmap, so it is refused with the others.
    if (first < 0 || last > frames - 1 || first > last) {
      Fatal("MenuAnimatingBitmap::load invalid range: (%d to %d), bitmap only contains (0 to %d)",
            static_cast<int>(first), static_cast<int>(last), static_cast<int>(frames - 1));
      mode = kStyleStill;
      return;
    }
    rangeFirst = first;
    rangeLast = last;
  }
  if (menuload::record(iff, kBeginFrameChunk, 4, kMethod, reportName())) {
    const int32_t value = iff.readInt32();
    iff.exitChunk();
    // Uses the same bounds as step, with the upper one excluded: for the range 2 to 5 the frames
    // 2, 3 and 4 are accepted.
    if (value < rangeFirst || value >= rangeLast) {
      Fatal("MenuAnimatingBitmap::load invalid start frame: '%d' valid range:(%d to %d)", static_cast<int>(value),
            static_cast<int>(rangeFirst), static_cast<int>(rangeLast));
      mode = kStyleStill;
      return;
    }
    frame = value;
  }
}

void MenuAnimatingBitmap::stop() {
  mode = kStyleStill;
  direction = 0;
}

// Moves one frame and is done while the frame is at least rangeFirst and below rangeLast; arriving
// at rangeLast already counts as leaving the range. For the range 0 to 3, the loop shows 0, 1, 2,
// 0, and the backward loop 3, 2, 1, 0, 3.
void MenuAnimatingBitmap::step() {
  frame += direction;
  if (rangeFirst <= frame && frame < rangeLast) return;
  const bool above = frame >= rangeLast;
  switch (mode) {
    case kStyleOnce:
      // Goes back to the frame shown before and rests there: with the range 0 to 3 it stops on 2.
      frame -= 1;
      stop();
      break;
    case kStyleBackwardOnce:
      frame += 1;
      stop();
      break;
    case kStyleLoop:
      frame = rangeFirst;
      break;
    case kStyleBackwardLoop:
      frame = rangeLast;
      break;
    case kStyleBounce:
      // The turn takes a step of its own. With the range 0 to 3, the step from 2 reaches 3 and is
      // set back to 2, so 2 stays for another period before 1 follows.
      frame += above ? -1 : 1;
      direction = -direction;
      break;
    case kStyleBounceOnce:
      // Turns round at the upper end and stops at the lower one, so it plays once up and once
      // down.
      if (above) {
        frame -= 1;
        direction = -direction;
      } else {
        frame += 1;
        stop();
      }
      break;
    default:
      stop();
      break;
  }
}

IoWinResult MenuAnimatingBitmap::update() {
  if (mode != kStyleStill) {
    timer.elapsed += Clock::frameTime();
    int32_t steps = 0;
    // The mode is tested again for each step, because step may stop the animation while there is
    // still time to use up.
    while (mode != kStyleStill && timer.elapsed >= timer.period) {
      timer.elapsed -= timer.period;
      if (++steps > menuload::kMaxStepsPerUpdate) {
        timer.elapsed = 0.0f;
        break;
      }
      step();
    }
    // However many steps were made, the frame is set once, with the last result.
    setFrame(frame);
  }
  return MenuElement::update();
}

// Listens on the way that events take towards the root and always passes them on. An id of 0 means
// that no event was given, so it starts and ends nothing.
void MenuAnimatingBitmap::sendEvent(int32_t eventId, MenuElement* source) {
  if (beginEvent != 0 && eventId == beginEvent) {
    mode = style;
    frame = rangeFirst;
    direction = 1;
  }
  // Tested after the begin event and not instead of it. If both ids are the same, the end wins and
  // the bitmap stands still on its first frame.
  if (endEvent != 0 && eventId == endEvent) {
    frame = startFrame;
    mode = kStyleStill;
  }
  MenuSharedBitmap::sendEvent(eventId, source);
}

// --- MenuAnimatingBitmapSelector ---

MenuAnimatingBitmapSelector::MenuAnimatingBitmapSelector(MenuElement* parent, int32_t width, int32_t height,
                                                         Iff* iff)
    : MenuSharedBitmap(parent, width, height, iff) {
  static constexpr const char* kMethod = "MenuAnimatingBitmapSelector::load";
  if (iff == nullptr) return;
  if (!menuload::require(*iff, kAnimationChunk, kMethod, reportName())) return;
  char* wanted = menuload::wholeString(*iff, kMethod, reportName());
  if (wanted == nullptr) return;
  MenuResourceIntegerAnimation* found = findSharedIntAnimation(wanted);
  if (found == nullptr) {
    Fatal("MenuAnimatingBitmapSelector::load cannot find menuintanimatingselector '%s' (element %s)", wanted,
          reportName());
    MemoryManager::free(wanted);
    return;
  }
  MemoryManager::free(wanted);
  // The resource's frames are shown by this bitmap.
  if (getBitmap() != nullptr) {
    for (int32_t list = 0; list < found->getListCount(); ++list) {
      // The resource was read without a bitmap to compare with, so each of its lists is checked
      // against this one's frame count before it is used.
      if (!menuload::checkFrames(*iff, found->getList(list), found->getListLength(list), getFrameCount(), kMethod,
                                 reportName()))
        return;
    }
  }
  // Set only when the lists have passed. After a failed check the pointer stays null and getFrame
  // falls back to the element's own frame.
  animation = found;
}

int32_t MenuAnimatingBitmapSelector::getFrame() const {
  // The position lives in the shared resource, so elements that use the same animation show the
  // same step of it.
  return animation != nullptr ? animation->getFrame() : frame;
}

// --- MenuAnimatingBitmapInt ---

MenuAnimatingBitmapInt::MenuAnimatingBitmapInt(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : MenuSharedBitmap(parent, width, height, iff) {
  if (iff != nullptr) loadLists(*iff);
}

MenuAnimatingBitmapInt::~MenuAnimatingBitmapInt() {
  for (int32_t i = 0; i < listCount; ++i) MemoryManager::free(lists[i]);
  MemoryManager::free(lists);
  MemoryManager::free(listLengths);
}

void MenuAnimatingBitmapInt::loadLists(Iff& iff) {
  static constexpr const char* kMethod = "MenuAnimatingBitmapInt::load";
  if (!menuload::readPeriod(iff, &timer.period, kMethod, reportName())) return;
  if (!menuload::require(iff, kIntegerChunk, kMethod, reportName())) return;
  char* wanted = menuload::wholeString(iff, kMethod, reportName());
  if (wanted == nullptr) return;
  MenuResourceInteger* found = findSharedInt(wanted);
  if (found == nullptr) {
    menuload::fail(iff, kMethod, reportName(), "no shared integer '%s'", wanted);
    MemoryManager::free(wanted);
    return;
  }
  MemoryManager::free(wanted);

  const int32_t listsAhead = iff.getCount(Iff::kChunkOnly | Iff::kMatchTag, kListChunk);
  if (listsAhead < kMinLists) {
    Fatal("MenuTextVar. load must contain at least %d entries to be effective.", static_cast<int>(kMinLists));
    return;
  }
  lists = static_cast<int32_t**>(MemoryManager::alloc(size_t(listsAhead) * sizeof(int32_t*), MM_HERE));
  listLengths = static_cast<int32_t*>(MemoryManager::alloc(size_t(listsAhead) * sizeof(int32_t), MM_HERE));
  // Without a bitmap there is no frame count to hold the lists to, so -1 is passed instead.
  const int32_t frameLimit = getBitmap() != nullptr ? getFrameCount() : -1;
  while (listCount < listsAhead && menuload::enter(iff, kListChunk)) {
    int32_t length = 0;
    int32_t* list = menuload::frameList(iff, frameLimit, &length, kMethod, reportName());
    if (list == nullptr) return;
    lists[listCount] = list;
    listLengths[listCount] = length;
    ++listCount;
  }
  // Set last, because update plays only with an integer. A return further up leaves it null, and
  // the lists stored until then are just freed by the destructor.
  integer = found;
  const int32_t value = integer->getValue();
  listInUse = value >= 0 && value < listCount ? value : 0;
  position = 0;
  // The first entry is shown at once, without waiting for a period to pass.
  frame = lists[listInUse][0];
}

IoWinResult MenuAnimatingBitmapInt::update() {
  if (integer != nullptr && listCount > 0) {
    timer.elapsed += Clock::frameTime();
    int32_t steps = 0;
    while (timer.elapsed >= timer.period) {
      timer.elapsed -= timer.period;
      if (++steps > menuload::kMaxStepsPerUpdate) {
        timer.elapsed = 0.0f;
        break;
      }
      ++position;
      // A value without a list keeps the list in use.
      const int32_t value = integer->getValue();
      // The integer is looked at only when a step is due, so a new value takes effect with the
      // next step. Its list then starts at the first entry, which undoes the advance made just
      // above.
      if (value != listInUse && value >= 0 && value < listCount) {
        listInUse = value;
        position = 0;
      }
      const int32_t* list = lists[listInUse];
      if (position >= listLengths[listInUse]) position = listLengths[listInUse] - 1;
      // Marks are resolved before the frame is set. In the list 7, 8, hold, position 2 goes back
      // to 1 and 8 stays; with restart it goes to 0 and 7 follows.
      if (list[position] == menuload::kListRestart) {
        position = 0;
      } else if (list[position] == menuload::kListHold) {
        --position;
      }
      setFrame(list[position]);
    }
  }
  return MenuElement::update();
}
