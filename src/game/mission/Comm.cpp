/*
 * Loads named sets of comm templates, picks templates from them at random and sends copies to
 * ships. install() prepares the object pools and the table of transmission times, which must be
 * filled before a set is loaded, because durations are looked up there by a key of voice and comm
 * number. Loaded sets hang in one linked list, shared by name and reached by id. Sending clones
 * the message for each recipient, and deliver() passes each clone to the recipient's control or
 * deletes it.
 */
#include "game/mission/Comm.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Random.h"
#include "engine/ui/LanguageManager.h"
#include "game/flight/AIRules.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/PilotData.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/mission/CommOList.h"
#include "game/mission/MessageObject.h"
#include "game/mission/PilotTable.h"

namespace {

// Owns its name and its templates, which are chained by category. counts must match the length of
// each chain, because randomComm draws its index from the count. The id stays 0 until the load has
// succeeded, and 0 means no set to callers.
struct CommSet {
  int32_t references = 0;
  uint32_t id = 0;
  char* name = nullptr;
  MessageObject* heads[Comm::kCategoryCount] = {};
  int32_t counts[Comm::kCategoryCount] = {};
  CommSet* next = nullptr;
};

// One pair of the times file, eight bytes long. readTimes divides the chunk length by this size,
// so an extra field here would give a wrong number of pairs.
struct TimeEntry {
  int32_t key;
  float seconds;
};

constexpr const char* kTimesFile = "times";
constexpr const char* kTimesExtension = "iff";
constexpr uint32_t kCommForm = iffTag("COMM");
constexpr int32_t kLocationRoom = 160;
constexpr int32_t kRandomTop = 32767;

constinit CommSet* sets = nullptr;
constinit uint32_t lastId = 0;
constinit TimeEntry* times = nullptr;
constinit int32_t timeCount = 0;
constinit bool installed = false;

// Frees a half-filled set too, which loadCommSet relies on when it refuses a template. It does not
// unlink the set, so the caller must have taken it off the list or never put it on.
void freeSet(CommSet* set) {
  for (MessageObject*& head : set->heads) {
    while (head != nullptr) {
      MessageObject* next = head->next;
      delete head;
      head = next;
    }
  }
  MemoryManager::free(set->name);
  delete set;
}

CommSet* findSet(uint32_t id) {
  for (CommSet* set = sets; set != nullptr; set = set->next) {
    if (set->id == id) return set;
  }
  return nullptr;
}

// voice * 10000 + comm number; numbers from files and scripts wrap as the
// design's 32-bit arithmetic did instead of overflowing.
int32_t wrappedKey(int32_t voice, int32_t comm) {
  // With a scale of 10000, voice 12 and comm 345 give 120345. A comm number of 10345 would give
  // 130345, the key of voice 13 with comm 345, so comm numbers must stay below the scale.
  return int32_t(uint32_t(voice) * uint32_t(Comm::kVoiceScale) + uint32_t(comm));
}

void freeTimes() {
  delete[] times;
  times = nullptr;
  timeCount = 0;
}

// Null for a null object, one that is not powered, or one whose control is missing or of another
// class; wingOf and deliver depend on this and make no tests of their own.
PoweredControl* poweredControlOf(Object* object) {
  if (object == nullptr || object->asType(OBJECT_POWERED) == nullptr) return nullptr;
  return dynamic_cast<PoweredControl*>(object->getControl());
}

// 0 stands for no wing, so callers must not treat two zeros as the same wing.
uint32_t wingOf(Object* object) {
  const PoweredControl* control = poweredControlOf(object);
  return control != nullptr ? control->getWingId() : 0;
}

bool leadsWing(Object* object) { return object != nullptr && Formation::isWingLeader(object); }

// The position is the fourth column of the world matrix, elements 3, 7 and 11 of its rows.
Vector positionOf(const Object* object) {
  const Xform& w = object->getWorld();
  return Vector(w.m[3], w.m[7], w.m[11]);
}

// Adds at the front, so a chain runs in the reverse order of the additions. When no node can be
// had the recipient is left out and the chain stays as it was.
void prepend(CommOList*& chain, Object* recipient) {
  auto* node = new CommOList;
  if (node == nullptr) return;
  node->recipient = recipient;
  node->next = chain;
  chain = node;
}

}  // namespace

