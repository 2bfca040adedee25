#include "game/frontend/Cockpit.h"

#include <cstring>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/ObjectList.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceControl.h"

namespace {

constexpr int32_t kGroupMask = 0xf;

// The values each group of the display mode takes: 1 to 4, 16 to 64 and
// 256 to 2048.
struct DisplayGroup {
  int32_t low;
  int32_t high;
};
constexpr DisplayGroup kDisplayGroups[] = {{1, 4}, {16, 64}, {256, 2048}};

// The group (0 to 2) a display-mode value replaces, -1 for none.
int32_t displayGroup(int32_t value) {
  for (int32_t group = 0; group < 3; ++group) {
    if (value >= kDisplayGroups[group].low && value <= kDisplayGroups[group].high) return group;
  }
  return -1;
}

}  // namespace

Cockpit::Cockpit(Ship* playerShip, int32_t listCapacity, int32_t cameraListCapacity, const char* name)
    : DustCamera(cameraListCapacity, 1.0f), ship(static_cast<Object*>(playerShip)) {
  // The ship is the pilot's seat: this view never draws it.
  setIgnoredObject(playerShip);
  messages = new (MM_HERE) ControlMessageQueue(kQueueCapacity);
  objectListCapacity = listCapacity > 0 ? listCapacity : 0;
  objectLists = new (MM_HERE) ObjectList*[size_t(objectListCapacity > 0 ? objectListCapacity : 1)]();
  structure = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  structureList = new (MM_HERE) ObjectList(1, 0, false, false, "cockpit structure");
  innerCamera = new (MM_HERE) Camera(kInnerCameraLists);
  innerCamera->addObjectList(structureList);
  if (name != nullptr) {
    const size_t length = std::strlen(name);
    cockpitName = new (MM_HERE) char[length + 1];
    std::memcpy(cockpitName, name, length + 1);
  }
  structureList->insert(structure);
  gaugesShown = 1;
  structureShown = 1;
}

Cockpit::~Cockpit() {
  delete[] objectLists;
  structureList->remove(structure, false, false);
  delete structure;
  innerCamera->removeObjectList(structureList);
  delete structureList;
  delete innerCamera;
  delete messages;
  delete[] cockpitName;
  ship.set(nullptr);
}

Ship* Cockpit::getShip() const { return static_cast<Ship*>(static_cast<Object*>(ship.get())); }

void Cockpit::activate() { CStarCamera::activate(); }

void Cockpit::deactivate() { Object::deactivate(); }

void Cockpit::setViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  DustCamera::setViewport(x0, y0, x1, y1);
  innerCamera->setViewport(x0, y0, x1, y1);
}

void Cockpit::takeControlMessages(bool copy) {
  Ship* owner = getShip();
  SpaceControl* control = owner != nullptr ? owner->getSpaceControl() : nullptr;
  if (control == nullptr) {
    messages->mark();
    messages->consume();
    return;
  }
  ControlMessageQueue& controls = control->getFirstQueue();
  if (copy) {
    messages->copyFrom(controls);
    return;
  }
  // Only a drawn frame empties the queue, and steps run without one (a
  // covered screen, the frames skipped after a jump): what no frame showed
  // makes room rather than overflowing the queue, which is fatal.
  const int32_t capacity = messages->getCapacity();
  const int32_t waiting = (messages->getWriteIndex() - messages->getReadIndex() + capacity) % capacity;
  int32_t incoming = 0;
  for (controls.rewind(); !controls.atEnd(); controls.next()) incoming += 1;
  if (waiting + incoming >= capacity) {
    messages->mark();
    messages->consume();
  }
  messages->appendFrom(controls);
  messages->mark();
}

bool Cockpit::alter(float dt) {
  clock += dt;
  takeControlMessages(false);
  return Object::alter(dt);
}

bool Cockpit::inactiveAlter(float dt) {
  clock += dt;
  takeControlMessages(true);
  return Object::inactiveAlter(dt);
}

bool Cockpit::render(bool flag) {
  Ship* owner = getShip();
  if (owner == nullptr) return false;
  messages->mark();
  localTransform() = owner->getWorld();
  updateWorldTransform();
  innerCamera->localTransform() = owner->getWorld();
  innerCamera->updateWorldTransform();
  if (gaugesShown != 0 && structureShown != 0) {
    structure->localTransform() = owner->getWorld();
    structure->updateWorldTransform();
    structure->moveBy(structureOffset);
  }
  const bool drawn = CStarCamera::render(flag);
  // The struts over the world; a cockpit without a structure appearance
  // has nothing to draw there.
  if (gaugesShown != 0 && structureShown != 0 && structure->getAppearance() != nullptr) innerCamera->render(true);
  clock = 0.0f;
  drawMessage();
  messages->consume();
  return drawn;
}

bool Cockpit::showAll() {
  if (structureShown == 0) structureList->insert(structure);
  gaugesShown = 1;
  structureShown = 1;
  return true;
}

void Cockpit::hideGauges() { gaugesShown = 0; }

void Cockpit::hideStructure() {
  if (structureShown != 0) structureList->remove(structure, false, false);
  structureShown = 0;
}

void Cockpit::setDisplayMode(int32_t value) {
  if (value == kRestoreDisplayMode) {
    displayMode = kDefaultDisplayMode;
    return;
  }
  const int32_t group = displayGroup(value);
  if (group < 0) return;
  displayMode = (displayMode & ~(kGroupMask << (group * 4))) | value;
}

void Cockpit::addObjectList(ObjectList* list) {
  if (list == nullptr || objectListCount >= objectListCapacity) return;
  int32_t at = 0;
  while (at < objectListCount && objectLists[at]->getSortKey() < list->getSortKey()) ++at;
  for (int32_t i = objectListCount; i > at; --i) objectLists[i] = objectLists[i - 1];
  objectLists[at] = list;
  objectListCount += 1;
}

ObjectList* Cockpit::getObjectList(int32_t index) const {
  return index >= 0 && index < objectListCount ? objectLists[index] : nullptr;
}

void Cockpit::addCameraObjectList(ObjectList* list) {
  if (list != nullptr) innerCamera->addObjectList(list);
}
