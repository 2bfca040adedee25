#include "engine/ui/IoWinManager.h"

#include <new>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageSection.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Mouse.h"
#include "platform/win95/Wind.h"

namespace {

// Request states of the tooltip.
constexpr int32_t kNoRequest = 0;
constexpr int32_t kSameRequest = 1;
constexpr int32_t kNewRequest = 2;

// A call into a window that is in progress. Whatever the window does during
// the call (delete or unlink itself or the window the walk goes on to), the
// manager fixes these up, so that the walk neither calls nor deletes a
// destroyed window. Calls may nest (a window pushed during the update walk
// is updated from inside push), so they form a stack.
struct Walk {
  IoWin* current = nullptr;  // the window being called; null once destroyed
  bool currentMoved = false;  // it was taken off the stack during the call
  IoWin* next = nullptr;      // the window the walk goes on to
  Walk* outer = nullptr;
};

struct Tooltip {
  int32_t request = kNoRequest;
  Font* font = nullptr;
  const char* text = nullptr;
  LanguageSection* section = nullptr;
  int32_t index = 0;
  Timer rest;
  bool shown = false;
  int32_t x = 0;
  int32_t y = 0;
  int32_t lastMouseX = 0;
  int32_t lastMouseY = 0;
};

struct Manager {
  bool installed = false;
  IoWin* stackTop = nullptr;
  IoWin* capture = nullptr;
  IoWinEvent* head = nullptr;
  IoWinEvent* tail = nullptr;
  MemoryBlockManager* pool = nullptr;
  bool inUpdate = false;
  Walk* walks = nullptr;
  Tooltip tooltip;
};

constinit Manager manager;

bool deletes(IoWinResult result) {
  return result == IWR_DELETE_PASS || result == IWR_DELETE_STOP;
}

bool goesOn(IoWinResult result) {
  return result == IWR_PASS || result == IWR_DELETE_PASS;
}

class WalkScope {
 public:
  WalkScope() {
    walk.outer = manager.walks;
    manager.walks = &walk;
  }
  ~WalkScope() { manager.walks = walk.outer; }
  WalkScope(const WalkScope&) = delete;
  WalkScope& operator=(const WalkScope&) = delete;

