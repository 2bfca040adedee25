/*
 * Builds a tree of menu elements from nested IFF forms and runs it. Events, updates and drawing go
 * down from the root to the children, while event ids and lookups of shared resources go up
 * through the parents. Rectangles are relative to the parent's corner, so each walk shifts or sums
 * the offsets on its way. An element owns its children and its shared resources, and loads the
 * resources first so that the children can find them. The root also holds the table of tab stops,
 * which update() refills and the Tab key steps through.
 */
#include "engine/ui/MenuElement.h"

#include <cstring>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/MenuButton.h"
#include "engine/ui/MenuListBox.h"
#include "engine/ui/MenuLoad.h"
#include "engine/ui/MenuRect.h"
#include "engine/ui/MenuResource.h"
#include "engine/ui/MenuSelect.h"
#include "engine/ui/MenuSharedBitmap.h"
#include "engine/ui/MenuSliderBar.h"
#include "engine/ui/MenuText.h"
#include "engine/ui/MenuTextEdit.h"
#include "host/Input.h"
#include "platform/win95/Mouse.h"

namespace {

constexpr const char* kLoadMethod = "MenuElement::load";

constexpr uint32_t kElementForm = iffTag("ELEM");
constexpr uint32_t kSharedForm = iffTag("SHRD");
constexpr uint32_t kChildrenForm = iffTag("SUBS");
constexpr uint32_t kNameChunk = iffTag("NAME");
constexpr uint32_t kRectChunk = iffTag("RECT");
constexpr uint32_t kPointSizeChunk = iffTag("PTWH");
constexpr uint32_t kPointChunk = iffTag("PT  ");
constexpr uint32_t kGateChunk = iffTag("GATE");
constexpr uint32_t kGateNoneChunk = iffTag("GATD");

// The widget kinds by form type.
constexpr uint32_t kAnimatingBitmap = iffTag("ABIT");
constexpr uint32_t kAnimatingBitmapSelector = iffTag("ABT2");
constexpr uint32_t kAnimatingBitmapInt = iffTag("ABT3");
constexpr uint32_t kButton = iffTag("BUTT");
constexpr uint32_t kHover = iffTag("HOVR");
constexpr uint32_t kHorizontalSlider = iffTag("HSB ");
constexpr uint32_t kIntSelect = iffTag("ISLT");
constexpr uint32_t kKey = iffTag("KEY ");
constexpr uint32_t kListBox = iffTag("LBOX");
constexpr uint32_t kRect = iffTag("RECT");
constexpr uint32_t kSharedBitmap = iffTag("SBIT");
constexpr uint32_t kSelect = iffTag("SLCT");
constexpr uint32_t kText = iffTag("TEXT");
constexpr uint32_t kTextInt = iffTag("TINT");
constexpr uint32_t kToggle = iffTag("TOGG");
constexpr uint32_t kTextEdit = iffTag("TXED");
constexpr uint32_t kTextVar = iffTag("TXVR");
constexpr uint32_t kVerticalSlider = iffTag("VSB ");

// One hook for all menus. It replaces create() for children while it is set; elements already
// built are not touched.
constinit MenuElement::CreateHook createHook = nullptr;

// x from the far edge when negative: x + (size - 1).
int32_t fromEdge(int32_t value, int32_t size) {
  // With a size of 640, -1 gives 638 and -639 gives 0.
  return value < 0 ? value + (size - 1) : value;
}

// Reads the keys as they are at the time of the call, not as they were when the event was made.
bool shiftHeld() {
  const host::Input& input = host::input();
  return input.keyIsDown(MenuElement::kLeftShiftKey) || input.keyIsDown(MenuElement::kRightShiftKey);
}

}  // namespace

void MenuElement::setCreateHook(CreateHook hook) {
  createHook = hook;
}

MenuElement::CreateHook MenuElement::getCreateHook() {
  return createHook;
}

