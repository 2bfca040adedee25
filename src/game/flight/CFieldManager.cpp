/*
 * Keeps the rocks of a flight as light records in a cubic grid and turns one into a world object
 * only when something comes within touching distance. Installing reads the kinds from an IFF file
 * and builds a fixed set of proxies; createFieldItem then files records by cell. update takes the
 * records an object reaches out of the grid and hands them to the world, and releaseObject writes
 * such an object back as a record. render poses the proxies on records near the camera and leaves
 * them in the visible list. These steps share one State and do nothing until install has
 * succeeded.
 */
#include "game/flight/CFieldManager.h"

#include <cmath>
#include <new>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Vector.h"
#include "game/flight/FieldItem.h"
#include "game/flight/FieldObject.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr uint32_t kFieldForm = iffTag("FLDM");
constexpr uint32_t kGridChunk = iffTag("GRID");
constexpr uint32_t kObjectForm = iffTag("FOBJ");
constexpr uint32_t kKindChunk = iffTag("APPR");
constexpr int32_t kLocationRoom = 256;
constexpr float kDegrees = 0.017453292f;
constexpr int32_t kAngleRange = 90;
constexpr int32_t kAngleOffset = 45;
// The collision pass tests the missile list, so a promoted rock that collides has to join it.
constexpr int32_t kCollidingList = SpaceflightWorld::kMissiles;
constexpr int32_t kQuietList = SpaceflightWorld::kEffects;

// Each cell is the head of a singly linked list of records. The free list holds the proxies for
// the whole installed time; the visible list only borrows some of them between two render calls.
struct State {
  bool installed = false;
  CFieldManager::Kind* kinds = nullptr;
  int32_t kindCount = 0;
  FieldItem* cells[CFieldManager::kCellCount] = {};
  int32_t itemCount = 0;
  ObjectList* visible = nullptr;
  ObjectList* freeList = nullptr;
};

constinit State state{};
// Seeded once per program, not per flight.
constinit RandomGenerator fieldRandom{1};

// Named functions rather than inline ones, because remove compares their addresses to see whether
// an installed hook is still this module's.
void releaseHook(FieldObject* object) { CFieldManager::releaseObject(object); }
void updateHook(ObjectList& list) { CFieldManager::update(list); }
bool returnHook(Object* object) { return CFieldManager::returnObject(object); }

void freeKinds() {
  for (int32_t i = 0; i < state.kindCount; ++i) {
    MemoryManager::free(state.kinds[i].name);
    Appearance::release(state.kinds[i].appearance);
  }
  delete[] state.kinds;
  state.kinds = nullptr;
  state.kindCount = 0;
}

// The head moves on before its record is deleted, so a cell never points at freed memory and all
// cells end up null.
void freeRecords() {
  for (FieldItem*& head : state.cells) {
    while (head != nullptr) {
      FieldItem* item = head;
      head = item->next;
      delete item;
    }
  }
  state.itemCount = 0;
}

// Inserts at the head, so a walk meets the newest record first. The cell is not checked here:
// callers must have refused -1 already.
void link(FieldItem* item, int32_t cell) {
  item->next = state.cells[cell];
  state.cells[cell] = item;
  ++state.itemCount;
}

