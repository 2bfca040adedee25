/*
 * Holds the queued objects in one fixed array and walks it once for each pass of the world step.
 * The first count slots are in use and add lets no null in, so the passes use entries unchecked.
 * The queue does not own its objects and keeps plain pointers, so an object has to be removed
 * before it is destroyed.
 */
#include "game/flight/AIQ.h"

#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/ObjectList.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/SpaceObject.h"

namespace {

// Null both for an object without a control and for a control of another kind, as dynamic_cast
// passes null through.
SpaceControl* spaceControlOf(Object* object) { return dynamic_cast<SpaceControl*>(object->getControl()); }

}  // namespace

AIQ::AIQ() {
  entries = static_cast<Object**>(MemoryManager::alloc(sizeof(Object*) * kCapacity, MM_HERE));
  // If the allocation failed, add refuses every object, count stays 0 and the passes do nothing.
  if (entries != nullptr) std::memset(static_cast<void*>(entries), 0, sizeof(Object*) * kCapacity);
}

AIQ::~AIQ() {
  MemoryManager::free(entries);
  entries = nullptr;
  count = 0;
}

int32_t AIQ::indexOf(const Object* object) const {
  for (int32_t i = 0; i < count; ++i) {
    if (entries[i] == object) return i;
  }
  return -1;
}

bool AIQ::add(Object* object) {
  if (object == nullptr || entries == nullptr) return false;
  if (count >= kCapacity) {
    Warning("AIQ::add - the AI queue is full (%d objects); %s is not added\n", kCapacity,
            object->getName() != nullptr ? object->getName() : "(unnamed)");
    return false;
  }
  entries[count++] = object;
  return true;
}

void AIQ::removeFromAIQ(Object* object) {
  const int32_t index = indexOf(object);
  if (index < 0) {
    Fatal("AIQ::removeFromAIQ remove called on control not in list.");
    return;
  }
  count -= 1;
  // Removing B from A, B, C, D leaves A, D, C. When the entry is itself the last one, it is copied
  // onto itself and then cleared.
  entries[index] = entries[count];
  entries[count] = nullptr;
}

void AIQ::think(float dt) {
  for (int32_t i = 0; i < count; ++i) entries[i]->notifyControl(dt);
}

void AIQ::process(float dt, ObjectList* missiles) {
  if (missiles != nullptr) {
    // Threats are entered before any control's process runs, so each control decides with this
    // step's missiles already listed.
    for (int32_t i = 0; i < missiles->getCount(); ++i) {
      Object* object = missiles->get(i);
      if (object->getObjectType() != OBJECT_MISSILE) continue;
      SpaceObject* missile = SpaceObject::from(object);
      if (missile == nullptr) continue;
      SpaceObject* target = missile->getTarget().getTarget();
      if (target == nullptr) continue;
      if (SpaceControl* control = spaceControlOf(target)) control->addThreat(missile);
    }
  }
  // An entry's process may take entries out (the last one then moves into
  // the removed one's place); the count is read each turn.
  for (int32_t i = 0; i < count; ++i) {
    Object* object = entries[i];
    if (Control* control = object->getControl()) control->process();
    // If process removed this object, the slot now holds another one or lies past count. The test
    // compares pointers only and reads nothing through object.
    if (i < count && entries[i] == object) object->beginFrame(dt);
  }
}

void AIQ::endStep() {
  for (int32_t i = 0; i < count; ++i) {
    if (SpaceControl* control = spaceControlOf(entries[i])) control->endStep();
  }
}

void AIQ::applySteering() {
  for (int32_t i = 0; i < count; ++i) {
    if (Control* control = entries[i]->getControl()) control->applySteering();
  }
}