// The rectangle starts as the whole parent area with inclusive corners: 640 by 480 gives 0,0 to
// 639,479. The children are built inside this constructor, before the body of a derived
// constructor runs, so a widget's own data is not there yet while its children load.
MenuElement::MenuElement(MenuElement* parent, int32_t width, int32_t height, Iff* iff)
    : IoWin(nullptr), x1(width - 1), y1(height - 1), parent(parent), builtWidth(width), builtHeight(height) {
  // Just the root needs the table; elements below it keep a null pointer and reach the table
  // through getRoot().
  if (parent == nullptr) {
    tabStops = static_cast<TabStop*>(MemoryManager::alloc(sizeof(TabStop) * kTabStopCapacity, MM_HERE));
  }
  load(iff);
}

MenuElement::~MenuElement() {
  // The list is detached before the first delete, so a walk started from a child's destructor
  // meets no half-deleted siblings. The children go before the resources because they may still
  // point at resources they found here.
  MenuElement* child = firstChild;
  firstChild = nullptr;
  while (child != nullptr) {
    MenuElement* next = child->nextSibling;
    delete child;
    child = next;
  }
  MenuResource* resource = resources;
  resources = nullptr;
  while (resource != nullptr) {
    MenuResource* next = resource->next;
    delete resource;
    resource = next;
  }
  MemoryManager::free(tabStops);
  tabStops = nullptr;
  MemoryManager::free(elementName);
  elementName = nullptr;
}

MenuElement* MenuElement::create(MenuElement* parent, int32_t width, int32_t height, Iff* iff) {
  if (iff == nullptr) return nullptr;
  // The tag names the form about to be entered, so it has to be read before enterForm().
  const uint32_t type = iff->getCurrentTag();
  if (!iff->enterForm()) return nullptr;
  MenuElement* element = nullptr;
  switch (type) {
    case kAnimatingBitmap:
      element = new (MM_HERE) MenuAnimatingBitmap(parent, width, height, iff);
      break;
    case kAnimatingBitmapSelector:
      element = new (MM_HERE) MenuAnimatingBitmapSelector(parent, width, height, iff);
      break;
    case kAnimatingBitmapInt:
      element = new (MM_HERE) MenuAnimatingBitmapInt(parent, width, height, iff);
      break;
    case kButton:
      element = new (MM_HERE) MenuButton(parent, width, height, iff);
      break;
    case kElementForm:
      element = new (MM_HERE) MenuElement(parent, width, height, iff);
      break;
    case kHover:
      element = new (MM_HERE) MenuHover(parent, width, height, iff);
      break;
    case kHorizontalSlider:
      element = new (MM_HERE) MenuHorizontalSliderBar(parent, width, height, iff);
      break;
    case kIntSelect:
      element = new (MM_HERE) MenuIntSelect(parent, width, height, iff);
      break;
    case kKey:
      element = new (MM_HERE) MenuKey(parent, width, height, iff);
      break;
    case kListBox:
      element = new (MM_HERE) MenuListBox(parent, width, height, iff);
      break;
    case kRect:
      element = new (MM_HERE) MenuRect(parent, width, height, iff);
      break;
    case kSharedBitmap:
      element = new (MM_HERE) MenuSharedBitmap(parent, width, height, iff);
      break;
    case kSelect:
      element = new (MM_HERE) MenuSelect(parent, width, height, iff);
      break;
    case kText:
      element = new (MM_HERE) MenuText(parent, width, height, iff);
      break;
    case kTextInt:
      element = new (MM_HERE) MenuTextInt(parent, width, height, iff);
      break;
    case kToggle:
      element = new (MM_HERE) MenuToggle(parent, width, height, iff);
      break;
    case kTextEdit:
      element = new (MM_HERE) MenuTextEdit(parent, width, height, iff);
      break;
    case kTextVar:
      element = new (MM_HERE) MenuTextVar(parent, width, height, iff);
      break;
    case kVerticalSlider:
      element = new (MM_HERE) MenuVerticalSliderBar(parent, width, height, iff);
      break;
    default:
      break;
  }
  // Also reached for an unknown type: the form is left behind, null is returned, and loadChildren
  // goes on with the next block.
  iff->exitForm();
  return element;
}

