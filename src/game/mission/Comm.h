// Comm: the radio of a flight. It owns the comm sets (one per file name,
// shared by every pilot who speaks with it: 61 categories of templates read
// from FORM COMM), the table of transmission times ("ifcomms\times"), the
// pools of messages and recipient chains, and the delivery: a comm reaches a
// recipient as control message 47 in the first queue of its powered control,
// carrying a copy of the message that the receiver then owns.
//
// Installed when a flight starts and removed when it ends (CMission); every
// message made in between must be deleted before remove (the controls
// delete theirs with them). Data files are untrusted: a template that is
// not exactly 32 bytes, a category outside 0..60, a template priority of 0
// (the comm queues refuse it, so it would be fatal in flight), a times file
// of more than 4000 pairs and a pilot index outside the pilot table are
// fatal reports at load ("Comm::method - what"); after a fatal report that
// returns nothing half-read is kept. Main thread only.
#pragma once

#include <cstdint>

class Iff;
class MessageObject;
class Object;
struct CommOList;

namespace Comm {

constexpr int32_t kCategoryCount = 61;
constexpr int32_t kMaxTimes = 4000;
constexpr float kTimeMargin = 0.1f;  // added to every time read
constexpr int32_t kTemplateBytes = 32;
constexpr int32_t kDeliveryMessage = 47;
constexpr int32_t kVoiceScale = 10000;
constexpr int32_t kSpecialVoiceBase = 500;
constexpr float kEmptyCommTime = 1.0f;

// Recipient filter bits.
constexpr uint32_t kWingLeaders = 0x01;
constexpr uint32_t kOwnWing = 0x02;
constexpr uint32_t kEveryone = 0x04;
constexpr uint32_t kSendersTarget = 0x08;
constexpr uint32_t kOwnLeader = 0x10;
constexpr uint32_t kTypeCode = 0x20;
constexpr uint32_t kInRange = 0x40;
constexpr uint32_t kOwnSide = 0x80;

// Pools, the language sections "Callsigns" and "Category" and the times
// table (all missing files are fatal).
void install();
void remove();
// The sets and the times table freed, the pools kept (remove's first half;
// the fuzz target's reset, since a pool destroyed after a fatal report
// frees nothing).
void freeSets();
bool isInstalled();
// The times table from the open file (the first FORM's first chunk of
// {i32 key, f32 seconds} pairs); false after a fatal report that returned,
// with the table empty.
bool readTimes(Iff& iff);

// The set's id (finding it by exact name or loading "comms\<name>"), its
// reference count raised, and the pilot's language section loaded. 0 after
// a fatal report that returned.
uint32_t loadCommSet(const char* name, int32_t pilotIndex);
// The set read from an open file and added (the pilot's section is the
// named load's); the fuzz target's entry.
uint32_t loadCommSet(Iff& iff, const char* name, int32_t pilotIndex);
void releaseCommSet(uint32_t id);
int32_t getReferenceCount(uint32_t id);
int32_t getCategoryCount(uint32_t id, int32_t category);

// A template of the category (owned by the set), null when none; the last
// one only when the draw is 32767.
const MessageObject* randomComm(uint32_t id, int32_t category);
// The times-table key of a message spoken by the pilot.
int32_t commKey(int32_t pilotIndex, const MessageObject& message);
float transmissionTime(int32_t key);

// Recipients of a comm (see the filter bits); the chain is the caller's
// (CommOList::freeChain).
CommOList* filterRecipients(uint32_t filter, uint32_t range, int32_t parameter, Object* sender);
// Every powered ship on the player's side that leads a wing, and the
// player's current target.
CommOList* playerRecipients(Object* player);
// Copies of the message to its recipients; the message stays the caller's.
void send(const MessageObject& message);
// The message (now the recipient's) as control message 47, or deleted when
// the object has no powered control.
void deliver(Object* object, MessageObject* message);
// A copy of a random template to the object (nothing when none).
void sendRandomComm(Object* object, uint32_t id, int32_t category, Object* sender, bool cancelled, uint32_t priority);

}  // namespace Comm
