/*
 * Surrounds a camera with space dust and keeps one debug page shared by all cameras of this type.
 * The constructor puts the dust object in a list of its own and attaches that list; hideDust and
 * showDust detach and reattach it without remaking anything.
 */
#include "game/flight/DustCamera.h"

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/SpaceDust.h"
#include "platform/win95/DebugPage.h"

namespace {

constinit DebugPage* debugPage = nullptr;

}  // namespace

DustCamera::DustCamera(int32_t listCapacity, float dustDensity)
    : CStarCamera(listCapacity),
      dust(new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0)),
      dustList(new (MM_HERE) ObjectList(1, 0, false, false, "dust list")),
      density(dustDensity) {
  dust->setAppearance(new (MM_HERE) SpaceDust(this, density));
  dustList->insert(dust);
  addObjectList(dustList);
  dustShown = 1;
}

DustCamera::~DustCamera() {
  // After hideDust the list is already off the camera, so it is taken off here only while still
  // attached, and before it is deleted.
  if (dustShown == 1) removeObjectList(dustList);
  dustList->clear(true);
  delete dustList;
}

void DustCamera::setViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  dust->setAppearance(new (MM_HERE) SpaceDust(this, density));
  CStarCamera::setViewport(x0, y0, x1, y1);
}

void DustCamera::hideDust() {
  if (dustShown != 1) return;
  removeObjectList(dustList);
  dustShown -= 1;
}

void DustCamera::showDust() {
  if (dustShown != 0) return;
  addObjectList(dustList);
  dustShown += 1;
}

void DustCamera::install() {
  if (debugPage != nullptr) return;
  debugPage = DebugPage::create(DebugPage::freeId(), kPageWidth, kPageHeight);
  DebugPage::clear(debugPage);
  DebugPage::printf(debugPage, "%s", kPageTitle);
}

void DustCamera::remove() {
  DebugPage::destroy(debugPage);
  // Cleared so that the next install makes a page again.
  debugPage = nullptr;
}

DebugPage* DustCamera::getDebugPage() { return debugPage; }