// Called by the constructor, or later by MenuFileElement, whose constructor passes a null Iff
// first. The order matters: the name comes first so that later reports can use it, the rectangle
// before the children because they are given its size, and the shared resources before the
// children because these look them up while loading.
void MenuElement::load(Iff* iff) {
  if (iff == nullptr) return;
  if (menuload::enter(*iff, kNameChunk)) elementName = menuload::wholeString(*iff, kLoadMethod, nullptr);
  loadRectangle(*iff, builtWidth, builtHeight);
  if (menuload::enterForm(*iff, kSharedForm)) {
    loadShared(*iff);
    iff->exitForm();
  }
  if (menuload::enterForm(*iff, kChildrenForm)) {
    loadChildren(*iff);
    iff->exitForm();
  }
  // A gate setting from the file also sets gateFromFile, which keeps makeTabStopByDefault from
  // changing it. When both chunks are found, the second one wins.
  if (menuload::enter(*iff, kGateChunk)) {
    gateMode = kGateFileStop;
    gateFromFile = 1;
    iff->exitChunk();
  }
  if (menuload::enter(*iff, kGateNoneChunk)) {
    gateMode = kGateFileNone;
    gateFromFile = 1;
    iff->exitChunk();
  }
}

// Takes the first of three layouts that is found: two corners, a point with a size, or a point
// alone. With none of them the rectangle stays the whole parent area. The fields are set after
// every value has passed checkCoordinate, so a refused value leaves the old rectangle intact.
void MenuElement::loadRectangle(Iff& iff, int32_t width, int32_t height) {
  int32_t values[4] = {};
  if (menuload::record(iff, kRectChunk, 16, kLoadMethod, reportName())) {
    iff.readInt32Array(4, values);
    iff.exitChunk();
    for (int32_t value : values)
      if (!menuload::checkCoordinate(iff, value, kLoadMethod, reportName())) return;
    // Corners are taken as they stand; negative values do not count from the far edge in this
    // layout.
    x0 = values[0];
    y0 = values[1];
    x1 = values[2];
    y1 = values[3];
  } else if (menuload::record(iff, kPointSizeChunk, 16, kLoadMethod, reportName())) {
    iff.readInt32Array(4, values);
    iff.exitChunk();
    for (int32_t value : values)
      if (!menuload::checkCoordinate(iff, value, kLoadMethod, reportName())) return;
    const int32_t x = fromEdge(values[0], width);
    const int32_t y = fromEdge(values[1], height);
    // A negative size is measured against the parent's size. In a parent 640 wide, x 10 and width
    // -21 give w 619 and x1 629, which leaves 10 pixels free on both sides.
    const int32_t w = values[2] < 0 ? values[2] + width : values[2];
    const int32_t h = values[3] < 0 ? values[3] + height : values[3];
    x0 = x;
    y0 = y;
    x1 = x + w;
    y1 = y + h;
  } else if (menuload::record(iff, kPointChunk, 8, kLoadMethod, reportName())) {
    iff.readInt32Array(2, values);
    iff.exitChunk();
    for (int32_t i = 0; i < 2; ++i)
      if (!menuload::checkCoordinate(iff, values[i], kLoadMethod, reportName())) return;
    // Both corners fall on the same point, which then serves as the origin for the children.
    x0 = x1 = fromEdge(values[0], width);
    y0 = y1 = fromEdge(values[1], height);
  }
}

void MenuElement::loadShared(Iff& iff) {
  const int32_t blocks = iff.getCount(0, 0);
  for (int32_t i = 0; i < blocks; ++i) {
    // A block that yields no resource is passed over; the others keep their file order.
    if (MenuResource* resource = MenuResource::create(this, iff)) addResource(resource);
  }
}