  Walk walk;
};

// Calls the operation on one window and deletes the window when it asks for
// that and still exists. Answers the result; *below (when given) receives the
// window the walk goes on to, read before the call when readBelowFirst is
// set and after it otherwise.
template <typename Operation>
IoWinResult callWindow(IoWin* window, Operation operation, bool readBelowFirst, IoWin** below) {
  WalkScope scope;
  Walk& walk = scope.walk;
  walk.current = window;
  walk.next = window->getNext();
  const IoWinResult result = operation(window);
  if (!readBelowFirst && walk.current && !walk.currentMoved) walk.next = window->getNext();
  if (deletes(result) && walk.current) {
    walk.current = nullptr;
    // walk.next stays tracked while the destructor runs: it may delete more.
    delete window;
  }
  if (below) *below = walk.next;
  return result;
}

// The walk down the stack shared by preUpdate, event delivery and update.
template <typename Operation>
IoWinResult walkStack(IoWinResult result, Operation operation, bool readBelowFirst) {
  IoWin* window = manager.stackTop;
  while (window && goesOn(result)) {
    result = callWindow(window, operation, readBelowFirst, &window);
  }
  return result;
}

// The window leaves the stack: walks that were going on to it go on to the
// window below it instead, and a walk calling it reads its place from here.
void takeOut(IoWin* window) {
  IoWin* const below = window->getNext();
  for (Walk* walk = manager.walks; walk; walk = walk->outer) {
    if (walk->current == window) {
      walk->currentMoved = true;
      walk->next = below;
    } else if (walk->next == window) {
      walk->next = below;
    }
  }
}

void freeEvent(IoWinEvent* event) {
  event->~IoWinEvent();
  manager.pool->free(event);
}

IoWinEvent* takeHead() {
  IoWinEvent* event = manager.head;
  if (!event) return nullptr;
  manager.head = event->next;
  if (!manager.head) manager.tail = nullptr;
  event->next = nullptr;
  return event;
}

void postCharacter(int32_t character) {
  IoWinManager::postEvent(IWE_CHARACTER)->code = character;
}

void drawTooltip() {
  Tooltip& tip = manager.tooltip;
  if (tip.request == kSameRequest) {
    if (!tip.shown) {
      if (Mouse::getX() == tip.lastMouseX && Mouse::getY() == tip.lastMouseY) {
        tip.rest.elapsed += Clock::frameTime();
        if (tip.rest.elapsed >= tip.rest.period) {
          tip.rest.elapsed = 0.0f;
          tip.x = Mouse::getX() + IoWinManager::kTooltipOffset;
          tip.y = Mouse::getY() + IoWinManager::kTooltipOffset;
          tip.shown = true;
        }
      } else {
        tip.rest.elapsed = 0.0f;
      }
    }
  } else {
    tip.shown = false;
    tip.rest.elapsed = 0.0f;
  }

  tip.request = kNoRequest;
  tip.lastMouseX = Mouse::getX();
  tip.lastMouseY = Mouse::getY();

  if (!tip.shown || !tip.font) return;
  // A line break in the text returns to the tooltip's left edge.
  Font* font = tip.font;
  const int32_t left = font->getLeftMargin();
  font->setMargins(tip.x, font->getRightMargin());
  if (tip.text) {
    font->putStrAt(tip.text, tip.x, tip.y);
  } else if (tip.section) {
    tip.section->putStrAt(tip.index, tip.x, tip.y, font);
  }
  font->setMargins(left, font->getRightMargin());
}

}  // namespace

void IoWinManager::install() {
  if (manager.installed) return;
  ExitChain::add("iowin manager", IoWinManager::remove, false);
  manager.stackTop = nullptr;
  manager.capture = nullptr;
  manager.head = nullptr;
  manager.tail = nullptr;
  manager.inUpdate = false;
  manager.pool = new (MM_HERE)
      MemoryBlockManager(kEventPoolName, static_cast<int32_t>(sizeof(IoWinEvent)), kEventsPerChunk, 1, 0, 0);
  manager.tooltip = Tooltip{};
  manager.tooltip.rest = Timer(kTooltipDelay, Timer::kPeriod);
  Wind::setCharacterHandler(postCharacter);
  manager.installed = true;
}

void IoWinManager::remove() {
  if (!manager.installed) return;
  Wind::setCharacterHandler(nullptr);

  IoWinEvent* shutdown = postEvent(IWE_SHUTDOWN);
  while (IoWin* window = manager.stackTop) {
    takeOut(window);
    manager.stackTop = window->next;
    window->next = nullptr;
    callWindow(
        window,
        [shutdown](IoWin* w) {
          // A window before may have changed it.
          shutdown->type = IWE_SHUTDOWN;
          return w->processEvent(shutdown);
        },
        true, nullptr);
  }

  while (IoWinEvent* event = takeHead()) freeEvent(event);
  delete manager.pool;
  manager.pool = nullptr;
  manager.capture = nullptr;
  manager.installed = false;
}

bool IoWinManager::installed() {
  return manager.installed;
}

void IoWinManager::push(IoWin* window) {
  window->next = manager.stackTop;
  manager.stackTop = window;
  // Above the update walk's position, so the walk does not reach it.
  if (manager.inUpdate) callWindow(window, [](IoWin* w) { return w->update(); }, false, nullptr);
}

void IoWinManager::unlink(IoWin* window) {
  if (!window) return;
  for (IoWin** link = &manager.stackTop; *link; link = &(*link)->next) {
    if (*link == window) {
      takeOut(window);
      *link = window->next;
      window->next = nullptr;
      break;
    }
  }
  if (manager.capture == window) manager.capture = nullptr;
}