float distanceSquared(const Vector& a, const Vector& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// The translation is the last column of the 3 x 4 matrix, hence elements 3, 7 and 11.
Vector positionOf(const Xform& transform) { return Vector(transform.m[3], transform.m[7], transform.m[11]); }

// Returns false so that a reader can report and leave in one statement. The callers still need
// that result, because Fatal may return.
bool fail(Iff& iff, const char* what) {
  char location[kLocationRoom];
  Fatal("CFieldManager::install - %s (%s)\n", what, iff.describeLocation(location, kLocationRoom));
  return false;
}

// The reads follow the field order of the chunk and cannot be rearranged. The appearance is loaded
// once per kind, after its name and scale have passed the checks; records share the pointer, and
// freeKinds releases it.
bool readKind(Iff& iff, CFieldManager::Kind& kind) {
  if (iff.getCurrentTag() != kKindChunk || !iff.enterChunk()) return fail(iff, "no CHUNK APPR");
  kind.mass = float(iff.readInt32());
  kind.hitPoints = float(iff.readInt32());
  kind.third = float(iff.readInt32());
  kind.name = iff.readString(nullptr);
  if (kind.name == nullptr) return false;
  kind.scale = iff.readFloat();
  kind.collides = iff.readInt32() != 0 ? 1 : 0;
  kind.share = iff.readFloat();
  if (!std::isfinite(kind.scale) || !(kind.scale > 0.0f)) return fail(iff, "a scale that is not above 0");
  if (!std::isfinite(kind.share) || kind.share < 0.0f) return fail(iff, "a share that is below 0");
  if (!TreeFile::exists(FileName(FT_MESH, kind.name).get())) return fail(iff, "an appearance that does not exist");
  kind.appearance = Appearance::loadNamed(kind.name, kind.scale, true);
  kind.count = 0;
  iff.exitChunk();
  return true;
}

bool readKinds(Iff& iff) {
  if (iff.getCurrentTag() != kFieldForm || !iff.enterForm()) return fail(iff, "no FORM FLDM");
  if (iff.getCurrentTag() != kGridChunk || !iff.enterChunk()) return fail(iff, "no CHUNK GRID");
  // The grid's size and extent are fixed; the two numbers are only read.
  iff.readInt32();
  iff.readInt32();
  iff.exitChunk();
  if (iff.getCurrentTag() != kObjectForm || !iff.enterForm()) return fail(iff, "no FORM FOBJ");
  const int32_t count = iff.getCount(0, 0);
  state.kinds = new (MM_HERE) CFieldManager::Kind[size_t(count > 0 ? count : 1)];
  for (int32_t i = 0; i < count; ++i) {
    // Raised before the kind is read, so that after a failure freeKinds also covers the kind that
    // was only half read, whose name may already be allocated.
    state.kindCount = i + 1;
    if (!readKind(iff, state.kinds[i])) return false;
  }
  // The draw reaches 99.9: summed as the draw sums them, the shares must
  // reach it, or the walk would run past the last kind in flight.
  float sum = 0.0f;
  for (int32_t i = 0; i < state.kindCount; ++i) sum += state.kinds[i].share;
  if (state.kindCount > 0 && !(sum >= float(CFieldManager::kDrawRange - 1) * CFieldManager::kDrawStep))
    return fail(iff, "shares in dsrc\\space\\fieldmgr.xmf do not reach 100");
  iff.exitForm();
  iff.exitForm();
  return true;
}

}  // namespace

void CFieldManager::install() {
  Iff iff(FileName(FT_SPACE, kFileName).get(), 0);
  install(iff);
}

bool CFieldManager::install(Iff& iff) {
  // Makes a second install start from an empty grid; it returns at once when nothing is installed.
  remove();
  FieldItem::installPool();
  FieldObject::installPool();
  if (!readKinds(iff)) {
    // Only after a fatal report that returned: nothing half-read stays.
    freeKinds();
    FieldItem::removePool();
    if (FieldObject::poolUsedCount() == 0) FieldObject::removePool();
    return false;
  }
  state.visible = new (MM_HERE) ObjectList(kProxyCount, 0, true, true);
  state.freeList = new (MM_HERE) ObjectList(kProxyCount, 0, true, true);
  state.itemCount = 0;
  // Set before the proxies are made, because remove does nothing without it and has to clean up if
  // a proxy cannot be created.
  state.installed = true;
  for (int32_t i = 0; i < kProxyCount; ++i) {
    auto* proxy = new FieldObject(true, false);
    // Null only after the pool's fatal report returned.
    if (proxy == nullptr) {
      remove();
      return false;
    }
    state.freeList->insert(proxy);
  }
  FlightHooks::services().fieldUpdate = updateHook;
  FlightHooks::services().fieldReturn = returnHook;
  FieldObject::setReleaseHook(releaseHook);
  return true;
}