void MenuElement::loadChildren(Iff& iff) {
  // The root has depth 0, so kMaxNesting is the greatest depth a child may have. The check bounds
  // the recursion, since every level of the file builds its children from inside a constructor.
  if (getDepth() + 1 > kMaxNesting) {
    menuload::fail(iff, kLoadMethod, reportName(), "elements nested deeper than %d", static_cast<int>(kMaxNesting));
    return;
  }
  const int32_t width = getWidth();
  const int32_t height = getHeight();
  const int32_t blocks = iff.getCount(0, 0);
  for (int32_t i = 0; i < blocks; ++i) {
    if (iff.enterChunk()) {
      // Only FORMs are elements; a chunk is passed over.
      iff.exitChunk();
      continue;
    }
    // The child knows its parent from the start and can look up shared resources while it loads,
    // but it joins the list after it is complete. Until then no event, update or search from above
    // reaches it.
    MenuElement* child =
        createHook != nullptr ? createHook(this, width, height, &iff) : create(this, width, height, &iff);
    if (child != nullptr) addChild(child);
  }
}

// Takes ownership. Appending keeps the file order, which is the order of updates and event ids and
// decides which of two resources with the same name is found.
void MenuElement::addResource(MenuResource* resource) {
  MenuResource** link = &resources;
  while (*link != nullptr) link = &(*link)->next;
  *link = resource;
}

// Takes ownership and appends, so later children are drawn after earlier ones. The child must not
// be in another element's list, as its nextSibling link is the list itself.
void MenuElement::addChild(MenuElement* child) {
  MenuElement** link = &firstChild;
  while (*link != nullptr) link = &(*link)->nextSibling;
  *link = child;
  child->parent = this;
}

void MenuElement::setRect(const Rect& rect) {
  x0 = rect.x0;
  y0 = rect.y0;
  x1 = rect.x1;
  y1 = rect.y1;
}

int32_t MenuElement::getChildCount() const {
  int32_t count = 0;
  for (const MenuElement* child = firstChild; child != nullptr; child = child->nextSibling) ++count;
  return count;
}

MenuElement* MenuElement::getChild(int32_t index) const {
  if (index < 0) return nullptr;
  // An index past the end runs off the list and gives null.
  MenuElement* child = firstChild;
  while (child != nullptr && index-- > 0) child = child->nextSibling;
  return child;
}

MenuElement* MenuElement::getRoot() {
  MenuElement* root = this;
  while (root->parent != nullptr) root = root->parent;
  return root;
}

int32_t MenuElement::getDepth() const {
  int32_t depth = 0;
  for (const MenuElement* up = parent; up != nullptr; up = up->parent) ++depth;
  return depth;
}

// Meant for the constructors of derived widgets, which run after load() has seen the gate chunks,
// so the file's choice stands.
void MenuElement::makeTabStopByDefault() {
  if (!gateFromFile) gateMode = kGateStop;
}

const char* MenuElement::reportName() const {
  return menuload::nameOf(elementName);
}

// Offers the event to every child, even after one has handled it, and merges the answers. A
// child's request for deletion counts as handled here and deletes nothing.
IoWinResult MenuElement::processEvent(IoWinEvent* event) {
  // Moves the mouse into this element's coordinates: with x0 at 100, a mouse at 130 reaches the
  // children as 30. The siblings get the same event object, so the shift has to be undone after
  // the loop.
  event->mouseX -= x0;
  event->mouseY -= y0;
  bool handled = false;
  for (MenuElement* child = firstChild; child != nullptr; child = child->nextSibling) {
    const IoWinResult result = child->processEvent(event);
    if (result == IWR_HANDLED || result == IWR_DELETE_STOP) handled = true;
  }
  event->mouseX += x0;
  event->mouseY += y0;

  // Limited to the root, so one key press makes one step however deep the tree is. It runs even
  // when a child has handled the key.
  if (parent == nullptr && event->type == IWE_KEY_DOWN && event->code == kTabKey) stepTabStop(shiftHeld());
  return handled ? IWR_HANDLED : IWR_PASS;
}

