/*
 * Keeps a table of debris sets, one linked list per object type, and scatters the matching set
 * when an object dies. install reads and checks the sets, makes the field-object pool and then
 * sets the hook through which spawn is reached. Because names and explosion types are checked on
 * reading, spawn looks up a set and builds its pieces without checking them again. The sets own
 * their names and appearance references until uninstall or a failed install frees them.
 */
#include "game/flight/Debris.h"

#include <cmath>
#include <new>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/Random.h"
#include "game/flight/ExplodingObject.h"
#include "game/flight/ExplosionType.h"
#include "game/flight/FieldObject.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr uint32_t kListForm = iffTag("LIST");
constexpr uint32_t kVersionChunk = iffTag("VERI");
constexpr uint32_t kObjectChunk = iffTag("DOBJ");
constexpr int32_t kLocationRoom = 256;
constexpr float kDegrees = 0.017453292f;

// A node of a slot's list; it owns its pieces, and freeSlots deletes both.
struct DebrisSet {
  DebrisSet* next;
  DebrisList* pieces;
  int32_t key;
};

constinit DebrisSet* slots[Debris::kSlotCount] = {};
constinit bool installed = false;

void spawnHook(SpaceObject* dying) { Debris::spawn(dying); }

void freeSlots() {
  for (DebrisSet*& slot : slots) {
    while (slot != nullptr) {
      DebrisSet* set = slot;
      // The head moves on before the set is deleted, so each slot ends up null and a second call
      // finds nothing to free.
      slot = set->next;
      delete set->pieces;
      delete set;
    }
  }
}

bool finite(float value) { return std::isfinite(value); }

// One piece of a DOBJ chunk, checked so that spawning it in flight cannot
// meet a missing appearance file or explosion type.
bool readPiece(Iff& iff, DebrisList::Piece& piece) {
  // The piece owns this string from here on; DebrisList::clear frees it.
  piece.name = iff.readString(nullptr);
  if (piece.name == nullptr) return false;
  piece.scale = iff.readFloat();
  piece.mass = iff.readFloat();
  piece.kick = iff.readFloat();
  piece.explosion = iff.readInt32();
  if (!finite(piece.scale) || !(piece.scale > 0.0f) || !finite(piece.mass) || piece.mass < 0.0f ||
      !finite(piece.kick) || piece.kick < 0.0f) {
    Fatal("Debris::install: (DB) piece '%s' has an invalid scale, mass or kick\n", piece.name);
    return false;
  }
  if (!TreeFile::exists(FileName(FT_MESH, piece.name).get())) {
    Fatal("Debris::install: (DB) piece appearance '%s' does not exist\n", piece.name);
    return false;
  }
  // Type 0 passes without a lookup.
  if (piece.explosion != 0 && ExplosionType::find(piece.explosion) == nullptr) {
    Fatal("Debris::install: (DB) piece '%s' explodes as type <%d>, which is not loaded\n", piece.name,
          int(piece.explosion));
    return false;
  }
  return true;
}

// The entered DOBJ chunk: a set at the head of its type's slot.
bool readObject(Iff& iff) {
  const int32_t objectType = iff.readInt32();
  const int32_t key = iff.readInt32();
  // With 40 bytes left in the chunk, 40 / 17 allows 2 pieces, so a count of 3 is refused below.
  const int32_t count = iff.readInt32();
  if (objectType < 0 || objectType >= Debris::kSlotCount) {
    Fatal("Debris::install: (DB) object type <%d> outside 0..%d\n", int(objectType), int(Debris::kSlotCount - 1));
    return false;
  }
  // Checked before the list is made: a count is no allocation size.
  if (count < 0 || count > iff.getChunkBytesLeft() / Debris::kMinPieceBytes) {
    Fatal("Debris::install: (DB) piece count <%d> does not fit its chunk\n", int(count));
    return false;
  }
  auto* pieces = new (MM_HERE) DebrisList(count);
  auto* set = new (MM_HERE) DebrisSet{slots[objectType], pieces, key};
  // Linked in before its pieces are read, so that freeSlots also finds a set whose reading fails.
  slots[objectType] = set;
  for (int32_t i = 0; i < count; ++i) {
    // Raised before the read, so that clear covers a piece that fails halfway: if the third is
    // bad, count is 3 and its name is freed too.
    pieces->count = i + 1;
    if (!readPiece(iff, pieces->pieces[i])) return false;
  }
  return true;
}

}  // namespace

// --- DebrisList ---

DebrisList::DebrisList(int32_t size) : capacity(size > 0 ? size : 0) {
  // A size of 0 or less leaves the array null, and the destructor's delete[] accepts that.
  if (capacity > 0) pieces = new (MM_HERE) Piece[size_t(capacity)];
}

DebrisList::~DebrisList() {
  clear();
  delete[] pieces;
}

void DebrisList::clear() {
  for (int32_t i = 0; i < count; ++i) {
    MemoryManager::free(pieces[i].name);
    pieces[i].name = nullptr;
    Appearance::release(pieces[i].appearance);
    pieces[i].appearance = nullptr;
  }
  count = 0;
}

// --- Debris ---

void Debris::install() {
  Iff iff(FileName(FT_SPACE, kFileName).get(), 0);
  install(iff);
}