void CFieldManager::remove() {
  if (!state.installed) return;
  // A hook that someone else has put in since then is left alone.
  if (FlightHooks::services().fieldUpdate == updateHook) FlightHooks::services().fieldUpdate = nullptr;
  if (FlightHooks::services().fieldReturn == returnHook) FlightHooks::services().fieldReturn = nullptr;
  // Cleared before the lists are torn down: installed stays true until the end, so a release
  // arriving meanwhile would still file a new record.
  FieldObject::setReleaseHook(nullptr);
  freeKinds();
  freeRecords();
  // The visible proxies are the same objects the free list holds. This list is emptied without
  // deleting them, and the free list then deletes each one once.
  state.visible->clear(false);
  delete state.visible;
  state.visible = nullptr;
  state.freeList->clear(true);
  delete state.freeList;
  state.freeList = nullptr;
  FieldItem::removePool();
  // Rocks still flying keep their blocks; the pool goes with the last.
  if (FieldObject::poolUsedCount() == 0) FieldObject::removePool();
  state.installed = false;
}

bool CFieldManager::isInstalled() { return state.installed; }

// Maps -kExtent up to kExtent onto the cells below the last one; the last cell takes kExtent and
// beyond, and anything below -kExtent falls into cell 0. Values that are not finite give -1, since
// NaN would pass both comparisons and its conversion to an integer is undefined.
int32_t CFieldManager::cellOf(float c) {
  if (!std::isfinite(c)) return -1;
  if (c >= kExtent) return kCellsPerAxis - 1;
  if (c < -kExtent) return 0;
  return int32_t((c + kExtent) * float(kCellsPerAxis - 1) / (2.0f * kExtent));
}

// x varies slowest and z fastest. countCell and render work out the same index by hand, so a
// change of layout must reach all three.
int32_t CFieldManager::cellIndex(const Vector& position) {
  const int32_t x = cellOf(position.x);
  const int32_t y = cellOf(position.y);
  const int32_t z = cellOf(position.z);
  if (x < 0 || y < 0 || z < 0) return -1;
  return (x * kCellsPerAxis + y) * kCellsPerAxis + z;
}

FieldItem* CFieldManager::firstInCell(int32_t index) {
  return index >= 0 && index < kCellCount ? state.cells[index] : nullptr;
}

int32_t CFieldManager::countCell(int32_t x, int32_t y, int32_t z) {
  if (x < 0 || x >= kCellsPerAxis || y < 0 || y >= kCellsPerAxis || z < 0 || z >= kCellsPerAxis) return 0;
  int32_t count = 0;
  for (FieldItem* item = state.cells[(x * kCellsPerAxis + y) * kCellsPerAxis + z]; item != nullptr; item = item->next)
    ++count;
  return count;
}

int32_t CFieldManager::getItemCount() { return state.itemCount; }

int32_t CFieldManager::getKindCount() { return state.kindCount; }

const CFieldManager::Kind* CFieldManager::getKind(int32_t index) {
  return index >= 0 && index < state.kindCount ? &state.kinds[index] : nullptr;
}

// Callers share the sequence that picks kinds and angles, so drawing from it changes the rocks
// created afterwards.
RandomGenerator& CFieldManager::generator() { return fieldRandom; }

// Null while not installed. The contents hold until the next render, which empties the list and
// poses the same proxies again.
ObjectList* CFieldManager::getVisibleList() { return state.visible; }

// Walks the running sum of the shares and takes the first kind that reaches the draw. With shares
// 60 and 40, a draw of 60 gives kind 0 and 60.1 gives kind 1.
int32_t CFieldManager::kindForDraw(float r) {
  if (state.kindCount <= 0) {
    Fatal("CFieldManager::chooseFieldItemIndex - no field item kinds\n");
    return -1;
  }
  if (r == 0.0f) return 0;
  float sum = 0.0f;
  for (int32_t i = 0; i < state.kindCount; ++i) {
    sum += state.kinds[i].share;
    if (sum >= r) return i;
  }
  Fatal("CFieldManager::chooseFieldItemIndex - percentages in dsrc\\space\\fieldmgr.xmf are incorrect\n");
  return -1;
}

int32_t CFieldManager::chooseFieldItemIndex() { return kindForDraw(float(fieldRandom.next() % kDrawRange) * kDrawStep); }

// Compares squares to avoid a root, and touching counts as occupied: radii 3 and 4 at distance 7
// give 49 >= 49. Only records of the position's own cell are looked at. A position without a cell
// counts as occupied, so nothing is placed there.
bool CFieldManager::isOccupied(const Vector& position, float radius) {
  const int32_t cell = cellIndex(position);
  if (cell < 0) return true;
  for (FieldItem* item = state.cells[cell]; item != nullptr; item = item->next) {
    const float reach = item->getRadius() + radius;
    if (reach * reach >= distanceSquared(positionOf(item->transform), position)) return true;
  }
  return false;
}