void MenuElement::stepTabStop(bool backward) {
  if (tabStopCount <= 0) return;
  // The table is rebuilt every frame and may have shrunk under the index.
  if (currentTabStop < 0 || currentTabStop >= tabStopCount) currentTabStop = tabStopCount - 1;
  if (backward) {
    currentTabStop = currentTabStop == 0 ? tabStopCount - 1 : currentTabStop - 1;
  } else {
    currentTabStop = currentTabStop + 1 >= tabStopCount ? 0 : currentTabStop + 1;
  }
  // Moving the mouse is what selects a stop, as the widgets go by the mouse position.
  Mouse::postMove(tabStops[currentTabStop].x, tabStops[currentTabStop].y);
}

// The root empties the tab stop table and the walk below refills it, so the table is complete once
// the root's update has returned. The root itself adds no stop. Resources are updated after the
// children.
IoWinResult MenuElement::update() {
  if (parent == nullptr) {
    tabStopCount = 0;
  } else if (gateMode == kGateStop || gateMode == kGateFileStop) {
    Rect screen;
    getScreenRect(&screen);
    // The middle of the element in screen coordinates, rounded down: 10 to 29 gives 19.
    addTabStop((screen.x0 + screen.x1) / 2, (screen.y0 + screen.y1) / 2);
  }
  bool handled = false;
  for (MenuElement* child = firstChild; child != nullptr; child = child->nextSibling) {
    const IoWinResult result = child->update();
    if (result == IWR_HANDLED || result == IWR_DELETE_STOP) handled = true;
  }
  for (MenuResource* resource = resources; resource != nullptr; resource = resource->next) resource->update();
  return handled ? IWR_HANDLED : IWR_PASS;
}

void MenuElement::draw() {
  drawAt(0, 0);
}

// x and y are the parent's corner on the screen. An element at 5 in a parent drawn at 100 passes
// 105 on to its children. The base class draws nothing of its own.
void MenuElement::drawAt(int32_t x, int32_t y) {
  for (MenuElement* child = firstChild; child != nullptr; child = child->nextSibling) child->drawAt(x + x0, y + y0);
}

// Searches this element first and then its parents, so a nearer resource hides one of the same
// kind and name further up. Resources without a name are not found.
MenuResource* MenuElement::findShared(int32_t kind, const char* resourceName) {
  if (resourceName == nullptr) return nullptr;
  for (MenuResource* resource = resources; resource != nullptr; resource = resource->next) {
    if (resource->kind == kind && resource->name != nullptr && std::strcmp(resource->name, resourceName) == 0)
      return resource;
  }
  return parent != nullptr ? parent->findShared(kind, resourceName) : nullptr;
}

// The id goes to the resources of this element and then to each parent in turn, with the source
// unchanged. Resources of siblings and children do not get it. The parent is called through its
// own sendEvent, so an override there sees ids from below.
void MenuElement::sendEvent(int32_t eventId, MenuElement* source) {
  for (MenuResource* resource = resources; resource != nullptr; resource = resource->next)
    resource->onEvent(eventId, source);
  if (parent != nullptr) parent->sendEvent(eventId, source);
}

void MenuElement::getScreenRect(Rect* out) const {
  Rect rect{x0, y0, x1, y1};
  // Both corners move by the same offsets, so the size is kept: 5 to 14 inside a parent at 100
  // under a root at 20 becomes 125 to 134.
  for (const MenuElement* up = parent; up != nullptr; up = up->parent) {
    rect.x0 += up->x0;
    rect.y0 += up->y0;
    rect.x1 += up->x0;
    rect.y1 += up->y0;
  }
  *out = rect;
}

