/*
 * Builds an array of named transforms from an open FORM, finds entries by name and gives the
 * appearance code hooks to create, share and drop such lists. A new list has no references;
 * loadList takes none, so a holder must add its own before releasing. count covers only
 * constructed entries, which lets the search, the drawing and the destructor work on a list whose
 * reading stopped early.
 */
#include "game/flight/HardpointList.h"

#include <cstring>
#include <new>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Vector.h"

namespace {

constexpr int32_t kLocationRoom = 256;

HardpointList* loadList(Iff& iff) { return new (MM_HERE) HardpointList(iff); }
void addListReference(HardpointList* list) { list->referenceCount += 1; }
void releaseList(HardpointList* list) {
  list->referenceCount -= 1;
  if (list->referenceCount <= 0) delete list;
}

constexpr Appearance::HardpointHooks kHooks{loadList, addListReference, releaseList};

void failAt(const Iff& iff, const char* what, int32_t index) {
  char location[kLocationRoom];
  Fatal("HardpointList::HardpointList - (DB) hardpoint %d: %s (%s)", index, what,
        iff.describeLocation(location, kLocationRoom));
}

}  // namespace

HardpointList::HardpointList(Iff& iff) {
  const int32_t blocks = iff.getCount(0, 0);
  if (blocks <= 0) return;
  // Raw memory for all blocks; each entry is constructed in the loop only once its chunk has
  // passed the checks.
  hardpoints = static_cast<Hardpoint*>(MemoryManager::alloc(sizeof(Hardpoint) * size_t(blocks), MM_HERE));
  if (hardpoints == nullptr) {
    Fatal("HardpointList::HardpointList - no memory for %d hardpoints", blocks);
    return;
  }
  for (int32_t i = 0; i < blocks; ++i) {
    if (!iff.enterChunk()) {
      failAt(iff, "a FORM where its chunk belongs", i);
      return;
    }
    // The transform and at least the name's NUL.
    if (iff.getChunkLength() <= Iff::kTransformSize) {
      failAt(iff, "shorter than a transform and a name", i);
      iff.exitChunk();
      return;
    }
    Hardpoint* point = new (&hardpoints[i]) Hardpoint;
    iff.readTransformArray(1, &point->transform);
    point->name = iff.readString(nullptr);
    iff.exitChunk();
    // Raised before the name is tested, so an entry without a name still counts; find passes over
    // it.
    ++count;
    if (point->name == nullptr) return;
  }
}

HardpointList::~HardpointList() {
  // Each name is an allocation of its own, so the names go before the array that points to them.
  for (int32_t i = 0; i < count; ++i) MemoryManager::free(hardpoints[i].name);
  MemoryManager::free(hardpoints);
}

bool HardpointList::find(const char* wanted, int32_t* index) const {
  if (wanted == nullptr) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (hardpoints[i].name != nullptr && std::strcmp(hardpoints[i].name, wanted) == 0) {
      if (index != nullptr) *index = i;
      return true;
    }
  }
  return false;
}

void HardpointList::drawDebug() const {
  if (!GL::in3d) {
    GL::failMode();
    return;
  }
  GL* gl = GL::current();
  if (gl == nullptr) return;
  const uint16_t colors[3] = {GL::colorRed, GL::colorGreen, GL::colorBlue};
  for (int32_t i = 0; i < count; ++i) {
    const float* m = hardpoints[i].transform.m;
    const Vector position(m[3], m[7], m[11]);
    for (int32_t axis = 0; axis < 3; ++axis) {
      // The rotation is stored by rows, so axis 1 takes its column from m[1], m[5] and m[9].
      const Vector end = position + Vector(m[axis], m[4 + axis], m[8 + axis]);
      gl->drawLine3d(&position, &end, colors[axis]);
    }
  }
}

void HardpointList::installHooks() { Appearance::setHardpointHooks(&kHooks); }