bool CFieldManager::createFieldItem(const Vector& position) {
  if (!state.installed) return false;
  const int32_t cell = cellIndex(position);
  if (cell < 0) return false;
  // Drawn before the place is tested, so a refused position still uses up one random number, while
  // an accepted one uses four. The later sequence therefore depends on the refusals too.
  const int32_t index = chooseFieldItemIndex();
  if (index < 0) return false;
  Kind& kind = state.kinds[index];
  // A temporary on the stack, so the radius of the kind can be measured without taking a block
  // from the record pool.
  FieldItem probe;
  probe.appearance = kind.appearance;
  const float radius = probe.getRadius();
  if (isOccupied(position, radius)) return false;
  auto* item = new FieldItem;
  // Null only after the pool's fatal report returned.
  if (item == nullptr) return false;
  item->appearance = kind.appearance;
  item->mass = kind.mass;
  item->hitPoints = kind.hitPoints;
  item->collides = kind.collides;
  float angles[3];
  // The same three angles set the starting orientation and, further down, the spin.
  for (float& angle : angles) angle = float(fieldRandom.next() % kAngleRange - kAngleOffset) * kDegrees;
  item->transform = Xform();
  item->transform.rotateY(angles[0]);
  item->transform.rotateX(angles[1]);
  item->transform.rotateZ(angles[2]);
  item->transform.m[3] = position.x;
  item->transform.m[7] = position.y;
  item->transform.m[11] = position.z;
  // Large rocks turn slowly; a kind without size does not turn at all.
  if (radius > 0.0f) {
    // An angle of 30 degrees on a rock of radius 10 becomes a turn of 3 degrees per drawn frame.
    item->spinYaw = angles[0] / radius;
    item->spinPitch = angles[1] / radius;
    item->spinRoll = angles[2] / radius;
  }
  link(item, cell);
  // Counts the records created of this kind; promotion and release leave it unchanged.
  ++kind.count;
  return true;
}

namespace {

// The record as a managed field object in the world; false (the record
// stays) when the world or the pool has no room for it.
bool promote(const FieldItem& item) {
  const int32_t list = item.collides ? kCollidingList : kQuietList;
  // Asked first because running out of pool blocks is a fatal report, whereas a full world or pool
  // should just leave the record waiting for a later update.
  if (!FieldObject::hasRoom() || !SpaceflightWorld::hasRoom(list, false)) return false;
  auto* object = new FieldObject(true, false);
  if (object == nullptr) return false;
  object->localTransform() = item.transform;
  object->updateWorldTransform();
  object->setAppearance(item.appearance);
  object->setMass(item.mass);
  // A record holds hit points as a fraction of the maximum, the reverse of the division in
  // releaseObject: 0.25 with a maximum of 200 gives 50.
  object->hitPoints = item.hitPoints * object->maxHitPoints;
  object->setFlag(SpaceObject::kFlagCollides, item.collides);
  object->setSpin(item.spinYaw, item.spinPitch, item.spinRoll);
  object->yaw(item.spinYaw);
  object->pitch(item.spinPitch);
  object->roll(item.spinRoll);
  object->setDamped(true);
  if (!SpaceflightWorld::addObject(object, list)) {
    delete object;
    return false;
  }
  return true;
}

}  // namespace

void CFieldManager::update(ObjectList& list) {
  if (!state.installed || state.itemCount == 0) return;
  // The count is read each time: rocks promoted into this list are
  // themselves checked against their neighbours.
  for (int32_t i = 0; i < list.getCount(); ++i) {
    Object* object = list.get(i);
    Vector position;
    object->getWorld().getPosition(position);
    const int32_t cell = cellIndex(position);
    if (cell < 0) continue;
    // fmax also turns a NaN radius into 0, so the reach is then that of the record alone.
    const float radius = std::fmax(object->getRadius(), 0.0f);
    // Points at the link that leads to the current record, so the head and a middle record are
    // unlinked alike. After a removal the link already names the next record and must not be
    // advanced.
    FieldItem** at = &state.cells[cell];
    while (*at != nullptr) {
      FieldItem* item = *at;
      const float reach = item->getRadius() + radius;
      // promote comes last because it changes the world; it runs only for records in reach, and
      // when it fails the record stays linked.
      if (reach * reach >= distanceSquared(positionOf(item->transform), position) && promote(*item)) {
        *at = item->next;
        delete item;
        --state.itemCount;
        continue;
      }
      at = &item->next;
    }
  }
}