// Keeps the root's table sorted from top to bottom and then from left to right, which is the order
// Tab follows. A point already present is dropped, and so is one that comes when the table is
// full.
void MenuElement::addTabStop(int32_t x, int32_t y) {
  MenuElement* root = getRoot();
  if (root->tabStops == nullptr || root->tabStopCount >= kTabStopCapacity) return;
  int32_t at = 0;
  // Finds the first stop that sorts after the new one. With (50,10) and (20,30) in the table,
  // (80,10) goes in between at index 1.
  while (at < root->tabStopCount) {
    const TabStop& stop = root->tabStops[at];
    if (stop.y == y && stop.x == x) return;
    if (stop.y > y || (stop.y == y && stop.x > x)) break;
    ++at;
  }
  // The ranges overlap, hence memmove. The capacity test above guarantees room for one more entry;
  // inserting at the end moves zero bytes.
  std::memmove(root->tabStops + at + 1, root->tabStops + at, sizeof(TabStop) * size_t(root->tabStopCount - at));
  root->tabStops[at] = TabStop{x, y};
  ++root->tabStopCount;
}

// Depth first, with the element itself before its children, so the first match in file order wins.
MenuElement* MenuElement::findByName(const char* wanted) {
  if (wanted == nullptr) return nullptr;
  if (elementName != nullptr && std::strcmp(elementName, wanted) == 0) return this;
  for (MenuElement* child = firstChild; child != nullptr; child = child->nextSibling)
    if (MenuElement* found = child->findByName(wanted)) return found;
  return nullptr;
}

Bitmap* MenuElement::findSharedBitmap(const char* resourceName) {
  // The cast relies on findShared having matched the kind; the lookups below depend on the same
  // rule.
  auto* resource = static_cast<MenuResourceBitmap*>(findShared(MenuResource::kBitmap, resourceName));
  return resource != nullptr ? resource->getBitmap() : nullptr;
}

Font* MenuElement::findSharedFont(const char* resourceName) {
  auto* resource = static_cast<MenuResourceFont*>(findShared(MenuResource::kFont, resourceName));
  return resource != nullptr ? resource->getFont() : nullptr;
}

MenuResourceInteger* MenuElement::findSharedInt(const char* resourceName) {
  return static_cast<MenuResourceInteger*>(findShared(MenuResource::kInteger, resourceName));
}

MenuResourceIntegerAnimation* MenuElement::findSharedIntAnimation(const char* resourceName) {
  return static_cast<MenuResourceIntegerAnimation*>(findShared(MenuResource::kIntegerAnimation, resourceName));
}

// --- MenuFileElement ---

MenuFileElement::MenuFileElement(const char* fileName)
    : MenuElement(nullptr, GL::getScreenWidth(), GL::getScreenHeight(), nullptr) {
  // The base constructor got a null Iff, so it set up the screen-sized rectangle and the tab stop
  // table without loading anything. The content is read here.
  Iff iff(FileName(FT_MENU, fileName).get(), 0);
  if (iff.seekForm(kElementForm, 0)) {
    load(&iff);
  } else {
    menuload::fail(iff, "MenuFileElement::MenuFileElement", fileName, "no FORM ELEM");
  }
  setName(fileName);
  // Pushed last, after the tree has been loaded.
  IoWinManager::push(this);
}

IoWinResult MenuFileElement::processEvent(IoWinEvent* event) {
  // Shutdown is answered before the children see it, with a request to delete this window.
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  MenuElement::processEvent(event);
  // The children's answer is ignored: apart from shutdown, every event counts as handled while the
  // menu is up.
  return IWR_HANDLED;
}

IoWinResult MenuFileElement::update() {
  // The children's result is dropped here too, so the answer is the same for an empty menu.
  MenuElement::update();
  return IWR_HANDLED;
}