bool Debris::install(Iff& iff) {
  // Frees the earlier sets first; otherwise a second install would add to the old lists.
  uninstall();
  char location[kLocationRoom];
  if (iff.getCurrentTag() != kListForm || !iff.enterForm()) {
    Fatal("Debris::install: (DB) no FORM LIST (%s)\n", iff.describeLocation(location, kLocationRoom));
    return false;
  }
  if (iff.getCurrentTag() != kVersionChunk || !iff.enterChunk()) {
    Fatal("Debris::install: (DB) no CHUNK VERI (%s)\n", iff.describeLocation(location, kLocationRoom));
    return false;
  }
  // The version chunk has to be there, but its content is not read.
  iff.exitChunk();
  bool sound = true;
  while (sound && !iff.atEndOfForm()) {
    if (iff.getCurrentTag() != kObjectChunk || !iff.enterChunk()) {
      Warning("Debris::install: ignoring unexpected %s\n", iff.describeLocation(location, kLocationRoom));
      // An unknown block costs a warning and is stepped over; the loop ends only if the skip
      // fails.
      sound = iff.skip(1);
      continue;
    }
    sound = readObject(iff);
    if (sound) iff.exitChunk();
  }
  if (!sound) {
    // Only after a fatal report that returned: nothing half-read stays.
    freeSlots();
    return false;
  }
  iff.exitForm();
  FieldObject::installPool();
  installed = true;
  // Set last, once the sets and the pool are in place.
  FlightHooks::services().createDebris = spawnHook;
  return true;
}

void Debris::uninstall() {
  freeSlots();
  installed = false;
  // Cleared only while it is still this hook, so that another one set since then survives.
  if (FlightHooks::services().createDebris == spawnHook) FlightHooks::services().createDebris = nullptr;
  // Pieces still flying keep their blocks; the pool goes with the last.
  if (FieldObject::poolUsedCount() == 0) FieldObject::removePool();
}

bool Debris::isInstalled() { return installed; }

int32_t Debris::modelKey(SpaceObject* object) {
  if (object->getObjectType() == OBJECT_SHIP) {
    if (auto* ship = static_cast<Ship*>(object->asType(OBJECT_SHIP))) return ship->typeIndex;
  }
  // Also the fallback for an object with the ship type code that asType does not return as a ship.
  return object->typeCode;
}

DebrisList* Debris::find(int32_t objectType, int32_t key) {
  if (objectType < 0 || objectType >= kSlotCount) return nullptr;
  // The first match is returned, which is the set read last.
  for (DebrisSet* set = slots[objectType]; set != nullptr; set = set->next)
    if (set->key == key) return set->pieces;
  return nullptr;
}

void Debris::spawn(SpaceObject* object) {
  if (!installed || object == nullptr) return;
  DebrisList* list = find(object->getObjectType(), modelKey(object));
  if (list == nullptr) return;
  for (int32_t i = 0; i < list->count; ++i) {
    // Debris is for show: what finds no room is left out.
    if (!FieldObject::hasRoom() || !SpaceflightWorld::hasRoom(kEffectList, false)) return;
    DebrisList::Piece& piece = list->pieces[i];
    auto* field = new FieldObject(false, true);
    // Null only after the pool's fatal report returned.
    if (field == nullptr) return;
    // The scale goes in at loading, so the shared appearance fits this piece only. The piece keeps
    // the reference, and clear releases it.
    if (piece.appearance == nullptr) piece.appearance = Appearance::loadNamed(piece.name, piece.scale, true);
    field->setAppearance(piece.appearance);
    field->localTransform() = object->getLocal();
    field->updateWorldTransform();
    field->setMass(piece.mass);
    // The piece starts with the motion of the dying object; the kick is added to it.
    field->setVelocity(object->getVelocity());
    int32_t degrees[3];
    // Multiplied in 64 bits, as the product could overflow 32. A draw of half kRandomMax gives 90
    // degrees, which the division by 32 turns into about 2.81 degrees a step.
    for (int32_t& d : degrees) d = int32_t(int64_t(randomNumber()) * kMaxSpinDegrees / kRandomMax);
    // a, b, c drawn in turn: yaw from c, pitch from b, roll from a.
    field->setSpin(float(degrees[2]) / kSpinDivisor * kDegrees, float(degrees[1]) / kSpinDivisor * kDegrees,
                   float(degrees[0]) / kSpinDivisor * kDegrees);
    Vector kick;
    kick.random(piece.kick);
    // The kick is a speed, so it is multiplied by the mass of whatever is pushed: the piece here,
    // its explosion below.
    field->addForce(kick * piece.mass);
    if (!SpaceflightWorld::addObject(field, kEffectList)) {
      // The world did not take the piece, so it is still owned here.
      delete field;
      return;
    }
    ExplodingObject* explosion = ExplodingObject::createExplosion(piece.explosion, field);
    // The piece is already in the world and flies on without an explosion.
    if (explosion == nullptr) continue;
    explosion->addForce(kick * explosion->getMass());
    // Cleared first, so that the yaw and pitch that follow point the explosion along the kick and
    // do not add to an earlier orientation.
    explosion->resetOrientation();
    explosion->yaw(kick.heading());
    explosion->pitch(kick.pitch());
  }
}