// Starts with remove(), so a second install begins from nothing instead of doubling the pools.
// Sets loaded earlier are gone afterwards and their ids must not be kept.
void Comm::install() {
  remove();
  MessageObject::installPool();
  CommOList::installPool();
  LanguageManager::loadSection("callsign", "Callsigns", 0, false, true);
  LanguageManager::loadSection("category", "Category", 0, false, true);
  installed = true;
  Iff iff(FileName(FT_COMM_MOVIE, kTimesFile, kTimesExtension).get(), 0);
  readTimes(iff);
}

bool Comm::readTimes(Iff& iff) {
  // The old table goes first, so after a failed read the table is empty and not a stale one.
  freeTimes();
  char location[kLocationRoom];
  if (!iff.enterForm() || !iff.enterChunk()) {
    Fatal("Comm::readTimes - no FORM with a chunk of times (%s)\n", iff.describeLocation(location, kLocationRoom));
    return false;
  }
  // Whole pairs only: a chunk of 20 bytes gives 20 / 8 = 2 pairs.
  const int32_t pairs = iff.getChunkLength() / int32_t(sizeof(TimeEntry));
  // The design's table had room for 4000 pairs and no bound test.
  if (pairs > kMaxTimes) {
    Fatal("Comm::readTimes - %d times, more than %d (%s)\n", int(pairs), int(kMaxTimes),
          iff.describeLocation(location, kLocationRoom));
    return false;
  }
  times = new TimeEntry[size_t(pairs > 0 ? pairs : 1)];
  for (int32_t i = 0; i < pairs; ++i) {
    times[i].key = iff.readInt32();
    // The margin is added once, here, so the times handed out by transmissionTime already contain
    // it.
    times[i].seconds = iff.readFloat() + kTimeMargin;
  }
  timeCount = pairs;
  iff.exitChunk();
  return true;
}

// Frees the sets whatever their reference counts are, and the time table with them; readTimes must
// run again before a set with spoken comms can load.
void Comm::freeSets() {
  while (sets != nullptr) {
    CommSet* next = sets->next;
    freeSet(sets);
    sets = next;
  }
  // Numbering starts at 1 again, so an id from before this call may later name a different set.
  lastId = 0;
  freeTimes();
}

void Comm::remove() {
  // The sets own MessageObjects, so they have to be deleted while the pool still exists.
  freeSets();
  CommOList::removePool();
  MessageObject::removePool();
  installed = false;
}

bool Comm::isInstalled() { return installed; }

// Sets are shared by name: a second load of the same name reads no set file, adds a reference and
// returns the same id. 0 means failure or a null name.
uint32_t Comm::loadCommSet(const char* name, int32_t pilotIndex) {
  if (name == nullptr) return 0;
  for (CommSet* set = sets; set != nullptr; set = set->next) {
    if (std::strcmp(set->name, name) == 0) {
      // The pilot's lines are in his own section; the set only holds numbers.
      if (const char* pilot = PilotTable::getName(pilotIndex)) {
        const std::string file = std::string("pilots\\") + pilot;
        LanguageManager::loadSection(file.c_str(), pilot, 0, false, true);
      }
      ++set->references;
      return set->id;
    }
  }
  Iff iff(FileName(FT_COMMS, name).get(), 0);
  const uint32_t id = loadCommSet(iff, name, pilotIndex);
  if (id != 0) {
    if (const char* pilot = PilotTable::getName(pilotIndex)) {
      const std::string file = std::string("pilots\\") + pilot;
      LanguageManager::loadSection(file.c_str(), pilot, 0, false, true);
    }
  }
  return id;
}