void IoWinManager::windowDestroyed(IoWin* window) {
  unlink(window);
  // A walk calling it must neither read it nor delete it again.
  for (Walk* walk = manager.walks; walk; walk = walk->outer) {
    if (walk->current == window) walk->current = nullptr;
  }
}

IoWin* IoWinManager::setCapture(IoWin* window) {
  IoWin* previous = manager.capture;
  manager.capture = window;
  return previous;
}

void IoWinManager::releaseCapture(IoWin* window, IoWin* previous) {
  if (manager.capture == window) manager.capture = previous;
}

IoWinEvent* IoWinManager::postEvent(int32_t type) {
  auto* event = ::new (manager.pool->alloc()) IoWinEvent;
  event->type = type;
  event->mouseX = Mouse::getX();
  event->mouseY = Mouse::getY();
  if (manager.tail) {
    manager.tail->next = event;
  } else {
    manager.head = event;
  }
  manager.tail = event;
  return event;
}

void IoWinManager::preUpdate() {
  walkStack(IWR_PASS, [](IoWin* w) { return w->preUpdate(); }, false);
}

void IoWinManager::dispatchEvents() {
  const IoWinEvent* const endOfFrame = postEvent(IWE_END_OF_FRAME);
  for (;;) {
    IoWinEvent* event = takeHead();
    if (!event) break;
    const bool last = event == endOfFrame;
    if (event->type == IWE_END_OF_FRAME) {
      // Windows set their cursor while they handle the end of the frame.
      Mouse::setCursor(nullptr, 0);
    }
    const auto deliver = [event](IoWin* w) { return w->processEvent(event); };
    IoWinResult result = IWR_PASS;
    // The window that answered is the one deleted, even when it handed the
    // capture on during the call.
    if (manager.capture) result = callWindow(manager.capture, deliver, true, nullptr);
    walkStack(result, deliver, true);
    freeEvent(event);
    if (last) break;
  }
}

bool IoWinManager::update() {
  manager.inUpdate = true;
  walkStack(IWR_PASS, [](IoWin* w) { return w->update(); }, false);
  manager.inUpdate = false;
  return manager.stackTop != nullptr;
}

void IoWinManager::draw() {
  if (manager.stackTop) manager.stackTop->draw();
  drawTooltip();
  Mouse::drawCursor();
}

void IoWinManager::resize(int oldWidth, int oldHeight, int oldDepth, int newWidth, int newHeight, int newDepth) {
  if (manager.stackTop) manager.stackTop->resize(oldWidth, oldHeight, oldDepth, newWidth, newHeight, newDepth);
}

void IoWinManager::setTooltip(Font* font, const char* text) {
  Tooltip& tip = manager.tooltip;
  if (font == tip.font && text == tip.text) {
    tip.request = kSameRequest;
    return;
  }
  tip.font = font;
  tip.text = text;
  tip.section = nullptr;
  tip.request = kNewRequest;
}

void IoWinManager::setTooltipFromSection(Font* font, LanguageSection* section, int32_t index) {
  Tooltip& tip = manager.tooltip;
  if (font == tip.font && section == tip.section && index == tip.index) {
    tip.request = kSameRequest;
    return;
  }
  tip.font = font;
  tip.section = section;
  tip.index = index;
  tip.text = nullptr;
  tip.request = kNewRequest;
}

IoWin* IoWinManager::stackTop() {
  return manager.stackTop;
}

IoWin* IoWinManager::capture() {
  return manager.capture;
}

void IoWinManager::setCursorPosition(int32_t x, int32_t y) {
  Mouse::setPosition(x, y);
}

int32_t IoWinManager::cursorX() {
  return Mouse::getX();
}

int32_t IoWinManager::cursorY() {
  return Mouse::getY();
}