// Copies the object into a record and leaves the object itself to the caller. Nothing is filed
// when it has no hit points left, no valid cell or no free record block.
void CFieldManager::releaseObject(SpaceObject* object) {
  if (!state.installed || object == nullptr) return;
  // A destroyed rock stays destroyed.
  if (!(object->hitPoints > 0.0f)) return;
  const Xform& world = object->getWorld();
  const int32_t cell = cellIndex(positionOf(world));
  if (cell < 0 || !FieldItem::hasRoom()) return;
  auto* item = new FieldItem;
  if (item == nullptr) return;
  item->appearance = object->getAppearance();
  item->mass = object->getMass();
  item->hitPoints = object->maxHitPoints > 0.0f ? object->hitPoints / object->maxHitPoints : 0.0f;
  // Only field objects carry a spin to copy, and the cast is valid only for them.
  if (object->getObjectType() == OBJECT_FIELD) {
    auto* field = static_cast<FieldObject*>(object);
    item->spinYaw = field->getSpinYaw();
    item->spinPitch = field->getSpinPitch();
    item->spinRoll = field->getSpinRoll();
  }
  item->transform = world;
  item->collides = object->getFlag(SpaceObject::kFlagCollides) != 0 ? 1 : 0;
  link(item, cell);
}

bool CFieldManager::returnObject(Object* object) {
  if (!state.installed || object == nullptr || object->getObjectType() != OBJECT_FIELD) return false;
  auto* field = static_cast<FieldObject*>(object);
  if (!field->isManaged()) return false;
  // releaseObject returns nothing, so a changed record count is the sign that it filed one. False
  // tells the caller that no record was made.
  const int32_t before = state.itemCount;
  releaseObject(field);
  return state.itemCount != before;
}

void CFieldManager::render(Camera* camera) {
  if (!state.installed || camera == nullptr) return;
  // Emptied before the eye is checked, so a camera position that is not finite shows no rocks
  // instead of the last frame's.
  state.visible->clear(false);
  Vector eye;
  camera->getWorld().getPosition(eye);
  const int32_t cx = cellOf(eye.x);
  const int32_t cy = cellOf(eye.y);
  const int32_t cz = cellOf(eye.z);
  if (cx < 0 || cy < 0 || cz < 0) return;
  const float far = camera->getFar();
  const float farSquared = far * far;
  int32_t used = 0;
  // Visits the eye's cell and its neighbours, 27 at most and fewer at the grid's border. A rock
  // farther off is not drawn, even within the far distance.
  for (int32_t x = cx - 1; x <= cx + 1; ++x) {
    for (int32_t y = cy - 1; y <= cy + 1; ++y) {
      for (int32_t z = cz - 1; z <= cz + 1; ++z) {
        if (x < 0 || x >= kCellsPerAxis || y < 0 || y >= kCellsPerAxis || z < 0 || z >= kCellsPerAxis) continue;
        for (FieldItem* item = state.cells[(x * kCellsPerAxis + y) * kCellsPerAxis + z]; item != nullptr;
             item = item->next) {
          // Each drawn record needs its own proxy. Once they run out the rest are skipped for this
          // frame and do not spin either; lower cell indices are served first.
          if (used >= kProxyCount) return;
          const Vector position = positionOf(item->transform);
          if (!(distanceSquared(position, eye) < farSquared)) continue;
          if (!camera->sphereInFrustum(position, item->getRadius(), Camera::kAllPlanes)) continue;
          // Records spin only while they are drawn.
          item->transform.rotateY(item->spinYaw);
          item->transform.rotateX(item->spinPitch);
          item->transform.rotateZ(item->spinRoll);
          // Proxies are taken from index 0 upwards and stay in the free list, so the next call can
          // reuse them without handing any back.
          Object* proxy = state.freeList->get(used++);
          proxy->localTransform() = item->transform;
          proxy->updateWorldTransform();
          proxy->setAppearance(item->appearance);
          state.visible->insert(proxy);
        }
      }
    }
  }
}