// Reads a set from an open file without looking for one of the same name. The set joins the list
// only after its last template has passed, so a bad file leaves the list and lastId unchanged.
uint32_t Comm::loadCommSet(Iff& iff, const char* name, int32_t pilotIndex) {
  char location[kLocationRoom];
  if (pilotIndex < 0 || pilotIndex > PilotTable::getCount()) {
    Fatal("Comm::loadCommSet - pilot %d outside the pilot table (0..%d) for %s\n", int(pilotIndex),
          int(PilotTable::getCount()), name);
    return 0;
  }
  if (!iff.seekForm(kCommForm, Iff::kRewind)) {
    Fatal("Comm::loadCommSet - no FORM COMM in %s (%s)\n", name, iff.describeLocation(location, kLocationRoom));
    return 0;
  }
  auto* set = new (MM_HERE) CommSet;
  set->name = strDup(name);
  bool good = true;
  while (good && !iff.atEndOfForm()) {
    if (!iff.enterChunk()) {
      Fatal("Comm::loadCommSet - a template of %s is no chunk (%s)\n", name,
            iff.describeLocation(location, kLocationRoom));
      good = false;
      break;
    }
    // Checked before the reads, since the eight fields below are taken in file order without
    // further tests of length.
    if (iff.getChunkLength() != kTemplateBytes) {
      Fatal("Comm::loadCommSet - a template of %s holds %d bytes, not %d (%s)\n", name, int(iff.getChunkLength()),
            int(kTemplateBytes), iff.describeLocation(location, kLocationRoom));
      good = false;
      break;
    }
    auto* t = new MessageObject;
    if (t == nullptr) {
      good = false;
      break;
    }
    t->mediaType = iff.readInt32();
    t->commNumber = iff.readInt32();
    t->priority = iff.readUint32();
    t->duration = iff.readFloat();
    t->filter = iff.readUint32();
    t->category = iff.readInt32();
    t->parameter = iff.readInt32();
    t->range = iff.readUint32();
    iff.exitChunk();
    // Must come before the template is linked, as the category is the index into heads and counts.
    // Until then the set does not own the template, so these refusals delete it themselves.
    if (t->category < 0 || t->category >= kCategoryCount) {
      Fatal("Comm::loadCommSet - category %d of %s outside 0..%d\n", int(t->category), name, int(kCategoryCount - 1));
      delete t;
      good = false;
      break;
    }
    // The comm queues refuse a zero priority fatally; refused here instead.
    if (t->priority == 0) {
      Fatal("Comm::loadCommSet - comm %d of %s has priority 0\n", int(t->commNumber), name);
      delete t;
      good = false;
      break;
    }
    // From here on the set owns the template, so the later failure leaves the freeing to freeSet.
    // Prepending makes the last template read the first of its chain.
    t->next = set->heads[t->category];
    set->heads[t->category] = t;
    ++set->counts[t->category];
    if (t->commNumber == MessageObject::kNoComm) {
      // The duration read from the file is replaced in both branches, by the fixed empty time here
      // or by the table's time below.
      t->duration = kEmptyCommTime;
    } else {
      const int32_t key = commKey(pilotIndex, *t);
      bool known = false;
      // Tested apart from transmissionTime, which answers an unknown key with the empty time and
      // so could not tell the loader to refuse the set.
      for (int32_t i = 0; i < timeCount && !known; ++i) known = times[i].key == key;
      if (!known) {
        Fatal("Requested transmission time for unknown comm %d\n", int(key));
        good = false;
        break;
      }
      t->duration = transmissionTime(key);
    }
  }
  if (!good) {
    freeSet(set);
    return 0;
  }
  iff.exitForm();
  set->id = ++lastId;
  set->next = sets;
  sets = set;
  // A new set starts with one reference, held by the caller who gets the id.
  ++set->references;
  return set->id;
}

// Only lowers the count. A set at 0 stays in the list, where loading its name finds it again,
// until freeSets. An unknown id is ignored.
void Comm::releaseCommSet(uint32_t id) {
  if (CommSet* set = findSet(id)) --set->references;
}

int32_t Comm::getReferenceCount(uint32_t id) {
  const CommSet* set = findSet(id);
  return set != nullptr ? set->references : 0;
}

int32_t Comm::getCategoryCount(uint32_t id, int32_t category) {
  const CommSet* set = findSet(id);
  if (set == nullptr || category < 0 || category >= kCategoryCount) return 0;
  return set->counts[category];
}

// The result still belongs to the set and lives until freeSets; clone it before changing or
// sending it. Null for an unknown id, a bad category or an empty one.
const MessageObject* Comm::randomComm(uint32_t id, int32_t category) {
  const CommSet* set = findSet(id);
  if (set == nullptr || category < 0 || category >= kCategoryCount || set->counts[category] <= 0) return nullptr;
  // Scales the random number to an index: with three templates, 16384 * 2 / 32767 = 1 picks the
  // second of the chain, and 32767 picks the third.
  int32_t index = randomNumber() * (set->counts[category] - 1) / kRandomTop;
  const MessageObject* t = set->heads[category];
  while (index > 0 && t != nullptr && t->next != nullptr) {
    t = t->next;
    --index;
  }
  return t;
}

// Messages of the special category carry their own voice, added to a base; the others take the
// voice from the pilot's record. -1 means there is nothing to say or the pilot has no usable
// number.
int32_t Comm::commKey(int32_t pilotIndex, const MessageObject& message) {
  if (message.commNumber == MessageObject::kNoComm) return -1;
  if (message.category == MessageObject::kSpecialCategory)
    return wrappedKey(int32_t(uint32_t(kSpecialVoiceBase) + uint32_t(message.voice)), message.commNumber);
  // A pilot speaks with the voice of his number.
  const PilotData* pilot = PilotTable::getPilot(pilotIndex);
  if (pilot == nullptr) {
    Fatal("Comm::commKey - pilot %d outside the pilot table (0..%d)\n", int(pilotIndex), int(PilotTable::getCount()));
    return -1;
  }
  // A number the file never filled (the record stays -1) has no voice.
  if (pilot->ids[PilotTable::kNumberId] <= 0) {
    Fatal("Comm::commKey - pilot %d has no record in the pilot table\n", int(pilotIndex));
    return -1;
  }
  return wrappedKey(pilot->ids[PilotTable::kNumberId], message.commNumber);
}

float Comm::transmissionTime(int32_t key) {
  if (key == -1) return kEmptyCommTime;
  for (int32_t i = 0; i < timeCount; ++i) {
    if (times[i].key == key) return times[i].seconds;
  }
  Fatal("Requested transmission time for unknown comm %d\n", int(key));
  return kEmptyCommTime;
}

// Works in two stages: the first group of filter bits lets a ship in if one of them fits, then
// type, range and side each throw out ships that fail. A filter with only bits of the second group
// therefore reaches nobody. The caller frees the chain with CommOList::freeChain; null means no
// recipients or no powered sender.
CommOList* Comm::filterRecipients(uint32_t filter, uint32_t range, int32_t parameter, Object* sender) {
  SpaceObject* from = sender != nullptr && sender->asType(OBJECT_POWERED) != nullptr ? SpaceObject::from(sender) : nullptr;
  if (from == nullptr) {
    Fatal("Non-powered object is sending a comm.  %s\n", sender != nullptr ? sender->getName() : "");
    return nullptr;
  }
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  if (ships == nullptr) return nullptr;
  const uint32_t wing = wingOf(sender);
  Object* target = from->getTarget().getTarget();
  const Vector at = positionOf(sender);
  const float reach = float(range);
  CommOList* chain = nullptr;
  for (int32_t i = 0; i < ships->getCount(); ++i) {
    Object* object = ships->get(i);
    if (object == nullptr || object->asType(OBJECT_POWERED) == nullptr) continue;
    bool qualifies = (filter & kEveryone) != 0;
    // The sender gets his own message only through kEveryone.
    if (object != sender) {
      qualifies = qualifies || ((filter & kWingLeaders) != 0 && leadsWing(object)) ||
                  ((filter & kOwnWing) != 0 && wing != 0 && wingOf(object) == wing) ||
                  ((filter & kOwnLeader) != 0 && Formation::hasWingLeader(sender, object)) ||
                  ((filter & kSendersTarget) != 0 && object == target);
    }
    if (!qualifies) continue;
    SpaceObject* space = SpaceObject::from(object);
    if ((filter & kTypeCode) != 0 && (space == nullptr || space->typeCode != parameter)) continue;
    // Compares squares to avoid a root. At range 5000 a ship 5001 away gives 25010001 against
    // 25000000 and is dropped.
    if ((filter & kInRange) != 0 && (positionOf(object) - at).lengthSquared() > reach * reach) continue;
    if ((filter & kOwnSide) != 0 && (space == nullptr || !isFriendlySide(from->getSide(), space->getSide()))) continue;
    prepend(chain, object);
  }
  return chain;
}

// Collects the friendly wing leaders among the ships, without the player, and then his target. The
// caller frees the chain.
CommOList* Comm::playerRecipients(Object* player) {
  SpaceObject* self = player != nullptr ? SpaceObject::from(player) : nullptr;
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  if (self == nullptr || ships == nullptr) return nullptr;
  CommOList* chain = nullptr;
  for (int32_t i = 0; i < ships->getCount(); ++i) {
    Object* object = ships->get(i);
    if (object == nullptr || object == player || object->asType(OBJECT_POWERED) == nullptr) continue;
    SpaceObject* space = SpaceObject::from(object);
    if (space != nullptr && isFriendlySide(self->getSide(), space->getSide()) && leadsWing(object))
      prepend(chain, object);
  }
  // The target is taken without the tests for side and leadership, and being added last it heads
  // the chain.
  if (Object* target = self->getTarget().getTarget()) prepend(chain, target);
  return chain;
}

// Takes over the message in either case, so the caller must not touch it afterwards and must pass
// a clone, never a set's template.
void Comm::deliver(Object* object, MessageObject* message) {
  if (message == nullptr) return;
  if (PoweredControl* control = poweredControlOf(object)) {
    control->deliverComm(message);
  } else {
    delete message;
  }
}

// The message stays the caller's, since recipients get clones.
void Comm::send(const MessageObject& message) {
  // Compares the whole filter and not one bit. Without a target the message goes through
  // filterRecipients like any other.
  if (message.filter == MessageObject::kTargetOnly && message.getTarget() != nullptr) {
    deliver(message.getTarget(), message.clone());
    return;
  }
  CommOList* chain = filterRecipients(message.filter, message.range, message.parameter, message.getSender());
  for (CommOList* node = chain; node != nullptr; node = node->next) deliver(node->recipient, message.clone());
  // Frees the nodes of the chain; the clones have already gone to deliver.
  CommOList::freeChain(chain);
}

void Comm::sendRandomComm(Object* object, uint32_t id, int32_t category, Object* sender, bool cancelled,
                          uint32_t priority) {
  const MessageObject* t = randomComm(id, category);
  if (t == nullptr) return;
  // Sender, cancelled mark and priority are set on the copy, because the template is shared by
  // everyone who uses the set.
  MessageObject* copy = t->clone();
  if (copy == nullptr) return;
  copy->setSender(sender);
  copy->cancelled = cancelled ? 1 : 0;
  // 0 keeps the template's own priority, which loadCommSet guarantees is not 0.
  if (priority != 0) copy->priority = priority;
  deliver(object, copy);
}
